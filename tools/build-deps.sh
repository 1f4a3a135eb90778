#!/usr/bin/env bash
# Builds libogg, libvorbis, kissfft, zlib, libpng, libsamplerate, CLI11 and the music decoders (libFLAC,
# libopus, opusfile, libmpg123, libsndfile) from Debian's source packages for a cross
# target, into a cache outside the repository; used by `make windows`, `make web` and the strict host build.
# Usage: tools/build-deps.sh TARGET [TOOLCHAIN_FILE]
#   TARGET          names the prefix: windows (whose toolchain is cmake/toolchains/x86_64-w64-mingw32.cmake
#                   unless one is given), host (no toolchain: this machine's own strict builds, to
#                   compare with a cross build's), or any name given with a toolchain file.
#   TOOLCHAIN_FILE  the target's CMake toolchain file (e.g. Emscripten's).
# Prints the prefix (DIR/lib/pkgconfig holds the .pc files) as its last line of output.
# Environment: TESSORA_CACHE_DIR (default ${XDG_CACHE_HOME:-$HOME/.cache}/tessora): sources land in
#   $TESSORA_CACHE_DIR/src/PACKAGE_VERSION, each package's build in $TESSORA_CACHE_DIR/units/TARGET/PACKAGE-KEY,
#   all of them together in $TESSORA_CACHE_DIR/prefix/TARGET.d/KEY (the prefix printed, named by
#   its content; prefix/TARGET links to the newest).
#   TESSORA_DEPS_C_FLAGS: extra C and C++ flags for the target (e.g. -pthread), part of the cache key.
#   TESSORA_DEPS_TESTING=1: also GoogleTest and Google Benchmark, for the test suite.
#   TESSORA_DEPS_PACKAGES: builds only these packages (space-separated), for the cache's own check.
# A package's key is what decides its bytes: its source package and version, the superbuild files
# and its recipe (their content), the toolchain file's content, the compiler's version, the flags
# and the keys of what it builds on; never a path, so clones anywhere share one cache, and a second
# run with the same inputs does nothing. A package added or changed is built alone.
# Several clones may run this at once on one cache: one run at a time holds the cache's lock, and
# a prefix is never changed once put together, so a build keeps reading the one it was given. Sources come from
# `apt-get source`, which needs a deb-src entry (tools/install-deps.sh windows adds one).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-}
toolchain=${2:-}
case "$target" in
  "") echo "usage: $0 TARGET [TOOLCHAIN_FILE]" >&2; exit 2 ;;
  windows) toolchain=${toolchain:-$repo/cmake/toolchains/x86_64-w64-mingw32.cmake} ;;
  host) ;;
  *) [ -n "$toolchain" ] || { echo "$0: target '$target' needs a toolchain file" >&2; exit 2; } ;;
esac
if [ -n "$toolchain" ]; then
  toolchain=$(cd "$(dirname "$toolchain")" && pwd)/$(basename "$toolchain")
  [ -f "$toolchain" ] || { echo "$0: no toolchain file $toolchain" >&2; exit 2; }
fi

cache=${TESSORA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tessora}
packages=(libogg libvorbis kissfft libsamplerate cli11)
# The page writes no images and reads Ogg Vorbis alone, and the host has Debian's zlib, libpng and
# music decoders: those only for the other targets.
if [ "$target" != web ] && [ "$target" != host ]; then
  packages+=(zlib libpng1.6 flac opus opusfile mpg123 libsndfile)
fi
if [ "${TESSORA_DEPS_TESTING:-0}" = 1 ]; then
  packages+=(googletest benchmark)
fi
if [ -n "${TESSORA_DEPS_PACKAGES:-}" ]; then
  read -r -a packages <<< "$TESSORA_DEPS_PACKAGES"
fi

# One run at a time per cache: sources, units and prefixes are shared by every clone.
mkdir -p "$cache"
exec 9> "$cache/.lock"
if ! flock -n 9; then
  echo "waiting for another build of the libraries (the lock $cache/.lock)" >&2
  flock 9
fi

# The compilers' versions are part of every key: a new compiler rebuilds everything.
compiler_versions() {
  if [ -z "$toolchain" ]; then
    cc --version; c++ --version
  elif grep -q emcc "$toolchain"; then
    emcc --version
  else
    local c
    for c in $(sed -n 's/^set(CMAKE_\(C\|CXX\)_COMPILER \${_mingw}\(.*\))$/x86_64-w64-mingw32\2/p' "$toolchain"); do
      "$c" --version
    done
  fi 2>/dev/null | grep -v '^$' || true
  cmake --version | head -n 1
}
compilers=$(compiler_versions)
# A key without the compilers would let a new compiler reuse old builds: refuse a toolchain whose
# compilers cannot be told.
if [ "$(echo "$compilers" | wc -l)" -lt 2 ]; then
  echo "$0: cannot tell the compilers' versions for ${toolchain:-this machine}" >&2
  exit 1
fi

# The .dsc of each package's candidate source version, in one apt call (apt is slow to start).
declare -A dsc
while read -r name; do
  dsc[${name%%_*}]=$name
done < <(apt-get source --print-uris "${packages[@]}" 2>/dev/null | awk '$2 ~ /\.dsc$/ {print $2}' || true)

# A mirror may lack a source package's upstream signature (ORIG.asc) alone, which makes apt-get
# source fail: fetches every other file apt names, checks each against the SHA-256 sum from the
# signed source index, and unpacks with dpkg-source (which, without the .asc, checks no
# signature itself: the index's sums stand for it).
fetch_without_upstream_signature() { # PACKAGE VERSION DIR
  local url name size sum
  apt-get source --print-uris "$1=$2" 2>/dev/null | grep "^'" | while read -r url name size sum; do
    case "$name" in *.asc) continue ;; esac
    url=${url//\'/}
    curl -sSf -o "$3/$name" "$url" >&2 && echo "${sum#SHA256:}  $3/$name" | sha256sum -c --quiet >&2 ||
      { echo "$0: $name of $1 $2: download or checksum failed" >&2; return 1; }
  done || return 1
  local dsc
  dsc=$(ls "$3"/*.dsc 2>/dev/null | head -n 1)
  [ -n "$dsc" ] && (cd "$3" && dpkg-source --no-check -x "$dsc" >&2)
}

# Unpacks that version of a source package (Debian's patches applied) once; prints its directory.
fetch_source() {
  local package=$1 version dir
  if [ -z "${dsc[$package]:-}" ]; then
    # No source index: take what an earlier run unpacked, if anything.
    dir=$(ls -d "$cache/src/${package}_"*/"$package"-*/ 2>/dev/null | sort -V | tail -n 1)
    if [ -z "$dir" ]; then
      echo "$0: apt-get source $package has no source index; run tools/install-deps.sh windows" >&2
      return 1
    fi
    echo "${dir%/}"
    return 0
  fi
  version=${dsc[$package]#"${package}_"}
  version=${version%.dsc}
  local home=$cache/src/${package}_$version
  if [ ! -f "$home/.unpacked" ]; then
    rm -rf "$home" && mkdir -p "$home"
    echo "fetching the source of $package $version" >&2
    # A mirror may lack the newest version's source (security updates): fall back to older ones.
    local v fetched=
    for v in "$version" $(apt-cache showsrc "$package" 2>/dev/null | awk '$1 == "Version:" {print $2}' |
                          sort -u -r -V | awk -v v="$version" '{w = $0; sub(/^[0-9]+:/, "", w)} w != v'); do
      rm -rf "${home:?}"/*
      if (cd "$home" && apt-get source -qq "$package=$v" >&2); then fetched=$v; break; fi
      if fetch_without_upstream_signature "$package" "$v" "$home"; then fetched=$v; break; fi
      echo "$0: no source of $package $v on this mirror; trying an older version" >&2
    done
    [ -n "$fetched" ] || { echo "$0: could not fetch the source of $package" >&2; return 1; }
    ls -d "$home/$package"-*/ | head -n 1 > "$home/.unpacked"
  fi
  dir=$(cat "$home/.unpacked")
  echo "${dir%/}"
}

declare -A source
for p in "${packages[@]}"; do
  source[$p]=$(fetch_source "$p")
done

# What each package builds on (its prefix is searched when it is configured).
declare -A requires=([libvorbis]=libogg [libpng1.6]=zlib [opusfile]="libogg opus")

# Each package is built once into a prefix of its own, named by a key of everything its build
# depends on: its source, the shared superbuild files and its own recipe, the toolchain, the extra
# flags and the keys of what it builds on. Adding or changing one package rebuilds that one (and
# what builds on it) only.
units=$cache/units/$target

# How one package is built: its text is part of every key, so a change to it rebuilds everything.
build_unit() { # PACKAGE SOURCE PREFIX REQUIRED(;-separated) WORK
  local generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake "${generator[@]}" -S "$repo/cmake/deps" -B "$5" \
    -DTESSORA_DEPS_PACKAGE="$1" -DTESSORA_DEPS_SOURCE="$2" -DTESSORA_DEPS_PREFIX="$3" \
    -DTESSORA_DEPS_REQUIRES="$4" -DTESSORA_DEPS_TOOLCHAIN="$toolchain" \
    -DTESSORA_DEPS_C_FLAGS="${TESSORA_DEPS_C_FLAGS:-}" >&2
  cmake --build "$5" -j "${JOBS:-$(nproc)}" >&2
}
recipe=$(declare -f build_unit)

declare -A unit_dir unit_key
for p in "${packages[@]}"; do
  required=() required_keys=()
  for r in ${requires[$p]:-}; do required+=("${unit_dir[$r]}"); required_keys+=("${unit_key[$r]}"); done
  key=$( {
    echo "${source[$p]#"$cache/src/"}"
    echo "$recipe"
    cat "$repo/cmake/deps/CMakeLists.txt" "$repo/cmake/deps/record_package.cmake"
    cat "$repo/cmake/deps/packages/$p".cmake "$repo/cmake/deps/packages/$p"-*.cmake 2>/dev/null || true
    [ -z "$toolchain" ] || cat "$toolchain"
    echo "$compilers"
    echo "${TESSORA_DEPS_C_FLAGS:-}"
    printf '%s\n' "${required_keys[@]}"
  } | sha256sum | cut -c1-16)
  unit_key[$p]=$key
  dir=$units/$p-$key
  unit_dir[$p]=$dir
  [ -f "$dir/.built" ] && continue
  echo "building $p for $target into $dir" >&2
  work=$cache/build-deps/$target/$p
  rm -rf "$dir" "$work"
  (IFS=';'; build_unit "$p" "${source[$p]}" "$dir" "${required[*]}" "$work")
  touch "$dir/.built"
  rm -rf "$work"
done

# The target's prefix: every package's files in one tree, named by what it holds
# (prefix/TARGET.d/KEY), with the paths its .pc and CMake files name (text files only) turned from
# each package's own prefix to that folder. An assembly never changes once made, and the path
# printed is the assembly itself: a build names it from configure to link, so another run that
# puts a different set together meanwhile cannot move it. prefix/TARGET is a link to the newest,
# for people; no build reads it.
link=$cache/prefix/$target
wanted=$(for p in "${packages[@]}"; do echo "${unit_dir[$p]}"; done)
assembly_name=$(echo "$wanted" | sha256sum | cut -c1-16)
assemblies=$cache/prefix/$target.d
assembly=$assemblies/$assembly_name
if [ ! -f "$assembly/.tessora-deps" ]; then
  rm -rf "$assembly" "$assembly.new"
  mkdir -p "$assembly.new"
  for p in "${packages[@]}"; do
    cp -a "${unit_dir[$p]}/." "$assembly.new/"
  done
  rm -f "$assembly.new/.built"
  for p in "${packages[@]}"; do
    grep -rlIF --null "${unit_dir[$p]}" "$assembly.new" | xargs -0 -r sed -i "s#${unit_dir[$p]}#$assembly#g"
  done
  echo "$wanted" > "$assembly.new/.tessora-deps"
  mv "$assembly.new" "$assembly"
fi
touch "$assembly/.tessora-deps"
# A prefix from before the assemblies (a plain folder) is moved aside once; the link is replaced
# in one rename.
if [ -d "$link" ] && [ ! -L "$link" ]; then
  mv "$link" "$assemblies/old-$$"
fi
ln -sfn "$target.d/$assembly_name" "$link.new-$$"
mv -T "$link.new-$$" "$link"
# Assemblies used within the last week stay (clones on other branches may build with them);
# older ones go.
for old in $(ls -1 "$assemblies"); do
  [ "$old" = "$assembly_name" ] && continue
  if [ -z "$(find "$assemblies/$old/.tessora-deps" -mtime -7 2>/dev/null)" ]; then
    rm -rf "${assemblies:?}/$old"
  fi
done
echo "$assembly"
