#!/usr/bin/env bash
# zip-extract takes its two paths from the command line as the system hands them over (UTF-16 on
# Windows, UTF-8 on Linux) and gives them to the extraction as GBK: a destination named in
# Chinese, with a space, receives every member of the archive, as unzip reads them.
#
#   zip_extract_command_line.sh [--windows] ARCHIVE COMMAND...
# COMMAND runs zip-extract (behind Wine with --windows, where paths are given on drive Z:).
set -euo pipefail
source "$(dirname "$0")/../support/unzip.sh"

windows=false
if [ "$1" = --windows ]; then
  windows=true
  shift
fi
archive=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
destination="$work/安装 目录"

if $windows; then
  output=$("$@" "Z:$archive" "Z:$destination")
else
  output=$("$@" "$archive" "$destination")
fi
result=$(tail -n 1 <<<"$output" | tr -d '\r')
if [ "$result" != 1 ]; then
  echo "zip-extract printed: $output" >&2
  exit 1
fi

members=0
while IFS= read -r member; do
  members=$((members + 1))
  if ! same_as_unzip "$archive" "$member" "$destination/$member"; then
    echo "$member differs from what unzip reads" >&2
    exit 1
  fi
done < <(unzip -Z1 "$archive")
[ "$members" -gt 0 ] || { echo "no members in $archive" >&2; exit 1; }
echo "$members members extracted"
