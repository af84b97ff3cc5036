#!/usr/bin/env bash
# Runs the real program under Xvfb, walks the wizard with the keyboard and saves a screenshot of
# each page: welcome, installation location, installing, finished.
#   tools/demo.sh PROGRAM OUT_FOLDER [PROGRAM_WITH_LARGE_PAYLOAD]
# An installation of the real payload takes a few tens of milliseconds; the installing page is
# caught from the same program built with a payload of one large member, when it is given.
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
  private_home
  SETUP=$LARGE start_setup
  key Return
  xdotool key Return
  # The bar shows 40 from when the member's file appears until it is complete.
  member="$XDG_DATA_HOME/Velomark1.511/big.bin"
  for _ in $(seq 1 100); do
    [ -e "$member" ] && break
    sleep 0.1
  done
  sleep 0.2  # for the X server to show the bar's last drawing
  screenshot "$OUT/3-installing.png"
  [ "$(stat -c %s "$member")" -lt 536870912 ] || fail "the installation ended before the screenshot"
  key Escape
  wait_for_setup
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
