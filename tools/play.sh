#!/usr/bin/env bash
# Builds the game (the play preset: release, no tests, in build-play/) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh game
cmake --preset play >/dev/null
cmake --build --preset play
exec build-play/zoltari "$@"
