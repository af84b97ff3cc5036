#!/usr/bin/env bash
# A reinstallation over a different, flushed earlier one in a folder on the power-cut file system,
# cut at every change it makes there (what was never flushed thrown away; unflushed names lost or
# kept, both tried): after each, every member is the earlier file or the new one, byte for byte,
# and a run after the cut installs everything and leaves nothing beside the members. A run that
# said it installed, over an earlier installation or into folders it made, is then cut too: every
# member is the new one. On Linux the temporary archive and the desktop's shortcut and launcher
# are on that file system as well, and are whole after every cut. With --windows,
# install-once.exe under Wine (a prefix of the test's own) with the folder on drive Z:; Windows
# flushes no folder, so its successes are cut with the names kept (as NTFS keeps them, in its
# log).
#   install_powercut.sh [--windows WINE_RUN] INSTALL_ONCE POWERCUT_FS PAYLOAD_ARCHIVE
set -euo pipefail
export LC_ALL=C
windows=false
if [ "${1:-}" = --windows ]; then
  windows=true
  wine_run=$(readlink -f "$2")
  shift 2
fi
program=$(readlink -f "$1")
powercut_fs=$(readlink -f "$2")
payload=$(readlink -f "$3")
if [ ! -x "$powercut_fs" ]; then
  echo "no powercut-fs at $powercut_fs (the Linux build makes it)" >&2
  exit 77
fi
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

if $windows; then
  success_cut=keep-names
  state=$work/wine
  install_once() { "$wine_run" "$state" "$program" "Z:$1" >/dev/null 2>&1; }
  "$wine_run" "$state" 'C:\windows\system32\cmd.exe' /c exit 0 >/dev/null 2>&1  # the prefix
  # One Wine server for every run (the first one's has ended first), so that none starts it.
  source "$(dirname "$(readlink -f "$0")")/../support/wine_server.sh"
  keep_wine_server "$state"
else
  success_cut=drop-names
  install_once() { "$program" "$1" >/dev/null; }
  # The user's home (the desktop) and runtime folder (the temporary archive) on the mount.
  export HOME=$mnt/home XDG_CONFIG_HOME=$mnt/home/.config XDG_RUNTIME_DIR=$mnt/runtime
  desktop_files=("$HOME/Desktop/VelomarkV1.511.lnk" "$HOME/Desktop/VelomarkV1.511.bat"
    "$XDG_RUNTIME_DIR/ifisfisjfisfjisajhduosajfiasj.tmp")
fi

cleanup() {
  stop_fs || true
  if $windows; then end_wine_server "$state"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "0 passed, 1 failed"
  exit 1
}
operations() { sed -n 's/^ops //p' "$status"; }
# fsync of each file and folder (coreutils opens a folder read-only for it).
sync_names() { sync -- "$@"; }
# Linux: the home's and runtime folder's levels on a fresh mount, flushed.
make_home() {
  $windows && return 0
  mkdir -p "$HOME/Desktop" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  sync_names "$HOME/Desktop" "$HOME" "$XDG_RUNTIME_DIR" "$mnt"
}

# A complete installation, then an earlier one of other bytes in its place, all flushed.
earlier() {
  make_home
  install_once "$folder" || fail "the first installation failed"
  for member in "${members[@]}"; do printf 'the earlier %s' "$member" >"$folder/$member"; done
  sync_names "${members[@]/#/$folder/}" "$folder" "$mnt"
  $windows || sync_names "${desktop_files[@]}" "$HOME/Desktop" "$XDG_RUNTIME_DIR"
}

# What the desktop and the temporary archive hold after an installation: the same bytes every
# time, so an earlier one and a new one look alike, and any other is broken.
keep_desktop() {
  $windows && return 0
  local file
  mkdir -p "$work/desktop"
  for file in "${desktop_files[@]}"; do cp "$file" "$work/desktop/"; done
}
check_desktop() {  # check_desktop WHEN
  $windows && return 0
  local file
  for file in "${desktop_files[@]}"; do
    cmp -s "$file" "$work/desktop/$(basename "$file")" || fail "$1: $(basename "$file") is not whole"
  done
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
  check_desktop "$1"
}

# The power cut right after a run that said it installed into FOLDER (what was never flushed
# thrown away, and on Linux every name not flushed): every member is the new one.
cut_after_success() {  # cut_after_success FOLDER WHEN
  local member cuts
  cuts=$(grep -c 'power cut' "$work/fs.log" || true)
  printf 'cut %s\nresume\n' "$success_cut" >"$control"  # taken before the next look
  for member in "${members[@]}"; do
    cmp -s "$1/$member" "$work/new/$member" ||
      fail "$2: $member was not the new one after a power cut"
  done
  [ "$(grep -c 'power cut' "$work/fs.log")" -gt "$cuts" ] && grep -qx 'state on' "$status" ||
    fail "$2: the power was never cut"
  check_desktop "$2"
}

# How many changes the earlier installation and the reinstallation make on the mount.
old=0 new=0
start_fs
earlier
setup=$(operations)
keep_desktop
install_once "$folder" || fail "the reinstallation failed"
total=$(operations)
check "without a cut"
reinstall=$((total - setup))
[ "$reinstall" -gt 5 ] || fail "the reinstallation made only $reinstall changes"
[ "$old" -eq 0 ] || fail "the reinstallation left an earlier member"
cut_after_success "$folder" "a reinstallation that said it installed"

# Every change, or where there are over 60 (each step is also cut in process by the fault test)
# the first and last 12, where the files are made, placed and flushed, and 10 between.
steps=$(seq 1 "$reinstall")
if [ "$reinstall" -gt 60 ]; then
  steps=$({
    seq 1 12
    seq 13 $(((reinstall - 24) / 10)) $((reinstall - 12))
    seq $((reinstall - 11)) "$reinstall"
  } | sort -nu)
fi

tried=0 uncut=0 cut_old=0 cut_new=0
for names in drop keep; do
  for step in $steps; do
    start_fs --cut-at $((setup + step)) --names "$names"
    earlier
    [ "$(operations)" -eq "$setup" ] || fail "the earlier installation made another count of changes"
    # A run may make a change or two fewer than the one counted (Wine now and then does); one
    # that ends before the cut is no cut. On Linux the program's own last change is the last on
    # the mount, so a run that succeeds through a cut would be a lie; under Wine the shell looks
    # for the folder's desktop.ini after the members are placed, and that may be what is cut.
    cut_through=false
    if install_once "$folder" 2>/dev/null; then
      if ! grep -qx 'state off' "$status"; then
        uncut=$((uncut + 1))
        continue
      fi
      $windows || fail "a reinstallation cut at $step succeeded"
      cut_through=true
    fi
    printf 'resume\n' >"$control"
    old=0 new=0
    check "cut at change $step of $reinstall, names ${names}"
    # Every member was placed before the cut (a name change not flushed may be lost: Windows
    # flushes no folder).
    if $cut_through && [ "$names" = keep ] && [ "$old" -gt 0 ]; then
      fail "a reinstallation that succeeded through a cut at $step left an earlier member"
    fi
    cut_old=$((cut_old + old)) cut_new=$((cut_new + new))
    install_once "$folder" || fail "the run after a cut at $step failed"
    old=0
    check "the run after a cut at $step"
    [ "$old" -eq 0 ] || fail "the run after a cut at $step left an earlier member"
    left=$(find "$folder" -mindepth 1 -maxdepth 1 | grep -cv -e '/1\.ec$' -e '/wke\.dll$' -e '/Velomark1\.511\.exe$' || true)
    [ "$left" -eq 0 ] || fail "the run after a cut at $step left: $(ls -a "$folder")"
    tried=$((tried + 1))
  done
done

# Into folders the run makes itself, two levels of them, on a fresh mount (its desktop files name
# that folder).
fresh=$mnt/new/app
start_fs
make_home
base=$(operations)
install_once "$fresh" || fail "the installation into new folders failed"
first=$(($(operations) - base))
keep_desktop
cut_after_success "$fresh" "an installation into new folders that said it installed"

# The same installation cut at 12 changes spread over it, names not flushed dropped on Linux and
# kept under Wine, as for a success: each member is missing or the new one, and a run after it
# installs everything and leaves nothing beside.
fresh_tried=0 fresh_new=0
for step in $(seq 1 $(((first + 11) / 12)) "$first"); do
  start_fs --cut-at $((base + step)) --names "${success_cut%-names}"
  make_home
  [ "$(operations)" -eq "$base" ] || fail "the home's folders made another count of changes"
  if install_once "$fresh" 2>/dev/null; then
    grep -qx 'state off' "$status" || { uncut=$((uncut + 1)) && continue; }
    $windows || fail "an installation into new folders cut at $step succeeded"
  fi
  printf 'resume\n' >"$control"
  for member in "${members[@]}"; do
    [ -e "$fresh/$member" ] || continue
    cmp -s "$fresh/$member" "$work/new/$member" ||
      fail "cut at change $step of $first into new folders: $member is not the new one"
    fresh_new=$((fresh_new + 1))
  done
  install_once "$fresh" || fail "the run after a cut at $step into new folders failed"
  for member in "${members[@]}"; do
    cmp -s "$fresh/$member" "$work/new/$member" ||
      fail "the run after a cut at $step into new folders: $member is not the new one"
  done
  [ "$(find "$fresh" -mindepth 1 | wc -l)" -eq "${#members[@]}" ] ||
    fail "the run after a cut at $step into new folders left: $(ls -a "$fresh")"
  fresh_tried=$((fresh_tried + 1))
done
echo "an installation into new folders cut at $fresh_tried of $first changes;" \
  "members found new $fresh_new"
[ "$fresh_new" -gt 0 ] || fail "no cut into new folders fell after a member was placed"
echo "cut at $(wc -w <<<"$steps") of $reinstall changes, names dropped and kept: $tried cuts;" \
  "members found earlier $cut_old, new $cut_new"
[ "$uncut" -le $(((tried + fresh_tried) / 10)) ] || fail "$uncut runs ended before their cut"
[ "$cut_old" -gt 0 ] && [ "$cut_new" -gt 0 ] || fail "no cut fell between the first member and the last"
echo "1 passed, 0 failed"
