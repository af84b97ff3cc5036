#!/usr/bin/env bash
# The publisher's payload made ready and checked: PATH, a ZIP archive or a folder, becomes
# OUT_ARCHIVE (a copy of the archive, or the archive made from the folder), checked as the setup
# program would take it. Every refusal is printed, one line each; then nothing is left at
# OUT_ARCHIVE and the exit status is 1. A payload that passes ends with its summary line.
#
# With --list, a payload that passes is listed too: its members as they will be installed, the
# longest path, the room a user needs, and files usually shipped by mistake.
#
#   payload.sh TOOL PATH OUT_ARCHIVE [--list]     TOOL is the built publisher-payload
set -euo pipefail

tool=${1:?usage: payload.sh TOOL PATH OUT_ARCHIVE}
path=${2:?usage: payload.sh TOOL PATH OUT_ARCHIVE}
out=${3:?usage: payload.sh TOOL PATH OUT_ARCHIVE [--list]}
list=${4:-}
say() { printf 'payload: %s\n' "$*"; }

rm -f "$out"
# The check extracts into a temporary folder of its own: here, in one of this run's, which goes
# however the run ends (Ctrl-C included), with the unfinished output.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velomark-payload.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'rm -f "$out"; exit 130' INT TERM
export TMPDIR=$scratch
refuse() {
  rm -f "$out"
  say "refused: nothing was made"
  exit 1
}
mkdir -p "$(dirname "$out")"
if [ -d "$path" ]; then
  "$tool" pack "$path" "$out" || refuse
elif [ -f "$path" ]; then
  cp "$path" "$out"
else
  say "$path: neither a ZIP archive nor a folder"
  refuse
fi
summary=$("$tool" check "$out") || { printf '%s\n' "$summary"; refuse; }
read -r members packed unpacked <<<"$summary"
say "$members members, $packed bytes packed, $unpacked bytes unpacked, SHA-256 $(sha256sum "$out" | cut -d ' ' -f 1)"
[ "$list" != --list ] || "$tool" list "$out"
