#!/usr/bin/env bash
# Builds zoltari.exe and Wine's floor (windows preset), the terminal build and the Windows
# figures' runner (test preset), makes the bench's own Wine prefix once, and prints the figures
# (bench/windows_bench.cpp). bench/windows.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh >&2
cmake --preset windows >/dev/null
cmake --build --preset windows >&2
cmake --preset test >/dev/null
cmake --build --preset test --target zoltari_windows_bench >&2
prefix=$PWD/build-test/bench-wineprefix
if [ ! -f "$prefix/system.reg" ]; then
  WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= wine wineboot --init >&2
  WINEPREFIX=$prefix wineserver -w
fi
exec build-test/zoltari_windows_bench "$@"
