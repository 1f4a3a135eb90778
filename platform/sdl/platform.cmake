# Linux over SDL2: what the rest of the build reads of this platform (see the top-level
# CMakeLists.txt); included by it before anything else is configured.
set(TESSORA_PLATFORM_FOLDERS posix sdl null)  # built in this order (platform/CMakeLists.txt)
set(TESSORA_NATIVE_PROGRAMS ON)
set(TESSORA_POSIX_TESTS ON)
set(TESSORA_WINE_TESTS OFF)
set(TESSORA_NOTICES_FROM needed)
set(TESSORA_KERNELS x86)
set(TESSORA_PACKAGES)
set(TESSORA_TEST_LINK_OPTIONS)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
