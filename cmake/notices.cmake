# THIRD-PARTY-NOTICES.txt for the programs handed out (included by the top-level CMakeLists.txt
# once every target exists): tessora_third_party_notices(FILE PROGRAM...) adds a rule that writes
# FILE after the programs are linked (cmake/notices/make_notices.cmake says how), and a target
# tessora_notices that builds it; cmake/packaging.cmake, cmake/windows_package.cmake and the page
# ship the file.

# Header-only libraries leave no trace in a link map or a program's NEEDED entries: each imported
# target of one names a header of it, by which its package is found. A program that links an
# imported target with no library of its own and no entry here fails to configure, so that no
# library goes out without its notice.
set(_tessora_header_of_CLI11::CLI11 CLI/CLI.hpp)

# Every target PROGRAM links, directly or through other targets: _tessora_linked (a list).
function(_tessora_walk_links target)
  get_property(_seen GLOBAL PROPERTY _tessora_linked)
  if(target IN_LIST _seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _tessora_linked ${target})
  get_target_property(_type ${target} TYPE)
  set(_links)
  if(NOT _type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(_direct ${target} LINK_LIBRARIES)
    if(_direct)
      list(APPEND _links ${_direct})
    endif()
  endif()
  get_target_property(_interface ${target} INTERFACE_LINK_LIBRARIES)
  if(_interface)
    list(APPEND _links ${_interface})
  endif()
  foreach(_link IN LISTS _links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _link "${_link}")
    if(TARGET ${_link})
      _tessora_walk_links(${_link})
    endif()
  endforeach()
endfunction()

function(tessora_third_party_notices output)
  set(_programs ${ARGN})
  set(_headers)
  set(_archives)
  set(_maps)
  set(_files)
  foreach(_program IN LISTS _programs)
    set_property(GLOBAL PROPERTY _tessora_linked)
    _tessora_walk_links(${_program})
    get_property(_linked GLOBAL PROPERTY _tessora_linked)
    foreach(_target IN LISTS _linked)
      get_target_property(_imported ${_target} IMPORTED)
      get_target_property(_type ${_target} TYPE)
      if(NOT _imported OR NOT _type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      get_target_property(_libs ${_target} INTERFACE_LINK_LIBRARIES)
      if(_libs OR _target STREQUAL "Threads::Threads")
        continue()  # its libraries are on the link line, so in the link map or the NEEDED entries
      endif()
      if(NOT DEFINED _tessora_header_of_${_target})
        message(FATAL_ERROR "${_program} links the header-only ${_target}: name one of its headers "
                            "in cmake/notices.cmake so that its notice ships")
      endif()
      get_target_property(_dirs ${_target} INTERFACE_INCLUDE_DIRECTORIES)
      set(_found)
      foreach(_dir IN LISTS _dirs)
        if(EXISTS "${_dir}/${_tessora_header_of_${_target}}")
          set(_found "${_dir}/${_tessora_header_of_${_target}}")
          break()
        endif()
      endforeach()
      if(NOT _found)
        message(FATAL_ERROR "${_target}: no ${_tessora_header_of_${_target}} in '${_dirs}'")
      endif()
      list(APPEND _headers "${_found}")
    endforeach()
    list(APPEND _files $<TARGET_FILE:${_program}>)
    # Static programs: the link map says which archives the linker took members from; Emscripten's
    # linker writes none, so for the page the archives of the libraries it links stand in, with
    # the compiler's run-time library (C and C++ libraries) known by a file of its sources.
    if(TESSORA_NOTICES_FROM STREQUAL "archives")
      foreach(_target IN LISTS _linked)
        get_target_property(_imported ${_target} IMPORTED)
        get_target_property(_libs ${_target} INTERFACE_LINK_LIBRARIES)
        if(NOT _imported OR NOT _libs)
          continue()
        endif()
        foreach(_lib IN LISTS _libs)
          if(IS_ABSOLUTE "${_lib}" AND EXISTS "${_lib}")
            list(APPEND _archives "${_lib}")
          endif()
        endforeach()
      endforeach()
      list(APPEND _headers "${EMSCRIPTEN_ROOT_PATH}/system/lib/libc/musl/COPYRIGHT")
    elseif(TESSORA_NOTICES_FROM STREQUAL "link_map")
      set(_map ${CMAKE_CURRENT_BINARY_DIR}/${_program}.map)
      target_link_options(${_program} PRIVATE "LINKER:-Map=${_map}")
      list(APPEND _maps ${_map})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _headers)
  list(REMOVE_DUPLICATES _archives)
  set(_prefix_arg)
  if(TESSORA_DEPS_PREFIX)
    get_filename_component(_prefix "${TESSORA_DEPS_PREFIX}" REALPATH)
    set(_prefix_arg -DPREFIX=${_prefix})
  endif()
  set(_objdump objdump)
  if(CMAKE_OBJDUMP)
    set(_objdump ${CMAKE_OBJDUMP})
  endif()
  # Lists travel as one argument each.
  list(JOIN _files "$<SEMICOLON>" _files_arg)
  list(JOIN _maps "$<SEMICOLON>" _maps_arg)
  list(JOIN _headers "$<SEMICOLON>" _headers_arg)
  list(JOIN _archives "$<SEMICOLON>" _archives_arg)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DPROGRAMS=${_files_arg}" "-DMAPS=${_maps_arg}"
            "-DHEADERS=${_headers_arg}" "-DARCHIVES=${_archives_arg}" ${_prefix_arg} -DOBJDUMP=${_objdump} -DBUILD=${CMAKE_BINARY_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/notices/make_notices.cmake
    DEPENDS ${_programs} ${CMAKE_SOURCE_DIR}/cmake/notices/make_notices.cmake
    COMMENT "Writing ${output}"
    VERBATIM)
  add_custom_target(tessora_notices ALL DEPENDS ${output})
endfunction()
