# libFLAC (Debian source package flac): FLAC music, static (BSD licence). Native FLAC only (no Ogg
# FLAC), no programs or C++ library. Its headers declare the functions imported from a DLL on
# Windows unless FLAC__NO_DLL is defined: flac-static-pc.cmake adds that to flac.pc's Cflags, as a
# static library's .pc should say. No stack protector or fortified calls: with mingw they need
# libssp, which the programs do not link (none of the other libraries uses them). See
# ../CMakeLists.txt.
tessora_dependency(flac -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF
  -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DINSTALL_CMAKE_CONFIG_MODULE=OFF
  -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF)
ExternalProject_Add_Step(flac static_cflags
  COMMAND ${CMAKE_COMMAND} -DPC=${TESSORA_DEPS_PREFIX}/lib/pkgconfig/flac.pc
          -P ${CMAKE_CURRENT_LIST_DIR}/flac-static-pc.cmake
  DEPENDEES install)
