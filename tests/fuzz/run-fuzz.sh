#!/usr/bin/env bash
# Runs the archive fuzzer for a bounded time under ASan and UBSan, from a seed corpus of small
# archives and the inputs that once broke the extraction. Builds nothing: build the fuzz preset
# first (cmake --preset fuzz && cmake --build --preset fuzz); without it the run is skipped
# (exit status 77), as in a plain CMake build.
#   tests/fuzz/run-fuzz.sh BUILD_DIR SECONDS [WORKERS]
# WORKERS fuzzers run side by side on one corpus (libFuzzer's -jobs), one for each processor unless
# told; ./dev test runs one, beside its other tests.
# Fails on any crash, leak, sanitizer finding or fuzzer fault; the input that caused it is kept
# in BUILD_DIR/fuzz-findings/ (add it to tests/fuzz/regressions/ once the fault is fixed).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [WORKERS]" >&2
  exit 2
fi
build=$(readlink -f "$1")
seconds=$2
workers=${3:-$(nproc)}
here=$(dirname "$(readlink -f "$0")")
fuzzer=$build/tests/fuzz/extract_fuzzer
seeds=$build/tests/fuzz/make-fuzz-seeds
for program in "$fuzzer" "$seeds"; do
  if [ ! -x "$program" ]; then
    echo "$program is missing: build the fuzz preset first" >&2
    exit 77
  fi
done

# The sandbox the fuzzer extracts into lies in memory where the machine has a memory file system:
# the disk's own work of making and removing files is no part of what is fuzzed.
work=$(mktemp -d)
sandbox=$(mktemp -d -p /dev/shm 2>/dev/null) || sandbox=$work/tmp
trap 'rm -rf "$work" "$sandbox"' EXIT
mkdir -p "$work/corpus" "$sandbox" "$build/fuzz-findings"
"$seeds" "$work/corpus"
cp "$here"/regressions/*.zip "$work/corpus/" 2>/dev/null || true

export TMPDIR=$sandbox
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
started=$SECONDS
options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192
  -artifact_prefix="$build/fuzz-findings/" -print_final_stats=1)
if [ "$workers" -gt 1 ]; then
  # Each worker logs to fuzz-N.log in the current folder; they are shown when they end.
  (cd "$work" && "$fuzzer" "${options[@]}" -jobs="$workers" -workers="$workers" "$work/corpus" \
    >/dev/null 2>&1) || status=$?
  cat "$work"/fuzz-*.log >"$work/fuzzer.log"
  grep -E '^(==|SUMMARY|stat::)' "$work/fuzzer.log" >&2 || true
else
  "$fuzzer" "${options[@]}" "$work/corpus" 2> >(tee "$work/fuzzer.log" >&2) || status=$?
  wait  # for tee
fi
if [ $status -ne 0 ]; then
  echo "run-fuzz: the fuzzer found a fault; inputs in $build/fuzz-findings/" >&2
  status=1  # libFuzzer's own exit code for a finding is 77, which says "skipped" to ctest
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzzer.log" |
  awk '{ n += $1 } END { print n + 0 }')
elapsed=$((SECONDS - started))
if [ "$runs" -gt 0 ] && [ "$elapsed" -gt 0 ]; then
  echo "run-fuzz: $runs runs in $elapsed s, $((runs / elapsed)) a second ($workers at once)"
fi
exit $status
