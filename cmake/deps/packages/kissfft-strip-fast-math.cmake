# Injected into kissfft's own build by packages/kissfft.cmake (CMAKE_PROJECT_kissfft_INCLUDE):
# kissfft adds -ffast-math to every target, which would let the compiler reorder the transform's
# sums; once its directory is processed, this takes the flag off again so results are exact.
function(tessora_strip_fast_math)
  get_directory_property(_targets BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_options ${_target} COMPILE_OPTIONS)
    if(_options)
      list(REMOVE_ITEM _options -ffast-math)
      set_target_properties(${_target} PROPERTIES COMPILE_OPTIONS "${_options}")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL tessora_strip_fast_math)
