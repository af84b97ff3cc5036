#!/usr/bin/env bash
# Extraction speed and memory, against a release build in BUILD_DIR:
#  - the payload archive extracted by zip-extract, bsdtar -x (libarchive, zlib: the fastest peer
#    here) followed by coreutils' sync of what it wrote, bsdtar -x alone and Info-ZIP unzip -o -q,
#    in turn in one run (each round starting one further along), each over its own previous
#    output and each required to succeed; medians as ratios to the synced bsdtar (aim: zip-extract
#    <= 0.70), with their spread. zip-extract flushes every file and folder it writes to the disk
#    before it names it, so the peer does the same; the others are printed for comparison;
#  - the peak resident memory of zip-extract for one 10 MB member and one 1 GiB member (aim:
#    within 1 MiB of each other), measured alternately MEMORY_RUNS times, with the spread.
#   bench/extract.sh BUILD_DIR        RUNS=30 and MEMORY_RUNS=3 by default
set -euo pipefail
BUILD=$(readlink -f "${1:?usage: bench/extract.sh BUILD_DIR}")
RUNS=${RUNS:-30}
ZIP_EXTRACT=$BUILD/tools/zip-extract
MAKE_PAYLOAD=$BUILD/tools/make-payload
payload=$(sed -n 's/^VELOMARK_PAYLOAD:FILEPATH=//p' "$BUILD/CMakeCache.txt")
[ -n "$payload" ] || payload=$BUILD/resources/payload.zip
for needed in "$ZIP_EXTRACT" "$MAKE_PAYLOAD" "$payload"; do
  [ -e "$needed" ] || { echo "bench/extract.sh: $needed is missing; build first" >&2; exit 2; }
done

# On the build's file system, not /tmp: where installations go. The big archives are kept.
work=$BUILD/bench-extract
rm -rf "$work/out"
mkdir -p "$work/out"
trap 'rm -rf "$work/out"' EXIT

source "$(dirname "$0")/bench_lib.sh"
run_tool() {  # TOOL: one extraction of the payload into the tool's own folder
  case $1 in
    zip-extract) "$ZIP_EXTRACT" "$payload" "$work/out/zip-extract" >"$work/out/result" ;;
    bsdtar+sync)
      bsdtar -x -f "$payload" -C "$work/out/bsdtar+sync"
      sync "$work/out/bsdtar+sync"/* "$work/out/bsdtar+sync"
      ;;
    bsdtar) bsdtar -x -f "$payload" -C "$work/out/bsdtar" ;;
    unzip) unzip -o -q "$payload" -d "$work/out/unzip" ;;
  esac
}
# Every run must have done the whole work: bsdtar and unzip say so by their exit status (which ends
# the script otherwise), zip-extract by its last line, 1 for a whole extraction. Read after the
# time is taken, so that the check costs neither side.
succeeded() {  # TOOL
  [ "$1" != zip-extract ] || [ "$(tail -n 1 "$work/out/result")" = 1 ] ||
    { echo "bench/extract.sh: zip-extract failed" >&2; return 1; }
}
tools=(zip-extract bsdtar+sync bsdtar unzip)
mkdir -p "$work/out/bsdtar" "$work/out/bsdtar+sync"
for tool in "${tools[@]}"; do  # warm the caches; later runs replace files
  run_tool "$tool"
  succeeded "$tool"
done
for round in $(seq 0 $((RUNS - 1))); do
  for tool in $(rotation "$round" "${tools[@]}"); do
    start=$(microseconds)
    run_tool "$tool"
    end=$(microseconds)
    succeeded "$tool"
    echo $((end - start)) >>"$work/out/$tool.times"
  done
done
times=$work/out
awk -v runs="$RUNS" -v size="$(stat -c %s "$payload")" 'BEGIN {
  printf "extracting the payload (%.1f MB archive), median of %d runs each, in turn:\n", size / 1e6, runs
}'
row() {  # LABEL TOOL [AIM]: the tool's median, its ratio to the peer's with its verdict and spread
  local value aim=
  value=$(ratio_of_medians "$times/$2.times" "$times/bsdtar+sync.times") || exit 1
  if [ -n "${3:-}" ]; then
    aim=$(aim_of "extraction $2 / (bsdtar + sync)" "$value" "$3" "$times/$2.times" \
      "$times/bsdtar+sync.times")
  fi
  awk -v label="$1" -v t="$(median <"$times/$2.times")" -v value="$value" -v aim="$aim" \
    'BEGIN { printf "  %-14s  %6.1f ms   %s x (bsdtar + sync)%s", label, t / 1000, value, aim }'
  spread "$times/$2.times" "$times/bsdtar+sync.times"
}
row zip-extract zip-extract 0.70
awk -v b="$(median <"$times/bsdtar+sync.times")" \
  'BEGIN { printf "  bsdtar + sync   %6.1f ms   1.00\n", b / 1000 }'
row "bsdtar -x" bsdtar
row "unzip -o -q" unzip

# Peak memory against member size.
peak_kib() {  # SIZE: extracts a one-member archive of SIZE bytes; prints zip-extract's peak RSS
  local archive=$work/one-member-$1.zip
  if [ ! -e "$archive" ] || [ "$MAKE_PAYLOAD" -nt "$archive" ]; then
    "$MAKE_PAYLOAD" one-member "$1" "$archive"
  fi
  rm -rf "$work/out/one"
  /usr/bin/time -f %M -o "$work/out/peak" "$ZIP_EXTRACT" "$archive" "$work/out/one" >"$work/out/result"
  [ "$(tail -n 1 "$work/out/result")" = 1 ] || { echo "bench/extract.sh: extraction failed" >&2; exit 1; }
  rm -rf "$work/out/one"
  cat "$work/out/peak"
}
# Alternately, since a peak can move with what the system does meanwhile.
MEMORY_RUNS=${MEMORY_RUNS:-3}
for _ in $(seq "$MEMORY_RUNS"); do
  peak_kib $((10 * 1000 * 1000)) >>"$work/out/small.peaks"
  peak_kib $((1024 * 1024 * 1024)) >>"$work/out/large.peaks"
done
small=$(median <"$work/out/small.peaks")
large=$(median <"$work/out/large.peaks")
# How far apart the two peaks are, either way, in MiB: each pair's and the medians'.
paste -d ' ' "$work/out/large.peaks" "$work/out/small.peaks" |
  awk '{ d = ($1 - $2) / 1024; print d < 0 ? -d : d }' >"$work/out/differences"
apart=$(awk -v s="$small" -v l="$large" 'BEGIN { d = (l - s) / 1024; printf "%.2f", d < 0 ? -d : d }')
read -ra q < <(quartiles <"$work/out/differences")
awk -v s="$small" -v l="$large" -v runs="$MEMORY_RUNS" \
  -v verdict="$(verdict "peak memory, 1 GiB member beside 10 MB member" "$apart" 1.00 "${q[0]}")" 'BEGIN {
  printf "peak resident memory of zip-extract (median of %d, alternating):\n", runs
  printf "  one 10 MB member    %6.2f MiB\n", s / 1024
  printf "  one 1 GiB member    %6.2f MiB   %+.2f MiB (aim: within 1.00 MiB, %s)", l / 1024, (l - s) / 1024, verdict
}'
printf "; the %d pairs' differences: middle half %s to %s MiB\n" "$MEMORY_RUNS" "${q[0]}" "${q[2]}"
