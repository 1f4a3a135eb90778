# Compiler flags shared by every target: strict warnings, exact floating point, optional sanitizers.
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off -fno-fast-math)
if(TESSORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
