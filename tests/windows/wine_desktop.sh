# A Wine prefix with virtual desktops for the tests that drive Windows programs on screen; sourced by the run_*_wine.sh scripts after xvfb_session.sh.
# `start_wine_session PREFIX` makes PREFIX once (64-bit, about 30 s; later calls reuse it, as they
# do a prefix that another script made) and gives it, once,
#   - the virtual desktop "Default" of 640x480 (registry Explorer\Desktop; `explorer /desktop` would
#     lose the program's exit code), and "Wide" of 800x600 for vostik_probe.exe, whose windowed test
#     needs room for a window frame around a 640x480 client area;
#   - a crash debugger that does not exist, so that a crash ends the process instead of hanging;
# then starts a persistent wineserver on the current DISPLAY (a cold first window takes seconds) and
# exports WINEPREFIX, WINEDEBUG and WINE (the loader). `stop_wine_session` ends that wineserver and
# every Wine process of the prefix. Returns 77 when Wine is not installed.
# Several scripts may share one PREFIX, one at a time (CTest: RESOURCE_LOCK wine_prefix).

wine_server=""

start_wine_session() {
  local prefix=$1
  WINE=$(command -v wine64 || command -v wine || true)
  [ -n "$WINE" ] || { [ -x /usr/lib/wine/wine64 ] && WINE=/usr/lib/wine/wine64; }
  [ -n "$WINE" ] || { echo "skipped: Wine is not installed (tools/install-deps.sh windows)"; return 77; }
  wine_server=$(dirname "$(readlink -f "$WINE")")/wineserver
  [ -x "$wine_server" ] || wine_server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  export WINE WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64
  # No Mono or Gecko installers, no desktop menu entries.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      rm -rf "$prefix"
      local started=$SECONDS
      "$WINE" wineboot -i >/dev/null 2>&1
      "$wine_server" -w
      echo "Wine prefix made in $((SECONDS - started)) s"
    fi
    # The settings these tests need, once per prefix (also in a prefix that another script made).
    if [ ! -f "$prefix/.tessora-desktops" ]; then
      local key='HKCU\Software\Wine\Explorer'
      "$WINE" reg add "$key" /v Desktop /d Default /f >/dev/null
      "$WINE" reg add "$key\\Desktops" /v Default /d 640x480 /f >/dev/null
      "$WINE" reg add "$key\\Desktops" /v Wide /d 800x600 /f >/dev/null
      "$WINE" reg add 'HKCU\Software\Wine\AppDefaults\vostik_probe.exe\Explorer' /v Desktop /d Wide /f >/dev/null
      local debugger='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
      "$WINE" reg add "$debugger" /v Debugger /d no-such-debugger.exe /f >/dev/null
      "$WINE" reg add "$debugger" /v Auto /d 1 /f >/dev/null
      "$wine_server" -w
      touch "$prefix/.tessora-desktops"
    fi
  ) 9>"$prefix.lock"
  "$wine_server" -k 2>/dev/null || true
  "$wine_server" -w 2>/dev/null || true
  "$wine_server" -p
}

stop_wine_session() {
  [ -n "$wine_server" ] || return 0
  "$wine_server" -k 2>/dev/null || true
  "$wine_server" -w 2>/dev/null || true
  wine_server=""
}

# The X window of Wine's virtual desktop (empty until Wine has made it).
wine_desktop_window() {
  xdotool search --name ' - Wine desktop$' 2>/dev/null | head -n1 || true
}

# Waits up to 60 s until the previous program's virtual desktop has gone: a program started while
# Wine's desktop process is ending finds no display driver (no windows, no DirectDraw).
wait_wine_desktop_gone() {
  local deadline=$((SECONDS + 60))
  while [ -n "$(wine_desktop_window)" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "Wine's desktop from the previous run does not go away"; return 1; }
    sleep 0.1
  done
}

# Captures X window $1 into the file $2; false when that fails or takes more than 20 s (a window
# being destroyed can leave the capture waiting).
capture_window() {
  [ -n "$1" ] && timeout 20 import -window "$1" "$2" 2>/dev/null
}

# The common start of a script that drives a Windows program on screen:
# `start_wine_test SCREEN PREFIX TOOL...` exits with 77 (skipped) when a TOOL or PIL is missing,
# makes $workdir (a temporary folder), sets $python (Debian's, which has PIL), starts Xvfb of
# SCREEN (e.g. 1024x768x24) with its window manager and the Wine session of PREFIX, and ends them
# at exit, with the program whose process id the script keeps in $test_pid. Exits with their
# status when either cannot start.
start_wine_test() {
  local screen=$1 prefix=$2 tool rc
  shift 2
  python=/usr/bin/python3
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
  done
  $python -c 'import PIL' 2>/dev/null || { echo "skipped: python3-pil is not installed"; exit 77; }
  workdir=$(mktemp -d)
  test_pid=""
  trap _end_wine_test EXIT
  rc=0
  start_xvfb_session "$workdir" "$screen" || rc=$?
  [ "$rc" -eq 0 ] || exit "$rc"
  start_wine_session "$prefix" || rc=$?
  [ "$rc" -eq 0 ] || exit "$rc"
}

# copy_program EXE DEST: copies a Windows program to DEST (a file name) with the DLLs beside it,
# which it loads from its own folder (the music decoders), as the zip hands them out.
copy_program() {
  local dll
  cp "$1" "$2"
  for dll in "$(dirname "$1")"/*.dll; do
    [ -e "$dll" ] && cp "$dll" "$(dirname "$2")/"
  done
  return 0
}

# Waits up to $1 seconds for the program whose process id is in $test_pid to end; sets $code to its
# exit code, or to "timeout" (the program is then left running, and ended at exit).
wait_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$test_pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { code=timeout; return; }
    sleep 0.05
  done
  code=0
  wait "$test_pid" || code=$?
  test_pid=""
}

_end_wine_test() {
  if [ -n "$test_pid" ]; then kill "$test_pid" 2>/dev/null || true; fi
  stop_wine_session
  stop_xvfb_session
  rm -rf "$workdir"
}
