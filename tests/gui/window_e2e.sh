#!/usr/bin/env bash
# The real program in a real window: where it opens, its title, and the ways to close it.
set -euo pipefail
SETUP=$1
X11_CLOSE=$2
SHOTS=${3:-}
source "$(dirname "$0")/gui_lib.sh"

start_xvfb
private_home
passed=0

start_setup
geometry=$(xdotool getwindowgeometry "$WINDOW")
echo "$geometry"
grep -q 'Position: 258,225' <<<"$geometry" || fail "not centred at 258,225: $geometry"
grep -q 'Geometry: 501x290' <<<"$geometry" || fail "client area is not 501x290: $geometry"
[ "$(xdotool getwindowname "$WINDOW")" = "Velomark V1.511 Setup" ] || fail "title"
[ -n "$SHOTS" ] && screenshot "$SHOTS/1-welcome.png"
key Escape
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Esc ended the program with $EXIT_CODE"
[ -z "$(ls -A "$XDG_DATA_HOME")" ] || fail "closing on the welcome page wrote something"
passed=$((passed + 1))

start_setup
"$X11_CLOSE" "$WINDOW"
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "the close box ended the program with $EXIT_CODE"
passed=$((passed + 1))

start_setup
click_at 452 228  # 按钮2, "取消"
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Cancel ended the program with $EXIT_CODE"
passed=$((passed + 1))

# Small screens and large scales: the window keeps its size; where the centred position would put
# part of it off the screen, it starts at the top-left corner instead, so its title bar can be
# reached. The browse dialog fits the screen. Positions and sizes are in the screen's pixels: the
# client area is 501 x 290 scaled and rounded, centred in the toolkit's scaled units. The scale is
# the whole program's (QT_SCALE_FACTOR) or the screen's, as a desktop sets a fractional one
# (QT_SCREEN_SCALE_FACTORS).
for screen_case in "800x600 QT_SCALE_FACTOR=2 0,0 1002x580" "1024x768 QT_SCALE_FACTOR=2 4,66 1002x580" \
  "1024x768 QT_SCALE_FACTOR=1 258,225 501x290" "1024x768 QT_SCALE_FACTOR=1.5 132,146 752x435" \
  "800x600 QT_SCALE_FACTOR=1.5 20,62 752x435" \
  "1024x768 QT_SCREEN_SCALE_FACTORS=1.25 195,185 626x363"; do
  read -r screen scale position size <<<"$screen_case"
  start_xvfb "$screen"
  private_home
  export "${scale?}"
  start_setup
  geometry=$(xdotool getwindowgeometry "$WINDOW")
  grep -q "Position: $position " <<<"$geometry" || fail "$screen at $scale: not at $position: $geometry"
  grep -q "Geometry: $size$" <<<"$geometry" ||
    fail "$screen at $scale: the window is not $size: $geometry"
  key Return
  wait_for_location_page
  key Tab  # from the edit box to the browse button
  key space
  dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^另存为$' | head -n 1) || true
  [ -n "$dialog" ] || fail "$screen at $scale: the browse dialog did not show"
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "${screen%x*}" ] &&
    [ $((Y + HEIGHT)) -le "${screen#*x}" ] ||
    fail "$screen at $scale: the browse dialog at $X,$Y, ${WIDTH}x$HEIGHT leaves the screen"
  key ctrl+a
  type_text "$HOME/chosen"
  key Return
  key Escape
  wait_for_setup
  [ "$EXIT_CODE" = 0 ] || fail "$screen at $scale: Esc ended the program with $EXIT_CODE"
  unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
  passed=$((passed + 1))
done

echo "$passed passed, 0 failed"
