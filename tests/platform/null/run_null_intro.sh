#!/bin/sh
# The intro over the null port: with no display, keyboard or sound, a run says on standard error
# that the display could not be opened, ends after its first pass and exits with 0; --version is
# answered as on every port.
# Usage: run_null_intro.sh PATH_TO_tessora-null
set -u
program=$1
workdir=$(mktemp -d) || exit 1
trap 'rm -rf "$workdir"' EXIT

"$program" --windowed >"$workdir/out" 2>"$workdir/err"
status=$?
if [ "$status" -ne 0 ]; then
  echo "a run over the null port exited with $status, not 0"; cat "$workdir/err"; exit 1
fi
grep -q "the display could not be opened" "$workdir/err" || {
  echo "no note that the display could not be opened:"; cat "$workdir/err"; exit 1; }
[ ! -s "$workdir/out" ] || { echo "a run wrote to standard output:"; cat "$workdir/out"; exit 1; }

"$program" --version >"$workdir/out" 2>"$workdir/err" || { echo "--version failed"; exit 1; }
grep -q "tessora" "$workdir/out" || { echo "--version printed no version:"; cat "$workdir/out"; exit 1; }
