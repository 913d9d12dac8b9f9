#!/usr/bin/env bash
# Measures how fast `almiko-cli today` runs on the sample day files, and its peak resident
# memory, against the same light core built alone without any heavy command (the yardstick a
# build without libical, libnotify, libcurl and libxml2 gives) and against a build that links the
# heavy commands in, as almiko-cli was built before they became helper programs. The three
# run in turn, round after round, each started by the same probe; prints the medians and ratios,
# and the libraries each program needs.
#   bench/cli-startup/cli-startup.sh BUILD_DIR [ROUNDS]     (default 301 rounds)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [ROUNDS]" >&2
    exit 2
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
rounds=${2:-301}
case $rounds in
'' | *[!0-9]* | 0)
    echo "cli-startup.sh: ROUNDS must be a positive number" >&2
    exit 2
    ;;
esac

cli=$build/cli/almiko-cli
core=$build/bench/cli-startup/almiko-cli-light-core
linked=$build/bench/cli-startup/almiko-cli-linked
probe=$build/bench/cli-startup/cli_probe
for program in "$cli" "$core" "$linked" "$probe"; do
    if [ ! -x "$program" ]; then
        echo "cli-startup.sh: $program is missing; build the targets almiko-cli," \
            "almiko-cli-light-core, almiko-cli-linked and cli_probe first" >&2
        exit 1
    fi
done

results=$(mktemp)
trap 'rm -f "$results"' EXIT
cd "$top/examples"

measure() {
    local name=$1 program=$2 line
    if ! line=$("$probe" "$program" today); then
        echo "cli-startup.sh: measuring $name failed" >&2
        exit 1
    fi
    echo "$name $line" >>"$results"
}
names=(core cli linked)
programs=("$core" "$cli" "$linked")
# A few unmeasured runs first, so that the page cache is warm for all.
for _ in 1 2 3 4 5; do
    for ((i = 0; i < ${#names[@]}; i++)); do measure "${names[i]}" "${programs[i]}"; done
done
: >"$results"
# Rotate which goes first, so that a drift of the machine's speed falls on all alike.
for ((round = 0; round < rounds; round++)); do
    for ((i = 0; i < ${#names[@]}; i++)); do
        j=$(((round + i) % ${#names[@]}))
        measure "${names[j]}" "${programs[j]}"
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

heavy() {
    ldd "$1" | grep -oE 'lib(ical|notify|curl|xml2)[^ ]*' | sort -u | tr '\n' ' '
}

echo "almiko-cli today on the sample day files ($rounds rounds; medians)"
awk -v kn="$(median core run_ns)" -v cn="$(median cli run_ns)" -v ln="$(median linked run_ns)" \
    -v kk="$(median core peak_rss_kb)" -v ck="$(median cli peak_rss_kb)" \
    -v lk="$(median linked peak_rss_kb)" 'BEGIN {
    printf "%-21s %12s %12s %12s %12s %12s\n", "", "light core", "almiko-cli", "linked",
           "cli/core", "linked/core"
    printf "%-21s %9.2f ms %9.2f ms %9.2f ms %11.3fx %11.3fx\n", "start to end",
           kn / 1e6, cn / 1e6, ln / 1e6, cn / kn, ln / kn
    printf "%-21s %9.2f MB %9.2f MB %9.2f MB %11.3fx %11.3fx\n", "peak resident memory",
           kk / 1024, ck / 1024, lk / 1024, ck / kk, lk / kk
}'
echo "heavy libraries needed: light core: $(heavy "$core")-; almiko-cli: $(heavy "$cli")-;" \
    "linked: $(heavy "$linked")"
