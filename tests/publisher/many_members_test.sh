#!/usr/bin/env bash
# A folder of 70,000 empty files, more members than the ordinary end record can count (65,535):
# packed with the ZIP64 end records, passed by the check (which extracts it with the program's own
# extraction) and installed by zip-extract, every file in its place; unzip and bsdtar read it too.
#
#   many_members_test.sh TOOL ZIP_EXTRACT SOURCE_ROOT
set -euo pipefail
tool=$(readlink -f "${1:?usage: many_members_test.sh TOOL ZIP_EXTRACT SOURCE_ROOT}")
extract=$(readlink -f "${2:?usage: many_members_test.sh TOOL ZIP_EXTRACT SOURCE_ROOT}")
root=$(readlink -f "${3:?usage: many_members_test.sh TOOL ZIP_EXTRACT SOURCE_ROOT}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "many_members_test: $*" >&2
  exit 1
}

folders=7 per_folder=10000
members=$((1 + folders + folders * per_folder))
mkdir -p "$work/app"
printf 'MZ' >"$work/app/Velomark1.511.exe"
for f in $(seq 1 $folders); do
  mkdir "$work/app/f$f"
  (cd "$work/app/f$f" && seq -f 'file%05g' 1 $per_folder | xargs touch)
done

output=$("$root/tools/payload.sh" "$tool" "$work/app" "$work/payload.zip") ||
  fail "refused: $output"
grep -q "^payload: $members members" <<<"$output" || fail "summary: $output"
# The ZIP64 end record and its locator stand before the end record, which counts 0xFFFF.
python3 - "$work/payload.zip" "$members" <<'PY' || fail "the end records"
import struct, sys
data = open(sys.argv[1], "rb").read()
end = data.rindex(b"PK\x05\x06")
assert struct.unpack("<HH", data[end + 8:end + 12]) == (0xFFFF, 0xFFFF), "end record counts"
locator = data.rindex(b"PK\x06\x07", 0, end)
record = struct.unpack("<Q", data[locator + 8:locator + 16])[0]
assert data[record:record + 4] == b"PK\x06\x06", "the locator points at no ZIP64 end record"
assert struct.unpack("<QQ", data[record + 24:record + 40]) == (int(sys.argv[2]),) * 2, "counts"
PY
[ "$(bsdtar -tf "$work/payload.zip" | wc -l)" = "$members" ] || fail "bsdtar lists another count"
unzip -tq "$work/payload.zip" >/dev/null || fail "unzip finds the archive damaged"

"$extract" "$work/payload.zip" "$work/installed" >/dev/null || fail "zip-extract failed"
[ "$(find "$work/installed" -mindepth 1 | wc -l)" = "$members" ] ||
  fail "installed $(find "$work/installed" -mindepth 1 | wc -l) of $members"
cmp -s "$work/app/Velomark1.511.exe" "$work/installed/Velomark1.511.exe" || fail "the program"
echo "many_members_test: passed ($members members)"
