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

if(ZOLTARI_TESTS)
  # The window's tests run under SDL's offscreen driver with the software renderer.
  add_executable(zoltari_sdl_scripted_screen tests/sdl/scripted_screen.cpp)
  target_link_libraries(zoltari_sdl_scripted_screen PRIVATE zoltari_scripted zoltari_warnings)

  add_executable(zoltari_sdl_tests tests/sdl/sdl_keys_test.cpp tests/sdl/sdl_window_test.cpp)
  target_link_libraries(zoltari_sdl_tests PRIVATE zoltari_sdl_platform GTest::gtest_main)
  target_compile_definitions(zoltari_sdl_tests PRIVATE SCRIPTED_SCREEN="$<TARGET_FILE:zoltari_sdl_scripted_screen>")
  add_dependencies(zoltari_sdl_tests zoltari_sdl_scripted_screen)
  gtest_discover_tests(zoltari_sdl_tests DISCOVERY_TIMEOUT 30
                       PROPERTIES TIMEOUT 60 ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endif()

if(ZOLTARI_TESTS)
  # A real X window under Xvfb, real key events by xdotool; skipped where they are missing.
  find_package(X11 QUIET)
  if(X11_FOUND)
    add_executable(zoltari_sdl_x11_tests tests/sdl/sdl_x11_test.cpp tests/sdl/x11_window.cpp)
    target_include_directories(zoltari_sdl_x11_tests PRIVATE ${X11_INCLUDE_DIR})
    target_link_libraries(zoltari_sdl_x11_tests PRIVATE zoltari_sdl_platform ${X11_LIBRARIES} GTest::gtest_main)
    target_compile_definitions(zoltari_sdl_x11_tests PRIVATE ZOLTARI_SDL="$<TARGET_FILE:zoltari-sdl>")
    add_dependencies(zoltari_sdl_x11_tests zoltari-sdl)
    gtest_discover_tests(zoltari_sdl_x11_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
  endif()
endif()

if(ZOLTARI_TESTS)
  add_test(NAME sdl_help_matches_man
           COMMAND ${CMAKE_COMMAND} -DZOLTARI=$<TARGET_FILE:zoltari-sdl> -DNAME=zoltari-sdl
                   -DMAN_PAGE=${PROJECT_SOURCE_DIR}/doc/zoltari-sdl.6
                   "-DTAGS=--help;--version;--scores;--seed=N;--8dot;--accelerated;Esc;Alt-Enter"
                   "-DBAD_ARGS=--bogus|--help,--version|--seed=x|--8dot,--scores"
                   -P ${PROJECT_SOURCE_DIR}/tests/install/help_matches_man.cmake)
  set_tests_properties(sdl_help_matches_man PROPERTIES TIMEOUT 60)
endif()

# The icon, drawn from the title picture by a host tool, at the sizes desktops look for.
add_executable(iconc platform/sdl/icon.cpp)
target_link_libraries(iconc PRIVATE zoltari_vga zoltari_pictures zoltari_warnings)
set(ZOLTARI_ICON_SIZES 32 48 64 128 256)
set(ZOLTARI_ICONS "")
foreach(size IN LISTS ZOLTARI_ICON_SIZES)
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}/zoltari-sdl.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
    COMMAND iconc ${size} ${icon}
    DEPENDS iconc
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND ZOLTARI_ICONS ${icon})
endforeach()
add_custom_target(zoltari_sdl_icons ALL DEPENDS ${ZOLTARI_ICONS})

# `cmake --install`: the binary, its manual page, the desktop entry and the icons.
include(GNUInstallDirs)
install(TARGETS zoltari-sdl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/zoltari-sdl.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/platform/sdl/zoltari-sdl.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS ZOLTARI_ICON_SIZES)
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}/zoltari-sdl.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
set(ZOLTARI_SDL_BUILT ON)

if(ZOLTARI_TESTS)
  find_program(ZOLTARI_GROFF groff)
  if(ZOLTARI_GROFF)
    add_test(NAME sdl_man_page_groff_clean
             COMMAND ${ZOLTARI_GROFF} -man -Tutf8 -ww -z ${PROJECT_SOURCE_DIR}/doc/zoltari-sdl.6)
    set_tests_properties(sdl_man_page_groff_clean PROPERTIES FAIL_REGULAR_EXPRESSION "." TIMEOUT 30)
  endif()
  find_program(ZOLTARI_DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(ZOLTARI_DESKTOP_FILE_VALIDATE)
    add_test(NAME sdl_desktop_file_valid
             COMMAND ${ZOLTARI_DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/platform/sdl/zoltari-sdl.desktop)
    set_tests_properties(sdl_desktop_file_valid PROPERTIES TIMEOUT 30)
  endif()
endif()

# The documentation's screenshots of the real binary (tools/sdl-screenshots.sh runs it).
if(ZOLTARI_TESTS AND X11_FOUND)
  add_executable(zoltari_sdl_shots tools/sdl_shots.cpp tests/sdl/x11_window.cpp)
  target_include_directories(zoltari_sdl_shots PRIVATE ${X11_INCLUDE_DIR})
  target_link_libraries(zoltari_sdl_shots PRIVATE zoltari_sdl_platform ${X11_LIBRARIES})
  target_compile_definitions(zoltari_sdl_shots PRIVATE ZOLTARI_SDL="$<TARGET_FILE:zoltari-sdl>")
  add_dependencies(zoltari_sdl_shots zoltari-sdl)
endif()
