# Compiler flags shared by every target: strict warnings, exact floating point, optional sanitizers.
# -Werror only where we choose the compiler (CI and developer builds set TESSORA_WERROR=ON); a
# packager's or a user's compiler may warn about things ours does not, and must still build.
option(TESSORA_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
if(TESSORA_WERROR)
  add_compile_options(-Werror)
endif()
if(TESSORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
# The fuzzing build (clang): every library is compiled with the fuzzer's coverage instrumentation
# and the sanitizers, so the fuzz targets (fuzz/) link the product libraries as they are.
if(TESSORA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
