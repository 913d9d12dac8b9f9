#!/usr/bin/env bash
# Measures how fast the desktop program starts, against an empty FLTK window of the same size:
# the time from start to the main window's first drawn frame, and the peak resident memory.
# The programs run in turn, round after round, on one private Xvfb (with -noreset, so that no
# run waits for a server reset), started by the same probe; prints the medians and the ratios.
# Every program exits at its first frame (ALMIKO_FIRST_FRAME_EXIT). The desktop program runs in a
# folder with the sample day files, so its first frame shows a real day's text. A third program,
# the same empty window with one line of text, shows how much of the difference is the toolkit's
# font set-up, which any window that shows text pays.
#   bench/startup/startup.sh BUILD_DIR [ROUNDS]     (default 31 rounds)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [ROUNDS]" >&2
    exit 2
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
rounds=${2:-31}
case $rounds in
'' | *[!0-9]* | 0)
    echo "startup.sh: ROUNDS must be a positive number" >&2
    exit 2
    ;;
esac

almiko=$build/shell/almiko
bare=$build/bench/startup/startup_bare_window
probe=$build/bench/startup/startup_probe
for program in "$almiko" "$bare" "$probe"; do
    if [ ! -x "$program" ]; then
        echo "startup.sh: $program is missing; build the targets almiko, startup_bare_window" \
            "and startup_probe first" >&2
        exit 1
    fi
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/days" "$work/config"
cp "$top"/examples/ALMIKO.* "$work/days/" 2>/dev/null || true
# The setting exists already, so that no run writes it.
printf '[Editori]\nEditori=notepad.exe\n' >"$work/config/almiko.ini"
export XDG_CONFIG_HOME=$work/config

mkfifo "$work/displayfd"
Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1024x768x24 5>"$work/displayfd" 2>/dev/null &
xvfb_pid=$!
if ! read -r -t 20 display <"$work/displayfd"; then
    echo "startup.sh: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$display"
cd "$work/days"

results=$work/results
measure() {
    local name=$1
    shift
    local line
    if ! line=$("$probe" --timeout 10 "$@"); then
        echo "startup.sh: measuring $name failed" >&2
        exit 1
    fi
    echo "$name $line" >>"$results"
}

# A few unmeasured starts first: the page cache, the font cache and the server's own first
# connections are then warm for both.
run() {
    case $1 in
    bare) measure bare "$bare" ;;
    text) measure text "$bare" --text ;;
    almiko) measure almiko "$almiko" ;;
    esac
}
programs=(bare text almiko)
for _ in 1 2 3; do
    for program in "${programs[@]}"; do
        run "$program"
    done
done
: >"$results"
# Rotate which goes first, so that a drift of the machine's speed falls on all alike.
for ((round = 0; round < rounds; round++)); do
    for ((i = 0; i < ${#programs[@]}; i++)); do
        run "${programs[(round + i) % ${#programs[@]}]}"
    done
done

# The median of the values of field "key" of the lines of one program.
median() {
    local name=$1 key=$2
    awk -v name="$name" -v key="$key" '$1 == name {
            for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == key) print kv[2] }
        }' "$results" | sort -n | awk '{ v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "Start-up of almiko against an empty FLTK window of the same size"
echo "($rounds rounds on Xvfb, no window manager; medians)"
awk -v bn="$(median bare first_frame_ns)" -v tn="$(median text first_frame_ns)" \
    -v an="$(median almiko first_frame_ns)" -v bk="$(median bare peak_rss_kb)" \
    -v tk="$(median text peak_rss_kb)" -v ak="$(median almiko peak_rss_kb)" 'BEGIN {
    printf "%-21s %12s %12s %10s %12s %12s\n", "", "bare window", "with text", "almiko",
           "almiko/bare", "almiko/text"
    printf "%-21s %9.1f ms %9.1f ms %7.1f ms %11.2fx %11.2fx\n", "start to first frame",
           bn / 1e6, tn / 1e6, an / 1e6, an / bn, an / tn
    printf "%-21s %9.1f MB %9.1f MB %7.1f MB %11.2fx %11.2fx\n", "peak resident memory",
           bk / 1024, tk / 1024, ak / 1024, ak / bk, ak / tk
}'
