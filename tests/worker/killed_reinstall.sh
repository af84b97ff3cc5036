#!/usr/bin/env bash
# A reinstallation over a complete earlier one, killed (SIGKILL) at many moments from its start to
# its end: after each, every file at its name is the earlier one or the new one, byte for byte,
# and beside them at most the killed run's own new files; a run after it installs everything and
# sweeps those away.
#   killed_reinstall.sh INSTALL_ONCE
set -euo pipefail
INSTALL_ONCE=$(readlink -f "${1:?usage: killed_reinstall.sh INSTALL_ONCE}")
KILLS=${KILLS:-40}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Desktop" "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/runtime
folder=$work/app
roots=("$folder" "$HOME/Desktop" "$XDG_RUNTIME_DIR")

fail() {
  echo "FAIL: $*"
  echo "0 passed, 1 failed"
  exit 1
}
files() { find "${roots[@]}" -type f | sort; }

"$INSTALL_ONCE" "$folder" >/dev/null || fail "the first installation failed"
# A reinstallation's own length, which the kills spread over.
microseconds=$("$INSTALL_ONCE" "$folder") || fail "the second installation failed"
files | xargs sha256sum >"$work/new.sums"
mapfile -t installed < <(files)
[ ${#installed[@]} -eq 6 ] || fail "a complete installation has ${#installed[@]} files, not 6"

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
      grep -F "  $file" "$work/new.sums" | sha256sum --check --quiet - >/dev/null ||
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
  delay=$((span * kill / KILLS))
  "$INSTALL_ONCE" "$folder" >/dev/null &
  pid=$!
  sleep "$(printf '0.%06d' "$delay")"
  kill -KILL "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 137 ] && killed=$((killed + 1))
  check_old_or_new "killed after ${delay} us"
  "$INSTALL_ONCE" "$folder" >/dev/null || fail "the run after a kill at ${delay} us failed"
  sha256sum --check --quiet "$work/new.sums" || fail "the run after a kill at ${delay} us differs"
  [ "$(files | wc -l)" -eq 6 ] || fail "the run after a kill at ${delay} us left: $(files)"
done
echo "killed $killed of $KILLS runs; files found earlier $old, new $new; new files left $left"
# The kills must have fallen inside the runs: some with files of both kinds.
[ "$killed" -ge $((KILLS / 4)) ] || fail "too few runs were killed ($killed)"
[ "$old" -gt 0 ] && [ "$new" -gt 0 ] || fail "no kill fell between the first file and the last"
echo "1 passed, 0 failed"
