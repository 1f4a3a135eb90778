# Settings of the Windows build (mingw-w64, TESSORA_PLATFORM=win32; see README): the third-party
# libraries from the prefix tools/build-deps.sh fills, the host's build of the build-time tools,
# static programs. Included by platform/win32/platform.cmake.

# Libraries: only the dependency prefix is searched; the build machine's .pc files are never taken.
set(TESSORA_DEPS_PREFIX "" CACHE PATH "Prefix of the target's libraries (tools/build-deps.sh TARGET prints it)")
if(NOT IS_DIRECTORY "${TESSORA_DEPS_PREFIX}/lib/pkgconfig")
  message(FATAL_ERROR "A cross build needs -DTESSORA_DEPS_PREFIX=DIR from tools/build-deps.sh; "
                      "'${TESSORA_DEPS_PREFIX}' has no lib/pkgconfig")
endif()
# pkg_check_modules and find_package keep what they found in the cache, paths included: a library
# or package directory found outside the prefix given now (an earlier prefix, before a library was
# added or rebuilt) is forgotten, and every module is looked for again, or the old prefix's
# archives and headers would still be used.
get_cmake_property(_cached CACHE_VARIABLES)
set(_stale FALSE)
foreach(_variable IN LISTS _cached)
  if(_variable MATCHES "^pkgcfg_lib_|_DIR$")
    get_property(_value CACHE ${_variable} PROPERTY VALUE)
    string(FIND "${_value}" "${TESSORA_DEPS_PREFIX}/" _in_prefix)
    if(IS_ABSOLUTE "${_value}" AND NOT _in_prefix EQUAL 0)
      unset(${_variable} CACHE)
      set(_stale TRUE)
    endif()
  endif()
endforeach()
if(_stale)
  foreach(_variable IN LISTS _cached)
    if(_variable MATCHES "^__pkg_config_checked_")
      unset(${_variable} CACHE)
    endif()
  endforeach()
endif()
set(ENV{PKG_CONFIG_LIBDIR} ${TESSORA_DEPS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Static libraries need their own dependencies on the link line (libpng's zlib): every module is
# asked for its static flags.
set(PKG_CONFIG_ARGN --static)
list(APPEND CMAKE_FIND_ROOT_PATH ${TESSORA_DEPS_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${TESSORA_DEPS_PREFIX})

# Build-time tools run on the build machine: configure and build them here, import their targets.
set(_host_tools ${CMAKE_BINARY_DIR}/host-tools)
# The build machine's own pkg-config files (its libpng), not the prefix's.
set(_host_env ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=CFLAGS --unset=CXXFLAGS
              --unset=PKG_CONFIG_LIBDIR --unset=PKG_CONFIG_PATH)
execute_process(
  COMMAND ${_host_env} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/cmake/host_tools -B ${_host_tools}
          -DCMAKE_BUILD_TYPE=Release
  RESULT_VARIABLE _configured OUTPUT_QUIET)
if(_configured EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${_host_tools} RESULT_VARIABLE _built OUTPUT_QUIET)
endif()
if(NOT _configured EQUAL 0 OR NOT _built EQUAL 0)
  message(FATAL_ERROR "Could not build the host tools in ${_host_tools}")
endif()
include(${_host_tools}/host-tools.cmake)
# Their sources: a change reconfigures, which rebuilds the tools.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/cmake/host_tools/CMakeLists.txt
  ${CMAKE_SOURCE_DIR}/tools/images/embed_file.cpp
  ${CMAKE_SOURCE_DIR}/tools/images/ico_to_png.cpp
  ${CMAKE_SOURCE_DIR}/assets/png_writer.cpp
  ${CMAKE_SOURCE_DIR}/assets/png_writer.h
  ${CMAKE_SOURCE_DIR}/platform/posix/posix_replace_file.cpp
  ${CMAKE_SOURCE_DIR}/port/replace_file.h
  ${CMAKE_SOURCE_DIR}/platform/posix/posix_file_names.cpp
  ${CMAKE_SOURCE_DIR}/port/file_names.h)

# Self-contained programs: with only -static-libgcc -static-libstdc++ they still need
# libwinpthread-1.dll, which Wine reports only as exit code 53.
add_link_options(-static)
# Programs land in the top of the build tree, where tess.ogg is.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
