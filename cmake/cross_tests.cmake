# Tests of a cross build run through CMAKE_CROSSCOMPILING_EMULATOR (Wine for Windows): the test
# lists are read when ctest runs, where the emulator's session exists, not at build time, and
# reading one may take a while when Wine starts cold. Included by the top-level CMakeLists.txt
# after GoogleTest.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

function(gtest_discover_tests target)
  _gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 ${ARGN})
endfunction()
