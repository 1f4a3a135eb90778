# A Wine session for the Windows programs' tests, on a private Xvfb; sourced by their scripts.
# After `start_wine_session WORKDIR`: DISPLAY names an Xvfb with openbox (tests/xvfb_session.sh),
# WINEPREFIX a 64-bit prefix (made once and kept in TESSORA_WINE_PREFIX, default
# ~/.cache/tessora/wine-prefix), a wineserver runs for the session, and WINE is the loader to put
# before a Windows program. A crash ends the program (no debugger waits for a key). The EXIT trap
# should call stop_wine_session. Returns 77 when Wine is not installed.
# shellcheck source=../xvfb_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../xvfb_session.sh"

wine_server=""

stop_wine_session() {
  if [ -n "$wine_server" ] && [ -n "${WINEPREFIX:-}" ]; then
    "$wine_server" -k 2>/dev/null || true
    "$wine_server" -w 2>/dev/null || true
  fi
  wine_server=""
  stop_xvfb_session
}

start_wine_session() {
  local workdir=$1 rc=0 started ended
  WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
  wine_server=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
  if [ ! -x "$WINE" ] || [ ! -x "$wine_server" ]; then
    echo "skipped: Wine is not installed (tools/install-deps.sh windows)"
    wine_server=""
    return 77
  fi
  start_xvfb_session "$workdir" || rc=$?
  [ "$rc" -eq 0 ] || return "$rc"
  export WINE
  export WINEPREFIX=${TESSORA_WINE_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tessora/wine-prefix}
  export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/.tessora-ready" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    started=$(date +%s%N)
    "$WINE" wineboot -i >"$workdir/wineboot.log" 2>&1 || { cat "$workdir/wineboot.log"; return 1; }
    # A crash ends the process with its exception code instead of waiting in winedbg.
    "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Debugger /t REG_SZ /d 'tessora-no-debugger.exe' /f >>"$workdir/wineboot.log" 2>&1
    "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Auto /t REG_SZ /d 1 /f >>"$workdir/wineboot.log" 2>&1
    "$wine_server" -w
    ended=$(date +%s%N)
    touch "$WINEPREFIX/.tessora-ready"
    echo "Wine prefix made in $(( (ended - started) / 1000000 )) ms: $WINEPREFIX"
  fi
  # One wineserver for the whole session: each program then starts in a fraction of a second.
  "$wine_server" -p
  "$WINE" cmd /c exit 0 >/dev/null 2>&1 || true
}
