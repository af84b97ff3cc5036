# What the benchmarks share. Source it.

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
microseconds() { local t=${EPOCHREALTIME/./}; echo "${t#0}"; }

# Prints the medians of two series measured alternately (microseconds, one per line) and the
# ratio of the first to the second:
#   report_pair WHAT RUNS NAME FILE PEER_NAME PEER_FILE RATIO_NAME AIM
report_pair() {
  awk -v what="$1" -v runs="$2" -v name="$3" -v value="$(median <"$4")" -v peer_name="$5" \
    -v peer="$(median <"$6")" -v ratio="$7" -v aim="$8" 'BEGIN {
    printf "%s (median of %d): %s %.1f ms, %s %.1f ms\n", what, runs, name, value / 1000, peer_name, peer / 1000
    printf "ratio %s: %.2f (aim: <= %s)\n", ratio, value / peer, aim
  }'
}
