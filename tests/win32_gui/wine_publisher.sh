#!/usr/bin/env bash
# A publisher's folder carried by the setup program (packed by the build machine's
# publisher-payload, as ./dev release --payload packs it) and installed end to end under Wine:
# Enter, Enter, Finish; the installed folder then holds exactly the folder's files and folders,
# names, bytes and times; the launcher starts the installed program and the shortcut names it.
set -euo pipefail
LOCALE=$1
SETUP_EXE=$2
SAMPLE=$3  # the folder the program's payload was made from; its Velomark1.511.exe leaves a note
PROBE_EXE=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/gui_lib.sh"
source "$here/wine_lib.sh"

start_xvfb
start_wine
clean_prefix

echo "$LOCALE: the publisher's folder, Enter, Enter, Finish"
start_wine_setup velomark-setup.exe
wait_for_texts $'Button\t下一步'
key Return
wait_for_texts $'Button\t安装' "Edit	$DEFAULT_FOLDER_TEXT"
key Return
wait_for_texts $'Static\t您已成功安装' $'Button\t完成'
key space
wait_for_setup
[ "$EXIT_CODE" = 0 ] || fail "Finish ended the program with $EXIT_CODE"

diff -r "$SAMPLE" "$DEFAULT_FOLDER" >&2 || fail "the installed folder differs from the publisher's"
while IFS= read -r -d '' file; do
  [ "$(stat -c %Y "$SAMPLE/$file")" = "$(stat -c %Y "$DEFAULT_FOLDER/$file")" ] ||
    fail "$file: installed with the time $(date -u -r "$DEFAULT_FOLDER/$file"), the folder's is $(date -u -r "$SAMPLE/$file")"
done < <(cd "$SAMPLE" && find . -type f -print0)

launcher="C:\\users\\$(id -un)\\Desktop\\VelomarkV1.511.bat"
wine_run 'C:\windows\system32\cmd.exe' /d /c "$launcher" >/dev/null 2>&1 || true
noted "$DEFAULT_FOLDER/started.txt" || fail "the launcher did not start the installed program"
link=$(python3 "$here/../support/read_lnk.py" "$DESKTOP/VelomarkV1.511.lnk" | tr -d '\0')
grep -qxF "Working directory : $DEFAULT_FOLDER_TEXT" <<<"$link" || fail "the shortcut: $link"
echo "$LOCALE: passed"
