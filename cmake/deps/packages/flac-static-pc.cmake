# Adds -DFLAC__NO_DLL to the Cflags of the static libFLAC's flac.pc (see flac.cmake).
# Usage: cmake -DPC=PREFIX/lib/pkgconfig/flac.pc -P flac-static-pc.cmake
file(READ "${PC}" _pc)
if(NOT _pc MATCHES "FLAC__NO_DLL")
  string(REGEX REPLACE "\nCflags: ([^\n]*)" "\nCflags: \\1 -DFLAC__NO_DLL" _pc "${_pc}")
  file(WRITE "${PC}" "${_pc}")
endif()
