#!/usr/bin/env bash
# Builds the web page and takes the docs' pictures of it: the screen alone (doc/web-title.png,
# doc/web-menu.png) and the whole page on a phone (doc/web-phone-portrait.png,
# doc/web-phone-landscape.png, doc/web-phone-after.png).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh >&2 # chromium and node beside the web set
tools/web.sh --build-only >&2
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund >&2
ZOLTARI_WEB_SITE="$PWD/build-web/site" NODE_PATH="$PWD/node_modules" node tools/web_screenshots.js
