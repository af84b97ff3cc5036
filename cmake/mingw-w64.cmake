# Cross-building the Windows program with Debian's mingw-w64 toolchain (the posix thread model,
# which std::thread needs). Executables are linked statically, so that they import system DLLs
# only: Wine has no libstdc++-6.dll or libwinpthread-1.dll to give them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELOMARK_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELOMARK_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELOMARK_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${VELOMARK_MINGW_HOST}-windres)
set(CMAKE_AR ${VELOMARK_MINGW_HOST}-gcc-ar-posix)
set(CMAKE_RANLIB ${VELOMARK_MINGW_HOST}-gcc-ranlib-posix)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# MinSizeRel is the shipped program's build, without symbols. The linker's garbage collection
# can't drop a function that has unwind data (ld keeps every .pdata section, and with it every
# function they name), so the program and its libraries are optimised together at link time,
# which leaves out whatever nothing calls; --gc-sections still drops the runtime's unused data.
# GCC 12's mod/ref analysis stops with an internal error on this target's inline functions when
# they are optimised at link time; so does its dead-store pass on the shared constructor bodies
# that -Os makes of a class's constructors (std::optional's), which this target can't alias: those
# stay apart. Its store passes also stopped, once, on a symbol made local to one partition of the
# link and asked about from another, so the program is optimised as one partition: it is small,
# and one partition gives one result however many processors the link has.
set(CMAKE_C_FLAGS_MINSIZEREL_INIT "-flto=auto -flto-partition=one -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-flto=auto -flto-partition=one -fno-ipa-modref \
-fno-declone-ctor-dtor -ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s -Wl,--gc-sections")

# Libraries and headers come from the target's folders only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VELOMARK_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs and build-time generators run under Wine, in a prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
