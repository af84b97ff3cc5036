# Minizip, compiled into the program from Debian's source of it with one patch of ours
# (minizip-zip64.patch), the same source on every system:
# - Debian's 1.1 compares the central directory's sizes and offset with (unsigned long)-1, which is
#   2^64-1 on 64-bit Linux and 2^32-1 on Windows, so Linux never read their ZIP64 fields and
#   refused archives that Windows read. The patch compares with 0xffffffff, reads a ZIP64 field
#   only within its stated length and skips what it doesn't read.
# - An archive of 65,535 members or more gets the ZIP64 end records, where the ordinary end record
#   can't hold the count; before, they were written only past 4 GiB.
# VELOMARK_MINIZIP_SOURCE names an unpacked source for a build machine without network; otherwise
# the source is fetched once into the build folder.
set(VELOMARK_MINIZIP_SOURCE "" CACHE PATH "Debian's minizip source, unpacked (fetched when empty)")
execute_process(
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/minizip-source.sh ${CMAKE_BINARY_DIR}/deps
          ${CMAKE_CURRENT_LIST_DIR}/minizip-zip64.patch "${VELOMARK_MINIZIP_SOURCE}"
  OUTPUT_VARIABLE minizip_source OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE minizip_result)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/minizip-source.sh ${CMAKE_CURRENT_LIST_DIR}/debian-source.sh
  ${CMAKE_CURRENT_LIST_DIR}/minizip-zip64.patch)
if(NOT minizip_result EQUAL 0 OR NOT EXISTS ${minizip_source}/unzip.c)
  message(FATAL_ERROR "Minizip's source could not be fetched and patched (${minizip_result}); "
    "set VELOMARK_MINIZIP_SOURCE to an unpacked source of Debian's minizip")
endif()
add_library(velomark_minizip STATIC
  ${minizip_source}/ioapi.c ${minizip_source}/unzip.c ${minizip_source}/zip.c)
target_include_directories(velomark_minizip SYSTEM PUBLIC ${minizip_source})
target_link_libraries(velomark_minizip PUBLIC ZLIB::ZLIB)
# Its code is Debian's, warnings and all.
target_compile_options(velomark_minizip PRIVATE -w)
