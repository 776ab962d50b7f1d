#!/usr/bin/env bash
# Makes the release files in dist/, from scratch each time:
#
#   zoltari-VERSION-linux-x86_64   the terminal game as one static executable (static preset)
#   zoltari_VERSION_amd64.deb      the Debian packages, hardened, their Depends read from the
#   zoltari-sdl_VERSION_amd64.deb    binaries (release preset); lintian --pedantic must be silent
#   zoltari-VERSION-web.zip, ...   the web page's files, where the web build has a zoltari_web_dist
#                                  target: whatever it leaves in build-web/dist/
#   zoltari-VERSION-windows...zip  the Windows build's ZIP, where there is a `windows` preset:
#                                  built, then `cpack -G ZIP` in its build directory, build-windows/
#   zoltari-VERSION.tar.gz         the source: the tracked files as they are in the work tree
#   SHA256SUMS                     over all of them (sha256sum -c SHA256SUMS)
#
# tools/release-test.sh checks the files as a user would run them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs="${ZOLTARI_JOBS:-$(nproc)}"

tools/deps.sh release
dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

say() { echo "release: $*" >&2; }

say "the Debian packages (release preset)"
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs"
version=$(build-release/zoltari --version | sed -n 's/^zoltari //p')
[ -n "$version" ] || { say "build-release/zoltari --version gave no version"; exit 1; }
(cd build-release && cpack -G DEB -B "$work/deb" >/dev/null)
cp "$work"/deb/*.deb "$dist"/
# Any tag at all fails, pedantic ones too; lintian's notice about running as root is not one.
if ! tags=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$dist"/*.deb 2>&1); then
  say "lintian --pedantic:"
  echo "$tags" >&2
  exit 1
fi

say "the static executable (static preset)"
cmake --preset static >/dev/null
cmake --build --preset static -j"$jobs"
static="$dist/zoltari-$version-linux-x86_64"
strip --strip-all --remove-section=.comment -o "$static" build-static/zoltari
if ldd "$static" 2>&1 | grep -q '=>'; then
  say "$static links shared libraries:"
  ldd "$static" >&2
  exit 1
fi

# The web page's release files, when its build makes them.
export NODE_PATH=/usr/share/nodejs # Debian's emscripten finds its node modules there
cmake --preset web >/dev/null
if ninja -C build-web -t targets all | grep -q '^zoltari_web_dist:'; then
  say "the web page's files (zoltari_web_dist)"
  rm -rf build-web/dist
  cmake --build --preset web --target zoltari_web_dist
  cp build-web/dist/* "$dist"/
else
  say "no zoltari_web_dist target in the web build: no web files"
fi

# The Windows ZIP, once the Windows build is there.
if cmake --list-presets 2>/dev/null | grep -q '"windows"'; then
  say "the Windows ZIP (windows preset)"
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j"$jobs"
  (cd build-windows && cpack -G ZIP -B "$work/windows" >/dev/null)
  cp "$work"/windows/*.zip "$dist"/
else
  say "no windows preset: no Windows ZIP"
fi

say "the source tarball"
source="$dist/zoltari-$version.tar.gz"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # The tracked files with their changes in the work tree; git stash create makes no stash.
  tree=$(git stash create)
  git archive --format=tar --prefix="zoltari-$version/" "${tree:-HEAD}" | gzip -9n >"$source"
else
  tar --exclude-vcs --exclude='./build*' --exclude=./dist --exclude=./node_modules \
    --transform "s|^\.|zoltari-$version|" -cf - . | gzip -9n >"$source"
fi

(cd "$dist" && sha256sum -- $(ls | grep -vx SHA256SUMS) >SHA256SUMS)
say "made $dist:"
(cd "$dist" && ls -l --time-style=+ | sed 1d) >&2
