# The page, built with Emscripten: what the rest of the build reads of this platform (see the
# top-level CMakeLists.txt); included by it before anything else is configured.
set(TESSORA_PLATFORM_FOLDERS posix web)
set(TESSORA_NATIVE_PROGRAMS OFF)  # the page's module only; of the tests, the effect's
set(TESSORA_POSIX_TESTS OFF)
set(TESSORA_WINE_TESTS OFF)
set(TESSORA_NOTICES_FROM archives)  # Emscripten's linker writes no map
set(TESSORA_KERNELS simd128)
set(TESSORA_PACKAGES)
# Test programs are node programs: the exit status is the tests' verdict, memory grows as needed.
set(TESSORA_TEST_LINK_OPTIONS -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)

include(${CMAKE_SOURCE_DIR}/cmake/web.cmake)
