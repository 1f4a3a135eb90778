# Settings of the page's build (Emscripten, TESSORA_PLATFORM=web): the host's build-time tools,
# SIMD128, GoogleTest from source. Included by platform/web/platform.cmake; tools/build-web.sh
# configures the build. The page's module is built in platform/web/page, the effect's tests run
# under node (ctest in the tree).
#
# Host tools run at build time (the file embedder, the icon converter) come from a native build
# tree, given as TESSORA_HOST_BUILD. libogg, libvorbis, kissfft, libsamplerate and CLI11 are WebAssembly
# builds found through pkg-config and CMake's package search (PKG_CONFIG_LIBDIR and
# CMAKE_FIND_ROOT_PATH point at their prefix only, so nothing of the host's is taken).

set(TESSORA_HOST_BUILD "" CACHE PATH "Native build tree that holds the tools of tools/images")
# Where the notices of those libraries come from (share/tessora-deps in the prefix).
set(TESSORA_DEPS_PREFIX "" CACHE PATH "Prefix of the WebAssembly libraries (tools/build-deps.sh web prints it)")
if(NOT IS_DIRECTORY "${TESSORA_DEPS_PREFIX}/share/tessora-deps")
  message(FATAL_ERROR "TESSORA_DEPS_PREFIX must name the prefix tools/build-deps.sh web filled: "
                      "'${TESSORA_DEPS_PREFIX}' has no share/tessora-deps")
endif()
foreach(_tool tessora_embed_file tessora_ico_to_png)
  if(NOT EXISTS "${TESSORA_HOST_BUILD}/tools/images/${_tool}")
    message(FATAL_ERROR "TESSORA_HOST_BUILD must name a native build tree with ${_tool} built")
  endif()
  add_executable(${_tool} IMPORTED)
  set_target_properties(${_tool} PROPERTIES IMPORTED_LOCATION "${TESSORA_HOST_BUILD}/tools/images/${_tool}")
endforeach()

# Emscripten's link step runs JavaScript tools that need Debian's node modules.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# WebAssembly's 128-bit vectors: the effect's straight loops vectorise to them, and the SIMD128
# kernels are written in them. Bulk memory (every engine with SIMD128 has it) turns the fills and
# copies into memory.fill and memory.copy, which the engines run natively: zeroing a letterbox
# bar takes a third of the time of the compiled loop.
# An engine without SIMD128 (Safari 16.3 and earlier: every iOS 15 device) refuses a module that
# holds a single such instruction, so tools/build-web.sh also builds the page's module with
# TESSORA_WEB_SIMD=OFF, into tessora-portable.js and .wasm: neither extension, the portable
# kernels, the same frames. The page loads that one where a tiny SIMD128 module does not validate.
option(TESSORA_WEB_SIMD "Build the page's module with SIMD128 and bulk memory (OFF: the portable module)" ON)
if(TESSORA_WEB_SIMD)
  add_compile_options(-msimd128 -mbulk-memory)
  add_link_options(-mbulk-memory)
endif()

# The effect's tests as WebAssembly, run by ctest under node (CMAKE_CROSSCOMPILING_EMULATOR): they
# hold the SIMD128 kernels and the whole fast frame pass to the straightforward code with the
# browser's own arithmetic. GoogleTest is built from Debian's sources (package googletest).
set(TESSORA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: googletest)")
if(TESSORA_TESTS AND NOT EXISTS "${TESSORA_GOOGLETEST_SOURCE}/CMakeLists.txt")
  message(WARNING "No GoogleTest sources in ${TESSORA_GOOGLETEST_SOURCE} (tools/install-deps.sh web): "
                  "the effect's tests are not built for WebAssembly")
  set(TESSORA_TESTS OFF)
elseif(TESSORA_TESTS)
  enable_testing()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${TESSORA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
  include(cmake/cross_tests.cmake)
endif()
