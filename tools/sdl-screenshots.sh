#!/usr/bin/env bash
# Takes the documentation's screenshots of the window build: doc/sdl-1366x768.png (the screen
# under openbox), sdl-800x600.png, sdl-final-800x600.png, sdl-title.png, sdl-menu.png,
# sdl-shop.png and one per ending (sdl-lamer.png, sdl-caught.png, sdl-master.png), from the real
# zoltari-sdl in an Xvfb of its own, played with xdotool (tools/sdl_shots.cpp).
#
#   tools/sdl-screenshots.sh [OUTDIR]    (default: doc/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/doc}")
cd "$root"
tools/deps.sh
# The shooter is built with the tests (it shares their X window code): the test preset, build-test/.
cmake --preset test >/dev/null
cmake --build --preset test --target zoltari-sdl zoltari_sdl_shots >/dev/null
mkdir -p "$out"
exec build-test/zoltari_sdl_shots "$out"
