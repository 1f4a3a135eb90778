#!/usr/bin/env bash
# Checks that THIRD-PARTY-NOTICES.txt holds the notice of every library linked into the programs
# handed out, reading the programs themselves, apart from how cmake/notices/make_notices.cmake made
# the file. Run by CTest (Linux build, Windows build) and by tests/web for the page.
# Usage: check_notices.sh NOTICES [--prefix DIR] [--map PROGRAM.map]... [--link-command FILE]
#                          [--runtime FILE] PROGRAM...
#   --prefix        the libraries tools/build-deps.sh built (their share/tessora-deps/PACKAGE/files)
#   --map           a static program's link map: the archives the linker took members from are its
#                   libraries; without one, a program's libraries are the NEEDED entries objdump lists
#   --link-command  for a linker that writes no map (Emscripten's): the archives named in the file
#                   holding the link command (CMake's link.txt, with its response files) are the
#                   program's libraries
#   --runtime       a file of the compiler's run-time library, which the program links without
#                   naming it; its package needs a notice too
# A library belongs to the package that installed it (the prefix's lists, else dpkg -S); the
# notices must name that package in a section heading and hold its copyright file whole. A program
# that carries CLI11 (symbols in namespace CLI::) must have CLI11's notice too.
# Exit: 0 passed, 1 failed.
set -euo pipefail

notices=$1
shift
prefix=
maps=()
link_command=
runtime=
programs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix=$(readlink -f "$2"); shift 2 ;;
    --map) maps+=("$2"); shift 2 ;;
    --link-command) link_command=$2; shift 2 ;;
    --runtime) runtime=$2; shift 2 ;;
    *) programs+=("$1"); shift ;;
  esac
done
[ -f "$notices" ] || { echo "FAILED: no $notices"; exit 1; }
failed=0

# The package of a file: "NAME COPYRIGHT_FILE", or nothing.
package_of() {
  local file real rel list
  file=$1
  real=$(readlink -f "$file")
  if [ -n "$prefix" ] && [ "${real#"$prefix"/}" != "$real" ]; then
    rel=${real#"$prefix"/}
    for list in "$prefix"/share/tessora-deps/*/files; do
      if grep -qxF "$rel" "$list"; then
        echo "$(basename "$(dirname "$list")") $(dirname "$list")/copyright"
        return
      fi
    done
    return
  fi
  local try owner
  for try in "$file" "$real" "${real/#\/usr\/lib\//\/lib\/}"; do
    owner=$(dpkg -S "$try" 2>/dev/null | head -n 1 | cut -d: -f1 | cut -d, -f1) || true
    if [ -n "$owner" ]; then
      echo "$owner /usr/share/doc/$owner/copyright"
      return
    fi
  done
}

# Checks one library file of one program.
check() {
  local program=$1 file=$2 found name copyright
  found=$(package_of "$file")
  if [ -z "$found" ]; then
    echo "FAILED: $program links $file, which no package owns"
    failed=1
    return
  fi
  read -r name copyright <<<"$found"
  if ! grep -qE "^$(sed 's/[+.]/\\&/g' <<<"$name") " "$notices"; then
    echo "FAILED: $program links $(basename "$file") (package $name), which has no section in $notices"
    failed=1
    return
  fi
  if ! /usr/bin/python3 -c 'import sys; sys.exit(open(sys.argv[1], encoding="utf-8", errors="replace").read() not in open(sys.argv[2], encoding="utf-8", errors="replace").read())' \
      "$copyright" "$notices"; then
    echo "FAILED: $notices lacks the copyright file of $name ($copyright)"
    failed=1
    return
  fi
  echo "$program: $(basename "$file") -> $name"
}

for i in "${!programs[@]}"; do
  program=${programs[$i]}
  name=$(basename "$program")
  if [ ${#maps[@]} -gt 0 ]; then
    map=${maps[$i]}
    # Archives of the build tree itself (relative paths, or inside the map's directory) are ours.
    mapfile -t files < <(grep -oE '[^ 	():]+\.a\(' "$map" | sed 's/($//' | grep '^/' |
                         grep -vF "$(cd "$(dirname "$map")" && pwd)/" | sort -u)
    [ ${#files[@]} -gt 0 ] || { echo "FAILED: $map names no archive"; failed=1; }
  elif [ -n "$link_command" ]; then
    # The command and the response files it names (@FILE, relative to where CMake links: the
    # directory that holds CMakeFiles/).
    link_dir=$(cd "$(dirname "$link_command")/../.." && pwd)
    link_text=$(cat "$link_command"
                for rsp in $(grep -oE '@[^ ]+' "$link_command" | cut -c2-); do
                  cat "$link_dir/$rsp"
                done)
    mapfile -t files < <(tr ' ' '\n' <<<"$link_text" | tr -d '"' | grep -E '^/[^ ]+\.a$' | sort -u)
    [ ${#files[@]} -gt 0 ] || { echo "FAILED: $link_command names no archive"; failed=1; }
  else
    mapfile -t sonames < <(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}')
    [ ${#sonames[@]} -gt 0 ] || { echo "FAILED: $program needs no library?"; failed=1; }
    files=()
    for soname in "${sonames[@]}"; do
      path=$(ldconfig -p | awk -v s="$soname" '$1 == s && /x86-64/ && !found {print $NF; found = 1}')
      [ -n "$path" ] || { echo "FAILED: $soname is not a library of this system"; failed=1; continue; }
      files+=("$path")
    done
  fi
  for file in "${files[@]}"; do check "$name" "$file"; done
  [ -z "$runtime" ] || check "$name" "$runtime"
  # Header-only: CLI11 leaves its namespace in the symbols.
  if nm -C "$program" 2>/dev/null | grep ' CLI::' >/dev/null; then
    if [ -n "$prefix" ]; then
      header=$prefix/include/CLI/CLI.hpp
    else
      header=/usr/include/CLI/CLI.hpp
    fi
    check "$name" "$header"
  fi
done
[ $failed -eq 0 ] && echo "passed"
exit $failed
