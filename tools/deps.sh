#!/usr/bin/env bash
# Installs what the build needs when it is missing: apt-get on Debian and Ubuntu (through sudo
# when not root); elsewhere a message naming the packages.
set -euo pipefail

# clang and libclang-rt-dev (the default clang's runtimes, libFuzzer among them) build the key
# decoder's fuzz target; ncurses-term has the terminfo entries the compatibility tests run under
# (xterm-16color among them); console-setup-linux has the console fonts the VGA font is made from;
# emscripten builds the web page, chromium (headless) and nodejs/npm (playwright-core) test it.
packages=(cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libvterm-dev clang libclang-rt-dev ncurses-term console-setup-linux emscripten chromium nodejs npm)

missing=()
for p in "${packages[@]}"; do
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
    echo "zoltari: missing packages ${missing[*]}; run as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
echo "zoltari: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
