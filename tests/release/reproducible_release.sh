#!/usr/bin/env bash
# Two releases of the current commit, made as two people would make them: two clones in folders
# of different names and depths, one after the other, under different time zones, locales and
# umasks, with every processor and with one. The second is signed, with a key of a throwaway
# authority. They must give the same program: the second, its signature verified and then
# removed, is the first byte for byte. Run by CI (.ci/run).
#
#   reproducible_release.sh
set -euo pipefail

root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
# shellcheck source=tests/release/signing_keys.sh
. "$root/tests/release/signing_keys.sh"
say() { printf 'reproducible release: %s\n' "$*" >&2; }

work=$(mktemp -d /tmp/velomark-rebuild.XXXXXX)
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$root" rev-parse HEAD)
first="$work/velomark"
second="$work/somewhere/much/deeper/velomark-rebuilt"
for clone in "$first" "$second"; do
  git clone -q --no-hardlinks "$root" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
done

# The second build's locale, Chinese, made from Debian's locale sources when the system lacks it.
export LOCPATH="$work/locales"
mkdir -p "$LOCPATH"
localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" 2>/dev/null || [ -e "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ]
make_signing_keys "$work/keys"

started=$SECONDS
say "first release in $first (UTC, C.UTF-8, umask 022, $(nproc) processors)"
(cd "$first" && umask 022 && TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8 ./dev release)
# On one processor, too: the link-time optimisation then splits its work among fewer jobs.
say "second release in $second (UTC+8, zh_CN.UTF-8, umask 077, one processor, signed)"
(cd "$second" && umask 077 && TZ=CST-8 LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8 \
  VELOMARK_SIGN_PKCS12="$work/keys/code-signing.p12" \
  VELOMARK_SIGN_PASSWORD_FILE="$work/keys/password.txt" taskset -c 0 ./dev release)
say "both made in $((SECONDS - started)) s"

status=0
(cd "$first/dist" && sha256sum -c --quiet SHA256SUMS) || status=1
(cd "$second/dist" && sha256sum -c --quiet SHA256SUMS) || status=1
if ! osslsigncode verify -CAfile "$work/keys/ca.pem" -in "$second/dist/velomark-setup.exe" \
  >"$work/verify.log" 2>&1; then
  cat "$work/verify.log" >&2
  say "the signed release does not verify"
  status=1
fi
osslsigncode remove-signature -in "$second/dist/velomark-setup.exe" -out "$work/unsigned.exe" \
  >/dev/null
if cmp "$first/dist/velomark-setup.exe" "$work/unsigned.exe"; then
  say "the two programs are the same bytes: $(sha256sum <"$work/unsigned.exe" | cut -d' ' -f1)"
else
  say "the two programs differ"
  status=1
fi
# The static archives hold no dates, owners or modes (ar D): each member is listed as
# "rw-r--r-- 0/0 SIZE Jan  1 00:00 1970 NAME". Their link-time-optimised objects are not compared
# across the two folders: GCC 12 streams the name of each object's source file into its
# intermediate code as given, unmapped, and the link leaves it out of the program.
archives=0
while IFS= read -r archive; do
  for build in "$first/build-dist" "$second/build-dist"; do
    archives=$((archives + 1))
    if LC_ALL=C TZ=UTC ar tv "$build/$archive" | grep -v -q '^rw-r--r-- 0/0 .* Jan  1 00:00 1970 '; then
      say "the static archive $build/$archive holds dates or owners:"
      LC_ALL=C TZ=UTC ar tv "$build/$archive" | head -n 3 >&2
      status=1
    fi
  done
done < <(cd "$first/build-dist" && find . -name '*.a' | LC_ALL=C sort)
[ "$archives" -gt 0 ] || { say "no static archives to check"; status=1; }
[ $status -eq 0 ] && say "the $archives static archives of the two builds hold no dates or owners"
exit $status
