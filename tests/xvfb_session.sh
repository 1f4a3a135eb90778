# A private X server with a window manager, for the real-window tests; sourced by their scripts.
# After `start_xvfb_session WORKDIR [SIZE]`: DISPLAY names an Xvfb (default screen 1280x800x24) on which
# openbox runs; the EXIT trap stops both. Needs Xvfb, openbox and xprop; returns 77 when one is missing.
# Every wait polls for the state it needs, up to $hang_limit seconds; none sleeps a fixed time.

xvfb_pid=""
wm_pid=""

# How long a script waits for a state before calling it hung, in seconds. A loaded machine takes
# many times longer than an idle one for everything; only a hang takes this long.
hang_limit=120

# poll_until COMMAND...: runs COMMAND every tenth of a second until it succeeds (returns 0) or
# $hang_limit seconds have passed (returns 1).
poll_until() {
  local give_up=$((SECONDS + hang_limit))
  until "$@"; do
    [ "$SECONDS" -lt "$give_up" ] || return 1
    sleep 0.1
  done
}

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
  if ! poll_until _xvfb_named "$workdir"; then
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$workdir/xvfb.log"; echo "Xvfb did not start"; return 1; }
    echo "Xvfb gave no display number"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$workdir/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  echo "Xvfb on $DISPLAY"

  # Full-screen windows need a window manager; wait until openbox has claimed the screen.
  openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
  wm_pid=$!
  poll_until _wm_running && return 0
  kill -0 "$wm_pid" 2>/dev/null || { cat "$workdir/openbox.log"; echo "openbox did not start"; return 1; }
  echo "openbox is not running"
  return 1
}

# Conditions polled above; each ends the wait early (true) when its process has died.
_xvfb_named() { [ -s "$1/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; }
_wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || ! kill -0 "$wm_pid" 2>/dev/null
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

# The intro's visible top-level windows ($intro_pid), one id a line.
intro_windows() { xdotool search --onlyvisible --pid "$intro_pid" 2>/dev/null || true; }

# True when window $1 has the keyboard focus; asks the window manager to give it first.
_focused() {
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
  xdotool windowactivate "$1" 2>/dev/null || true
  return 1
}

# What tells one of the intro's windows from another: id, name and size. (X may give the display
# window the id the closed launcher had.)
window_signature() {
  echo "$1 $(xdotool getwindowname "$1" 2>/dev/null) $(xdotool getwindowgeometry "$1" 2>/dev/null | grep Geometry)"
}

# Waits until the intro shows a window whose signature is not $1 (any window when $1 is empty) and
# that window has the keyboard focus, so that keys sent now reach it; sets $window to its id and
# $signature to its signature. Every poll looks at the intro's windows afresh: a window that goes
# away (the closing launcher) or changes while the wait runs is not waited on. Returns 1 when the
# intro ended first or the wait hit the hang limit.
_new_focused_window() {
  local w
  kill -0 "$intro_pid" 2>/dev/null || return 0
  for w in $(intro_windows); do
    signature=$(window_signature "$w")
    if [ "$signature" != "${1:-}" ] && _focused "$w"; then window=$w; return 0; fi
  done
  return 1
}

wait_for_focused_window() {
  window=""
  signature=""
  poll_until _new_focused_window "${1:-}" || return 1
  [ -n "$window" ]
}

# True once the screen shows the running swarm (tests/driver/check_intro_screen.py on a screenshot
# kept as $workdir/screen.png): many frames have been presented by then. Needs ImageMagick and PIL.
_session_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
swarm_shown() {
  import -window root "$workdir/screen.png" 2>/dev/null &&
    /usr/bin/python3 "$_session_tests/driver/check_intro_screen.py" "$workdir/screen.png" >/dev/null
}
