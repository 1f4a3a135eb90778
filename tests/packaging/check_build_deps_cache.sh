#!/usr/bin/env bash
# Checks the library cache of tools/build-deps.sh as two clones of the repository at different
# paths use it: the second clone's run after the first rebuilds nothing; two runs at the same time
# on an empty cache both succeed and build each package once; a build reading the prefix while
# another run puts a new one together always finds it whole. Builds libogg and zlib for Windows
# only (a minute or two), in a cache of its own.
# Usage: check_build_deps_cache.sh [REPO]   (default: this script's repository)
# Needs the Windows cross compiler and a deb-src entry (tools/install-deps.sh windows).
# Exit: 0 passed, 1 failed.
set -euo pipefail

repo=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Two clones: what build-deps.sh reads (itself, the superbuild, the toolchains) at two places.
for clone in "$work/one/tessora" "$work/elsewhere/deeper/tessora"; do
  mkdir -p "$clone"
  cp -a "$repo/tools" "$repo/cmake" "$clone/"
done
one=$work/one/tessora
two=$work/elsewhere/deeper/tessora

# A cache of our own, seeded with sources already unpacked (saves fetching them again).
new_cache() {
  local cache=$1 real=${XDG_CACHE_HOME:-$HOME/.cache}/tessora
  mkdir -p "$cache/src"
  cp -a "$real"/src/libogg_* "$real"/src/zlib_* "$cache/src/" 2>/dev/null || true
}

build() { # CLONE CACHE PACKAGES LOG: runs build-deps.sh windows, prints the prefix
  TESSORA_CACHE_DIR=$2 TESSORA_DEPS_PACKAGES=$3 JOBS=1 "$1/tools/build-deps.sh" windows 2> "$4" | tail -n 1
}

# One after the other: the second clone finds everything built.
cache=$work/cache-sequential
new_cache "$cache"
first=$(build "$one" "$cache" libogg "$work/first.log") || fail "the first clone's run failed: $(tail -n 5 "$work/first.log")"
second=$(build "$two" "$cache" libogg "$work/second.log") || fail "the second clone's run failed: $(tail -n 5 "$work/second.log")"
grep -q '^building libogg' "$work/first.log" || fail "the first run built nothing"
if grep '^building' "$work/second.log"; then
  fail "the second clone rebuilt what the first had built"
fi
[ "$first" = "$second" ] || fail "the two clones got different prefixes: '$first', '$second'"
[ -f "$second/lib/pkgconfig/ogg.pc" ] || fail "no ogg.pc in the prefix $second"
if grep -q "$work/one\|$work/elsewhere" "$second/lib/pkgconfig/ogg.pc"; then
  fail "ogg.pc names a clone's path"
fi

# While one build reads the prefix, another run adds a package: the reader finds ogg.pc at every
# look, and the prefix it was given is never changed.
reader_failed=$work/reader-failed
(
  while [ ! -f "$work/stop-reader" ]; do
    [ -f "$first/lib/pkgconfig/ogg.pc" ] || { touch "$reader_failed"; }
  done
) &
reader=$!
third=$(build "$two" "$cache" "libogg zlib" "$work/third.log") || fail "the run adding zlib failed: $(tail -n 5 "$work/third.log")"
touch "$work/stop-reader"
wait "$reader"
[ ! -e "$reader_failed" ] || fail "a reader found the prefix without ogg.pc while it was switched"
[ "$third" != "$first" ] || fail "adding zlib changed the prefix an earlier build was given: '$first'"
[ ! -e "$first/lib/pkgconfig/zlib.pc" ] || fail "the first prefix changed: it holds zlib.pc"
[ -f "$first/lib/pkgconfig/ogg.pc" ] || fail "the first prefix lost ogg.pc"
[ -f "$third/lib/pkgconfig/zlib.pc" ] || fail "no zlib.pc in the new prefix"
[ -f "$third/lib/pkgconfig/ogg.pc" ] || fail "no ogg.pc in the new prefix"
grep -q "$third" "$third/lib/pkgconfig/ogg.pc" || fail "ogg.pc names another prefix than its own: $(grep prefix= "$third/lib/pkgconfig/ogg.pc")"
if grep '^building libogg' "$work/third.log"; then
  fail "adding zlib rebuilt libogg"
fi

# At the same time, on an empty cache: both succeed, libogg is built once.
cache=$work/cache-concurrent
new_cache "$cache"
build "$one" "$cache" libogg "$work/a.log" > "$work/a.out" & a=$!
build "$two" "$cache" libogg "$work/b.log" > "$work/b.out" & b=$!
wait "$a" || fail "the first of two concurrent runs failed: $(tail -n 5 "$work/a.log")"
wait "$b" || fail "the second of two concurrent runs failed: $(tail -n 5 "$work/b.log")"
builds=$(cat "$work/a.log" "$work/b.log" | grep -c '^building libogg' || true)
[ "$builds" = 1 ] || fail "libogg was built $builds times by two concurrent runs"
[ "$(cat "$work/a.out")" = "$(cat "$work/b.out")" ] || fail "concurrent runs got different prefixes"
[ -f "$(cat "$work/a.out")/lib/pkgconfig/ogg.pc" ] || fail "no ogg.pc after the concurrent runs"

if [ "$failures" -ne 0 ]; then
  echo "build-deps cache: $failures check(s) failed" >&2
  exit 1
fi
# A change to how a package is built is a new key: the recipe's text is part of it.
sed -i 's/^build_unit() {.*/&\n  : recipe changed/' "$two/tools/build-deps.sh"
build "$two" "$cache" libogg "$work/fourth.log" > /dev/null || fail "the run with a changed recipe failed: $(tail -n 5 "$work/fourth.log")"
grep -q '^building libogg' "$work/fourth.log" || fail "a changed recipe reused the old build of libogg"

echo "build-deps cache: sequential clones share it, concurrent runs both pass, a prefix never changes once given"
