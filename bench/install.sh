#!/usr/bin/env bash
# A whole installation (temporary archive, extraction, shortcut, launcher) through the worker's
# code in a process of its own (install-once), beside `cp` of the archive followed by `bsdtar -x`,
# in turn in one run, each over its own previous output. Both sides are timed from this shell
# around their whole processes (start, dynamic linking, exit), and every run must succeed. Prints
# the medians and their ratio (aim: <= 0.70).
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
# install-once exits 0 only when the installation succeeded.
setup_once() { lasted "$INSTALL_ONCE" "$work/setup"; }
peer_once() {
  local start end
  start=$(microseconds)
  cp "$payload" "$work/peer/archive.tmp"
  bsdtar -xf "$work/peer/archive.tmp" -C "$work/peer"
  end=$(microseconds)
  echo $((end - start))
}

setup_once >/dev/null  # warm up
peer_once >/dev/null
for round in $(seq 0 $((RUNS - 1))); do
  for side in $(rotation "$round" setup peer); do "${side}_once" >>"$work/$side.times"; done
done
report_pair "whole installation, whole processes" "$RUNS" install-once "$work/setup.times" \
  "cp + bsdtar -x" "$work/peer.times" "worker / (cp + bsdtar)" 0.70
