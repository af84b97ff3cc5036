#!/usr/bin/env bash
# Runs a Windows program of the build under wine64: the build's cross-compiling emulator, for its
# tests and its build-time generators.
#
#   wine-run.sh STATE_DIR PROGRAM [ARGUMENT...]
#
# STATE_DIR holds the build's one Wine prefix and the home folder Wine runs with; the prefix is
# made on the first run (wineboot -i), and its Desktop is a link to that home's Desktop. Every run
# is cut off after VELOMARK_WINE_TIME_LIMIT seconds (300 unless set): a program that crashes shows
# no dialog and its run fails, and nothing waits for ever.
set -euo pipefail

state=$(realpath -m "$1")
shift

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

export WINEPREFIX="$state/prefix"
export HOME="$state/home"
# VELOMARK_WINEDEBUG turns on Wine's own records for one run (+loaddll: where each library came
# from); VELOMARK_WINE_DLL_OVERRIDES adds library load orders for one run.
export WINEDEBUG=${VELOMARK_WINEDEBUG:--all}
# No menu entries for the desktop the prefix lives on; no .NET or HTML engines to offer for
# download while the prefix is made.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d${VELOMARK_WINE_DLL_OVERRIDES:+;$VELOMARK_WINE_DLL_OVERRIDES}"
# The caller's XDG folders would decide where the prefix's Desktop points.
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DESKTOP_DIR
# Wine takes the Unix character set from the locale (UTF-8 here, for paths and arguments) and the
# system's ANSI code page from the locale's name: 1252 for C.UTF-8. VELOMARK_WINE_LOCALE names
# another one, zh_CN.UTF-8 for code page 936; the build machine may lack it, so it is made in
# STATE_DIR/locales from Debian's locale sources and found through LOCPATH.
export LC_ALL=C.UTF-8

# Run in a shell of its own (make_prefix_or_say_why), where -e stops it at the first step that
# fails: in this one, called after ||, -e would be ignored.
make_prefix() {
  rm -rf "$WINEPREFIX" "$HOME"
  mkdir -p "$HOME/Desktop"
  timeout -k 10 300 "$wine" wineboot -i
  # A crash ends the program with its code instead of opening the crash dialog.
  timeout -k 10 60 "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
    /t REG_DWORD /d 0 /f
  # Windows without a window manager to manage them: otherwise each hide or destroy waits for one.
  timeout -k 10 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed \
    /t REG_SZ /d N /f
  # The fonts a Windows system has: Wine's own (Tahoma, Marlett for the caption buttons), a face
  # with Arial's metrics (Liberation Sans, found through the system) and Chinese glyphs linked to
  # the Latin faces, as Windows links them, so that Chinese texts show in either code page.
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  timeout -k 10 60 "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun \
    /t REG_SZ /d 'WenQuanYi Micro Hei' /f
  local face
  for face in 'Liberation Sans' Arial; do
    timeout -k 10 60 "$wine" reg add \
      'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
      /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f
  done
  timeout -k 10 60 "$wineserver" -w
  # One start alone before the tests' own: two first starts of a new prefix at once (two suites
  # that ctest starts together) have hung each other until one was cut off.
  timeout -k 10 120 "$wine" 'C:\windows\system32\cmd.exe' /c exit 0
  touch "$WINEPREFIX/.velomark-ready-2"
}

# LOCALE: language_COUNTRY.UTF-8
make_locale() {
  local locale=$1 folder="$state/locales"
  mkdir -p "$folder"
  localedef -i "${locale%%.*}" -f UTF-8 "$folder/$locale" || [ -e "$folder/$locale/LC_CTYPE" ]
}

# Wine's first start now and then fails on a loaded machine: what it said is kept, the start is
# tried once more, and what it said is shown if that fails too.
make_prefix_or_say_why() {
  local try
  for try in 1 2; do
    wine=$wine wineserver=$wineserver bash -euo pipefail -c "$(declare -f make_prefix); make_prefix" \
      >"$state/prefix.log" 2>&1 && return 0
    timeout -k 5 30 "$wineserver" -k >/dev/null 2>&1 || true
    echo "wine-run.sh: making the Wine prefix failed (try $try):" >&2
    tail -n 30 "$state/prefix.log" >&2
  done
  return 1
}

mkdir -p "$state"
(
  flock 9  # tests that start together make the prefix once
  [ -e "$WINEPREFIX/.velomark-ready-2" ] || make_prefix_or_say_why
  if [ -n "${VELOMARK_WINE_LOCALE:-}" ] && [ ! -e "$state/locales/$VELOMARK_WINE_LOCALE" ]; then
    make_locale "$VELOMARK_WINE_LOCALE"
  fi
) 9>"$state/.prefix-lock"
# The locale is given to Wine alone: this shell, started before LOCPATH was set, can't load it.
locale=()
if [ -n "${VELOMARK_WINE_LOCALE:-}" ]; then
  locale=(env LOCPATH="$state/locales" LC_ALL="$VELOMARK_WINE_LOCALE")
fi

exec "${locale[@]}" timeout -k 10 "${VELOMARK_WINE_TIME_LIMIT:-300}" "$wine" "$@"
