#!/usr/bin/env bash
# velomark-setup.exe started from a Downloads folder in which an attacker has left libraries under
# the names of system libraries, as a browser saves them there. Wine is told to prefer a native
# copy of each name (WINEDLLOVERRIDES=name=n,b), so that it looks beside the program first, as
# Windows does for every library it doesn't keep as known. The whole wizard is walked (Next, the
# browse dialog and its Cancel, Install, Finish): no planted library is loaded (each leaves a
# marker when it is), Wine's own record of every load names no library from the Downloads folder
# but the program, and the installation is complete.
#   wine_planted.sh SETUP_EXE PAYLOAD PLANTED_DLL PROBE_EXE
set -euo pipefail
LOCALE=zh_CN.UTF-8
SETUP_EXE=$1
PAYLOAD=$2
PLANTED_DLL=$3
PROBE_EXE=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/gui_lib.sh"
source "$here/wine_lib.sh"

# The libraries the program and the system code it calls could ask for by name, beyond those
# Windows keeps as known. Not version.dll: Wine's own user32 imports it, so under Wine it loads
# with user32 before the program starts, where on Windows user32 is a known library and brings
# only known ones. uxtheme.dll is planted too: the display driver loads it by its short name when
# the first window function runs, which is after the program's first step (the program imports
# no library whose start-up would run one).
PLANTED=(uxtheme.dll comdlg32.dll winspool.drv compstui.dll oleacc.dll dwmapi.dll propsys.dll
  comctl32.dll msimg32.dll windowscodecs.dll cryptbase.dll profapi.dll userenv.dll sspicli.dll
  winmm.dll dbghelp.dll shdocvw.dll linkinfo.dll ntshrui.dll netapi32.dll wtsapi32.dll
  explorerframe.dll urlmon.dll iertutil.dll imagehlp.dll riched20.dll msftedit.dll)

start_xvfb
start_wine
DOWNLOADS=$USER_FOLDER/Downloads
mkdir -p "$DOWNLOADS"
cp "$SETUP_EXE" "$DOWNLOADS/velomark-setup.exe"
overrides=
for library in "${PLANTED[@]}"; do
  cp "$PLANTED_DLL" "$DOWNLOADS/$library"
  overrides+="${overrides:+;}${library%.dll}=n,b"
done
export VELOMARK_WINE_DLL_OVERRIDES=$overrides VELOMARK_WINEDEBUG=+loaddll,+module
clean_prefix

start_wine_setup "users\\$(id -un)\\Downloads\\velomark-setup.exe"
unset VELOMARK_WINE_DLL_OVERRIDES VELOMARK_WINEDEBUG  # the probe runs as usual
wait_for_texts $'Button\t下一步'
key Return
wait_for_texts $'Button\t安装'
key Tab  # from the edit box to the browse button
key space
DIALOG=$(timeout 30 xdotool search --sync --onlyvisible --name '^(Save As|另存为)$' | head -n 1) ||
  true
[ -n "$DIALOG" ] || fail "the browse dialog did not show"
timeout 10 xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
sleep 0.5
key Escape
wait_for_texts $'Button\t安装'
timeout 10 xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
key Return
wait_for_texts $'Static\t您已成功安装' $'Button\t完成'
key space
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Finish ended the program with $EXIT_CODE"

loaded_markers=$(cd "$DOWNLOADS" && ls -- *.loaded 2>/dev/null || true)
[ -z "$loaded_markers" ] || fail "planted libraries were loaded: $loaded_markers"
# Wine's record of the program's process: every load, and where it looked. The program's first
# step restricts the search to the system folder and loads the visual styles from there; nothing,
# before that line or after it, may come from the Downloads folder.
log=$(tr -d '\r' <"$WORK/setup.log")
process=$(grep -a 'Loaded L".*Downloads\\\\velomark-setup\.exe"' <<<"$log" | head -n 1 | cut -d: -f1)
[ -n "$process" ] || fail "Wine recorded no load of the program"
log=$(grep -a "^$process:" <<<"$log")
# (By its short name in the system folder; by its full path where the system lacks the search
# restriction.)
first_own=$(grep -anE 'looking for L"(C:\\\\windows\\\\system32\\\\)?uxtheme.dll" in L"C:\\\\windows\\\\system32' \
  <<<"$log" | head -n 1 | cut -d: -f1 || true)
[ -n "$first_own" ] || fail "the program did not load the visual styles from the system folder"
from_downloads() { grep -a 'loaddll.*Loaded L".*Downloads' | grep -av 'velomark-setup\.exe' || true; }
before=$(head -n "$first_own" <<<"$log" | from_downloads)
after=$(tail -n "+$first_own" <<<"$log" | from_downloads)
[ -z "$before$after" ] || fail "libraries loaded from the Downloads folder:
$before$after"
for member in 1.ec wke.dll Velomark1.511.exe; do
  same_as_unzip "$PAYLOAD" "$member" "$DEFAULT_FOLDER/$member" ||
    fail "$member is not installed whole"
done
[ -f "$DESKTOP/VelomarkV1.511.lnk" ] && [ -f "$DESKTOP/VelomarkV1.511.bat" ] ||
  fail "the shortcut and the launcher are missing"
echo "planted libraries: $(wc -w <<<"${PLANTED[*]}") beside the program, none loaded"
passed=1
if [ -n "${VELOMARK_LOADS_REPORT:-}" ]; then
  # Which libraries the program's process loaded, in order, for the record.
  sed -n 's/.*loaddll.*Loaded L"\([^"]*\)".*/\1/p' <<<"$log" >"$VELOMARK_LOADS_REPORT"
fi

# A system library that can't be loaded (here the common dialogs, disabled) is a fatal error that
# names it, with the wizard as the owner of its report; never a library looked for elsewhere.
clean_prefix
rm -f "$DOWNLOADS"/*.loaded
export VELOMARK_WINE_DLL_OVERRIDES="$overrides;comdlg32=d"
start_wine_setup "users\\$(id -un)\\Downloads\\velomark-setup.exe"
unset VELOMARK_WINE_DLL_OVERRIDES
wait_for_texts $'Button\t下一步'
key Return
wait_for_texts $'Button\t安装'
key Tab
key space
report=
for _ in $(seq 1 40); do
  report=$(wine_run 'C:\wine-probe.exe' texts 'Velomark Setup' 2>/dev/null | tr -d '\r' || true)
  [[ $report == *comdlg32.dll* ]] && break
  sleep 0.25
done
grep -qxF $'Static\t无法加载系统库 comdlg32.dll' <<<"$report" ||
  fail "no report names the library that can't be loaded: $report"
key Return
wait_for_setup
[ "$EXIT_CODE" = 255 ] || fail "the fatal error ended the program with $EXIT_CODE, not -1"
[ -z "$(cd "$DOWNLOADS" && ls -- *.loaded 2>/dev/null)" ] ||
  fail "a planted library was loaded in place of the missing one"
passed=$((passed + 1))
echo "$passed passed, 0 failed"
