# libsamplerate (Debian source package libsamplerate): the music's rate conversion. See ../CMakeLists.txt.
tessora_dependency(libsamplerate -DLIBSAMPLERATE_EXAMPLES=OFF -DLIBSAMPLERATE_INSTALL=ON
  -DLIBSAMPLERATE_INSTALL_PKGCONFIG_MODULE=ON)
