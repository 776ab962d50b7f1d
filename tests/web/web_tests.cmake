# The web page's tests: a native helper that gives the screens the page must show (the scripted
# platform and the shared VGA drawing), the key mapping's unit test, and, when a built site is
# there (tools/web-test.sh builds it), the browser tests in headless chromium, one ctest entry for
# each file, and one for each of the seam's contract tests run in the page.
add_executable(zoltari_web_key_tests tests/web/web_keys_test.cpp platform/web/web_keys.cpp
                                     platform/common/pc_keyboard.cpp)
target_include_directories(zoltari_web_key_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(zoltari_web_key_tests PRIVATE zoltari_warnings GTest::gtest_main)
gtest_discover_tests(zoltari_web_key_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)

# The rest draws the VGA screen: without the fonts there is no web page to test, as the fonts'
# own status line says.
if(NOT TARGET zoltari_vga)
  return()
endif()
add_executable(zoltari_web_expect tests/web/expect_screen.cpp)
zoltari_link_game(zoltari_web_expect zoltari_scripted)
target_link_libraries(zoltari_web_expect PRIVATE zoltari_vga)

set(ZOLTARI_WEB_SITE_DIR ${PROJECT_SOURCE_DIR}/build-web/site CACHE PATH "The built web page the browser tests load")
get_filename_component(web_build_dir ${ZOLTARI_WEB_SITE_DIR} DIRECTORY)
set(web_contract_dir ${web_build_dir}/contract)
set(web_node_env "NODE_PATH=${PROJECT_SOURCE_DIR}/node_modules")
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/node_modules/playwright-core)
  message(STATUS "No node_modules/playwright-core (npm ci): the browser tests are not run")
  return()
endif()

if(EXISTS ${ZOLTARI_WEB_SITE_DIR}/index.html)
  file(GLOB web_browser_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/web/*.test.js)
  # The replays' test checks the page's files with the terminal's --verify, when there is one.
  set(web_terminal "")
  if(TARGET zoltari)
    set(web_terminal "ZOLTARI_TERMINAL=$<TARGET_FILE:zoltari>")
  endif()
  foreach(file IN LISTS web_browser_tests)
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME web_browser.${name} COMMAND node --test ${file})
    set_tests_properties(web_browser.${name} PROPERTIES TIMEOUT 120 ENVIRONMENT
      "ZOLTARI_WEB_SITE=${ZOLTARI_WEB_SITE_DIR};ZOLTARI_WEB_EXPECT=$<TARGET_FILE:zoltari_web_expect>;${web_node_env};${web_terminal}")
  endforeach()
else()
  message(STATUS "No web page built in ${ZOLTARI_WEB_SITE_DIR} (tools/web.sh --build-only): the browser tests are not run")
endif()

# The contract's tests by name, as they are written in its source.
if(EXISTS ${web_contract_dir}/contract.js)
  file(STRINGS ${PROJECT_SOURCE_DIR}/tests/contract/seam_contract_test.cpp contract_lines REGEX "^TEST_F\\(Seam, [A-Za-z0-9_]+\\)")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/tests/contract/seam_contract_test.cpp)
  foreach(line IN LISTS contract_lines)
    string(REGEX REPLACE "^TEST_F\\(Seam, ([A-Za-z0-9_]+)\\).*" "\\1" name "${line}")
    add_test(NAME web.Seam.${name} COMMAND node --test ${PROJECT_SOURCE_DIR}/tests/web/seam_contract.js)
    set_tests_properties(web.Seam.${name} PROPERTIES TIMEOUT 60 ENVIRONMENT
      "ZOLTARI_WEB_CONTRACT=${web_contract_dir};ZOLTARI_CONTRACT_TEST=Seam.${name};${web_node_env}")
  endforeach()
else()
  message(STATUS "No contract page built in ${web_contract_dir} (tools/web.sh --build-only): the seam's contract is not run in the browser")
endif()
