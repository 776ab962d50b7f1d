#!/usr/bin/env bash
# Builds the web page (web preset) and prints its figures (bench/web_bench.js): sizes, first
# title, key to frame, idle renderer. bench/web.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh >&2 # chromium and node beside the web set
tools/web.sh --build-only >&2
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund >&2
ZOLTARI_WEB_SITE="$PWD/build-web/site" NODE_PATH="$PWD/node_modules" exec node bench/web_bench.js "$@"
