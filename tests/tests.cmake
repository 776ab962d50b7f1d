# Unit tests: the game's code on the scripted platform.

file(GLOB ZOLTARI_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/unit/*_test.cpp)
add_executable(zoltari_tests tests/test_main.cpp ${ZOLTARI_UNIT_TESTS})
zoltari_link_game(zoltari_tests zoltari_scripted)
target_link_libraries(zoltari_tests PRIVATE GTest::gtest zoltari_scores)
target_include_directories(zoltari_tests PRIVATE ${ZOLTARI_TEXTS_INCLUDE_DIR}) # the catalogues' tables
gtest_discover_tests(zoltari_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)

if(ZOLTARI_E2E AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/e2e/e2e.cmake)
  include(tests/e2e/e2e.cmake)
endif()

# The soak: a short run here; a long one by hand (see doc/hacking.md).
add_executable(zoltari_soak tests/soak/soak.cpp)
zoltari_link_game(zoltari_soak zoltari_scripted)
add_test(NAME soak_short COMMAND zoltari_soak 20000 7)
set_tests_properties(soak_short PROPERTIES TIMEOUT 120)

# The key decoder under libFuzzer (clang only).
include(tests/fuzz/fuzz.cmake)

# The seam's contract, once against the scripted platform and once against the terminal in a
# pseudo-terminal of the test's own.
add_executable(zoltari_contract_scripted tests/contract/seam_contract_test.cpp tests/contract/scripted_rig.cpp)
zoltari_link_game(zoltari_contract_scripted zoltari_scripted)
target_link_libraries(zoltari_contract_scripted PRIVATE GTest::gtest_main)
gtest_discover_tests(zoltari_contract_scripted TEST_PREFIX scripted. DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)
add_executable(zoltari_contract_terminal tests/contract/seam_contract_test.cpp tests/contract/terminal_rig.cpp)
zoltari_link_game(zoltari_contract_terminal zoltari_terminal)
target_link_libraries(zoltari_contract_terminal PRIVATE GTest::gtest util)
gtest_discover_tests(zoltari_contract_terminal TEST_PREFIX terminal. DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)
include(tests/web/web_tests.cmake)
include(tests/windows/windows.cmake)
