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

# Holds a key for about 100 ms, as a person's press. (The intro remembers a press until its next
# pass, however long that pass takes.)
press() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

# Starts the intro from the music's directory; waits until its launcher is shown and has the
# keyboard focus, and sets $launcher to its signature.
start_intro() {
  export SDL_DISKAUDIOFILE="$workdir/$1.f32"
  (cd "$music_dir" && exec "$intro") >"$workdir/$1.out" 2>&1 &
  intro_pid=$!
  wait_for_focused_window || { cat "$workdir/$1.out"; fail "no launcher window with the focus"; }
  launcher=$signature
}

# Waits for the intro to end (a hang: $hang_limit seconds); sets $code to its exit code, or to
# "hung". Runs in this shell, never in a $(...) subshell: only the shell that started the intro
# can collect its exit status (a subshell's wait races with this shell reaping the child).
_intro_gone() { ! kill -0 "$intro_pid" 2>/dev/null; }
wait_exit() {
  poll_until _intro_gone || { code=hung; return; }
  code=0
  wait "$intro_pid" || code=$?
  intro_pid=""
}

# The disk device has written at least 4.5 s of the music's sound (it writes silence before).
_music_heard() {
  /usr/bin/python3 "$here/check_intro_audio.py" "$workdir/run.f32" "$workdir/music.f32" 4.5 >/dev/null
}

ffmpeg -v error -i "$music_dir/tess.ogg" -t 3 -f f32le -ac 2 -ar 44100 "$workdir/music.f32"

# Run 1: start the intro, wait until it has played a few seconds of music and shows the swarm,
# end it with Esc.
start_intro run
press Return
wait_for_focused_window "$launcher" || { cat "$workdir/run.out"; fail "no intro window with the focus"; }
display=$window
poll_until _music_heard || true
# The audio output holds the music from its start, at the output rate.
/usr/bin/python3 "$here/check_intro_audio.py" "$workdir/run.f32" "$workdir/music.f32" 4.5 ||
  { cat "$workdir/run.out"; fail "the audio output is not the music"; }
# The screen shows the swarm in colour across the picture area.
poll_until swarm_shown || true
/usr/bin/python3 "$here/check_intro_screen.py" "$workdir/screen.png" || fail "the screen does not show the swarm"
kill -0 "$intro_pid" 2>/dev/null || { cat "$workdir/run.out"; fail "the intro ended by itself"; }
poll_until _focused "$display" || fail "the intro's window lost the focus"
press Escape
wait_exit
[ "$code" = "0" ] || { cat "$workdir/run.out"; fail "Esc during the run: exit code $code, expected 0"; }
echo "run ended with Esc: exit code 0"

# Run 2: Esc on the launcher ends the program with 1, and nothing is played.
start_intro cancel
press Escape
wait_exit
[ "$code" = "1" ] || { cat "$workdir/cancel.out"; fail "Esc on the launcher: exit code $code, expected 1"; }
/usr/bin/python3 "$here/check_intro_audio.py" "$workdir/cancel.f32" "$workdir/music.f32" 0 ||
  fail "sound was played although the launcher was cancelled"
echo "launcher cancelled: exit code 1, no audio"
