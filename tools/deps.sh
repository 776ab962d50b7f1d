#!/usr/bin/env bash
# Installs what a build needs when it is missing: apt-get on Debian and Ubuntu (through sudo
# when not root); elsewhere a message naming the packages.
#
#   tools/deps.sh [SET ...]   the sets named, `test` when none is:
#     game      the terminal game alone (tools/play.sh)
#     window    the game in an SDL2 window (zoltari-sdl)
#     web       the web page with emscripten (tools/web.sh)
#     windows   the Windows build, cross-compiled with MinGW-w64 and run under Wine
#     test      everything the test command needs: every front end and every test (tools/test.sh)
#     release   what tools/release.sh needs to make every file of dist/ and to check them
set -euo pipefail

# A C++20 compiler, CMake, Ninja and ncurses (for terminfo; its static libtinfo.a too).
game=(cmake ninja-build g++ pkg-config libncurses-dev)
# SDL2 and libpng (its icons); console-setup-linux has the console fonts the VGA font is made from.
window=("${game[@]}" libsdl2-dev libpng-dev console-setup-linux)
web=(cmake ninja-build g++ emscripten console-setup-linux libpng-dev python3)
windows=(cmake ninja-build g++ console-setup-linux libpng-dev g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64)
# clang and libclang-rt-dev (the default clang's runtimes, libFuzzer among them) build the key
# decoder's fuzz target; ncurses-term has the terminfo entries the compatibility tests run under
# (xterm-16color among them); xvfb, xdotool, x11-xkb-utils (setxkbmap), imagemagick (import) and
# openbox (a window manager) run the window's tests in a real X window; desktop-file-utils checks
# its desktop entry; chromium (headless) and nodejs/npm (playwright-core) test the page; gettext
# checks the texts; dpkg-dev (dpkg-shlibdeps) and file give the packages' dependencies; dbus-x11
# (dbus-launch) lets the window's test show that no D-Bus process outlives the game.
test=("${window[@]}" "${web[@]}" "${windows[@]}" libgtest-dev libvterm-dev clang libclang-rt-dev
  clang-format ncurses-term xvfb xdotool x11-xkb-utils imagemagick openbox desktop-file-utils
  chromium nodejs npm gettext dpkg-dev file dbus-x11)
# The packages' tools and lintian; mmdebstrap makes the Debian roots the files are checked in and
# mount mounts /dev and /proc there, libvterm-dev builds the harness that reads the game's screen
# there, git makes the source tarball.
release=("${window[@]}" "${web[@]}" "${windows[@]}" dpkg-dev file lintian mmdebstrap mount libvterm-dev
  git xz-utils)

sets=("$@")
[ ${#sets[@]} -eq 0 ] && sets=(test)
packages=()
for s in "${sets[@]}"; do
  case "$s" in
    game | window | web | windows | test | release) ;;
    *) echo "deps.sh: no such set: $s (game, window, web, windows, test, release)" >&2; exit 2 ;;
  esac
  declare -n set_ref="$s"
  packages+=("${set_ref[@]}")
  unset -n set_ref
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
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
# Not quiet: apt lists what it installs and its size before it starts, then shows its progress.
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
