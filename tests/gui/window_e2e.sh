#!/usr/bin/env bash
# The real program in a real window: where it opens, its title, and the ways to close it.
set -euo pipefail
SETUP=$1
X11_CLOSE=$2
SHOTS=${3:-}
source "$(dirname "$0")/gui_lib.sh"

start_xvfb
private_home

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

start_setup
"$X11_CLOSE" "$WINDOW"
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "the close box ended the program with $EXIT_CODE"

start_setup
click_at 452 228  # 按钮2, "取消"
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Cancel ended the program with $EXIT_CODE"

echo "3 passed, 0 failed"
