# libopus (Debian source package opus): under opusfile, static (BSD licence). Debian's 1.3.1 source
# lacks files its CMake build includes (opus_buildtype.cmake): built with its configure script for
# the toolchain's compiler instead, without its hardening (fortified calls and the stack
# protector need libssp with mingw; see flac.cmake). Its script adds _FORTIFY_SOURCE=2 for GCC
# unless it is defined already: it is, as 0. See ../CMakeLists.txt.
if(NOT TESSORA_DEPS_TOOLCHAIN)
  message(FATAL_ERROR "opus is built for a cross target only (the host has Debian's libopus)")
endif()
include(${TESSORA_DEPS_TOOLCHAIN})  # CMAKE_C_COMPILER and the target's triplet, _mingw
ExternalProject_Add(opus
  SOURCE_DIR ${TESSORA_DEPS_SOURCE}
  BINARY_DIR ${CMAKE_BINARY_DIR}/opus
  INSTALL_DIR ${TESSORA_DEPS_PREFIX}
  CONFIGURE_COMMAND ${_configure_env} <SOURCE_DIR>/configure --host=${_mingw}
                    --prefix=${TESSORA_DEPS_PREFIX} --libdir=${TESSORA_DEPS_PREFIX}/lib
                    --enable-static --disable-shared --disable-doc --disable-extra-programs
                    --disable-hardening --disable-stack-protector
                    CC=${CMAKE_C_COMPILER} "CFLAGS=-O2 -DNDEBUG ${_strict_fp}"
                    CPPFLAGS=-D_FORTIFY_SOURCE=0
  BUILD_COMMAND make
  INSTALL_COMMAND make install)
