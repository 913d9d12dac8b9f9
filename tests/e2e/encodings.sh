#!/usr/bin/env bash
# End-to-end run of a day file in two encodings, as a user's folder comes to hold one: a
# Windows-1252 file with a line appended in UTF-8 from a terminal (echo >>) shows both lines
# right, and a word typed with ä in the search box finds it in both. Screenshot in
# tests/e2e/shots/encodings/.
#   tests/e2e/encodings.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_script encodings "$@"

noon='@1994-12-07 12:00:00'
days=$work/days
write_fixture_days "$days"
day_file "$days/ALMIKO.MUI" '\r\n' ' 07.12.0000  P\xe4iv\xe4n v\xe4li' ' 00.00.VVV3  Viikkopalaveri'
# This script is UTF-8, as a terminal is.
echo ' 07.12.0000  Välitunti – muista' >>"$days/ALMIKO.MUI"

# Fails unless the day text on show has this line (UTF-8, as the selection gives it).
shows_line() {
    read_day_text "$work/shown"
    grep -Fxq -- "$1" "$work/shown" || {
        cat "$work/shown" >&2
        fail "the day text has no line \"$1\""
    }
}

step "today's view shows the Windows-1252 line and the UTF-8 line right"
start_almiko "$days" "$noon"
shows_line '07.12. Päivän väli'
shows_line '07.12. Välitunti – muista'
shot "$main" "$shots/today.png"

step "Search: väli, typed with ä, finds it in both lines"
menu e s
wait_focus "Etsintä" >/dev/null
replace_input "väli"
keys Return
wait_focus Almiko >/dev/null
read_day_text "$work/shown"
expected=$'Etsitty : VÄLI\n\nMUISTA:\n07.12. Päivän väli\n07.12. Välitunti – muista'
[ "$(cat "$work/shown")" = "$expected" ] || {
    cat "$work/shown" >&2
    fail "the search for VÄLI does not show both lines"
}
shot "$main" "$shots/search.png"
stop_almiko

echo "e2e: all steps passed in $((SECONDS - started)) s; screenshots in tests/e2e/shots/encodings/"
