#!/usr/bin/env bash
# Runs the real program under Xvfb, walks the wizard with the keyboard and saves a screenshot of
# each page: welcome, installation location, installing, finished.
set -euo pipefail
SETUP=$(readlink -f "$1")
OUT=$(readlink -f "${2:-docs/screenshots}")
mkdir -p "$OUT"
source "$(dirname "$0")/../tests/gui/gui_lib.sh"

start_xvfb
private_home
start_setup
screenshot "$OUT/1-welcome.png"
key Return
screenshot "$OUT/2-location.png"
key Return
screenshot "$OUT/3-installing.png"
for _ in $(seq 1 100); do
  grep -q . <(xdotool search --name '^Velomark V1.511 Setup$') || break
  [ -f "$HOME/Desktop/VelomarkV1.511.bat" ] && break
  sleep 0.1
done
sleep 0.5
screenshot "$OUT/4-finished.png"
key Escape
wait_for_setup
echo "Screenshots of the four pages are in $OUT:"
ls -1 "$OUT"
