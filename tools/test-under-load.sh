#!/usr/bin/env bash
# Runs the whole test suite, the normal build's and the sanitizer build's, while two busy processes keep two cores loaded: no test may depend on the machine's speed.
# Usage: tools/test-under-load.sh [--built] [BUILD_DIR [ASAN_BUILD_DIR]]   (defaults: build, build-asan)
# Builds both first (make build build-asan, without the load; --built: they are built already, in
# any configuration), then loads the cores and runs each build's ctest. Exit 0 when both suites
# pass; the last line says how long the loaded runs took.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
built=no
if [ "${1:-}" = --built ]; then built=yes; shift; fi
build=$(realpath -m "${1:-$root/build}")
asan=$(realpath -m "${2:-$root/build-asan}")
jobs=${JOBS:-$(nproc)}

[ "$built" = yes ] || make -C "$root" build build-asan BUILD="$build" ASAN_BUILD="$asan" JOBS="$jobs"

# Two processes that never sleep, at the tests' own priority.
busy_pids=()
for _ in 1 2; do
  ( while :; do :; done ) &
  busy_pids+=($!)
done
trap 'kill "${busy_pids[@]}" 2>/dev/null || true' EXIT

started=$SECONDS
status=0
for dir in "$build" "$asan"; do
  echo "test-under-load: ctest in $dir"
  (cd "$dir" && ctest --output-on-failure -j "$jobs") || status=1
done
seconds=$((SECONDS - started))
if [ "$status" -eq 0 ]; then
  echo "test-under-load: both suites passed under load in $((seconds / 60)) min $((seconds % 60)) s"
else
  echo "test-under-load: FAILED under load (after $((seconds / 60)) min $((seconds % 60)) s)"
fi
exit "$status"
