# lnkinfo's report of a shell link as Debian 12's lnkinfo (20181227) prints it. Later editions
# (20240423) print each backslash of a path twice; that is undone here, so that a test compares
# the link's own strings whichever edition reads them. Source it.
lnkinfo_report() {  # lnkinfo_report CODE_PAGE LINK
  local output status=0 edition
  output=$(lnkinfo -c "$1" "$2" 2>&1) || status=$?
  edition=$(lnkinfo -V 2>/dev/null | sed -n '1s/^lnkinfo \([0-9]*\).*/\1/p')
  if [ "${edition:-0}" -gt 20181227 ]; then output=${output//\\\\/\\}; fi
  printf '%s\n' "$output"
  return $status
}
