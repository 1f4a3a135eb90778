#!/usr/bin/env bash
# End-to-end test of the intro in a real X session, run by CTest: launcher, picture, music, Esc, exit codes.
# Usage: run_intro_e2e.sh PATH_TO_tessora DIRECTORY_WITH_tess.ogg
# Exit: 0 passed, 1 failed, 77 (skipped) when Xvfb, openbox, xdotool, ImageMagick or PIL is missing.
set -euo pipefail

intro=$(readlink -f "$1")
music_dir=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
for tool in xdotool import ffmpeg; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "skipped: python3-pil is not installed"; exit 77; }
# shellcheck source=../xvfb_session.sh
. "$here/../xvfb_session.sh"

open_intro_workspace 1280x800x24

export SDL_AUDIODRIVER=disk
fail() { echo "FAILED: $*"; exit 1; }

# Holds a key for about 100 ms, as a person's press.
press() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

# Starts the intro from the music's directory; waits for its launcher window to be shown.
start_intro() {
  export SDL_DISKAUDIOFILE="$workdir/$1.f32"
  (cd "$music_dir" && exec "$intro") >"$workdir/$1.out" 2>&1 &
  intro_pid=$!
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$intro_pid" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$intro_pid" 2>/dev/null || { cat "$workdir/$1.out"; fail "the intro ended before its launcher appeared"; }
    sleep 0.1
  done
  [ -n "$window" ] || fail "no launcher window"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  sleep 0.3
}

# Waits up to $1 seconds for the intro to end; sets $code to its exit code, or to "timeout".
# Runs in this shell, never in a $(...) subshell: only the shell that started the intro can
# collect its exit status (a subshell's wait races with this shell reaping the child).
wait_exit() {
  local deadline=$(( $(date +%s%N) + $1 * 1000000000 ))
  while kill -0 "$intro_pid" 2>/dev/null; do
    [ "$(date +%s%N)" -lt "$deadline" ] || { code=timeout; return; }
    sleep 0.05
  done
  code=0
  wait "$intro_pid" || code=$?
  intro_pid=""
}

# Run 1: start the intro, watch it for a few seconds, end it with Esc.
start_intro run
press Return
sleep 5
kill -0 "$intro_pid" 2>/dev/null || { cat "$workdir/run.out"; fail "the intro ended by itself"; }
import -window root "$workdir/screen.png"
press Escape
wait_exit 1
[ "$code" = "0" ] || { cat "$workdir/run.out"; fail "Esc during the run: exit code $code, expected 0 within a second"; }
echo "run ended with Esc: exit code 0"

# The screenshot shows the swarm in colour across the picture area.
/usr/bin/python3 "$here/check_intro_screen.py" "$workdir/screen.png" || fail "the screen does not show the swarm"

# The audio output holds the music from its start, at the output rate.
ffmpeg -v error -i "$music_dir/tess.ogg" -t 3 -f f32le -ac 2 -ar 44100 "$workdir/music.f32"
/usr/bin/python3 "$here/check_intro_audio.py" "$workdir/run.f32" "$workdir/music.f32" 4.5 || fail "the audio output is not the music"

# Run 2: Esc on the launcher ends the program with 1, and nothing is played.
start_intro cancel
press Escape
wait_exit 5
[ "$code" = "1" ] || { cat "$workdir/cancel.out"; fail "Esc on the launcher: exit code $code, expected 1"; }
/usr/bin/python3 "$here/check_intro_audio.py" "$workdir/cancel.f32" "$workdir/music.f32" 0 ||
  fail "sound was played although the launcher was cancelled"
echo "launcher cancelled: exit code 1, no audio"
