# The web page: the core, the shared VGA drawing and the page's device under the shared shell,
# linked by em++ into one script and one wasm, beside the page, in build-web/site. The game's
# blocking waits suspend through ASYNCIFY; no call on the way from main to a wait is indirect
# (the shell calls device::Block directly), which ASYNCIFY_IGNORE_INDIRECT relies on (the browser
# tests play every kind of wait).
set(ZOLTARI_SITE_DIR ${CMAKE_BINARY_DIR}/site)

zoltari_add_frontend(zoltari_web_platform platform/web/web_platform.cpp platform/web/web_keys.cpp)
target_link_libraries(zoltari_web_platform PRIVATE zoltari_vga)
zoltari_use_language_codes(zoltari_web_platform)

# What the page's script calls, and what it needs of the runtime. The heap grows: the results'
# text is read into it whole, and the browser's storage may hold more than the first heap.
set(ZOLTARI_WEB_LINK_OPTIONS
  -sENVIRONMENT=web -sFILESYSTEM=0 -sINITIAL_MEMORY=16777216 -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc -sSUPPORT_ERRNO=0
  -sDYNAMIC_EXECUTION=0 -sTEXTDECODER=2
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_web_set_seed,_web_set_language,_web_key,_web_key_at,_web_visibility,_web_still,_web_redraw,_web_cells,_web_ticks
  -sEXPORTED_RUNTIME_METHODS=callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  --pre-js ${PROJECT_SOURCE_DIR}/platform/web/glue.js)

add_executable(zoltari_web platform/web/main.cpp)
zoltari_link_game(zoltari_web zoltari_web_platform)
target_link_libraries(zoltari_web PRIVATE zoltari_shell_main zoltari_warnings)
set_target_properties(zoltari_web PROPERTIES OUTPUT_NAME zoltari SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${ZOLTARI_SITE_DIR}
                                             LINK_DEPENDS "${PROJECT_SOURCE_DIR}/platform/web/glue.js;${PROJECT_SOURCE_DIR}/platform/web/index.html;${PROJECT_SOURCE_DIR}/platform/web/replay.js")
target_link_options(zoltari_web PRIVATE -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT -sASYNCIFY_STACK_SIZE=65536
                                        ${ZOLTARI_WEB_LINK_OPTIONS})

# The icons (the favicon and the installed app's), drawn from the title picture by iconc as the
# window's are, once the font and the pictures are made.
if(ZOLTARI_HOST_ICONC_BUILD OR EXISTS ${ZOLTARI_HOST_TOOLS_DIR}/iconc)
  # One command: iconc is built once, before it draws.
  set(web_icons "")
  set(web_draw "")
  foreach(size IN ITEMS 32 192 512)
    list(APPEND web_icons ${ZOLTARI_SITE_DIR}/icon-${size}.png)
    list(APPEND web_draw COMMAND ${ZOLTARI_HOST_TOOLS_DIR}/iconc ${size} ${ZOLTARI_SITE_DIR}/icon-${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${web_icons}
    COMMAND ${ZOLTARI_HOST_ICONC_BUILD}
    ${web_draw}
    DEPENDS ${CMAKE_BINARY_DIR}/generated/vga_font.cpp ${CMAKE_BINARY_DIR}/generated/pictures.cpp
            ${PROJECT_SOURCE_DIR}/tools/iconc.cpp
    COMMENT "Drawing the page's icons"
    VERBATIM)
  add_custom_target(zoltari_web_icons DEPENDS ${web_icons})
  add_dependencies(zoltari_web zoltari_web_icons)
else()
  message(STATUS "libpng not found on the build machine (Debian: libpng-dev): the page has no icons and cannot be installed")
endif()

# The page, its manifest and the service worker, when the script is linked; a change to one of
# them relinks (LINK_DEPENDS above).
set(web_site_sources platform/web/index.html platform/web/replay.js platform/web/manifest.webmanifest platform/web/sw.js platform/web/site.cmake)
list(TRANSFORM web_site_sources PREPEND ${PROJECT_SOURCE_DIR}/)
set_property(TARGET zoltari_web APPEND PROPERTY LINK_DEPENDS ${web_site_sources})
add_custom_command(TARGET zoltari_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/platform/web -DSITE=${ZOLTARI_SITE_DIR}
          -P ${PROJECT_SOURCE_DIR}/platform/web/site.cmake
  VERBATIM)

# What a release hands out (build-web/dist): the site as a zip for any static host, and the whole
# page in one file that plays from the disk. The release script builds this target.
set(ZOLTARI_WEB_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
# The version as the program and the packages write it: 1.00.
set(web_zip_name zoltari-${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}${PROJECT_VERSION_PATCH}-web)
set(web_zip ${ZOLTARI_WEB_DIST_DIR}/${web_zip_name}.zip)
set(web_single ${ZOLTARI_WEB_DIST_DIR}/zoltari.html)
if(NOT NODE_JS_EXECUTABLE)
  find_program(NODE_JS_EXECUTABLE NAMES nodejs node REQUIRED)
endif()
add_custom_command(OUTPUT ${web_zip} ${web_single}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZOLTARI_WEB_DIST_DIR} # nothing of an older version left
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZOLTARI_WEB_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZOLTARI_SITE_DIR} ${ZOLTARI_WEB_DIST_DIR}/${web_zip_name}
  COMMAND ${CMAKE_COMMAND} -E chdir ${ZOLTARI_WEB_DIST_DIR}
          ${CMAKE_COMMAND} -E tar cf ${web_zip} --format=zip ${web_zip_name}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZOLTARI_WEB_DIST_DIR}/${web_zip_name}
  COMMAND ${NODE_JS_EXECUTABLE} ${PROJECT_SOURCE_DIR}/platform/web/single_file.js ${ZOLTARI_SITE_DIR} ${web_single}
  DEPENDS zoltari_web ${PROJECT_SOURCE_DIR}/platform/web/single_file.js
  COMMENT "Packing the site (${web_zip_name}.zip) and the page in one file (zoltari.html)"
  VERBATIM)
add_custom_target(zoltari_web_dist ALL DEPENDS ${web_zip} ${web_single})

# The seam's contract, in the page: tests/web/web_contract.cmake.
include(tests/web/web_contract.cmake)
