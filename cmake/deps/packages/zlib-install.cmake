# Installs zlib's static library (as libz.a, the name zlib.pc and libpng link), its two headers and
# zlib.pc into the dependency prefix; the install step of packages/zlib.cmake:
#   cmake -DSOURCE=DIR -DBINARY=DIR -DPREFIX=DIR -P zlib-install.cmake
foreach(_dir SOURCE BINARY PREFIX)
  if(NOT IS_DIRECTORY "${${_dir}}")
    message(FATAL_ERROR "${_dir} must name a directory: '${${_dir}}'")
  endif()
endforeach()
# mingw-w64 names the static library libzlibstatic.a; Unix-like targets call it libz.a.
file(GLOB _library "${BINARY}/libzlibstatic.a" "${BINARY}/libz.a")
list(LENGTH _library _count)
if(NOT _count EQUAL 1)
  message(FATAL_ERROR "expected one static zlib in ${BINARY}, found '${_library}'")
endif()
file(MAKE_DIRECTORY "${PREFIX}/lib/pkgconfig" "${PREFIX}/include")
file(COPY_FILE "${_library}" "${PREFIX}/lib/libz.a")
# zconf.h is generated into the build tree; zlib.h stays in the source.
file(COPY "${SOURCE}/zlib.h" "${BINARY}/zconf.h" DESTINATION "${PREFIX}/include")
file(COPY "${BINARY}/zlib.pc" DESTINATION "${PREFIX}/lib/pkgconfig")
