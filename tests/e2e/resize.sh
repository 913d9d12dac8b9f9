#!/usr/bin/env bash
# End-to-end run of the main window's sizes under a window manager (openbox): it opens at its
# first size, a larger window shows more of a long line (the day text takes the room, the buttons
# keep by the bottom edge), and the window cannot be made smaller than it opened. Screenshots
# in tests/e2e/shots/resize/.
#   tests/e2e/resize.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_script resize "$@"

noon='@1994-12-07 12:00:00'
days=$work/days
write_fixture_days "$days"
# A word of the day far longer than the text area is wide.
long='Sanansa mittainen mies, joka puhuu pitkään ja polveilevasti kaikesta mitä on nähnyt ja kuullut ja lukenut.'
day_file "$days/ALMIKO.SAN" '\n' " 07.12.0000  $long"

# Counts the pixels of a strip of the window's client area (x, y, width, height) that are not
# white (letters on the text area's white, or the window's grey).
not_white() {
    local window=$1 x=$2 y=$3 w=$4 h=$5 ox oy
    read -r ox oy < <(timeout 5 xwininfo -id "$window" |
        awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x, y }')
    timeout 10 import -window root -crop "${w}x${h}+$((ox + x))+$((oy + y))" +repage -strip \
        "$work/strip.png"
    convert "$work/strip.png" -fill black +opaque white -format '%[fx:int(w*h*(1-mean)+0.5)]' info:
}

step "the window opens at its first size"
start_almiko "$days" "$noon"
read -r w h < <(client_size "$main")
[ "$w $h" = "614 430" ] || fail "the client area is ${w}x$h, not 614x430"
shot "$main" "$shots/first-size.png"
read_day_text "$work/shown"
grep -q "Sanansa mittainen" "$work/shown" || fail "the long line is not on show"

step "made larger, the day text shows more of the long line"
timeout 5 xdotool windowsize "$main" 1000 600
larger() { [ "$(client_size "$main")" = "1000 600" ]; }
wait_until 5 "the window to be 1000x600" larger
# Right of where the text area ended at the first size, the text area now stands: white below
# the last line, and the long line shows its letters there, once the window has drawn itself
# at its new size.
drawn_larger() {
    [ "$(not_white "$main" 610 400 350 80)" -eq 0 ] && [ "$(not_white "$main" 610 70 350 310)" -gt 100 ]
}
wait_until 5 "the day text to be drawn across the larger window" drawn_larger
shot "$main" "$shots/larger.png"
empty=$(not_white "$main" 610 400 350 80)
[ "$empty" -eq 0 ] || fail "right of the first size's edge is not the day text's white ($empty pixels)"
letters=$(not_white "$main" 610 70 350 310)
[ "$letters" -gt 100 ] || fail "no letters show right of the first size's edge ($letters pixels)"
# The buttons moved down with the bottom edge: the Apua button answers where it stands now.
click "$main" $((558 + 386)) $((352 + menu_bar + 16 + 170))
help=$(wait_focus "Almiko – ohje")
keys Escape
wait_focus Almiko >/dev/null

step "the window cannot be made smaller than it opened"
timeout 5 xdotool windowsize "$main" 300 200
smallest() { [ "$(client_size "$main")" = "614 430" ]; }
wait_until 5 "the window to stop at its first size" smallest
shot "$main" "$shots/smallest.png"
stop_almiko

echo "e2e: all steps passed in $((SECONDS - started)) s; screenshots in tests/e2e/shots/resize/"
