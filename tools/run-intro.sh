#!/usr/bin/env bash
# Starts the intro from the directory that holds tess.ogg; used by `make run`.
# Until the intro program exists this only reports what has been built.
set -euo pipefail
build="${1:-build}"
if [ -x "$build/driver/tessora" ]; then
  cd "$build"
  exec ./driver/tessora
fi
echo "tessora: the intro is not assembled yet; built so far:" >&2
find "$build" -maxdepth 3 -type f -perm -u+x -name 'tessora*' >&2 || true
