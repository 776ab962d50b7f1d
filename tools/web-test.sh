#!/usr/bin/env bash
# Builds the web page and its contract page (web preset), then the native helpers the browser
# tests compare against in the dev preset's build, and runs the web page's tests there with ctest,
# side by side: the key mapping's unit test, the browser tests in headless chromium and the
# seam's contract in the page. Installs what tools/deps.sh lists for the tests (chromium, nodejs
# and npm among them); playwright-core comes from the committed package-lock.json (npm ci), and no
# browser is downloaded.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/web.sh --build-only
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
# Configured after the site is built: the browser tests are added only for a site that is there.
cmake --preset dev >/dev/null
cmake --build --preset dev --target zoltari_web_expect zoltari_web_key_tests zoltari
ctest --preset dev -R '^(web|WebKeys)' -j"$(nproc)"
