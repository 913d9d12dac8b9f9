#!/usr/bin/env bash
# Times `almiko-cli today` and `almiko-cli ahead N` as whole runs on a folder of day files, with
# perf stat (task clock, mean of many runs): bench/ahead-vs-today.sh BUILD_DIR [FOLDER] [RUNS]
# ahead reads every day file once, whatever N, so it should stay within a few times today.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli=$(cd "$1" && pwd)/cli/almiko-cli
folder=${2:-$top/examples}
runs=${3:-300}
command -v perf >/dev/null || { echo "perf is needed (Debian linux-perf)" >&2; exit 1; }
cd "$folder"
for command in "today" "ahead 7" "ahead 366"; do
    # shellcheck disable=SC2086
    ms=$(perf stat -r "$runs" -x, -e task-clock "$cli" $command 2>&1 >/dev/null | tail -1 | cut -d, -f1)
    printf '%-10s %6s ms task clock, mean of %d runs\n' "$command" "$ms" "$runs"
done
