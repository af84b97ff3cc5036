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

source "$(dirname "$0")/bench_lib.sh"
"$TIMER" "$SETUP" >/dev/null && "$TIMER" "$BARE" >/dev/null  # warm the caches
for _ in $(seq "$RUNS"); do
  "$TIMER" "$SETUP" >>"$work/setup"
  "$TIMER" "$BARE" >>"$work/bare"
done
report_pair "start-up to window shown" "$RUNS" velomark-setup "$work/setup" "bare Qt window" \
  "$work/bare" "velomark-setup / bare window" 1.30
