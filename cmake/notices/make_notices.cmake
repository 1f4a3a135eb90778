# Writes THIRD-PARTY-NOTICES.txt: the copyright notices and licence terms of every library linked
# into the programs handed out. Run at build time by the rule cmake/notices.cmake makes, after the
# programs are linked:
#   cmake -DOUTPUT=FILE -DPROGRAMS=A;B [-DMAPS=A.map;B.map | -DARCHIVES=FILE;...] [-DPREFIX=DIR]
#         [-DHEADERS=FILE;...] [-DOBJDUMP=objdump] [-DBUILD=DIR] -P make_notices.cmake
# Which libraries: with MAPS (static Windows programs), every archive the linker took a member from
# and every object file from outside the build tree, read off the link maps; with ARCHIVES (the
# page: Emscripten's linker writes no map), the archives on the link line; otherwise (Linux), the
# shared libraries the programs name (objdump -p: NEEDED). HEADERS adds one file of each library
# that leaves no archive of its own: header-only ones (CLI11), and the compiler's run-time library
# for the page (Emscripten builds it into its cache, which no package owns). Where each notice comes from: a file in
# PREFIX (the libraries tools/build-deps.sh built) belongs to the source package whose
# share/tessora-deps/PACKAGE/files lists it, and its debian/copyright is the notice; any other file
# belongs to the Debian package dpkg names for it, and /usr/share/doc/PACKAGE/copyright is the
# notice. A library no package owns stops the build: nothing is handed out without its notice.
# tests/packaging/check_notices.sh checks the result against the programs independently.
cmake_minimum_required(VERSION 3.20)
foreach(_var OUTPUT PROGRAMS)
  if(NOT ${_var})
    message(FATAL_ERROR "set ${_var}")
  endif()
endforeach()
if(NOT OBJDUMP)
  set(OBJDUMP objdump)
endif()

# Library files per program: _libs_<name>.
set(_all_files)
set(_names)
list(LENGTH PROGRAMS _count)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE ${_last})
  list(GET PROGRAMS ${_i} _program)
  get_filename_component(_name "${_program}" NAME)
  list(APPEND _names "${_name}")
  set(_files)
  if(MAPS)
    list(GET MAPS ${_i} _map)
    file(STRINGS "${_map}" _lines REGEX "\\.(a|o|obj)[(:) ]|\\.(o|obj)$")
    get_filename_component(_build "${_map}" DIRECTORY)
    foreach(_line IN LISTS _lines)
      # GNU ld: "path/libx.a(member.o)"; wasm-ld: "path/libx.a(member.o):(.text...)"; objects: LOAD path.o
      if(_line MATCHES "([^ \t():]+\\.a)\\(")
        list(APPEND _files "${CMAKE_MATCH_1}")
      elseif(_line MATCHES "^LOAD (/[^ ]+\\.(o|obj))$")
        list(APPEND _files "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  elseif(ARCHIVES)
    list(APPEND _files ${ARCHIVES})
  else()
    execute_process(COMMAND ${OBJDUMP} -p "${_program}" OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "${OBJDUMP} -p ${_program} failed")
    endif()
    execute_process(COMMAND ldd "${_program}" OUTPUT_VARIABLE _ldd)
    string(REGEX MATCHALL "NEEDED +[^\n]+" _needed "${_dump}")
    foreach(_entry IN LISTS _needed)
      string(REGEX REPLACE "NEEDED +" "" _soname "${_entry}")
      string(STRIP "${_soname}" _soname)
      string(REPLACE "+" "\\+" _pattern "${_soname}")
      if(NOT _ldd MATCHES "${_pattern} => (/[^ ]+)")
        message(FATAL_ERROR "${_name} needs ${_soname}, which ldd does not find")
      endif()
      list(APPEND _files "${CMAKE_MATCH_1}")
    endforeach()
  endif()
  list(APPEND _files ${HEADERS})
  # The build tree's own archives and objects are ours: the maps name them by relative paths or
  # paths inside BUILD.
  list(FILTER _files INCLUDE REGEX "^/")
  if(BUILD)
    list(FILTER _files EXCLUDE REGEX "^${BUILD}/")
  endif()
  list(REMOVE_DUPLICATES _files)
  set(_libs_${_name} ${_files})
  list(APPEND _all_files ${_files})
endforeach()
list(REMOVE_DUPLICATES _all_files)

# The package of each file: _package_<file>, its notice _notice_<package>, its version.
if(PREFIX)
  file(GLOB _built RELATIVE "${PREFIX}/share/tessora-deps" "${PREFIX}/share/tessora-deps/*")
endif()
set(_packages)
foreach(_file IN LISTS _all_files)
  set(_package)
  get_filename_component(_real "${_file}" REALPATH)
  set(_at -1)
  if(PREFIX)
    string(FIND "${_real}" "${PREFIX}/" _at)
  endif()
  if(_at EQUAL 0)
    string(LENGTH "${PREFIX}/" _skip)
    string(SUBSTRING "${_real}" ${_skip} -1 _relative)
    foreach(_candidate IN LISTS _built)
      file(STRINGS "${PREFIX}/share/tessora-deps/${_candidate}/files" _listed)
      if(_relative IN_LIST _listed)
        set(_package "${_candidate}")
        file(STRINGS "${PREFIX}/share/tessora-deps/${_candidate}/version" _version LIMIT_COUNT 1)
        set(_version_${_package} "${_version}")
        set(_kind_${_package} "Debian source package ${_package}, built by tools/build-deps.sh")
        set(_source_of_${_package}
            "\n  source: https://sources.debian.org/src/${_package}/${_version}/")
        set(_notice_${_package} "${PREFIX}/share/tessora-deps/${_candidate}/copyright")
        break()
      endif()
    endforeach()
  else()
    # dpkg knows a file by the path its package installed it at: with a merged /usr that may be
    # the /lib one.
    set(_tries "${_file}" "${_real}")
    string(REGEX REPLACE "^/usr/lib/" "/lib/" _alt "${_real}")
    list(APPEND _tries "${_alt}")
    foreach(_try IN LISTS _tries)
      execute_process(COMMAND dpkg -S "${_try}" OUTPUT_VARIABLE _owner ERROR_QUIET RESULT_VARIABLE _rc)
      if(_rc EQUAL 0 AND _owner MATCHES "^([^:,]+)")
        set(_package "${CMAKE_MATCH_1}")
        break()
      endif()
    endforeach()
    if(_package)
      execute_process(COMMAND dpkg-query -W -f=\${Version} "${_package}" OUTPUT_VARIABLE _version)
      set(_version_${_package} "${_version}")
      set(_kind_${_package} "Debian package ${_package}")
      set(_notice_${_package} "/usr/share/doc/${_package}/copyright")
    endif()
  endif()
  if(NOT _package OR NOT EXISTS "${_notice_${_package}}")
    message(FATAL_ERROR "${_file} is linked into the programs, but no package's copyright file is "
                        "known for it: add it to tools/build-deps.sh or install it from a Debian package")
  endif()
  set(_package_of_${_file} "${_package}")
  list(APPEND _packages "${_package}")
endforeach()
list(REMOVE_DUPLICATES _packages)
list(SORT _packages)

list(JOIN _names ", " _names_text)
set(_text "Third-party notices for ${_names_text}

These programs include code of the libraries below, each under its own licence. For each library:
the package it was built from, which of the programs include it, and that package's copyright
file, in Debian's format: the copyright holders and the full terms of every licence it names.
The programs' own code is under the MIT licence (LICENSE). A library that comes as a DLL beside
the programs (the LGPL ones: libmpg123.dll, libsndfile.dll) may be replaced by another build of
it; the source of every library built from a Debian source package is where its source line
says (also `apt-get source PACKAGE=VERSION` on Debian 12).
")
foreach(_package IN LISTS _packages)
  set(_users)
  foreach(_name IN LISTS _names)
    foreach(_file IN LISTS _libs_${_name})
      if(_package_of_${_file} STREQUAL _package)
        list(APPEND _users "${_name}")
        break()
      endif()
    endforeach()
  endforeach()
  set(_files_of)
  foreach(_file IN LISTS _all_files)
    if(_package_of_${_file} STREQUAL _package)
      get_filename_component(_base "${_file}" NAME)
      list(APPEND _files_of "${_base}")
    endif()
  endforeach()
  list(JOIN _users ", " _users)
  list(JOIN _files_of ", " _files_of)
  file(READ "${_notice_${_package}}" _notice)
  string(APPEND _text "
==================================================================================================
${_package} ${_version_${_package}}
  from: ${_kind_${_package}}
  files: ${_files_of}
  in: ${_users}${_source_of_${_package}}
==================================================================================================

${_notice}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${_text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
