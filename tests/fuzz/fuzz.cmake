# The key decoder under libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer. libFuzzer
# comes with clang, so the target is built by clang++ whatever compiles the rest; without
# clang++ (or its runtime, Debian's libclang-rt-dev) it is left out. ctest runs it for 10 s;
# a long run by hand:
#   build/key_decoder_fuzz -dict=tests/fuzz/key_decoder.dict -max_len=1024 -max_total_time=600 CORPUS tests/fuzz/seeds
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(ZOLTARI_FUZZ_CXX ${CMAKE_CXX_COMPILER})
else()
  find_program(ZOLTARI_FUZZ_CXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14)
endif()

if(ZOLTARI_FUZZ_CXX)
  set(ZOLTARI_FUZZ_BIN ${CMAKE_BINARY_DIR}/key_decoder_fuzz)
  set(ZOLTARI_FUZZ_FLAGS -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
      -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(ZOLTARI_WERROR)
    list(APPEND ZOLTARI_FUZZ_FLAGS -Werror)
  endif()
  add_custom_command(
    OUTPUT ${ZOLTARI_FUZZ_BIN}
    COMMAND ${ZOLTARI_FUZZ_CXX} ${ZOLTARI_FUZZ_FLAGS} -I${CMAKE_SOURCE_DIR} -MD -MF ${ZOLTARI_FUZZ_BIN}.d
            ${CMAKE_SOURCE_DIR}/tests/fuzz/key_decoder_fuzz.cpp ${CMAKE_SOURCE_DIR}/platform/terminal/key_decoder.cpp
            ${CMAKE_SOURCE_DIR}/platform/common/pc_keyboard.cpp -o ${ZOLTARI_FUZZ_BIN}
    DEPENDS tests/fuzz/key_decoder_fuzz.cpp platform/terminal/key_decoder.cpp platform/common/pc_keyboard.cpp
    DEPFILE ${ZOLTARI_FUZZ_BIN}.d
    COMMENT "Building the key decoder's fuzz target with clang"
    VERBATIM)
  add_custom_target(zoltari_key_decoder_fuzz ALL DEPENDS ${ZOLTARI_FUZZ_BIN})

  # New inputs go to a corpus in the build tree; the seeds in the source tree are only read.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-corpus)
  add_test(NAME key_decoder_fuzz_short
           COMMAND ${ZOLTARI_FUZZ_BIN} -max_total_time=10 -max_len=1024 -timeout=5 -print_final_stats=1
                   -dict=${CMAKE_SOURCE_DIR}/tests/fuzz/key_decoder.dict
                   ${CMAKE_BINARY_DIR}/fuzz-corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/seeds)
  set_tests_properties(key_decoder_fuzz_short PROPERTIES TIMEOUT 60)

  # The replay reader, the same way: a file from anywhere is outside input.
  set(ZOLTARI_REPLAY_FUZZ_BIN ${CMAKE_BINARY_DIR}/replay_fuzz)
  set(replay_fuzz_sources tests/fuzz/replay_fuzz.cpp platform/common/replay.cpp platform/common/score_file.cpp
      screen/number_format.cpp)
  list(TRANSFORM replay_fuzz_sources PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE replay_fuzz_paths)
  add_custom_command(
    OUTPUT ${ZOLTARI_REPLAY_FUZZ_BIN}
    COMMAND ${ZOLTARI_FUZZ_CXX} ${ZOLTARI_FUZZ_FLAGS} -I${CMAKE_SOURCE_DIR} -MD -MF ${ZOLTARI_REPLAY_FUZZ_BIN}.d
            ${replay_fuzz_paths} -o ${ZOLTARI_REPLAY_FUZZ_BIN}
    DEPENDS ${replay_fuzz_sources}
    DEPFILE ${ZOLTARI_REPLAY_FUZZ_BIN}.d
    COMMENT "Building the replay reader's fuzz target with clang"
    VERBATIM)
  add_custom_target(zoltari_replay_fuzz ALL DEPENDS ${ZOLTARI_REPLAY_FUZZ_BIN})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/replay-fuzz-corpus)
  add_test(NAME replay_fuzz_short
           COMMAND ${ZOLTARI_REPLAY_FUZZ_BIN} -max_total_time=10 -max_len=4096 -timeout=5 -print_final_stats=1
                   -dict=${CMAKE_SOURCE_DIR}/tests/fuzz/replay.dict
                   ${CMAKE_BINARY_DIR}/replay-fuzz-corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/replay-seeds)
  set_tests_properties(replay_fuzz_short PROPERTIES TIMEOUT 60)
else()
  message(STATUS "clang++ not found: the key decoder's and the replay reader's fuzz targets are left out")
endif()
