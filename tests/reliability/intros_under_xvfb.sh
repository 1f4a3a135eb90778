#!/usr/bin/env bash
# Runs the real intro several times in a private X session and records its memory per run: the long-run check of a whole program.
# Usage: intros_under_xvfb.sh PATH_TO_tessora DIRECTORY_WITH_tess.ogg RUNS [ESC_AFTER_SECONDS]
#   Without ESC_AFTER_SECONDS each run plays its whole 118 s (ten runs: about 20 minutes, by hand).
#   With it, Esc ends each run after that many seconds (CTest: 2 runs of 10 s).
# For each run: exit code, seconds, resident memory once the swarm is on the screen (a few seconds
# into the run) and just before the end, and the peak (VmHWM), all from /proc/PID/status. Passes
# when every run exits with 0 and no run's resident memory grows by more than 8 MiB between those
# two readings. Every step waits for the state it needs (launcher focused, intro window focused,
# swarm shown, process gone), never a fixed time. Exit 77 (skipped) when Xvfb, openbox, xdotool,
# ImageMagick or PIL is missing. Last line: "xvfb intros: N passed, M failed".
set -euo pipefail

intro=$(readlink -f "$1")
music_dir=$(readlink -f "$2")
runs=$3
esc_after=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
for tool in xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "skipped: python3-pil is not installed"; exit 77; }
# shellcheck source=../xvfb_session.sh
. "$here/../xvfb_session.sh"

open_intro_workspace 1280x800x24
export SDL_AUDIODRIVER=dummy

status_kib() { sed -n "s/^$2:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$1/status" 2>/dev/null || true; }

passed=0
failed=0
printf '%-4s %-5s %-8s %-12s %-12s %-12s\n' run exit seconds "rss@swarm KiB" "rss@end KiB" "peak KiB"
for run in $(seq "$runs"); do
  (cd "$music_dir" && exec "$intro") >"$workdir/run$run.out" 2>&1 &
  intro_pid=$!
  if ! wait_for_focused_window; then
    echo "run $run: no launcher window with the focus"; cat "$workdir/run$run.out"; failed=$((failed + 1))
    kill "$intro_pid" 2>/dev/null || true; intro_pid=""; continue
  fi
  launcher=$signature
  xdotool key Return
  started=$(date +%s%N)
  rss_early=""
  if wait_for_focused_window "$launcher" && poll_until swarm_shown; then
    rss_early=$(status_kib "$intro_pid" VmRSS)
  else
    echo "run $run: the intro's window never showed the swarm"
  fi
  rss_late="$rss_early"
  peak=""
  # Still running this long after the end (or the Esc) is a hang.
  limit=$(( ${esc_after:-118} + hang_limit ))
  while kill -0 "$intro_pid" 2>/dev/null; do
    now=$(( ($(date +%s%N) - started) / 1000000000 ))
    if [ -n "$esc_after" ] && [ "$now" -ge "$esc_after" ]; then
      poll_until _focused "$window" || echo "run $run: the intro's window lost the focus"
      xdotool key Escape
      esc_after=""
    fi
    [ "$now" -lt "$limit" ] || { echo "run $run: still running after $limit s"; kill "$intro_pid"; break; }
    value=$(status_kib "$intro_pid" VmHWM); [ -n "$value" ] && peak=$value
    value=$(status_kib "$intro_pid" VmRSS); [ -n "$value" ] && rss_late=$value
    sleep 0.5
  done
  esc_after=${4:-}
  code=0
  wait "$intro_pid" || code=$?
  intro_pid=""
  seconds=$(( ($(date +%s%N) - started) / 1000000000 ))
  printf '%-4s %-5s %-8s %-12s %-12s %-12s\n' "$run" "$code" "$seconds" "$rss_early" "$rss_late" "$peak"
  if [ "$code" -eq 0 ] && [ -n "$rss_early" ] && [ $(( rss_late - rss_early )) -le 8192 ]; then
    passed=$((passed + 1))
  else
    cat "$workdir/run$run.out"
    failed=$((failed + 1))
  fi
done
echo "xvfb intros: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
