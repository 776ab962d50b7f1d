# The real terminal: ncursesw draws the screen, our own decoder reads the keys.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(NCURSESW IMPORTED_TARGET ncursesw)
endif()
if(TARGET PkgConfig::NCURSESW)
  set(ZOLTARI_CURSES PkgConfig::NCURSESW)
else()
  set(CURSES_NEED_WIDE TRUE)
  find_package(Curses REQUIRED)
  add_library(zoltari_curses INTERFACE)
  target_include_directories(zoltari_curses INTERFACE ${CURSES_INCLUDE_DIRS})
  target_compile_options(zoltari_curses INTERFACE ${CURSES_CFLAGS})
  target_link_libraries(zoltari_curses INTERFACE ${CURSES_LIBRARIES})
  set(ZOLTARI_CURSES zoltari_curses)
endif()

# Everything of the terminal but its wait, which the benchmark's baseline replaces with its own.
add_library(zoltari_terminal_parts OBJECT
  platform/terminal/terminal_platform.cpp
  platform/terminal/screen_mode.cpp
  platform/terminal/signals.cpp
  platform/terminal/input.cpp
  platform/terminal/clock.cpp
  platform/terminal/presenter.cpp
  platform/terminal/key_decoder.cpp
  platform/terminal/cell_style.cpp
  platform/terminal/terminal_text.cpp
  platform/common/pc_keyboard.cpp
)
target_link_libraries(zoltari_terminal_parts PUBLIC zoltari_core ${ZOLTARI_CURSES})

# Object libraries: their objects come before the core's library on the link line, so the core
# finds the platform's calls whatever files they are split into. A dependent of an object
# library gets only that library's objects, hence the parts' objects passed on by hand.
add_library(zoltari_terminal OBJECT platform/terminal/wait.cpp)
target_link_libraries(zoltari_terminal PUBLIC zoltari_terminal_parts $<TARGET_OBJECTS:zoltari_terminal_parts>)

add_executable(zoltari platform/terminal/main.cpp)
target_link_libraries(zoltari PRIVATE zoltari_terminal)
set_target_properties(zoltari PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(ZOLTARI_TESTS)
  add_executable(zoltari_terminal_tests
    tests/terminal/key_decoder_test.cpp
    tests/terminal/cell_style_test.cpp
    tests/common/pc_keyboard_test.cpp
  )
  target_link_libraries(zoltari_terminal_tests PRIVATE zoltari_terminal GTest::gtest_main)
  gtest_discover_tests(zoltari_terminal_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)
endif()
