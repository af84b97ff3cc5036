# What the benchmarks share. Source it.

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
microseconds() { local t=${EPOCHREALTIME/./}; echo "${t#0}"; }

# The first quartile, the median and the third quartile of numbers, one a line, interpolated
# between neighbours as spreadsheets do.
quartiles() {
  sort -g | awk '{a[NR] = $1}
    function at(p,   h, l) { h = (NR - 1) * p + 1; l = int(h); return a[l] + (h - l) * (a[l + 1] - a[l]) }
    END { if (NR == 1) a[2] = a[1]; printf "%.2f %.2f %.2f\n", at(0.25), at(0.5), at(0.75) }'
}

# Line i of FILE divided by line i of PEER_FILE: one ratio for each pair of alternating runs.
pair_ratios() { paste -d ' ' "$1" "$2" | awk '{print $1 / $2}'; }

# How far the ratio moved within the run: the quartiles of the pairs' ratios. Half of the pairs
# lie between the first and the third; two runs differ by more than the noise when each one's
# ratio lies outside the other's quartiles.
#   spread FILE PEER_FILE
spread() {
  local q
  read -ra q < <(pair_ratios "$1" "$2" | quartiles)
  printf "; the %d pairs' ratios: middle half %s to %s, median %s\n" "$(wc -l <"$1")" "${q[0]}" \
    "${q[2]}" "${q[1]}"
}

# The ratio of the medians of two series measured alternately (one number per line), its aim (or
# "-" for a figure with no aim) and its spread:
#   report_ratio RATIO_NAME FILE PEER_FILE AIM
report_ratio() {
  awk -v ratio="$1" -v value="$(median <"$2")" -v peer="$(median <"$3")" -v aim="$4" 'BEGIN {
    printf "ratio %s: %.2f (%s)", ratio, value / peer, aim == "-" ? "no aim: for comparison" : "aim: <= " aim
  }'
  spread "$2" "$3"
}

# Prints the medians of two series measured alternately (microseconds, one per line) and the
# ratio of the first to the second with its spread:
#   report_pair WHAT RUNS NAME FILE PEER_NAME PEER_FILE RATIO_NAME AIM
report_pair() {
  awk -v what="$1" -v runs="$2" -v name="$3" -v value="$(median <"$4")" -v peer_name="$5" \
    -v peer="$(median <"$6")" 'BEGIN {
    printf "%s (median of %d): %s %.1f ms, %s %.1f ms\n", what, runs, name, value / 1000, peer_name, peer / 1000
  }'
  report_ratio "$7" "$4" "$6" "$8"
}
