# The pictures: artc, a host tool, converts the editable .art files into one source of cell arrays
# in the build tree, so the art is never hand-copied into code.
# A cross build (the web page) runs an artc built for the host, from ZOLTARI_HOST_TOOLS_DIR.
if(ZOLTARI_HOST_TOOLS_DIR)
  add_executable(artc IMPORTED)
  set_target_properties(artc PROPERTIES IMPORTED_LOCATION ${ZOLTARI_HOST_TOOLS_DIR}/artc)
else()
  add_executable(artc tools/artc.cpp)
  target_include_directories(artc PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(artc PRIVATE zoltari_warnings)
endif()

set(ZOLTARI_ART_FILES
  ${CMAKE_CURRENT_LIST_DIR}/title.art
  ${CMAKE_CURRENT_LIST_DIR}/lamer.art
  ${CMAKE_CURRENT_LIST_DIR}/master.art
  ${CMAKE_CURRENT_LIST_DIR}/caught.art
)
set(ZOLTARI_PICTURES_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/pictures.cpp)
add_custom_command(
  OUTPUT ${ZOLTARI_PICTURES_SOURCE}
  COMMAND artc -o ${ZOLTARI_PICTURES_SOURCE} ${ZOLTARI_ART_FILES}
  DEPENDS $<TARGET_FILE:artc> ${ZOLTARI_ART_FILES}
  COMMENT "Converting the pictures"
  VERBATIM
)

add_library(zoltari_pictures STATIC ${ZOLTARI_PICTURES_SOURCE} ui/pictures.h)
target_include_directories(zoltari_pictures PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zoltari_pictures PRIVATE zoltari_warnings)

if(ZOLTARI_TESTS)
  add_executable(zoltari_picture_tests tests/pictures/picture_test.cpp)
  target_link_libraries(zoltari_picture_tests PRIVATE zoltari_pictures zoltari_warnings GTest::gtest_main)
  # The test runs the converter on broken files, so it needs the built tool.
  target_compile_definitions(zoltari_picture_tests PRIVATE ARTC_PATH="$<TARGET_FILE:artc>")
  add_dependencies(zoltari_picture_tests artc)
  gtest_discover_tests(zoltari_picture_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)
endif()
