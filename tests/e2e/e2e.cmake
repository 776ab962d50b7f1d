# End-to-end tests: the real binary in a pseudo-terminal, its screen read by libvterm.
# ON asks for them (an error without libvterm), AUTO builds them where the harness is.
if(ZOLTARI_TESTS AND ZOLTARI_E2E AND NOT TARGET zoltari_pty_harness AND NOT ZOLTARI_E2E STREQUAL "AUTO")
  message(FATAL_ERROR "The end-to-end tests need libvterm (Debian: libvterm-dev), or -DZOLTARI_E2E=OFF")
endif()
if(ZOLTARI_TESTS AND ZOLTARI_E2E AND TARGET zoltari_pty_harness)

  add_executable(zoltari_e2e_tests
    tests/e2e/pty_harness_test.cpp
    tests/e2e/game_e2e_test.cpp
    tests/e2e/compat_test.cpp
    tests/e2e/reliability_test.cpp
    tests/e2e/play_e2e_test.cpp
    tests/e2e/scores_e2e_test.cpp
    tests/e2e/faults_e2e_test.cpp
    tests/e2e/replay_e2e_test.cpp
    tests/e2e/language_e2e_test.cpp
  )
  target_link_libraries(zoltari_e2e_tests PRIVATE zoltari_pty_harness zoltari_warnings GTest::gtest_main)
  target_compile_definitions(zoltari_e2e_tests PRIVATE ZOLTARI_BINARY="$<TARGET_FILE:zoltari>")
  add_dependencies(zoltari_e2e_tests zoltari)

  # The flood's keys are decoded by the platform's own decoder; the crash tests run the game
  # built with a way to crash it for real (the same file, built as the game).
  target_link_libraries(zoltari_e2e_tests PRIVATE zoltari_terminal)
  add_executable(zoltari_crashable tests/e2e/reliability_test.cpp)
  target_compile_definitions(zoltari_crashable PRIVATE ZOLTARI_CRASHABLE_GAME=1)
  zoltari_link_game(zoltari_crashable zoltari_terminal)
  target_compile_definitions(zoltari_e2e_tests PRIVATE ZOLTARI_CRASHABLE="$<TARGET_FILE:zoltari_crashable>")
  add_dependencies(zoltari_e2e_tests zoltari_crashable)
  # A replay on the scripted clock, for the replays' tests to hold the terminal's to it.
  add_executable(zoltari_replay_scripted tests/e2e/replay_scripted.cpp)
  zoltari_link_game(zoltari_replay_scripted zoltari_scripted)
  target_link_libraries(zoltari_replay_scripted PRIVATE zoltari_scores)
  target_compile_definitions(zoltari_e2e_tests PRIVATE ZOLTARI_REPLAY_SCRIPTED="$<TARGET_FILE:zoltari_replay_scripted>")
  add_dependencies(zoltari_e2e_tests zoltari_replay_scripted)
  gtest_discover_tests(zoltari_e2e_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)

  # Whole games to every ending on the scripted platform, replayed by the real binary.
  add_executable(zoltari_replay_endings_tests tests/e2e/replay_endings_test.cpp)
  zoltari_link_game(zoltari_replay_endings_tests zoltari_scripted)
  target_link_libraries(zoltari_replay_endings_tests PRIVATE zoltari_scores GTest::gtest_main)
  target_compile_definitions(zoltari_replay_endings_tests PRIVATE ZOLTARI_BINARY="$<TARGET_FILE:zoltari>")
  add_dependencies(zoltari_replay_endings_tests zoltari)
  gtest_discover_tests(zoltari_replay_endings_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
endif()
