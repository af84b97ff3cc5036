#!/usr/bin/env bash
# The power-cut file system against its model: after a cut and a resume, a file reads what was
# last fsynced, a name what its folder last fsyncdir'd (drop-names) or what it was (keep-names);
# the automatic cut refuses the operation it falls on; and everything fails with EIO while off.
#
#   powercut_fs_test.sh POWERCUT_FS
set -euo pipefail
export LC_ALL=C

powercut_fs=$1
calls="python3 $(dirname "$0")/fs_calls.py"
source "$(dirname "$0")/powercut_lib.sh"
require_fuse

work=$(mktemp -d)
mnt=$work/mnt
control=$work/control
status=$work/status
fs_pid=

# Every unmount must end the program cleanly.
stop_and_check_fs() {
  local was_running=$fs_pid
  stop_fs
  [ -z "$was_running" ] || expect "exit status after the unmount" "$fs_status" 0
}
STOP_FS=stop_and_check_fs
passed=0
failed=0
# Also when a step fails on the way and ends the script (set -e): that is one failure more.
cleanup() {
  local outcome=$?
  if [ "$outcome" -ne 0 ] && [ "$failed" -eq 0 ]; then
    failed=1
    echo "FAIL: a step failed (status $outcome)" >&2
  fi
  if [ "$failed" -ne 0 ] && [ -s "$work/fs.log" ]; then
    echo "powercut-fs said:" >&2
    cat "$work/fs.log" >&2
  fi
  echo "$passed passed, $failed failed"
  if [ -n "$fs_pid" ]; then
    mounted && { fusermount3 -u "$mnt" || umount -l "$mnt"; }
    kill "$fs_pid" 2>/dev/null || true
    wait "$fs_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Commands take effect before the next operation on the mount, without waiting for them.
power() { printf '%s\n' "$@" >"$control"; }

expect() {  # expect WHAT ACTUAL EXPECTED
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $1: got '$2', expected '$3'" >&2
  fi
}
# EIO when COMMAND fails with it, else what it did.
error_of() {  # error_of COMMAND...
  local said
  if said=$("$@" 2>&1); then
    echo "succeeded"
  elif grep -q 'Input/output error' <<<"$said"; then
    echo EIO
  else
    echo "$said"
  fi
}
# A file's bytes, or <absent>.
content() { if [ -e "$1" ]; then cat "$1"; else echo "<absent>"; fi; }

# A file fsynced, then overwritten and grown without fsync, reads its fsynced bytes.
for names in keep drop; do
  start_fs
  printf 'flushed bytes' >"$mnt/file"
  $calls sync "$mnt/file" "$mnt"
  printf 'unflushed and longer bytes' >"$mnt/file"
  expect "overwrite before the cut" "$(content "$mnt/file")" "unflushed and longer bytes"
  power "cut $names-names" resume
  expect "overwrite, cut $names-names" "$(content "$mnt/file")" "flushed bytes"
done

# A new version written beside, fsynced and renamed over the old one. The old name and its
# file come back unless the folder was flushed after the rename or the names survive.
while read -r names flush_folder expected; do
  start_fs
  mkdir "$mnt/app"
  printf 'old version' >"$mnt/app/program"
  $calls sync "$mnt/app/program" "$mnt/app" "$mnt"
  printf 'new version, longer' >"$mnt/app/program.new"
  $calls sync "$mnt/app/program.new"
  mv "$mnt/app/program.new" "$mnt/app/program"
  [ "$flush_folder" = no ] || $calls sync "$mnt/app"
  power "cut $names-names" resume
  scenario="$names-names, folder flushed: $flush_folder"
  expect "rename over, $scenario" "$(content "$mnt/app/program")" "$expected"
  expect "rename over, $scenario: names" "$(ls "$mnt/app")" program
  expect "rename over, $scenario: links" "$(stat -c %h "$mnt/app/program")" 1
done <<'TABLE'
drop no  old version
keep no  new version, longer
drop yes new version, longer
keep yes new version, longer
TABLE

# A new file in a flushed folder, its name never flushed: gone when names are dropped, else
# there with what was fsynced of it.
while read -r names sync_data expected; do
  start_fs
  printf 'fresh' >"$mnt/new"
  [ "$sync_data" = no ] || $calls sync "$mnt/new"
  power "cut $names-names" resume
  expect "new file, $names-names, data fsynced: $sync_data" "$(content "$mnt/new")" "$expected"
done <<'TABLE'
keep no
keep yes fresh
drop no  <absent>
drop yes <absent>
TABLE

# The automatic cut falls on the N-th change, which fails: create file 1, write "data" 2,
# fsync 3, fsyncdir 4, mkdir folder 5. What came before it stays, under the names it asks for.
# Cut at 3 the data never reaches the disk, cut at 4 the name doesn't, and cut at 5 the folder
# isn't made even though the cut keeps names.
while read -r cut_at names failure listing expected; do
  start_fs --cut-at "$cut_at" --names "$names"
  expect "cut at $cut_at: failing call" "$($calls changes "$mnt")" "$failure"
  expect "cut at $cut_at: status" "$(cat "$status")" "$(printf 'ops %s\nstate off' "$cut_at")"
  expect "cut at $cut_at: reading before resume" "$(error_of cat "$mnt/file")" EIO
  power resume
  expect "cut at $cut_at, $names-names: names" "$(ls "$mnt" | paste -sd,)" "${listing#-}"
  expect "cut at $cut_at, $names-names: file" "$(content "$mnt/file")" "$expected"
  # The resume has been taken by the calls above, and looking counts nothing.
  expect "cut at $cut_at: status after resume" "$(cat "$status")" \
    "$(printf 'ops %s\nstate on' "$cut_at")"
done <<'TABLE'
3 keep 3:EIO file
4 drop 4:EIO -    <absent>
5 keep 5:EIO file data
TABLE
start_fs
expect "no automatic cut: failing call" "$($calls changes "$mnt")" none
expect "no automatic cut: status" "$(cat "$status")" "$(printf 'ops 5\nstate on')"
expect "no automatic cut: names" "$(ls "$mnt" | paste -sd,)" file,folder

# While off, everything fails with EIO, looks and changes alike; a handle from before a cut
# stays dead after the resume.
start_fs
printf 'bytes' >"$mnt/file"
$calls sync "$mnt/file" "$mnt"
power "cut drop-names"
while read -r -a call; do
  expect "off: ${call[*]}" "$(error_of "${call[@]}")" EIO
done <<TABLE
cat $mnt/file
ls $mnt
stat $mnt/file
mkdir $mnt/folder
rm $mnt/file
touch $mnt/other
mv $mnt/file $mnt/moved
TABLE
# create, write, fsync, fsyncdir; nothing while off
expect "status when off" "$(cat "$status")" "$(printf 'ops 4\nstate off')"
power resume
expect "after the resume" "$(content "$mnt/file")" bytes
expect "a handle from before a cut" "$($calls stale "$mnt/file" "$control")" EIO
expect "after a second resume" "$(content "$mnt/file")" bytes

stop_and_check_fs
[ "$failed" -eq 0 ]
