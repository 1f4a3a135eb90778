# libogg (Debian source package libogg): the Ogg container, under libvorbis. See ../CMakeLists.txt.
tessora_dependency(libogg -DINSTALL_DOCS=OFF -DINSTALL_CMAKE_PACKAGE_MODULE=ON)
