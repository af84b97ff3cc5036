#!/usr/bin/env bash
# Start-up time: from process start to the window being shown, for velomark-setup, for the same
# work done by a plain Qt program (bench/same_work.cpp: the first page's window, texts, fonts,
# colours and pictures, the toolkit's Chinese translation, the same screen-reader roles) and for a
# bare Qt window of the same size, in turn in one run under one Xvfb (each round starting one
# further along). Prints the medians and the ratios to the same work (the aim) and to the bare
# window (for comparison), with their spread.
set -euo pipefail
BUILD=$1
RUNS=${RUNS:-30}  # a start is short and noisy: more rounds than elsewhere
TIMER=$BUILD/bench/map-timer
SETUP=$BUILD/app/velomark-setup
SAME_WORK=$BUILD/bench/same-work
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
programs=("$SETUP" "$SAME_WORK" "$BARE")
# Each program's own window, by its title: any other shown first fails the run.
shown() {
  case $(basename "$1") in
    bare-window) "$TIMER" bare "$1" ;;
    *) "$TIMER" "Velomark V1.511 Setup" "$1" ;;
  esac
}
for program in "${programs[@]}"; do shown "$program" >/dev/null; done  # warm the caches
for round in $(seq 0 $((RUNS - 1))); do
  for program in $(rotation "$round" "${programs[@]}"); do
    shown "$program" >>"$work/$(basename "$program")"
  done
done
awk -v runs="$RUNS" -v setup="$(median <"$work/velomark-setup")" \
  -v same="$(median <"$work/same-work")" -v bare="$(median <"$work/bare-window")" 'BEGIN {
  printf "start-up to window shown (median of %d): velomark-setup %.1f ms, same work in plain Qt %.1f ms, bare Qt window %.1f ms\n", runs, setup / 1000, same / 1000, bare / 1000
}'
report_ratio "velomark-setup / same work" "$work/velomark-setup" "$work/same-work" 1.05
report_ratio "velomark-setup / bare window" "$work/velomark-setup" "$work/bare-window" -
