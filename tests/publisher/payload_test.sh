#!/usr/bin/env bash
# The publisher's payload: a folder made into an archive (read back by unzip and Python's zipfile:
# names in GBK, bytes and times; the same bytes from a copy of the folder elsewhere), the refusals, one line
# each with nothing left behind, and a release that a refused payload never starts.
#
#   payload_test.sh TOOL SOURCE_ROOT     TOOL: the built publisher-payload
set -euo pipefail
tool=$(readlink -f "${1:?usage: payload_test.sh TOOL SOURCE_ROOT}")
root=$(readlink -f "${2:?usage: payload_test.sh TOOL SOURCE_ROOT}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "payload_test: $*" >&2
  exit 1
}
payload() { "$root/tools/payload.sh" "$tool" "$@"; }

printf 'MZ the application\n' >"$work/program.exe"
sample=$work/sample
"$root/tests/publisher/make_sample_folder.sh" "$sample" "$work/program.exe"

# A folder: made, checked, summed.
output=$(payload "$sample" "$work/out/payload.zip") || fail "the sample folder was refused: $output"
sum=$(sha256sum "$work/out/payload.zip" | cut -d ' ' -f 1)
members=$(find "$sample" -mindepth 1 | wc -l)
unpacked=$(find "$sample" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }')
[ "$(tail -n 1 <<<"$output")" = "payload: $members members, $(stat -c %s "$work/out/payload.zip") bytes packed, $unpacked bytes unpacked, SHA-256 $sum" ] ||
  fail "summary: $output"

# The same bytes from a copy of the folder elsewhere, made under another umask and time zone.
mkdir -p "$work/elsewhere/deeper"
cp -a "$sample" "$work/elsewhere/deeper/application"
(umask 077 && TZ=CST-8 payload "$work/elsewhere/deeper/application" "$work/again.zip" >/dev/null) ||
  fail "the copy was refused"
cmp -s "$work/out/payload.zip" "$work/again.zip" || fail "the same folder gave other bytes"

# Read back by readers of their own: unzip tests every member's data against its CRC-32;
# Python's zipfile gives every name's bytes (GBK, GB18030 for 𠀀, no UTF-8 flag, in the order of
# the bytes), every member's bytes and its time (the extended timestamp, and the MS-DOS time in
# UTC, 1980 at the earliest). Debian's unzip takes the names of an archive made on MS-DOS or
# Windows from code page 850 and has no option to say otherwise, so it can't extract them.
unzip -tq "$work/out/payload.zip" >/dev/null || fail "unzip finds the archive damaged"
python3 - "$work/out/payload.zip" "$sample" <<'PY' || fail "the archive read back"
import calendar, os, struct, sys, zipfile
archive, sample = sys.argv[1], sys.argv[2]

def program_text(raw):
    """The program's GBK: GB18030, with the single byte 0x80 for the euro sign (code page 936)."""
    text, at = [], 0
    while at < len(raw):
        if raw[at] == 0x80:
            width, char = 1, "\u20ac"
        else:
            width = 1 if raw[at] < 0x80 else 4 if 0x30 <= raw[at + 1] <= 0x39 else 2
            char = raw[at:at + width].decode("gb18030")
        text.append(char)
        at += width
    return "".join(text)

expected = set()
for folder, folders, files in os.walk(sample):
    for name in folders:
        expected.add(os.path.relpath(os.path.join(folder, name), sample) + "/")
    for name in files:
        expected.add(os.path.relpath(os.path.join(folder, name), sample))
raw_names = []
for info in zipfile.ZipFile(archive).infolist():
    assert info.flag_bits & 0x800 == 0, info.filename
    raw = info.filename.encode("cp437")
    raw_names.append(raw)
    name = program_text(raw)
    path = os.path.join(sample, name)
    modified = int(os.stat(path).st_mtime)
    assert info.extra[:5] == b"UT\x05\x00\x01", (name, info.extra)
    assert struct.unpack("<i", info.extra[5:9])[0] == modified, name
    dos = calendar.timegm(info.date_time + (0, 0, 0))
    assert dos == max(modified, 315532800) // 2 * 2, (name, info.date_time)
    if name.endswith("/"):
        assert os.path.isdir(path) and info.external_attr & 0x10, name
    else:
        assert zipfile.ZipFile(archive).read(info) == open(path, "rb").read(), name
assert raw_names == sorted(raw_names), raw_names
assert set(program_text(n) for n in raw_names) == expected, (raw_names, expected)
assert "价格 ".encode("gb18030") + b"\x80 " + "𠀀.txt".encode("gb18030") in raw_names
PY

# Refusals: each one line naming the member and why, and nothing left at the output.
craft() {  # craft ARCHIVE KIND: an archive the folder route can't make
  python3 - "$1" "$2" <<'PY'
import sys, zipfile, struct
path, kind = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Velomark1.511.exe", "MZ")
    if kind == "parent":
        z.writestr("../x", "outside")
    elif kind == "utf8":
        z.writestr("说明.txt", "a name zipfile stores as UTF-8")
    else:
        z.writestr("data.bin", "some data " * 100)
if kind in ("encrypted", "crc"):
    data = bytearray(open(path, "rb").read())
    for signature, flags_at, crc_at in ((b"PK\x03\x04", 6, 14), (b"PK\x01\x02", 8, 16)):
        at = data.rfind(signature)  # the second member's headers come last
        if kind == "encrypted":
            data[at + flags_at] |= 1
        else:
            data[at + crc_at] ^= 0xff
    open(path, "wb").write(data)
PY
}
refused() {  # refused WHAT PATH EXPECTED_LINE
  local output status=0
  output=$(payload "$2" "$work/refused/payload.zip") || status=$?
  [ $status = 1 ] || fail "$1: exit status $status: $output"
  grep -qxF -- "$3" <<<"$output" || fail "$1: no line '$3' in: $output"
  grep -qxF "payload: refused: nothing was made" <<<"$output" || fail "$1: $output"
  [ ! -e "$work/refused/payload.zip" ] || fail "$1: an archive was left"
}
variant() {  # variant NAME: a fresh copy of the sample folder
  rm -rf "$work/$1"
  cp -a "$sample" "$work/$1"
  echo "$work/$1"
}
folder=$(variant no-program) && rm "$folder/Velomark1.511.exe"
refused "no program" "$folder" \
  "Velomark1.511.exe: missing at the archive's root: the shortcut and the launcher would start nothing"
folder=$(variant device) && echo x >"$folder/资料/CON.txt"
refused "a device name" "$folder" "资料/CON.txt: the program refuses this name (it leaves the folder, names a drive or a device, or ends in a dot or a space)"
long=$(printf 'n%.0s' $(seq 160))
folder=$(variant long) && echo x >"$folder/资料/$long"
refused "a path over the limit" "$folder" "资料/$long: its path would be longer than 259 bytes under C:\\Users\\$(printf 'u%.0s' $(seq 64))\\AppData\\Roaming\\Velomark1.511"
folder=$(variant link) && ln -s wke.dll "$folder/资料/链接"
refused "a link" "$folder" "资料/链接: a link; only files and folders can be carried"
folder=$(variant fifo) && mkfifo "$folder/pipe"
refused "a special file" "$folder" "pipe: a special file; only files and folders can be carried"
craft "$work/parent.zip" parent
refused "a parent-folder name" "$work/parent.zip" "../x: the program refuses this name (it leaves the folder, names a drive or a device, or ends in a dot or a space)"
craft "$work/utf8.zip" utf8
refused "a UTF-8 name" "$work/utf8.zip" "说明.txt: its name is stored as UTF-8 (the language encoding flag), which the program reads as GBK: make the payload from the folder (--payload FOLDER), which stores GBK names"
craft "$work/encrypted.zip" encrypted
refused "an encrypted member" "$work/encrypted.zip" "data.bin: encrypted: the program installs no encrypted member"
craft "$work/crc.zip" crc
refused "a damaged CRC-32" "$work/crc.zip" "data.bin: its data is damaged: it doesn't inflate to its stated size with its CRC-32"
refused "no payload at all" "$work/nothing-here" "payload: $work/nothing-here: neither a ZIP archive nor a folder"

# A release from a refused payload: the earlier release goes, and no new one is built.
mkdir -p "$work/dist"
touch "$work/dist/velomark-setup.exe" "$work/dist/SHA256SUMS"
status=0
output=$(VELOMARK_PUBLISHER_PAYLOAD=$tool VELOMARK_RELEASE_BUILD_DIR=$work/build-dist \
  "$root/tools/release.sh" --payload "$work/no-program" "$work/dist" 2>&1) || status=$?
[ $status = 1 ] || fail "a release from a refused payload: exit status $status: $output"
grep -qF "Velomark1.511.exe: missing at the archive's root" <<<"$output" || fail "release: $output"
grep -qxF "release: the payload is refused: no release was made" <<<"$output" || fail "release: $output"
[ -z "$(ls -A "$work/dist")" ] || fail "the release folder holds: $(ls -A "$work/dist")"
[ ! -e "$work/build-dist/build.ninja" ] || fail "the release was configured"
echo "payload_test: passed"
