#!/usr/bin/env bash
# Takes a PNG screenshot of a program in an 80 x 25 terminal: zoltari_screenshot reads the cells
# through libvterm and writes them as HTML, headless Chromium paints that page.
#
#   tools/screenshot.sh OUT.png [--keep-html] [--keys "Space 1 1"] [--wait-for TEXT] [--timeout SECONDS]
#                       [-- COMMAND ARG...]
#
# Without a command it shoots build-test/zoltari (or $ZOLTARI_BUILD_DIR/zoltari), building what it
# needs first. --keep-html leaves the page next to the picture as OUT.html.
set -euo pipefail

usage() {
  echo "usage: tools/screenshot.sh OUT.png [--keep-html] [--keys KEYS] [--wait-for TEXT]" \
    "[--timeout SECONDS] [-- COMMAND ARG...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
case "$1" in -*) usage ;; esac
out=$(realpath -m "$1")
shift
keep_html=0
opts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --keep-html) keep_html=1; shift ;;
    --) shift; break ;;
    --keys | --wait-for | --timeout)
      [ $# -ge 2 ] || usage
      opts+=("$1" "$2"); shift 2 ;;
    *) usage ;;
  esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
browser=$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)
if [ -z "$browser" ]; then
  echo "screenshot: needs Chromium (Debian: apt-get install chromium fonts-dejavu-core)" >&2
  exit 1
fi

# The game and the tool come from the test preset's build (build-test/, release, with the pty
# harness the tool is made of), or from $ZOLTARI_BUILD_DIR (a release build with the tests is
# configured there when it has none yet).
if [ -n "${ZOLTARI_BUILD_DIR:-}" ]; then
  build=$(realpath -m "$ZOLTARI_BUILD_DIR")
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZOLTARI_TESTS=ON -DZOLTARI_E2E=ON >/dev/null
else
  build="$root/build-test"
  (cd "$root" && cmake --preset test >/dev/null)
fi
targets=(zoltari_screenshot)
if [ $# -eq 0 ]; then
  targets+=(zoltari)
  set -- "$build/zoltari"
fi
cmake --build "$build" --target "${targets[@]}" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page="$work/screen.html"
size=$("$build/zoltari_screenshot" --out "$page" "${opts[@]}" -- "$@")
width=${size%x*}
height=${size#*x}

flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
  --disable-sync --hide-scrollbars --force-device-scale-factor=1 "--user-data-dir=$work/profile"
  "--screenshot=$out" "--window-size=$width,$height")
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
rm -f "$out"
if ! "$browser" "${flags[@]}" "file://$page" >"$work/browser.log" 2>&1 || [ ! -s "$out" ]; then
  tail -n 20 "$work/browser.log" >&2
  echo "screenshot: Chromium made no picture" >&2
  exit 1
fi
[ "$keep_html" -eq 1 ] && cp "$page" "${out%.png}.html"
echo "$out (${width}x${height})"
