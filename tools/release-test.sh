#!/usr/bin/env bash
# Checks the files tools/release.sh made in dist/ as a user would run them, in Debian roots that
# mmdebstrap makes from the Debian mirror and that are kept, as tarballs, in
# ${XDG_CACHE_HOME:-~/.cache}/zoltari-roots (remade after 30 days); each check unpacks a fresh one.
#
#   the static executable  ldd finds it not dynamic; it shows the whole title screen, cell for cell
#                          and colour for colour as the release build shows it here, in a Debian 11
#                          root, in a root of nothing but itself, a terminfo directory and /dev, and
#                          under a user who is not root, who then plays a game to its score and
#                          keeps it;
#   the .deb files         apt installs them on a fresh bookworm root, where the terminal game
#                          shows the same title and plays a game to its score, and the window's
#                          starts (on SDL's offscreen driver: the root has no display); on Debian 11
#                          apt refuses them, naming the libc6 they need, and installs nothing;
#   SHA256SUMS             verifies and names every file.
#
# Needs root (chroot, mknod, mounts in a namespace of its own), or sudo to become it.
# ZOLTARI_DEBIAN_MIRROR sets the mirror (http://deb.debian.org/debian).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "release-test: needs root (chroot, mounts)" >&2; exit 1; }
  exec sudo --preserve-env=XDG_CACHE_HOME,ZOLTARI_DEBIAN_MIRROR "$0" "$@"
fi
tools/deps.sh release
root=$(pwd)
dist="$root/dist"
shots="$root/build-release/zoltari_screenshot"
reference="$root/build-release/zoltari"
for f in "$shots" "$reference"; do
  [ -x "$f" ] || { echo "release-test: no $f: run tools/release.sh first" >&2; exit 1; }
done
static=$(ls "$dist"/zoltari-*-linux-x86_64)
debs=("$dist"/zoltari_*_amd64.deb "$dist"/zoltari-sdl_*_amd64.deb)

cache="${XDG_CACHE_HOME:-$HOME/.cache}/zoltari-roots"
mirror="${ZOLTARI_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
mkdir -p "$cache/apt-archives"
work=$(mktemp -d)
chmod 755 "$work" # the user who is not root runs the executable from here
trap 'rm -rf --one-file-system "$work"' EXIT

failures=0
ok() { echo "ok    $*"; }
fail() {
  echo "FAIL  $*"
  failures=$((failures + 1))
}

# A fresh root of the suite in $2, from the cached tarball (made when missing or old).
fresh_root() {
  local tar="$cache/$1.tar"
  if [ -z "$(find "$tar" -mtime -30 2>/dev/null)" ]; then
    echo "release-test: making a $1 root with mmdebstrap from $mirror" >&2
    rm -rf "$tar.part"
    mmdebstrap --quiet --format=tar --variant=apt --include=ncurses-base "$1" "$tar.part" "$mirror"
    mv "$tar.part" "$tar"
  fi
  mkdir -p "$2"
  tar -C "$2" -xf "$tar"
  cp /etc/resolv.conf "$2/etc/resolv.conf"
}

# The command line that runs a command in a root with /dev, /proc and apt's download cache
# mounted, in a mount namespace of its own, so nothing stays mounted when it ends: in R.
root_command() {
  local dir=$1
  shift
  R=(unshare --mount --propagation private -- sh -c '
    dir=$1 cache=$2; shift 2
    mount --rbind /dev "$dir/dev" && mount -t proc proc "$dir/proc" &&
      mount --bind "$cache" "$dir/var/cache/apt/archives" && exec chroot "$dir" "$@"'
    sh "$dir" "$cache/apt-archives" "$@")
}
in_root() {
  root_command "$@"
  "${R[@]}"
}

# The screen of a command in an 80 x 25 pseudo-terminal, read by libvterm, as an HTML page of its
# cells: shot NAME KEYS WAIT-FOR COMMAND...
shot() {
  local name=$1 keys=$2 wait=$3
  shift 3
  timeout 90 "$shots" --out "$work/$name.html" --keys "$keys" --wait-for "$wait" --timeout 30 -- "$@" \
    >/dev/null 2>"$work/$name.err"
}
title_wait="- VERSIO 1.00 FINAL -"
score_wait="Yleinen arvosana"
game_keys="Space 1 1 2 Esc Space" # the shop, a ware bought, cracked, Esc: the ending, then the score

# The title as it should be: the release build's, here.
HOME="$work/home" shot reference "" "$title_wait" "$reference" || {
  cat "$work/reference.err" >&2
  exit 1
}

# check-title NAME WHERE COMMAND...: the command shows the reference's title screen.
check_title() {
  local name=$1 where=$2
  shift 2
  if ! shot "$name" "" "$title_wait" "$@"; then
    fail "$where: no title screen"
    sed 's/^/      /' "$work/$name.err"
  elif ! cmp -s "$work/reference.html" "$work/$name.html"; then
    cp "$work/$name.html" "$root/build-release/release-test-$name.html"
    fail "$where: the title screen differs from the release build's (build-release/release-test-$name.html)"
  else
    ok "$where: the complete title screen"
  fi
}

echo "== the static executable, $(basename "$static")"
lddout=$(ldd "$static" 2>&1 || true)
if grep -Eq 'not a dynamic executable|statically linked' <<<"$lddout" && ! grep -q '=>' <<<"$lddout"; then
  ok "ldd: $lddout"
else
  fail "ldd: $lddout"
fi

fresh_root bullseye "$work/bullseye"
bullseye="Debian $(cat "$work/bullseye/etc/debian_version")"
cp "$static" "$work/bullseye/usr/local/bin/zoltari"
root_command "$work/bullseye" /usr/local/bin/zoltari
check_title static-bullseye "a $bullseye root" "${R[@]}"

bare="$work/bare"
mkdir -p "$bare/dev" "$bare/usr/share/terminfo/x"
cp "$static" "$bare/zoltari"
cp -L "$(find /usr/share/terminfo /lib/terminfo -name xterm-256color | head -1)" "$bare/usr/share/terminfo/x/"
mknod -m 666 "$bare/dev/null" c 1 3
mknod -m 666 "$bare/dev/zero" c 1 5
mknod -m 666 "$bare/dev/tty" c 5 0
mknod -m 444 "$bare/dev/urandom" c 1 9
check_title static-bare "a root of $(cd "$bare" && find . -type f -o -type c | sort | tr '\n' ' ')" \
  chroot "$bare" /zoltari

cp "$static" "$work/zoltari"
mkdir -p "$work/nobody"
chown 65534:65534 "$work/nobody"
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
HOME="$work/nobody" check_title static-nobody "user 65534 (not root)" "${as_nobody[@]}" "$work/zoltari"
# The harness gives the game an XDG_DATA_HOME of its own, which this user cannot write: one here.
# Its login name comes from /etc/passwd, as neither LOGNAME nor USER is passed on.
scores="$work/nobody/data/zoltari/scores"
if shot static-nobody-game "$game_keys Space" "$score_wait" "${as_nobody[@]}" \
  env HOME="$work/nobody" XDG_DATA_HOME="$work/nobody/data" "$work/zoltari" --seed=7 &&
  [ "$(stat -c %u "$scores" 2>/dev/null)" = 65534 ] &&
  grep -Eq "^2	[^	]+	$(id -nu 65534)	0	450	0	1	lamer	[^	/]+\.replay$" "$scores"; then
  ok "user 65534 ($(id -nu 65534), not root): a game to its score, kept in its own scores file with its replay"
else
  fail "user 65534 (not root): no game to its score kept"
  sed 's/^/      /' "$work/static-nobody-game.err"
fi

echo "== the Debian packages, $(cd "$dist" && echo zoltari*.deb)"
fresh_root bookworm "$work/bookworm"
bookworm="Debian $(cat "$work/bookworm/etc/debian_version")"
cp "${debs[@]}" "$work/bookworm/tmp/"
if in_root "$work/bookworm" sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq --no-install-recommends /tmp/zoltari_*.deb /tmp/zoltari-sdl_*.deb' \
  >"$work/bookworm-apt.log" 2>&1; then
  ok "$bookworm: apt installs both"
  root_command "$work/bookworm" /usr/games/zoltari
  check_title deb-bookworm "$bookworm: /usr/games/zoltari" "${R[@]}"
  if shot deb-bookworm-game "$game_keys" "$score_wait" "${R[@]}" --seed=7; then
    ok "$bookworm: /usr/games/zoltari plays a game to its score"
  else
    fail "$bookworm: /usr/games/zoltari did not play a game to its score"
    sed 's/^/      /' "$work/deb-bookworm-game.err"
  fi
  set +e
  sdl_out=$(in_root "$work/bookworm" env SDL_VIDEODRIVER=offscreen HOME=/tmp timeout 5 /usr/games/zoltari-sdl 2>&1)
  sdl_rc=$?
  set -e
  # 124: still running when timeout stopped it, the game on its title screen.
  if [ "$sdl_rc" = 124 ] && grep -q "VERSIO 1.00" <<<"$sdl_out"; then
    ok "$bookworm: /usr/games/zoltari-sdl starts and runs"
  else
    fail "$bookworm: /usr/games/zoltari-sdl ended with $sdl_rc: $sdl_out"
  fi
else
  fail "$bookworm: apt did not install them"
  sed 's/^/      /' "$work/bookworm-apt.log"
fi

cp "${debs[@]}" "$work/bullseye/tmp/"
for deb in zoltari zoltari-sdl; do
  if in_root "$work/bullseye" sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends /tmp/${deb}_*.deb" >"$work/bullseye-$deb.log" 2>&1; then
    fail "$bullseye: apt installed $deb"
  elif refusal=$(grep -E "^ *$deb : Depends: libc6 \(>= [0-9.]+\) but 2\.31[^ ]* is to be installed" \
    "$work/bullseye-$deb.log") && ! in_root "$work/bullseye" dpkg -s "$deb" >/dev/null 2>&1; then
    ok "$bullseye: apt refuses $deb:$(sed 's/^ *[^:]*:/ /' <<<"$refusal")"
  else
    fail "$bullseye: apt's message for $deb names no libc6:"
    sed 's/^/      /' "$work/bullseye-$deb.log"
  fi
done

echo "== SHA256SUMS"
listed=$(awk '{print $2}' "$dist/SHA256SUMS" | sort)
present=$(cd "$dist" && ls | grep -vx SHA256SUMS | sort)
if (cd "$dist" && sha256sum --check --strict --quiet SHA256SUMS) && [ "$listed" = "$present" ]; then
  ok "SHA256SUMS verifies $(wc -l <<<"$listed") files, every file of dist/"
else
  fail "SHA256SUMS: listed $(echo $listed), present $(echo $present)"
fi

echo "== the files"
(cd "$dist" && ls -l --time-style=+ | sed 1d | awk '{printf "      %9d  %s\n", $5, $6}')
[ "$failures" -eq 0 ] || { echo "release-test: $failures checks failed" >&2; exit 1; }
echo "release-test: every check passed"
