# Writes soxr.pc into the dependency prefix when libsoxr's own install left none (it writes one only
# for Unix-like targets); the last step of libsoxr in cmake/deps/CMakeLists.txt:
#   cmake -DPREFIX=DIR -DVERSION=X.Y.Z -P write_soxr_pc.cmake
if(NOT IS_DIRECTORY "${PREFIX}/lib" OR NOT VERSION)
  message(FATAL_ERROR "set PREFIX (the dependency prefix) and VERSION")
endif()
if(NOT EXISTS "${PREFIX}/lib/pkgconfig/soxr.pc")
  file(WRITE "${PREFIX}/lib/pkgconfig/soxr.pc" "prefix=${PREFIX}
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: soxr
Description: High quality, one-dimensional sample-rate conversion library
Version: ${VERSION}
Libs: -L\${libdir} -lsoxr
Cflags: -I\${includedir}
")
endif()
