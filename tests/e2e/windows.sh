#!/usr/bin/env bash
# End-to-end runs of the program's windows under a window manager (openbox), as a person meets
# them: where the main window's frame lands, both scroll bars of the day text, the dialogs and
# boxes as dialog windows of the main window (their type, owner and legacy title), a box that
# is minimised, the focus after the error box of an editor that cannot start, Enter held down
# in the edit-files dialog, Space let go on a button, Enter in the main window, and the windows at scale 2 on a 192-dpi screen (Xft.dpi) and at
# scale 1 when ALMIKO_SCALE says so. Screenshots in tests/e2e/shots/windows/.
#   tests/e2e/windows.sh BUILD_DIR
if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$(cd "$(dirname "$0")" && pwd)/shots/windows"
# Large enough for the main window at scale 2.
screen_w=2048
screen_h=1536
e2e_setup "${screen_w}x${screen_h}x24"
rm -f "$shots"/*.png

noon='@1994-12-07 12:00:00'
days=$work/days
write_fixture_days "$days"
empty=$work/empty
mkdir -p "$empty"
editor_log=$work/editor.log
cat >"$work/editor" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$editor_log"
EOF
chmod +x "$work/editor"
: >"$editor_log"
use_editor() {
    printf '[Editori]\nEditori=%s\n' "$1" >"$work/config/almiko.ini"
}

# An X property of a window as xprop prints it, without the name.
property() {
    timeout 5 xprop -id "$1" "$2" | sed -n 's/^[^=:]*[=:] *//p'
}
# The window's WM_STATE (Normal, Iconic) and whether it is on screen.
wm_state() {
    timeout 5 xprop -id "$1" WM_STATE | sed -n 's/.*window state: *//p'
}
viewable() {
    timeout 5 xwininfo -id "$1" | grep -q 'Map State: IsViewable'
}
both_shown() {
    [ "$(wm_state "$1")" = Normal ] && [ "$(wm_state "$2")" = Normal ] && viewable "$1" &&
        viewable "$2"
}
# The mean brightness (0 black to 1 white) of a rectangle of a window's client area.
brightness() {
    local window=$1 x=$2 y=$3 w=$4 h=$5 left top
    read -r left top < <(timeout 5 xwininfo -id "$window" |
        awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x, y }')
    timeout 10 import -window root -crop "${w}x${h}+$((left + x))+$((top + y))" +repage \
        -colorspace Gray -format '%[fx:mean]' info:
}
# Fails unless the main window's frame stands where the program places it on this screen, at
# the scale given: left = (desktop right - 622) / 2, top = (desktop bottom - 442) / 2 in the
# program's own pixels.
check_frame_place() {
    local scale=$1 x y w h
    read -r x y w h < <(frame_box "$main")
    local want_x=$(((screen_w / scale - 622) / 2 * scale))
    local want_y=$(((screen_h / scale - 442) / 2 * scale))
    [ "$x $y" = "$want_x $want_y" ] ||
        fail "the frame's outer corner is at $x,$y, not $want_x,$want_y (frame $(property "$main" _NET_FRAME_EXTENTS))"
    echo "e2e:   frame at $x,$y, ${w}x$h outer, extents $(property "$main" _NET_FRAME_EXTENTS)"
}
# Fails unless the dialog or box is a dialog window of the main window, with that legacy title.
check_dialog_window() {
    local window=$1 title=$2
    [ "$(property "$window" _NET_WM_WINDOW_TYPE)" = _NET_WM_WINDOW_TYPE_DIALOG ] ||
        fail "\"$title\" is of the type \"$(property "$window" _NET_WM_WINDOW_TYPE)\""
    [ "$(property "$window" WM_TRANSIENT_FOR)" = "window id # $(printf '0x%x' "$main")" ] ||
        fail "\"$title\" is transient for \"$(property "$window" WM_TRANSIENT_FOR)\", not the main window"
    # openbox notes the type it read when it framed the window: our description came in time.
    [ "$(property "$window" _OB_APP_TYPE)" = '"dialog"' ] ||
        fail "openbox framed \"$title\" as \"$(property "$window" _OB_APP_TYPE)\""
    [ "$(timeout 5 xprop -id "$window" WM_NAME)" = "WM_NAME(STRING) = \"$title\"" ] ||
        fail "the legacy title of \"$title\" reads $(timeout 5 xprop -id "$window" WM_NAME)"
}

# =====================================================================================
step "scale 1: the client area, and the frame where the program places it"
use_editor "$work/editor"
start_almiko "$empty" "$noon"
read -r w h < <(client_size "$main")
[ "$w $h" = "614 430" ] || fail "the client area is ${w}x$h, not 614x430"
check_frame_place 1

step "an all but empty day text shows both scroll bars"
shot "$main" "$shots/main-empty.png"
# The text area is at 16,40 below the 25-pixel menu bar, 584 x 268; its bars run along its
# right and bottom edges, where an empty text would be white.
vertical=$(brightness "$main" 586 120 8 120)
horizontal=$(brightness "$main" 100 318 200 8)
awk -v v="$vertical" -v h="$horizontal" 'BEGIN { exit !(v < 0.95 && h < 0.95) }' ||
    fail "no scroll bar: the right edge's brightness is $vertical, the bottom edge's $horizontal"
stop_almiko

step "the dialogs and boxes are dialog windows of the main window"
start_almiko "$days" "$noon"
shot "$main" "$shots/main-window.png"
click "$main" "$button_muuta" "$button_y"
dialog=$(wait_focus "Muuta tiedostoa")
check_dialog_window "$dialog" "Muuta tiedostoa"
shot "$dialog" "$shots/edit-files.png"
keys Escape
wait_focus Almiko >/dev/null
click "$main" "$button_nayta" "$button_y"
box=$(wait_focus "Näytä päivä")
check_dialog_window "$box" "Näytä päivä"
shot "$box" "$shots/input-box.png"
echo "e2e:   the input box's actions: $(property "$box" _NET_WM_ALLOWED_ACTIONS)"

step "minimising the input box leaves the main window on screen"
# openbox offers minimise all the same, and would take the main window down with its transient.
timeout 3 xdotool windowminimize --sync "$box" || true
wait_until 5 "the main window and the box on screen" both_shown "$main" "$box"
keys Escape
wait_focus Almiko >/dev/null

step "a message box is a dialog window of the main window"
click "$main" "$button_etsi" "$button_y"
wait_focus "Etsintä" >/dev/null
replace_input "jo"
keys Return
message=$(wait_focus "Virhe?")
check_dialog_window "$message" "Virhe?"
shot "$message" "$shots/message.png"
keys Return
wait_focus Almiko >/dev/null
stop_almiko

step "after the error box of an editor that cannot start, the keyboard is the main window's"
use_editor "$work/no-such-editor"
start_almiko "$days" "$noon"
click "$main" "$button_muuta" "$button_y"
wait_focus "Muuta tiedostoa" >/dev/null
keys Return # Muuta, the default button
wait_focus Virhe >/dev/null
keys Return
wait_focus Almiko >/dev/null
menu e p # Alt+E, Etsi Päiväys
wait_focus "Näytä päivä" >/dev/null
keys Escape
wait_focus Almiko >/dev/null
stop_almiko

step "Enter held down in the edit-files dialog starts the editor once"
use_editor "$work/editor"
start_almiko "$days" "$noon"
click "$main" "$button_muuta" "$button_y"
wait_focus "Muuta tiedostoa" >/dev/null
# As a person holds the key: the server repeats it meanwhile.
timeout 5 xdotool keydown Return
sleep 1.5
timeout 5 xdotool keyup Return
editor_started() { [ "$(wc -l <"$editor_log")" -ge 1 ]; }
wait_until 5 "the editor to start" editor_started
wait_focus Almiko >/dev/null
[ "$(wc -l <"$editor_log")" -eq 1 ] ||
    fail "the editor was started $(wc -l <"$editor_log") times: $(tr '\n' ' ' <"$editor_log")"

step "Space presses the focused button (Muuta again) when it is let go"
timeout 5 xdotool keydown space
sleep 1
focus_is Almiko || fail "Space pressed the button before it was let go: \"$(focused_name)\" opened"
timeout 5 xdotool keyup space
wait_focus "Muuta tiedostoa" >/dev/null
keys Escape
wait_focus Almiko >/dev/null

step "Enter in the main window leaves the focus on the button: Space presses it (Etsi)"
click "$main" "$button_etsi" "$button_y"
wait_focus "Etsintä" >/dev/null
keys Escape
wait_focus Almiko >/dev/null
keys Return Return KP_Enter
keys space
wait_focus "Etsintä" >/dev/null
keys Escape
wait_focus Almiko >/dev/null
stop_almiko

# =====================================================================================
step "scale 2 on a 192-dpi screen (Xft.dpi): twice the size, laid out as at scale 1"
timeout 5 xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t192\n'
start_almiko "$days" "$noon"
read -r w h < <(client_size "$main")
[ "$w $h" = "1228 860" ] || fail "the client area at scale 2 is ${w}x$h, not 1228x860"
check_frame_place 2
shot "$main" "$shots/main-window-scale2.png"
click "$main" $((2 * button_muuta)) $((2 * button_y))
dialog=$(wait_focus "Muuta tiedostoa")
read -r w h < <(client_size "$dialog")
echo "e2e:   the edit-files dialog at scale 2 is ${w}x$h"
shot "$dialog" "$shots/edit-files-scale2.png"
keys Escape
wait_focus Almiko >/dev/null
click "$main" $((2 * button_nayta)) $((2 * button_y))
box=$(wait_focus "Näytä päivä")
shot "$box" "$shots/input-box-scale2.png"
keys Escape
wait_focus Almiko >/dev/null
stop_almiko

step "ALMIKO_SCALE decides over Xft.dpi"
almiko_env=(ALMIKO_SCALE=1)
start_almiko "$days" "$noon"
read -r w h < <(client_size "$main")
[ "$w $h" = "614 430" ] || fail "with ALMIKO_SCALE=1 the client area is ${w}x$h, not 614x430"
stop_almiko
almiko_env=()

echo "e2e windows: all steps passed in $((SECONDS - started)) s; screenshots in tests/e2e/shots/windows/"
