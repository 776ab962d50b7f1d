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

# Everything of the terminal but its wait, which the benchmark's baseline replaces with its own.
add_library(zoltari_terminal_parts OBJECT
  platform/terminal/terminal_platform.cpp
  platform/terminal/screen_mode.cpp
  platform/terminal/signals.cpp
  platform/terminal/input.cpp
  platform/terminal/clock.cpp
  platform/terminal/presenter.cpp
  platform/terminal/key_decoder.cpp
  platform/common/pc_keyboard.cpp
)
target_link_libraries(zoltari_terminal_parts PUBLIC zoltari_core zoltari_frame)

# Object libraries: their objects come before the core's library on the link line, so the core
# finds the platform's calls whatever files they are split into. A dependent of an object
# library gets only that library's objects, hence the parts' objects passed on by hand.
add_library(zoltari_terminal OBJECT platform/terminal/wait.cpp)
target_link_libraries(zoltari_terminal PUBLIC zoltari_terminal_parts $<TARGET_OBJECTS:zoltari_terminal_parts>)

add_executable(zoltari platform/terminal/main.cpp)
target_link_libraries(zoltari PRIVATE zoltari_terminal zoltari_scores)
set_target_properties(zoltari PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(ZOLTARI_TESTS)
  add_executable(zoltari_terminal_tests
    tests/terminal/key_decoder_test.cpp
    tests/terminal/cell_style_test.cpp
    tests/common/pc_keyboard_test.cpp
  )
  target_link_libraries(zoltari_terminal_tests PRIVATE zoltari_terminal GTest::gtest_main)
  gtest_discover_tests(zoltari_terminal_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)

  # The renderer's tests read its bytes back through libvterm; they link no curses.
  pkg_check_modules(FRAME_VTERM REQUIRED IMPORTED_TARGET vterm)
  add_library(zoltari_vterm_view STATIC tests/terminal/vterm_view.cpp)
  target_link_libraries(zoltari_vterm_view PUBLIC zoltari_frame PkgConfig::FRAME_VTERM)
  add_executable(zoltari_frame_tests
    tests/terminal/frame_test.cpp
    tests/terminal/capabilities_test.cpp
    tests/terminal/terminal_text_test.cpp
  )
  target_link_libraries(zoltari_frame_tests PRIVATE zoltari_vterm_view GTest::gtest_main)
  gtest_discover_tests(zoltari_frame_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
endif()
