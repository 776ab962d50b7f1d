#!/usr/bin/env bash
# Builds the web page (web preset) and the native helper the browser tests compare against
# (default preset), then runs the browser tests in headless chromium. Installs nothing:
# tools/deps.sh lists emscripten, chromium, nodejs and npm; playwright-core comes from the
# committed package-lock.json (npm ci), and no browser is downloaded.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
cmake --preset default -DZOLTARI_TESTS=ON >/dev/null
cmake --build --preset default --target zoltari_web_expect zoltari_web_key_tests
./build/zoltari_web_key_tests
ZOLTARI_WEB_SITE="$PWD/build-web/site" ZOLTARI_WEB_EXPECT="$PWD/build/zoltari_web_expect" \
  NODE_PATH="$PWD/node_modules" timeout 300 node --test tests/web/browser.test.js
