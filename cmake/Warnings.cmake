# Project-wide compiler flags: strict warnings, optional sanitizers.
add_compile_options(-Wall -Wextra -Wpedantic)
if(SHELLCAST_WERROR)
  add_compile_options(-Werror)
endif()
if(SHELLCAST_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
