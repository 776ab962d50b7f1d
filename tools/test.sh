#!/usr/bin/env bash
# Builds everything and runs every test. Under CI (CI=true) warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
preset=default
[ "${CI:-}" = "true" ] && preset=ci
cmake --preset "$preset" -DZOLTARI_TESTS=ON -DZOLTARI_E2E=ON # a cache left with tests off must not hide them
cmake --build --preset "$preset"
# A test without a timeout of its own gets 120 s: a hang fails the run instead of stalling it.
ctest --preset "$preset" -j"$(nproc)" --timeout 120
