# The translations: textc, a host tool, extracts every game text of the core's sources into a PO
# template and turns the catalogues (po/*.po) into constexpr tables that the core is built with.
# A translation wider than its place on the screen, or with a character code page 437 lacks,
# fails the build; one left untranslated fails the tests.
if(ZOLTARI_HOST_TOOLS_DIR)
  add_executable(textc IMPORTED)
  set_target_properties(textc PROPERTIES IMPORTED_LOCATION ${ZOLTARI_HOST_TOOLS_DIR}/textc)
else()
  add_executable(textc tools/textc.cpp)
  target_include_directories(textc PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(textc PRIVATE zoltari_warnings)
endif()

file(GLOB ZOLTARI_TEXT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/*.cpp ${PROJECT_SOURCE_DIR}/game/*.h
     ${PROJECT_SOURCE_DIR}/shop/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.cpp)
list(SORT ZOLTARI_TEXT_SOURCES)
file(GLOB ZOLTARI_CATALOGUES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
list(SORT ZOLTARI_CATALOGUES)
set(ZOLTARI_TEMPLATE ${PROJECT_BINARY_DIR}/po/zoltari.pot)
set(ZOLTARI_CATALOGUE_TABLES ${PROJECT_BINARY_DIR}/texts/generated/catalogues.h)
set(ZOLTARI_LANGUAGE_CODES ${PROJECT_BINARY_DIR}/texts/generated/languages.h)
set(ZOLTARI_TEXTS_INCLUDE_DIR ${PROJECT_BINARY_DIR}/texts)

add_custom_command(
  OUTPUT ${ZOLTARI_TEMPLATE}
  COMMAND textc template -o ${ZOLTARI_TEMPLATE} --root ${PROJECT_SOURCE_DIR} ${ZOLTARI_TEXT_SOURCES}
  DEPENDS $<TARGET_FILE:textc> ${ZOLTARI_TEXT_SOURCES}
  COMMENT "Extracting the game's texts"
  VERBATIM)
add_custom_command(
  OUTPUT ${ZOLTARI_CATALOGUE_TABLES} ${ZOLTARI_LANGUAGE_CODES}
  COMMAND textc tables -o ${ZOLTARI_CATALOGUE_TABLES} --codes ${ZOLTARI_LANGUAGE_CODES} ${ZOLTARI_TEMPLATE}
          ${ZOLTARI_CATALOGUES}
  DEPENDS $<TARGET_FILE:textc> ${ZOLTARI_TEMPLATE} ${ZOLTARI_CATALOGUES}
  COMMENT "Making the catalogues into tables"
  VERBATIM)
add_custom_target(zoltari_pot DEPENDS ${ZOLTARI_TEMPLATE})

target_sources(zoltari_core PRIVATE ui/language.cpp ${ZOLTARI_CATALOGUE_TABLES})
target_include_directories(zoltari_core PRIVATE ${ZOLTARI_TEXTS_INCLUDE_DIR})
# The codes alone (texts::generated::LanguageCodes) for what takes the choice: `target`'s sources.
function(zoltari_use_language_codes target)
  target_sources(${target} PRIVATE ${ZOLTARI_LANGUAGE_CODES})
  target_include_directories(${target} PRIVATE ${ZOLTARI_TEXTS_INCLUDE_DIR})
endfunction()

if(ZOLTARI_TESTS)
  add_test(NAME catalogues_complete COMMAND textc check ${ZOLTARI_TEMPLATE} ${ZOLTARI_CATALOGUES})
  set_tests_properties(catalogues_complete PROPERTIES TIMEOUT 30)
  find_program(ZOLTARI_MSGFMT msgfmt)
  if(ZOLTARI_MSGFMT)
    foreach(catalogue IN LISTS ZOLTARI_CATALOGUES)
      get_filename_component(code ${catalogue} NAME_WE)
      add_test(NAME catalogue_msgfmt_${code} COMMAND ${ZOLTARI_MSGFMT} --check --output-file=/dev/null ${catalogue})
      set_tests_properties(catalogue_msgfmt_${code} PROPERTIES TIMEOUT 30)
    endforeach()
  else()
    message(STATUS "msgfmt not found (Debian: gettext): the catalogues' PO syntax is not checked")
  endif()
endif()
if(ZOLTARI_TESTS)
  add_test(NAME textc_refuses_what_would_not_fit
           COMMAND ${CMAKE_COMMAND} -DTEXTC=$<TARGET_FILE:textc> -DWORK=${PROJECT_BINARY_DIR}/textc-test -P
                   ${PROJECT_SOURCE_DIR}/tests/texts/textc_test.cmake)
  set_tests_properties(textc_refuses_what_would_not_fit PROPERTIES TIMEOUT 30)
endif()
