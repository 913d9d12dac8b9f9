#!/usr/bin/env bash
# Times almiko-cli against grep on one generated 100 MB day file: bench/scan-vs-grep.sh BUILD_DIR
# [WORD...]. The file is ALMIKO.HIS (the other four day files are missing) and holds no entry for
# today, so that today's view and the searches read all of it without reaching the 8000-character
# limit. Each almiko-cli command is timed against `LC_ALL=C grep -c -F` with the same keys, the
# runs interleaved, and the medians compared.
set -euo pipefail
build=$(cd "${1:?usage: scan-vs-grep.sh BUILD_DIR [WORD...]}" && pwd)
shift
words=("$@")
[ ${#words[@]} -gt 0 ] || words=(ZEPPELIN KALEVALA)
runs=${ALMIKO_BENCH_RUNS:-15}
megabytes=${ALMIKO_BENCH_MB:-100}
cli=$build/cli/almiko-cli
daygen=$build/bench/almiko-daygen
for tool in "$cli" "$daygen"; do
    [ -x "$tool" ] || { echo "missing $tool: build the targets almiko-cli and almiko-daygen" >&2; exit 1; }
done

# grep in the C locale, as the comparison means it (almiko-cli does not look at the locale).
export LC_ALL=C

work=$(mktemp -d /tmp/almiko-scan-vs-grep-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

day=$(date +%-d) month=$(date +%-m) weekday=$(date +%w)
dateKey=$(date +%d.%m.)
weeklyKey="VVV$weekday"
monthlyKey=$(printf 'KK%2d' "$day")
"$daygen" ALMIKO.HIS "$megabytes" "$day" "$month" "$weekday"
bytes=$(stat -c %s ALMIKO.HIS)

# name | almiko-cli arguments | grep keys, all separated by tabs
cases=("today"$'\t'"today"$'\t'"$dateKey"$'\t'"$weeklyKey"$'\t'"$monthlyKey")
for word in "${words[@]}"; do
    cases+=("search $word"$'\t'"search $word"$'\t'"$word")
done

# One timed run in milliseconds, output discarded (grep -c reads the whole file all the same).
time_ms() {
    local start end
    start=$EPOCHREALTIME
    "$@" >/dev/null || [ $? -eq 1 ]  # grep -c exits 1 when it counts nothing
    end=$EPOCHREALTIME
    echo "$(( (${end/./} - ${start/./}) ))" | awk '{ printf "%.3f\n", $1 / 1000 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf 'file: %s bytes, today %s %s "%s", %d interleaved runs each\n' "$bytes" "$dateKey" \
    "$weeklyKey" "$monthlyKey" "$runs"
printf '%-20s %10s %10s %10s %10s %8s\n' view "almiko ms" "MB/s" "grep ms" "MB/s" ratio
for entry in "${cases[@]}"; do
    IFS=$'\t' read -r -a fields <<<"$entry"
    name=${fields[0]}
    read -r -a cliArgs <<<"${fields[1]}"
    grepArgs=()
    for key in "${fields[@]:2}"; do grepArgs+=(-e "$key"); done
    # Warm the page cache and check that the view is not cut by the limit.
    "$cli" "${cliArgs[@]}" >"$work/view.txt"
    matches=$(grep -c -F "${grepArgs[@]}" ALMIKO.HIS || true)
    : >"$work/almiko" >"$work/grep"
    for ((i = 0; i < runs; i++)); do
        time_ms "$cli" "${cliArgs[@]}" >>"$work/almiko"
        time_ms grep -c -F "${grepArgs[@]}" ALMIKO.HIS >>"$work/grep"
    done
    a=$(median <"$work/almiko")
    g=$(median <"$work/grep")
    awk -v n="$name" -v a="$a" -v g="$g" -v b="$bytes" -v m="$matches" -v v="$(wc -c <"$work/view.txt")" \
        'BEGIN { printf "%-20s %10.1f %10.0f %10.1f %10.0f %7.2fx   (grep counts %d lines; view %d bytes)%s\n",
                 n, a, b / a / 1000, g, b / g / 1000, g / a, m, v,
                 (v > 7500 ? " NOT COMPARABLE: the view reached the 8000-character limit" : "") }'
done
