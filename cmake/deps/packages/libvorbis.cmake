# libvorbis (Debian source package libvorbis): decoding and encoding; builds on libogg. See ../CMakeLists.txt.
tessora_dependency(libvorbis -DINSTALL_CMAKE_PACKAGE_MODULE=ON)
