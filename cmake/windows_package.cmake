# The Windows release: `cmake --build <dir> --target tessora_zip` packs tessora.exe,
# tessora-render.exe, the DLLs of the LGPL music decoders, tess.ogg, LICENSE and
# THIRD-PARTY-NOTICES.txt (the notices of the libraries linked into the programs) into
# tessora-win64.zip at the top of the build tree.
# Included at the end of the top-level CMakeLists.txt for Windows builds (platform/win32/platform.cmake).
set(_package_dir ${CMAKE_BINARY_DIR}/package/tessora)
set(_zip ${CMAKE_BINARY_DIR}/tessora-win64.zip)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)  # the packing runs there
set(_programs tessora-render)
if(TARGET tessora)
  list(PREPEND _programs tessora)
endif()
set(_files)
set(_strip_commands)  # the handed-out programs carry no debugging information
foreach(_program IN LISTS _programs)
  list(APPEND _files $<TARGET_FILE:${_program}>)
  list(APPEND _strip_commands COMMAND ${CMAKE_STRIP} --strip-all ${_package_dir}/$<TARGET_FILE_NAME:${_program}>)
endforeach()
if(DEFINED TESSORA_MUSIC_FILE AND TARGET tessora_music)
  list(APPEND _files ${TESSORA_MUSIC_FILE})
endif()
# libmpg123 (MP3) and libsndfile (WAV) are LGPL 2.1: never linked statically, they are DLLs beside
# the programs, in the build tree (where the programs and the tests run) and in the zip; the
# notices say where their source is.
set(TESSORA_LGPL_DLLS ${TESSORA_DEPS_PREFIX}/bin/libmpg123.dll ${TESSORA_DEPS_PREFIX}/bin/libsndfile.dll)
file(COPY ${TESSORA_LGPL_DLLS} DESTINATION ${CMAKE_BINARY_DIR})
list(APPEND _files ${TESSORA_LGPL_DLLS})
list(APPEND _files ${CMAKE_SOURCE_DIR}/LICENSE ${TESSORA_NOTICES_FILE})

add_custom_command(OUTPUT ${_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_package_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_package_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${_files} ${_package_dir}
  ${_strip_commands}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${_zip} --format=zip tessora
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/package
  DEPENDS ${_programs} ${_files}
  COMMENT "Packing tessora-win64.zip"
  VERBATIM)
add_custom_target(tessora_zip DEPENDS ${_zip})
# The notices file is tessora_notices's to write: the zip waits for that target, so that a parallel
# build never runs the notices rule twice at once (two writers of one file).
add_dependencies(tessora_zip tessora_notices)
