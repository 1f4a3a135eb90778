# Windows over Win32, cross-built with mingw-w64: what the rest of the build reads of this platform
# (see the top-level CMakeLists.txt); included by it before anything else is configured.
set(TESSORA_PLATFORM_FOLDERS win32)
set(TESSORA_NATIVE_PROGRAMS ON)
set(TESSORA_POSIX_TESTS OFF)
set(TESSORA_WINE_TESTS ON)
set(TESSORA_NOTICES_FROM link_map)  # static programs: the linker's map names what they took
set(TESSORA_KERNELS x86)
set(TESSORA_PACKAGES ${CMAKE_SOURCE_DIR}/cmake/windows_package.cmake)  # tessora-win64.zip
set(TESSORA_TEST_LINK_OPTIONS)

include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
