#!/usr/bin/env bash
# The Windows intro's own window under Wine, run by CTest: on a screen that cannot switch to 640x480
# (Xvfb at 1280x1024), a full-screen start falls back to a window, and the launcher and that window
# carry the program's name 'tessora' and its icon, and the window shows the picture until Esc.
# Usage: run_intro_window_wine.sh PATH_TO_tessora.exe PATH_TO_tess.ogg WINE_PREFIX
# Exit: 0 passed, 1 failed, 77 (skipped) when Wine, Xvfb, openbox, xdotool, xprop, ImageMagick or
# PIL is missing. Every wait polls for the state it needs, with a generous limit. Prints what it
# measured: exit code, titles, icon sizes, coloured pixels in the window, seconds to the picture.
#
# Why this is its own script: the other Wine scripts run on Wine's virtual desktop, inside which
# the program's windows are no X windows, so the window manager never sees their names or icons.
# Here the program runs on the X screen itself: a copy named tessora-on-screen.exe, which the
# prefix sends to a desktop without a size (Wine's AppDefaults), that is, onto the root window.
set -euo pipefail

intro=$(readlink -f "$1")
music=$(readlink -f "$2")
prefix=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../xvfb_session.sh
. "$here/../xvfb_session.sh"
# shellcheck source=wine_desktop.sh
. "$here/wine_desktop.sh"
start_wine_test 1280x1024x24 "$prefix" xdotool xprop import
fail() { echo "FAILED: $*"; [ -f "$workdir/intro.out" ] && tr -d '\r' <"$workdir/intro.out"; exit 1; }

# The copy's desktop "Screen" has no size in Explorer\Desktops: Wine puts its windows on the X screen.
exe=tessora-on-screen.exe
"$WINE" reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe\\Explorer" /v Desktop /d Screen /f >/dev/null
copy_program "$intro" "$workdir/$exe"
cp "$music" "$workdir/tess.ogg"
# No sound server: waveOut finds no device and the intro plays silently on its own clock.
export PULSE_SERVER=unix:$workdir/no-server

press() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

# The visible X window named exactly 'tessora' whose width is $1 (empty when there is none).
named_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^tessora$' 2>/dev/null); do
    if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: $1x"; then echo "$w"; return; fi
  done
}

# "WIDTHxHEIGHT OPAQUE" of window $1's _NET_WM_ICON (its first image), or "none".
icon_of() {
  xprop -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null | $python -c '
import sys
text = sys.stdin.read()
values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()] if "=" in text else []
if len(values) < 2 or values[0] * values[1] + 2 > len(values):
    print("none")
else:
    w, h = values[0], values[1]
    opaque = sum(1 for v in values[2:2 + w * h] if v >> 24)
    print(f"{w}x{h} {opaque}")
'
}

# The launcher: the program's template has no caption of its own; it gets the name and the icon.
started=$SECONDS
(cd "$workdir" && exec "$WINE" "./$exe") >"$workdir/intro.out" 2>&1 &
test_pid=$!
# The launcher's width depends on its font; it is the one 'tessora' window narrower than 640.
_launcher() {
  local w
  window=""
  for w in $(xdotool search --onlyvisible --name '^tessora$' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 640x' || { window=$w; return 0; }
  done
  ! kill -0 "$test_pid" 2>/dev/null
}
poll_until _launcher && [ -n "$window" ] || fail "no launcher window titled 'tessora'"
launcher_icon=$(icon_of "$window")
echo "launcher: title '$(xdotool getwindowname "$window")', icon $launcher_icon"
[ "$launcher_icon" != none ] || fail "the launcher has no icon"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
press Return

# The display's window: full-screen was asked for (no --windowed), the screen cannot take 640x480.
# The full-screen attempt makes a window of that size too and closes it before falling back, so
# the window is read only once it has stayed a second (every read may meet a closed window).
_settled_window() {
  window=$(named_window 640)
  [ -n "$window" ] || { ! kill -0 "$test_pid" 2>/dev/null; return; }
  sleep 1
  title=$(xdotool getwindowname "$window" 2>/dev/null) || { window=""; return 1; }
  wm_name=$(xprop -id "$window" WM_NAME 2>/dev/null | sed 's/^[^=]*= //') || { window=""; return 1; }
  window_icon=$(icon_of "$window")
  xdotool getwindowgeometry "$window" >/dev/null 2>&1 || { window=""; return 1; }
}
poll_until _settled_window && [ -n "$window" ] ||
  fail "no 640-pixel window titled 'tessora' (the intro's window)"
echo "the intro's window: title '$title' (WM_NAME $wm_name), icon $window_icon"
[ "$title" = tessora ] || fail "the intro's window is titled '$title'"
[ "$window_icon" != none ] || fail "the intro's window has no icon"

# The picture: a 640x480 capture of the window's client area, as check_wine_screen.py describes it.
_picture() {
  local geometry x y
  geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null) || return 1
  x=$(sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1/p' <<<"$geometry")
  y=$(sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\2/p' <<<"$geometry")
  timeout 20 import -window root -crop "640x480+$x+$y" +repage "$workdir/window.png" 2>/dev/null &&
    $python "$here/check_wine_screen.py" picture "$workdir/window.png" >"$workdir/picture.check" ||
    ! kill -0 "$test_pid" 2>/dev/null
}
poll_until _picture && kill -0 "$test_pid" 2>/dev/null || fail "no picture in the intro's window"
shown=$((SECONDS - started))
coloured=$($python -c '
import sys
from PIL import Image
px = Image.open(sys.argv[1]).convert("RGB").getdata()
print(sum(1 for r, g, b in px if max(r, g, b) - min(r, g, b) > 24))
' "$workdir/window.png")
echo "the picture, $shown s after the start: $(cat "$workdir/picture.check"); $coloured coloured pixels of 307200"
[ "$coloured" -gt 10000 ] || fail "only $coloured coloured pixels in the window"

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
press Escape
wait_exit 30
grep -q 'full-screen could not be opened; the intro runs in a window' "$workdir/intro.out" ||
  fail "tessora.exe did not say that it runs in a window"
echo "it said: $(tr -d '\r' <"$workdir/intro.out" | grep 'runs in a window')"
[ "$code" = 0 ] || fail "Esc: exit code $code, expected 0"
echo "Esc: exit code 0, $((SECONDS - started)) s after the start"
