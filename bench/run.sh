#!/usr/bin/env bash
# Every benchmark, against the build in BUILD (a release build).
set -euo pipefail
BUILD=${1:?usage: bench/run.sh BUILD_DIR}
here=$(dirname "$0")
echo "== start-up"
"$here/startup.sh" "$BUILD"
