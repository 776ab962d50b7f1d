#!/usr/bin/env bash
# Builds the game, its baseline and the benchmark, then runs every figure in one go and prints
# the table (markdown). A full run takes about eleven minutes, most of it the tick probes' ten;
# --quick takes seconds.
#
#   bench/run.sh [--quick]
#
# It builds with the test preset into build-test/ (release, as a player builds the game, with the
# pty harness the benchmark reads the screen with). BUILD_DIR=dir builds into dir instead (a plain
# Release configure when dir has none yet), e.g. to keep a build of one's own.
# valgrind (for the instruction count) is optional: without it that figure is skipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/deps.sh
targets=(zoltari zoltari_baseline zoltari_tick_probe zoltari_tick_probe_baseline zoltari_scripted_play zoltari_bench)
if [ -n "${BUILD_DIR:-}" ]; then
  [ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S "$root" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
  cmake --build "$BUILD_DIR" --target "${targets[@]}" >&2
  dir=$BUILD_DIR
else
  cmake --preset test >&2
  cmake --build --preset test --target "${targets[@]}" >&2
  dir=$root/build-test
fi
exec "$dir/zoltari_bench" "$@"
