#!/usr/bin/env bash
# vostik over real DirectDraw under Wine, run by CTest: full-screen at 32 bits, the fallback past a refused 32 to 24 and
# 16 bits, the windowed surface blitted into a window, and the failure when no depth is offered.
# Usage: run_vostik_wine.sh PATH_TO_vostik_probe.exe WINE_PREFIX
# Exit: 0 passed, 1 failed, 77 (skipped) when Wine, Xvfb, openbox, xdotool, ImageMagick or PIL is
# missing. Every wait polls for the state it needs, with a generous limit.
set -euo pipefail

probe=$(readlink -f "$1")
prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../xvfb_session.sh
. "$here/../xvfb_session.sh"
# shellcheck source=wine_desktop.sh
. "$here/wine_desktop.sh"
start_wine_test 1024x768x24 "$prefix" xdotool import convert flock
# The name decides the virtual desktop (800 x 600, see wine_desktop.sh).
cp "$probe" "$workdir/vostik_probe.exe"
fail() { echo "FAILED: $*"; exit 1; }

# Runs the probe with the arguments given; waits for its "open=" line, then sets $line.
start_probe() {
  wait_wine_desktop_gone || fail "cannot start the probe"
  (cd "$workdir" && exec "$WINE" vostik_probe.exe "$@") >"$workdir/probe.out" 2>"$workdir/probe.err" &
  test_pid=$!
  for _ in $(seq 600); do
    grep -q '^open=' "$workdir/probe.out" 2>/dev/null && break
    kill -0 "$test_pid" 2>/dev/null || break
    sleep 0.1
  done
  # Everything up to the "open=" line, without the carriage returns of Windows' text mode.
  tr -d '\r' <"$workdir/probe.out" >"$workdir/probe.txt"
  line=$(grep '^open=' "$workdir/probe.txt" || true)
  [ -n "$line" ] || { cat "$workdir/probe.out" "$workdir/probe.err"; fail "the probe ($*) never opened the display"; }
  echo "probe $*: $(tr '\n' ';' <"$workdir/probe.txt")"
}


# Polls the desktop for at most 30 s until the 640 x 480 area at $2,$3 passes `check_wine_screen.py $1`.
wait_quadrants() {
  local deadline=$((SECONDS + 30)) window
  while [ "$SECONDS" -lt "$deadline" ]; do
    window=$(wine_desktop_window)
    if capture_window "$window" "$workdir/desktop.png" &&
       convert "$workdir/desktop.png" -crop "640x480+$2+$3" +repage "$workdir/area.png" &&
       $python "$here/check_wine_screen.py" "$1" "$workdir/area.png" >"$workdir/check.txt"; then
      cat "$workdir/check.txt"
      return 0
    fi
    sleep 0.2
  done
  [ ! -f "$workdir/check.txt" ] || cat "$workdir/check.txt"
  return 1
}

# Ends the probe with Esc (read with GetAsyncKeyState, whatever has the focus); expects exit code 0.
end_probe() {
  xdotool windowactivate --sync "$(wine_desktop_window)" >/dev/null 2>&1 || true
  xdotool keydown Escape
  sleep 0.1
  xdotool keyup Escape
  wait_exit 30
  [ "$code" = "0" ] || { cat "$workdir/probe.out" "$workdir/probe.err"; fail "Esc: exit code $code, expected 0"; }
}

# Full-screen: the display is set to 640 x 480 at 32 bits and the flip chain shows the frame exactly.
start_probe fullscreen
case "$line" in "open=1 depth=32 "*) ;; *) fail "full-screen: $line, expected open=1 depth=32" ;; esac
grep -q '^mode 640x480x32: 00000000$' "$workdir/probe.txt" || fail "full-screen: 32 bits were not set first"
wait_quadrants quadrants32 0 0 || fail "full-screen at 32 bits does not show the frame exactly"
end_probe

# 32 bits refused: 24 bits are asked of DirectDraw next, and where it refuses them too (Wine does), 16.
start_probe fullscreen --refuse-depth 32
grep -q '^mode 640x480x32: refused by the test$' "$workdir/probe.txt" || fail "32 bits were not asked first"
grep -q '^mode 640x480x24: ' "$workdir/probe.txt" || fail "24 bits were not tried after 32"
if grep -q '^mode 640x480x24: 00000000$' "$workdir/probe.txt"; then
  [[ "$line" == "open=1 depth=24 "* ]] || fail "24 bits set, but: $line"
  wait_quadrants quadrants32 0 0 || fail "full-screen at 24 bits does not show the frame exactly"
else
  grep -q '^mode 640x480x16: 00000000$' "$workdir/probe.txt" || fail "16 bits were not set after 24 was refused"
  [[ "$line" == "open=1 depth=16 "* ]] || fail "16 bits set, but: $line"
  wait_quadrants quadrants16 0 0 || fail "full-screen at 16 bits does not show the frame in 5-6-5"
fi
end_probe

# No depth offered: the open fails after trying 32, 24 and 16, and the probe ends by itself.
start_probe fullscreen --refuse-depth 32 --refuse-depth 24 --refuse-depth 16
[[ "$line" == "open=0 "* ]] || fail "no depth offered, but: $line"
[ "$(grep -c '^mode 640x480x[0-9]*: refused by the test$' "$workdir/probe.txt")" = 3 ] || fail "not every depth was tried"
wait_exit 30
[ "$code" = "2" ] || fail "a failed open: exit code $code, expected 2"

# Windowed: an off-screen surface blitted through the clipper into a window whose client area is 640 x 480.
start_probe windowed
[[ "$line" == "open=1 depth=32 "* ]] || fail "windowed: $line, expected open=1 depth=32"
client=${line##*client=}
wait_quadrants quadrants32 "${client%,*}" "${client#*,}" || fail "the window's client area does not show the frame exactly"
end_probe
echo "full-screen at 32 bits, the fallback to 16, the failed open and the windowed blit all shown"
