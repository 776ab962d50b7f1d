# The web page's tests: a native helper that gives the screens the page must show (the scripted
# platform and the shared VGA drawing), the key mapping's unit test, and, when a built site is
# there (tools/web-test.sh builds it), the browser tests in headless chromium.
add_executable(zoltari_web_expect tests/web/expect_screen.cpp)
target_link_libraries(zoltari_web_expect PRIVATE zoltari_scripted zoltari_vga zoltari_warnings)

add_executable(zoltari_web_key_tests tests/web/web_keys_test.cpp platform/web/web_keys.cpp
                                     platform/common/pc_keyboard.cpp)
target_include_directories(zoltari_web_key_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(zoltari_web_key_tests PRIVATE zoltari_warnings GTest::gtest_main)
gtest_discover_tests(zoltari_web_key_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)

set(ZOLTARI_WEB_SITE_DIR ${PROJECT_SOURCE_DIR}/build-web/site CACHE PATH "The built web page the browser tests load")
if(EXISTS ${ZOLTARI_WEB_SITE_DIR}/index.html AND EXISTS ${PROJECT_SOURCE_DIR}/node_modules/playwright-core)
  add_test(NAME web_browser COMMAND node --test ${PROJECT_SOURCE_DIR}/tests/web/browser.test.js)
  set_tests_properties(web_browser PROPERTIES TIMEOUT 240 ENVIRONMENT
    "ZOLTARI_WEB_SITE=${ZOLTARI_WEB_SITE_DIR};ZOLTARI_WEB_EXPECT=$<TARGET_FILE:zoltari_web_expect>;NODE_PATH=${PROJECT_SOURCE_DIR}/node_modules")
endif()
