#!/usr/bin/env bash
# Installs the Debian packages that `make run` or `make test` need; used by the Makefile.
# Usage: tools/install-deps.sh run|test
# As root it installs what is missing with apt-get; otherwise it prints the apt-get line and fails.
set -euo pipefail

# run: what building and starting the intro needs (ffmpeg: the capture without a display).
run_packages=(build-essential cmake pkg-config libsdl2-dev libvorbis-dev libkissfft-dev ffmpeg)
# test: everything else the tests, benchmarks, fuzzing and `make tidy` / `make format` need.
test_packages=("${run_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
               clang-tidy clang-format xvfb openbox xdotool imagemagick python3-pil fonts-dejavu-core
               xauth x11-utils)

case "${1:-}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "tessora needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
