# opusfile (Debian source package opusfile): Ogg Opus music, static (BSD licence); builds on libogg
# and opus (found through their .pc files). Its source has no CMake build: its configure script,
# for the toolchain's compiler, without network streams, documentation or examples. See
# ../CMakeLists.txt.
if(NOT TESSORA_DEPS_TOOLCHAIN)
  message(FATAL_ERROR "opusfile is built for a cross target only (the host has Debian's)")
endif()
include(${TESSORA_DEPS_TOOLCHAIN})  # CMAKE_C_COMPILER and the target's triplet, _mingw
ExternalProject_Add(opusfile
  SOURCE_DIR ${TESSORA_DEPS_SOURCE}
  BINARY_DIR ${CMAKE_BINARY_DIR}/opusfile
  INSTALL_DIR ${TESSORA_DEPS_PREFIX}
  CONFIGURE_COMMAND ${_configure_env} <SOURCE_DIR>/configure --host=${_mingw}
                    --prefix=${TESSORA_DEPS_PREFIX} --libdir=${TESSORA_DEPS_PREFIX}/lib
                    --enable-static --disable-shared --disable-http --disable-doc
                    --disable-examples CC=${CMAKE_C_COMPILER} "CFLAGS=-O2 -DNDEBUG ${_strict_fp}"
  BUILD_COMMAND make
  INSTALL_COMMAND make install)
