# The benchmark: the game against a baseline front end of its own, linked with the same core and
# terminal, that polls without pause in every wait loop and sends the whole screen whenever
# anything on it changed.
# bench/run.sh builds these and runs everything; the ctest bench_quick runs a short pass.

# The baseline: the terminal's device calls with bench/baseline_wait.cpp's Show and Block in
# place of platform/terminal/wait.cpp's.
zoltari_add_frontend(zoltari_terminal_baseline ${ZOLTARI_TERMINAL_DEVICE} bench/baseline_wait.cpp)
target_link_libraries(zoltari_terminal_baseline PUBLIC zoltari_frame)

add_executable(zoltari_baseline platform/terminal/main.cpp)
zoltari_link_game(zoltari_baseline zoltari_terminal_baseline)
target_link_libraries(zoltari_baseline PRIVATE zoltari_shell_main)
set_target_properties(zoltari_baseline PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The tick clock of each platform, driven by the game's own wait.
foreach(platform IN ITEMS zoltari_terminal zoltari_terminal_baseline)
  string(REPLACE "zoltari_terminal" "zoltari_tick_probe" probe ${platform})
  add_executable(${probe} bench/tick_probe.cpp)
  zoltari_link_game(${probe} ${platform})
endforeach()

# The rest needs the pty harness (libvterm).
if(TARGET zoltari_pty_harness)
  add_executable(zoltari_scripted_play bench/scripted_play.cpp)
  zoltari_link_game(zoltari_scripted_play zoltari_scripted)

  # The replays' sizes and --verify's speed, on whole games of the player.
  find_package(ZLIB)
  if(ZLIB_FOUND)
    add_executable(zoltari_replay_speed bench/replay_speed.cpp)
    zoltari_link_game(zoltari_replay_speed zoltari_scripted)
    target_link_libraries(zoltari_replay_speed PRIVATE zoltari_scores ZLIB::ZLIB)
    target_compile_definitions(zoltari_replay_speed PRIVATE BENCH_GAME="$<TARGET_FILE:zoltari>")
    add_dependencies(zoltari_replay_speed zoltari)
  endif()

  add_library(zoltari_diff_model STATIC bench/diff_model.cpp)
  target_link_libraries(zoltari_diff_model PUBLIC zoltari_pty_harness PRIVATE zoltari_warnings)

  add_executable(zoltari_bench bench/bench.cpp)
  target_link_libraries(zoltari_bench PRIVATE zoltari_diff_model zoltari_pty_harness zoltari_warnings)
  target_compile_definitions(zoltari_bench PRIVATE
    BENCH_GAME="$<TARGET_FILE:zoltari>"
    BENCH_BASELINE="$<TARGET_FILE:zoltari_baseline>"
    BENCH_PROBE="$<TARGET_FILE:zoltari_tick_probe>"
    BENCH_PROBE_BASELINE="$<TARGET_FILE:zoltari_tick_probe_baseline>"
    BENCH_SCRIPTED="$<TARGET_FILE:zoltari_scripted_play>")
  add_dependencies(zoltari_bench zoltari zoltari_baseline zoltari_tick_probe zoltari_tick_probe_baseline
                   zoltari_scripted_play)

  if(ZOLTARI_TESTS)
    add_executable(zoltari_diff_model_tests bench/diff_model_test.cpp)
    target_link_libraries(zoltari_diff_model_tests PRIVATE zoltari_diff_model zoltari_warnings GTest::gtest_main)
    gtest_discover_tests(zoltari_diff_model_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)

    # A few seconds of every figure; the idle CPU and the bytes per key command are held against the
    # baseline and the bound of the same run. At most three baseline processes spin at once.
    add_test(NAME bench_quick COMMAND zoltari_bench --quick)
    set_tests_properties(bench_quick PROPERTIES TIMEOUT 180 PROCESSORS 3)
  endif()
endif()
include(bench/frame.cmake)

# The window build beside the terminal one (bench/sdl_bench.cpp); needs SDL2, X11 and the pty harness.
if(ZOLTARI_SDL_BUILT AND TARGET zoltari_pty_harness AND X11_FOUND)
  # The least an SDL program does, idling beside the window.
  add_executable(zoltari_sdl_minimal bench/sdl_minimal.cpp)
  target_link_libraries(zoltari_sdl_minimal PRIVATE SDL2::SDL2 zoltari_warnings)
  add_executable(zoltari_sdl_bench bench/sdl_bench.cpp tests/sdl/x11_window.cpp)
  target_include_directories(zoltari_sdl_bench PRIVATE ${X11_INCLUDE_DIR})
  target_link_libraries(zoltari_sdl_bench PRIVATE zoltari_sdl_platform zoltari_pty_harness ${X11_LIBRARIES})
  target_compile_definitions(zoltari_sdl_bench PRIVATE BENCH_SDL="$<TARGET_FILE:zoltari-sdl>" BENCH_TERMINAL="$<TARGET_FILE:zoltari>"
                                                       BENCH_SDL_MINIMAL="$<TARGET_FILE:zoltari_sdl_minimal>")
  add_dependencies(zoltari_sdl_bench zoltari-sdl zoltari zoltari_sdl_minimal)
endif()

# The Windows build's figures (bench/windows_bench.cpp, run by bench/windows.sh): zoltari.exe from
# the windows preset's build and Wine's floor beside it, under Wine, and the terminal build.
if(TARGET zoltari_pty_harness)
  set(ZOLTARI_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/build-windows CACHE PATH "The windows preset's build, with zoltari.exe")
  find_program(ZOLTARI_WINE_PROGRAM wine)
  add_executable(zoltari_windows_bench bench/windows_bench.cpp)
  target_link_libraries(zoltari_windows_bench PRIVATE zoltari_pty_harness zoltari_warnings)
  target_compile_definitions(zoltari_windows_bench PRIVATE
    BENCH_WINE="${ZOLTARI_WINE_PROGRAM}" BENCH_EXE="${ZOLTARI_WINDOWS_DIR}/zoltari.exe"
    BENCH_FLOOR="${ZOLTARI_WINDOWS_DIR}/zoltari_wine_floor.exe" BENCH_TERMINAL="$<TARGET_FILE:zoltari>"
    BENCH_WINEPREFIX="${CMAKE_BINARY_DIR}/bench-wineprefix")
  add_dependencies(zoltari_windows_bench zoltari)
endif()
