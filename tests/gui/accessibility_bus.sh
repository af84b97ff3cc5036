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

start_accessibility_bus() {
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$WORK/session-bus" \
    >"$WORK/session-bus.log" 2>&1 &
  SESSION_BUS_PID=$!
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/session-bus"
  wait_until "the session bus did not start" \
    session_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/bus-launcher.log" 2>&1 &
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

# The program first, then the registry, the launcher with its bus, and the session bus.
stop_accessibility_bus() {
  local pid registry=
  [ -z "$BUS_LAUNCHER_PID" ] || registry=$(registry_pid || true)
  for pid in "$APP_PID" "$registry" "$BUS_LAUNCHER_PID" "$SESSION_BUS_PID"; do
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  done
  APP_PID=
  BUS_LAUNCHER_PID=
  SESSION_BUS_PID=
}
trap 'stop_accessibility_bus; gui_cleanup' EXIT
