#!/usr/bin/env bash
# Peak memory of `almiko-cli ics` as the number of entries grows: the export is written as it is
# made, so the peak should stay near that of an empty folder (only a 64-bit hash per distinct
# line is kept, to tell copies of a line apart). bench/ics-memory.sh BUILD_DIR [ENTRIES...]
set -euo pipefail
cli=$(cd "$1" && pwd)/cli/almiko-cli
daygen=$(cd "$1" && pwd)/bench/almiko-daygen
shift
[ $# -gt 0 ] || set -- 1000 10000 100000
[ -x /usr/bin/time ] || { echo "GNU time is needed (Debian time)" >&2; exit 1; }
work=$(mktemp -d /tmp/almiko-ics-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

mkdir "$work/empty"
printf '%9s %9s %10s %12s %12s\n' entries events "ics KB" "ics 2027 KB" "empty KB"
empty=$(peak "$cli" -d "$work/empty" ics)
for entries in "$@"; do
    folder=$work/$entries
    mkdir "$folder"
    # The generated lines are shorter than 100 bytes; the file is cut to the number asked for.
    "$daygen" "$folder/whole" "$(awk -v n="$entries" 'BEGIN { print n * 100 / 1e6 }')"
    head -n "$entries" "$folder/whole" >"$folder/ALMIKO.SYN"
    rm "$folder/whole"
    lines=$(wc -l <"$folder/ALMIKO.SYN")
    events=$("$cli" -d "$folder" ics 2>/dev/null | grep -c '^BEGIN:VEVENT' || true)
    printf '%9d %9d %10d %12d %12d\n' "$lines" "$events" "$(peak "$cli" -d "$folder" ics)" \
        "$(peak "$cli" -d "$folder" ics 2027)" "$empty"
done
