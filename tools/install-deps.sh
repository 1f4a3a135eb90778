#!/usr/bin/env bash
# Installs the Debian packages that `make run` or `make test` need; used by the Makefile.
# Usage: tools/install-deps.sh run|test|windows|web
# As root it installs what is missing with apt-get; otherwise it prints the apt-get line and fails.
# `windows` is the cross build and its tests under Wine; its dependencies are built from Debian's
# source packages (tools/build-deps.sh), so it also makes sure apt knows a deb-src entry.
set -euo pipefail

# run: what building and starting the intro needs (ffmpeg: the capture without a display).
# The music's decoders: libvorbis, libFLAC, opusfile, libmpg123, libsndfile (WAV).
run_packages=(build-essential cmake pkg-config libsdl2-dev libvorbis-dev libkissfft-dev
              libcli11-dev libsamplerate0-dev libpng-dev ffmpeg libflac-dev libopusfile-dev
              libmpg123-dev libsndfile1-dev)
# test: everything else the tests, benchmarks, fuzzing and `make tidy` / `make format` need (lintian and
# desktop-file-validate check the .deb).
test_packages=("${run_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
               clang-tidy clang-format xvfb openbox xdotool imagemagick python3-pil fonts-dejavu-core
               xauth x11-utils lintian desktop-file-utils)
# dpkg-dev unpacks `apt-get source`; wine64 runs the tests; zip packs the release.
windows_packages=(cmake pkg-config dpkg-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                  wine64 xvfb xauth openbox zip pulseaudio pulseaudio-utils xdotool imagemagick
                  python3-pil ffmpeg x11-utils)
# The page: Emscripten (its libraries also from source packages), node (with npm) for its tests, and
# the three engines they drive: Debian's Chromium, Firefox ESR and WebKitGTK (its WebDriver and
# MiniBrowser), the last two in a private X server with a window manager, xdotool for real input,
# and a PulseAudio null sink as their sound device (parec records it for the offset measurement);
# GoogleTest's sources for the effect's tests as WebAssembly.
web_packages=(cmake pkg-config dpkg-dev emscripten nodejs chromium googletest firefox-esr
              webkit2gtk-driver xvfb openbox xdotool x11-utils pulseaudio pulseaudio-utils)

case "${1:-}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  windows) wanted=("${windows_packages[@]}") ;;
  web) wanted=("${web_packages[@]}") ;;
  --wait-for-apt-lock) wanted=() ;;
  *) echo "usage: $0 run|test|windows|web" >&2; exit 2 ;;
esac

# apt's locks: another installer, or an automatic update, holding one makes apt-get fail at once.
# TESSORA_APT_LOCKS (space-separated paths) stands in for them in a check of this script.
apt_locks=(${TESSORA_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
           /var/cache/apt/archives/lock})
apt_lock_wait_seconds=${TESSORA_APT_LOCK_WAIT:-1800}

# The processes that hold one of apt's locks open ("PID NAME" each), "" when none does or when
# neither fuser nor lsof is there to tell (apt-get's own lock timeout below still waits then).
apt_lock_holders() {
  local f pid
  for f in "${apt_locks[@]}"; do
    [ -e "$f" ] || continue
    if command -v fuser >/dev/null 2>&1; then
      for pid in $(fuser "$f" 2>/dev/null); do
        echo "$pid $(cat "/proc/$pid/comm" 2>/dev/null || echo '?')"
      done
    elif command -v lsof >/dev/null 2>&1; then
      lsof -t -- "$f" 2>/dev/null | while read -r pid; do
        echo "$pid $(cat "/proc/$pid/comm" 2>/dev/null || echo '?')"
      done
    fi
  done | sort -u
}

# Waits (saying so once) while another program holds apt's locks, up to apt_lock_wait_seconds.
wait_for_apt_locks() {
  local holders waited=0
  holders=$(apt_lock_holders)
  [ -z "$holders" ] && return 0
  echo "waiting for apt's lock: another installer or an automatic update holds it" \
       "($(echo "$holders" | tr '\n' ',' | sed 's/,$//; s/,/, /g')); going on when it is free" >&2
  while [ -n "$holders" ]; do
    if [ "$waited" -ge "$apt_lock_wait_seconds" ]; then
      echo "apt's lock is still held after ${waited} s; run make again when the other installer has finished" >&2
      exit 1
    fi
    sleep 2
    waited=$((waited + 2))
    holders=$(apt_lock_holders)
  done
  echo "apt's lock is free after ${waited} s" >&2
}

# apt-get, after waiting for its locks; apt-get itself waits too if one is taken in between.
apt_get() {
  wait_for_apt_locks
  apt-get -o DPkg::Lock::Timeout="$apt_lock_wait_seconds" "$@"
}

# Only the lock check (for the tests of this script): waits as an install would, then exits.
if [ "${1:-}" = --wait-for-apt-lock ]; then
  wait_for_apt_locks
  exit 0
fi

# True when apt has a source index configured (a deb-src line or a deb822 `Types: deb-src`).
have_source_index() {
  apt-get indextargets --no-release-info 'Created-By: Sources' 2>/dev/null | grep -q .
}

# Mirrors each enabled Debian `deb` entry (deb822 `.sources` or one-line sources.list) as deb-src,
# in files of tessora's own under sources.list.d, then updates the package lists.
add_source_index() {
  local dir=/etc/apt/sources.list.d f
  if [ "$(id -u)" -ne 0 ]; then
    echo "tessora builds its Windows dependencies with apt-get source, which needs a deb-src entry:" >&2
    echo "  add one for your Debian mirror under $dir, then: sudo apt-get update" >&2
    exit 1
  fi
  : > "$dir/tessora-deb-src.sources.tmp"
  for f in "$dir"/*.sources; do
    case "$f" in */tessora-deb-src.sources) continue ;; esac
    grep -q '^URIs: .*debian' "$f" || continue
    sed 's/^Types: deb$/Types: deb-src/' "$f" >> "$dir/tessora-deb-src.sources.tmp"
    echo >> "$dir/tessora-deb-src.sources.tmp"
  done
  if [ -s "$dir/tessora-deb-src.sources.tmp" ]; then
    mv "$dir/tessora-deb-src.sources.tmp" "$dir/tessora-deb-src.sources"
  else
    rm -f "$dir/tessora-deb-src.sources.tmp"
  fi
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$dir/tessora-deb-src.list"
  fi
  echo "added deb-src entries for apt-get source; updating the package lists" >&2
  DEBIAN_FRONTEND=noninteractive apt_get update -qq
  have_source_index || { echo "still no deb-src index; add one by hand" >&2; exit 1; }
}

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if { [ "$1" = windows ] || [ "$1" = web ]; } && ! have_source_index; then
  add_source_index
fi
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "tessora needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
