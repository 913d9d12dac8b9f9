#!/usr/bin/env bash
# Every command of almiko-cli's command table (as its --help lists them) is told in the help
# document, in both manual pages (an entry under the commands and an example) and in the README,
# each with an example command line.
#   tests/docs/commands.sh ALMIKO_CLI SOURCE_ROOT
set -euo pipefail
cli=${1:?usage: commands.sh ALMIKO_CLI SOURCE_ROOT}
root=${2:?usage: commands.sh ALMIKO_CLI SOURCE_ROOT}
failures=0
fail() {
    echo "docs: $*" >&2
    failures=$((failures + 1))
}

# The usage lists the commands first, one a line after two blanks, up to the first empty line.
mapfile -t commands < <("$cli" --help | sed -n '3,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\)\( .*\)\{0,1\}$/\1/p')
[ ${#commands[@]} -ge 10 ] || fail "almiko-cli --help lists only: ${commands[*]}"
printf '%s\n' "${commands[@]}" | grep -qx today || fail "no today among the commands"

# An example: a line that runs almiko-cli with the command (options may come before it).
example='almiko-cli( +-[^ <]+( +[A-Z~/][^ <]*)?)* +'
for command in "${commands[@]}"; do
    grep -Eq "<tt>${example}${command}([ <]|$)|^${example}${command}( |$)" "$root/resources/ALMIKO.HLP" ||
        fail "the help document (resources/ALMIKO.HLP) has no example of $command"
    for page in almiko-cli.1.scd.in almiko-cli.fi.1.scd.in; do
        grep -Eq "^\*${command}\*" "$root/packaging/man/$page" ||
            fail "$page has no entry for $command"
        grep -Eq "^${example}${command}( |$)" "$root/packaging/man/$page" ||
            fail "$page has no example of $command"
    done
    grep -Eq "^${example}${command}( |$)" "$root/README.md" ||
        fail "README.md has no example of $command"
done
[ "$failures" -eq 0 ] || exit 1
echo "docs: all ${#commands[@]} commands told, each with an example"
