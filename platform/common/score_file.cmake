# The hall of fame's file, shared by the terminal and the window builds; the grade is shown with
# the game's own number formatting, and nothing else of the game.
add_library(zoltari_scores STATIC platform/common/score_file.cpp platform/common/replay.cpp)
target_include_directories(zoltari_scores PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zoltari_scores PUBLIC zoltari_format)
if(WIN32) # the file calls of score_file_windows.h
  target_sources(zoltari_scores PRIVATE platform/common/score_file_windows.cpp)
  target_compile_definitions(zoltari_scores PRIVATE _FILE_OFFSET_BITS=64)
  target_link_libraries(zoltari_scores PUBLIC shell32 ole32 advapi32)
endif()

# What the mains of the builds with a command line share: the options and their help, and the
# ended game kept in the hall of fame.
add_library(zoltari_shell_main STATIC platform/common/options.cpp platform/common/ended_game.cpp
  platform/common/replay_file.cpp platform/common/session.cpp)
target_link_libraries(zoltari_shell_main PUBLIC zoltari_scores)
zoltari_use_language_codes(zoltari_shell_main)

if(ZOLTARI_TESTS)
  add_executable(zoltari_score_tests
    tests/scores/score_text_test.cpp
    tests/scores/score_file_test.cpp
    tests/scores/replay_text_test.cpp
  )
  target_link_libraries(zoltari_score_tests PRIVATE zoltari_scores GTest::gtest_main)
  gtest_discover_tests(zoltari_score_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
endif()
