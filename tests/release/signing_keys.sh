# shellcheck shell=bash
# Sourced: make_signing_keys DIR makes a throwaway certificate authority in DIR and PKCS#12 files
# it issued, for the signing tests:
#   ca.pem                 the authority's certificate, for osslsigncode verify -CAfile
#   code-signing.p12       a code-signing key and certificate; its password in password.txt
#   no-password.p12        the same with no password
#   legacy.p12             the same in the older encryption (RC2) of keys exported elsewhere
#   wrong-password.txt     a password that is not its
#   server.p12             a key whose certificate is for TLS servers, not for signing code
#   expired.p12            a code-signing certificate that expired in 2021
#   no-key.p12             a code-signing certificate without its key
# Every file is made with openssl here and now: no key is kept anywhere.
make_signing_keys() {
  local dir=$1
  mkdir -p "$dir/issued"
  : >"$dir/index.txt"
  echo 1000 >"$dir/serial"
  cat >"$dir/ca.cnf" <<CONFIG
[ca]
default_ca = throwaway
[throwaway]
database = $dir/index.txt
new_certs_dir = $dir/issued
serial = $dir/serial
default_md = sha256
default_days = 30
policy = any_name
unique_subject = no
[any_name]
commonName = supplied
[authority]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[code_signing]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
authorityKeyIdentifier = keyid
[server]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
authorityKeyIdentifier = keyid
CONFIG
  local quiet=(-batch -notext -config "$dir/ca.cnf")
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/ca.key" -out "$dir/ca.pem" -days 30 \
    -subj "/CN=Velomark Test Authority" -config "$dir/ca.cnf" -extensions authority 2>/dev/null
  # issue NAME EXTENSIONS [openssl ca date options]: NAME.key and NAME.pem
  issue() {
    local name=$1 extensions=$2
    shift 2
    openssl req -newkey rsa:2048 -nodes -keyout "$dir/$name.key" -out "$dir/$name.csr" \
      -subj "/CN=Velomark Test $name" 2>/dev/null
    openssl ca "${quiet[@]}" -cert "$dir/ca.pem" -keyfile "$dir/ca.key" -in "$dir/$name.csr" \
      -out "$dir/$name.pem" -extensions "$extensions" "$@" 2>/dev/null
  }
  issue code-signing code_signing
  issue server server
  issue expired code_signing -startdate 20200101000000Z -enddate 20210101000000Z
  printf 'correct horse battery\n' >"$dir/password.txt"
  printf 'wrong horse battery\n' >"$dir/wrong-password.txt"
  local pkcs12=(openssl pkcs12 -export -passout "file:$dir/password.txt")
  "${pkcs12[@]}" -inkey "$dir/code-signing.key" -in "$dir/code-signing.pem" \
    -out "$dir/code-signing.p12"
  "${pkcs12[@]}" -legacy -inkey "$dir/code-signing.key" -in "$dir/code-signing.pem" \
    -out "$dir/legacy.p12"
  "${pkcs12[@]}" -inkey "$dir/server.key" -in "$dir/server.pem" -out "$dir/server.p12"
  "${pkcs12[@]}" -inkey "$dir/expired.key" -in "$dir/expired.pem" -out "$dir/expired.p12"
  "${pkcs12[@]}" -nokeys -in "$dir/code-signing.pem" -out "$dir/no-key.p12"
  openssl pkcs12 -export -passout pass: -inkey "$dir/code-signing.key" \
    -in "$dir/code-signing.pem" -out "$dir/no-password.p12"
}
