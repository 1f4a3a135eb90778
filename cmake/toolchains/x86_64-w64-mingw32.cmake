# Cross toolchain for 64-bit Windows with Debian's mingw-w64 GCC; used by `make windows` and tools/build-deps.sh.
# The posix thread model is named on purpose: the plain x86_64-w64-mingw32-g++ is the win32 model,
# which has no std::thread or std::mutex. Libraries and headers are looked up only in the mingw
# sysroot and in whatever prefixes the caller appends to CMAKE_FIND_ROOT_PATH (the dependency prefix).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run through Wine (tests, gtest discovery), unless the caller names another.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TESSORA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(TESSORA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSORA_WINE})
  endif()
endif()
