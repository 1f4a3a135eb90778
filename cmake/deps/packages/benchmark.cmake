# Google Benchmark (Debian source package benchmark), for the benchmarks only. See ../CMakeLists.txt.
# Its version comes from git, which an unpacked source package does not have: take the directory's.
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+$" _benchmark_version "${TESSORA_DEPS_SOURCE}")
tessora_dependency(benchmark -DGIT_VERSION=${_benchmark_version} -DBENCHMARK_ENABLE_TESTING=OFF
  -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_INSTALL_DOCS=OFF
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF)
