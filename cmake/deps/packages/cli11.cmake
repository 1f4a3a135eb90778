# CLI11 (Debian source package cli11): the programs' option parser, headers only. See ../CMakeLists.txt.
tessora_dependency(cli11
  -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF -DCLI11_SINGLE_FILE=OFF
  -DCLI11_INSTALL=ON)
