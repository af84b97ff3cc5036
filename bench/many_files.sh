#!/usr/bin/env bash
# An application of many files (bench/make_app_payload.py: 10,000 files, about 100 MB in some 200
# folders, made once and kept), extracted by zip-extract beside bsdtar -x followed by `sync -f` of
# the destination's file system (the cheapest way for the peer to be as durable: one flush of the
# whole file system) and beside bsdtar -x alone, in turn in one run, each required to succeed:
#   - fresh: into an empty folder, as a first installation;
#   - again: over its own earlier output, as a reinstallation replaces every file.
# Medians of RUNS rounds (5 by default) as ratios to the durable peer (aim: zip-extract <= 0.70),
# and to bsdtar alone (where we aim next, printed for comparison), with their spread; beside them
# the floor of the durable way (bench/durable_floor.cpp: the unpacked files written beside their
# names by four threads, one flush, renamed in order, one flush; nothing inflated), printed for
# comparison; then zip-extract's peak resident memory for the whole payload.
#   bench/many_files.sh BUILD_DIR
set -euo pipefail
BUILD=$(readlink -f "${1:?usage: bench/many_files.sh BUILD_DIR}")
RUNS=${RUNS:-5}
FILES=${FILES:-10000}
ZIP_EXTRACT=$BUILD/tools/zip-extract
DURABLE_FLOOR=$BUILD/bench/durable-floor
here=$(dirname "$(readlink -f "$0")")
[ -x "$DURABLE_FLOOR" ] || { echo "bench/many_files.sh: $DURABLE_FLOOR is missing; build first" >&2; exit 2; }
[ -x "$ZIP_EXTRACT" ] || { echo "bench/many_files.sh: $ZIP_EXTRACT is missing; build first" >&2; exit 2; }

work=$BUILD/bench-many-files
archive=$work/app-$FILES.zip
mkdir -p "$work"
rm -rf "$work/out"
mkdir -p "$work/out"
trap 'rm -rf "$work/out"' EXIT
if [ ! -e "$archive" ] || [ "$here/make_app_payload.py" -nt "$archive" ]; then
  python3 "$here/make_app_payload.py" "$archive.new" "$FILES"
  mv "$archive.new" "$archive"
fi

source "$here/bench_lib.sh"
# One extraction by TOOL into its own folder, emptied first when MODE is fresh.
run_tool() {  # MODE TOOL
  local into=$work/out/$1-$2
  if [ "$1" = fresh ]; then rm -rf "$into"; fi
  mkdir -p "$into"
  local start end
  if [ "$2" = floor ]; then  # it times itself, once the files are in memory
    "$DURABLE_FLOOR" "$work/out/unpacked" "$into" >>"$work/out/$1-$2.times"
    return
  fi
  start=$(microseconds)
  case $2 in
    zip-extract) "$ZIP_EXTRACT" "$archive" "$into" >"$work/out/result" ;;
    bsdtar+sync) bsdtar -x -f "$archive" -C "$into" && sync -f "$into" ;;
    bsdtar) bsdtar -x -f "$archive" -C "$into" ;;
  esac
  end=$(microseconds)
  if [ "$2" = zip-extract ] && [ "$(tail -n 1 "$work/out/result")" != 1 ]; then
    echo "bench/many_files.sh: zip-extract failed" >&2
    exit 1
  fi
  echo $((end - start)) >>"$work/out/$1-$2.times"
}
mkdir -p "$work/out/unpacked"
bsdtar -x -f "$archive" -C "$work/out/unpacked"  # the floor's files
# Emptying a folder of 10,000 files is itself work for the disk: done before the timed run, and
# then written back, so that it costs the next run nothing.
tools=(zip-extract bsdtar+sync bsdtar floor)
for mode in fresh again; do
  for tool in "${tools[@]}"; do run_tool "$mode" "$tool"; done  # warm the caches; made to replace
  rm -f "$work/out/$mode"-*.times
  for round in $(seq 0 $((RUNS - 1))); do
    for tool in $(rotation "$round" "${tools[@]}"); do
      if [ "$mode" = fresh ]; then rm -rf "$work/out/fresh-$tool"; fi
      sync -f "$work/out"
      run_tool "$mode" "$tool"
    done
  done
done
files=$(find "$work/out/fresh-zip-extract" -type f | wc -l)
awk -v files="$files" -v size="$(stat -c %s "$archive")" -v runs="$RUNS" 'BEGIN {
  printf "extracting %d files (%.1f MB archive), median of %d runs each, in turn:\n", files, size / 1e6, runs
}'
for mode in fresh again; do
  t=$work/out/$mode
  report_pair "  $mode" "$RUNS" zip-extract "$t-zip-extract.times" "bsdtar -x + sync -f" \
    "$t-bsdtar+sync.times" "$mode, zip-extract / (bsdtar + sync -f)" 0.70
  report_ratio "$mode, zip-extract / bsdtar -x, flushing nothing" "$t-zip-extract.times" \
    "$t-bsdtar.times" -
  report_ratio "$mode, the durable way's floor, nothing inflated / (bsdtar + sync -f)" \
    "$t-floor.times" "$t-bsdtar+sync.times" -
done
rm -rf "$work/out/peak"
/usr/bin/time -f %M -o "$work/out/peak.kib" "$ZIP_EXTRACT" "$archive" "$work/out/peak" >/dev/null
awk '{ printf "peak resident memory of zip-extract for the whole payload: %.2f MiB\n", $1 / 1024 }' \
  "$work/out/peak.kib"
