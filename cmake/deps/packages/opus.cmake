# libopus (Debian source package opus): under opusfile, static (BSD licence). See ../CMakeLists.txt.
tessora_dependency(opus -DOPUS_BUILD_PROGRAMS=OFF -DOPUS_BUILD_TESTING=OFF
  -DOPUS_INSTALL_PKG_CONFIG_MODULE=ON -DOPUS_INSTALL_CMAKE_CONFIG_MODULE=OFF)
