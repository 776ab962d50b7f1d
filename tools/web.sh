#!/usr/bin/env bash
# Builds the web page (the web preset: Debian's emscripten) and serves it on 127.0.0.1 for local
# play. Usage: tools/web.sh [--build-only] [PORT]   (default port 8080; the address is printed)
# --build-only builds everything of the web preset, the seam's contract page for the browser
# tests too (build-web/contract), and serves nothing; play builds the page alone.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=false
if [ "${1:-}" = "--build-only" ]; then build_only=true; shift; fi
port="${1:-8080}"
case "$port" in '' | *[!0-9]*) echo "web.sh: not a port: $port" >&2; exit 2 ;; esac

tools/deps.sh web                  # emscripten and the fonts
export NODE_PATH=/usr/share/nodejs # Debian's emscripten finds its node modules there
cmake --preset web >/dev/null
if $build_only; then
  cmake --build --preset web
  exit 0
fi
cmake --build --preset web --target zoltari_web
site=build-web/site

echo "zoltari: playing at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
