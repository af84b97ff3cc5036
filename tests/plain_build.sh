#!/usr/bin/env bash
# A packager's build: plain CMake with no preset, the default generator and compiler, the given
# build type (Release is -O3), warnings not made errors; then its tests. It builds in a folder of
# its own, build-plain-TYPE, from scratch. Run by CI (.ci/run) after ./dev test has installed
# what the tests need.
#
#   tests/plain_build.sh Release|Debug [--in-process]
# --in-process (CI, which has just run everything in the default build) leaves out the end-to-end
# runs, which drive the real window, the README's commands, power cuts and kills of whole
# processes: every suite of the program's code still runs, built the packager's way.
set -euo pipefail

root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
type=${1:?usage: plain_build.sh Release|Debug [--in-process]}
exclude=()
if [ "${2:-}" = --in-process ]; then
  exclude=(--exclude-regex '^(gui|commands|powercut|bench)\.|^worker\.killed$|^publisher\.many_members$')
fi
build="$root/build-plain-${type,,}"
rm -rf "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 600 "${exclude[@]}"
