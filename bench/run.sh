#!/usr/bin/env bash
# Every benchmark, against the release build in BUILD_DIR and, when given, the Windows program's
# small build in WINDOWS_BUILD_DIR; each prints ratios to a peer measured in the same run and
# whether each aim is met. Ends with the aims missed; exits non-zero when one is missed beyond the
# noise (its pairs' whole middle half past the aim).
set -euo pipefail
BUILD=${1:?usage: bench/run.sh BUILD_DIR [WINDOWS_BUILD_DIR]}
WINDOWS_BUILD=${2:-}
here=$(dirname "$0")
BENCH_SUMMARY=$(mktemp)
export BENCH_SUMMARY
trap 'rm -f "$BENCH_SUMMARY"' EXIT
echo "== start-up"
"$here/startup.sh" "$BUILD"
echo "== extraction"
"$here/extract.sh" "$BUILD"
echo "== whole installation"
"$here/install.sh" "$BUILD"
echo "== many files"
"$here/many_files.sh" "$BUILD"
if [ -n "$WINDOWS_BUILD" ]; then
  echo "== the Windows program beside NSIS, under Wine"
  "$here/windows.sh" "$BUILD" "$WINDOWS_BUILD"
fi
echo "== summary"
if [ ! -s "$BENCH_SUMMARY" ]; then
  echo "every aim met"
  exit 0
fi
echo "aims missed:"
sed 's/^/  /' "$BENCH_SUMMARY"
if grep -q "beyond the noise" "$BENCH_SUMMARY"; then
  echo "bench: an aim is missed beyond the noise" >&2
  exit 1
fi
