#!/usr/bin/env bash
# A whole installation (temporary archive, extraction, shortcut, launcher) through the worker's
# code in a process of its own (install-once), beside `cp` of the archive followed by `bsdtar -x`,
# in turn in one run, each over its own previous output. The installation flushes every file it
# writes (and the folders whose names changed) before it counts as done; the peers are measured
# as well with coreutils' `sync` of the files and folders they wrote, which makes them just as
# durable, and without it. All sides are timed from this shell around their whole processes
# (start, dynamic linking, exit), and every run must succeed. Prints the medians and the ratios
# (aim, against the equally durable peers: <= 0.70).
set -euo pipefail
BUILD=$(readlink -f "${1:?usage: bench/install.sh BUILD_DIR}")
RUNS=${RUNS:-30}
INSTALL_ONCE=$BUILD/bench/install-once
payload=$(sed -n 's/^VELOMARK_PAYLOAD:FILEPATH=//p' "$BUILD/CMakeCache.txt")
[ -n "$payload" ] || payload=$BUILD/resources/payload.zip

work=$BUILD/bench-install
rm -rf "$work"
mkdir -p "$work/home/Desktop" "$work/tmp" "$work/runtime" "$work/peer" "$work/synced"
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
# The same, then the files written and their folder flushed, as the installation does.
synced_once() {
  local start end
  start=$(microseconds)
  cp "$payload" "$work/synced/archive.tmp"
  bsdtar -xf "$work/synced/archive.tmp" -C "$work/synced"
  sync "$work/synced"/* "$work/synced"
  end=$(microseconds)
  echo $((end - start))
}

setup_once >/dev/null  # warm up
peer_once >/dev/null
synced_once >/dev/null
for round in $(seq 0 $((RUNS - 1))); do
  for side in $(rotation "$round" setup synced peer); do
    "${side}_once" >>"$work/$side.times"
  done
done
report_pair "whole installation, durable, whole processes" "$RUNS" install-once \
  "$work/setup.times" "cp + bsdtar -x + sync" "$work/synced.times" \
  "worker / (cp + bsdtar + sync)" 0.70
report_pair "the same against peers that flush nothing" "$RUNS" install-once "$work/setup.times" \
  "cp + bsdtar -x" "$work/peer.times" "worker / (cp + bsdtar)" -
