# GoogleTest (Debian source package googletest), for the test suite only. See ../CMakeLists.txt.
tessora_dependency(googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF)
