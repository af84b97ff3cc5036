#!/usr/bin/env bash
# Every benchmark, against the release build in BUILD_DIR; each prints ratios to a peer measured
# in the same run.
set -euo pipefail
BUILD=${1:?usage: bench/run.sh BUILD_DIR}
here=$(dirname "$0")
echo "== start-up"
"$here/startup.sh" "$BUILD"
echo "== extraction"
"$here/extract.sh" "$BUILD"
echo "== whole installation"
"$here/install.sh" "$BUILD"
