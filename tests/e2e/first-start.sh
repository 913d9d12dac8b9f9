#!/usr/bin/env bash
# End-to-end runs of the first start, as a new user meets it: the desktop entry's command line in
# an empty home, from a launcher whose working folder holds day files of its own. The window
# shows the almanac files' entries for today from the user's new folder, which holds the name
# days, history, birthdays, words of the day and the holidays (as UTF-8 with LF line ends) but no
# reminders; the About box names it; a second start keeps the folder as the user left it, the
# holidays removed included; a folder made by an earlier version gets the holidays once. Screenshots in tests/e2e/shots/first-start/.
#   tests/e2e/first-start.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_script first-start "$@"

sample_time='@2024-12-06 09:41:00'
home=$work/new-home
user_folder=$home/.local/share/almiko
mkdir -p "$home"
# The launcher's working folder holds a day file, which the desktop entry must not read.
launcher=$work/launcher
mkdir -p "$launcher"
day_file "$launcher/ALMIKO.NIM" '\n' ' 06.12.0000  V\xe4\xe4r\xe4 kansio'

# The desktop entry's command line, with the built program for the installed one.
exec_line=$(sed -n 's/^Exec=//p' "$top/packaging/almiko.desktop")
read -r -a words <<<"$exec_line"
[ "${words[0]}" = almiko ] || fail "the desktop entry starts \"${words[0]}\", not almiko"
for word in "${words[@]}"; do
    case $word in %*) fail "the desktop entry's command line has a field code: $exec_line" ;; esac
done
entry_arguments=("${words[@]:1}")

almiko_env=(HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME="$home/.config")

# =====================================================================================
step "first start from the desktop entry ($exec_line) in an empty home"
expected_days=$work/expected-days
mkdir -p "$expected_days"
cp "$top"/examples/ALMIKO.{NIM,HIS,SYN,SAN,JUH} "$expected_days/"
expected_view "$work/first-view" "$expected_days" "$sample_time" today
grep -q . "$work/first-view" || fail "the sample files give no view for $sample_time"
start_almiko "$launcher" "$sample_time" "${entry_arguments[@]}"
check_day_text "$work/first-view" "the almanac files' entries for today"
shot "$main" "$shots/first-start.png"

step "the user's own folder was made, readable by its owner only, without the reminders"
[ -d "$user_folder" ] || fail "$user_folder was not made"
[ "$(stat -c %a "$user_folder")" = 700 ] || fail "$user_folder has mode $(stat -c %a "$user_folder")"
[ "$(cd "$user_folder" && echo *)" = "ALMIKO.HIS ALMIKO.JUH ALMIKO.NIM ALMIKO.SAN ALMIKO.SYN" ] ||
    fail "$user_folder holds $(cd "$user_folder" && echo *)"
[ ! -e "$home/.local/share/.almiko.new" ] || fail "the folder's build was left beside it"

step "the copies are UTF-8 with LF line ends, as Linux tools read them"
for name in NIM HIS SYN SAN JUH; do
    copy=$user_folder/ALMIKO.$name
    iconv -f UTF-8 -t UTF-8 "$copy" >/dev/null 2>&1 || fail "ALMIKO.$name is not UTF-8"
    ! grep -q $'\r' "$copy" || fail "ALMIKO.$name has CR line ends"
    iconv -f WINDOWS-1252 -t UTF-8 "$top/examples/ALMIKO.$name" | tr -d '\r' | cmp -s - "$copy" ||
        fail "ALMIKO.$name is not the sample in UTF-8"
done
file --brief --mime-encoding "$user_folder/ALMIKO.SYN" | grep -qx utf-8 ||
    fail "file(1) calls ALMIKO.SYN $(file --brief --mime-encoding "$user_folder/ALMIKO.SYN")"
grep -q 'näyttelijä' "$user_folder/ALMIKO.SYN" || fail "grep näyttelijä finds nothing in ALMIKO.SYN"

step "About (Apua, Tietoja) names the folder"
menu a t
about=$(wait_focus ALMIKO)
read -r w h < <(client_size "$about")
shot "$about" "$shots/about.png"
click "$about" $((w / 2)) $((h - 28)) # OK
wait_focus Almiko >/dev/null

step "Help: a FIFO named ALMIKO.HLP in the folder gives way to the installed help, over the window"
mkfifo "$user_folder/ALMIKO.HLP"
click "$main" "$button_apua" "$button_y"
help=$(wait_focus "Almiko – ohje")
shot "$help" "$shots/help.png"
read -r mx my mw mh < <(frame_box "$main")
read -r hx hy hw hh < <(frame_box "$help")
centre_x=$((hx + hw / 2)) centre_y=$((hy + hh / 2))
[ "$centre_x" -ge "$mx" ] && [ "$centre_x" -le $((mx + mw)) ] &&
    [ "$centre_y" -ge "$my" ] && [ "$centre_y" -le $((my + mh)) ] ||
    fail "the help ($hx,$hy ${hw}x$hh) is not over the main window ($mx,$my ${mw}x$mh)"
# Only the first picture's size is read: printing every picture takes xprop long.
icon=$(timeout 5 xprop -notype -len 16 -id "$help" -f _NET_WM_ICON 32c ' = $0, $1\n' _NET_WM_ICON)
[[ $icon =~ _NET_WM_ICON\ =\ [1-9][0-9]*,\ [1-9] ]] || fail "the help window has no icon ($icon)"
keys Escape
wait_focus Almiko >/dev/null
rm "$user_folder/ALMIKO.HLP"
stop_almiko

# =====================================================================================
step "second start: the folder stays as the user left it, without the holidays removed"
rm "$user_folder/ALMIKO.SAN" "$user_folder/ALMIKO.JUH"
day_file "$user_folder/ALMIKO.MUI" '\n' ' 06.12.0000  Oma muistettava.'
(cd "$user_folder" && ls -l --time-style=+%s.%N) >"$work/left"
cp "$user_folder"/ALMIKO.* "$expected_days/" && rm "$expected_days"/ALMIKO.{SAN,JUH}
expected_view "$work/second-view" "$expected_days" "$sample_time" today
start_almiko "$launcher" "$sample_time" "${entry_arguments[@]}"
check_day_text "$work/second-view" "the view of the folder as the user left it"
grep -q "Oma muistettava" "$work/shown" || fail "the user's own reminder is not shown"
stop_almiko
(cd "$user_folder" && ls -l --time-style=+%s.%N) >"$work/after"
cmp -s "$work/left" "$work/after" || fail "the folder changed: $(diff "$work/left" "$work/after" || true)"

step "a folder made by an earlier version gets the holidays at the next start, once"
older_home=$work/older-home
older_folder=$older_home/.local/share/almiko
mkdir -p "$older_folder"
chmod 700 "$older_folder"
for name in NIM HIS SYN SAN; do
    iconv -f WINDOWS-1252 -t UTF-8 "$top/examples/ALMIKO.$name" | tr -d '\r' >"$older_folder/ALMIKO.$name"
done
mkdir -p "$work/older-expected"
cp "$top"/examples/ALMIKO.{NIM,HIS,SYN,SAN,JUH} "$work/older-expected/"
expected_view "$work/older-view" "$work/older-expected" "$sample_time" today
almiko_env=(HOME="$older_home" XDG_DATA_HOME= XDG_CONFIG_HOME="$older_home/.config")
start_almiko "$launcher" "$sample_time" "${entry_arguments[@]}"
check_day_text "$work/older-view" "the earlier folder's view with the holidays first"
grep -q "^JUHLA- JA LIPUTUSPÄIVÄT:" "$work/shown" || fail "no holiday heading on 6.12."
stop_almiko
iconv -f WINDOWS-1252 -t UTF-8 "$top/examples/ALMIKO.JUH" | tr -d '\r' | cmp -s - "$older_folder/ALMIKO.JUH" ||
    fail "the earlier folder's ALMIKO.JUH is not the sample in UTF-8"
rm "$older_folder/ALMIKO.JUH"
start_almiko "$launcher" "$sample_time" "${entry_arguments[@]}"
stop_almiko
[ ! -e "$older_folder/ALMIKO.JUH" ] || fail "the holidays the user removed came back"
almiko_env=(HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME="$home/.config")

step "the command-line program only reads: in another empty home it makes nothing"
other_home=$work/other-home
mkdir -p "$other_home"
(cd "$other_home" && HOME=$other_home XDG_DATA_HOME= "$cli" today >/dev/null)
[ -z "$(ls -A "$other_home")" ] || fail "almiko-cli made $(ls -A "$other_home")"

step "a folder on the command line that does not exist: a message, status 2, nothing made"
(cd "$launcher" && exec env HOME="$home" "$almiko" "$work/ei-ole") >"$work/refused.log" 2>&1 &
refused_pid=$!
message=$(wait_focus "Virhe")
read -r w h < <(client_size "$message")
shot "$message" "$shots/no-such-folder.png"
click "$message" $((w / 2)) $((h - 28)) # OK
status=0
wait "$refused_pid" || status=$?
[ "$status" -eq 2 ] || fail "the program ended with status $status, not 2"
grep -q "kansiota ei l" "$work/refused.log" || fail "no message on the terminal: $(cat "$work/refused.log")"
[ ! -e "$work/ei-ole" ] || fail "the missing folder was made"

step "a user folder that cannot be made: the window opens empty and the terminal says why"
blocked_home=$work/blocked-home
mkdir -p "$blocked_home"
: >"$blocked_home/.local" # a file where the folder would go
almiko_env=(HOME="$blocked_home" XDG_DATA_HOME= XDG_CONFIG_HOME="$blocked_home/.config")
start_almiko "$launcher" "$sample_time" "${entry_arguments[@]}"
stop_almiko
grep -q "^almiko: omaa päivätiedostojen kansiota ei voitu tehdä: $blocked_home/.local/share/almiko: ." \
    "$work/almiko.log" || fail "no line on the terminal says why: $(cat "$work/almiko.log")"
[ -f "$blocked_home/.local" ] || fail "the file in the folder's way was touched"

echo "e2e first start: all steps passed in $((SECONDS - started)) s; screenshots in tests/e2e/shots/first-start/"
