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

# On Windows the config.h its configure step writes defines strcasecmp and strncasecmp as _stricmp
# and _strnicmp, before any system header. mingw-w64's <string.h> has strcasecmp and strncasecmp as
# inline functions calling _stricmp and _strnicmp: after those two macros they are _stricmp and
# _strnicmp calling themselves, which GCC compiles into an endless loop (mpg123_new with a
# decoder's name, and the reading of some ID3v2 frames, never return). The two lines are taken out
# of config.h before the build; the library then calls mingw-w64's functions.
ExternalProject_Add_Step(mpg123 keep_string_functions
  COMMAND sed -i -e "/^# *define strn\\?casecmp /d" <BINARY_DIR>/src/config.h
  DEPENDEES configure
  DEPENDERS build)
