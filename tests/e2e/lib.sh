# The helpers of the end-to-end runs, sourced by each of their scripts: steps and failures,
# the processes a run starts (stopped by their ids), waiting for a state, input with xdotool,
# reading back what a window shows, screenshots, and starting the program.
#   source "$(dirname "$0")/lib.sh"
#   e2e_init BUILD_DIR SHOTS_DIR   # the programs and where screenshots go
#   e2e_setup [WxHxD]              # tools checked, a work folder, Xvfb (1024x768x24 unless
#                                  # given) and openbox started
# A script that sources this runs with set -Eeuo pipefail; any failing command fails its step.
set -Eeuo pipefail

# The start of a script that takes only BUILD_DIR and keeps its screenshots in shots/NAME/: the
# arguments checked, e2e_init and e2e_setup, the script's old screenshots removed.
e2e_script() {
    local name=$1
    shift
    if [ $# -ne 1 ]; then
        echo "usage: $0 BUILD_DIR" >&2
        exit 2
    fi
    e2e_init "$1" "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/shots/$name"
    e2e_setup
    rm -f "$shots"/*.png
}

e2e_init() {
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    build=$(cd "$1" && pwd)
    almiko=$build/shell/almiko
    cli=$build/cli/almiko-cli
    shots=$2
    started=$SECONDS
}

# ---- reporting: every failure names the step it happened in

current_step="start"
step() {
    current_step=$1
    echo "e2e: $current_step"
}
fail() {
    echo "e2e: FAILED in step \"$current_step\": $*" >&2
    exit 1
}
trap 'fail "command failed (status $?): $BASH_COMMAND"' ERR

# ---- processes this script starts, stopped by their process ids

work=
xvfb_pid=
wm_pid=
almiko_pid=
cleanup() {
    local pid
    for pid in "$almiko_pid" "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    if [ -n "$work" ]; then
        rm -rf "$work"
    fi
}
trap cleanup EXIT

# ---- waiting, each wait with its own limit

# Polls a command every 0.1 s until it succeeds; fails the step after the limit (seconds).
wait_until() {
    local limit=$1 what=$2
    shift 2
    local tries=$((limit * 10))
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "timed out after ${limit} s waiting for $what"
        sleep 0.1
    done
}

focused_name() {
    timeout 5 xdotool getwindowfocus getwindowname 2>/dev/null
}
focus_is() {
    [ "$(focused_name)" = "$1" ]
}
# Waits until the window called name has the keyboard focus; prints its id.
wait_focus() {
    local name=$1
    local tries=100
    until focus_is "$name"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] ||
            fail "timed out waiting for the window \"$name\" to take the focus (it is \"$(focused_name || true)\")"
        sleep 0.1
    done
    timeout 5 xdotool getwindowfocus
}

# ---- geometry and input

# Client width and height of a window.
client_size() {
    timeout 5 xwininfo -id "$1" | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w, h }'
}
# Left, top, width and height of a window with its window-manager frame, in root coordinates.
frame_box() {
    local info extents
    info=$(timeout 5 xwininfo -id "$1")
    extents=$(timeout 5 xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || extents=0,0,0,0
    awk -v extents="$extents" '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /^  Width:/ { w = $2 } /^  Height:/ { h = $2 }
        END { split(extents, e, ","); print x - e[1], y - e[3], w + e[1] + e[2], h + e[3] + e[4] }' \
        <<<"$info"
}

# Clicks at client coordinates of a window (button 1 unless given).
click() {
    local window=$1 x=$2 y=$3 button=${4:-1}
    timeout 5 xdotool mousemove --window "$window" "$x" "$y" click "$button"
}
# A point of a dialog given in its template's dialog units, scaled by the dialog's real size
# against the template's size, so that the font's metrics need not be known here.
dialog_point() {
    local window=$1 template_w=$2 template_h=$3 x=$4 y=$5 w h
    read -r w h < <(client_size "$window")
    awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v tw="$template_w" -v th="$template_h" \
        'BEGIN { printf "%d %d\n", x * w / tw + 0.5, y * h / th + 0.5 }'
}
click_dialog() {
    local window=$1 px py
    read -r px py < <(dialog_point "$@")
    click "$window" "$px" "$py"
}
keys() {
    timeout 5 xdotool key --delay 20 "$@"
}
# Opens a menu of the bar with Alt and its letter, then chooses an item by its letter.
menu() {
    keys "alt+$1"
    sleep 0.3
    keys "$2"
}
type_text() {
    timeout 5 xdotool type --delay 30 "$1"
}

# ---- what the window shows

# The X primary selection, as text.
primary() {
    timeout 5 xsel --primary --output
}
primary_filled() {
    [ -n "$(primary)" ]
}
# Two points in the text area, right of most lines' ends and far enough apart that clicking one
# after the other never counts as a double click (which would select a word).
text_x=560
text_top=75
text_bottom=290
# Selects everything in the text area, which puts the text in the primary selection.
select_day_text() {
    timeout 5 xsel --primary --clear
    click "$main" "$text_x" "$text_top"
    keys ctrl+a
    wait_until 5 "the day text in the primary selection" primary_filled
}
# Drops the text area's selection, which would otherwise be the next input box's proposal.
drop_selection() {
    click "$main" "$text_x" "$text_bottom"
}
# Writes the day text of the main window to a file.
read_day_text() {
    select_day_text
    primary >"$1"
    drop_selection
}
# The view that almiko-cli gives for the same fake time and arguments, as the text area shows
# it: UTF-8 with line feeds.
expected_view() {
    local out=$1 days=$2 faketime=$3
    shift 3
    (cd "$days" && LD_PRELOAD=$libfaketime FAKETIME=$faketime NO_FAKE_STAT=1 "$cli" --raw "$@") |
        iconv -f WINDOWS-1252 -t UTF-8 | tr -d '\r' >"$out"
}
# Fails unless the day text on show equals the expected file.
check_day_text() {
    local expected=$1 what=$2
    read_day_text "$work/shown"
    if ! cmp -s "$work/shown" "$expected"; then
        echo "--- expected ($what)" >&2
        cat "$expected" >&2
        echo "--- shown" >&2
        cat "$work/shown" >&2
        fail "the day text is not $what"
    fi
}
# The text of the input box's field, selected with the mouse from its left end to its right.
read_input_field() {
    local box=$1 x0 x1 y
    read -r x0 y < <(dialog_point "$box" 180 64 11 26)
    read -r x1 _ < <(dialog_point "$box" 180 64 169 26)
    timeout 5 xsel --primary --clear
    timeout 5 xdotool mousemove --window "$box" "$x0" "$y" mousedown 1 \
        mousemove --window "$box" $(((x0 + x1) / 2)) "$y" \
        mousemove --window "$box" "$x1" "$y" mouseup 1
    local tries=30
    until primary_filled; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || break # an empty field selects nothing
        sleep 0.1
    done
    primary || true
}
# Empties the focused input field and types a text into it.
replace_input() {
    local erase=(End) i
    for ((i = 0; i < 30; i++)); do
        erase+=(BackSpace)
    done
    keys "${erase[@]}"
    [ -z "$1" ] || type_text "$1"
}

# A screenshot of a window with its frame, cut from the whole screen.
shot() {
    local window=$1 file=$2 x y w h
    # The window manager draws a newly focused frame a moment after the focus moves.
    sleep 0.3
    read -r x y w h < <(frame_box "$window")
    timeout 10 import -window root -crop "${w}x${h}+${x}+${y}" +repage -strip "$file"
}

# ---- the program

# More of the program's environment, as NAME=VALUE words, for the runs that need it.
almiko_env=()
# Starts the program in the folder days at a fake time, with any further words as its
# arguments, and waits until its main window has the focus.
start_almiko() {
    local days=$1 faketime=$2
    shift 2
    (cd "$days" && exec env LD_PRELOAD="$libfaketime" FAKETIME="$faketime" NO_FAKE_STAT=1 \
        XDG_CONFIG_HOME="$work/config" HOME="$work/home" "${almiko_env[@]}" "$almiko" "$@") \
        >"$work/almiko.log" 2>&1 &
    almiko_pid=$!
    # Every window of the program has the X11 class Almiko; the main one is also called so.
    main=$(timeout 10 xdotool search --sync --onlyvisible --all --class --name '^Almiko$' |
        head -n 1) ||
        fail "no main window (class and title Almiko) appeared within 10 s (log: $(cat "$work/almiko.log"))"
    [ -n "$main" ] || fail "no main window found"
    wait_focus Almiko >/dev/null
}
almiko_running() {
    local state
    state=$(awk '{ print $3 }' "/proc/$almiko_pid/stat" 2>/dev/null) || return 1
    [ "$state" != Z ]
}
# Waits for the program to end and fails unless it ended with status 0.
wait_almiko_exit() {
    local tries=100 status=0
    while almiko_running; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the program did not end within 10 s"
        sleep 0.1
    done
    wait "$almiko_pid" || status=$?
    almiko_pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status, not 0"
}
stop_almiko() {
    if [ -n "$almiko_pid" ]; then
        kill "$almiko_pid" 2>/dev/null || true
        wait "$almiko_pid" 2>/dev/null || true
        almiko_pid=
    fi
}

# The main window's controls, at client coordinates: the layout's positions below the menu bar.
menu_bar=25
button_y=$((352 + menu_bar + 16))
button_muuta=56
button_nayta=182
button_etsi=310
button_lopetus=438
button_apua=558
free_x=119 # between the first two buttons: the window's own area
# The closing question's buttons: two of 84 pixels, 10 apart, centred, 14 above the bottom.
question_yes() { click "$1" $((($2 - 178) / 2 + 42)) $(($3 - 28)); }
question_no() { click "$1" $((($2 - 178) / 2 + 136)) $(($3 - 28)); }

# ---- the day files of the test

# Writes a day file: Windows-1252 text given with \xHH escapes, one argument a line, each line
# ending in the given escape (\n, or \r\n as Windows editors write).
day_file() {
    local file=$1 ending=$2 line
    shift 2
    for line in "$@"; do
        printf '%b' "$line$ending"
    done >"$file"
}
write_fixture_days() {
    local days=$1
    mkdir -p "$days"
    day_file "$days/ALMIKO.NIM" '\n' \
        ' 07.12.0000  Sakari, Saku' \
        ' 07.12.0000  Sampsa' \
        ' 24.12.0000  Aatami, Eeva' \
        ' 08.12.0000  Ky\xf6sti'
    day_file "$days/ALMIKO.HIS" '\r\n' \
        ' 07.12.1941  Hy\xf6kk\xe4ys Pearl Harboriin.' \
        ' 24.12.1914  Joulurauha rintamalla.' \
        ' 06.12.1917  Suomi julistautui itsen\xe4iseksi.'
    day_file "$days/ALMIKO.SYN" '\n' \
        ' 07.12.1928  Noam Chomsky' \
        ' 24.12.1950  Joulupukin serkku'
    day_file "$days/ALMIKO.MUI" '\n' \
        ' 00.00.VVV3  Keskiviikkona sulkapallo.' \
        ' 00.00.VVV4  Torstaina kuoroharjoitus.' \
        ' 00.00.KK 7  Vuokra maksettava.' \
        ' 00.00.KK 8  Lehtitilaus.' \
        ' 24.12.0000  Joulukinkku uuniin aamulla.'
    day_file "$days/ALMIKO.SAN" '\n' \
        ' 07.12.0000  Sanansa mittainen mies.' \
        ' 08.12.0000  \xc4hky.' \
        ' 24.12.0000  Joulu.'
}

# ---- the run's set-up

e2e_setup() {
    local screen=${1:-1024x768x24}
    step "checking the programs and tools"
    [ -x "$almiko" ] || fail "$almiko is missing: build the target almiko first"
    [ -x "$cli" ] || fail "$cli is missing: build the target almiko-cli first"
    for tool in Xvfb openbox xdotool xwininfo xprop xsel import iconv timeout; do
        command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
    done
    libfaketime=
    for candidate in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 /usr/lib/*/faketime/libfaketime.so.1 \
        /usr/lib/faketime/libfaketime.so.1 /usr/local/lib/faketime/libfaketime.so.1; do
        if [ -f "$candidate" ]; then
            libfaketime=$candidate
            break
        fi
    done
    [ -n "$libfaketime" ] || fail "libfaketime.so.1 not found (package faketime)"

    work=$(mktemp -d)
    mkdir -p "$work/config" "$work/home" "$shots"
    export LC_ALL=C.UTF-8
    # The program's own size, whatever the desktop running the tests uses (windows.sh sets it).
    unset ALMIKO_SCALE GDK_SCALE

    step "starting Xvfb and openbox"
    mkfifo "$work/displayfd"
    Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 "$screen" 5>"$work/displayfd" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    read -r -t 20 display <"$work/displayfd" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$display"
    HOME=$work/home XDG_CONFIG_HOME=$work/home openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
    wait_until 10 "openbox to manage the screen" wm_ready
}
