#!/usr/bin/env bash
# Checks that each program's --help, its manual page and the README list the same exit codes, and
# that the manual pages show each option's argument beside the option. Run by CTest.
# Usage: check_exit_codes.sh README.md MAN_DIR TESSORA TESSORA_RENDER
# Where each is read: the "Exit status:" line of --help; the line after ".SH EXIT STATUS" of
# MAN_DIR/PROGRAM.1.gz; the paragraph starting "Exit status" in the README's "## Watching it"
# (tessora) and "## Capturing it" (tessora-render).
# Exit: 0 passed, 1 failed.
set -euo pipefail
readme=$1
man_dir=$2
failed=0

codes() { grep -oE '\b[0-9]+\b' | LC_ALL=C sort -un | tr '\n' ' '; }

readme_line() {
  awk -v section="$1" '
    /^## / { inside = ($0 == section); next }
    inside && /^Exit status/ { found = 1 }
    inside && found { if ($0 == "") exit; print }
  ' "$readme"
}

check() {
  local name=$1 program=$2 section=$3
  local help page from_help from_man from_readme
  help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help)
  page=$(zcat "$man_dir/$name.1.gz")
  from_help=$(grep -m1 '^Exit status:' <<<"$help" | codes)
  from_man=$(awk 'found { print; exit } /^\.SH EXIT STATUS/ { found = 1 }' <<<"$page" | codes)
  from_readme=$(readme_line "$section" | codes)
  if [ -z "$from_help" ] || [ "$from_help" != "$from_man" ] || [ "$from_help" != "$from_readme" ]; then
    echo "FAILED: $name's exit codes differ: --help [$from_help], manual page [$from_man], README [$from_readme]"
    failed=1
  else
    echo "$name: exit codes $from_help in --help, the manual page and the README"
  fi
  # Every option that takes an argument shows it beside the option, in italics.
  while read -r option argument; do
    [ -n "$argument" ] || continue
    local head="\\fB${option//-/\\-}\\fR \\fI${argument//-/\\-}\\fR"
    if ! grep -qF -- "$head" <<<"$page"; then
      echo "FAILED: the manual page of $name does not show $option $argument together"
      failed=1
    fi
  done < <(grep -E '^ +(-h, )?--' <<<"$help" | sed -E 's/^ +(-h, )?//; s/  .*//')
}

check tessora "$3" "## Watching it"
check tessora-render "$4" "## Capturing it"
[ $failed -eq 0 ] && echo "passed"
exit $failed
