#!/usr/bin/env bash
# Builds the game (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh game
# A first build needs no test toolchain; a build dir that the tests made keeps them.
if [ -f build/CMakeCache.txt ]; then
  cmake --preset default >/dev/null
else
  cmake --preset default -DZOLTARI_TESTS=OFF -DZOLTARI_E2E=OFF >/dev/null
fi
cmake --build --preset default --target zoltari
exec build/zoltari "$@"
