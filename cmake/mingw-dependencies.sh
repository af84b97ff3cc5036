#!/usr/bin/env bash
# Builds the libraries of the Windows program for the mingw-w64 target from Debian's own source
# packages: zlib, libdeflate and libpng (debian-source.sh) and GoogleTest (from the googletest package's
# /usr/src/googletest). Minizip is built by CMake from its patched source, on every system
# (Minizip.cmake). Everything lands in DEPS_DIR: the sources, their builds and one install
# prefix. A library already built there is not built again.
#
#   mingw-dependencies.sh DEPS_DIR TOOLCHAIN_FILE [C_FLAGS [with-tests|without-tests]]
#
# C_FLAGS, when given, replace the libraries' own optimisation flags, so that the program's build
# type decides how they are compiled (the small build optimises them with it at link time).
set -euo pipefail

deps=$(realpath -m "$1")
here=$(dirname "$(readlink -f "$0")")
toolchain=$(realpath "$2")
host=x86_64-w64-mingw32
if [ -n "${3:-}" ]; then
  export CFLAGS="$3"  # read by the configure scripts of zlib and libpng
fi
# Archivers that index link-time-optimised objects as well as plain ones.
export AR=$host-gcc-ar-posix RANLIB=$host-gcc-ranlib-posix
prefix="$deps/prefix"
sources="$deps/sources"
jobs=$(nproc)
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$sources"

say() { printf 'mingw-dependencies: %s\n' "$*" >&2; }
built() { [ -e "$prefix/.built-$1" ]; }
mark_built() { touch "$prefix/.built-$1"; }

# shellcheck source=cmake/debian-source.sh
. "$here/debian-source.sh"

build_zlib() {
  built zlib && return
  local source
  source=$(debian_source zlib)
  say "zlib from $(basename "$source")"
  # PE has no symbol visibility; zlib's check for it passes only when code generation waits for
  # the link, which then warns about every use, so it is turned off.
  (cd "$source" && CHOST=$host ./configure --static --prefix="$prefix" >/dev/null &&
    sed -i 's/ -DHAVE_HIDDEN//' Makefile &&
    make -s -j"$jobs" libz.a >/dev/null && make -s install >/dev/null)
  mark_built zlib
}

# libdeflate's decompressor, compiled as its own makefile compiles them; the
# compressor, the zlib and gzip wrappers and the programs are left out.
build_libdeflate() {
  built libdeflate && return
  local source work="$deps/build/libdeflate" version file
  source=$(debian_source libdeflate)
  say "libdeflate from $(basename "$source")"
  mkdir -p "$work"
  for file in lib/deflate_decompress.c lib/utils.c lib/x86/cpu_features.c; do
    # shellcheck disable=SC2086  # the flags are words
    $host-gcc ${CFLAGS:--O2} -fomit-frame-pointer -std=c99 -I"$source" -c "$source/$file" \
      -o "$work/$(basename "${file%.c}").o"
  done
  rm -f "$work/libdeflate.a"
  $AR rcs "$work/libdeflate.a" "$work"/*.o
  install -m 644 "$work/libdeflate.a" "$prefix/lib/"
  install -m 644 "$source/libdeflate.h" "$prefix/include/"
  version=$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[[:space:]]*"\(.*\)"/\1/p' \
    "$source/libdeflate.h")
  cat >"$prefix/lib/pkgconfig/libdeflate.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libdeflate
Description: whole-buffer DEFLATE decompression (the decompressor only)
Version: $version
Libs: -L\${libdir} -ldeflate
Cflags: -I\${includedir}
EOF
  mark_built libdeflate
}

build_libpng() {
  # Built again when its options change: the mark holds their checksum.
  local options="$here/libpng-options.dfa" sum
  sum=$(sha256sum <"$options" | cut -d ' ' -f 1)
  [ "$(cat "$prefix/.built-libpng" 2>/dev/null)" = "$sum" ] && return
  local source work="$deps/build/libpng"
  rm -rf "$work"
  source=$(debian_source libpng1.6)
  say "libpng from $(basename "$source")"
  mkdir -p "$work"
  # Its warnings go through the system's own printf: the POSIX names it asks for would otherwise
  # bring mingw-w64's, some 20 KB, into the program. Only the parts the program uses are built
  # (libpng-options.dfa), and none of its programs.
  (cd "$work" && "$source/configure" --host=$host --prefix="$prefix" --disable-shared \
    --enable-static CPPFLAGS="-I$prefix/include -D__USE_MINGW_ANSI_STDIO=0" \
    LDFLAGS="-L$prefix/lib" >/dev/null &&
    make -s -j"$jobs" DFA_XTRA="$options" bin_PROGRAMS= install >/dev/null)
  echo "$sum" >"$prefix/.built-libpng"
}

build_googletest() {
  built googletest && return
  say "GoogleTest from /usr/src/googletest"
  cmake -S /usr/src/googletest -B "$deps/build/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$deps/build/googletest" >/dev/null
  cmake --install "$deps/build/googletest" >/dev/null
  mark_built googletest
}

build_zlib
build_libdeflate
build_libpng
[ "${4:-with-tests}" = without-tests ] || build_googletest
