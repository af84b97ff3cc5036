#!/usr/bin/env bash
# Whole installations with the real program in a real window, driven by keys and clicks, checked
# against the payload archive with independent readers (unzip, zipinfo, lnkinfo).
set -euo pipefail
SETUP=$1
PAYLOAD=$2
SETUP_WITH_LARGE_PAYLOAD=$3  # the same program with one member of 512 MiB
LARGE_PAYLOAD=$4
source "$(dirname "$0")/gui_lib.sh"
source "$(dirname "$0")/accessibility_bus.sh"

# Client-area points of the buttons: the page controls sit in the panel at 136, 40.
NEXT=(392 228)     # 按钮1
INSTALL=(396 228)  # 按钮3
BROWSE=(464 108)   # 按钮4
FINISH=(452 228)   # 按钮2

temporary_archive() { echo "$XDG_RUNTIME_DIR/ifisfisjfisfjisajhduosajfiasj.tmp"; }

# The installed tree equals the payload: bytes, writable files, the members' times taken as UTC.
check_installed() {  # check_installed FOLDER
  local folder=$1 member
  for member in 1.ec wke.dll Velomark1.511.exe; do
    same_as_unzip "$PAYLOAD" "$member" "$folder/$member" || fail "$member differs from the archive"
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
  # The launcher holds exactly the line's GBK bytes: no line end, no NUL.
  cmp -s "$HOME/Desktop/VelomarkV1.511.bat" <(printf '%s' "$line" | iconv -f UTF-8 -t GBK) ||
    fail "launcher: $(iconv -f GBK -t UTF-8 "$HOME/Desktop/VelomarkV1.511.bat" | od -c | head -5)"
  info=$(lnkinfo_report windows-936 "$HOME/Desktop/VelomarkV1.511.lnk" | tr -s '\t ' '  ') ||
    fail "lnkinfo can't read the shortcut: $info"
  # liblnk 20181227 misreads a UTF-16 surrogate pair: a folder with a character beyond the Basic
  # Multilingual Plane is read by the tests' own reader of the published format.
  if python3 -c 'import sys; sys.exit(all(ord(c) < 0x10000 for c in sys.argv[1]))' "$folder"; then
    info=$(python3 "$(dirname "$0")/../support/read_lnk.py" "$HOME/Desktop/VelomarkV1.511.lnk" |
      sed 's/^/ /')
  fi
  grep -qxF " Local path : $folder\\Velomark1.511.exe" <<<"$info" || fail "shortcut target: $info"
  grep -qxF " Working directory : $folder" <<<"$info" || fail "shortcut working directory: $info"
  grep -qxF " Description : Velomark1.511" <<<"$info" || fail "shortcut description: $info"
}

start_xvfb
# A screen reader's view tells the finished page's heading: success or failure.
start_accessibility_bus
passed=0

# Enter, Enter, finished page, Finish.
private_home
start_setup
key Return
wait_for_location_page
default_folder="$XDG_DATA_HOME/Velomark1.511"
key Return
wait_for_finished_page
cmp -s "$(temporary_archive)" "$PAYLOAD" || fail "the temporary archive differs from the payload"
check_installed "$default_folder"
check_desktop "$default_folder" "start $default_folder\\Velomark1.511.exe"
click_at "${FINISH[@]}"
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Finish ended the program with $EXIT_CODE"
passed=$((passed + 1))

# Every path the program writes below $WORK, but for the harness's own files.
written_paths() {
  find "$WORK" -mindepth 1 \( -name xvfb.log -o -name setup.log -o -name display \) -prune -o \
    -print | sort
}

# Clicks Finish until the program ends: the button ignores clicks until the installation is over.
finish_when_done() {
  for _ in $(seq 1 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    click_at "${FINISH[@]}"
  done
  wait_for_setup
  [ "$EXIT_CODE" = 0 ] || fail "Finish ended the program with $EXIT_CODE"
}

# Users whose names GBK can't hold (an Extension A character; a space, a Latin letter GBK lacks
# and an Extension B character): HOME and the XDG folders lie under the profile and are used as
# they are. The console's code page can't name such a folder, so the launcher starts the
# shortcut beside it. The second user picks a folder with such a name in the browse dialog.
for profile in "王䶮" "Jörg 𠀀"; do
  private_home "$profile"
  start_setup
  key Return
  wait_for_location_page
  folder="$XDG_DATA_HOME/Velomark1.511"
  [ -d "$folder" ] || fail "$profile: Next did not make the default folder under the profile"
  if [ "$profile" != "王䶮" ]; then
    folder="$HOME/应用 Łukasz"
    click_at "${BROWSE[@]}"
    sleep 0.5
    key ctrl+a
    type_text "$folder"
    key Return
    sleep 0.5
    [ -d "$folder" ] || fail "$profile: OK in the browse dialog did not create $folder"
  fi
  key Return
  wait_for_finished_page
  cmp -s "$(temporary_archive)" "$PAYLOAD" || fail "$profile: the temporary archive differs"
  check_installed "$folder"
  check_desktop "$folder" 'start "" "%~dp0VelomarkV1.511.lnk"'
  click_at "${FINISH[@]}"
  wait_for_setup
  [ "$EXIT_CODE" = 0 ] || fail "Finish ended the program with $EXIT_CODE"
  passed=$((passed + 1))
done

# Folders typed by hand: each installs into one full path, named exactly so by the shortcut and
# the launcher, or fails and installs nothing; either way nothing is written anywhere else. The
# program runs from a folder of its own, against which a relative folder resolves.
PROGRAM_FOLDER="$WORK/program"
mkdir -p "$PROGRAM_FOLDER"
cp "$SETUP" "$PROGRAM_FOLDER/velomark-setup"
folder_cases=(
  # typed | the full folder, or "fail" | the launcher's folder text when it differs, or
  # "shortcut" when the console's code page can't name the folder and the launcher starts the
  # shortcut beside it
  "relative/dir|$PROGRAM_FOLDER/relative/dir|"
  "$WORK/a/b/../c|$WORK/a/c|"
  "$WORK/100%/x|$WORK/100%/x|$WORK/100%%/x"
  "$WORK/安装 目录/Velomark|$WORK/安装 目录/Velomark|"
  "|fail|"
  "$WORK/한글|$WORK/한글|shortcut"
)
for folder_case in "${folder_cases[@]}"; do
  IFS='|' read -r typed expected launcher_folder <<<"$folder_case"
  private_home
  before=$(written_paths)
  SETUP="$PROGRAM_FOLDER/velomark-setup" start_setup
  click_at "${NEXT[@]}"
  wait_for_location_page
  key ctrl+a BackSpace
  [ -n "$typed" ] && type_text "$typed"
  click_at "${INSTALL[@]}"
  # The finished page says how it went. Finish sits where Cancel was: had the click on Install
  # been lost, the click meant for Finish would cancel, and the program would end with 0 all
  # the same.
  if [ "$expected" = fail ]; then
    wait_for_view_with '安装失败'
  else
    wait_for_view_with '您已成功安装'
  fi
  finish_when_done
  default_folder="$XDG_DATA_HOME/Velomark1.511"
  allowed=("$default_folder" "$(temporary_archive)")
  if [ "$expected" = fail ]; then
    [ -z "$(ls -A "$HOME/Desktop")" ] || fail "$typed: a failed installation left desktop files"
  else
    check_installed "$expected"
    line="start $expected\\Velomark1.511.exe"
    [ -n "$launcher_folder" ] && line="start ${launcher_folder}\\Velomark1.511.exe"
    [ "$launcher_folder" = shortcut ] && line='start "" "%~dp0VelomarkV1.511.lnk"'
    [[ "$expected" == *" "* ]] && line="start \"\" \"$expected\\Velomark1.511.exe\""
    check_desktop "$expected" "$line"
    allowed+=("$expected" "$HOME/Desktop/VelomarkV1.511.lnk"
      "$HOME/Desktop/VelomarkV1.511.bat")
  fi
  while read -r path; do
    [ -z "$path" ] && continue
    ok=
    for place in "${allowed[@]}"; do
      [[ "$path" == "$place" || "$path" == "$place"/* || "$place" == "$path"/* ]] && ok=1
    done
    [ -n "$ok" ] || fail "$typed: the installation wrote $path"
  done < <(comm -13 <(echo "$before") <(written_paths))
  passed=$((passed + 1))
done

# The browse dialog: OK on a new name creates and shows it; Cancel changes nothing.
private_home
start_setup
key Return
wait_for_location_page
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

# Esc while the installation runs: the process ends at once with 0, the installation cut off, and
# big.bin never stands at its name part-written: it is written beside it. A second run sweeps what
# the first left and installs into the same folder all the same.
private_home
SETUP=$SETUP_WITH_LARGE_PAYLOAD start_setup
key Return
wait_for_location_page
xdotool key Return
# Esc once big.bin has begun: cut off means part of it written beside its name, neither nothing nor
# all, and nothing at the name.
installed="$XDG_DATA_HOME/Velomark1.511"
big="$installed/big.bin"
beside() { find "$installed" -maxdepth 1 -name '~vm*.new' -size +0 2>/dev/null | head -n 1; }
for _ in $(seq 1 200); do
  [ -n "$(beside)" ] && break
  sleep 0.05
done
partial=$(beside)
[ -n "$partial" ] || fail "the extraction of big.bin never began"
[ ! -e "$HOME/Desktop/VelomarkV1.511.bat" ] || fail "the installation was over before Esc"
xdotool key Escape
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Esc while installing ended the program with $EXIT_CODE"
[ ! -e "$big" ] || fail "a part-written big.bin stands at its name"
size=$(stat -c %s "$partial") || fail "the cut-off big.bin is gone"
[ "$size" -gt 0 ] && [ "$size" -lt 536870912 ] ||
  fail "the installation was not cut off: big.bin has $size bytes"
[ ! -e "$HOME/Desktop/VelomarkV1.511.lnk" ] || fail "the cut-off installation went on"
SETUP=$SETUP_WITH_LARGE_PAYLOAD start_setup
key Return
wait_for_location_page
key Return
for _ in $(seq 1 300); do
  [ -f "$HOME/Desktop/VelomarkV1.511.bat" ] && break
  sleep 0.1
done
[ -f "$HOME/Desktop/VelomarkV1.511.bat" ] || fail "the second installation did not finish"
same_as_unzip "$LARGE_PAYLOAD" big.bin "$big" || fail "big.bin differs after the second run"
[ ! -e "$partial" ] || fail "the second run left the first one's part-written big.bin"
finish_when_done
passed=$((passed + 1))

echo "$passed passed, 0 failed"
