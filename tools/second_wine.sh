#!/usr/bin/env bash
# The Windows suites of the mingw build under a second Wine, Debian 13's Wine 10, beside this
# machine's own, so that a fault of one Wine can be told from one of ours. The second Wine lives
# in a Debian 13 chroot made once from Debian's packages (debootstrap) in build-second-wine/ and
# then reused; the suites run there with the chroot's own tools (iconv, lnkinfo, unzip), in both
# code pages as always, each Wine with a prefix of its own. Needs root (chroot and mounts).
#
#   tools/second_wine.sh BUILD_DIR [CTEST_ARGUMENT...]
#                          BUILD_DIR: the mingw preset's build folder, already built; the
#                          arguments go to both runs of ctest (-R wine_gui for a few suites)
#
# Prints each suite's result under both Wines; fails when a suite fails under either.
set -euo pipefail
project=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
build=$(readlink -f "${1:?usage: tools/second_wine.sh BUILD_DIR [CTEST_ARGUMENT...]}")
shift
place=$project/build-second-wine
root=$place/debian-13
say() { echo "second-wine: $*" >&2; }

# What the Windows suites call besides Wine. Suites that need this machine's build tools (the
# README's commands, the imports' check, the signature) or run a Linux program of this machine's
# build that Debian 13 lacks the libraries for (the power cut's file system, built against
# libfuse3.so.3) run under the first Wine only.
packages=(wine wine64 fonts-wine fonts-liberation2 fonts-wqy-microhei locales
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick
  unzip libarchive-tools liblnk-utils python3 cmake time dosfstools fusefat fuse3 procps
  libfuse2t64 libglib2.0-0t64)
only_first_wine='^(commands\.windows|windows_imports|release_signing|powercut\.install)$'

if [ "$(id -u)" -ne 0 ]; then
  say "the second Wine's chroot needs root (chroot, mount)"
  exit 1
fi

# Made once; a chroot whose making was cut short is made again.
if [ ! -e "$root/.velomark-ready" ]; then
  # A run killed outright may leave its mounts, the project's among them: removing the chroot
  # through them would remove the project itself.
  if grep -q " $root/" /proc/self/mounts; then
    say "something is still mounted under $root; unmount it (umount -R) and run again"
    exit 1
  fi
  say "making a Debian 13 chroot with its Wine in $root (once; a few minutes)"
  rm -rf "$root"
  mkdir -p "$place"
  debootstrap --variant=minbase --include="$(
    IFS=,
    echo "${packages[*]}"
  )" trixie "$root" http://deb.debian.org/debian >"$place/debootstrap.log" 2>&1 || {
    tail -n 20 "$place/debootstrap.log" >&2
    say "debootstrap failed (the whole log: $place/debootstrap.log)"
    exit 1
  }
  touch "$root/.velomark-ready"
fi
# A package added to the list above since the chroot was made.
if ! chroot "$root" dpkg-query -W "${packages[@]}" >/dev/null 2>&1; then
  say "installing the packages the chroot lacks"
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    bash -c 'apt-get update -q && apt-get install -y -q --no-install-recommends "$@"' - \
    "${packages[@]}" >"$place/apt.log" 2>&1 || {
    tail -n 20 "$place/apt.log" >&2
    say "the chroot's packages could not be installed (the whole log: $place/apt.log)"
    exit 1
  }
fi

# The project at its own path, so that the build's test commands name the same files; the
# build's Wine prefix folder replaced by one of the second Wine's own, which would otherwise
# upgrade the first Wine's prefix.
mounts=()
unmount_all() {
  local i
  # The second Wine's servers end with the run; a mount still busy is let go lazily.
  chroot "$root" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" 2>/dev/null || umount -R -l "${mounts[i]}" 2>/dev/null || true
  done
}
trap unmount_all EXIT
mount_here() {  # mount_here MOUNT_ARGUMENTS... TARGET
  [ -e "${*: -1}" ] || mkdir -p "${*: -1}"
  mount "$@"
  mounts+=("${*: -1}")
}
mount_here -t proc proc "$root/proc"
mount_here --rbind /dev "$root/dev"
mount_here -t tmpfs tmpfs "$root/tmp"
mount_here --bind "$project" "$root$project"
mkdir -p "$place/wine-prefix" "$build/wine"
mount_here --bind "$place/wine-prefix" "$root$build/wine"
# The FAT suite's driver is this machine's fusefat (0.1a; it runs on Debian 13's libfuse2):
# Debian 13's 0.3 refuses a rename over an existing name, which Windows' FAT driver allows, so
# with it the suite would compare two drivers and not two Wines.
if [ -x /usr/bin/fusefat ]; then
  mount_here --bind /usr/bin/fusefat "$root/usr/bin/fusefat"
fi

results=$place/results
rm -rf "$results"
mkdir -p "$results"
first_version=$(/usr/lib/wine/wine64 --version 2>/dev/null || wine64 --version 2>/dev/null || echo '?')
say "the first Wine: $first_version"
(cd "$build" && ctest --output-on-failure -j 2 --timeout 600 --output-junit "$results/first.xml" "$@") \
  >"$results/first.log" 2>&1 || true
second_version=$(chroot "$root" /usr/lib/wine/wine64 --version 2>/dev/null || echo '?')
say "the second Wine: $second_version"
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  bash -c 'cd "$1" && ctest --output-on-failure -j 2 --timeout 600 -E "$2" --output-junit "$3" "${@:4}"' \
  - "$build" "$only_first_wine" "$results/second.xml" "$@" >"$results/second.log" 2>&1 || true

# One line for each suite: its name, its result under each Wine.
status=0
python3 - "$results/first.xml" "$results/second.xml" "$second_version" "$first_version" \
  <<'EOF' || status=$?
import sys, xml.etree.ElementTree as ET
def results(path):
    try:
        cases = ET.parse(path).getroot().iter("testcase")
    except (OSError, ET.ParseError):
        return {}
    out = {}
    for case in cases:
        status = case.get("status", "run")
        if case.find("failure") is not None or status == "fail":
            out[case.get("name")] = "FAILED"
        elif case.find("skipped") is not None or status in ("notrun", "disabled"):
            out[case.get("name")] = "skipped"
        else:
            out[case.get("name")] = "passed"
    return out
first, second = results(sys.argv[1]), results(sys.argv[2])
names = list(first) + [n for n in second if n not in first]
width = max(map(len, names), default=10)
print(f"{'suite':<{width}}  {sys.argv[4]:<34}  {sys.argv[3]}")
for name in names:
    print(f"{name:<{width}}  {first.get(name, 'not run'):<34}  {second.get(name, 'not run')}")
# A suite skipped under the second Wine that ran under the first is a result missing, not a pass.
failed = [n for n in names if "FAILED" in (first.get(n), second.get(n))
          or (second.get(n) == "skipped" and first.get(n) == "passed")]
missing = not first or not second
sys.exit(1 if failed or missing else 0)
EOF
[ $status -eq 0 ] || say "a suite failed, or a Wine ran none: $results/first.log, $results/second.log"
exit $status
