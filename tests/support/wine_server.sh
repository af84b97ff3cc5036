# The Wine server of a test's own prefix, for scripts that start many Windows programs one after
# another: kept running between them, so that none of them waits for a new one to start. Source it.
# Also where the prefix keeps its temporary folder, which differs from one Wine to the next.

# The wineserver of the installed Wine: Debian's 64-bit one, or whichever the PATH names.
WINE_SERVER=/usr/lib/wine/wineserver64
[ -x "$WINE_SERVER" ] || WINE_SERVER=$(command -v wineserver)

# Once the prefix under STATE is made: the server its first program started is waited out, then
# one is started that stays.
keep_wine_server() {  # keep_wine_server STATE
  WINEPREFIX=$1/prefix "$WINE_SERVER" -w
  WINEPREFIX=$1/prefix "$WINE_SERVER" -p
}

# The server and every Wine process of the prefix under STATE ended.
end_wine_server() {  # end_wine_server STATE
  WINEPREFIX=$1/prefix timeout -k 5 30 "$WINE_SERVER" -k 2>/dev/null || true
}

# The temporary folder the prefix under STATE gives its programs, on the Unix side: Wine 8 keeps
# it in the user's folder, later Wines in AppData\Local.
wine_temporary_folder() {  # wine_temporary_folder WINE_RUN STATE
  local text
  text=$("$1" "$2" 'C:\windows\system32\cmd.exe' /c echo %TEMP% | tr -d '\r') || return 1
  case $text in
    [Cc]:\\*) ;;
    *)
      echo "the prefix's temporary folder is not on C: ($text)" >&2
      return 1
      ;;
  esac
  text=${text:3}
  echo "$2/prefix/drive_c/${text//\\//}"
}
