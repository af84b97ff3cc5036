#!/usr/bin/env bash
# map-timer times only the window it is told of: the bare Qt window's start-up is timed by its
# title; a window of another title shown first (as an error box would be) and a program that ends
# before any window shows each fail with the reason, and no time is printed.
#   map_timer_test.sh MAP_TIMER BARE_WINDOW
set -euo pipefail
TIMER=$1
BARE=$2
source "$(dirname "$0")/../gui/gui_lib.sh"
start_xvfb
failures=0
failed() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

time=$("$TIMER" bare "$BARE") || failed "the bare window by its title was not timed"
[[ "$time" =~ ^[0-9]+$ ]] && [ "$time" -gt 0 ] || failed "the bare window's time: \"$time\""

while IFS='|' read -r what reason command; do
  status=0
  # shellcheck disable=SC2086  # the command's words
  output=$("$TIMER" "Velomark V1.511 Setup" $command 2>"$WORK/said") || status=$?
  [ "$status" -ne 0 ] || failed "$what: timed as $output"
  [ -z "$output" ] || failed "$what: printed \"$output\""
  grep -qF "$reason" "$WORK/said" || failed "$what: said \"$(cat "$WORK/said")\""
done <<CASES
another window shown first|another window was shown first: "bare"|$BARE
a program that ends at once|the program ended before its window was shown|/bin/false
a program that can't be started|the program ended before its window was shown|/nonexistent/program
CASES

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
