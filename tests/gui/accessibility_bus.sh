# A private D-Bus session with its own accessibility bus, as a desktop with a screen reader running
# has: the program joins it and its controls can be read over AT-SPI. Source after gui_lib.sh.

SESSION_BUS_PID=
BUS_LAUNCHER_PID=

# Polls a command for up to 10 seconds.
wait_until() {  # wait_until WHAT COMMAND...
  local what=$1
  shift
  for _ in $(seq 1 100); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "$what"
}

session_call() {  # session_call DESTINATION PATH METHOD ARGUMENTS...
  dbus-send --session --print-reply --dest="$1" "$2" "${@:3}"
}

accessibility_bus_owned() {
  session_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
    string:org.a11y.Bus | grep -q 'boolean true'
}

# The buses and the services they start keep their sockets and settings in a home of their own
# under $WORK, never in the user's: settings are kept in memory only.
BUS_ENVIRONMENT=(
  HOME="$WORK/bus-home" XDG_RUNTIME_DIR="$WORK/bus-home/runtime"
  XDG_CONFIG_HOME="$WORK/bus-home/.config" XDG_CACHE_HOME="$WORK/bus-home/.cache"
  XDG_DATA_HOME="$WORK/bus-home/.local/share" GSETTINGS_BACKEND=memory
)

start_accessibility_bus() {
  mkdir -p "$WORK/bus-home/runtime"
  chmod 700 "$WORK/bus-home/runtime"
  env "${BUS_ENVIRONMENT[@]}" dbus-daemon --session --nofork --nopidfile \
    --address="unix:path=$WORK/session-bus" >"$WORK/session-bus.log" 2>&1 &
  SESSION_BUS_PID=$!
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/session-bus"
  wait_until "the session bus did not start" \
    session_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId
  env "${BUS_ENVIRONMENT[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately \
    >"$WORK/bus-launcher.log" 2>&1 &
  BUS_LAUNCHER_PID=$!
  wait_until "the accessibility bus did not start" accessibility_bus_owned
  # What a screen reader announces when it starts; programs started afterwards join the bus.
  session_call org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null
}

# The registry daemon is started by the accessibility bus on demand, not by this script: its
# process is found through the bus.
registry_pid() {
  local address
  address=$(session_call org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
    sed -n 's/^ *string "\(.*\)"$/\1/p') || return 0
  [ -n "$address" ] || return 0
  dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null |
    sed -n 's/^ *uint32 \([0-9]*\)$/\1/p'
}

# Waits up to 5 seconds for a process that isn't this shell's child to end (or to be left a
# zombie, which holds nothing).
wait_for_exit() {  # wait_for_exit PID
  local state
  for _ in $(seq 1 50); do
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || true)
    [ -n "$state" ] && [ "$state" != Z ] || return 0
    sleep 0.1
  done
}

# The program first, then the registry, the launcher with its bus, and the session bus; each is
# waited for, so that nothing still writes into the private home when it is removed.
stop_accessibility_bus() {
  local pid registry=
  [ -z "$BUS_LAUNCHER_PID" ] || registry=$(registry_pid || true)
  for pid in "$APP_PID" "$registry" "$BUS_LAUNCHER_PID" "$SESSION_BUS_PID"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait_for_exit "$pid"
  done
  APP_PID=
  BUS_LAUNCHER_PID=
  SESSION_BUS_PID=
}
trap 'stop_accessibility_bus; gui_cleanup' EXIT

ACCESSIBILITY_HERE=$(dirname "${BASH_SOURCE[0]}")

# What a screen reader reads of the program's windows, one line per object (tests/gui/
# screen_reader_view.py).
screen_reader_view() {
  /usr/bin/python3 "$ACCESSIBILITY_HERE/screen_reader_view.py" 'Velomark V1.511 Setup' ||
    fail "the screen reader's view could not be read"
}

# Waits until the view holds the text.
wait_for_view_with() {  # wait_for_view_with TEXT
  local view
  for _ in $(seq 1 100); do
    view=$(screen_reader_view)
    [[ $view == *"$1"* ]] && return 0
    sleep 0.1
  done
  fail "the screen reader never read '$1'; it reads:
$view"
}
