#!/usr/bin/env bash
# End-to-end runs of the holidays and flag days that come with the program (ALMIKO.JUH): with the
# sample files, the window shows their heading first on Independence Day (a fixed date) and on
# Midsummer Day 2027 (a rule line, 26.6.), both in today's view and in another day's; in a folder
# without the file the view is the five files' as ever, with no such heading. Screenshots in
# tests/e2e/shots/holidays/.
#   tests/e2e/holidays.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_script holidays "$@"

heading='JUHLA- JA LIPUTUSPÄIVÄT:'
six=$work/six
five=$work/five
mkdir -p "$six" "$five"
cp "$top"/examples/ALMIKO.* "$six/"
cp "$top"/examples/ALMIKO.{NIM,HIS,SYN,MUI,SAN} "$five/"

# Fails unless the day text on show (in $work/shown) begins with an empty line, the holiday
# heading and a line that begins with the given text.
check_first() {
    local entry=$1 first second third
    {
        IFS= read -r first
        IFS= read -r second
        IFS= read -r third
    } <"$work/shown"
    [ -z "$first" ] && [ "$second" = "$heading" ] && [[ $third == "$entry"* ]] ||
        fail "the view does not begin with $heading and \"$entry\": $(head -4 "$work/shown")"
}

# =====================================================================================
step "Independence Day 2026: the holidays first, then the five files"
independence='@2026-12-06 09:00:00'
expected_view "$work/independence" "$six" "$independence" today
start_almiko "$six" "$independence"
check_day_text "$work/independence" "today's view of 6.12.2026"
check_first "06.12. Itsenäisyyspäivä"
grep -q 'NIMIPÄIVÄÄNSÄ VIETTÄÄ:' "$work/shown" || fail "the name days are not shown after the holidays"
shot "$main" "$shots/independence-day.png"

step "Show date 26.06. in 2026: no holiday that day (Midsummer Day is 20.6.)"
expected_view "$work/day2606-2026" "$six" "$independence" day 26.06.
click "$main" "$button_nayta" "$button_y"
box=$(wait_focus "Näytä päivä")
replace_input "26,6"
click_dialog "$box" 180 64 67 49 # OK
wait_focus Almiko >/dev/null
check_day_text "$work/day2606-2026" "the view of 26.06.2026"
! grep -qF "$heading" "$work/shown" || fail "26.06.2026 shows a holiday"
stop_almiko

# =====================================================================================
step "Midsummer Day 2027 (Saturday from 20.6.: 26.6.): the holidays first"
midsummer='@2027-06-26 09:00:00'
expected_view "$work/midsummer" "$six" "$midsummer" today
start_almiko "$six" "$midsummer"
check_day_text "$work/midsummer" "today's view of 26.6.2027"
check_first "26.06. Juhannuspäivä"
shot "$main" "$shots/midsummer-day.png"

step "Show date 6,12 in 2027: Independence Day's view, the holidays first"
expected_view "$work/day0612" "$six" "$midsummer" day 06.12.
click "$main" "$button_nayta" "$button_y"
box=$(wait_focus "Näytä päivä")
replace_input "6,12"
click_dialog "$box" 180 64 67 49 # OK
wait_focus Almiko >/dev/null
check_day_text "$work/day0612" "the view of 06.12.2027"
check_first "06.12. Itsenäisyyspäivä"
stop_almiko

# =====================================================================================
step "a folder without the file: the five files' view, no holiday heading"
expected_view "$work/five-midsummer" "$five" "$midsummer" today
start_almiko "$five" "$midsummer"
check_day_text "$work/five-midsummer" "the five files' view of 26.6.2027"
! grep -qF "$heading" "$work/shown" || fail "the holiday heading shows without its file"
# The same view as the folder with the file, less the holidays' section.
tail -n +4 "$work/midsummer" | cmp -s - "$work/shown" ||
    fail "the five files' view differs from the one shown after the holidays"
stop_almiko

echo "e2e holidays: all steps passed in $((SECONDS - started)) s; screenshots in tests/e2e/shots/holidays/"
