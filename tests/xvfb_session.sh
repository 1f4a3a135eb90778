# A private X server with a window manager, for the real-window tests; sourced by their scripts.
# After `start_xvfb_session WORKDIR [SIZE]`: DISPLAY names an Xvfb (default screen 1280x800x24) on which
# openbox runs; the EXIT trap stops both. Needs Xvfb, openbox and xprop; returns 77 when one is missing.

xvfb_pid=""
wm_pid=""

stop_xvfb_session() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  wm_pid=""
  xvfb_pid=""
}

start_xvfb_session() {
  local workdir=$1 size=${2:-1280x800x24} tool
  for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed (tools/install-deps.sh test)"
      return 77
    fi
  done
  # Xvfb picks a free display number itself and writes it to descriptor 3.
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$workdir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$workdir/xvfb.log"; echo "Xvfb did not start"; return 1; }
    sleep 0.1
  done
  [ -s "$workdir/display" ] || { echo "Xvfb gave no display number"; return 1; }
  export DISPLAY=":$(head -n1 "$workdir/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  echo "Xvfb on $DISPLAY"

  # Full-screen windows need a window manager; wait until openbox has claimed the screen.
  openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm_pid" 2>/dev/null || { cat "$workdir/openbox.log"; echo "openbox did not start"; return 1; }
    sleep 0.1
  done
  echo "openbox is not running"
  return 1
}

# For scripts that run the intro: makes $workdir, starts the session on it, and on exit ends the
# intro whose pid is in $intro_pid (if any), the session, and removes $workdir. Exits with the
# session's code (77: skipped) when it cannot start.
open_intro_workspace() {
  workdir=$(mktemp -d)
  intro_pid=""
  trap 'if [ -n "$intro_pid" ]; then kill "$intro_pid" 2>/dev/null || true; fi; stop_xvfb_session; rm -rf "$workdir"' EXIT
  local rc=0
  start_xvfb_session "$workdir" "${1:-1280x800x24}" || rc=$?
  [ "$rc" -eq 0 ] || exit "$rc"
}
