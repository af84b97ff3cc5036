#!/usr/bin/env bash
# Whole installations with the real program in a real window, driven by keys and clicks, checked
# against the payload archive with independent readers (unzip, zipinfo, lnkinfo).
set -euo pipefail
SETUP=$1
PAYLOAD=$2
SETUP_WITH_LARGE_PAYLOAD=$3  # the same program with one member of 512 MiB
source "$(dirname "$0")/gui_lib.sh"

# Client-area points of the buttons: the page controls sit in the panel at 136, 40.
NEXT=(392 228)     # 按钮1
INSTALL=(396 228)  # 按钮3
BROWSE=(464 108)   # 按钮4
FINISH=(452 228)   # 按钮2

temporary_archive() { echo "$TMPDIR/velomark-setup-$(id -u)/ifisfisjfisfjisajhduosajfiasj.tmp"; }

# The installed tree equals the payload: bytes, writable files, the members' times taken as UTC.
check_installed() {  # check_installed FOLDER
  local folder=$1 member
  for member in 1.ec wke.dll Velomark1.511.exe; do
    cmp -s <(unzip -p "$PAYLOAD" "$member") "$folder/$member" || fail "$member differs from the archive"
    [ -w "$folder/$member" ] && [ "$(stat -c %a "$folder/$member" | cut -c1)" -ge 6 ] ||
      fail "$member is not left with normal attributes"
    local stored written
    stored=$(TZ=UTC zipinfo -T "$PAYLOAD" "$member" | awk '{print $7}')
    written=$(date -u -r "$folder/$member" +%Y%m%d.%H%M%S)
    [ "$stored" = "$written" ] || fail "$member has time $written, the archive says $stored"
  done
}

check_desktop() {  # check_desktop FOLDER EXPECTED_LAUNCHER_LINE
  local folder=$1 line=$2 info
  # The launcher holds GBK bytes and no line end.
  [ "$(iconv -f GBK -t UTF-8 "$HOME/Desktop/VelomarkV1.511.bat")" = "$line" ] ||
    fail "launcher: $(iconv -f GBK -t UTF-8 "$HOME/Desktop/VelomarkV1.511.bat")"
  [ "$(tail -c 4 "$HOME/Desktop/VelomarkV1.511.bat")" = ".exe" ] || [ "$(tail -c 5 "$HOME/Desktop/VelomarkV1.511.bat")" = '.exe"' ] ||
    fail "the launcher does not end with the program's name"
  info=$(lnkinfo -c windows-936 "$HOME/Desktop/VelomarkV1.511.lnk" | tr -s '\t ' '  ')
  grep -qxF " Local path : $folder\\Velomark1.511.exe" <<<"$info" || fail "shortcut target: $info"
  grep -qxF " Working directory : $folder" <<<"$info" || fail "shortcut working directory: $info"
  grep -qxF " Description : Velomark1.511" <<<"$info" || fail "shortcut description: $info"
}

start_xvfb
passed=0

# Enter, Enter, finished page, Finish.
private_home
start_setup
key Return
default_folder="$XDG_DATA_HOME/Velomark1.511"
[ -d "$default_folder" ] || fail "Next did not create the default folder"
key Return
wait_for_finished_page
cmp -s "$(temporary_archive)" "$PAYLOAD" || fail "the temporary archive differs from the payload"
check_installed "$default_folder"
check_desktop "$default_folder" "start $default_folder\\Velomark1.511.exe"
click_at "${FINISH[@]}"
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Finish ended the program with $EXIT_CODE"
passed=$((passed + 1))

# A folder typed by hand, with Chinese characters and a space.
private_home
start_setup
click_at "${NEXT[@]}"
typed="$WORK/安装 目录/Velomark"
key ctrl+a
type_text "$typed"
click_at "${INSTALL[@]}"
wait_for_finished_page
check_installed "$typed"
check_desktop "$typed" "start \"\" \"$typed\\Velomark1.511.exe\""
key Escape
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Esc on the finished page ended the program with $EXIT_CODE"
passed=$((passed + 1))

# The browse dialog: OK on a new name creates and shows it; Cancel changes nothing.
private_home
start_setup
key Return
click_at "${BROWSE[@]}"
sleep 0.5
key ctrl+a
chosen="$WORK/apps/Tools"
mkdir -p "$WORK/apps"
type_text "$chosen"
key Return
sleep 0.5
[ -d "$chosen" ] || fail "OK in the browse dialog did not create $chosen"
click_at "${BROWSE[@]}"
sleep 0.5
key Escape
sleep 0.5
[ ! -e "$(dirname "$SETUP")/Velomark1.511" ] || fail "a cancelled dialog created a folder"
key Return
wait_for_finished_page
check_installed "$chosen"  # the folder chosen before the cancelled dialog
click_at "${FINISH[@]}"
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Finish ended the program with $EXIT_CODE"
passed=$((passed + 1))

# Esc while the installation runs: the process ends at once with 0, the installation cut off.
private_home
SETUP=$SETUP_WITH_LARGE_PAYLOAD start_setup
key Return
xdotool key Return
sleep 0.2  # well inside the second or so that the installation takes
[ ! -e "$HOME/Desktop/VelomarkV1.511.bat" ] || fail "the installation was over before Esc"
xdotool key Escape
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Esc while installing ended the program with $EXIT_CODE"
size=$(stat -c %s "$XDG_DATA_HOME/Velomark1.511/big.bin" 2>/dev/null || echo 0)
[ "$size" -lt 536870912 ] || fail "the installation was not cut off"
[ ! -e "$HOME/Desktop/VelomarkV1.511.lnk" ] || fail "the cut-off installation went on"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
