#!/usr/bin/env bash
# Installs what the build needs when it is missing: apt-get on Debian and Ubuntu (through sudo
# when not root); elsewhere a message naming the packages.
#
#   tools/deps.sh        everything: the tests, the benchmark and every front end (tools/test.sh)
#   tools/deps.sh game   only what the terminal game's own build needs (tools/play.sh)
set -euo pipefail

# The terminal game alone: a C++20 compiler, CMake, Ninja and ncurses (for terminfo).
game_packages=(cmake ninja-build g++ pkg-config libncurses-dev)

# clang and libclang-rt-dev (the default clang's runtimes, libFuzzer among them) build the key
# decoder's fuzz target; ncurses-term has the terminfo entries the compatibility tests run under
# (xterm-16color among them); console-setup-linux has the console fonts the VGA font is made from;
# libsdl2-dev builds zoltari-sdl and libpng-dev its icons; xvfb, xdotool, x11-xkb-utils (setxkbmap)
# and imagemagick (import) run its tests in a real X window; desktop-file-utils checks its desktop entry; emscripten builds the
# web page, chromium (headless) and nodejs/npm (playwright-core) test it, python3 serves it.
packages=(cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libvterm-dev clang libclang-rt-dev clang-format ncurses-term console-setup-linux libsdl2-dev libpng-dev xvfb xdotool x11-xkb-utils imagemagick desktop-file-utils emscripten chromium nodejs npm python3)

# windows: MinGW-w64 cross-compiles zoltari.exe, Wine runs its tests.
packages+=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64)

[ "${1:-}" = game ] && packages=("${game_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  # A Node.js from elsewhere (NodeSource's, say) brings its own npm, which Debian's would fight.
  [ "$p" = npm ] && command -v npm >/dev/null 2>&1 && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "zoltari: please install these packages (Debian names): ${missing[*]}" >&2
  echo "  C++20 compiler, CMake 3.25+, Ninja, pkg-config, ncursesw, GoogleTest, libvterm" >&2
  exit 1
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
    echo "zoltari: missing packages ${missing[*]}; as root, run:" >&2
    echo "  apt-get update && apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
echo "zoltari: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
