# Places a file's bytes in read-only data through the assembler, so no multi-megabyte C array is
# generated. The symbol starts with the byte-block head: int32 1, int32 length, then the bytes.
# ELF objects also say the symbol's type and size and that the stack needn't be executable; the
# PE objects of the Windows build know none of that and keep read-only data in .rdata.
# The assembler file is named after the target too: two payload libraries made in one folder
# (tests/win32_gui) both define PayloadBlock, and a shared file name gave both the last one's bytes.
function(velomark_embed_block target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${target}_${symbol}.S")
  if(WIN32)
    set(section ".section .rdata,\"dr\"")
    set(elf_type "")
    set(elf_size "")
    set(elf_stack "")
  else()
    set(section ".section .rodata")
    set(elf_type ".type ${symbol}, @object")
    set(elf_size ".size ${symbol}, . - ${symbol}")
    set(elf_stack ".section .note.GNU-stack,\"\",@progbits")
  endif()
  file(WRITE "${asm}.in"
"    ${section}
    .balign 16
    .globl ${symbol}
    ${elf_type}
${symbol}:
    .long 1
    .long ${symbol}_end - ${symbol}_data
${symbol}_data:
    .incbin \"@EMBED_FILE@\"
${symbol}_end:
    ${elf_size}
    ${elf_stack}
")
  set(EMBED_FILE "${file}")
  configure_file("${asm}.in" "${asm}" @ONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
