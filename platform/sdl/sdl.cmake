# zoltari-sdl: the game in an SDL2 window showing the VGA text screen. Built where SDL2 is installed
# (tools/deps.sh installs libsdl2-dev) and the VGA screen is (its font comes from the console
# fonts, whose absence the top level reports).
if(NOT TARGET zoltari_vga)
  return()
endif()
zoltari_wanted(sdl2 want_sdl2)
if(NOT want_sdl2)
  message(STATUS "SDL2 left out (ZOLTARI_WITHOUT): zoltari-sdl is not built")
  return()
endif()
find_package(SDL2 QUIET CONFIG)
if(NOT TARGET SDL2::SDL2)
  message(STATUS "SDL2 not found (Debian: libsdl2-dev): zoltari-sdl is not built")
  return()
endif()

# The window's device calls with the shared shell.
zoltari_add_frontend(zoltari_sdl_platform platform/sdl/sdl_platform.cpp platform/sdl/sdl_keys.cpp
                     platform/sdl/area_scale.cpp)
target_link_libraries(zoltari_sdl_platform PUBLIC SDL2::SDL2 zoltari_vga ${CMAKE_DL_LIBS})

add_executable(zoltari-sdl platform/sdl/main.cpp)
target_link_libraries(zoltari-sdl PRIVATE zoltari_shell_main)
zoltari_link_game(zoltari-sdl zoltari_sdl_platform)
set_target_properties(zoltari-sdl PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(ZOLTARI_TESTS)
  # The window's tests run under SDL's offscreen driver with the software renderer.
  set(ZOLTARI_SDL_TEST_ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  add_executable(zoltari_sdl_scripted_screen tests/sdl/scripted_screen.cpp)
  zoltari_link_game(zoltari_sdl_scripted_screen zoltari_scripted)

  add_executable(zoltari_sdl_tests tests/sdl/sdl_keys_test.cpp tests/sdl/sdl_window_test.cpp
                                   tests/sdl/sdl_no_display_test.cpp)
  zoltari_link_game(zoltari_sdl_tests zoltari_sdl_platform)
  target_link_libraries(zoltari_sdl_tests PRIVATE GTest::gtest_main)
  target_compile_definitions(zoltari_sdl_tests PRIVATE SCRIPTED_SCREEN="$<TARGET_FILE:zoltari_sdl_scripted_screen>"
                                                       ZOLTARI_SDL="$<TARGET_FILE:zoltari-sdl>")
  add_dependencies(zoltari_sdl_tests zoltari_sdl_scripted_screen zoltari-sdl)
  gtest_discover_tests(zoltari_sdl_tests DISCOVERY_TIMEOUT 30
                       PROPERTIES TIMEOUT 60 ENVIRONMENT "${ZOLTARI_SDL_TEST_ENVIRONMENT}")

  # The seam's contract against the window, as against the other platforms (tests/tests.cmake).
  add_executable(zoltari_contract_sdl tests/contract/seam_contract_test.cpp tests/contract/sdl_rig.cpp)
  zoltari_link_game(zoltari_contract_sdl zoltari_sdl_platform)
  target_link_libraries(zoltari_contract_sdl PRIVATE GTest::gtest_main)
  gtest_discover_tests(zoltari_contract_sdl TEST_PREFIX sdl. DISCOVERY_TIMEOUT 30
                       PROPERTIES TIMEOUT 30 ENVIRONMENT "${ZOLTARI_SDL_TEST_ENVIRONMENT}")

  # A real X window under Xvfb, real key events by xdotool; skipped at run time where those are
  # missing.
  zoltari_wanted(x11 want_x11)
  if(want_x11)
    find_package(X11 QUIET)
  endif()
  if(NOT want_x11)
    message(STATUS "X11 left out (ZOLTARI_WITHOUT): the window's tests in a real X window are not built")
  elseif(NOT X11_FOUND)
    message(STATUS "X11 not found (Debian: libx11-dev): the window's tests in a real X window are not built")
  else()
    add_executable(zoltari_sdl_x11_tests tests/sdl/sdl_x11_test.cpp tests/sdl/x11_window.cpp)
    target_include_directories(zoltari_sdl_x11_tests PRIVATE ${X11_INCLUDE_DIR})
    zoltari_link_game(zoltari_sdl_x11_tests zoltari_sdl_platform)
    target_link_libraries(zoltari_sdl_x11_tests PRIVATE ${X11_LIBRARIES} GTest::gtest_main)
    target_compile_definitions(zoltari_sdl_x11_tests PRIVATE ZOLTARI_SDL="$<TARGET_FILE:zoltari-sdl>")
    add_dependencies(zoltari_sdl_x11_tests zoltari-sdl)
    gtest_discover_tests(zoltari_sdl_x11_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)

    # The documentation's screenshots of the real binary (tools/sdl-screenshots.sh runs it).
    add_executable(zoltari_sdl_shots tools/sdl_shots.cpp tests/sdl/x11_window.cpp)
    target_include_directories(zoltari_sdl_shots PRIVATE ${X11_INCLUDE_DIR})
    target_link_libraries(zoltari_sdl_shots PRIVATE zoltari_sdl_platform ${X11_LIBRARIES})
    target_compile_definitions(zoltari_sdl_shots PRIVATE ZOLTARI_SDL="$<TARGET_FILE:zoltari-sdl>")
    add_dependencies(zoltari_sdl_shots zoltari-sdl)
  endif()

  add_test(NAME sdl_help_matches_man
           COMMAND ${CMAKE_COMMAND} -DZOLTARI=$<TARGET_FILE:zoltari-sdl> -DNAME=zoltari-sdl
                   -DMAN_PAGE=${PROJECT_SOURCE_DIR}/doc/zoltari-sdl.6
                   "-DTAGS=--help;--version;--scores;--seed=N;--8dot;--accelerated;Esc;Alt-Enter"
                   "-DBAD_ARGS=--bogus|--help,--version|--seed=x|--8dot,--scores"
                   -P ${PROJECT_SOURCE_DIR}/tests/install/help_matches_man.cmake)
  set_tests_properties(sdl_help_matches_man PROPERTIES TIMEOUT 60)
endif()

# The icon, drawn from the title picture by a host tool, at the sizes desktops look for; libpng
# writes it.
find_package(PNG QUIET)
if(TARGET PNG::PNG)
  add_executable(iconc tools/iconc.cpp)
  target_include_directories(iconc PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(iconc PRIVATE zoltari_vga zoltari_pictures PNG::PNG zoltari_warnings)
  set(ZOLTARI_ICON_SIZES 32 48 64 128 256)
else()
  message(STATUS "libpng not found (Debian: libpng-dev): the window's icons are not built")
  set(ZOLTARI_ICON_SIZES "")
endif()
set(ZOLTARI_ICONS "")
foreach(size IN LISTS ZOLTARI_ICON_SIZES)
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}/zoltari-sdl.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND iconc ${size} ${icon}
    DEPENDS iconc
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND ZOLTARI_ICONS ${icon})
endforeach()
if(ZOLTARI_ICONS)
  add_custom_target(zoltari_sdl_icons ALL DEPENDS ${ZOLTARI_ICONS})
endif()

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
