# zoltari-sdl: the game in an SDL2 window showing the VGA text screen. Skipped, with a message,
# where SDL2 is not installed (tools/deps.sh installs libsdl2-dev).
find_package(SDL2 QUIET CONFIG)
if(NOT TARGET SDL2::SDL2)
  message(STATUS "SDL2 not found: zoltari-sdl is not built (install libsdl2-dev)")
  return()
endif()

# The seam in a window; an object library so that the core finds its calls (as the terminal's).
add_library(zoltari_sdl_platform OBJECT
  platform/sdl/sdl_platform.cpp
  platform/sdl/sdl_keys.cpp
  platform/common/pc_keyboard.cpp)
target_link_libraries(zoltari_sdl_platform PUBLIC zoltari_core zoltari_vga SDL2::SDL2 zoltari_warnings)

add_executable(zoltari-sdl platform/sdl/main.cpp)
target_link_libraries(zoltari-sdl PRIVATE zoltari_sdl_platform zoltari_scores)
set_target_properties(zoltari-sdl PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
