# What Info-ZIP unzip reads of a member, as the independent check of installed files. Source it.

# Whether FILE holds exactly what unzip reads of MEMBER in ARCHIVE. Unzip must succeed: a member it
# can't read, or one missing from the archive, never passes for an empty or missing file.
#   same_as_unzip ARCHIVE MEMBER FILE
same_as_unzip() {
  local unzipped
  unzipped=$(mktemp) || return 1
  if unzip -p "$1" "$2" >"$unzipped" && cmp -s "$unzipped" "$3"; then
    rm -f "$unzipped"
    return 0
  fi
  rm -f "$unzipped"
  return 1
}
