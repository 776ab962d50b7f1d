# The web page: the core, the shared VGA drawing and the page's device under the shared shell,
# linked by em++ into one script and one wasm, beside the page, in build-web/site. The game's
# blocking waits suspend through ASYNCIFY; no call on the way from main to a wait is indirect
# (the shell calls device::Block directly), which ASYNCIFY_IGNORE_INDIRECT relies on (the browser
# tests play every kind of wait).
set(ZOLTARI_SITE_DIR ${CMAKE_BINARY_DIR}/site)

zoltari_add_frontend(zoltari_web_platform platform/web/web_platform.cpp platform/web/web_keys.cpp)
target_link_libraries(zoltari_web_platform PRIVATE zoltari_vga)

# What the page's script calls, and what it needs of the runtime. The heap grows: the results'
# text is read into it whole, and the browser's storage may hold more than the first heap.
set(ZOLTARI_WEB_LINK_OPTIONS
  -sENVIRONMENT=web -sFILESYSTEM=0 -sINITIAL_MEMORY=16777216 -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc -sSUPPORT_ERRNO=0
  -sDYNAMIC_EXECUTION=0 -sTEXTDECODER=2
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_web_set_seed,_web_key,_web_key_at,_web_visibility,_web_redraw,_web_cells,_web_ticks
  -sEXPORTED_RUNTIME_METHODS=callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  --pre-js ${PROJECT_SOURCE_DIR}/platform/web/glue.js)

add_executable(zoltari_web platform/web/main.cpp)
zoltari_link_game(zoltari_web zoltari_web_platform)
target_link_libraries(zoltari_web PRIVATE zoltari_shell_main zoltari_warnings)
set_target_properties(zoltari_web PROPERTIES OUTPUT_NAME zoltari SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${ZOLTARI_SITE_DIR}
                                             LINK_DEPENDS "${PROJECT_SOURCE_DIR}/platform/web/glue.js;${PROJECT_SOURCE_DIR}/platform/web/index.html;${PROJECT_SOURCE_DIR}/platform/web/replay.js")
target_link_options(zoltari_web PRIVATE -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT -sASYNCIFY_STACK_SIZE=65536
                                        ${ZOLTARI_WEB_LINK_OPTIONS})

# The page is copied when the script is linked; a change to it relinks (LINK_DEPENDS above).
add_custom_command(TARGET zoltari_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/platform/web/index.html ${ZOLTARI_SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/platform/web/replay.js ${ZOLTARI_SITE_DIR}/replay.js
  VERBATIM)

# The seam's contract, in the page: tests/web/web_contract.cmake.
include(tests/web/web_contract.cmake)
