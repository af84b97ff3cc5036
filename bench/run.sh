#!/usr/bin/env bash
# Every benchmark, against the release build in BUILD_DIR and, when given, the Windows program's
# small build in WINDOWS_BUILD_DIR; each prints ratios to a peer measured in the same run.
set -euo pipefail
BUILD=${1:?usage: bench/run.sh BUILD_DIR [WINDOWS_BUILD_DIR]}
WINDOWS_BUILD=${2:-}
here=$(dirname "$0")
echo "== start-up"
"$here/startup.sh" "$BUILD"
echo "== extraction"
"$here/extract.sh" "$BUILD"
echo "== whole installation"
"$here/install.sh" "$BUILD"
if [ -n "$WINDOWS_BUILD" ]; then
  echo "== the Windows program beside NSIS, under Wine"
  "$here/windows.sh" "$BUILD" "$WINDOWS_BUILD"
fi
