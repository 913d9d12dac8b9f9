#!/usr/bin/env bash
# End-to-end runs of the built desktop program, used as a person would use it: on a private Xvfb
# display with a window manager (openbox), at a fixed fake date and time (libfaketime), in a
# folder of day files. The script clicks and types with xdotool and reads back what the window
# shows: the day text through the X selection (Ctrl+A in the text area), compared with what
# almiko-cli --raw gives for the same date and key; the input field by selecting it with the
# mouse; dialogs by the titles of the windows that take the focus. It saves screenshots of the
# main window, the input box, the edit-files dialog, the world clock, the help and the closing
# question in tests/e2e/shots/.
#   tests/e2e/run.sh BUILD_DIR [--readme-shot]
# --readme-shot also writes docs/almiko.png: the main window, frame included, on the sample day
# files.
usage() {
    echo "usage: $0 BUILD_DIR [--readme-shot]" >&2
    exit 2
}
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    usage
fi
readme_shot=false
if [ $# -eq 2 ]; then
    [ "$2" = --readme-shot ] || usage
    readme_shot=true
fi

source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$(cd "$(dirname "$0")" && pwd)/shots"

# =====================================================================================
e2e_setup
rm -f "$shots"/*.png

# The stand-in editor records its folder and arguments, one start a line.
editor_log=$work/editor.log
cat >"$work/editor" <<EOF
#!/bin/sh
printf '%s|%s\n' "\$PWD" "\$*" >>"$editor_log"
EOF
chmod +x "$work/editor"
: >"$editor_log"
printf '[Editori]\nEditori=%s\n' "$work/editor" >"$work/config/almiko.ini"

days=$work/days
write_fixture_days "$days"
noon='@1994-12-07 12:00:00' # a Wednesday
expected_view "$work/today" "$days" "$noon" today
expected_view "$work/day2412" "$days" "$noon" day 24,12
expected_view "$work/joulu" "$days" "$noon" search joulu
expected_view "$work/sakari" "$days" "$noon" search sakari

# =====================================================================================
step "start: the main window shows today's view"
start_almiko "$days" "$noon"
[ "$(timeout 5 xdotool getwindowname "$main")" = Almiko ] || fail "the main window's title is not Almiko"
read -r main_w main_h < <(client_size "$main")
[ "$main_w $main_h" = "614 430" ] ||
    fail "the main window's client area is ${main_w}x${main_h}, not 614x430 (622x458 with the frame)"
check_day_text "$work/today" "today's view (07.12.1994)"
shot "$main" "$shots/main-window.png"

step "Show date: the input box proposes today's date key"
click "$main" "$button_nayta" "$button_y"
box=$(wait_focus "Näytä päivä")
shot "$box" "$shots/input-box.png"
proposal=$(read_input_field "$box")
[ "$proposal" = "07.12." ] || fail "the proposal is \"$proposal\", not 07.12."

step "Show date: 24,12 typed and OK shows the entries of 24.12."
replace_input "24,12"
click_dialog "$box" 180 64 67 49 # OK
wait_focus Almiko >/dev/null
check_day_text "$work/day2412" "the view of 24.12."

step "Show date from the menu (Etsi, Etsi Päiväys): Cancel changes nothing"
menu e p
box=$(wait_focus "Näytä päivä")
proposal=$(read_input_field "$box")
[ "$proposal" = "24.12." ] || fail "the proposal after showing 24.12. is \"$proposal\", not 24.12."
replace_input "1,5"
click_dialog "$box" 180 64 113 49 # Cancel
wait_focus Almiko >/dev/null
check_day_text "$work/day2412" "still the view of 24.12."

step "Show date: a selection in the day text is the proposal, cut to 24 characters"
select_day_text
click "$main" "$button_nayta" "$button_y"
box=$(wait_focus "Näytä päivä")
proposal=$(read_input_field "$box")
# The first 24 characters of the text: its empty first line (CR LF) and 22 of its heading.
expected_proposal=$(printf '\r\nNIMIP\xc3\x84IV\xc3\x84\xc3\x84NS\xc3\x84 VIETT\xc3\x84\xc3\x84:')
[ "$proposal" = "$expected_proposal" ] ||
    fail "the proposal from the selection is \"$(printf '%s' "$proposal" | od -c | head -3)\""
keys Escape
wait_focus Almiko >/dev/null
drop_selection

step "Search: a two-letter word is refused with a message"
click "$main" "$button_etsi" "$button_y"
box=$(wait_focus "Etsintä")
proposal=$(read_input_field "$box")
# The proposal "Etsitty", shown as the upper-casing field shows every text.
[ "$proposal" = "ETSITTY" ] || fail "the search proposal is \"$proposal\", not ETSITTY"
replace_input "jo"
keys Return
message=$(wait_focus "Virhe?")
read -r w h < <(client_size "$message")
shot "$message" "$shots/message-check-input.png"
click "$message" $((w / 2)) $((h - 28)) # OK
wait_focus Almiko >/dev/null
check_day_text "$work/day2412" "still the view of 24.12. after the refused search"

step "Search from the menu (Etsi, Etsi Sana): joulu, typed in small letters, finds JOULU"
menu e s
box=$(wait_focus "Etsintä")
replace_input "joulu"
keys Return
wait_focus Almiko >/dev/null
check_day_text "$work/joulu" "the search result for JOULU"

step "right click in the window's free area: back to today"
click "$main" "$free_x" "$button_y" 3
check_day_text "$work/today" "today's view again"

step "Search: a name marked with a double click is the proposal, in capitals"
# "Sakari" on the third line of today's view (07.12. Sakari, Saku).
timeout 5 xdotool mousemove --window "$main" 85 110 click --repeat 2 --delay 80 1
click "$main" "$button_etsi" "$button_y"
box=$(wait_focus "Etsintä")
proposal=$(read_input_field "$box")
[ "$proposal" = "SAKARI" ] || fail "the proposal from the marked name is \"$proposal\", not SAKARI"
keys Return
wait_focus Almiko >/dev/null
check_day_text "$work/sakari" "the search result for SAKARI"

step "Edit files: Historia and Muuta start the editor on ALMIKO.HIS of the day folder"
click "$main" "$button_muuta" "$button_y"
dialog=$(wait_focus "Muuta tiedostoa")
shot "$dialog" "$shots/edit-files.png"
click_dialog "$dialog" 108 109 52 37 # Historia
click_dialog "$dialog" 108 109 31 93 # Muuta
wait_focus Almiko >/dev/null
editor_started() { [ "$(wc -l <"$editor_log")" -ge "$1" ]; }
wait_until 5 "the editor to start" editor_started 1
[ "$(sed -n 1p "$editor_log")" = "$days|$days/ALMIKO.HIS" ] ||
    fail "the editor was started as \"$(sed -n 1p "$editor_log")\", not with $days/ALMIKO.HIS"

step "Edit files: opened again it proposes the birthdays (ALMIKO.SYN)"
click "$main" "$button_muuta" "$button_y"
dialog=$(wait_focus "Muuta tiedostoa")
keys Return # Muuta is the default button
wait_focus Almiko >/dev/null
wait_until 5 "the editor to start again" editor_started 2
[ "$(sed -n 2p "$editor_log")" = "$days|$days/ALMIKO.SYN" ] ||
    fail "the editor was started as \"$(sed -n 2p "$editor_log")\", not with ALMIKO.SYN"

step "Edit files from the menu (Tiedostot, Muuta tiedostoja): Peruuta starts nothing"
menu t m
dialog=$(wait_focus "Muuta tiedostoa")
click_dialog "$dialog" 108 109 77 93 # Peruuta
wait_focus Almiko >/dev/null
sleep 0.5
[ "$(wc -l <"$editor_log")" -eq 2 ] || fail "Peruuta started the editor"

step "World clock from the menu (Etsi, Kello maailmalla): OK closes it"
menu e k
clock=$(wait_focus "Kellomme maailmalla")
shot "$clock" "$shots/world-clock.png"
click_dialog "$clock" 142 147 70 133 # OK
wait_focus Almiko >/dev/null

step "Help: Apua opens the help document, Escape closes it"
click "$main" "$button_apua" "$button_y"
help=$(wait_focus "Almiko – ohje")
shot "$help" "$shots/help.png"
keys Escape
wait_focus Almiko >/dev/null

step "Lopetus from the menu (Tiedostot, Lopetus), then No: the program goes on"
menu t l
question=$(wait_focus ALMIKO)
read -r w h < <(client_size "$question")
shot "$question" "$shots/closing-question.png"
question_no "$question" "$w" "$h"
wait_focus Almiko >/dev/null
almiko_running || fail "the program ended after No"
check_day_text "$work/sakari" "the search result for SAKARI, unchanged after No"

step "the Lopetus button, then Yes: the program ends with status 0"
click "$main" "$button_lopetus" "$button_y"
question=$(wait_focus ALMIKO)
read -r w h < <(client_size "$question")
question_yes "$question" "$w" "$h"
wait_almiko_exit

# =====================================================================================
step "midnight: the view rolls over to the new day (clock ten times fast)"
expected_view "$work/today0812" "$days" '@1994-12-08 00:00:30' today
start_almiko "$days" '@1994-12-07 23:59:30 x10'
check_day_text "$work/today" "today's view before midnight (07.12.1994)"
rolled_over() {
    read_day_text "$work/shown"
    cmp -s "$work/shown" "$work/today0812"
}
wait_until 15 "the view of 08.12.1994 after midnight" rolled_over
stop_almiko

# =====================================================================================
step "the sample day files: today's view at a fixed date"
samples=$work/samples
mkdir -p "$samples"
cp "$top"/examples/ALMIKO.* "$samples/" 2>/dev/null || fail "no sample day files in examples/"
sample_time='@2024-12-06 09:41:00'
expected_view "$work/sample_today" "$samples" "$sample_time" today
start_almiko "$samples" "$sample_time"
check_day_text "$work/sample_today" "today's view of the sample files"
shot "$main" "$shots/main-window-samples.png"
if $readme_shot; then
    mkdir -p "$top/docs"
    cp "$shots/main-window-samples.png" "$top/docs/almiko.png"
    echo "e2e: wrote docs/almiko.png"
fi
stop_almiko

echo "e2e: all steps passed in $((SECONDS - started)) s; screenshots in tests/e2e/shots/"
