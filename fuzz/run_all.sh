#!/usr/bin/env bash
# Builds every libFuzzer target (clang, ASan + UBSan) and runs each for a while on a copy of its seed corpus; part of the test command.
# Usage: fuzz/run_all.sh SECONDS [BUILD_DIR]
#   SECONDS    how long each target runs (CI: 30)
#   BUILD_DIR  the clang build directory, made if missing (default: build-fuzz in the repository)
# Each target fuzz_NAME runs on a copy of fuzz/NAME/corpus, so the repository's seeds never change;
# the music formats' targets (fuzz_flac, fuzz_opus, fuzz_mp3, fuzz_wav) on seeds that
# fuzz/formats/make_corpus.sh makes with ffmpeg.
# A crash, a leak, a timeout or an out-of-memory fails the target; its input is kept under
# BUILD_DIR/fuzz-findings. Exit 0 when every target passed; the last line is "fuzz: N passed, M failed".
set -euo pipefail

seconds=${1:?usage: fuzz/run_all.sh SECONDS [BUILD_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build-fuzz}
jobs=${JOBS:-$(nproc)}

command -v clang++ >/dev/null 2>&1 || { echo "fuzz: clang++ is missing (tools/install-deps.sh test)"; exit 1; }
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTESSORA_FUZZ=ON -DTESSORA_WERROR=ON -DTESSORA_TESTS=OFF -DTESSORA_BENCHMARKS=OFF \
  >"$build/fuzz-configure.log" 2>&1 || { cat "$build/fuzz-configure.log"; echo "fuzz: 0 passed, 1 failed"; exit 1; }
cmake --build "$build" --target fuzz_all -j "$jobs" >"$build/fuzz-build.log" 2>&1 ||
  { tail -n 40 "$build/fuzz-build.log"; echo "fuzz: 0 passed, 1 failed"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$build/fuzz-findings"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"

passed=0
failed=0
targets=()
for corpus in "$root"/fuzz/*/corpus; do
  targets+=("$(basename "$(dirname "$corpus")")")
done
targets+=(flac opus mp3 wav)
for name in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$name"
  if [ ! -x "$binary" ]; then
    echo "fuzz_$name: not built"
    failed=$((failed + 1))
    continue
  fi
  mkdir -p "$work/$name/corpus" "$work/$name/findings"
  if [ -d "$root/fuzz/$name/corpus" ]; then
    cp -R "$root/fuzz/$name/corpus"/. "$work/$name/corpus/"
  else
    "$root/fuzz/formats/make_corpus.sh" "$name" "$work/$name/corpus"
  fi
  log="$work/$name/log"
  if "$binary" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
       -artifact_prefix="$work/$name/findings/" "$work/$name/corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    cov=$(grep -a -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n1 || true)
    echo "fuzz_$name: passed, ${runs:-?} runs in ${seconds} s, $cov"
    passed=$((passed + 1))
  else
    echo "fuzz_$name: FAILED"
    grep -a -v '^#' "$log" | tail -n 60
    mkdir -p "$findings"
    cp "$work/$name/findings"/* "$findings"/ 2>/dev/null || true
    echo "fuzz_$name: the failing input is kept in $findings"
    failed=$((failed + 1))
  fi
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
