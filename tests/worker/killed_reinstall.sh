#!/usr/bin/env bash
# A reinstallation over a complete earlier one, killed (SIGKILL) at many moments from its start to
# its end: after each, every file at its name is the earlier one or the new one, byte for byte,
# and beside them at most the killed run's own new files; a run after it installs everything and
# sweeps those away. With --windows, install-once.exe under Wine (a prefix of the test's own),
# the Windows process ended from outside.
#   killed_reinstall.sh INSTALL_ONCE
#   killed_reinstall.sh --windows WINE_RUN INSTALL_ONCE_EXE
set -euo pipefail
usage="usage: killed_reinstall.sh [--windows WINE_RUN] INSTALL_ONCE"
windows=false
if [ "${1:-}" = --windows ]; then
  windows=true
  WINE_RUN=$(readlink -f "${2:?$usage}")
  shift 2
fi
INSTALL_ONCE=$(readlink -f "${1:?$usage}")
KILLS=${KILLS:-40}

work=$(mktemp -d)
mkdir -p "$work/home/Desktop" "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
folder=$work/app
if $windows; then
  # The Windows side takes its temporary folder from the prefix. (Wine 10.0 aborts while it makes
  # a prefix under a TMPDIR of the caller's: "free(): invalid pointer".)
  state=$work/wine
  install_once() { "$WINE_RUN" "$state" "$INSTALL_ONCE" "Z:$1" 2>/dev/null | tr -d '\r'; }
  install_once "$folder" >/dev/null || true  # makes the prefix
  # One Wine server for every run (the first one's has ended first), so that none starts it.
  source "$(dirname "$(readlink -f "$0")")/../support/wine_server.sh"
  keep_wine_server "$state"
  trap 'end_wine_server "$state"; rm -rf "$work"' EXIT
  rm -rf "$folder"
  temporary=$(wine_temporary_folder "$WINE_RUN" "$state")
  roots=("$folder" "$state/home/Desktop" "$temporary")
else
  export TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/runtime
  trap 'rm -rf "$work"' EXIT
  install_once() { "$INSTALL_ONCE" "$1"; }
  roots=("$folder" "$HOME/Desktop" "$XDG_RUNTIME_DIR")
fi

fail() {
  echo "FAIL: $*"
  echo "0 passed, 1 failed"
  exit 1
}
files() { find "${roots[@]}" -type f | sort; }

install_once "$folder" >/dev/null || fail "the first installation failed"
# A reinstallation's own length, which the kills spread over, after the process's start (under
# Wine, a good part of the whole): the shortest of three, since one run slowed by other work on
# the machine would spread most kills past the end of the usual run.
microseconds= start_up=
for _ in 1 2 3; do
  started=$(date +%s%6N)
  took=$(install_once "$folder") || fail "a reinstallation failed"
  whole=$(($(date +%s%6N) - started))
  if [ -z "$microseconds" ] || [ "$took" -lt "$microseconds" ]; then microseconds=$took; fi
  if [ -z "$start_up" ] || [ $((whole - took)) -lt "$start_up" ]; then start_up=$((whole - took)); fi
done
start_up=$((start_up < 0 ? 0 : start_up * 3 / 4))
mapfile -t installed < <(files)
[ ${#installed[@]} -eq 6 ] || fail "a complete installation has ${#installed[@]} files, not 6"
# A shell link that the Windows shell saves keeps its target's times, new with each installation:
# it is compared by its fixed header (size, class, flags, attributes) and its length.
fingerprint() {
  case "$1" in
    *.lnk) { head -c 28 "$1"; stat -c %s "$1"; } | sha256sum | cut -d' ' -f1 ;;
    *) sha256sum <"$1" | cut -d' ' -f1 ;;
  esac
}
declare -A new_print
for file in "${installed[@]}"; do new_print[$file]=$(fingerprint "$file"); done
all_new() {
  local file
  for file in "${installed[@]}"; do
    [ -f "$file" ] && [ "$(fingerprint "$file")" = "${new_print[$file]}" ] || return 1
  done
}

# Ends the process and what it started, the deepest first: under Wine the Windows process is the
# last of a few. On Linux the program starts nothing, and it is ended at once: looking for
# children first (pgrep, about 12 ms) would put every kill that much after its moment, and the
# last of them past the end of a run of about 60 ms.
kill_tree() {
  local child
  if $windows; then
    for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  fi
  kill -KILL "$1" 2>/dev/null || true
}

put_the_earlier_back() {
  local file
  find "${roots[@]}" -name '~vm*.new' -delete
  for file in "${installed[@]}"; do printf 'the earlier %s' "$(basename "$file")" >"$file"; done
}

# Each file the earlier or the new one; anything else only the killed run's new files.
check_old_or_new() {
  local file bytes
  for file in "${installed[@]}"; do
    [ -f "$file" ] || fail "$1: $file is gone"
    bytes=$(head -c 64 "$file" | tr -d '\0')
    if [ "$bytes" = "the earlier $(basename "$file")" ]; then
      old=$((old + 1))
    else
      [ "$(fingerprint "$file")" = "${new_print[$file]}" ] ||
        fail "$1: $file is neither the earlier nor the new one"
      new=$((new + 1))
    fi
  done
  while read -r file; do
    case "$(basename "$file")" in
      '~vm'*.new) left=$((left + 1)) ;;
      *) [[ " ${installed[*]} " == *" $file "* ]] || fail "$1: $file was left" ;;
    esac
  done < <(files)
}

# From the start of the run to its usual end.
span=$((microseconds + 5000))
killed=0 old=0 new=0 left=0
for kill in $(seq 0 $((KILLS - 1))); do
  put_the_earlier_back
  delay=$((start_up + span * kill / KILLS))
  # Started as a child of this shell, which reaps it: a killed process left a zombie would look
  # alive to the next run.
  if $windows; then
    "$WINE_RUN" "$state" "$INSTALL_ONCE" "Z:$folder" >/dev/null 2>&1 &
  else
    "$INSTALL_ONCE" "$folder" >/dev/null &
  fi
  pid=$!
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill_tree "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 137 ] && killed=$((killed + 1))
  check_old_or_new "killed after ${delay} us"
  install_once "$folder" >/dev/null || fail "the run after a kill at ${delay} us failed"
  all_new || fail "the run after a kill at ${delay} us differs"
  [ "$(files | wc -l)" -eq 6 ] || fail "the run after a kill at ${delay} us left: $(files)"
done
echo "killed $killed of $KILLS runs; files found earlier $old, new $new; new files left $left"
# The kills must have fallen inside the runs: some with files of both kinds.
[ "$killed" -ge $((KILLS / 4)) ] || fail "too few runs were killed ($killed)"
[ "$old" -gt 0 ] && [ "$new" -gt 0 ] || fail "no kill fell between the first file and the last"
echo "1 passed, 0 failed"
