# End-to-end tests: the real binary in a pseudo-terminal, its screen read by libvterm.
if(ZOLTARI_TESTS AND ZOLTARI_E2E)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)

  add_library(zoltari_pty_harness STATIC tests/e2e/pty_harness.cpp)
  target_include_directories(zoltari_pty_harness PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(zoltari_pty_harness PUBLIC PkgConfig::VTERM PRIVATE zoltari_warnings util)

  add_executable(zoltari_e2e_tests
    tests/e2e/pty_harness_test.cpp
    tests/e2e/game_e2e_test.cpp
    tests/e2e/play_e2e_test.cpp
  )
  target_link_libraries(zoltari_e2e_tests PRIVATE zoltari_pty_harness zoltari_warnings GTest::gtest_main)
  target_compile_definitions(zoltari_e2e_tests PRIVATE ZOLTARI_BINARY="$<TARGET_FILE:zoltari>")
  add_dependencies(zoltari_e2e_tests zoltari)
  gtest_discover_tests(zoltari_e2e_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
endif()
