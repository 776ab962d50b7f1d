#!/usr/bin/env bash
# Configures and builds the tree once for every combination of optional parts left out
# (ZOLTARI_WITHOUT), once with the console fonts really missing, with the tests off and on and
# with the end-to-end tests off, each row in a directory of its own. A row passes when the
# configure and the build (every default target) succeed, each part left out is named by one
# status line and a part that is there by none, and the programs a part brings are built exactly
# when it is there. Prints a table of the rows; exits 1 when any row fails.
#
#   tools/configure-test.sh [-jN] [--keep] [--only REGEX]
#     -jN       build jobs in all (default: every core)
#     --keep    leaves the build directories behind
#     --only    runs only the rows whose names match REGEX (grep -E)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: tools/configure-test.sh [-jN] [--keep] [--only REGEX]" >&2
  exit 2
}
total_jobs=$(nproc)
keep=0
only=
while [ $# -gt 0 ]; do
  case "$1" in
    -j[1-9]*) total_jobs=${1#-j} ;;
    --keep) keep=1 ;;
    --only)
      [ $# -ge 2 ] || usage
      only=$2
      shift ;;
    *) usage ;;
  esac
  shift
done
case "$total_jobs" in *[!0-9]*) usage ;; esac

parts=(gtest vterm fonts sdl2 x11)
# How a status line names each part (case aside); a line is about the part it names first.
declare -A name_of=([gtest]='googletest|gtest' [vterm]='libvterm|vterm' [fonts]='console fonts|consolefonts|vga font'
  [sdl2]='sdl2' [x11]='x11')
# CMake's own status lines, which are not ours to count (a package found, a compiler checked).
cmake_own='^-- +(Found|Checking for|Looking for|Performing|Detecting|Check for|Could NOT find|Configuring|Generating|Build files|The [A-Z]+ compiler)'
# What leaving a part out takes away: GoogleTest takes the tests (ZOLTARI_TESTS is AUTO).
declare -A takes=([gtest]=tests [vterm]=vterm [fonts]=fonts [sdl2]=sdl2 [x11]=x11)
# The programs and what each needs, beside the game itself which needs nothing optional. "tests"
# and "e2e" are ZOLTARI_TESTS and ZOLTARI_E2E.
programs=(
  "zoltari:"
  "zoltari_tests:tests"
  "zoltari_e2e_tests:tests vterm e2e"
  "zoltari_wine_tests:tests vterm e2e"
  "zoltari_windows_keys_tests:tests"
  "zoltari_frame_tests:tests vterm"
  "zoltari_screenshot:vterm"
  "zoltari_bench:vterm"
  "zoltari-sdl:fonts sdl2"
  "zoltari_sdl_tests:tests fonts sdl2"
  "zoltari_sdl_x11_tests:tests fonts sdl2 x11"
)

# The rows: name, cmake arguments, the parts left out, the options turned off. Those with the
# tests first: they take longest.
rows=()
for gtest in 0 1; do
  for mask in $(seq 0 15); do
    left=()
    [ "$gtest" -eq 1 ] && left+=(gtest)
    for i in 0 1 2 3; do
      (((mask >> i) & 1)) && left+=("${parts[i + 1]}")
    done
    list=$(IFS=';'; echo "${left[*]}")
    rows+=("without ${list:-nothing}|-DZOLTARI_WITHOUT=$list|${left[*]}|")
  done
done
rows+=("fonts dir missing|-DZOLTARI_CONSOLE_FONTS_DIR=/nonexistent|fonts|")
rows+=("tests off|-DZOLTARI_TESTS=OFF||tests")
rows+=("tests on|-DZOLTARI_TESTS=ON||")
rows+=("e2e off, vterm there|-DZOLTARI_E2E=OFF||e2e")
if [ -n "$only" ]; then
  chosen=()
  for row in "${rows[@]}"; do grep -qE -- "$only" <<<"${row%%|*}" && chosen+=("$row"); done
  rows=("${chosen[@]}")
  [ ${#rows[@]} -gt 0 ] || { echo "configure test: no row matches $only" >&2; exit 2; }
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zoltari-configure-test.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$keep" -eq 0 ]; then rm -rf "$work"; else echo "build directories kept in $work" >&2; fi
}
trap cleanup EXIT

# Our status lines, each with the part it names first ("?" for none): a line that names a part
# says what leaving it out leaves out.
left_out_lines() { # CONFIGURE_LOG
  grep -E '^-- ' "$1" | grep -vE "$cmake_own" | awk -v names="$(for p in "${parts[@]}"; do
    printf '%s=%s\n' "$p" "${name_of[$p]}"
  done)" '
    BEGIN { n = split(names, entries, "\n"); for (i = 1; i <= n; i++) { split(entries[i], kv, "="); re[kv[1]] = kv[2] } }
    { line = tolower($0); best = "?"; at = 0
      for (p in re) if (match(line, re[p]) && (at == 0 || RSTART < at)) { at = RSTART; best = p }
      print best "\t" substr($0, 4) }'
}

# Configures and builds one row in DIR, then writes DIR/verdict.
run_row() { # DIR PER_ROW_JOBS ARGS PARTS_OUT OPTIONS_OFF HOST_MISSING
  local dir=$1 per=$2 args=$3 out="$4 $6" off=$5 start problems=() p
  start=$(date +%s)
  # shellcheck disable=SC2086 # the arguments hold no spaces
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE= -DZOLTARI_WERROR=ON $args >"$dir.configure.log" 2>&1 ||
    problems+=("configure failed")
  if [ ${#problems[@]} -eq 0 ] && ! cmake --build "$dir" -j"$per" >"$dir.build.log" 2>&1; then
    problems+=("build failed")
  fi

  # What is gone: the options turned off and what each part left out takes away.
  local -A gone=()
  for p in $off; do gone[$p]=1; done
  for p in $out; do gone[${takes[$p]}]=1; done
  local -A named=()
  if [ -f "$dir.configure.log" ]; then
    while IFS=$'\t' read -r p _; do named[$p]=$((${named[$p]:-0} + 1)); done < <(left_out_lines "$dir.configure.log")
  fi
  for p in "${parts[@]}"; do
    local count=${named[$p]:-0}
    if [[ " $out " != *" $p "* ]]; then
      [ "$count" -eq 0 ] || problems+=("$p is there but a status line leaves it out")
      continue
    fi
    # Its line is owed when some program would be built but for this part.
    local owed=0 entry needs n missing
    for entry in "${programs[@]}"; do
      needs=${entry#*:}
      [[ " $needs " == *" ${takes[$p]} "* ]] || continue
      missing=0
      for n in $needs; do [ "$n" = "${takes[$p]}" ] || [ -z "${gone[$n]:-}" ] || missing=1; done
      [ "$missing" -eq 0 ] && owed=1
    done
    if [ "$count" -gt 1 ]; then
      problems+=("$p is left out by $count status lines")
    elif [ "$count" -eq 0 ] && [ "$owed" -eq 1 ]; then
      problems+=("no status line says what leaving out $p leaves out")
    fi
  done

  # The programs: built exactly when all they need is there.
  if [[ "${problems[*]}" != *failed* ]]; then
    local entry prog needs n want
    for entry in "${programs[@]}"; do
      prog=${entry%%:*}
      needs=${entry#*:}
      want=1
      for n in $needs; do [ -z "${gone[$n]:-}" ] || want=0; done
      if [ "$want" -eq 1 ] && [ ! -x "$dir/$prog" ]; then problems+=("$prog not built"); fi
      if [ "$want" -eq 0 ] && [ -e "$dir/$prog" ]; then problems+=("$prog built all the same"); fi
    done
  fi

  {
    echo "$(($(date +%s) - start))"
    if [ ${#problems[@]} -eq 0 ]; then echo ok; else
      local said="FAIL: ${problems[0]}" problem
      for problem in "${problems[@]:1}"; do said+="; $problem"; done
      echo "$said"
    fi
  } >"$dir.verdict"
  [ "$keep" -eq 1 ] || rm -rf "$dir"
}

echo "configure test: ${#rows[@]} rows, $total_jobs build jobs, in $work" >&2
began=$(date +%s)

# A configure with nothing left out says what this machine lacks: those parts count as left out
# in every row.
cmake -S "$root" -B "$work/probe" -G Ninja -DZOLTARI_WITHOUT= >"$work/probe.log" 2>&1 || true
host_missing=$(left_out_lines "$work/probe.log" | cut -f1 | grep -v '?' | sort -u | tr '\n' ' ' || true)
rm -rf "$work/probe"
[ -z "$host_missing" ] || echo "configure test: this machine lacks $host_missing" >&2

# A few rows at once, each with its share of the jobs: one build alone leaves cores idle in its
# configure and its links.
at_once=$(((total_jobs + 2) / 3))
per_row=$(((total_jobs + at_once - 1) / at_once))
for i in "${!rows[@]}"; do
  IFS='|' read -r _ args out off <<<"${rows[i]}"
  while [ "$(jobs -pr | wc -l)" -ge "$at_once" ]; do wait -n || true; done
  run_row "$work/row$i" "$per_row" "$args" "$out" "$off" "$host_missing" &
  pids+=($!)
done
wait
pids=()

failed=0
printf '| %-36s | %-6s | %s\n' "row" "time" "result; what the status lines leave out"
printf '|%s|%s|%s\n' "$(printf -- '-%.0s' {1..38})" "--------" "----"
for i in "${!rows[@]}"; do
  IFS='|' read -r name _ _ _ <<<"${rows[i]}"
  dir="$work/row$i"
  if [ -f "$dir.verdict" ]; then
    { read -r seconds; read -r verdict; } <"$dir.verdict"
  else
    seconds='?'
    verdict="FAIL: no verdict"
  fi
  [ "$verdict" = ok ] || failed=$((failed + 1))
  lines=
  while IFS=$'\t' read -r _ line; do lines+="${lines:+ / }$line"; done < <(left_out_lines "$dir.configure.log" 2>/dev/null)
  printf '| %-36s | %5ss | %s%s\n' "$name" "$seconds" "$verdict" "${lines:+; $lines}"
done
for i in "${!rows[@]}"; do
  dir="$work/row$i"
  if [ -f "$dir.verdict" ] && [ "$(sed -n 2p "$dir.verdict")" != ok ]; then
    IFS='|' read -r name args _ _ <<<"${rows[i]}"
    echo
    echo "== $name ($args)"
    if grep -q 'configure failed' "$dir.verdict"; then
      tail -n 15 "$dir.configure.log"
    elif grep -q 'build failed' "$dir.verdict"; then
      grep -E 'error|FAILED' "$dir.build.log" | head -n 15
    fi
  fi
done
echo
echo "configure test: $((${#rows[@]} - failed)) of ${#rows[@]} rows passed in $(($(date +%s) - began)) s"
[ "$failed" -eq 0 ]
