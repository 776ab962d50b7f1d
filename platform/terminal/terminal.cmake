# The real terminal: our own renderer on terminfo (libtinfo) draws the screen, our own decoder
# reads the keys.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TINFO REQUIRED IMPORTED_TARGET tinfo)

# The renderer on terminfo alone: pure, so its tests need no terminal.
add_library(zoltari_frame STATIC
  platform/terminal/frame.cpp
  platform/terminal/frame_paint.cpp
  platform/terminal/frame_scroll.cpp
  platform/terminal/capabilities.cpp
  platform/terminal/cell_style.cpp
  platform/terminal/terminal_text.cpp
)
target_include_directories(zoltari_frame PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zoltari_frame PUBLIC PkgConfig::TINFO zoltari_warnings)

# The terminal's device calls but its wait (wait.cpp), which the benchmark's baseline replaces
# with its own (bench/bench.cmake).
set(ZOLTARI_TERMINAL_DEVICE
  platform/terminal/terminal.cpp
  platform/terminal/screen_mode.cpp
  platform/terminal/signals.cpp
  platform/terminal/input.cpp
  platform/terminal/presenter.cpp
  platform/terminal/key_decoder.cpp
)
zoltari_add_frontend(zoltari_terminal ${ZOLTARI_TERMINAL_DEVICE} platform/terminal/wait.cpp)
target_link_libraries(zoltari_terminal PUBLIC zoltari_frame)

add_executable(zoltari platform/terminal/main.cpp)
zoltari_link_game(zoltari zoltari_terminal)
target_link_libraries(zoltari PRIVATE zoltari_shell_main)
set_target_properties(zoltari PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(ZOLTARI_TESTS)
  add_executable(zoltari_terminal_tests
    tests/terminal/key_decoder_test.cpp
    tests/terminal/cell_style_test.cpp
    tests/terminal/capabilities_test.cpp
    tests/terminal/terminal_text_test.cpp
    tests/common/pc_keyboard_test.cpp
    tests/common/small_screen_test.cpp
  )
  zoltari_link_game(zoltari_terminal_tests zoltari_terminal)
  target_link_libraries(zoltari_terminal_tests PRIVATE GTest::gtest_main)
  gtest_discover_tests(zoltari_terminal_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)

  # The renderer's tests read its bytes back through libvterm; without it they are left out.
  zoltari_wanted(vterm want_vterm)
  if(want_vterm)
    pkg_check_modules(FRAME_VTERM QUIET IMPORTED_TARGET vterm)
  endif()
  if(TARGET PkgConfig::FRAME_VTERM)
    add_library(zoltari_vterm_view STATIC tests/terminal/vterm_view.cpp)
    target_link_libraries(zoltari_vterm_view PUBLIC zoltari_frame PkgConfig::FRAME_VTERM)
    add_executable(zoltari_frame_tests tests/terminal/frame_test.cpp)
    target_link_libraries(zoltari_frame_tests PRIVATE zoltari_vterm_view GTest::gtest_main)
    gtest_discover_tests(zoltari_frame_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
  endif() # without libvterm, tools/pty/pty.cmake's line says what is left out
endif()
