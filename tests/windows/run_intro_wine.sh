#!/usr/bin/env bash
# The Windows intro under Wine, run by CTest: the launcher dialog, Enter, the picture in colour, Esc (exit 0), the music
# as a PulseAudio null sink heard it, Esc at the launcher (exit 1, DirectDraw never loaded), and a run with no sound server.
# With the Win32 adapters' test program as a fourth argument, also its waveOut test on that sound server (where
# the device exists, so the test may not skip): the position the spectrum follows.
# Usage: run_intro_wine.sh PATH_TO_tessora.exe PATH_TO_tess.ogg WINE_PREFIX [PATH_TO_tessora_win32_adapters_tests.exe]
# Exit: 0 passed, 1 failed, 77 (skipped) when Wine, Xvfb, openbox, xdotool, ImageMagick, PulseAudio,
# ffmpeg or PIL is missing. Every wait polls for the state it needs, with a generous limit.
set -euo pipefail

intro=$(readlink -f "$1")
music=$(readlink -f "$2")
prefix=$3
adapters_tests=${4:+$(readlink -f "$4")}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
for tool in xdotool import convert pulseaudio parecord ffmpeg flock; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
$python -c 'import PIL' 2>/dev/null || { echo "skipped: python3-pil is not installed"; exit 77; }
# shellcheck source=../xvfb_session.sh
. "$here/../xvfb_session.sh"
# shellcheck source=wine_desktop.sh
. "$here/wine_desktop.sh"

workdir=$(mktemp -d)
test_pid=""
pulse_pid=""
record_pid=""
cleanup() {
  for pid in "$test_pid" "$record_pid" "$pulse_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  stop_wine_session
  stop_xvfb_session
  rm -rf "$workdir"
}
trap cleanup EXIT
rc=0
start_xvfb_session "$workdir" 1024x768x24 || rc=$?
[ "$rc" -eq 0 ] || exit "$rc"
fail() { echo "FAILED: $*"; exit 1; }

# A sound server whose only output is a null sink that can be recorded, private to this test.
mkdir -p "$workdir/pulse"
HOME=$workdir/pulse XDG_RUNTIME_DIR=$workdir/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  -L "module-native-protocol-unix socket=$workdir/pulse/native auth-anonymous=1" \
  -L "module-null-sink sink_name=capture rate=44100 channels=2" >"$workdir/pulse.log" 2>&1 &
pulse_pid=$!
export PULSE_SERVER=unix:$workdir/pulse/native
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$pulse_pid" 2>/dev/null || { cat "$workdir/pulse.log"; fail "PulseAudio did not start"; }
  sleep 0.1
done
pactl info >/dev/null 2>&1 || fail "PulseAudio does not answer"

rc=0
start_wine_session "$prefix" || rc=$?
[ "$rc" -eq 0 ] || exit "$rc"
copy_program "$intro" "$workdir/tessora.exe"
cp "$music" "$workdir/tess.ogg"

press() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

# Captures Wine's virtual desktop into $workdir/$1.png; false while it has no window.
capture() {
  capture_window "$(wine_desktop_window)" "$workdir/$1.png"
}

# Polls for at most $1 seconds until `check_wine_screen.py $2` accepts a capture named $3.
wait_screen() {
  local deadline=$((SECONDS + $1))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if capture "$3" && $python "$here/check_wine_screen.py" "$2" "$workdir/$3.png" >"$workdir/$3.check"; then
      cat "$workdir/$3.check"
      return 0
    fi
    [ -z "$test_pid" ] || kill -0 "$test_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  [ ! -f "$workdir/$3.check" ] || cat "$workdir/$3.check"
  return 1
}

# Starts the intro (Wine's loader trace of DLLs to $workdir/$1.out); waits until its launcher is
# shown and ready for keys: drawn, unchanged between two captures, and the desktop holding X's focus.
start_intro() {
  wait_wine_desktop_gone || fail "cannot start the intro"
  (cd "$workdir" && WINEDEBUG=-all,+loaddll exec "$WINE" tessora.exe) >"$workdir/$1.out" 2>&1 &
  test_pid=$!
  wait_screen 60 launcher "$1-launcher" || { cat "$workdir/$1.out"; fail "no launcher dialog on the desktop"; }
  local window deadline=$((SECONDS + 30))
  window=$(wine_desktop_window)
  while [ "$SECONDS" -lt "$deadline" ]; do
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    capture "$1-still" || true
    if [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] &&
       cmp -s <(convert "$workdir/$1-launcher.png" rgb:-) <(convert "$workdir/$1-still.png" rgb:-); then
      return 0
    fi
    mv "$workdir/$1-still.png" "$workdir/$1-launcher.png"
    sleep 0.2
  done
  fail "the launcher never became ready for keys"
}


# Records the null sink's monitor into $workdir/$1.s16 until stop_recording.
start_recording() {
  parecord -d capture.monitor --raw --format=s16le --rate=44100 --channels=2 "$workdir/$1.s16" &
  record_pid=$!
}
stop_recording() {
  kill "$record_pid" 2>/dev/null || true
  wait "$record_pid" 2>/dev/null || true
  record_pid=""
}

# The waveOut output's queue, against this sound server's device.
if [ -n "$adapters_tests" ]; then
  (cd "$workdir" && TESSORA_EXPECT_WAVEOUT=1 WINEDEBUG=-all "$WINE" "$adapters_tests" \
     --gtest_filter='WaveOutDevice.TheQueueIsWhatWasHandedOverLessWhatTheDeviceHasPlayed' |
   tr -d '\r' >"$workdir/waveout.out") || { cat "$workdir/waveout.out"; fail "the waveOut queue test"; }
  grep -q '\[  PASSED  \] 1 test' "$workdir/waveout.out" || { cat "$workdir/waveout.out"; fail "the waveOut queue test did not run"; }
  echo "waveOut queue: what was handed over less the device's position"
fi

# Run 1: Enter starts the run; the picture comes up full-screen in colour; Esc ends it with 0.
start_recording run
start_intro run
echo "launcher shown: $(cat "$workdir/run-launcher.check")"
recorded_before=$(stat -c %s "$workdir/run.s16")
press Return
wait_screen 60 picture run-picture || { cat "$workdir/run.out"; fail "no picture of the intro on the desktop"; }
grep -qi 'ddraw.dll' "$workdir/run.out" || fail "the run did not load ddraw.dll"
# Six seconds of recording after Enter for the comparison: poll the recording's length, not the clock.
for _ in $(seq 600); do
  [ "$(stat -c %s "$workdir/run.s16")" -ge $((recorded_before + 6 * 44100 * 4)) ] && break
  sleep 0.1
done
press Escape
wait_exit 30
stop_recording
[ "$code" = "0" ] || { cat "$workdir/run.out"; fail "Esc during the run: exit code $code, expected 0"; }
echo "run ended with Esc: exit code 0"
if grep -q 'no sound output' "$workdir/run.out"; then
  grep 'no sound output' "$workdir/run.out"
  fail "the intro found no waveOut device on the PulseAudio server"
fi
ffmpeg -v error -i "$workdir/tess.ogg" -t 8 -f f32le -ac 2 -ar 44100 "$workdir/music.f32"
$python "$here/check_wine_capture.py" "$workdir/run.s16" "$workdir/music.f32" 2 ||
  fail "what the sound server heard is not the music"

# Run 2: Esc at the launcher ends the program with 1; DirectDraw is never loaded and nothing is heard.
start_recording cancel
start_intro cancel
press Escape
wait_exit 30
stop_recording
[ "$code" = "1" ] || { cat "$workdir/cancel.out"; fail "Esc at the launcher: exit code $code, expected 1"; }
if grep -qi 'ddraw.dll' "$workdir/cancel.out"; then fail "ddraw.dll was loaded although the launcher was cancelled"; fi
$python "$here/check_wine_capture.py" "$workdir/cancel.s16" "$workdir/music.f32" 0 ||
  fail "sound was played although the launcher was cancelled"
echo "launcher cancelled: exit code 1, no display, no sound"

# Run 3: no sound server to be had: waveOut finds no device, the intro says so once and runs on its
# silent clock, and Esc still ends it with 0.
PULSE_SERVER=unix:$workdir/no-server start_intro silent
press Return
wait_screen 60 picture silent-picture || { cat "$workdir/silent.out"; fail "no picture without a sound server"; }
press Escape
wait_exit 30
[ "$code" = "0" ] || { cat "$workdir/silent.out"; fail "Esc without a sound server: exit code $code, expected 0"; }
grep -q 'no sound output' "$workdir/silent.out" || { cat "$workdir/silent.out"; fail "no word of the missing sound output"; }
echo "without a sound server: $(grep -m1 'no sound output' "$workdir/silent.out")"
