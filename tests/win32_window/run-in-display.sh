#!/usr/bin/env bash
# Runs a windowed Windows test program under Wine in a private X server.
#   run-in-display.sh STATE_DIR PROGRAM [ARGUMENT...]
# It has a Wine prefix of its own (STATE_DIR): Wine's desktop process keeps the display it started
# with, so windowed programs can't share a prefix with programs that ran without one. The prefix's
# server is stopped afterwards, so that the next run starts a desktop on its own display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
state=$1
shift
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$here/../../cmake/wine-run.sh" "$state" "$@"
status=$?
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
WINEPREFIX="$state/prefix" timeout -k 5 30 "$wineserver" -k 2>/dev/null
exit "$status"
