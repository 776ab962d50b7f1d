#!/usr/bin/env bash
# The unit tests, the seam's contract tests and the soak under AddressSanitizer and
# UndefinedBehaviorSanitizer (the asan preset, in build-asan/: tests on, end-to-end tests off).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan --target zoltari_tests zoltari_soak zoltari_contract_scripted zoltari_score_tests
ctest --preset asan -j"$(nproc)" --timeout 300 -R '^(soak_short|scripted\.|[A-Za-z]+Test\.|Score)'
