# The web build (Emscripten): the portable core, vostik, the driver and the web platform, linked
# into the page's module (tools/web). Included by the top-level CMakeLists.txt instead of the
# native build; tools/build-web.sh configures it.
#
# Host tools run at build time (the file embedder) come from a native build tree, given as
# TESSORA_HOST_BUILD. libogg, libvorbis and kissfft are WebAssembly builds found through
# pkg-config (PKG_CONFIG_LIBDIR points at their prefix only, so no host .pc file is taken).

set(TESSORA_HOST_BUILD "" CACHE PATH "Native build tree that holds tools/images/tessora_embed_file")
if(NOT EXISTS "${TESSORA_HOST_BUILD}/tools/images/tessora_embed_file")
  message(FATAL_ERROR "TESSORA_HOST_BUILD must name a native build tree with tessora_embed_file built")
endif()
add_executable(tessora_embed_file IMPORTED)
set_target_properties(tessora_embed_file PROPERTIES
  IMPORTED_LOCATION "${TESSORA_HOST_BUILD}/tools/images/tessora_embed_file")

# Emscripten's link step runs JavaScript tools that need Debian's node modules.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# WebAssembly's 128-bit vectors: the effect's straight loops vectorise to them.
add_compile_options(-msimd128)

find_package(PkgConfig REQUIRED)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(KISSFFT REQUIRED IMPORTED_TARGET kissfft-float)

add_library(tessora_core STATIC)
target_include_directories(tessora_core PUBLIC ${CMAKE_SOURCE_DIR})

add_subdirectory(assets)
add_subdirectory(font)
add_subdirectory(effect)
add_subdirectory(audio)
add_subdirectory(platform)
add_subdirectory(display)
add_subdirectory(resources)
add_subdirectory(driver)
add_subdirectory(tools/web)
