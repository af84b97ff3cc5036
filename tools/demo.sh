#!/usr/bin/env bash
# Runs the real program under Xvfb, walks the wizard with the keyboard and saves a screenshot of
# each page: welcome, installation location, installing, finished.
#   tools/demo.sh PROGRAM OUT_FOLDER [PROGRAM_WITH_LARGE_PAYLOAD]
# An installation of the real payload takes a few tens of milliseconds; the installing page is
# caught from the same program built with a payload of one large member, when it is given, by what
# a screen reader reads of the window: the page's progress bar and its value.
set -euo pipefail
SETUP=$(readlink -f "$1")
OUT=$(readlink -f "${2:-docs/screenshots}")
LARGE=${3:+$(readlink -f "$3")}
mkdir -p "$OUT"
# A fixed home, so that the installation folder shown on the second page reads the same on every
# run and the screenshots only change when the window does.
rm -rf /tmp/velomark-demo
mkdir /tmp/velomark-demo
export VELOMARK_GUI_WORK=/tmp/velomark-demo
source "$(dirname "$0")/../tests/gui/gui_lib.sh"
source "$(dirname "$0")/../tests/gui/accessibility_bus.sh"

start_xvfb

private_home
start_setup
screenshot "$OUT/1-welcome.png"
key Return
screenshot "$OUT/2-location.png"
key Return
wait_for_finished_page
screenshot "$OUT/4-finished.png"
key Escape
wait_for_setup

if [ -n "$LARGE" ]; then
  # A member's file takes its name only when whole, so nothing on the disk shows the page: the
  # window itself does, read over a private accessibility bus as a screen reader reads it.
  start_accessibility_bus
  private_home
  SETUP=$LARGE start_setup
  key Return
  wait_for_location_page
  xdotool key Return
  installing='progress bar "正在安装" value=40'
  wait_for_view_with "$installing"
  sleep 0.2  # for the X server to show the bar's last drawing
  screenshot "$OUT/3-installing.png"
  [[ $(screen_reader_view) == *"$installing"* ]] ||
    fail "the installation ended before the screenshot"
  key Escape
  wait_for_setup
  stop_accessibility_bus
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-session-bus"
fi
# The location page at a display scale of 150 %, the window's client area as the screen shows it.
private_home
QT_SCALE_FACTOR=1.5 start_setup
key Return
wait_for_location_page
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" "$OUT/2-location-150.png"
key Escape
wait_for_setup

echo "Screenshots of the wizard's pages are in $OUT:"
ls -1 "$OUT"
