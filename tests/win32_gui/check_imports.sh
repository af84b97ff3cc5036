#!/usr/bin/env bash
# The libraries a Windows program imports: only those Windows keeps as known libraries
# (KnownDLLs, always taken from the system folder). Any other would be looked for beside the
# program first, in the Downloads folder it is started from, and would run its start-up before
# the program's first step restricts the search; the common controls' start-up, for one, brings
# up the display driver, which loads the visual styles by their short name.
#   check_imports.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
OBJDUMP=$1
shift
ALLOWED=" kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll advapi32.dll msvcrt.dll "
status=0
for program in "$@"; do
  imports=$("$OBJDUMP" -p "$program" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
  [ -n "$imports" ] || { echo "FAIL: $program: no imports read"; status=1; continue; }
  for library in $imports; do
    if [[ $ALLOWED != *" $library "* ]]; then
      echo "FAIL: $(basename "$program") imports $library, which Windows would look for beside it"
      status=1
    fi
  done
  echo "$(basename "$program") imports:" $imports
done
exit $status
