#!/usr/bin/env bash
# The desktop program started where there is no display says so in one Finnish line that names
# the display and points to almiko-cli, and ends with 1; not the toolkit's English.
#   tests/shell/no_display.sh ALMIKO EXAMPLES
set -euo pipefail
almiko=${1:?usage: no_display.sh ALMIKO EXAMPLES}
examples=${2:?usage: no_display.sh ALMIKO EXAMPLES}
failures=0
tail="; päätteessä samat näkymät näyttää almiko-cli (almiko-cli today)"
check() {
    local what=$1 expected=$2 said status=0
    shift 2
    said=$("$@" "$almiko" "$examples" 2>&1 >/dev/null) || status=$?
    if [ "$said" != "$expected" ] || [ "$status" -ne 1 ]; then
        echo "$what: got status $status and:" >&2
        echo "$said" >&2
        echo "expected status 1 and:" >&2
        echo "$expected" >&2
        failures=$((failures + 1))
    fi
}
check "DISPLAY unset" "almiko: näyttöä ei ole (DISPLAY puuttuu)$tail" env -u DISPLAY
check "DISPLAY empty" "almiko: näyttöä ei ole (DISPLAY puuttuu)$tail" env DISPLAY=
check "no such display" "almiko: näyttöön :99999 ei saatu yhteyttä$tail" env DISPLAY=:99999
[ "$failures" -eq 0 ] || exit 1
echo "no display: said in Finnish"
