#!/usr/bin/env bash
# End-to-end runs of Muuta with the desktop's text editor, as a person would use it: a stand-in
# editor registered as the text/plain default through the XDG files (a desktop entry in
# $XDG_DATA_HOME/applications, the default in $XDG_CONFIG_HOME/mimeapps.list) opens a day file
# that looks like CSV, one that holds a Ctrl-Z and one that does not exist, and nothing is
# created; Notepad's switches are dropped; a setting of the user's own is used as it stands; with
# no editor to be found, and with an editor that fails at once, the message appears. Screenshots
# in tests/e2e/shots/editor/.
#   tests/e2e/editor.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_script editor "$@"

noon='@1994-12-07 12:00:00'
data=$work/data
system=$work/system # the system's XDG folders: empty, so that only the test's files count
mkdir -p "$data/applications" "$system" "$work/no-programs"

# The stand-in editor records its arguments, one start a line.
editor_log=$work/editor.log
: >"$editor_log"
cat >"$work/standin" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$editor_log"
EOF
cat >"$work/failing" <<EOF
#!/bin/sh
printf 'failing %s\n' "\$*" >>"$editor_log"
exit 1
EOF
mkdir -p "$work/my tools"
cat >"$work/my tools/my editor" <<EOF
#!/bin/sh
printf 'own %s\n' "\$*" >>"$editor_log"
EOF
chmod +x "$work/standin" "$work/failing" "$work/my tools/my editor"
register_default() {
    cat >"$data/applications/$1.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=$1
Exec=$work/$1 %f
MimeType=text/plain;
EOF
    printf '[Default Applications]\ntext/plain=%s.desktop\n' "$1" >"$work/config/mimeapps.list"
}
setting() {
    printf '[Editori]\r\nEditori=%s\r\n' "$1" >"$work/config/almiko.ini"
}
editor_started() { [ "$(wc -l <"$editor_log")" -ge "$1" ]; }
# Fails unless line n of the editor's log is the expected one.
check_start() {
    local n=$1 expected=$2
    wait_until 10 "start $n of the editor" editor_started "$n"
    [ "$(sed -n "${n}p" "$editor_log")" = "$expected" ] ||
        fail "the editor was started with \"$(sed -n "${n}p" "$editor_log")\", not \"$expected\""
}
# Opens the edit-files dialog, clicks a radio button (dialog units; none for the proposed
# birthdays) and Muuta.
edit_file() {
    click "$main" "$button_muuta" "$button_y"
    dialog=$(wait_focus "Muuta tiedostoa")
    if [ $# -eq 2 ]; then
        click_dialog "$dialog" 108 109 "$1" "$2"
    fi
    click_dialog "$dialog" 108 109 31 93 # Muuta
}
# Waits for the error message, saves its picture and answers OK.
expect_error_message() {
    local message w h
    message=$(wait_focus "Virhe")
    read -r w h < <(client_size "$message")
    shot "$message" "$shots/$1"
    click "$message" $((w / 2)) $((h - 28)) # OK
}
dialog_gone() { ! timeout 5 xdotool search --onlyvisible --name '^Muuta tiedostoa$' >/dev/null; }

days=$work/days
mkdir -p "$days"
# Birthdays with commas, which the desktop takes for CSV; history with a Ctrl-Z after its end,
# which makes it binary data to the desktop; no name days at all.
day_file "$days/ALMIKO.SYN" '\r\n' ' 07.12.1928  Chomsky, Noam, kielitieteilij\xe4' \
    ' 24.12.1950  Serkku, Joulupukin'
day_file "$days/ALMIKO.HIS" '\r\n' ' 07.12.1941  Pearl Harbor.' '\x1a'
ls -l --time-style=+%s.%N "$days" >"$work/days-before"

almiko_env=(XDG_DATA_HOME="$data" XDG_DATA_DIRS="$system" XDG_CONFIG_DIRS="$system"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" VISUAL= EDITOR=)

# =====================================================================================
step "notepad.exe (the default setting) opens the CSV-like ALMIKO.SYN in the text/plain default"
register_default standin
start_almiko "$days" "$noon" "$days"
grep -q '^Editori=notepad.exe' "$work/config/almiko.ini" || fail "the default setting was not written"
edit_file
wait_focus Almiko >/dev/null
check_start 1 "$days/ALMIKO.SYN"

step "Historia: ALMIKO.HIS with its Ctrl-Z opens in the same editor"
edit_file 52 37
wait_focus Almiko >/dev/null
check_start 2 "$days/ALMIKO.HIS"

step "Nimipäivät: the missing ALMIKO.NIM is handed over as a path and not made"
edit_file 52 26
wait_focus Almiko >/dev/null
check_start 3 "$days/ALMIKO.NIM"
[ ! -e "$days/ALMIKO.NIM" ] || fail "ALMIKO.NIM was made"
stop_almiko

step "the setting notepad.exe /A: the switch is dropped"
setting "notepad.exe /A"
start_almiko "$days" "$noon" "$days"
edit_file
wait_focus Almiko >/dev/null
check_start 4 "$days/ALMIKO.SYN"
stop_almiko

step "a setting of the user's own, a quoted path and a switch, is used as it stands"
setting "\"$work/my tools/my editor\" --new"
start_almiko "$days" "$noon" "$days"
edit_file 52 37
wait_focus Almiko >/dev/null
check_start 5 "own --new $days/ALMIKO.HIS"
stop_almiko

step "a text/plain default that fails at once: the message appears"
setting "notepad.exe"
register_default failing
start_almiko "$days" "$noon" "$days"
edit_file
expect_error_message editor-failed.png
wait_focus Almiko >/dev/null
check_start 6 "failing $days/ALMIKO.SYN"
almiko_running || fail "the program ended"
stop_almiko

step "no editor to be found: the message appears"
rm "$work/config/mimeapps.list"
almiko_env+=(PATH="$work/no-programs")
start_almiko "$days" "$noon" "$days"
edit_file
expect_error_message no-editor.png
wait_until 5 "the dialog to close" dialog_gone
wait_focus Almiko >/dev/null
almiko_running || fail "the program ended"
[ "$(wc -l <"$editor_log")" -eq 6 ] || fail "an editor was started"
stop_almiko

step "nothing in the day folder was made or changed"
ls -l --time-style=+%s.%N "$days" >"$work/days-after"
cmp -s "$work/days-before" "$work/days-after" ||
    fail "the day folder changed: $(diff "$work/days-before" "$work/days-after" || true)"

echo "e2e editor: all steps passed in $((SECONDS - started)) s; screenshots in tests/e2e/shots/editor/"
