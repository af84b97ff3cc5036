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

# The verdicts, one row each: the payload, then the exact refusal line, or "" for acceptance. Every
# problem of a payload is a line of its own; a refused payload leaves nothing at the output.
# Archives the folder route can't make come from verdict_archives.py.
mkdir -p "$work/rows"
python3 "$root/tests/publisher/verdict_archives.py" "$work/rows"
variant() {  # variant NAME: a fresh copy of the sample folder
  rm -rf "$work/$1"
  cp -a "$sample" "$work/$1"
  echo "$work/$1"
}
folder=$(variant no-program) && rm "$folder/Velomark1.511.exe"
folder=$(variant device) && echo x >"$folder/资料/CON.txt"
long=$(printf 'n%.0s' $(seq 160))
folder=$(variant long) && echo x >"$folder/资料/$long"
folder=$(variant link) && ln -s ../wke.dll "$folder/资料/链接"
folder=$(variant fifo) && mkfifo "$folder/pipe"
folder=$(variant old) && echo x >"$folder/1969.txt" && touch -d '1969-12-31 12:00:00 UTC' "$folder/1969.txt"
forbidden='its name holds a character Windows forbids in a name (: < > " | ? * or a control character)'
device='its name has a level Windows reads as a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9...)'
rows=(
  "no program|$work/no-program|Velomark1.511.exe: missing at the archive's root: the shortcut and the launcher would start nothing"
  "a device name|$work/device|资料/CON.txt: $device"
  "a path over the limit|$work/long|资料/$long: its path would be longer than 259 bytes under C:\\Users\\$(printf 'u%.0s' $(seq 64))\\AppData\\Roaming\\Velomark1.511"
  "a working link, by its own name|$work/link|资料/链接: a link; only files and folders can be carried"
  "a special file|$work/fifo|pipe: a special file; only files and folders can be carried"
  "a file dated 1969|$work/old|"
  "a character Windows forbids|$work/rows/forbidden.zip|a<b.txt: $forbidden"
  "a control character, shown escaped|$work/rows/control.zip|Icon\\x0d: $forbidden"
  "a device numbered with a superscript|$work/rows/superscript-device.zip|COM¹.txt: $device"
  "several faults: the first|$work/rows/several-faults.zip|CON/a?b.: encrypted: the program installs no encrypted member"
  "several faults: the second|$work/rows/several-faults.zip|CON/a?b.: $device"
  "several faults: the third|$work/rows/several-faults.zip|CON/a?b.: $forbidden"
  "several faults: the fourth|$work/rows/several-faults.zip|CON/a?b.: its name has a level ending in a dot or a space, which Windows drops"
  "names equal but for case|$work/rows/case.zip|README.TXT: its name differs from \"Readme.txt\" only in letter case: on Windows they are one file, and the later would replace the earlier"
  "a file and a folder of one name|$work/rows/file-and-folder.zip|Lib/x.txt: its folder \"Lib\" is also the file \"lib\" on Windows, which compares names regardless of letter case"
  "one folder in two cases, one folder on Windows|$work/rows/folder-case.zip|"
  "files equal but for case in such a folder|$work/rows/case-in-folder.zip|docs/A: its name differs from \"Docs/a\" only in letter case: on Windows they are one file, and the later would replace the earlier"
  "names flagged UTF-8|$work/rows/utf8.zip|"
  "a name flagged UTF-8 that is no UTF-8|$work/rows/utf8-invalid.zip|\\xe8\\x80/x.txt: its name is flagged UTF-8 (the language encoding flag) but is no UTF-8"
  "UTF-8 not flagged: no GBK|$work/rows/gbk-malformed.zip|\\xe8\\xa1\\xa8\\xe3\\x81\\xa0\\xe3\\x82\\x88/x.txt: its name is no GBK text: a byte follows a lead byte that it can't follow, or a lead byte ends it"
  "sizes and offsets in ZIP64 fields|$work/rows/zip64.zip|"
  "a bomb, before anything is inflated|$work/rows/bomb.zip|archive: it would unpack to 4000000002 bytes from $(stat -c %s "$work/rows/bomb.zip"), more than a hundred times its size: an archive bomb, or no ordinary application"
  "a parent-folder name|$work/rows/parent.zip|../x: its name climbs out of the installation folder (a level \"..\")"
  "an encrypted member|$work/rows/encrypted.zip|data.bin: encrypted: the program installs no encrypted member"
  "a damaged CRC-32|$work/rows/crc.zip|data.bin: its data is damaged: it doesn't inflate to its stated size with its CRC-32"
  "no payload at all|$work/nothing-here|payload: $work/nothing-here: neither a ZIP archive nor a folder"
)
for row in "${rows[@]}"; do
  IFS='|' read -r what path expected <<<"$row"
  status=0
  output=$(payload "$path" "$work/verdict/payload.zip") || status=$?
  if [ -z "$expected" ]; then
    [ $status = 0 ] || fail "$what: refused: $output"
    grep -q '^payload: [0-9]* members' <<<"$output" || fail "$what: $output"
    continue
  fi
  [ $status = 1 ] || fail "$what: exit status $status: $output"
  grep -qxF -- "$expected" <<<"$output" || fail "$what: no line '$expected' in: $output"
  grep -qxF "payload: refused: nothing was made" <<<"$output" || fail "$what: $output"
  [ ! -e "$work/verdict/payload.zip" ] || fail "$what: an archive was left"
done
# A temporary folder without the room for the check's extraction is blamed, not the archive:
# TMPDIR on a tmpfs smaller than the sample unpacks to, where one can be mounted.
mkdir "$work/small"
if mount -t tmpfs -o size=128k tmpfs "$work/small" 2>/dev/null; then
  trap 'umount "$work/small" 2>/dev/null || true; rm -rf "$work"' EXIT
  status=0
  output=$(TMPDIR=$work/small payload "$sample" "$work/verdict/payload.zip") || status=$?
  umount "$work/small"
  [ $status = 1 ] || fail "a small temporary folder: exit status $status: $output"
  grep -qE "^archive: the temporary folder $work/small/.* has [0-9]+ bytes free, and the check extracts $unpacked there: give TMPDIR a folder with the room$" <<<"$output" ||
    fail "a small temporary folder: $output"
else
  echo "payload_test: no tmpfs can be mounted here: the small temporary folder is not tried"
fi

# Ctrl-C during the check's extraction (SIGINT to the whole group, as a terminal sends it) leaves
# neither the check's temporary folder nor a half-made output behind.
mkdir -p "$work/interrupted/app" "$work/interrupted/tmp"
printf 'MZ' >"$work/interrupted/app/Velomark1.511.exe"
(cd "$work/interrupted/app" && seq -f 'file%05g' 1 5000 | xargs touch)
TMPDIR=$work/interrupted/tmp setsid env --default-signal=INT "$root/tools/payload.sh" "$tool" \
  "$work/interrupted/app" "$work/interrupted/out.zip" >/dev/null 2>&1 &
group=$!
# Packing comes first; it takes a while under the sanitizers.
for _ in $(seq 2400); do
  [ -z "$(find "$work/interrupted/tmp" -mindepth 2 -maxdepth 2 -name 'payload-check-*')" ] &&
    kill -0 "$group" 2>/dev/null || break
  sleep 0.05
done
[ -n "$(find "$work/interrupted/tmp" -mindepth 2 -maxdepth 2 -name 'payload-check-*')" ] ||
  fail "Ctrl-C: the check never started its extraction"
kill -INT -- -"$group"
wait "$group" || true
[ -z "$(ls -A "$work/interrupted/tmp")" ] || fail "Ctrl-C left $(ls -A "$work/interrupted/tmp")"
[ ! -e "$work/interrupted/out.zip" ] || fail "Ctrl-C left the output"

# The list a publisher reads before shipping: members as Windows names them, with sizes and UTC
# times (one before 1970 too), the longest path, the room, and what is usually shipped by mistake.
folder=$(variant listed) && mkdir "$folder/.git" && echo ref >"$folder/.git/HEAD" &&
  touch "$folder/.DS_Store" "$folder/资料/说明.txt~" && cp -p "$work/old/1969.txt" "$folder/"
output=$(payload "$folder" "$work/listed.zip" --list) || fail "the list's folder was refused: $output"
packed=$(stat -c %s "$work/listed.zip")
unpacked=$(find "$folder" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }')
for line in \
  "  资料\\说明.txt  26 bytes  2021-03-04 05:06:07" \
  "  资料\\图片\\  folder  $(date -u -r "$folder/资料/图片" '+%F %T')" \
  "  wke.dll  4 bytes  1975-06-01 12:00:01" \
  "  1969.txt  2 bytes  1969-12-31 12:00:00" \
  "longest path: 资料\\图片\\大文件.bin, 20 bytes in GBK: an installation folder of at most 238 bytes holds it (the default, C:\\Users\\NAME\\AppData\\Roaming\\Velomark1.511, takes 39 and the user name's bytes)" \
  "room: $((packed + unpacked)) bytes for a first installation on one volume: the archive's copy in the temporary folder ($packed) and the members ($unpacked), together" \
  "usually shipped by mistake (a warning, not a refusal):" \
  "  .DS_Store: a macOS Finder file" \
  "  .git\\: a version-control folder" \
  "  资料\\说明.txt~: an editor's backup or lock file"; do
  grep -qxF -- "$line" <<<"$output" || fail "the list has no line '$line': $output"
done
grep -q 'HEAD:' <<<"$output" && fail "a file inside a flagged folder was flagged itself: $output"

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
