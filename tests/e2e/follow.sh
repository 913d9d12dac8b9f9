#!/usr/bin/env bash
# End-to-end run of the window following its day files: a birthday saved to ALMIKO.SYN as an
# editor saves (written beside it, renamed over it) appears in the open window with no action;
# a search on show runs again when a copy of five files lands; F5 brings a change the window
# cannot see (a day file that is a link into another folder). Screenshots in
# tests/e2e/shots/follow/.
#   tests/e2e/follow.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_script follow "$@"

noon='@1994-12-07 12:00:00'
days=$work/days
write_fixture_days "$days"

shows() {
    read_day_text "$work/shown"
    cmp -s "$work/shown" "$1"
}
# Waits until the day text is the expected file; prints how long it took.
wait_view() {
    local expected=$1 what=$2 began=$EPOCHREALTIME
    wait_until 5 "$what" shows "$expected"
    awk -v a="$began" -v b="$EPOCHREALTIME" 'BEGIN { printf "e2e: shown after %.2f s\n", b - a }'
}

step "a birthday saved as an editor saves appears with no action"
start_almiko "$days" "$noon"
expected_view "$work/today" "$days" "$noon" today
check_day_text "$work/today" "today's view"
printf ' 07.12.1928  Noam Chomsky\n 07.12.1985  Ville Virtanen\n 24.12.1950  Joulupukin serkku\n' \
    >"$days/.ALMIKO.SYN.swp"
mv "$days/.ALMIKO.SYN.swp" "$days/ALMIKO.SYN"
expected_view "$work/today2" "$days" "$noon" today
grep -q "Ville Virtanen" "$work/today2" || fail "the expected view lacks the new birthday"
wait_view "$work/today2" "the new birthday in today's view"
shot "$main" "$shots/birthday.png"

step "a search on show runs again when five files are copied over the old ones"
menu e s
box=$(wait_focus "Etsintä")
replace_input "joulu"
keys Return
wait_focus Almiko >/dev/null
expected_view "$work/joulu" "$days" "$noon" search joulu
check_day_text "$work/joulu" "the search result for JOULU"
fresh=$work/fresh
cp -r "$days" "$fresh"
printf ' 24.12.0000  Joulu on juhlista suurin.\n' >>"$fresh/ALMIKO.SAN"
printf ' 25.12.0000  Joulup\xe4iv\xe4\n' >>"$fresh/ALMIKO.HIS"
cp "$fresh"/ALMIKO.* "$days/"
expected_view "$work/joulu2" "$days" "$noon" search joulu
wait_view "$work/joulu2" "the search run again on the copied files"

step "F5 brings a change made through a link into another folder"
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
mv "$days/ALMIKO.MUI" "$elsewhere/ALMIKO.MUI"
ln -s "$elsewhere/ALMIKO.MUI" "$days/ALMIKO.MUI"
click "$main" "$free_x" "$button_y" 3 # back to today
expected_view "$work/today3" "$days" "$noon" today
check_day_text "$work/today3" "today's view through the link"
printf ' 07.12.0000  Soita mummolle.\n' >>"$elsewhere/ALMIKO.MUI"
expected_view "$work/today4" "$days" "$noon" today
keys F5
wait_view "$work/today4" "the reminder added through the link, after F5"
shot "$main" "$shots/after-f5.png"
stop_almiko

echo "e2e: all steps passed in $((SECONDS - started)) s; screenshots in tests/e2e/shots/follow/"
