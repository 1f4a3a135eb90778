#!/usr/bin/env bash
# Checks that the README's option tables and the programs' --help name the same options (the
# manual pages are made from --help, so this keeps all three together). Run by CTest.
# Usage: check_options_documented.sh README.md TESSORA TESSORA_RENDER
# Where the README lists them: tessora's in the table of "## Watching it", tessora-render's in the
# "Options:" paragraph of "## Capturing it".
# Exit: 0 passed, 1 failed.
set -euo pipefail
readme=$1
failed=0

# The options --help of PROGRAM lists, one a line, sorted (-h is --help's short name).
help_options() {
  env -u DISPLAY -u WAYLAND_DISPLAY "$1" --help | grep -oE '^ +(-h, )?--[a-z][a-z-]*' | sed 's/.*--/--/' |
    LC_ALL=C sort -u
}

# The options in backquotes in the lines of SECTION from the first line matching START to the
# first empty line after it.
readme_options() {
  awk -v section="$1" -v start="$2" '
    /^## / { inside = ($0 == section); found = 0; next }
    inside && !found && $0 ~ start { found = 1 }
    inside && found { if ($0 == "") exit; print }
  ' "$readme" | grep -oE '`[^`]*`' | grep -oE -- '--[a-z][a-z-]*' | LC_ALL=C sort -u
}

compare() {
  local name=$1 from_help=$2 from_readme=$3
  if [ -z "$from_readme" ]; then
    echo "FAILED: the README lists no option of $name where it should"
    failed=1
    return
  fi
  if [ "$from_help" = "$from_readme" ]; then
    echo "$name: $(tr '\n' ' ' <<<"$from_help")"
  else
    echo "FAILED: $name --help and the README list different options:"
    diff <(echo "$from_help") <(echo "$from_readme") | sed -n 's/^</  only in --help:/p; s/^>/  only in the README:/p'
    failed=1
  fi
}

compare tessora "$(help_options "$2")" "$(readme_options "## Watching it" "^\\| option")"
compare tessora-render "$(help_options "$3")" "$(readme_options "## Capturing it" "^Options:")"
[ $failed -eq 0 ] && echo "passed"
exit $failed
