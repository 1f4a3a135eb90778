#!/usr/bin/env bash
# Test of tools/install-deps.sh waiting for apt's lock: a stand-in lock file held by a process of
# this test, the script's lock check run against it (it waits, says so, and goes on when the lock
# is free; it gives up with a clear line after its limit).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script="$here/../../tools/install-deps.sh"
command -v fuser >/dev/null 2>&1 || command -v lsof >/dev/null 2>&1 ||
  { echo "skipped: neither fuser nor lsof is installed"; exit 77; }
work=$(mktemp -d)
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
lock="$work/lock-frontend"
: > "$lock"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Free: no wait, no line.
out=$(TESSORA_APT_LOCKS="$lock" "$script" --wait-for-apt-lock 2>&1) || fail "a free lock failed: $out"
[ -z "$out" ] || fail "a free lock said: $out"

# Held for 3 s: waits, says who holds it, then goes on.
( exec 9>>"$lock"; exec sleep 3 ) &
holder=$!
sleep 0.5
out=$(TESSORA_APT_LOCKS="$lock" "$script" --wait-for-apt-lock 2>&1) || fail "a released lock failed: $out"
grep -q "^waiting for apt's lock: another installer or an automatic update holds it ($holder sleep)" <<<"$out" ||
  fail "no waiting line naming the holder: $out"
grep -q "^apt's lock is free after" <<<"$out" || fail "no line when the lock was free: $out"
wait "$holder" || true
holder=""

# Held past the limit: one clear line and a failure.
( exec 9>>"$lock"; exec sleep 60 ) &
holder=$!
sleep 0.5
if out=$(TESSORA_APT_LOCKS="$lock" TESSORA_APT_LOCK_WAIT=2 "$script" --wait-for-apt-lock 2>&1); then
  fail "a lock held past the limit did not fail: $out"
fi
grep -q "^apt's lock is still held after 2 s" <<<"$out" || fail "no line at the limit: $out"
echo "ok"
