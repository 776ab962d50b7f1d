# The Windows console front end's tests on Linux: its key records as a table (no Windows needed),
# and zoltari.exe itself under Wine in a pseudo-terminal. The exe comes from the windows preset's
# build (tools/test.sh builds it first), in ZOLTARI_WINDOWS_DIR.
add_executable(zoltari_windows_keys_tests tests/windows/console_keys_test.cpp platform/windows/console_keys.cpp
                                          platform/common/pc_keyboard.cpp)
target_include_directories(zoltari_windows_keys_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(zoltari_windows_keys_tests PRIVATE zoltari_warnings GTest::gtest_main)
gtest_discover_tests(zoltari_windows_keys_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)

set(ZOLTARI_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/build-windows CACHE PATH "The windows preset's build, with zoltari.exe")
if(NOT TARGET zoltari_pty_harness OR NOT ZOLTARI_E2E)
  return() # end-to-end tests, as tests/e2e/e2e.cmake's; tools/pty/pty.cmake says what is left out
endif()
find_program(ZOLTARI_WINE_PROGRAM wine)
set(wine ${ZOLTARI_WINE_PROGRAM})
if(NOT wine)
  set(wine /usr/bin/wine) # the tests skip, saying so, while it is not there
endif()
set(ZOLTARI_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)

# One prefix for every test, made once before them: Wine's first start in a prefix takes seconds
# and two at once would race.
add_test(NAME wine_prefix
  COMMAND sh -c [=[
    command -v "$1" >/dev/null || { echo "wine is not installed: the Wine tests skip"; exit 0; }
    WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= "$1" wineboot --init &&
      WINEPREFIX="$2" wineserver -w
  ]=] sh ${wine} ${ZOLTARI_WINEPREFIX})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)

add_executable(zoltari_wine_tests tests/windows/wine_e2e_test.cpp)
target_link_libraries(zoltari_wine_tests PRIVATE zoltari_pty_harness zoltari_warnings GTest::gtest_main)
target_compile_definitions(zoltari_wine_tests PRIVATE ZOLTARI_WINE="${wine}" ZOLTARI_WINEPREFIX="${ZOLTARI_WINEPREFIX}"
                                                      ZOLTARI_EXE="${ZOLTARI_WINDOWS_DIR}/zoltari.exe"
                                                      ZOLTARI_KEY_ECHO="${ZOLTARI_WINDOWS_DIR}/zoltari_key_echo.exe"
                                                      ZOLTARI_LOCK_HOLDER="${ZOLTARI_WINDOWS_DIR}/zoltari_lock_holder.exe")
# One at a time: they share the prefix's hall of fame, and one of them holds its lock.
gtest_discover_tests(zoltari_wine_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED wine RESOURCE_LOCK wine_scores)

# The exe needs no DLL beside it: only the system's. And the ZIP holds the exe, how to play and
# the licence.
find_program(ZOLTARI_MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
if(ZOLTARI_MINGW_OBJDUMP)
  add_test(NAME windows_exe_needs_only_system_dlls
    COMMAND sh -c [=[
      dlls=$("$0" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
      [ -n "$dlls" ] || { echo "no imports read from $1"; exit 1; }
      echo "$dlls"
      for dll in $dlls; do
        case "$dll" in
          kernel32.dll|msvcrt.dll|advapi32.dll|shell32.dll|ole32.dll|user32.dll) ;;
          *) echo "not a system DLL: $dll"; exit 1 ;;
        esac
      done
    ]=] ${ZOLTARI_MINGW_OBJDUMP} ${ZOLTARI_WINDOWS_DIR}/zoltari.exe)
  set_tests_properties(windows_exe_needs_only_system_dlls PROPERTIES TIMEOUT 30)
endif()
add_test(NAME windows_zip_holds_the_game
  COMMAND sh -c [=[
    zip=$(ls "$1"/zoltari-*-windows-x86_64.zip 2>/dev/null | head -n 1)
    [ -n "$zip" ] || { echo "no ZIP in $1 (cpack -G ZIP there makes it)"; exit 1; }
    list=$("$0" -E tar tf "$zip")
    echo "$list"
    for f in zoltari.exe README.txt LICENSE.txt; do
      echo "$list" | grep -q "/$f\$" || { echo "$f is not in $zip"; exit 1; }
    done
    [ "$(echo "$list" | grep -vc '/$')" -eq 3 ] || { echo "files other than those three in $zip"; exit 1; }
  ]=] ${CMAKE_COMMAND} ${ZOLTARI_WINDOWS_DIR})
set_tests_properties(windows_zip_holds_the_game PROPERTIES TIMEOUT 30)
