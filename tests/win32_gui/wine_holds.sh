#!/usr/bin/env bash
# velomark-setup.exe under Wine, which enforces Windows' sharing modes, against files that
# something else holds: a holder (wine-probe hold: a file open without sharing, as a scanner or a
# sync client may keep one) on an earlier installation's wke.dll and on the Desktop's shortcut,
# briefly and past the wait's bound; the installed program running; two copies installing at the
# same moment. (A FAT volume: wine_fat.sh.)
#   wine_holds.sh LOCALE SETUP_EXE PAYLOAD PROBE_EXE
set -euo pipefail
LOCALE=$1
SETUP_EXE=$2
PAYLOAD=$3
PROBE_EXE=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/gui_lib.sh"
source "$here/wine_lib.sh"

start_xvfb
start_wine

FINISHED=($'Static\t您已成功安装' $'Button\t完成')
FAILED=($'Static\t安装失败' $'Button\t完成')
WKE=$DEFAULT_FOLDER/wke.dll
WKE_TEXT="$DEFAULT_FOLDER_TEXT\\wke.dll"
SHORTCUT_TEXT="C:\\users\\$(id -un)\\Desktop\\VelomarkV1.511.lnk"

installed_whole() {  # installed_whole FOLDER: every member equals the archive's
  local member
  for member in 1.ec wke.dll Velomark1.511.exe; do
    same_as_unzip "$PAYLOAD" "$member" "$1/$member" || return 1
  done
}

# No new file of the program's making left anywhere in the prefix or on the desktop.
no_leftovers() {
  local left
  left=$(find "$DRIVE_C" "$DESKTOP" -name '~vm*.new' 2>/dev/null)
  [ -z "$left" ] || fail "new files were left behind: $left"
}

# Holds a file (its Windows path) for MS milliseconds from now, in the background; release lets go
# of it at once.
hold() {  # hold PATH_TEXT MS
  rm -f "$WORK/held"
  wine_run 'C:\wine-probe.exe' hold "$1" "$2" 'Z:'"${WORK//\//\\}"'\held' >/dev/null 2>&1 &
  HOLDER_PID=$!
  for _ in $(seq 1 100); do
    [ -e "$WORK/held" ] && return 0
    sleep 0.1
  done
  fail "the holder did not take $1"
}

release() {  # release PID: the holder lets go (it watches its marker) and has ended
  rm -f "$WORK/held"
  wait "$1" || true
}

install_with_enter() {  # install_with_enter EXPECTED_TEXTS...: Next, Install, then the last page
  start_wine_setup velomark-setup.exe
  key Return
  wait_for_texts $'Button\t安装'
  key Return
  wait_for_texts "$@"
  key space
  wait_for_setup
  [ "$EXIT_CODE" = 0 ] || fail "Finish ended the program with $EXIT_CODE"
}

passed=0

echo "$LOCALE: an earlier installation, wke.dll held for 2 s from just before Install"
clean_prefix
install_with_enter "${FINISHED[@]}"
echo "the earlier installation's wke.dll" >"$WKE"
start_wine_setup velomark-setup.exe
key Return
wait_for_texts $'Button\t安装'
hold "$WKE_TEXT" 2000
key Return
wait_for_texts "${FINISHED[@]}"
installed_whole "$DEFAULT_FOLDER" || fail "the installation is not the archive's"
key space
wait_for_setup
wait "$HOLDER_PID" || true
no_leftovers
passed=$((passed + 1))

echo "$LOCALE: wke.dll held past the bound, then released"
echo "the earlier installation's wke.dll" >"$WKE"
hold "$WKE_TEXT" 20000
install_with_enter "${FAILED[@]}"
[ "$(cat "$WKE")" = "the earlier installation's wke.dll" ] || fail "the held file changed"
no_leftovers
release "$HOLDER_PID"
install_with_enter "${FINISHED[@]}"
installed_whole "$DEFAULT_FOLDER" || fail "the run after the release is not the archive's"
passed=$((passed + 1))

echo "$LOCALE: the Desktop's shortcut held for 2 s, then past the bound"
hold "$SHORTCUT_TEXT" 2000
install_with_enter "${FINISHED[@]}"
wait "$HOLDER_PID" || true
shortcut=$(md5sum <"$DESKTOP/VelomarkV1.511.lnk")
hold "$SHORTCUT_TEXT" 20000
install_with_enter "${FAILED[@]}"
[ "$(md5sum <"$DESKTOP/VelomarkV1.511.lnk")" = "$shortcut" ] || fail "the held shortcut changed"
no_leftovers
release "$HOLDER_PID"
passed=$((passed + 1))

# The installed program running: Wine, like Windows, refuses to replace its file while it runs
# (its rename over it is refused, access denied); the installation waits, then fails and keeps
# it; once the program has ended, a rerun installs.
echo "$LOCALE: the installed program running"
program=$DEFAULT_FOLDER/Velomark1.511.exe
cp "$PROBE_EXE" "$program"
touch "$WORK/busy"
rm -f "$WORK/held"
wine_run "$DEFAULT_FOLDER_TEXT\\Velomark1.511.exe" hold 'Z:'"${WORK//\//\\}"'\busy' 15000 \
  'Z:'"${WORK//\//\\}"'\held' >/dev/null 2>&1 &
RUNNING_PID=$!
for _ in $(seq 1 100); do
  [ -e "$WORK/held" ] && break
  sleep 0.1
done
[ -e "$WORK/held" ] || fail "the installed program did not start"
install_with_enter "${FAILED[@]}"
# Each member the earlier one or the new one (here the same bytes), the running one untouched.
cmp -s "$PROBE_EXE" "$program" || fail "the running program's file changed"
for member in 1.ec wke.dll; do
  same_as_unzip "$PAYLOAD" "$member" "$DEFAULT_FOLDER/$member" ||
    fail "$member is not whole after the failed installation"
done
no_leftovers
release "$RUNNING_PID"
install_with_enter "${FINISHED[@]}"
installed_whole "$DEFAULT_FOLDER" || fail "the run after the program ended is not the archive's"
passed=$((passed + 1))

# Two copies driven to Install at the same moment (wine-probe presses Install in both windows at
# once): each ends (installed, or an honest failure); the installation is the archive's, and
# nothing is left over.
echo "$LOCALE: two copies at once"
clean_prefix
windows() { xdotool search --onlyvisible --name "^$CAPTION\$" 2>/dev/null | sort || true; }
press() { wine_run 'C:\wine-probe.exe' press "$CAPTION" "$1" 2>/dev/null | tr -d '\r'; }
count() { wine_run 'C:\wine-probe.exe' count "$CAPTION" "$1" 2>/dev/null | tr -d '\r'; }
pids=()
for copy in first second; do
  before=$(windows)
  "$WINE_RUN" "$STATE" 'C:\velomark-setup.exe' >"$WORK/$copy.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 300); do
    [ "$(windows | wc -l)" -gt "$(grep -c . <<<"$before" || true)" ] && break
    sleep 0.2
  done
  window=$(comm -13 <(echo "$before") <(windows) | head -n 1)
  [ -n "$window" ] || fail "the $copy copy's window did not appear"
  timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.5
  [ "$(press 下一步)" = 1 ] || fail "Next of the $copy copy was not pressed"
done
# Install pressed in both windows in one go, once both show it: else the copies never ran at the
# same moment.
for _ in $(seq 1 40); do
  [ "$(count 安装)" = 2 ] && break
  sleep 0.25
done
[ "$(count 安装)" = 2 ] || fail "the two copies did not both reach the Install page"
together=$(press 安装)
[ "$together" = 2 ] || fail "Install was pressed in $together windows, not in both at once"
finished=0
for _ in $(seq 1 200); do
  finished=$((finished + $(press 完成)))
  [ "$finished" -ge 2 ] && break
  sleep 0.1
done
[ "$finished" = 2 ] || fail "$finished of the two copies reached the last page"
for pid in "${pids[@]}"; do
  APP_PID=$pid
  wait_for_setup
  [ "$EXIT_CODE" = 0 ] || fail "a copy ended with $EXIT_CODE"
done
installed_whole "$DEFAULT_FOLDER" || fail "two copies at once left a mixed installation"
cmp -s "$TEMPORARY_ARCHIVE" "$PAYLOAD" || fail "the temporary archive is not whole"
[ -s "$DESKTOP/VelomarkV1.511.lnk" ] && [ -s "$DESKTOP/VelomarkV1.511.bat" ] ||
  fail "the desktop files are missing"
no_leftovers
passed=$((passed + 1))

echo "$LOCALE: $passed passed, 0 failed"
