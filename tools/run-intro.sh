#!/usr/bin/env bash
# Starts the intro from the build directory (which holds tess.ogg); without a display, captures it to a video instead. Used by `make run`.
# Usage: tools/run-intro.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build="${1:-build}"
cd "$build"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ ! -x ./driver/tessora ]; then
    echo "tessora: $PWD/driver/tessora is missing: build first (make build)" >&2
    exit 1
  fi
  exec ./driver/tessora
fi

video="$PWD/tessora.mp4"
echo "tessora: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): capturing the intro with its music to $video instead" >&2
if [ ! -x ./tools/render/tessora-render ]; then
  echo "tessora: $PWD/tools/render/tessora-render is missing: build first (make build)" >&2
  exit 1
fi
# The renderer takes tess.ogg from this directory, shows a progress bar on a terminal, and
# leaves no partial file behind when it fails or is interrupted.
./tools/render/tessora-render --video "$video"
echo "tessora: the intro is in $video"
