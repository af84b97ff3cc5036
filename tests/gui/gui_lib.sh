# Helpers for driving the real program in a real X server (Xvfb) with xdotool.
# Source it; it expects SETUP (the program) and sets up a private HOME under $WORK: a new temporary
# folder, or the empty folder that VELOMARK_GUI_WORK names where the paths that the window shows
# must be the same on every run (the demo's screenshots).

source "$(dirname "${BASH_SOURCE[0]}")/../support/unzip.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/lnkinfo.sh"

WORK=${VELOMARK_GUI_WORK:-$(mktemp -d /tmp/velomark-gui.XXXXXX)}
XVFB_PID=
APP_PID=
# The program runs without a session bus (the accessibility test starts its own). Named as a
# socket that isn't there, the bus is found missing at once; left unnamed, the D-Bus library that
# the toolkit's accessibility bridge asks for it at start-up forks the program to launch one, and
# that child can hang for good in a sanitized build.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-session-bus"

# Every step runs whatever the one before it did: under set -e, a kill of a program that had
# already ended would stop the cleanup and leave the X server and the work folder behind.
gui_cleanup() {
  if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap gui_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$WORK/setup.log" ] && { echo "The program said:" >&2; cat "$WORK/setup.log" >&2; }
  if [ -n "${DISPLAY:-}" ] && [ -n "$APP_PID" ]; then
    import -window root "/tmp/velomark-gui-failure.png" 2>/dev/null &&
      echo "(screen at the failure: /tmp/velomark-gui-failure.png)" >&2
  fi
  exit 1
}

# A private X server on a free display number, 1024 x 768 unless told otherwise; a second call
# replaces the first server.
start_xvfb() {  # start_xvfb [WIDTHxHEIGHT]
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  local fifo="$WORK/display"
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  local number
  read -r -t 20 number <"$fifo" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$number"
  MAPPED_CHARACTERS=" "
  read -r -a FREE_KEYCODES < <(xmodmap -pke | awk 'NF == 3 { printf "%s ", $2 } END { print "" }')
}

# Gives every character of TEXT that the keyboard lacks a key of its own, for good. Left to
# itself, xdotool maps a key to such a character just while it types it, and a busy program that
# reads the map late finds the key mapped back and loses the character.
map_characters() {  # map_characters TEXT
  local LC_ALL=C.UTF-8 text=$1 i character code mapped=
  for ((i = 0; i < ${#text}; i++)); do
    character=${text:i:1}
    code=$(printf '%d' "'$character")
    [ "$code" -lt 128 ] || [[ "$MAPPED_CHARACTERS" == *" $character "* ]] && continue
    [ ${#FREE_KEYCODES[@]} -gt 0 ] || fail "no free key left for $character"
    xmodmap -e "keycode ${FREE_KEYCODES[0]} = $(printf 'U%04X U%04X' "$code" "$code")"
    FREE_KEYCODES=("${FREE_KEYCODES[@]:1}")
    MAPPED_CHARACTERS+="$character "
    mapped=1
  done
  [ -z "$mapped" ] || sleep 0.3
}

# A new home of its own, so that an installation writes nowhere else.
private_home() {  # private_home [PROFILE]: a profile's name puts every folder under it
  rm -rf "$WORK/home" "$WORK/profiles" "$WORK/tmp" "$WORK/runtime"
  export HOME="$WORK/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export TMPDIR="$WORK/tmp" XDG_RUNTIME_DIR="$WORK/runtime"
  if [ -n "${1:-}" ]; then
    export HOME="$WORK/profiles/$1"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export TMPDIR="$HOME/tmp" XDG_RUNTIME_DIR="$HOME/runtime"
  fi
  mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Whether the program still runs and, if it does, where each of its threads is.
program_state() {
  if kill -0 "$APP_PID" 2>/dev/null; then
    echo "the program still runs; its threads:"
    timeout 60 gdb -p "$APP_PID" -batch -ex 'thread apply all bt 12' 2>/dev/null |
      grep -E '^(Thread|#)' || true
  else
    local code=0
    wait "$APP_PID" || code=$?
    echo "the program ended with $code"
  fi
}

start_setup() {
  "$SETUP" >"$WORK/setup.log" 2>&1 &
  APP_PID=$!
  WINDOW=$(timeout 60 xdotool search --sync --onlyvisible --name '^Velomark V1.511 Setup$' |
    head -n 1) || true
  [ -n "$WINDOW" ] || fail "the window did not appear ($(program_state))"
  # Keys go to the window only once it has the input focus, which a slow start (under the
  # sanitizers) may not have given it yet.
  timeout 10 xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
  sleep 0.3
}

# Waits for the program to end and sets EXIT_CODE (not in a subshell: only this shell can wait).
wait_for_setup() {
  for _ in $(seq 1 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end"
  EXIT_CODE=0
  wait "$APP_PID" || EXIT_CODE=$?
  APP_PID=
}

# With no window manager the program's window holds the keyboard focus itself; keys and clicks go
# through the XTEST extension like a user's.
key() { xdotool key --delay 50 "$@"; sleep 0.3; }
type_text() {  # type_text TEXT [DELAY_MS]
  map_characters "$1"
  xdotool type --delay "${2:-20}" "$1"
  sleep 0.3
}

# Clicks at a point of the window's client area, which starts at 258, 225 on a 1024 x 768 screen.
click_at() {
  xdotool mousemove $((258 + $1)) $((225 + $2)) click 1
  sleep 0.3
}

# Next creates the default folder, then shows the location page; a slow start (under the
# sanitizers, on a busy machine) may take a while to get there.
wait_for_location_page() {
  for _ in $(seq 1 200); do
    [ -d "$XDG_DATA_HOME/Velomark1.511" ] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  fail "Next did not show the location page"
}

# The launcher is the installation's last file; the finished page follows at once.
wait_for_finished_page() {
  for _ in $(seq 1 100); do
    [ -f "$HOME/Desktop/VelomarkV1.511.bat" ] && { sleep 0.5; return 0; }
    sleep 0.1
  done
  fail "the installation did not finish"
}

screenshot() {  # screenshot FILE: the client area
  import -window root -crop 501x290+258+225 "$1"
}
