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

# Whether VALUE meets its aim "<= AIM": prints "met", or "MISSED" and how far. A miss is also
# written to the run's summary ($BENCH_SUMMARY, when set): within the noise when the aim still
# lies inside the middle half of the pairs (LOW, the first quartile, is at or below it), beyond
# the noise when the whole middle half misses it, which fails `./dev bench`. A figure without
# pairs, such as a size, passes its value as LOW.
#   verdict NAME VALUE AIM LOW
verdict() {
  if awk -v v="$2" -v a="$3" 'BEGIN { exit !(v <= a) }'; then
    printf "met"
    return
  fi
  local how="within the noise"
  if awk -v l="$4" -v a="$3" 'BEGIN { exit !(l > a) }'; then how="beyond the noise"; fi
  printf "MISSED, %s" "$how"
  printf '%s: %s against an aim of <= %s, missed %s\n' "$1" "$2" "$3" "$how" \
    >>"${BENCH_SUMMARY:-/dev/null}"
}

# Whether FILE is a series that a ratio can be taken of: there, not empty, every line a number
# above zero. Says what is wrong on stderr when it isn't.
#   usable_series FILE
usable_series() {
  if [ ! -s "$1" ]; then
    echo "bench: no measurements in $1" >&2
    return 1
  fi
  awk '!($1 ~ /^[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?$/ && $1 + 0 > 0) {
    printf "bench: %s, line %d: \"%s\" is not a measurement\n", FILENAME, NR, $0 > "/dev/stderr"
    bad = 1
  } END { exit bad }' "$1"
}

# The ratio of the medians of two series, to two decimals. Fails, saying why, when either series
# is missing, empty or holds anything but numbers above zero, or when they differ in length: a
# ratio of nothing must never be judged.
#   ratio_of_medians FILE PEER_FILE
ratio_of_medians() {
  usable_series "$1" && usable_series "$2" || return 1
  if [ "$(wc -l <"$1")" -ne "$(wc -l <"$2")" ]; then
    echo "bench: $1 and $2 hold different numbers of runs" >&2
    return 1
  fi
  awk -v a="$(median <"$1")" -v b="$(median <"$2")" 'BEGIN { printf "%.2f", a / b }'
}

# " (aim: <= AIM, VERDICT)" for a ratio of two series measured alternately, judged against the
# first quartile of its pairs, or " (no aim: for comparison)" when AIM is "-".
#   aim_of NAME VALUE AIM FILE PEER_FILE
aim_of() {
  if [ "$3" = - ]; then
    printf " (no aim: for comparison)"
    return
  fi
  local q
  read -ra q < <(pair_ratios "$4" "$5" | quartiles)
  printf " (aim: <= %s, %s)" "$3" "$(verdict "$1" "$2" "$3" "${q[0]}")"
}

# The ratio of the medians of two series measured alternately (one number per line), its aim (or
# "-" for a figure with no aim) with the verdict, and its spread:
#   report_ratio RATIO_NAME FILE PEER_FILE AIM
report_ratio() {
  local value
  value=$(ratio_of_medians "$2" "$3") || exit 1
  printf "ratio %s: %s%s" "$1" "$value" "$(aim_of "ratio $1" "$value" "$4" "$2" "$3")"
  spread "$2" "$3"
}

# The order of round ROUND (from 0) of the names given: each round starts one further along
# (A B C, B C A, C A B), so that no program always runs right after the same one.
#   rotation ROUND NAME...
rotation() {
  local round=$1
  shift
  local names=("$@") i
  for ((i = 0; i < ${#names[@]}; i++)); do echo "${names[(round + i) % ${#names[@]}]}"; done
}

# How long a command took as a whole process, from this shell, in microseconds. A run that fails
# is never a time: it ends the benchmark.
#   lasted COMMAND [ARGUMENT...]
lasted() {
  local start end
  start=$(microseconds)
  "$@" >/dev/null || { echo "bench: $* failed" >&2; return 1; }
  end=$(microseconds)
  echo $((end - start))
}

# Prints the medians of two series measured alternately (microseconds, one per line) and the
# ratio of the first to the second with its spread:
#   report_pair WHAT RUNS NAME FILE PEER_NAME PEER_FILE RATIO_NAME AIM
report_pair() {
  usable_series "$4" && usable_series "$6" || exit 1
  awk -v what="$1" -v runs="$2" -v name="$3" -v value="$(median <"$4")" -v peer_name="$5" \
    -v peer="$(median <"$6")" 'BEGIN {
    printf "%s (median of %d): %s %.1f ms, %s %.1f ms\n", what, runs, name, value / 1000, peer_name, peer / 1000
  }'
  report_ratio "$7" "$4" "$6" "$8"
}
