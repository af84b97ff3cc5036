#!/usr/bin/env bash
# velomark-setup.exe under Wine reinstalling onto a FAT volume (a USB stick, mounted through FUSE
# with fusefat), twice: every member whole, nothing left beside. File numbers there come from
# directory entries and change with a rename. Exits 77 (ctest's Skipped), saying why, where the
# machine can't mount such a volume or its driver can't keep a placed file's name.
#   wine_fat.sh LOCALE SETUP_EXE PAYLOAD PROBE_EXE
set -euo pipefail
LOCALE=$1
SETUP_EXE=$2
PAYLOAD=$3
PROBE_EXE=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/gui_lib.sh"
source "$here/wine_lib.sh"

FINISHED=($'Static\t您已成功安装' $'Button\t完成')
installed_whole() {  # installed_whole FOLDER: every member equals the archive's
  local member
  for member in 1.ec wke.dll Velomark1.511.exe; do
    same_as_unzip "$PAYLOAD" "$member" "$1/$member" || return 1
  done
}

passed=0
echo "$LOCALE: a FAT volume"
if [ ! -e /dev/fuse ] || ! command -v fusefat >/dev/null || ! command -v mkfs.vfat >/dev/null; then
  echo "skipped: no FUSE device or no fusefat here"
  exit 77
else
  start_xvfb
  start_wine
  image=$WORK/stick.img
  stick=$WORK/stick
  mkdir -p "$stick"
  truncate -s 64M "$image"
  mkfs.vfat -n STICK "$image" >/dev/null
  fusefat -o rw+ "$image" "$stick" >/dev/null 2>&1 || fail "fusefat could not mount the image"
  trap '{ fusermount -u "$stick" || umount "$stick"; } 2>/dev/null || true; wine_cleanup' EXIT
  # A file written and flushed beside its name, then renamed while open and closed, as the
  # layer places every file, first to a new name and then over an existing one (a reinstall).
  # fusefat 0.1a mangles both names of a file written after such a rename, which the layer no
  # longer does; fusefat 0.3 refuses a rename over an existing name ("File exists"), which
  # Windows' FAT driver allows. Should a driver do either here, the volume can't show anything
  # of the program, and the scenario is skipped, saying why. (The volume's label is listed as an
  # entry by fusefat.)
  driver_verdict=$(python3 - "$stick" <<'PROBE'
import os, sys
folder = sys.argv[1]
name = os.path.join(folder, "renamed-while-open.txt")
def place(contents):
    made = os.path.join(folder, "~vm1-0.new")
    descriptor = os.open(made, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
    os.write(descriptor, contents)
    os.fsync(descriptor)
    try:
        os.rename(made, name)
    finally:
        os.close(descriptor)
def listed():
    return [entry for entry in os.listdir(folder) if entry != "STICK"]
try:
    place(b"x" * 100000)
    if listed() != ["renamed-while-open.txt"] or os.path.getsize(name) != 100000:
        print("mangles a file renamed while open")
    else:
        place(b"y" * 50000)
        kept = listed() == ["renamed-while-open.txt"] and os.path.getsize(name) == 50000
        print("keeps names" if kept else "mangles a file renamed over another")
except OSError as error:
    print(f"refuses a rename over an existing name ({error.strerror})")
for entry in os.listdir(folder):
    try:
        os.remove(os.path.join(folder, entry))
    except OSError:
        pass
PROBE
  )
fi
if [ -n "${driver_verdict:-}" ] && [ "$driver_verdict" != "keeps names" ]; then
  echo "skipped: this FAT driver (fusefat) $driver_verdict; Windows' doesn't"
  fusermount -u "$stick" 2>/dev/null || umount "$stick"
  exit 77
elif [ -n "${driver_verdict:-}" ]; then
  stick_text='Z:'"${stick//\//\\}"'\Velomark'
  for run in 1 2; do
    start_wine_setup velomark-setup.exe
    key Return
    wait_for_texts $'Button\t安装'
    key End shift+Home BackSpace
    type_text "$stick_text"
    key Return
    wait_for_texts "${FINISHED[@]}"
    key space
    wait_for_setup
    installed_whole "$stick/Velomark" || fail "run $run on the FAT volume is not the archive's"
  done
  [ -z "$(find "$stick" -name '~vm*.new')" ] || fail "new files were left on the FAT volume"
  fusermount -u "$stick" 2>/dev/null || umount "$stick"
  passed=$((passed + 1))
else
  fail "the FAT probe said nothing"
fi

echo "$LOCALE: $passed passed, 0 failed"
