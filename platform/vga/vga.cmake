# The VGA text screen that the graphical front ends share: the font, converted at build time from
# packaged console fonts by fontc (a host tool), and the rasterizer.
# A cross build (the web page) runs a fontc built for the host, from ZOLTARI_HOST_TOOLS_DIR.
if(ZOLTARI_HOST_TOOLS_DIR)
  add_executable(fontc IMPORTED)
  set_target_properties(fontc PROPERTIES IMPORTED_LOCATION ${ZOLTARI_HOST_TOOLS_DIR}/fontc)
else()
  add_executable(fontc tools/fontc.cpp)
  target_include_directories(fontc PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(fontc PRIVATE zoltari_warnings)
endif()

# console-setup-linux's VGA fonts. FullGreek-VGA16 has all of code page 437 but å ì Å ò (which
# Uni2-VGA16 adds) and ► ◄, which no 8 x 16 VGA font has: they take the font's ▶ ◀. The order
# matters: Uni2-VGA16 draws double lines as single ones.
set(ZOLTARI_CONSOLE_FONTS_DIR /usr/share/consolefonts CACHE PATH "Where console-setup-linux keeps its fonts")
set(ZOLTARI_VGA_FONTS FullGreek-VGA16 Uni2-VGA16)
set(ZOLTARI_VGA_PSF_FILES "")
foreach(font IN LISTS ZOLTARI_VGA_FONTS)
  set(gz ${ZOLTARI_CONSOLE_FONTS_DIR}/${font}.psf.gz)
  if(NOT EXISTS ${gz})
    message(FATAL_ERROR "${gz} not found: install the Debian package console-setup-linux (tools/deps.sh)")
  endif()
  set(psf ${CMAKE_CURRENT_BINARY_DIR}/generated/fonts/${font}.psf)
  add_custom_command(
    OUTPUT ${psf}
    COMMAND ${CMAKE_COMMAND} -E copy ${gz} ${psf}.gz
    COMMAND gzip -df ${psf}.gz
    DEPENDS ${gz}
    COMMENT "Unpacking ${font}"
    VERBATIM)
  list(APPEND ZOLTARI_VGA_PSF_FILES ${psf})
endforeach()

set(ZOLTARI_VGA_FONT_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/vga_font.cpp)
add_custom_command(
  OUTPUT ${ZOLTARI_VGA_FONT_SOURCE}
  COMMAND fontc -o ${ZOLTARI_VGA_FONT_SOURCE} --alias 25BA=25B6 --alias 25C4=25C0 ${ZOLTARI_VGA_PSF_FILES}
  DEPENDS $<TARGET_FILE:fontc> ${ZOLTARI_VGA_PSF_FILES}
  COMMENT "Converting the VGA font"
  VERBATIM)

add_library(zoltari_vga STATIC
  platform/vga/vga_screen.cpp
  platform/vga/vga_timing.cpp
  ${ZOLTARI_VGA_FONT_SOURCE})
target_include_directories(zoltari_vga PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zoltari_vga PRIVATE zoltari_warnings)

include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/doc/vga-font-notice.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(ZOLTARI_TESTS)
  file(GLOB ZOLTARI_VGA_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/vga/*_test.cpp)
  add_executable(zoltari_vga_tests ${ZOLTARI_VGA_TESTS})
  target_link_libraries(zoltari_vga_tests PRIVATE zoltari_vga zoltari_warnings GTest::gtest_main)
  # The converter's own tests run it on made-up fonts, so they need the built tool.
  target_compile_definitions(zoltari_vga_tests PRIVATE FONTC_PATH="$<TARGET_FILE:fontc>")
  add_dependencies(zoltari_vga_tests fontc)
  gtest_discover_tests(zoltari_vga_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
endif()
