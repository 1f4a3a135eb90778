#!/usr/bin/env bash
# Configures and builds the page with Emscripten into WEB_BUILD/site; used by `make web`.
# Usage: tools/build-web.sh HOST_BUILD WEB_BUILD DEPS_PREFIX [JOBS]
#   HOST_BUILD   a native build tree with tessora_embed_file and tessora_ico_to_png built (run at build time)
#   WEB_BUILD    the WebAssembly build tree (created); WEB_BUILD-portable holds the module without
#                SIMD128 (cmake/web.cmake), whose tessora-portable.js and .wasm join the site
#   DEPS_PREFIX  where the WebAssembly builds of the libraries are installed (tools/build-deps.sh web)
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 HOST_BUILD WEB_BUILD DEPS_PREFIX [JOBS]" >&2; exit 2; }
host=$(realpath "$1")
web=$2
deps=$(realpath "$3")
jobs=${4:-$(nproc)}

# Emscripten's JavaScript tools need Debian's node modules; pkg-config sees only the deps' files.
export NODE_PATH=/usr/share/nodejs
export PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig:$deps/share/pkgconfig"
unset PKG_CONFIG_PATH
root="$(cd "$(dirname "$0")/.." && pwd)"
# The toolchain file sets the platform (web) and runs configure checks' test programs with node.
configure() {
  cmake -S "$root" -B "$1" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/emscripten.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$deps" \
    -DTESSORA_DEPS_PREFIX="$deps" \
    -DTESSORA_HOST_BUILD="$host" "${@:2}"
}
configure "$web"
cmake --build "$web" -j "$jobs"
# The module for engines without SIMD128: only the page's module, beside the other in the site.
configure "$web-portable" -DTESSORA_WEB_SIMD=OFF -DTESSORA_TESTS=OFF -DTESSORA_BENCHMARKS=OFF
cmake --build "$web-portable" -j "$jobs" --target tessora_page
cp "$web-portable/site/tessora-portable.js" "$web-portable/site/tessora-portable.wasm" "$web/site/"
# What one visitor downloads of the code, gzipped, for each module: printed, and above 0.5 MB a
# failure.
"$root/platform/web/page/check_size.sh" "$web/site"
