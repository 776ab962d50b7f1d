# The hall of fame's file, shared by the terminal and the window builds.
add_library(zoltari_scores STATIC platform/common/score_file.cpp platform/common/ended_game.cpp)
target_include_directories(zoltari_scores PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The grade is shown with the game's own number formatting.
target_link_libraries(zoltari_scores PUBLIC zoltari_core)

if(ZOLTARI_TESTS)
  add_executable(zoltari_score_tests
    tests/scores/score_text_test.cpp
    tests/scores/score_file_test.cpp
  )
  target_link_libraries(zoltari_score_tests PRIVATE zoltari_scores "$<LINK_GROUP:RESCAN,zoltari_core,zoltari_scripted>" GTest::gtest_main)
  gtest_discover_tests(zoltari_score_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
endif()
