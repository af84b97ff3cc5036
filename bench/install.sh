#!/usr/bin/env bash
# A whole installation (temporary archive, extraction, shortcut, launcher) through the worker's
# code, beside `cp` of the archive followed by `bsdtar -x`, alternating in one run, each over its
# own previous output. Prints the medians and their ratio (aim: <= 0.70).
set -euo pipefail
BUILD=$(readlink -f "${1:?usage: bench/install.sh BUILD_DIR}")
RUNS=${RUNS:-30}
INSTALL_ONCE=$BUILD/bench/install-once
payload=$(sed -n 's/^VELOMARK_PAYLOAD:FILEPATH=//p' "$BUILD/CMakeCache.txt")
[ -n "$payload" ] || payload=$BUILD/resources/payload.zip

work=$BUILD/bench-install
rm -rf "$work"
mkdir -p "$work/home/Desktop" "$work/tmp" "$work/runtime" "$work/peer"
chmod 700 "$work/runtime"
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/runtime

source "$(dirname "$0")/bench_lib.sh"
peer_once() {
  local start end
  start=$(microseconds)
  cp "$payload" "$work/peer/archive.tmp"
  bsdtar -xf "$work/peer/archive.tmp" -C "$work/peer"
  end=$(microseconds)
  echo $((end - start))
}

"$INSTALL_ONCE" "$work/setup" >/dev/null && peer_once >/dev/null  # warm up
for _ in $(seq "$RUNS"); do
  "$INSTALL_ONCE" "$work/setup" >>"$work/setup.times"
  peer_once >>"$work/peer.times"
done
report_pair "whole installation" "$RUNS" worker "$work/setup.times" "cp + bsdtar -x" \
  "$work/peer.times" "worker / (cp + bsdtar)" 0.70
