#!/usr/bin/env bash
# Start-up time: from process start to the window being shown, for velomark-setup and for a bare
# Qt window, alternating in one run under one Xvfb. Prints the medians and their ratio.
set -euo pipefail
BUILD=$1
RUNS=${RUNS:-15}
TIMER=$BUILD/bench/map-timer
SETUP=$BUILD/app/velomark-setup
BARE=$BUILD/bench/bare-window

work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
read -r number <"$work/display"
export DISPLAY=":$number" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
"$TIMER" "$SETUP" >/dev/null && "$TIMER" "$BARE" >/dev/null  # warm the caches
for _ in $(seq "$RUNS"); do
  "$TIMER" "$SETUP" >>"$work/setup"
  "$TIMER" "$BARE" >>"$work/bare"
done
setup=$(median <"$work/setup")
bare=$(median <"$work/bare")
awk -v s="$setup" -v b="$bare" 'BEGIN {
  printf "start-up to window shown (median of %d): velomark-setup %.1f ms, bare Qt window %.1f ms\n", '"$RUNS"', s / 1000, b / 1000
  printf "ratio velomark-setup / bare window: %.2f (aim: <= 1.30)\n", s / b
}'
