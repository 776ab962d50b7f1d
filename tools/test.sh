#!/usr/bin/env bash
# Builds everything and runs every test: the test preset (build-test/), or under CI (CI=true) the
# ci preset (build-ci/), the same with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
preset="test"
[ "${CI:-}" = "true" ] && preset=ci
# The web page first (emscripten) and the browser driver from the lock file, so that the
# browser tests are found when the tests are configured.
tools/web.sh --build-only
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
# zoltari.exe (MinGW-w64) and its ZIP, for the Wine tests.
cmake --preset windows >/dev/null
cmake --build --preset windows
(cd build-windows && cpack -G ZIP >/dev/null)
cmake --preset "$preset"
cmake --build --preset "$preset"
# A test without a timeout of its own gets 120 s: a hang fails the run instead of stalling it.
ctest --preset "$preset" -j"$(nproc)" --timeout 120
