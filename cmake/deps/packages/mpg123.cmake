# libmpg123 (Debian source package mpg123): MP3 music. LGPL 2.1: a DLL (libmpg123-0.dll) beside
# the programs, never linked statically. Its CMake build lives in ports/cmake; no programs, no
# libout123 or libsyn123. See ../CMakeLists.txt.
ExternalProject_Add(mpg123
  SOURCE_DIR ${TESSORA_DEPS_SOURCE}
  SOURCE_SUBDIR ports/cmake
  BINARY_DIR ${CMAKE_BINARY_DIR}/mpg123
  INSTALL_DIR ${TESSORA_DEPS_PREFIX}
  CONFIGURE_COMMAND ${_configure_env} ${CMAKE_COMMAND} -G ${CMAKE_GENERATOR} ${_common_args}
                    -DBUILD_SHARED_LIBS=ON -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF
                    <SOURCE_DIR>/ports/cmake
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ${CMAKE_COMMAND} --install <BINARY_DIR>
  LIST_SEPARATOR |)
