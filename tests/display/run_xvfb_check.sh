#!/usr/bin/env bash
# Real-window display test, run by CTest: a private Xvfb with openbox, then display_xvfb_check for each mode and depth.
# Usage: run_xvfb_check.sh PATH_TO_display_xvfb_check
# Exit: 0 all passed, 1 a check failed, 77 (skipped) when Xvfb, openbox or ImageMagick is missing.
set -euo pipefail

checker=$1
for tool in Xvfb openbox import xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (tools/install-deps.sh test)"
    exit 77
  fi
done

workdir=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$workdir"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to descriptor 3.
# 1280 x 800 is wider than 4:3, so full-screen shows bars left and right.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$workdir/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$workdir/xvfb.log"; echo "Xvfb did not start"; exit 1; }
  sleep 0.1
done
[ -s "$workdir/display" ] || { echo "Xvfb gave no display number"; exit 1; }
export DISPLAY=":$(head -n1 "$workdir/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
echo "Xvfb on $DISPLAY"

# Full-screen windows need a window manager; wait until openbox has claimed the screen.
openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm_pid" 2>/dev/null || { cat "$workdir/openbox.log"; echo "openbox did not start"; exit 1; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || { echo "openbox is not running"; exit 1; }

status=0
for run in "fullscreen 32" "fullscreen 24" "fullscreen 16" "windowed 32" "windowed 24" "windowed 16" "windowed 15"; do
  # shellcheck disable=SC2086
  if ! "$checker" $run "$workdir/screen.rgb"; then
    echo "FAILED: $run"
    status=1
  fi
done
exit $status
