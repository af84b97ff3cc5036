#!/usr/bin/env bash
# A reinstallation over a different, flushed earlier one in a folder on the power-cut file system,
# cut at every change it makes there (what was never flushed thrown away; unflushed names lost or
# kept, both tried): after each, every member is the earlier file or the new one, byte for byte,
# and a run after the cut installs everything and leaves nothing beside the members.
#   install_powercut.sh INSTALL_ONCE POWERCUT_FS PAYLOAD_ARCHIVE
set -euo pipefail
export LC_ALL=C
install_once=$(readlink -f "$1")
powercut_fs=$(readlink -f "$2")
payload=$(readlink -f "$3")
source "$(dirname "$0")/powercut_lib.sh"
require_fuse

work=$(mktemp -d)
mnt=$work/mnt
control=$work/control
status=$work/status
fs_pid=
mkdir -p "$work/home/Desktop" "$work/runtime" "$work/new"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
folder=$mnt/app
members=(1.ec wke.dll Velomark1.511.exe)
for member in "${members[@]}"; do unzip -p "$payload" "$member" >"$work/new/$member"; done

cleanup() {
  stop_fs || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "0 passed, 1 failed"
  exit 1
}
operations() { sed -n 's/^ops //p' "$status"; }

# A complete installation, then an earlier one of other bytes in its place, all flushed.
earlier() {
  "$install_once" "$folder" >/dev/null || fail "the first installation failed"
  for member in "${members[@]}"; do printf 'the earlier %s' "$member" >"$folder/$member"; done
  python3 "$(dirname "$0")/fs_calls.py" sync "${members[@]/#/$folder/}" "$folder" "$mnt"
}

check() {  # check WHEN
  local member
  for member in "${members[@]}"; do
    [ -f "$folder/$member" ] || fail "$1: $member is gone"
    if ! cmp -s "$folder/$member" "$work/new/$member"; then
      [ "$(cat "$folder/$member")" = "the earlier $member" ] ||
        fail "$1: $member is neither the earlier nor the new one"
      old=$((old + 1))
    else
      new=$((new + 1))
    fi
  done
}

# How many changes the earlier installation and the reinstallation make on the mount.
old=0 new=0
start_fs
earlier
setup=$(operations)
"$install_once" "$folder" >/dev/null || fail "the reinstallation failed"
total=$(operations)
check "without a cut"
reinstall=$((total - setup))
[ "$reinstall" -gt 5 ] || fail "the reinstallation made only $reinstall changes"

tried=0 cut_old=0 cut_new=0
for names in drop keep; do
  for step in $(seq 1 "$reinstall"); do
    start_fs --cut-at $((setup + step)) --names "$names"
    earlier
    [ "$(operations)" -eq "$setup" ] || fail "the earlier installation made another count of changes"
    "$install_once" "$folder" >/dev/null 2>&1 && fail "a reinstallation cut at $step succeeded"
    printf 'resume\n' >"$control"
    old=0 new=0
    check "cut at change $step of $reinstall, names ${names}"
    cut_old=$((cut_old + old)) cut_new=$((cut_new + new))
    "$install_once" "$folder" >/dev/null || fail "the run after a cut at $step failed"
    old=0
    check "the run after a cut at $step"
    [ "$old" -eq 0 ] || fail "the run after a cut at $step left an earlier member"
    left=$(find "$folder" -mindepth 1 -maxdepth 1 | grep -cv -e '/1\.ec$' -e '/wke\.dll$' -e '/Velomark1\.511\.exe$' || true)
    [ "$left" -eq 0 ] || fail "the run after a cut at $step left: $(ls -a "$folder")"
    tried=$((tried + 1))
  done
done
echo "cut at each of $reinstall changes, names dropped and kept: $tried cuts;" \
  "members found earlier $cut_old, new $cut_new"
[ "$cut_old" -gt 0 ] && [ "$cut_new" -gt 0 ] || fail "no cut fell between the first member and the last"
echo "1 passed, 0 failed"
