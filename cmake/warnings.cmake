# The warnings every build of the game, its tests and tools is held to, for
# gcc and for clang (the fuzzer's own project includes this file too).
# ZIRK_WERROR turns them into errors; tools/build.sh, and so CI, sets it.
option(ZIRK_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(
  -Wall -Wextra
  # A parameter named like a member or like Allegro's globals (screen, key)
  # silently means something else than the reader thinks.
  -Wshadow
  -Wnon-virtual-dtor -Woverloaded-virtual
  -Wold-style-cast -Wcast-qual
  -Wformat=2 -Wundef -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wduplicated-cond -Wlogical-op)
endif()
if(ZIRK_WERROR)
  add_compile_options(-Werror)
endif()
