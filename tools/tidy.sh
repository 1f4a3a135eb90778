#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every C++ source of the build; used by `make tidy`.
# Usage: tools/tidy.sh [BUILD_DIR]   (default: build-tidy; configured here with clang and a compile database)
# Prints clang-tidy's findings; exit 0 when it ran (findings are for reading, not a gate).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tidy}
jobs=${JOBS:-$(nproc)}

command -v run-clang-tidy >/dev/null 2>&1 || { echo "tidy: run-clang-tidy is missing (tools/install-deps.sh test)" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# Generated sources (embedded images, the dialog template) must exist before they are read.
cmake --build "$build" -j "$jobs" --target tessora_core tessora_driver >/dev/null
dirs='assets|audio|bench|display|driver|effect|font|platform|resources|tests|tools'
run-clang-tidy -quiet -j "$jobs" -p "$build" "^$root/($dirs)/.*\.cpp\$" 2>/dev/null |
  grep -v '^\(clang-tidy\|[0-9]* warnings\? generated\|Suppressed\|Use -header-filter\)' || true
