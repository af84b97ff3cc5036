#!/usr/bin/env bash
# The release's signature as a user's verifier sees it, with keys of a throwaway authority made
# here with openssl:
# - the signed program verifies against that authority (osslsigncode verify -CAfile): SHA-256,
#   the program name; with and without a password on the key, and a key in older encryption;
# - one byte changed in the payload, inside a section, and it no longer verifies;
# - its signature removed, it is the unsigned program byte for byte;
# - each bad key stops tools/release.sh before it builds anything, with one line naming the
#   problem, a non-zero exit and no program in the release folder, not even an earlier release's;
#   so does a password file or a time-stamping server named without a key; a time-stamping
#   server that doesn't answer stops the signing the same way.
#
#   signing_test.sh SOURCE_DIR PROGRAM PAYLOAD_ARCHIVE
#
# PROGRAM is a Windows program of the build that carries PAYLOAD_ARCHIVE; a stripped copy of it is
# signed, as the release's program is stripped. (A program with symbols ends off its file
# alignment, so the signature would first pad it, and without the signature it would keep that
# padding: tools/authenticode-sign.sh refuses it.)
set -euo pipefail

source_dir=$(realpath "$1")
payload=$(realpath "$3")
sign="$source_dir/tools/authenticode-sign.sh"
# shellcheck source=tests/release/signing_keys.sh
. "$source_dir/tests/release/signing_keys.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keys="$work/keys"
make_signing_keys "$keys"
program="$work/program.exe"
x86_64-w64-mingw32-strip -o "$program" "$2"

failures=0
fail() {
  printf 'FAIL: %s\n' "$*" >&2
  failures=$((failures + 1))
}
pass() { printf 'ok: %s\n' "$*"; }

verify() {  # PROGRAM: osslsigncode's verdict, its report in $work/verify.log
  osslsigncode verify -CAfile "$keys/ca.pem" -in "$1" >"$work/verify.log" 2>&1
}

# The good keys: signed, verified, the signature's attributes read back, removed again.
for case in "code-signing.p12 password.txt" "no-password.p12 -" "legacy.p12 password.txt"; do
  read -r key password <<<"$case"
  signed="$work/signed-$key.exe"
  password_file=$([ "$password" = - ] || echo "$keys/$password")
  if ! VELOMARK_SIGN_PKCS12="$keys/$key" VELOMARK_SIGN_PASSWORD_FILE="$password_file" \
    "$sign" "$program" "$signed" 2>"$work/sign.log"; then
    fail "$key: signing failed: $(cat "$work/sign.log")"
    continue
  fi
  if verify "$signed" && grep -q '^Signature verification: ok' "$work/verify.log"; then
    pass "$key: the signed program verifies against the authority"
  else
    fail "$key: the signed program does not verify:"
    cat "$work/verify.log" >&2
  fi
  grep -q '^Message digest algorithm *: SHA256' "$work/verify.log" || fail "$key: not SHA-256"
  grep -q 'Text description: Velomark Setup' "$work/verify.log" || fail "$key: no program name"
  grep -q 'Subject: /CN=Velomark Test code-signing' "$work/verify.log" ||
    fail "$key: not signed by the key's certificate"
  rm -f "$work/removed.exe"
  osslsigncode remove-signature -in "$signed" -out "$work/removed.exe" >/dev/null
  if cmp "$work/removed.exe" "$program"; then
    pass "$key: without its signature the program is the unsigned one byte for byte"
  else
    fail "$key: without its signature the program differs from the unsigned one"
  fi
done

# The unsigned program doesn't verify, nor does another authority's signature.
verify "$program" && fail "the unsigned program verifies"
signed="$work/signed-code-signing.p12.exe"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/other.key" -out "$work/other.pem" \
  -days 1 -subj "/CN=Another Authority" 2>/dev/null
if osslsigncode verify -CAfile "$work/other.pem" -in "$signed" >/dev/null 2>&1; then
  fail "the signed program verifies against an authority that didn't issue its certificate"
fi

# One byte of the payload changed: the payload archive is found in the program's bytes and the
# byte in its middle flipped.
offset=$(python3 - "$signed" "$payload" "$work/changed.exe" <<'PYTHON'
import sys
program, payload = (bytearray(open(name, "rb").read()) for name in sys.argv[1:3])
start = program.find(payload)
if start >= 0:
    program[start + len(payload) // 2] ^= 0x01
    open(sys.argv[3], "wb").write(program)
print(start + len(payload) // 2 if start >= 0 else -1)
PYTHON
)
if [ "$offset" -lt 0 ]; then
  fail "the payload archive is not in the program's bytes"
else
  cmp -s "$signed" "$work/changed.exe" && fail "the byte was not changed"
  if verify "$work/changed.exe"; then
    fail "the program verifies with a byte of its payload changed (offset $offset)"
  elif grep -q 'MISMATCH\|Signature verification: failed' "$work/verify.log"; then
    pass "with one byte of its payload changed (offset $offset) the program no longer verifies"
  else
    fail "verification failed for another reason than the digest:"
    cat "$work/verify.log" >&2
  fi
fi

# A time-stamping server that doesn't answer: the signing fails and writes nothing.
out="$work/timestamped.exe"
if VELOMARK_SIGN_PKCS12="$keys/no-password.p12" VELOMARK_SIGN_TIMESTAMP_URL=http://127.0.0.1:9/ \
  "$sign" "$program" "$out" 2>"$work/sign.log"; then
  fail "signing succeeded without its timestamp"
elif [ "$(wc -l <"$work/sign.log")" -ne 1 ] || ! grep -q 'no timestamp from' "$work/sign.log" ||
  [ -e "$out" ]; then
  fail "a time-stamping server that doesn't answer: $(cat "$work/sign.log")"
else
  pass "a time-stamping server that doesn't answer: $(cat "$work/sign.log")"
fi

# Bad keys, each given to the release itself: KEY|PASSWORD_FILE|what the message must name.
bad_cases=(
  "$keys/missing.p12|$keys/password.txt|does not exist"
  "$keys|$keys/password.txt|is not a file"
  "$keys/ca.cnf|$keys/password.txt|is not a PKCS#12 file"
  "$keys/code-signing.p12|$keys/wrong-password.txt|wrong password"
  "$keys/code-signing.p12||has a password"
  "$keys/code-signing.p12|$keys/missing.txt|password file $keys/missing.txt does not exist"
  "$keys/no-key.p12|$keys/password.txt|holds no private key"
  "$keys/server.p12|$keys/password.txt|can't sign code"
  "$keys/expired.p12|$keys/password.txt|expired on Jan  1 00:00:00 2021 GMT"
  "$work/unreadable/key.p12|$keys/password.txt|can't be read (permission denied)"
  "|$keys/password.txt|VELOMARK_SIGN_PASSWORD_FILE is set but VELOMARK_SIGN_PKCS12 names no"
)
# A key file its reader may not read. Root reads every file, so then the release runs as nobody
# for this case, which is why the file's folder (and no other) can be entered by anyone.
mkdir "$work/unreadable"
cp "$keys/code-signing.p12" "$work/unreadable/key.p12"
chmod 000 "$work/unreadable/key.p12"
as_reader=()
reader_scripts=$source_dir
if [ "$(id -u)" -eq 0 ]; then
  chmod 711 "$work"
  chmod 755 "$work/unreadable"
  as_reader=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  # The checkout may lie in a folder nobody can enter (a clone under a private mktemp folder, a
  # home folder): nobody runs copies of the scripts, which stop at the key before any build.
  mkdir -m 755 "$work/tools"
  cp "$source_dir/tools/release.sh" "$source_dir/tools/authenticode-sign.sh" "$work/tools/"
  chmod 755 "$work/tools/"*.sh
  reader_scripts=$work
fi
for case in "${bad_cases[@]}"; do
  IFS='|' read -r key password_file expected <<<"$case"
  # An earlier unsigned release stands in the release folder: a failed run must not leave it.
  dist="$work/dist"
  rm -rf "$dist"
  mkdir -p "$dist"
  cp "$program" "$dist/velomark-setup.exe"
  (cd "$dist" && sha256sum velomark-setup.exe >SHA256SUMS)
  chmod 777 "$dist"  # nobody, who runs one case, removes it too
  status=0
  reader=()
  scripts=$source_dir
  if [[ $key == "$work/unreadable/"* ]]; then
    reader=("${as_reader[@]}")
    scripts=$reader_scripts
  fi
  VELOMARK_SIGN_PKCS12="$key" VELOMARK_SIGN_PASSWORD_FILE="$password_file" \
    timeout 60 "${reader[@]}" "$scripts/tools/release.sh" "$dist" >"$work/release.out" \
    2>"$work/release.err" || status=$?
  message=$(cat "$work/release.err")
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
    fail "$expected: the release did not stop (exit status $status)"
  elif [ "$(wc -l <"$work/release.err")" -ne 1 ] || [[ $message != *"$expected"* ]]; then
    fail "$expected: the message is not one line naming the problem: $message"
  elif [ -e "$dist/velomark-setup.exe" ] || [ -e "$dist/SHA256SUMS" ]; then
    fail "$expected: the release folder has a program"
  else
    pass "$message"
  fi
done

# A time-stamping server named without a key: refused the same way.
dist="$work/dist"
mkdir -p "$dist"
cp "$program" "$dist/velomark-setup.exe"
status=0
VELOMARK_SIGN_PKCS12= VELOMARK_SIGN_TIMESTAMP_URL=http://127.0.0.1:9/ \
  timeout 60 "$source_dir/tools/release.sh" "$dist" >"$work/release.out" 2>"$work/release.err" ||
  status=$?
if [ "$status" -ne 0 ] && [ "$(wc -l <"$work/release.err")" -eq 1 ] &&
  grep -q 'VELOMARK_SIGN_TIMESTAMP_URL is set but' "$work/release.err"; then
  pass "$(cat "$work/release.err")"
else
  fail "a time-stamping server without a key: status $status, $(cat "$work/release.err")"
fi

if [ "$failures" -ne 0 ]; then
  printf '%d failures\n' "$failures" >&2
  exit 1
fi
