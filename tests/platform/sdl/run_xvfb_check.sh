#!/usr/bin/env bash
# Real-window display test, run by CTest: a private Xvfb with openbox, then sdl_display_xvfb_check for each mode.
# Usage: run_xvfb_check.sh PATH_TO_sdl_display_xvfb_check
# Exit: 0 all passed, 1 a check failed, 77 (skipped) when Xvfb, openbox or ImageMagick is missing.
set -euo pipefail

checker=$1
command -v import >/dev/null 2>&1 || { echo "skipped: ImageMagick is not installed (tools/install-deps.sh test)"; exit 77; }
# shellcheck source=../../xvfb_session.sh
. "$(dirname "$0")/../../xvfb_session.sh"

workdir=$(mktemp -d)
trap 'stop_xvfb_session; rm -rf "$workdir"' EXIT
# 1280 x 800 is wider than 4:3, so full-screen shows bars left and right.
rc=0
start_xvfb_session "$workdir" 1280x800x24 || rc=$?
[ "$rc" -eq 0 ] || exit "$rc"

status=0
for run in fullscreen windowed; do
  # shellcheck disable=SC2086
  if ! "$checker" $run "$workdir/screen.rgb"; then
    echo "FAILED: $run"
    status=1
  fi
done
exit $status
