#!/usr/bin/env bash
# Builds everything and runs every test. Under CI (CI=true) warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
preset=default
[ "${CI:-}" = "true" ] && preset=ci
# The web page first (emscripten) and the browser driver from the lock file, so that the
# browser tests are found when the tests are configured.
tools/web.sh --build-only
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
cmake --preset "$preset" -DZOLTARI_TESTS=ON -DZOLTARI_E2E=ON \
  -DZOLTARI_WEB_SITE_DIR="$PWD/build-web/site" # a cache left with tests off must not hide them
cmake --build --preset "$preset"
# A test without a timeout of its own gets 120 s: a hang fails the run instead of stalling it.
ctest --preset "$preset" -j"$(nproc)" --timeout 120
