#!/usr/bin/env bash
# The benchmarks' judging, with their own functions: a ratio of a missing, empty or zero series,
# or of series of different lengths, fails the run with a reason instead of being judged; real
# series are judged met or missed as their medians and middle half say.
set -euo pipefail
source "$(dirname "$0")/../../bench/bench_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

printf '%s\n' 10 11 12 13 >"$work/ours"
printf '%s\n' 20 20 20 20 >"$work/peer"
printf '%s\n' 20 20 20 >"$work/short"
printf '%s\n' 0 0 0 0 >"$work/zeros"
printf '%s\n' 10 -nan 12 13 >"$work/nan"
: >"$work/empty"

# Each bad pair: report_ratio must end its shell with a failure and say why on stderr.
while IFS='|' read -r what ours peer; do
  status=0
  output=$( (report_ratio "test" "$work/$ours" "$work/$peer" 0.70) 2>"$work/said") || status=$?
  [ "$status" -ne 0 ] || fail "$what: judged as \"$output\""
  grep -q '^bench: ' "$work/said" || fail "$what: no reason given"
  grep -q 'met' <<<"$output" && fail "$what: printed \"$output\""
done <<'CASES'
a missing series|missing|peer
a missing peer|ours|missing
an empty series|empty|peer
an empty peer|ours|empty
a peer of zeros|ours|zeros
a series with a nan|nan|peer
series of different lengths|ours|short
CASES

# Real series: a median of 11 (the lower middle of four) over 20 = 0.55, met under 0.70 and missed, beyond the noise, under 0.50.
output=$(report_ratio "test" "$work/ours" "$work/peer" 0.70)
grep -q '^ratio test: 0.55 (aim: <= 0.70, met)' <<<"$output" || fail "a met aim printed \"$output\""
output=$(BENCH_SUMMARY=$work/summary report_ratio "test" "$work/ours" "$work/peer" 0.50)
grep -q 'MISSED, beyond the noise' <<<"$output" || fail "a missed aim printed \"$output\""
grep -q "ratio test: 0.55 against an aim of <= 0.50" "$work/summary" || fail "the miss is not in the summary"
output=$( (report_pair "test" 4 a "$work/empty" b "$work/peer" "a / b" 0.70) 2>/dev/null) &&
  fail "report_pair judged an empty series: \"$output\""

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
