# zlib (Debian source package zlib), under libpng. See ../CMakeLists.txt.
# zlib's own build also makes a shared library, whose Windows resources Debian's source leaves out:
# only the static library is built, and zlib-install.cmake installs it as libz.a with the headers
# and zlib.pc, so that libpng and the programs cannot pick anything else.
ExternalProject_Add(zlib
  SOURCE_DIR ${TESSORA_DEPS_SOURCE}
  BINARY_DIR ${CMAKE_BINARY_DIR}/zlib
  INSTALL_DIR ${TESSORA_DEPS_PREFIX}
  CONFIGURE_COMMAND ${_configure_env} ${CMAKE_COMMAND} -G ${CMAKE_GENERATOR} ${_common_args} <SOURCE_DIR>
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target zlibstatic
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${TESSORA_DEPS_PREFIX}
          COMMAND ${CMAKE_COMMAND} -DSOURCE=<SOURCE_DIR> -DBINARY=<BINARY_DIR> -DPREFIX=${TESSORA_DEPS_PREFIX}
                  -P ${CMAKE_CURRENT_LIST_DIR}/zlib-install.cmake
  LIST_SEPARATOR |)
