# Unit tests: the game's code on the scripted platform.
add_library(zoltari_scripted STATIC platform/scripted/scripted_platform.cpp)
target_link_libraries(zoltari_scripted PUBLIC zoltari_core)

file(GLOB ZOLTARI_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/unit/*_test.cpp)
add_executable(zoltari_tests tests/test_main.cpp ${ZOLTARI_UNIT_TESTS})
target_link_libraries(zoltari_tests PRIVATE zoltari_scripted GTest::gtest)
gtest_discover_tests(zoltari_tests DISCOVERY_TIMEOUT 30)

if(ZOLTARI_E2E AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/e2e/e2e.cmake)
  include(tests/e2e/e2e.cmake)
endif()

# The soak: a short run here; a long one by hand (see the README).
add_executable(zoltari_soak tests/soak/soak.cpp)
target_link_libraries(zoltari_soak PRIVATE zoltari_scripted)
add_test(NAME soak_short COMMAND zoltari_soak 20000 7)

# The key decoder under libFuzzer (clang only).
include(tests/fuzz/fuzz.cmake)
