#!/usr/bin/env bash
# Debian's own source packages, for the libraries the program is built with from source: fetched
# with `apt-get source` through a private apt configuration (so /etc/apt is left alone), unpacked
# once under DEPS_DIR/sources with Debian's patches applied. Sourced by mingw-dependencies.sh;
# run on its own it prints the unpacked folder of one package:
#
#   debian-source.sh DEPS_DIR NAME

# A sources list of its own with one deb-src entry, Debian's main archive for this release; its
# lists and downloads stay under DEPS_DIR/apt.
private_apt() {
  local apt="$deps/apt" codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  cat >"$apt/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename main
LIST
  cat >"$apt/apt.conf" <<CONF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
APT::Sandbox::User "$(id -un)";
CONF
  export APT_CONFIG="$apt/apt.conf"
  if [ ! -e "$apt/lists/.updated" ]; then
    apt-get update -qq
    touch "$apt/lists/.updated"
  fi
}

# Unpacks Debian's source package NAME (its patches applied) under DEPS_DIR/sources, once; prints
# the unpacked folder.
debian_source() {
  local name=$1 folder sources="$deps/sources"
  mkdir -p "$sources"
  folder=$(find "$sources" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n 1)
  if [ -z "$folder" ]; then
    [ -n "${APT_CONFIG:-}" ] || private_apt
    (cd "$sources" && apt-get source -qq "$name" >>"$deps/apt/source.log" 2>&1)
    folder=$(find "$sources" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n 1)
  fi
  [ -n "$folder" ] || { echo "debian-source: no source of $name" >&2; return 1; }
  echo "$folder"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  deps=$(realpath -m "${1:?usage: debian-source.sh DEPS_DIR NAME}")
  debian_source "${2:?usage: debian-source.sh DEPS_DIR NAME}"
fi
