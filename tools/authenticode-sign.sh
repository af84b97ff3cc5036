#!/usr/bin/env bash
# Signs a Windows program with Authenticode through osslsigncode: SHA-256, the program name
# "Velomark Setup", the key and certificate of a PKCS#12 file.
#
#   authenticode-sign.sh --check           checks the key file and its certificate, signs nothing
#   authenticode-sign.sh UNSIGNED SIGNED   checks them, then writes SIGNED
#
#   VELOMARK_SIGN_PKCS12          the PKCS#12 file with the code-signing key and its certificate
#   VELOMARK_SIGN_PASSWORD_FILE   the file holding its password (its first line); unset: none
#   VELOMARK_SIGN_TIMESTAMP_URL   an RFC 3161 time-stamping server to ask, when set
#
# The key and certificate are checked before anything is built or signed, so that a release
# stops at once on a bad key: the file can't be read, the password is wrong, the certificate is
# not for signing code, has expired or is not valid yet. Each problem is one line on standard
# error and exit status 1; SIGNED is then not written.
set -euo pipefail

fail() {
  printf 'release: %s\n' "$*" >&2
  exit 1
}

key=${VELOMARK_SIGN_PKCS12:-}
password_file=${VELOMARK_SIGN_PASSWORD_FILE:-}
[ -n "$key" ] || fail "VELOMARK_SIGN_PKCS12 names no signing key file"

# A file that exists, is a file and can be read: DESCRIPTION names it in the message.
readable_file() {  # PATH DESCRIPTION
  [ -e "$1" ] || fail "the $2 $1 does not exist"
  [ -f "$1" ] || fail "the $2 $1 is not a file"
  { : <"$1"; } 2>/dev/null || fail "the $2 $1 can't be read (permission denied)"
}
readable_file "$key" "signing key file"
password_option=(-passin pass:)
if [ -n "$password_file" ]; then
  readable_file "$password_file" "password file"
  password_option=(-passin "file:$password_file")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# openssl pkcs12 ARGUMENT... on the key file; the legacy algorithms of older PKCS#12 files (RC2,
# which OpenSSL 3 leaves out) are allowed when it says they are needed. Its messages go to
# $work/openssl.log.
read_pkcs12() {
  openssl pkcs12 -in "$key" "${password_option[@]}" "$@" 2>"$work/openssl.log" && return
  grep -q 'unsupported' "$work/openssl.log" &&
    openssl pkcs12 -legacy -in "$key" "${password_option[@]}" "$@" 2>"$work/openssl.log"
}
if ! read_pkcs12 -nokeys -clcerts -out "$work/certificate.pem"; then
  if grep -q 'invalid password' "$work/openssl.log"; then
    [ -n "$password_file" ] ||
      fail "the signing key file $key has a password: name its file in VELOMARK_SIGN_PASSWORD_FILE"
    fail "wrong password for the signing key file $key"
  fi
  fail "the signing key file $key is not a PKCS#12 file that can be read"
fi
# The private key goes through the pipe only, never to a file; grep reads all of it, so that
# openssl is never cut off.
if ! read_pkcs12 -nocerts -nodes | grep 'BEGIN.*PRIVATE KEY' >/dev/null; then
  fail "the signing key file $key holds no private key"
fi
grep -q 'BEGIN CERTIFICATE' "$work/certificate.pem" ||
  fail "the signing key file $key holds no certificate for its key"

certificate() { openssl x509 -in "$work/certificate.pem" -noout "$@"; }
subject=$(certificate -subject -nameopt oneline)
subject=${subject#subject=}
usage=$(certificate -ext extendedKeyUsage,keyUsage 2>/dev/null || true)
if ! grep -q 'Code Signing' <<<"$usage"; then
  fail "the certificate of $subject can't sign code: it has no code-signing purpose (extended key usage)"
fi
if grep -q 'Key Usage:' <<<"$(grep -v 'Extended' <<<"$usage")" &&
  ! grep -q 'Digital Signature' <<<"$usage"; then
  fail "the certificate of $subject can't sign code: its key usage has no digital signature"
fi
if ! certificate -checkend 0 >/dev/null; then
  fail "the certificate of $subject expired on $(certificate -enddate | cut -d= -f2)"
fi
not_before=$(certificate -startdate | cut -d= -f2)
if [ "$(date -u -d "$not_before" +%s)" -gt "$(date -u +%s)" ]; then
  fail "the certificate of $subject is not valid before $not_before"
fi

[ "${1:-}" = "--check" ] && exit 0
[ $# -eq 2 ] || fail "usage: authenticode-sign.sh --check | UNSIGNED SIGNED"
unsigned=$1
signed=$2

sign=(osslsigncode sign -pkcs12 "$key" -h sha256 -n "Velomark Setup")
if [ -n "$password_file" ]; then
  # osslsigncode reads the whole file; openssl, above, its first line: the same password.
  head -n 1 "$password_file" | tr -d '\n' >"$work/password"
  sign+=(-readpass "$work/password")
fi
if [ -n "${VELOMARK_SIGN_TIMESTAMP_URL:-}" ]; then
  sign+=(-ts "$VELOMARK_SIGN_TIMESTAMP_URL")
fi
rm -f "$signed"
if ! "${sign[@]}" -in "$unsigned" -out "$work/signed.exe" >"$work/osslsigncode.log" 2>&1; then
  # Its first message that says more than "Failed" or where it connects.
  detail=$(grep -v -x -e '' -e 'Failed' -e 'Connecting to .*' "$work/osslsigncode.log" | head -n 1)
  if [ -n "${VELOMARK_SIGN_TIMESTAMP_URL:-}" ] &&
    grep -qi 'timestamping failed' "$work/osslsigncode.log"; then
    fail "no timestamp from $VELOMARK_SIGN_TIMESTAMP_URL: $detail"
  fi
  fail "osslsigncode could not sign $unsigned: $detail"
fi
# The signature is the certificate table at the end and the header fields that point to it:
# removed again, it must leave the unsigned program exactly.
osslsigncode remove-signature -in "$work/signed.exe" -out "$work/removed.exe" >/dev/null 2>&1 ||
  fail "osslsigncode could not read back the signature it wrote"
cmp -s "$work/removed.exe" "$unsigned" ||
  fail "the signed program is not the unsigned one with a signature added"
mv "$work/signed.exe" "$signed"
