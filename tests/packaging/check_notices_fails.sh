#!/usr/bin/env bash
# Shows that check_notices.sh catches a library linked without its notice: it drops PACKAGE's
# section from a copy of the notices file and expects the check to fail naming that package.
# Run by CTest. Usage: check_notices_fails.sh PACKAGE NOTICES CHECK_NOTICES_ARGS...
# Exit: 0 when the check failed as it must, 1 otherwise.
set -uo pipefail
package=$1
notices=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A section runs from its heading (a rule, "PACKAGE VERSION", ..., a rule) to the next rule.
awk -v p="$package" '
  /^=+$/ { rule++; if (rule % 2 == 1) { held = $0; next } }
  rule % 2 == 1 && held != "" { skip = ($1 == p); if (!skip) print held; held = "" }
  !skip { print }
' "$notices" >"$work/notices.txt"
grep -q "^$package " "$notices" || { echo "FAILED: $notices has no section for $package to begin with"; exit 1; }
grep -q "^$package " "$work/notices.txt" && { echo "FAILED: could not drop the section of $package"; exit 1; }
out=$("$(dirname "$0")/check_notices.sh" "$work/notices.txt" "$@" 2>&1)
rc=$?
if [ $rc -ne 0 ] && grep -q "(package $package), which has no section" <<<"$out"; then
  grep "FAILED" <<<"$out"
  echo "passed: the check fails without the notice of $package"
  exit 0
fi
echo "FAILED: the check did not catch the missing notice of $package (exit $rc):"
echo "$out"
exit 1
