#!/usr/bin/env bash
# The Windows program beside an NSIS installer of the same payload, made in this run with makensis
# (zlib, amd64-unicode, a directory page, an install page, a desktop shortcut):
#   - size: velomark-setup.exe less its payload archive, beside an NSIS installer with no files;
#   - start-up: from start to the first window shown, each program run from C: of one Wine prefix
#     under one Xvfb, beside NSIS and beside the floor (floor-window.exe: a bare Win32 window of
#     the wizard's size with a text and two buttons, the same resources and the same payload),
#     which is what any Win32 program pays under this Wine;
#   - installation: the worker's code without the window (install-once.exe) beside the NSIS
#     installer run silently, each over its own previous output. This leans our way: install-once
#     loads no window library, while the NSIS installer is its whole program, which brings up its
#     window libraries before it installs silently. How much, the NSIS installer without files
#     run silently shows beside them (for comparison).
# Timed runs go in turn, each round starting one further along, under one wineserver that is kept
# running, so that none pays its start; every run must succeed. Prints the figures, their ratios
# and whether each aim is met.
#   - many files: zip-extract.exe of bench/make_app_payload.py's archive beside an NSIS installer
#     of the same files run silently, and beside the floor of the durable way
#     (durable-floor-windows.exe: the unpacked files written beside their names, flushed and
#     renamed by their handles in order, nothing inflated; it times itself), printed for comparison.
#   bench/windows.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
usage="usage: bench/windows.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR"
LINUX_BUILD=$(readlink -f "${1:?$usage}")
WINDOWS_BUILD=$(readlink -f "${2:?$usage}")
RUNS=${RUNS:-15}
MANY_RUNS=${MANY_RUNS:-3}  # each run of many files takes seconds
FILES=${FILES:-10000}
here=$(dirname "$(readlink -f "$0")")
ZIP_EXTRACT=$WINDOWS_BUILD/tools/zip-extract.exe
TIMER=$LINUX_BUILD/bench/map-timer
SETUP=$WINDOWS_BUILD/app/velomark-setup.exe
INSTALL_ONCE=$WINDOWS_BUILD/bench/install-once.exe
FLOOR=$WINDOWS_BUILD/bench/floor-window.exe
DURABLE_FLOOR=$WINDOWS_BUILD/bench/durable-floor-windows.exe
payload=$(sed -n 's/^VELOMARK_PAYLOAD:FILEPATH=//p' "$WINDOWS_BUILD/CMakeCache.txt")
[ -n "$payload" ] || payload=$WINDOWS_BUILD/resources/payload.zip

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

work=$WINDOWS_BUILD/bench-windows
xvfb=
stop() {
  if [ -n "${WINEPREFIX:-}" ]; then timeout -k 5 30 "$wineserver" -k 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop EXIT
rm -rf "$work"
mkdir -p "$work/nsis/files"

source "$(dirname "$0")/bench_lib.sh"

# The peer: one script, with the payload's files or without any.
unzip -q "$payload" -d "$work/nsis/files"
nsis_script() {  # OUTPUT_FILE FILES_FOLDER|no-files [SHORTCUT_NAME]
  cat <<'EOF'
Target amd64-unicode
SetCompressor zlib
Name "Velomark 1.511"
RequestExecutionLevel user
InstallDir "$APPDATA\Velomark1.511"
Page directory
Page instfiles
EOF
  printf 'OutFile "%s"\n' "$1"
  printf 'Section\n  SetOutPath "$INSTDIR"\n'
  if [ "$2" != no-files ]; then printf '  File /r "%s/*"\n' "$2"; fi
  if [ -n "${3:-}" ]; then
    printf '  CreateShortcut "$DESKTOP\\%s" "$INSTDIR\\Velomark1.511.exe"\n' "$3"
  fi
  printf 'SectionEnd\n'
}
# Each its own shortcut, so that each run is seen to have ended its work.
nsis_script "$work/nsis/empty.exe" no-files 'VelomarkV1.511 NSIS empty.lnk' >"$work/nsis/empty.nsi"
nsis_script "$work/nsis/setup.exe" "$work/nsis/files" 'VelomarkV1.511 NSIS.lnk' >"$work/nsis/setup.nsi"
makensis -V1 "$work/nsis/empty.nsi" >/dev/null
makensis -V1 "$work/nsis/setup.nsi" >/dev/null
nsis_version=$(makensis -VERSION)

echo "peer: NSIS $nsis_version installers (zlib, amd64-unicode), made in this run"
setup_size=$(stat -c %s "$SETUP")
payload_size=$(stat -c %s "$payload")
empty_size=$(stat -c %s "$work/nsis/empty.exe")
overhead=$(awk -v s="$setup_size" -v p="$payload_size" -v n="$empty_size" \
  'BEGIN { printf "%.2f", (s - p) / n }')
awk -v s="$setup_size" -v p="$payload_size" -v n="$empty_size" 'BEGIN {
  printf "size without the payload: velomark-setup.exe %d - payload %d = %d bytes; NSIS installer without files %d bytes\n", s, p, s - p, n
}'
printf "ratio velomark-setup overhead / NSIS: %s (aim: <= 4.00, %s); no spread: sizes, not times\n" \
  "$overhead" "$(verdict "size without the payload / NSIS" "$overhead" 4.00 "$overhead")"

# One private X server and one Wine prefix, made for this run, whose server stays up throughout.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
read -r number <"$work/display"
export DISPLAY=":$number"
export WINEPREFIX="$work/wine/prefix" HOME="$work/wine/home" WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DESKTOP_DIR
mkdir -p "$HOME/Desktop" "$WINEPREFIX"
timeout -k 10 60 "$wineserver" -p
timeout -k 10 300 "$wine" wineboot -i >/dev/null 2>&1
# Windows without a window manager to manage them: otherwise each hide or destroy waits for one.
timeout -k 10 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
  >/dev/null 2>&1
timeout -k 10 60 "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD \
  /d 0 /f >/dev/null 2>&1
drive=$WINEPREFIX/drive_c
cp "$SETUP" "$drive/velomark-setup.exe"
cp "$INSTALL_ONCE" "$drive/install-once.exe"
cp "$FLOOR" "$drive/floor-window.exe"
cp "$work/nsis/setup.exe" "$drive/nsis-setup.exe"
cp "$work/nsis/empty.exe" "$drive/nsis-empty.exe"

# map-timer ends each program once its own window, by its title, is shown.
# (The NSIS installer's first page, its directory page, puts the page's name in its title.)
declare -A title=([velomark-setup]="Velomark V1.511 Setup" [floor-window]=Floor
  [nsis-setup]="Velomark 1.511 Setup: Installation Folder")
shown() { timeout -k 5 60 "$TIMER" "${title[$1]}" "$wine" "C:\\$1.exe"; }
# Warm-up: the first window on the X server also starts Wine's desktop process.
starters=(velomark-setup floor-window nsis-setup)
for program in "${starters[@]}"; do shown "$program" >/dev/null; done
for round in $(seq 0 $((RUNS - 1))); do
  for program in $(rotation "$round" "${starters[@]}"); do
    shown "$program" >>"$work/$program.start"
  done
done
awk -v runs="$RUNS" -v setup="$(median <"$work/velomark-setup.start")" \
  -v floor="$(median <"$work/floor-window.start")" -v nsis="$(median <"$work/nsis-setup.start")" 'BEGIN {
  printf "start-up to window shown under Wine (median of %d): velomark-setup.exe %.1f ms, Win32 floor %.1f ms, NSIS installer %.1f ms\n", runs, setup / 1000, floor / 1000, nsis / 1000
}'
report_ratio "velomark-setup / Win32 floor" "$work/velomark-setup.start" "$work/floor-window.start" 1.10
report_ratio "velomark-setup / NSIS" "$work/velomark-setup.start" "$work/nsis-setup.start" 0.80
report_ratio "Win32 floor / NSIS" "$work/floor-window.start" "$work/nsis-setup.start" -

# From start to exit, each program a process of its own.
install_with() {
  case $1 in
    setup) lasted timeout -k 5 120 "$wine" 'C:\install-once.exe' 'C:\bench\setup' ;;
    nsis) lasted timeout -k 5 120 "$wine" 'C:\nsis-setup.exe' /S '/D=C:\bench\nsis' ;;
    nsis-empty) lasted timeout -k 5 120 "$wine" 'C:\nsis-empty.exe' /S '/D=C:\bench\empty' ;;
  esac
}
installers=(setup nsis nsis-empty)
for side in "${installers[@]}"; do install_with "$side" >/dev/null; done  # warm-up
for round in $(seq 0 $((RUNS - 1))); do
  for side in $(rotation "$round" "${installers[@]}"); do
    install_with "$side" >>"$work/$side.install"
  done
done
# Each did the whole work: the payload's files (the empty installer its folder) and a shortcut
# each.
(cd "$work/nsis/files" && find . -type f) | while read -r file; do
  cmp -s "$work/nsis/files/$file" "$drive/bench/setup/$file" &&
    cmp -s "$work/nsis/files/$file" "$drive/bench/nsis/$file" ||
    { echo "windows.sh: $file was not installed by both" >&2; exit 1; }
done
[ -d "$drive/bench/empty" ] || { echo "windows.sh: the empty installer made no folder" >&2; exit 1; }
for shortcut in 'VelomarkV1.511.lnk' 'VelomarkV1.511 NSIS.lnk' 'VelomarkV1.511 NSIS empty.lnk'; do
  # The prefix's desktop is a link to the home's.
  [ -s "$HOME/Desktop/$shortcut" ] || { echo "windows.sh: no $shortcut on the desktop" >&2; exit 1; }
done
# Two aims that can be reached: no slower than NSIS's installer with no files at all (what NSIS
# pays before and after its files, under this Wine more than the whole of our installation should
# take), and well under NSIS with the payload.
report_pair "whole installation under Wine" "$RUNS" install-once.exe "$work/setup.install" \
  "NSIS installer /S" "$work/nsis.install" "worker / NSIS" 0.80
# What Wine charges any process, not our work: printed for comparison, with no aim.
report_pair "the same beside NSIS with no files" "$RUNS" install-once.exe "$work/setup.install" \
  "NSIS installer without files /S" "$work/nsis-empty.install" "worker / NSIS without files" -

# An application of many files (bench/make_app_payload.py, FILES files): the program's extraction
# (zip-extract.exe, the code the installation runs for its members) beside an NSIS installer of the
# same files run silently, which flushes nothing, each over its own previous output.
many_archive=$LINUX_BUILD/bench-many-files/app-$FILES.zip
if [ ! -e "$many_archive" ] || [ "$here/make_app_payload.py" -nt "$many_archive" ]; then
  mkdir -p "$(dirname "$many_archive")"
  python3 "$here/make_app_payload.py" "$many_archive.new" "$FILES"
  mv "$many_archive.new" "$many_archive"
fi
mkdir -p "$work/many/files"
unzip -q "$many_archive" -d "$work/many/files"
nsis_script "$work/many/setup.exe" "$work/many/files" >"$work/many/setup.nsi"
makensis -V1 "$work/many/setup.nsi" >/dev/null
cp "$work/many/setup.exe" "$drive/nsis-many.exe"
cp "$many_archive" "$drive/many.zip"
cp "$ZIP_EXTRACT" "$drive/zip-extract.exe"
cp "$DURABLE_FLOOR" "$drive/durable-floor.exe"
cp -r "$work/many/files" "$drive/many-unpacked"
extract_many() {
  case $1 in
    zip-extract) lasted timeout -k 5 600 "$wine" 'C:\zip-extract.exe' 'C:\many.zip' 'C:\bench\many-ours' ;;
    nsis) lasted timeout -k 5 600 "$wine" 'C:\nsis-many.exe' /S '/D=C:\bench\many-nsis' ;;
    floor) # its own clock, once the files are in memory
      timeout -k 5 600 "$wine" 'C:\durable-floor.exe' 'C:\many-unpacked' 'C:\bench\many-floor' |
        tr -d '\r' ;;
  esac
}
for side in zip-extract nsis; do extract_many "$side" >/dev/null; done  # warm-up, then over it
for round in $(seq 0 $((MANY_RUNS - 1))); do
  for side in $(rotation "$round" zip-extract nsis); do
    # What the run before wrote and did not flush (NSIS flushes nothing) is written back first,
    # so that no run pays for another's.
    sync -f "$drive"
    extract_many "$side" >>"$work/many/$side.times"
  done
done
# The floor runs after the others: run among them, it made NSIS's next runs half as slow again
# (its ten thousand handles at once, or its reading of the unpacked tree, under one wineserver).
extract_many floor >/dev/null
for round in $(seq 0 $((MANY_RUNS - 1))); do
  sync -f "$drive"
  extract_many floor >>"$work/many/floor.times"
done
diff -r "$work/many/files" "$drive/bench/many-ours" >/dev/null &&
  diff -r "$work/many/files" "$drive/bench/many-nsis" >/dev/null &&
  diff -r "$work/many/files" "$drive/bench/many-floor" >/dev/null ||
  { echo "windows.sh: the many files were not installed whole by all three" >&2; exit 1; }
report_pair "$(find "$work/many/files" -type f | wc -l) files under Wine, over an earlier installation" \
  "$MANY_RUNS" zip-extract.exe "$work/many/zip-extract.times" "NSIS installer /S" \
  "$work/many/nsis.times" "many files, zip-extract / NSIS" 0.80
report_ratio "many files, the durable way's floor, nothing inflated / NSIS" \
  "$work/many/floor.times" "$work/many/nsis.times" -
