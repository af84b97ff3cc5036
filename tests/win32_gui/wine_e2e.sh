#!/usr/bin/env bash
# velomark-setup.exe under Wine in a private X server, driven with keys like a user: whole
# installations checked with independent readers (unzip, zipinfo, lnkinfo), a typed folder, the
# browse dialog, Esc during an installation and the run after it, a failed installation, links at
# the names the installation writes, and the texts of every page as a Windows program of the same
# session reads them.
#   wine_e2e.sh LOCALE SETUP_EXE PAYLOAD LARGE_SETUP_EXE PROBE_EXE STAND_IN_EXE
# LOCALE is C.UTF-8 (Wine's ANSI code page 1252) or zh_CN.UTF-8 (936). STAND_IN_EXE stands in for
# the installed program where the launcher and the shortcut must start it.
set -euo pipefail
LOCALE=$1
SETUP_EXE=$2
PAYLOAD=$3
LARGE_SETUP_EXE=$4  # the same program with one member of 512 MiB
PROBE_EXE=$5
STAND_IN_EXE=$6
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/gui_lib.sh"
source "$here/wine_lib.sh"

start_xvfb
start_wine

# Every scenario starts with nothing installed, the folders the others chose included.
clean_scenario() { clean_prefix "$DRIVE_C/安装 目录" "$DRIVE_C/Tools"; }

WELCOME=($'Static\t欢迎来到' $'Static\tVelomarkV1.511' $'Static\tSetup'
  $'Static\t此向导将帮助您完成 Velomark 的安装。' $'Button\t下一步' $'Button\t取消')
location_page() {  # location_page FOLDER_TEXT
  LOCATION=($'Static\t请选择安装位置：' $'Static\t至少需要10MB 的空间' "Edit	$1"
    $'Button\t...' $'Button\t安装' $'Button\t取消')
}
FINISHED=($'Static\t您已成功安装' $'Static\t点击“完成”退出' $'Button\t完成')
FAILED=($'Static\t安装失败' $'Button\t完成')

# The installed tree equals the payload: bytes, the members' times taken as UTC, and no
# read-only, hidden or system attribute (Wine reports a plain file as "archive").
check_installed() {  # check_installed FOLDER FOLDER_TEXT
  local folder=$1 folder_text=$2 member stored written attributes
  for member in 1.ec wke.dll Velomark1.511.exe; do
    same_as_unzip "$PAYLOAD" "$member" "$folder/$member" || fail "$member differs from the archive"
    stored=$(TZ=UTC zipinfo -T "$PAYLOAD" "$member" | awk '{print $7}')
    written=$(date -u -r "$folder/$member" +%Y%m%d.%H%M%S)
    [ "$stored" = "$written" ] || fail "$member has time $written, the archive says $stored"
    attributes=$(wine_run 'C:\wine-probe.exe' attributes "$folder_text\\$member" 2>/dev/null |
      tr -d '\r')
    [ $((attributes & 0x7)) = 0 ] || fail "$member has attributes $attributes"
  done
}

check_desktop() {  # check_desktop FOLDER_TEXT EXPECTED_LAUNCHER_LINE
  local folder_text=$1 line=$2 info
  cmp -s "$DESKTOP/VelomarkV1.511.bat" <(printf '%s' "$line" | iconv -f UTF-8 -t GBK) ||
    fail "launcher: $(od -c "$DESKTOP/VelomarkV1.511.bat" | head -5)"
  info=$(lnkinfo_report "windows-$ANSI_CODE_PAGE" "$DESKTOP/VelomarkV1.511.lnk" | tr -s '\t ' '  ')
  # The link's target path is stored in the ANSI code page; Windows adds it in UTF-16 when the
  # code page can't hold it, Wine's shell link object does not (its "?" stand for the rest), so
  # there only the folder's own strings, which are UTF-16, show it whole.
  local target=" Local path : $folder_text\\Velomark1.511.exe"
  if ! iconv -f UTF-8 -t "CP$ANSI_CODE_PAGE" <<<"$folder_text" >/dev/null 2>&1; then
    target=" Local path : $(LC_ALL=C.UTF-8 sed 's/[^ -~]/?/g' <<<"$folder_text")\\Velomark1.511.exe"
  fi
  grep -qxF "$target" <<<"$info" || fail "shortcut target: $info"
  grep -qxF " Working directory : $folder_text" <<<"$info" || fail "shortcut working directory: $info"
  grep -qxF " Description : Velomark1.511" <<<"$info" || fail "shortcut description: $info"
  # The header's show command, at byte 60: SW_SHOW.
  [ "$(od -A n -t u4 -j 60 -N 4 "$DESKTOP/VelomarkV1.511.lnk" | tr -d ' ')" = 5 ] ||
    fail "the shortcut's show command is not SW_SHOW"
}

finish() {  # the finished page has the focus on Finish: Space ends the program with 0
  key space
  wait_for_setup
  [ "$EXIT_CODE" = 0 ] || fail "Finish ended the program with $EXIT_CODE"
}
passed=0

# Enter, Enter, the finished page, Finish; the texts of every page on the way.
echo "$LOCALE: Enter, Enter, Finish"
clean_scenario
start_wine_setup velomark-setup.exe
wait_for_texts "${WELCOME[@]}"
key Return
location_page "$DEFAULT_FOLDER_TEXT"
wait_for_texts "${LOCATION[@]}"
[ -d "$DEFAULT_FOLDER" ] || fail "Next did not create the default folder"
key Return
wait_for_texts "${FINISHED[@]}"
cmp -s "$TEMPORARY_ARCHIVE" "$PAYLOAD" || fail "the temporary archive differs from the payload"
check_installed "$DEFAULT_FOLDER" "$DEFAULT_FOLDER_TEXT"
check_desktop "$DEFAULT_FOLDER_TEXT" "start $DEFAULT_FOLDER_TEXT\\Velomark1.511.exe"
finish
passed=$((passed + 1))

# A typed folder with Chinese characters and a space: the launcher quotes it.
echo "$LOCALE: a typed folder"
clean_scenario
start_wine_setup velomark-setup.exe
key Return
location_page "$DEFAULT_FOLDER_TEXT"
wait_for_texts "${LOCATION[@]}"
key End shift+Home BackSpace
typed='C:\安装 目录\Velomark'
type_text "$typed"
location_page "$typed"
wait_for_texts "${LOCATION[@]}"
key Return  # Enter presses Install wherever the focus is
wait_for_texts "${FINISHED[@]}"
check_installed "$DRIVE_C/安装 目录/Velomark" "$typed"
check_desktop "$typed" "start \"\" \"$typed\\Velomark1.511.exe\""
finish
passed=$((passed + 1))

# The browse dialog: OK on a new name creates that folder and shows it; Cancel changes nothing.
browse() {
  key Tab  # from the edit box to the browse button
  key space
  DIALOG=$(timeout 30 xdotool search --sync --onlyvisible --name '^(Save As|另存为)$' |
    head -n 1) || true
  [ -n "$DIALOG" ] || fail "the browse dialog did not show"
  timeout 10 xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
  sleep 0.5
}
echo "$LOCALE: the browse dialog"
clean_scenario
start_wine_setup velomark-setup.exe
key Return
location_page "$DEFAULT_FOLDER_TEXT"
wait_for_texts "${LOCATION[@]}"
browse
type_text 'C:\Tools'  # over the proposed name, which the dialog shows selected
key Return
location_page 'C:\Tools'
wait_for_texts "${LOCATION[@]}"
[ -d "$DRIVE_C/Tools" ] || fail "OK in the browse dialog did not create C:\\Tools"
timeout 10 xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
key shift+Tab  # back to the edit box, from where Tab reaches the browse button again
browse
key Escape
wait_for_texts "${LOCATION[@]}"
timeout 10 xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
key Return
wait_for_texts "${FINISHED[@]}"
check_installed "$DRIVE_C/Tools" 'C:\Tools'
finish
passed=$((passed + 1))

# Esc while the installation runs ends the program at once with 0, the installation cut off, and
# big.bin never stands at its name part-written: it is written beside it, and the system removes
# that file when the ended program's handle closes. A second run installs into the same folder all
# the same.
echo "$LOCALE: Esc while installing, then a second run"
clean_scenario
big=$DEFAULT_FOLDER/big.bin
beside() { find "$DEFAULT_FOLDER" -maxdepth 1 -name '~vm*.new' 2>/dev/null; }
start_wine_setup velomark-setup-large.exe
key Return
location_page "$DEFAULT_FOLDER_TEXT"
wait_for_texts "${LOCATION[@]}"
xdotool key Return
# Esc once big.bin has begun: cut off means part of it written beside its name, neither nothing
# nor all, and nothing at the name.
partial=
for _ in $(seq 1 200); do
  partial=$(find "$DEFAULT_FOLDER" -maxdepth 1 -name '~vm*.new' -size +0 2>/dev/null | head -n 1)
  [ -n "$partial" ] && break
  sleep 0.05
done
[ -n "$partial" ] || fail "the extraction of big.bin never began"
[ ! -e "$DESKTOP/VelomarkV1.511.bat" ] || fail "the installation was over before Esc"
xdotool key Escape
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Esc while installing ended the program with $EXIT_CODE"
[ ! -e "$big" ] || fail "a part-written big.bin stands at its name"
[ -z "$(beside)" ] || fail "the cut-off big.bin stayed beside its name: $(beside)"
[ ! -e "$DESKTOP/VelomarkV1.511.lnk" ] || fail "the cut-off installation went on"
start_wine_setup velomark-setup-large.exe
key Return
wait_for_texts "${LOCATION[@]}"
key Return
for _ in $(seq 1 600); do
  [ -f "$DESKTOP/VelomarkV1.511.bat" ] && break
  sleep 0.1
done
wait_for_texts "${FINISHED[@]}"
[ "$(stat -c %s "$big")" = 536870912 ] || fail "big.bin is not complete after the second run"
[ -z "$(beside)" ] || fail "the second run left beside big.bin: $(beside)"
finish
passed=$((passed + 1))

# A read-only file under a member's name: the installation fails, says so and leaves nothing on
# the desktop.
echo "$LOCALE: a failed installation"
clean_scenario
mkdir -p "$DEFAULT_FOLDER"
echo "the user's own file" >"$DEFAULT_FOLDER/wke.dll"
chmod a-w "$DEFAULT_FOLDER/wke.dll"
start_wine_setup velomark-setup.exe
key Return
wait_for_texts "${LOCATION[@]}"
key Return
wait_for_texts "${FAILED[@]}"
[ -z "$(ls -A "$DESKTOP")" ] || fail "a failed installation left desktop files: $(ls "$DESKTOP")"
[ "$(cat "$DEFAULT_FOLDER/wke.dll")" = "the user's own file" ] || fail "the read-only file changed"
finish
passed=$((passed + 1))

# Links at the names the installation writes (the temporary archive, a member, the launcher and
# the shortcut),
# pointing at files of the user's elsewhere: each link is replaced by the file, and what it
# pointed at stays as it was. (Wine makes no links itself; these are the file system's own.)
echo "$LOCALE: links at the files' names"
clean_scenario
outside=$WORK/outside
mkdir -p "$outside" "$DEFAULT_FOLDER" "$(dirname "$TEMPORARY_ARCHIVE")"
for name in archive member launcher shortcut; do echo "the user's $name" >"$outside/$name"; done
ln -s "$outside/archive" "$TEMPORARY_ARCHIVE"
ln -s "$outside/member" "$DEFAULT_FOLDER/wke.dll"
ln -s "$outside/launcher" "$DESKTOP/VelomarkV1.511.bat"
ln -s "$outside/shortcut" "$DESKTOP/VelomarkV1.511.lnk"
start_wine_setup velomark-setup.exe
key Return
location_page "$DEFAULT_FOLDER_TEXT"
wait_for_texts "${LOCATION[@]}"
key Return
wait_for_texts "${FINISHED[@]}"
for name in archive member launcher shortcut; do
  [ "$(cat "$outside/$name")" = "the user's $name" ] || fail "the $name link was written through"
done
for file in "$TEMPORARY_ARCHIVE" "$DEFAULT_FOLDER/wke.dll" "$DESKTOP"/VelomarkV1.511.{bat,lnk}; do
  [ -f "$file" ] && [ ! -L "$file" ] || fail "$file is still a link"
done
cmp -s "$TEMPORARY_ARCHIVE" "$PAYLOAD" || fail "the temporary archive differs from the payload"
check_installed "$DEFAULT_FOLDER" "$DEFAULT_FOLDER_TEXT"
check_desktop "$DEFAULT_FOLDER_TEXT" "start $DEFAULT_FOLDER_TEXT\\Velomark1.511.exe"
finish
passed=$((passed + 1))

# Users whose names GBK can't hold: the profile's AppData, Desktop and TEMP moved (the registry's
# User Shell Folders and HKCU\Environment) under C:\users\王䶮 (an Extension A character of
# Chinese names) and C:\users\Jörg 𠀀 (a space, a Latin letter GBK lacks, an Extension B
# character). Next makes the default folder under the profile; the first user picks a folder with
# such a name in the browse dialog; the launcher (through cmd) starts the installed program, a
# stand-in that leaves a note, and the shortcut names the folder. Last, a Desktop
# that doesn't exist: the installation says it failed, and nothing lands beside the program.
shell_folder() {  # shell_folder NAME PATH_TEXT
  wine_run 'C:\windows\system32\reg.exe' add \
    'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v "$1" /t REG_EXPAND_SZ /d "$2" /f >/dev/null 2>&1 || fail "can't point $1 at $2"
}
user_variable() {  # user_variable NAME VALUE
  wine_run 'C:\windows\system32\reg.exe' add 'HKCU\Environment' /v "$1" /t REG_SZ /d "$2" \
    /f >/dev/null 2>&1 || fail "can't set $1"
}
for profile in "王䶮" "Jörg 𠀀"; do
  echo "$LOCALE: a profile named $profile"
  profile_text="C:\\users\\$profile"
  home=$DRIVE_C/users/$profile
  rm -rf "$home"
  mkdir -p "$home/AppData/Roaming" "$home/Desktop" "$home/Temp"
  shell_folder AppData "$profile_text\\AppData\\Roaming"
  shell_folder Desktop "$profile_text\\Desktop"
  user_variable TEMP "$profile_text\\Temp"
  user_variable TMP "$profile_text\\Temp"
  start_wine_setup velomark-setup.exe
  key Return
  folder_text="$profile_text\\AppData\\Roaming\\Velomark1.511"
  folder=$home/AppData/Roaming/Velomark1.511
  location_page "$folder_text"
  wait_for_texts "${LOCATION[@]}"
  [ -d "$folder" ] || fail "Next did not make the default folder under $profile_text"
  if [ "$profile" = "王䶮" ]; then
    browse
    folder_text="$profile_text\\䶮 目录"
    folder="$home/䶮 目录"
    type_text "$folder_text" 150  # the dialog completes names as they are typed
    key Return
    location_page "$folder_text"
    wait_for_texts "${LOCATION[@]}"
    [ -d "$folder" ] || fail "OK in the browse dialog did not create $folder_text"
    timeout 10 xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
  fi
  key Return
  wait_for_texts "${FINISHED[@]}"
  cmp -s "$home/Temp/ifisfisjfisfjisajhduosajfiasj.tmp" "$PAYLOAD" ||
    fail "the temporary archive under $profile_text differs from the payload"
  check_installed "$folder" "$folder_text"
  finish
  # The console reads the launcher in its code page: the folder is named by its short form.
  launcher="$profile_text\\Desktop\\VelomarkV1.511.bat"
  LC_ALL=C grep -q '^start [ -~]*Velomark1.511.exe"\?$' "$home/Desktop/VelomarkV1.511.bat" ||
    fail "the launcher holds more than ASCII: $(od -c "$home/Desktop/VelomarkV1.511.bat" | head -3)"
  cp "$STAND_IN_EXE" "$folder/Velomark1.511.exe"
  wine_run 'C:\windows\system32\cmd.exe' /d /c "$launcher" >/dev/null 2>&1 || true
  noted "$folder/started.txt" || fail "the launcher did not start the program under $profile_text"
  # The shortcut names the folder whole in its UTF-16 strings. (Its target's path field is in the
  # ANSI code page, which Wine's link object writes without the UTF-16 copy Windows adds, and
  # Wine's start reads that field: the worker suite starts the link's item under Wine instead.)
  # Read whole first: grep -q would stop reading at its match and break the reader's pipe.
  link=$(python3 "$here/../support/read_lnk.py" "$home/Desktop/VelomarkV1.511.lnk" | tr -d '\0')
  grep -qxF "Working directory : $folder_text" <<<"$link" ||
    fail "the shortcut's working directory: $link"
  passed=$((passed + 1))
done

echo "$LOCALE: a Desktop that doesn't exist"
shell_folder Desktop "$profile_text\\NoDesktop"
before=$(cd "$DRIVE_C" && find . -maxdepth 1 | sort)
touch "$WORK/before-the-run"
sleep 1  # file times here count whole seconds
start_wine_setup velomark-setup.exe
key Return
wait_for_texts "${LOCATION[@]}"
key Return
wait_for_texts "${FAILED[@]}"
finish
[ "$(cd "$DRIVE_C" && find . -maxdepth 1 | sort)" = "$before" ] ||
  fail "files appeared beside the setup program: $(cd "$DRIVE_C" && find . -maxdepth 1 | sort)"
written=$(find "$DRIVE_C" -name 'VelomarkV1.511.*' -newer "$WORK/before-the-run")
[ -z "$written" ] || fail "a shortcut or launcher was written: $written"
[ ! -e "$home/NoDesktop" ] || fail "the missing Desktop was made"
passed=$((passed + 1))

echo "$LOCALE: $passed passed, 0 failed"
