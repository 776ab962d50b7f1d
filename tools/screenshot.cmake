# zoltari_screenshot: the screen of a program in a pseudo-terminal as an HTML page, from the same
# libvterm cells the end-to-end tests read. tools/screenshot.sh turns the page into a PNG.
add_executable(zoltari_screenshot tools/screenshot.cpp)
target_link_libraries(zoltari_screenshot PRIVATE zoltari_pty_harness zoltari_warnings)

# Rows erased in white on blue, once in the 16 basic colours and once in the 256-colour stand-ins
# the game picks under xterm-256color: both must come out as 80 cells of VGA white on VGA blue,
# the blank ones after the text included.
add_test(NAME screenshot_row_colours
  COMMAND sh -c [=[
    set -e
    page=$(mktemp)
    trap 'rm -f "$page"' EXIT
    rows='\033[44;97mbasic\033[K\r\n\033[38;5;231;48;5;19mcube\033[K\r\n\033[0mDONE'
    "$0" --out "$page" --wait-for DONE -- sh -c "printf '$rows'; sleep 5" >/dev/null
    class=$(grep -o '\.c[0-9]*{--f:#ffffff;--b:#0000aa}' "$page" | sed 's/^\.//; s/{.*//')
    [ -n "$class" ] || { echo "no cell is VGA white on VGA blue"; exit 1; }
    for row in 1 2; do
      line=$(sed -n '/<div id="s">/,$p' "$page" | sed -n "$((row + 1))p")
      n=$(printf '%s' "$line" | grep -o "<i class=\"$class[\" ]" | wc -l)
      [ "$n" -eq 80 ] || { echo "row $row: $n of 80 cells white on blue"; exit 1; }
    done
  ]=] $<TARGET_FILE:zoltari_screenshot>)
set_tests_properties(screenshot_row_colours PROPERTIES TIMEOUT 30)
