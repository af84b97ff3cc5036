# What the scripts that run powercut-fs share: the check that FUSE is here, and a fresh mount.
# The caller sets powercut_fs (the program), work (its folder), mnt, control and status, and
# fs_pid= before the first start_fs.

# Exits with 77 (a skip in ctest) where FUSE can't be had.
require_fuse() {
  if [ ! -c /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
    echo "no FUSE here (/dev/fuse, fusermount3)" >&2
    exit 77
  fi
}

# Found in the mount table even when the program is gone and the mount point can't be looked at.
mounted() { grep -qs " $mnt fuse" /proc/mounts; }

# Unmounts and waits for the program; its exit status is left in fs_status.
stop_fs() {
  fs_status=0
  [ -n "$fs_pid" ] || return 0
  mounted && fusermount3 -u "$mnt"
  wait "$fs_pid" || fs_status=$?
  fs_pid=
}

# A fresh, empty file system on $mnt, after the last one is stopped by STOP_FS (a function of the
# caller's, which may check how it ended) or else stop_fs.
start_fs() {  # start_fs [OPTION...]
  "${STOP_FS:-stop_fs}"
  rm -f "$status"
  mkdir -p "$mnt"
  "$powercut_fs" "$mnt" --control "$control" --status "$status" "$@" 2>>"$work/fs.log" &
  fs_pid=$!
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    mounted && return 0
    kill -0 "$fs_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "powercut-fs did not mount: $(cat "$work/fs.log")" >&2
  exit 1
}
