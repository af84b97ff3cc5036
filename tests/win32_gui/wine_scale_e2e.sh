#!/usr/bin/env bash
# velomark-setup.exe under Wine at the display scales most laptops run at, 125, 150 and 200 %
# (the session's LogPixels 120, 144 and 192): the window's client area is 501 x 290 scaled, and on
# every page every visible control's text fits inside it, measured by wine-probe.exe with the
# control's own font. Wine hands the program the session's DPI as the system's and the monitor's.
#   wine_scale_e2e.sh SETUP_EXE PROBE_EXE [SCREENSHOT_FOLDER]
# With a folder, the pages are saved there as dpi-PAGE.png, to be looked at.
set -euo pipefail
LOCALE=zh_CN.UTF-8
SETUP_EXE=$1
PROBE_EXE=$2
SHOTS=${3:+$(readlink -f "$3")}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/gui_lib.sh"
source "$here/wine_lib.sh"

start_xvfb 1280x1024
start_wine

# Every visible control's text fits; the probe says which doesn't and why. The heading of the
# page given, in a font of its own, is measured at least that font's height at this DPI: the
# probe measured with the control's font, not one of its own.
check_fits() {  # check_fits WHAT HEADING PIXEL_HEIGHT_AT_96
  local report needed
  report=$(wine_run 'C:\wine-probe.exe' fits "$CAPTION" 2>/dev/null | tr -d '\r') ||
    fail "$1: a text is cut:
$report"
  needed=$(awk -F '\t' -v heading="$2" '$2 == heading { split($4, n, " "); print n[4] + 0 }' <<<"$report")
  sed 's/^/  /' <<<"$report"
  [ -n "$needed" ] && [ "$needed" -ge "$(scaled "$3")" ] ||
    fail "$1: \"$2\" was not measured in its own font:
$report"
}

shot() {  # shot NAME
  [ -z "$SHOTS" ] || wine_screenshot "$SHOTS/$dpi-$1.png"
}

scaled() { echo $(((2 * $1 * dpi + 96) / 192)); }  # to the nearest pixel, halves up

passed=0
for dpi in 120 144 192; do
  echo "$dpi dpi"
  wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >/dev/null 2>&1 || fail "LogPixels could not be set"
  # A program takes the DPI when it starts: the session's programs start again.
  end_wine_server "$STATE"
  clean_prefix
  start_wine_setup velomark-setup.exe
  wait_for_texts $'Button\t下一步'
  read -r width height client_width client_height \
    < <(wine_run 'C:\wine-probe.exe' size "$CAPTION" 2>/dev/null | tr -d '\r')
  [ "$client_width x $client_height" = "$(scaled 501) x $(scaled 290)" ] ||
    fail "$dpi dpi: the client area is $client_width x $client_height"
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  [ "$WIDTH x $HEIGHT" = "$width x $height" ] ||
    fail "$dpi dpi: the X window is $WIDTH x $HEIGHT, Windows says $width x $height"
  [ "$width" -gt "$client_width" ] && [ "$height" -gt "$client_height" ] ||
    fail "$dpi dpi: no frame around the client area: $width x $height"
  # The size the window asks for before it moves to a monitor of this scale is the one whose client
  # area is 501 x 290 scaled, to the pixel, as it has here.
  asked=$(wine_run 'C:\wine-probe.exe' dpisize "$CAPTION" "$dpi" 2>/dev/null | tr -d '\r')
  [ "$asked" = "$width $height" ] ||
    fail "$dpi dpi: the window asks for $asked before a move, its size here is $width $height"
  check_fits "$dpi dpi, welcome page" VelomarkV1.511 24
  shot 1-welcome
  key Return
  wait_for_texts $'Button\t安装'
  check_fits "$dpi dpi, location page" 请选择安装位置： 12
  shot 2-location
  key Return
  wait_for_texts $'Static\t您已成功安装'
  check_fits "$dpi dpi, finished page" 您已成功安装 29
  shot 4-finished
  key space
  wait_for_setup
  [ "$EXIT_CODE" = 0 ] || fail "$dpi dpi: Finish ended the program with $EXIT_CODE"
  passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
