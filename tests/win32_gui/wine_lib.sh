# Helpers for driving velomark-setup.exe under Wine in a private X server. Source it after
# tests/gui/gui_lib.sh with LOCALE (C.UTF-8 or zh_CN.UTF-8), SETUP_EXE, PROBE_EXE and optionally
# LARGE_SETUP_EXE set; then call start_wine, which makes the prefix and puts the programs on C:.
WINE_RUN=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../cmake" && pwd)/wine-run.sh
STATE=$WORK/wine
ANSI_CODE_PAGE=1252
if [ "$LOCALE" != C.UTF-8 ]; then
  export VELOMARK_WINE_LOCALE=$LOCALE
  ANSI_CODE_PAGE=936
fi
source "$(dirname "${BASH_SOURCE[0]}")/../support/wine_server.sh"
CAPTION="Velomark V1.511 Setup"

# Wine's processes end with the X server they draw on.
wine_cleanup() {
  end_wine_server "$STATE"
  gui_cleanup
}
trap wine_cleanup EXIT

wine_run() { "$WINE_RUN" "$STATE" "$@"; }

# The prefix is made once (its Desktop links to its own home's Desktop); the programs run from C:.
start_wine() {
  wine_run 'C:\windows\system32\cmd.exe' /c exit 0 || fail "Wine did not start"
  DRIVE_C=$STATE/prefix/drive_c
  USER_FOLDER=$DRIVE_C/users/$(id -un)
  DESKTOP=$STATE/home/Desktop
  cp "$SETUP_EXE" "$DRIVE_C/velomark-setup.exe"
  [ -z "${LARGE_SETUP_EXE:-}" ] || cp "$LARGE_SETUP_EXE" "$DRIVE_C/velomark-setup-large.exe"
  cp "$PROBE_EXE" "$DRIVE_C/wine-probe.exe"
  cp "$(dirname "$PROBE_EXE")/wine-probe-hook.dll" "$DRIVE_C/"
  DEFAULT_FOLDER=$USER_FOLDER/AppData/Roaming/Velomark1.511
  DEFAULT_FOLDER_TEXT="C:\\users\\$(id -un)\\AppData\\Roaming\\Velomark1.511"
  TEMPORARY_ARCHIVE=$(wine_temporary_folder "$WINE_RUN" "$STATE")/ifisfisjfisfjisajhduosajfiasj.tmp
}

# Nothing installed: no default folder, no temporary archive, an empty desktop, and none of
# the other folders given.
clean_prefix() {  # clean_prefix [FOLDER...]
  rm -rf "$DEFAULT_FOLDER" "$TEMPORARY_ARCHIVE" "$@"
  rm -rf "${DESKTOP:?}"/*
}

start_wine_setup() {  # start_wine_setup PROGRAM_ON_C
  "$WINE_RUN" "$STATE" "C:\\$1" >"$WORK/setup.log" 2>&1 &
  APP_PID=$!
  WINDOW=$(timeout 60 xdotool search --sync --onlyvisible --name "^$CAPTION\$" | head -n 1) || true
  [ -n "$WINDOW" ] || fail "the window did not appear"
  [ "$(xdotool getwindowname "$WINDOW")" = "$CAPTION" ] || fail "the X window's name"
  timeout 10 xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
  sleep 0.3
}

# The visible controls of the window, one per line: class, a tab, text (UTF-8). Nothing when the
# probe finds no window (yet), so that a caller waiting for texts asks again instead of ending
# the script without a word.
page_texts() { wine_run 'C:\wine-probe.exe' texts "$CAPTION" 2>/dev/null | tr -d '\r' || true; }

# Waits until the window shows every line given (class, tab, text), then returns.
wait_for_texts() {
  local texts line missing
  for _ in $(seq 1 40); do
    texts=$(page_texts)
    missing=
    for line in "$@"; do
      grep -qxF -- "$line" <<<"$texts" || missing=$line
    done
    [ -z "$missing" ] && return 0
    sleep 0.25
  done
  fail "the window does not show \"$missing\"; it shows:
$texts"
}


# The colours of a Windows high-contrast theme that the window draws with, set in the prefix for
# every program started from now on. Wine answers "off" to the system's high-contrast flag
# whatever the colours: only these can be set.
set_high_contrast_colours() {  # set_high_contrast_colours black|white
  local -A colours
  if [ "$1" = black ]; then
    colours=([ButtonFace]="0 0 0" [ButtonText]="255 255 255" [Window]="0 0 0"
      [WindowText]="255 255 255" [GrayText]="63 242 63" [Hilight]="26 235 255"
      [HilightText]="0 0 0" [ButtonShadow]="255 255 255" [ButtonHilight]="255 255 255"
      [ButtonLight]="255 255 255" [ButtonDkShadow]="255 255 255" [Background]="0 0 0")
  else
    colours=([ButtonFace]="255 255 255" [ButtonText]="0 0 0" [Window]="255 255 255"
      [WindowText]="0 0 0" [GrayText]="96 0 0" [Hilight]="55 0 110" [HilightText]="255 255 255"
      [ButtonShadow]="0 0 0" [ButtonHilight]="0 0 0" [ButtonLight]="0 0 0"
      [ButtonDkShadow]="0 0 0" [Background]="255 255 255")
  fi
  local name
  for name in "${!colours[@]}"; do
    wine_run reg add 'HKCU\Control Panel\Colors' /v "$name" /t REG_SZ /d "${colours[$name]}" /f \
      >/dev/null 2>&1 || fail "the colour $name could not be set"
  done
  end_wine_server "$STATE"
}

wine_screenshot() {  # wine_screenshot FILE: the whole window, with the frame Wine draws
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" "$1"
}

# Whether the stand-in program (launch-stand-in.exe) left its note within 15 s.
noted() {  # noted NOTE
  for _ in $(seq 1 150); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
