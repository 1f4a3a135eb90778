# Tests of a cross build run through CMAKE_CROSSCOMPILING_EMULATOR (Wine for Windows). Included by
# the top-level CMakeLists.txt after GoogleTest. Every start of a Windows program under Wine costs
# a few tenths of a second and is one more chance for the emulator itself to stumble, so each
# GoogleTest program is one CTest test here (all its cases in one process; GoogleTest's own output
# names any that fail) instead of one process per case as on Linux.
function(gtest_discover_tests target)
  cmake_parse_arguments(_cross "" "TEST_PREFIX;DISCOVERY_MODE" "PROPERTIES" ${ARGN})
  set(_name ${_cross_TEST_PREFIX}${target})
  add_test(NAME ${_name} COMMAND ${target})
  if(_cross_PROPERTIES)
    set_tests_properties(${_name} PROPERTIES ${_cross_PROPERTIES})
  endif()
endfunction()
