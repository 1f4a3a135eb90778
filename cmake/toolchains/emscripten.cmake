# CMake toolchain for the page: Debian's Emscripten, with node 20 set up to run what it makes.
# Used by tools/build-web.sh for the page and (through tools/build-deps.sh) for its libraries.
#
# Configure checks that run a test program (check_type_size and the like) run it with node, which
# Emscripten's toolchain would start with a flag node 20 refuses and which must not see node's own
# fetch (Emscripten's output then takes the wrong road to its .wasm). Emscripten's JavaScript
# tools need Debian's node modules.
find_program(TESSORA_EMCC emcc REQUIRED)
get_filename_component(_emcc "${TESSORA_EMCC}" REALPATH)
get_filename_component(TESSORA_EMSCRIPTEN_ROOT "${_emcc}" DIRECTORY)
find_program(TESSORA_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${TESSORA_NODE};--no-experimental-fetch"
    CACHE STRING "Runs the target's programs: node without its experimental fetch")
set(ENV{NODE_PATH} /usr/share/nodejs)
include("${TESSORA_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
