# libFLAC (Debian source package flac): FLAC music, static (BSD licence). Native FLAC only (no Ogg
# FLAC), no programs or C++ library. See ../CMakeLists.txt.
tessora_dependency(flac -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF
  -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DINSTALL_CMAKE_CONFIG_MODULE=OFF)
