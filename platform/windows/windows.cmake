# zoltari.exe: the game in the Windows console, cross-compiled with MinGW-w64 (the windows preset)
# and linked statically, so that it needs no DLL beside it; its icon (drawn from the title picture
# by the host's iconc) and version information in its resources; a ZIP with a README and the
# licence (cpack -G ZIP in build-windows/).
enable_language(RC)

zoltari_add_frontend(zoltari_windows platform/windows/console.cpp platform/windows/console_keys.cpp
                     platform/vga/vga_timing.cpp)

set(ZOLTARI_ICO ${CMAKE_BINARY_DIR}/icons/zoltari.ico)
add_custom_command(
  OUTPUT ${ZOLTARI_ICO}
  COMMAND ${ZOLTARI_HOST_TOOLS_DIR}/iconc --ico ${ZOLTARI_ICO} 16 24 32 48 64 256
  DEPENDS ${ZOLTARI_HOST_TOOLS_DIR}/iconc
  COMMENT "Drawing the program's icon"
  VERBATIM)
set(ZOLTARI_RC ${CMAKE_BINARY_DIR}/zoltari.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zoltari.rc.in ${ZOLTARI_RC} @ONLY)
set_source_files_properties(${ZOLTARI_RC} PROPERTIES OBJECT_DEPENDS ${ZOLTARI_ICO})

add_executable(zoltari platform/windows/main.cpp ${ZOLTARI_RC})
zoltari_link_game(zoltari zoltari_windows)
target_link_libraries(zoltari PRIVATE zoltari_shell_main)
target_link_options(zoltari PRIVATE -static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)
set_target_properties(zoltari PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The ZIP: the program, how to play it, the licence.
install(TARGETS zoltari RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zoltari)
# The version as the game writes it: 1.00.
set(CPACK_PACKAGE_FILE_NAME zoltari-${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}${PROJECT_VERSION_PATCH}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

# The Wine tests' key echo (tests/windows): the console's keys shown as their words.
add_executable(zoltari_key_echo tests/windows/key_echo.cpp)
zoltari_link_game(zoltari_key_echo zoltari_windows)
target_link_options(zoltari_key_echo PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(zoltari_key_echo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Wine's floor for the Windows figures (bench/windows_bench.cpp): a console program that only
# waits on its input.
add_executable(zoltari_wine_floor bench/wine_floor.cpp)
target_link_libraries(zoltari_wine_floor PRIVATE zoltari_warnings)
target_link_options(zoltari_wine_floor PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(zoltari_wine_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The Wine tests' other program holding the hall of fame's lock (tests/windows).
add_executable(zoltari_lock_holder tests/windows/lock_holder.cpp)
target_link_libraries(zoltari_lock_holder PRIVATE zoltari_warnings shell32 ole32)
target_link_options(zoltari_lock_holder PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(zoltari_lock_holder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
