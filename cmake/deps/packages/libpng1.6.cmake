# libpng (Debian source package libpng1.6): the programs' PNG output; builds on zlib, whose prefix
# is the one it requires. See ../CMakeLists.txt.
list(GET TESSORA_DEPS_REQUIRES 0 _zlib)
tessora_dependency(libpng1.6
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -Dld-version-script=OFF
  -DZLIB_LIBRARY=${_zlib}/lib/libz.a -DZLIB_INCLUDE_DIR=${_zlib}/include)
