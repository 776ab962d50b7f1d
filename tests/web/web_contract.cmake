# The seam's contract (tests/contract/) in the web page: the suite and the page's rig as one more
# wasm beside the site, in build-web/contract, with the page's own script around it. GoogleTest
# is built here from Debian's sources (googletest), with em++. The browser tests run each of its
# tests as a ctest entry of its own in headless chromium (tests/web/seam_contract.js).
set(ZOLTARI_GTEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources, for the web build's contract test")
zoltari_wanted(gtest want_gtest)
if(NOT want_gtest)
  message(STATUS "GoogleTest left out (ZOLTARI_WITHOUT): the web page's contract test is not built")
  return()
elseif(NOT EXISTS ${ZOLTARI_GTEST_SOURCE_DIR}/src/gtest-all.cc)
  message(STATUS "GoogleTest's sources not found (Debian: googletest): the web page's contract test is not built")
  return()
endif()

add_library(zoltari_web_gtest STATIC ${ZOLTARI_GTEST_SOURCE_DIR}/src/gtest-all.cc)
target_include_directories(zoltari_web_gtest SYSTEM PUBLIC ${ZOLTARI_GTEST_SOURCE_DIR}/include
                                             PRIVATE ${ZOLTARI_GTEST_SOURCE_DIR})

set(contract_dir ${CMAKE_BINARY_DIR}/contract)
add_executable(zoltari_web_contract tests/contract/seam_contract_test.cpp tests/web/web_rig.cpp)
zoltari_link_game(zoltari_web_contract zoltari_web_platform)
target_link_libraries(zoltari_web_contract PRIVATE zoltari_web_gtest zoltari_warnings)
set_target_properties(zoltari_web_contract PROPERTIES OUTPUT_NAME contract SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${contract_dir}
                                                      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/platform/web/glue.js)
# GoogleTest calls each test through a virtual function: here the waits are reached indirectly.
target_link_options(zoltari_web_contract PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 ${ZOLTARI_WEB_LINK_OPTIONS})

# The page itself, loading the suite instead of the game.
file(READ ${PROJECT_SOURCE_DIR}/platform/web/index.html page)
string(REPLACE "src=\"zoltari.js\"" "src=\"contract.js\"" contract_page "${page}")
if(contract_page STREQUAL page)
  message(FATAL_ERROR "platform/web/index.html no longer loads zoltari.js: the contract page cannot load its suite")
endif()
# The replays' script serves the game's main (recording, playing back), which the suite has not.
string(REPLACE "<script src=\"replay.js\"></script>" "" contract_page "${contract_page}")
file(WRITE ${contract_dir}/index.html "${contract_page}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/web/index.html)
