#!/usr/bin/env bash
# Times `almiko-cli today` and `almiko-cli ahead N` as whole runs, with perf stat (task clock,
# mean of many runs): bench/ahead-vs-today.sh BUILD_DIR [FOLDER] [RUNS]
# Without a folder, on generated day files of 10 MB and 100 MB (ALMIKO_BENCH_SIZES, megabytes)
# that hold no entry for today, so that today's view reads all of it; with one, on its files.
# ahead reads every day file once, whatever N, so it should stay within a few times today.
set -euo pipefail
build=$(cd "$1" && pwd)
cli=$build/cli/almiko-cli
runs=${3:-100}
command -v perf >/dev/null || { echo "perf is needed (Debian linux-perf)" >&2; exit 1; }

time_folder() {
    cd "$1"
    for command in "today" "ahead 7" "ahead 366"; do
        # shellcheck disable=SC2086
        ms=$(perf stat -r "$runs" -x, -e task-clock "$cli" $command 2>&1 >/dev/null | tail -1 | cut -d, -f1)
        printf '%-10s %6s ms task clock, mean of %d runs\n' "$command" "$ms" "$runs"
    done
}

if [ $# -ge 2 ] && [ -n "$2" ]; then
    time_folder "$2"
    exit 0
fi
daygen=$build/bench/almiko-daygen
[ -x "$daygen" ] || { echo "missing $daygen: build the target almiko-daygen" >&2; exit 1; }
work=$(mktemp -d /tmp/almiko-ahead-vs-today-XXXXXX)
trap 'rm -rf "$work"' EXIT
for megabytes in ${ALMIKO_BENCH_SIZES:-10 100}; do
    mkdir "$work/$megabytes"
    "$daygen" "$work/$megabytes/ALMIKO.HIS" "$megabytes" "$(date +%-d)" "$(date +%-m)" "$(date +%w)"
    echo "$megabytes MB:"
    time_folder "$work/$megabytes"
done
