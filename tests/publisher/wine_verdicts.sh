#!/usr/bin/env bash
# The payload verdicts' archives (verdict_archives.py), each judged by the build machine's check
# and installed by the Windows program's extraction (zip-extract.exe under Wine). The two agree
# row by row: an archive the check passes installs whole on Windows, every file at its own name;
# one it refuses fails there, or leaves fewer files than it holds (one name replacing another).
#
#   wine_verdicts.sh HOST_PUBLISHER_PAYLOAD SOURCE_ROOT COMMAND...
# COMMAND runs zip-extract.exe behind Wine, where paths are given on drive Z:.
set -euo pipefail
tool=$(readlink -f "${1:?usage: wine_verdicts.sh HOST_PUBLISHER_PAYLOAD SOURCE_ROOT COMMAND...}")
root=$(readlink -f "${2:?usage: wine_verdicts.sh HOST_PUBLISHER_PAYLOAD SOURCE_ROOT COMMAND...}")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$root/tests/publisher/verdict_archives.py" "$work/rows"
# The bomb's sizes are stated, not its data: the check refuses it unread, an extraction as damaged.
expected_refusals=(forbidden control superscript-device several-faults case file-and-folder
  case-in-folder utf8-invalid gbk-malformed bomb parent encrypted crc)
status=0
while read -r archive files; do
  row=${archive%.zip}
  verdict=passed
  "$tool" check "$work/rows/$archive" >"$work/check.out" || verdict=refused
  rm -rf "$work/installed"
  result=$("$@" "Z:$work/rows/$archive" "Z:$work/installed" 2>/dev/null | tail -n 1 | tr -d '\r') ||
    true
  installed=$(find "$work/installed" -type f 2>/dev/null | wc -l)
  windows="installed $installed of $files files (result $result)"
  if [ "$result" = 1 ] && [ "$installed" = "$files" ]; then windows_whole=true; else windows_whole=false; fi
  expected=passed
  for refused in "${expected_refusals[@]}"; do [ "$refused" != "$row" ] || expected=refused; done
  printf '%-20s check: %-7s Windows: %s\n' "$row" "$verdict" "$windows"
  if [ "$verdict" != "$expected" ]; then
    echo "  $row: the check $verdict it, where it should be $expected: $(cat "$work/check.out")" >&2
    status=1
  fi
  if { [ "$verdict" = passed ] && ! $windows_whole; } || { [ "$verdict" = refused ] && $windows_whole; }; then
    echo "  $row: the check and the Windows installation disagree" >&2
    status=1
  fi
done <"$work/rows/files.txt"
[ $status = 0 ] && echo "wine_verdicts: every row agrees"
exit $status
