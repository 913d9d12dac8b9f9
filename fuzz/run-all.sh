#!/usr/bin/env bash
# Runs every fuzz target built in a directory for a short while: fuzz/run-all.sh BUILD_FUZZ_DIR SECONDS
# Each target starts from a small corpus of its own in a temporary directory; a crash, a leak or
# a sanitizer report fails the run, and the input that caused it is kept in the build directory.
# SECONDS is per target; the targets run side by side, one per core (ALMIKO_FUZZ_JOBS), and
# ALMIKO_FUZZ_BUDGET (150 s by default) caps the whole run by giving each target its share when
# there are many.
set -euo pipefail
dir=${1:?usage: run-all.sh BUILD_FUZZ_DIR SECONDS}
seconds=${2:-20}
dir=$(cd "$dir" && pwd)

work=$(mktemp -d /tmp/almiko-fuzz-run-XXXXXX)
trap 'rm -rf "$work"' EXIT

here=$(cd "$(dirname "$0")" && pwd)

seed() {
    # Small seeds of what the targets read; each target finds its way from them.
    printf '\x05\x00 24.12.1994  Joulu KEY\r\n 00.00.VVV1  Palaveri\r\n' >"$1/lines"
    printf '\x61\x01 24.12.0000  P\xe4iv\xe4\n 00.00.KK 5  Vuokra\r\n\x1a tail KEY\n' >"$1/ctrlz"
    printf '\x7f\x02\xef\xbb\xbf 24.12.0000  P\xc3\xa4iv\xc3\xa4 \xc3\x84IT\xc3\x84\n' >"$1/utf8"
    printf '\x03\x80\x03KEY\x02EE\x80KEY KE\rY\n' >"$1/keys"
    printf '1,5' >"$1/date"
    # The settings file and the editor's command line.
    printf '[Editori]\r\nEditori=notepad.exe\r\n' >"$1/ini"
    printf 'notepad.exe  ALMIKO.SYN' >"$1/command"
    printf '"a b" c""d ""' >"$1/quotes"
    # A contact and a calendar server's answer.
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Liisa\r\n  P\\,\r\nBDAY:--0315\r\nEND:VCARD\r\n' >"$1/vcard"
    printf '<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:response><d:href>/cal/a.ics</d:href><d:propstat><d:prop><d:getetag>"1"</d:getetag><c:calendar-data>B</c:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>' >"$1/multistatus"
    # A help document.
    printf '<html><body><table border=1><tr><td colspan=2>x</td></tr></table><img src=a.png alt=k>'\
'<pre>\ta &#65; &amp;</pre><font size=7>w</font><a href="b.html#x">b</a></body></html>' >"$1/help"
}

# The build lists its targets; each must be there.
[ -s "$dir/targets.txt" ] || { echo "no list of fuzz targets in $dir (targets.txt)" >&2; exit 1; }
targets=()
while read -r name; do
    [ -n "$name" ] || continue
    [ -x "$dir/$name" ] || { echo "fuzz target $name is missing in $dir" >&2; exit 1; }
    targets+=("$dir/$name")
done <"$dir/targets.txt"
budget=${ALMIKO_FUZZ_BUDGET:-150}
share=$((budget / ${#targets[@]}))
[ "$share" -ge 1 ] || share=1
[ "$seconds" -le "$share" ] || seconds=$share

# One target on each core at a time; each writes its log, and its verdict once it ends.
run_one() {
    local target=$1 name corpus options=()
    name=$(basename "$target")
    corpus="$work/$name"
    mkdir -p "$corpus"
    seed "$corpus"
    local runner=()
    case "$name" in
        fuzz_day*) options+=(-dict="$here/day-files.dict") ;;
        fuzz_charset) options+=(-dict="$here/utf8-edges.dict") ;;
        # The help document's pages go through the real viewer, on a display of their own; the
        # toolkit's font caches live as long as the process.
        fuzz_help_page)
            options+=(-dict="$here/help-page.dict")
            runner=(env LSAN_OPTIONS=suppressions="$here/../tests/lsan-suppressions.txt"
                "$here/../tests/with-xvfb.sh")
            ;;
    esac
    # -timeout is the watchdog of one input: an input that takes longer is a hang, and fails.
    if (cd "$dir" && "${runner[@]}" "$target" "${options[@]}" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
            -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/$name-" \
            "$corpus" 2>"$work/$name.log"); then
        echo ok >"$work/$name.verdict"
    else
        echo failed >"$work/$name.verdict"
    fi
}

parallel=${ALMIKO_FUZZ_JOBS:-$(nproc)}
running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    echo "== $(basename "$target") (${seconds}s)"
    run_one "$target" &
    running=$((running + 1))
done
wait

failed=()
for target in "${targets[@]}"; do
    name=$(basename "$target")
    if [ "$(cat "$work/$name.verdict" 2>/dev/null)" = ok ]; then
        echo "$name: $(grep -E '^stat::number_of_executed_units' "$work/$name.log" || echo done)"
    else
        echo "== $name failed:"
        tail -n 40 "$work/$name.log"
        failed+=("$name")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets failed: ${failed[*]}" >&2
    exit 1
fi
echo "all ${#targets[@]} fuzz targets ran clean"
