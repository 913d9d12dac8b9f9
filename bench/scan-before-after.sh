#!/usr/bin/env bash
# Times two builds of almiko-cli against each other on generated 100 MB day files, one in
# Windows-1252 and the same converted to UTF-8, and one in Windows-1252 with a UTF-8 line every
# hundred: bench/scan-before-after.sh BEFORE_BUILD AFTER_BUILD [WORD...]. The files hold no entry
# for today, so that today's view and the searches read all of them without reaching the
# 8000-character limit. The runs of the two builds are interleaved and their medians compared.
set -euo pipefail
before=$(cd "${1:?usage: scan-before-after.sh BEFORE_BUILD AFTER_BUILD [WORD...]}" && pwd)
after=$(cd "${2:?usage: scan-before-after.sh BEFORE_BUILD AFTER_BUILD [WORD...]}" && pwd)
shift 2
words=("$@")
[ ${#words[@]} -gt 0 ] || words=(ZEPPELIN ÄÄNESTYS)
runs=${ALMIKO_BENCH_RUNS:-15}
megabytes=${ALMIKO_BENCH_MB:-100}
daygen=$after/bench/almiko-daygen
for tool in "$before/cli/almiko-cli" "$after/cli/almiko-cli" "$daygen"; do
    [ -x "$tool" ] || { echo "missing $tool: build the targets almiko-cli and almiko-daygen" >&2; exit 1; }
done

work=$(mktemp -d /tmp/almiko-scan-before-after-XXXXXX)
trap 'rm -rf "$work"' EXIT
day=$(date +%-d) month=$(date +%-m) weekday=$(date +%w)
mkdir "$work/1252" "$work/utf-8" "$work/mixed"
"$daygen" "$work/1252/ALMIKO.HIS" "$megabytes" "$day" "$month" "$weekday"
iconv -f WINDOWS-1252 -t UTF-8 "$work/1252/ALMIKO.HIS" >"$work/utf-8/ALMIKO.HIS"
# Every hundredth line in UTF-8, as lines appended from a terminal over the years would stand.
awk 'NR % 100 == 0 { print | "iconv -f WINDOWS-1252 -t UTF-8"; close("iconv -f WINDOWS-1252 -t UTF-8"); next } { print }' \
    "$work/1252/ALMIKO.HIS" >"$work/mixed/ALMIKO.HIS"

time_ms() {
    local start end
    start=$EPOCHREALTIME
    "$@" >/dev/null
    end=$EPOCHREALTIME
    echo "$(( (${end/./} - ${start/./}) ))" | awk '{ printf "%.3f\n", $1 / 1000 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%d interleaved runs each; ratio = after / before (below 1.10 is within 10 %%)\n' "$runs"
printf '%-8s %-22s %11s %11s %7s\n' file view "before ms" "after ms" ratio
for kind in 1252 utf-8 mixed; do
    cd "$work/$kind"
    bytes=$(stat -c %s ALMIKO.HIS)
    views=("today")
    for word in "${words[@]}"; do views+=("search $word"); done
    for view in "${views[@]}"; do
        read -r -a args <<<"$view"
        # Warm the page cache; both builds must show the same view.
        "$before/cli/almiko-cli" "${args[@]}" >"$work/before.txt"
        "$after/cli/almiko-cli" "${args[@]}" >"$work/after.txt"
        same=$(cmp -s "$work/before.txt" "$work/after.txt" && echo "" || echo "   (the views differ)")
        size=$(wc -c <"$work/after.txt")
        : >"$work/before.ms" >"$work/after.ms"
        for ((i = 0; i < runs; i++)); do
            time_ms "$before/cli/almiko-cli" "${args[@]}" >>"$work/before.ms"
            time_ms "$after/cli/almiko-cli" "${args[@]}" >>"$work/after.ms"
        done
        b=$(median <"$work/before.ms")
        a=$(median <"$work/after.ms")
        awk -v k="$kind" -v n="$view" -v b="$b" -v a="$a" -v s="$same" -v v="$size" -v bytes="$bytes" \
            'BEGIN { printf "%-8s %-22s %11.1f %11.1f %7.3f   (%d MB/s after; view %d bytes)%s\n",
                     k, n, b, a, a / b, bytes / a / 1000, v, s }'
    done
done
