#!/usr/bin/env bash
# Minizip's source as the program is built from it, on every system: Debian's source package
# (debian-source.sh), or an unpacked source given where the build machine has no network, copied
# and patched with PATCH once for each version of the patch. Prints the patched folder.
#
#   minizip-source.sh DEPS_DIR PATCH [UNPACKED_SOURCE]
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
deps=$(realpath -m "${1:?usage: minizip-source.sh DEPS_DIR PATCH [UNPACKED_SOURCE]}")
patch_file=$(realpath "${2:?usage: minizip-source.sh DEPS_DIR PATCH [UNPACKED_SOURCE]}")
# shellcheck source=cmake/debian-source.sh
. "$here/debian-source.sh"

source=${3:-}
[ -n "$source" ] || source=$(debian_source minizip)
patched="$deps/minizip-patched-$(sha256sum <"$patch_file" | cut -c 1-16)"
if [ ! -e "$patched/.patched" ]; then
  rm -rf "$patched" "$patched.partial"
  cp -r "$source" "$patched.partial"
  patch --quiet --forward -p1 -d "$patched.partial" <"$patch_file" >&2
  touch "$patched.partial/.patched"
  mv "$patched.partial" "$patched"
fi
echo "$patched"
