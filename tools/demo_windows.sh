#!/usr/bin/env bash
# Runs velomark-setup.exe under Wine (Chinese locale, code page 936) in Xvfb, walks the wizard
# with the keyboard and saves a screenshot of each page, the window's frame included; then the
# location page at 150 % and the welcome page with high-contrast themes' colours.
#   tools/demo_windows.sh SETUP_EXE LARGE_SETUP_EXE PROBE_EXE OUT_FOLDER
# The installing page is caught from the program built with a payload of one large member.
set -euo pipefail
SETUP_EXE=$(readlink -f "$1")
LARGE_SETUP_EXE=$(readlink -f "$2")
PROBE_EXE=$(readlink -f "$3")
OUT=$(readlink -f "$4")
LOCALE=zh_CN.UTF-8
mkdir -p "$OUT"
# A fixed work folder, so that the pages read the same on every run.
rm -rf /tmp/velomark-demo-windows
mkdir /tmp/velomark-demo-windows
export VELOMARK_GUI_WORK=/tmp/velomark-demo-windows
here=$(dirname "$0")/../tests
source "$here/gui/gui_lib.sh"
source "$here/win32_gui/wine_lib.sh"

start_xvfb
start_wine
# The focused edit box's caret drawn steadily rather than blinking, so that a screenshot never
# catches it on or off by chance.
wine_run reg add 'HKCU\Control Panel\Desktop' /v CursorBlinkRate /t REG_SZ /d -1 /f >/dev/null 2>&1
end_wine_server "$STATE"

start_wine_setup velomark-setup.exe
wait_for_texts $'Button\t下一步'
wine_screenshot "$OUT/windows-1-welcome.png"
key Return
wait_for_texts $'Button\t安装'
wine_screenshot "$OUT/windows-2-location.png"
key Return
wait_for_texts $'Static\t您已成功安装'
wine_screenshot "$OUT/windows-4-finished.png"
key space
wait_for_setup

clean_prefix
start_wine_setup velomark-setup-large.exe
key Return
wait_for_texts $'Button\t安装'
xdotool key Return
# The bar shows 40 from when the member's file appears until it is complete.
wait_for_texts $'msctls_progress32\t40'
sleep 0.2  # for the X server to show the bar's last drawing
wine_screenshot "$OUT/windows-3-installing.png"
[ ! -e "$DESKTOP/VelomarkV1.511.bat" ] || fail "the installation ended before the screenshot"
key Escape
wait_for_setup
# The location page at a display scale of 150 %: 144 dpi, which programs take when they start.
wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
end_wine_server "$STATE"
clean_prefix
start_wine_setup velomark-setup.exe
key Return
wait_for_texts $'Button\t安装'
wine_screenshot "$OUT/windows-2-location-150.png"
key Escape
wait_for_setup

# The welcome page with the colours of the high-contrast themes, black and white, at 96 dpi.
wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
for theme in black white; do
  set_high_contrast_colours "$theme"
  start_wine_setup velomark-setup.exe
  wait_for_texts $'Button\t下一步'
  wine_screenshot "$OUT/windows-1-welcome-high-contrast-$theme.png"
  key Escape
  wait_for_setup
done

echo "Screenshots of the Windows program's pages are in $OUT:"
ls -1 "$OUT"/windows-*
