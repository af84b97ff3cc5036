#!/usr/bin/env bash
# The commands the README gives a newcomer and a publisher, each run as they type it, in a light
# form, so that none breaks unseen:
#   commands_test.sh linux SOURCE_DIR     ./dev run, ./dev demo (the Linux pages), ./dev bench (one
#                                         round of the Linux benchmarks), ./dev check-payload (and
#                                         --list),
#                                         ./dev release refusing a bad payload, an
#                                         application's folder as its output, an empty --payload
#   commands_test.sh windows SOURCE_DIR   ./dev win, ./dev demo (the Windows pages), ./dev bench
#                                         (one round of the Windows benchmark)
# Each works on the builds that ./dev test has just made (build/, build-mingw/), which the commands
# find up to date. ./dev test is this run itself.
set -euo pipefail
mode=${1:?usage: commands_test.sh linux|windows SOURCE_DIR}
source_dir=$(readlink -f "${2:?usage: commands_test.sh linux|windows SOURCE_DIR}")
here=$(dirname "$(readlink -f "$0")")
source "$here/../gui/gui_lib.sh"
cd "$source_dir"

failures=0
check() {  # check WHAT COMMAND...: one line for each check
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}

# The demo's screenshots are the same bytes on every run while the window is unchanged: a page
# caught at another moment (the installing page after the installation ended) differs.
same_screenshots() {  # same_screenshots WHAT FOLDER NAME...
  local folder=$2 name same=0
  for name in "${@:3}"; do
    if [ ! -s "$folder/$name" ]; then
      echo "  $name: not made" >&2
      same=1
    elif ! cmp -s "$folder/$name" "docs/screenshots/$name"; then
      echo "  $name differs from docs/screenshots/$name (kept in /tmp/velomark-demo-$name)" >&2
      cp "$folder/$name" "/tmp/velomark-demo-$name"
      same=1
    fi
  done
  return $same
}

# One round of a benchmark: every section printed, and every ratio judged against its aim or
# marked as printed for comparison; its values are not looked at.
bench_judged() {  # bench_judged WHAT OUTPUT SECTION...
  local output=$2 section ratios unjudged
  for section in "${@:3}"; do
    grep -qxF "== $section" "$output" || { echo "  no section '$section'" >&2; return 1; }
  done
  [ $# -lt 3 ] || grep -qxE 'every aim met|aims missed:' "$output" ||
    { echo "  no summary" >&2; return 1; }
  ratios=$(grep -c '^ratio ' "$output" || true)
  unjudged=$(grep '^ratio ' "$output" | grep -Ev '\((aim: <= [0-9.]+, (met|MISSED[^)]*)|no aim: for comparison)\)' || true)
  [ "$ratios" -gt 0 ] || { echo "  no ratio printed" >&2; return 1; }
  [ -z "$unjudged" ] || { echo "  not judged: $unjudged" >&2; return 1; }
}

work=$(mktemp -d)
trap 'rm -rf "$work"; gui_cleanup' EXIT

linux() {
  # ./dev run: with no display it says so before anything is built; with one it shows the wizard.
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY ./dev run >"$work/run.out" 2>&1 || status=$?
  check "./dev run without a display refuses, naming ./dev demo" \
    eval '[ $status -eq 1 ] && grep -q "./dev demo" "$work/run.out"'
  start_xvfb
  private_home
  "$source_dir/dev" run >"$work/run-display.out" 2>&1 &
  APP_PID=$!  # ./dev run becomes the program
  WINDOW=$(timeout 120 xdotool search --sync --onlyvisible --name '^Velomark V1.511 Setup$' |
    head -n 1) || true
  check "./dev run shows the wizard" eval '[ -n "$WINDOW" ] && kill -0 "$APP_PID"'
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=

  # ./dev demo's Linux part, as ./dev demo runs it, into a folder of its own.
  local demo=$work/demo
  check "./dev demo: the Linux pages" \
    tools/demo.sh build/app/velomark-setup "$demo" build/tests/gui/velomark-setup-large-payload
  check "./dev demo: the same screenshots as docs/screenshots" same_screenshots demo "$demo" \
    1-welcome.png 2-location.png 3-installing.png 4-finished.png 2-location-150.png

  # ./dev bench: one round of each Linux benchmark against this build.
  status=0
  RUNS=1 MEMORY_RUNS=1 FILES=500 bench/run.sh build >"$work/bench.out" 2>&1 || status=$?
  sed 's/^/  bench: /' "$work/bench.out"
  # A missed aim is a verdict too: one round is no measurement.
  check "./dev bench ended, or stopped only on a missed aim" eval '[ $status -eq 0 ] ||
    [ "$(tail -n 1 "$work/bench.out")" = "bench: an aim is missed beyond the noise" ]'
  check "./dev bench: every Linux line printed and judged" \
    bench_judged linux "$work/bench.out" start-up extraction "whole installation" \
    "many files" summary

  # ./dev check-payload: a good folder passes, an empty one is refused.
  printf 'MZ the application\n' >"$work/program.exe"
  bash tests/publisher/make_sample_folder.sh "$work/sample" "$work/program.exe"
  check "./dev check-payload accepts the sample folder" \
    eval './dev check-payload "$work/sample" >"$work/check.out" 2>&1'
  check "./dev check-payload --list lists the sample folder's members" \
    eval './dev check-payload "$work/sample" --list >"$work/list.out" 2>&1 &&
          grep -qxF "  Velomark1.511.exe  19 bytes  2024-02-29 10:00:00" "$work/list.out" &&
          grep -q "^longest path: " "$work/list.out"'
  mkdir "$work/empty"
  check "./dev check-payload refuses an empty folder" \
    eval '! ./dev check-payload "$work/empty" >"$work/check-empty.out" 2>&1 &&
          grep -q "refused" "$work/check-empty.out"'

  # ./dev release: a refused payload makes nothing (the real release is CI's reproducible_release).
  mkdir "$work/dist"
  check "./dev release --payload refuses an empty folder and makes nothing" \
    eval '! VELOMARK_RELEASE_BUILD_DIR="$work/build-dist" ./dev release --payload "$work/empty" \
            "$work/dist" >"$work/release.out" 2>&1 &&
          grep -q "no release was made" "$work/release.out" && [ -z "$(ls -A "$work/dist")" ]'
  # The option forgotten: the application's folder is no output folder, and stays as it was.
  check "./dev release FOLDER (without --payload) refuses the application's folder" \
    eval '! ./dev release "$work/sample" >"$work/release-folder.out" 2>&1 &&
          grep -q "did you mean --payload" "$work/release-folder.out" &&
          [ -e "$work/sample/Velomark1.511.exe" ] && [ ! -e "$work/sample/velomark-setup.exe" ]'
  check "./dev release --payload= (empty) refuses and makes nothing" \
    eval '! VELOMARK_RELEASE_BUILD_DIR="$work/build-dist" ./dev release --payload= "$work/dist" \
            >"$work/release-empty.out" 2>&1 &&
          grep -q "no release was made" "$work/release-empty.out" && [ -z "$(ls -A "$work/dist")" ]'
}

windows() {
  check "./dev win builds the Windows program" \
    eval './dev win >"$work/win.out" 2>&1 && grep -q "Built build-mingw/app/velomark-setup.exe" "$work/win.out"'
  local demo=$work/demo
  check "./dev demo: the Windows pages" \
    tools/demo_windows.sh build-mingw/app/velomark-setup.exe \
    build-mingw/tests/win32_gui/velomark-setup-large-payload.exe \
    build-mingw/tests/win32_gui/wine-probe.exe "$demo"
  check "./dev demo: the same Windows screenshots as docs/screenshots" same_screenshots windows \
    "$demo" windows-1-welcome.png windows-2-location.png windows-3-installing.png \
    windows-4-finished.png windows-2-location-150.png windows-1-welcome-high-contrast-black.png \
    windows-1-welcome-high-contrast-white.png
  local status=0
  RUNS=1 MANY_RUNS=1 FILES=500 bench/windows.sh build build-mingw >"$work/bench.out" 2>&1 || status=$?
  sed 's/^/  bench: /' "$work/bench.out"
  check "./dev bench: the Windows benchmark ended" eval '[ $status -eq 0 ]'
  check "./dev bench: every Windows line printed and judged" bench_judged windows "$work/bench.out"
}

"$mode"
if [ $failures -ne 0 ]; then
  echo "$failures of the README's commands failed" >&2
  exit 1
fi
