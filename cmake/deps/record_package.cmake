# Writes share/tessora-deps/PACKAGE/ into a package's prefix after its install: `copyright` (the
# source package's debian/copyright), `version` (the Debian version, from debian/changelog) and
# `files` (every file the package installed, relative to the prefix). The last step of every
# package in cmake/deps/CMakeLists.txt; cmake/notices.cmake reads them.
#   cmake -DPACKAGE=NAME -DSOURCE=DIR -DPREFIX=DIR -P record_package.cmake
foreach(_var PACKAGE SOURCE PREFIX)
  if(NOT ${_var})
    message(FATAL_ERROR "set ${_var}")
  endif()
endforeach()
if(NOT EXISTS "${SOURCE}/debian/copyright" OR NOT EXISTS "${SOURCE}/debian/changelog")
  message(FATAL_ERROR "${SOURCE} has no debian/copyright or debian/changelog")
endif()
set(_out "${PREFIX}/share/tessora-deps/${PACKAGE}")
file(MAKE_DIRECTORY "${_out}")
file(COPY_FILE "${SOURCE}/debian/copyright" "${_out}/copyright")
# The first line of the changelog: "name (version) distribution; urgency=...".
file(STRINGS "${SOURCE}/debian/changelog" _first LIMIT_COUNT 1)
string(REGEX MATCH "\\(([^)]+)\\)" _ "${_first}")
file(WRITE "${_out}/version" "${CMAKE_MATCH_1}\n")
file(GLOB_RECURSE _files RELATIVE "${PREFIX}" "${PREFIX}/*")
list(FILTER _files EXCLUDE REGEX "^share/tessora-deps/")
list(SORT _files)
list(JOIN _files "\n" _list)
file(WRITE "${_out}/files" "${_list}\n")
