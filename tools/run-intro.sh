#!/usr/bin/env bash
# Starts the intro from the build directory (which holds tess.ogg); without a display, captures it to a video instead. Used by `make run`.
# Usage: tools/run-intro.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build="${1:-build}"
cd "$build"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ ! -x ./platform/sdl/tessora ]; then
    echo "tessora: $PWD/platform/sdl/tessora is missing: build first (make build)" >&2
    exit 1
  fi
  exec ./platform/sdl/tessora
fi

video="$PWD/tessora.mp4"
echo "tessora: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): capturing the intro with its music to $video instead" >&2
if [ ! -x ./render/tessora-render ]; then
  echo "tessora: $PWD/render/tessora-render is missing: build first (make build)" >&2
  exit 1
fi
# The renderer takes tess.ogg from this directory, shows a progress bar on a terminal, and
# leaves no partial file behind when it fails or is interrupted.
./render/tessora-render --video "$video"
echo "tessora: the intro is in $video"
