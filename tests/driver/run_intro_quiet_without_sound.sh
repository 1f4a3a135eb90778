#!/usr/bin/env bash
# Without a sound device the intro says so in one line of its own, and the sound library's own
# error lines stay quiet. Run by CTest on Linux: the intro starts with no display (it then plays
# on without a picture) and SDL's ALSA driver, which on a machine without a sound card makes
# ALSA print errors of its own; it is ended with SIGTERM once it has said what it could not open.
# Usage: run_intro_quiet_without_sound.sh PATH_TO_tessora
# Exit: 0 passed, 1 failed, 77 (skipped) on a machine with a sound card: nothing to show there.
set -euo pipefail

intro=$(readlink -f "$1")
if [ -r /proc/asound/cards ] && grep -qE '^ *[0-9]' /proc/asound/cards; then
  echo "skipped: this machine has a sound card"
  exit 77
fi
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; cat "$work/err.txt"; exit 1; }

(cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=alsa "$intro" --no-launcher) \
  >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
# Its last word before the frames: the display. A limit only a hang reaches.
for _ in $(seq 1200); do
  grep -q 'the display could not be opened' "$work/err.txt" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
grep -q 'the display could not be opened' "$work/err.txt" || fail "the intro did not get to its display"
kill -TERM "$pid"
wait "$pid" || true
pid=""

grep -q '^ALSA lib' "$work/err.txt" && fail "the sound library's own errors were printed"
[ "$(grep -c 'no sound output' "$work/err.txt")" -eq 1 ] || fail "not one line about the sound output"
[ "$(grep -vc '^tessora: ' "$work/err.txt")" -eq 0 ] || fail "lines that are not the intro's own"
echo "one line about the sound output, nothing from the sound library:"
cat "$work/err.txt"
echo "passed"
