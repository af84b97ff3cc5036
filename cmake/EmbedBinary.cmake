# Places a file's bytes in read-only data through the assembler, so no multi-megabyte C array is
# generated. The symbol starts with the byte-block head: int32 1, int32 length, then the bytes.
function(velomark_embed_block target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S")
  file(WRITE "${asm}.in"
"    .section .rodata
    .balign 16
    .globl ${symbol}
    .type ${symbol}, @object
${symbol}:
    .long 1
    .long ${symbol}_end - ${symbol}_data
${symbol}_data:
    .incbin \"@EMBED_FILE@\"
${symbol}_end:
    .size ${symbol}, . - ${symbol}
    .section .note.GNU-stack,\"\",@progbits
")
  set(EMBED_FILE "${file}")
  configure_file("${asm}.in" "${asm}" @ONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
