#!/usr/bin/env bash
# How the intro stops from outside, in a real X session, run by CTest: Ctrl-C at the launcher and
# during the run, the window manager's close on a windowed run and on a full-screen one.
# Usage: run_intro_stops.sh PATH_TO_tessora DIRECTORY_WITH_tess.ogg PATH_TO_with_default_signals
# Exit: 0 passed, 1 failed, 77 (skipped) when Xvfb, openbox or xdotool is missing.
# The time from each signal or close to the process being gone is printed, never judged.
set -euo pipefail

intro=$(readlink -f "$1")
music_dir=$(readlink -f "$2")
default_signals=$(readlink -f "$3")
here=$(cd "$(dirname "$0")" && pwd)
command -v xdotool >/dev/null 2>&1 || { echo "skipped: xdotool is not installed"; exit 77; }
# shellcheck source=../xvfb_session.sh
. "$here/../xvfb_session.sh"

open_intro_workspace 1280x800x24

export SDL_AUDIODRIVER=disk
fail() { echo "FAILED: $*"; exit 1; }

# Starts the intro with the given options from the music's directory, in the background; a
# non-interactive shell starts it with Ctrl-C ignored, which the intro keeps, so it is started
# through with-default-signals, as a terminal's foreground job would be. Waits until it shows a
# window that has the keyboard focus.
start_intro() {
  local name=$1
  shift
  export SDL_DISKAUDIOFILE="$workdir/$name.f32"
  (cd "$music_dir" && exec "$default_signals" "$intro" "$@") >"$workdir/$name.out" 2>&1 &
  intro_pid=$!
  wait_for_focused_window || { cat "$workdir/$name.out"; fail "$name: no window with the focus"; }
}

_intro_gone() { ! kill -0 "$intro_pid" 2>/dev/null; }
# Waits for the intro to end; sets $code to its exit code (or "hung") and $took to the seconds
# from $1 (a date +%s.%N stamp) to the end.
wait_exit() {
  poll_until _intro_gone || { code=hung; return; }
  took=$(awk -v from="$1" -v to="$(date +%s.%N)" 'BEGIN { printf "%.2f", to - from }')
  code=0
  wait "$intro_pid" || code=$?
  intro_pid=""
}

# The disk audio file has grown by at least one second of sound past $1 bytes.
_audio_past() { [ "$(stat -c %s "$2" 2>/dev/null || echo 0)" -ge $(($1 + 44100 * 8)) ]; }

# expect NAME CODE: the intro ended with CODE.
expect() {
  [ "$code" = "$2" ] || { cat "$workdir/$1.out"; fail "$1: exit code $code, expected $2"; }
  echo "$1: exit code $code, gone ${took} s after the request"
}

# 1. Ctrl-C at the launcher cancels it.
start_intro launcher-sigint
stamp=$(date +%s.%N); kill -INT "$intro_pid"; wait_exit "$stamp"
expect launcher-sigint 1

# 2. Ctrl-C and SIGTERM during a full-screen run end it as Esc does, with the interrupt's code.
for sig in INT TERM; do
  start_intro "run-sig$sig" --no-launcher
  stamp=$(date +%s.%N); kill "-$sig" "$intro_pid"; wait_exit "$stamp"
  expect "run-sig$sig" 130
done

# 3. The window manager's close (Alt+F4) ends a windowed run, as Esc does.
start_intro windowed-close --windowed --no-launcher
stamp=$(date +%s.%N); xdotool key --clearmodifiers alt+F4; wait_exit "$stamp"
expect windowed-close 0

# 4. A full-screen run has no close button: the close request is ignored, the run goes on (one more
# second of its music played), and only then does Ctrl-C end it.
start_intro fullscreen-close --no-launcher
xdotool key --clearmodifiers alt+F4
audio="$workdir/fullscreen-close.f32"
heard=$(stat -c %s "$audio" 2>/dev/null || echo 0)
poll_until _audio_past "$heard" "$audio" || fail "fullscreen-close: the run stopped playing"
kill -0 "$intro_pid" 2>/dev/null || { cat "$workdir/fullscreen-close.out"; fail "fullscreen-close: the close request ended a full-screen run"; }
stamp=$(date +%s.%N); kill -INT "$intro_pid"; wait_exit "$stamp"
expect fullscreen-close 130
