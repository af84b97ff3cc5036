#!/usr/bin/env bash
# Makes the release (./dev release): the Windows program as shipped, from the mingw-release
# preset, built from scratch in build-dist/, signed when a key is given, and its SHA-256 sum.
#
#   release.sh [--payload PATH] [DIST_DIR]    DIST_DIR is dist/ unless given
#
# DIST_DIR must be a folder that holds nothing but releases (or nothing yet): an application's
# folder or archive named without --payload is refused, as is an empty --payload. The closing
# summary names the payload the program carries: its source, members, bytes and SHA-256.
#
# --payload PATH embeds the publisher's build of the application, a ZIP archive or a folder (made
# into an archive), checked before anything is built (tools/payload.sh); without it, the generated
# stand-in. A refused payload leaves no release. The checking tool is built in build/ (the default
# preset) unless VELOMARK_PUBLISHER_PAYLOAD names one; the release is built in build-dist/ unless
# VELOMARK_RELEASE_BUILD_DIR names another folder.
#
# A run first removes an earlier release's velomark-setup.exe and SHA256SUMS from DIST_DIR, and
# puts the new pair there only when the whole release has been made, the program first and its
# sums last: a failed or interrupted run never leaves a program there beside sums that aren't its
# own, and never an earlier unsigned one where a signed one was asked for. Signing:
# VELOMARK_SIGN_PKCS12 and the rest, see tools/authenticode-sign.sh; a password file or a
# time-stamping server named without a key is refused, rather than made an unsigned release.
#
# The same commit gives the same bytes wherever it is built: everything dated takes its time from
# SOURCE_DATE_EPOCH, the commit's time unless set, and no build path reaches the program.
set -euo pipefail

root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
say() { printf 'release: %s\n' "$*" >&2; }
payload=
payload_given=false
positional=()
while [ $# -gt 0 ]; do
  case $1 in
    --payload | --payload=*)
      if [ "$1" = --payload ]; then
        payload=${2:-}
        shift $(($# > 1 ? 2 : 1))
      else
        payload=${1#--payload=}
        shift
      fi
      payload_given=true
      ;;
    -*)
      say "unknown option $1 (usage: ./dev release [--payload PATH] [DIST_DIR])"
      exit 2
      ;;
    *)
      positional+=("$1")
      shift
      ;;
  esac
done
# An empty --payload would make a release of the stand-in without a word.
if $payload_given && [ -z "$payload" ]; then
  say "--payload needs a ZIP archive or a folder: no release was made"
  exit 2
fi
if [ ${#positional[@]} -gt 1 ]; then
  say "one output folder only, not: ${positional[*]}"
  exit 2
fi
# The output folder holds releases only: a folder or archive of the application given without
# --payload (its files would be removed, and the stand-in shipped) is refused.
if [ ${#positional[@]} -eq 1 ]; then
  out=${positional[0]}
  if [ -e "$out" ] && [ ! -d "$out" ]; then
    say "$out is a file, not an output folder: did you mean --payload $out? No release was made"
    exit 2
  fi
  if [ -d "$out" ] &&
    [ -n "$(find "$out" -mindepth 1 -maxdepth 1 ! -name velomark-setup.exe ! -name SHA256SUMS \
      ! -name .velomark-setup.exe.part ! -name .SHA256SUMS.part -print -quit)" ]; then
    say "$out holds other files than a release: did you mean --payload $out? No release was made"
    exit 2
  fi
fi
dist=$(realpath -m "${positional[0]:-$root/dist}")
[ -z "$payload" ] || payload=$(realpath -m "$payload")
build=${VELOMARK_RELEASE_BUILD_DIR:-$root/build-dist}

# The earlier release goes first, so that nothing of it is left beside a failed run's nothing.
if ! rm -f "$dist/velomark-setup.exe" "$dist/SHA256SUMS" 2>/dev/null; then
  say "the earlier release in $dist can't be removed"
  exit 1
fi

# Signing asked for in part (the key's variable lost on the way, through sudo or a typo) is no
# request for an unsigned release.
if [ -z "${VELOMARK_SIGN_PKCS12:-}" ]; then
  for variable in VELOMARK_SIGN_PASSWORD_FILE VELOMARK_SIGN_TIMESTAMP_URL; do
    if [ -n "${!variable:-}" ]; then
      say "$variable is set but VELOMARK_SIGN_PKCS12 names no signing key file: no unsigned release"
      exit 1
    fi
  done
fi

# A bad key stops the release before anything is built.
signing=false
if [ -n "${VELOMARK_SIGN_PKCS12:-}" ]; then
  "$root/tools/authenticode-sign.sh" --check
  signing=true
fi

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
    say "this is no git checkout: set SOURCE_DATE_EPOCH to the release's time (seconds since 1970)"
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  say "warning: the tree has changes that are not committed; this release can't be rebuilt from a commit"
fi

rm -rf "$build"
# The publisher's payload, checked with the program's own rules by a tool of the build machine.
payload_option=()
if [ -n "$payload" ]; then
  tool=${VELOMARK_PUBLISHER_PAYLOAD:-$root/build/tools/publisher-payload}
  if [ -z "${VELOMARK_PUBLISHER_PAYLOAD:-}" ]; then
    (cd "$root" && cmake --preset default >/dev/null &&
      cmake --build --preset default --target publisher-payload >/dev/null)
  fi
  if ! "$root/tools/payload.sh" "$tool" "$payload" \
    "$build/payload/payload.zip" >&2; then
    say "the payload is refused: no release was made"
    exit 1
  fi
  payload_option=(-DVELOMARK_PAYLOAD="$build/payload/payload.zip")
fi
(cd "$root" && cmake --preset mingw-release -B "$build" "${payload_option[@]}" >/dev/null)
cmake --build "$build" --target velomark-setup

stage="$build/stage"
mkdir -p "$stage"
if $signing; then
  "$root/tools/authenticode-sign.sh" "$build/app/velomark-setup.exe" "$stage/velomark-setup.exe"
else
  cp "$build/app/velomark-setup.exe" "$stage/velomark-setup.exe"
fi
(cd "$stage" && sha256sum velomark-setup.exe >SHA256SUMS)

# The program first, its sums last: an interruption between them leaves a program without sums,
# which no one can take for a verified one.
mkdir -p "$dist"
for file in velomark-setup.exe SHA256SUMS; do
  cp "$stage/$file" "$dist/.$file.part"
  mv "$dist/.$file.part" "$dist/$file"
done

# What a rebuild needs to match: the commit, its time and the tools and sources it was made with.
say "made $dist/velomark-setup.exe ($(stat -c %s "$dist/velomark-setup.exe") bytes$($signing && echo ", signed"))"
say "  commit $(git -C "$root" rev-parse HEAD 2>/dev/null || echo unknown), SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"
say "  $(x86_64-w64-mingw32-gcc-posix --version | head -n 1); $(x86_64-w64-mingw32-ld --version | head -n 1)"
say "  libraries from $(cd "$build/deps/sources" && find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort | tr '\n' ' ')"
# What it carries, so that a release of the stand-in is never taken for the application's.
carried=$build/resources/payload.zip
[ -z "$payload" ] || carried=$build/payload/payload.zip
say "  payload: ${payload:-the generated stand-in (no --payload)}: $(unzip -Z1 "$carried" | wc -l)" \
  "members, $(stat -c %s "$carried") bytes, SHA-256 $(sha256sum "$carried" | cut -d' ' -f1)"
cat "$dist/SHA256SUMS"
