#!/usr/bin/env bash
# The light commands load none of the heavy libraries, and the heavy ones reach them through
# their helper programs under libexec/almiko: the dynamic loader's own record (LD_DEBUG) of every
# library a run of almiko-cli opens, dlopen included. A missing program is a clear failure.
#   tests/cli/light_commands.sh ALMIKO_CLI EXAMPLES_DIR
set -euo pipefail
cli=$(realpath "$1")
examples=$2
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
heavy='lib(ical|notify|curl|xml2)[.-]'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# notify must reach no desktop of the user's, nor leave its date in the user's state folder.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" XDG_STATE_HOME="$work/state"

# The libraries one run opens, as the loader logs them.
opened() {
    (cd "$examples" && LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loader" "$cli" "$@" >/dev/null 2>&1) || true
    cat "$work"/loader.* 2>/dev/null | grep -oE 'file=[^ ]+' | sort -u
    rm -f "$work"/loader.*
}

for command in today "day 24.12" "search joulu" ahead check clock; do
    # shellcheck disable=SC2086 # the command's words
    libraries=$(opened $command)
    [ -n "$libraries" ] || fail "$command: the loader logged nothing"
    if grep -E "$heavy" <<<"$libraries"; then
        fail "$command loads a heavy library"
    fi
done
grep -qE 'libical[.-]' <<<"$(opened ics 2026)" || fail "ics does not reach libical"
grep -qE 'libnotify[.-]' <<<"$(opened notify)" || fail "notify does not reach libnotify"

# almiko-cli without its programs beside it: the heavy command says what it could not start.
mkdir -p "$work/bin"
cp "$cli" "$work/bin/almiko-cli"
status=0
err=$(cd "$examples" && "$work/bin/almiko-cli" ics 2026 2>&1 >/dev/null) || status=$?
[ "$status" = 1 ] || fail "a missing program: status $status"
# The system's reason comes last, in the language the system has for it (cli_binary_test).
want="almiko-cli ics: komentoa ei voitu käynnistää: $work/libexec/almiko/almiko-cli-ics: "
[[ "$err" == "$want"?* ]] || fail "a missing program: '$err', not '$want...'"

[ "$failures" -eq 0 ] || exit 1
echo "ok: the light commands load no heavy library"
