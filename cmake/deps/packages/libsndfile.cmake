# libsndfile (Debian source package libsndfile): WAV music. LGPL 2.1: a DLL (sndfile.dll) beside the
# programs, never linked statically. Built without its external codecs (FLAC, Ogg, Opus, MPEG:
# those formats have their own libraries here). See ../CMakeLists.txt.
tessora_dependency(libsndfile -DBUILD_SHARED_LIBS=ON -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF
  -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF
  -DENABLE_PACKAGE_CONFIG=OFF -DBUILD_REGTEST=OFF)
