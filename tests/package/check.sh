#!/usr/bin/env bash
# Builds the Debian package the way a packager would (scripts/package.sh) and checks it: its contents, the desktop entry, the AppStream data, lintian, the manual pages, the bash
# completion, and both programs run from a scratch root the package is unpacked into.
#   tests/package/check.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-package}
failures=0
fail() {
    echo "package: FAIL: $*" >&2
    failures=$((failures + 1))
}

deb=$("$top/scripts/package.sh" "$build")
# Every warning under the hardening flags (an unchecked return value above all) is a fault.
if grep -E "warning:|error:" "$build/build.log"; then
    fail "the build warns under dpkg-buildflags"
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(basename "$deb")" = "almiko_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "the package is named $(basename "$deb")"
echo "package: built $(basename "$deb")"
# The world clock needs the time-zone database and the library that reads it.
depends=$(dpkg-deb -f "$deb" Depends)
# sync and import need the network, WebDAV XML, calendar and GLib libraries, and TLS the
# system's certificate authorities.
for package in tzdata libdate-tz3 libcurl4 libxml2 libical3 libglib2.0-0; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "the package does not depend on $package ($depends)"
done
grep -qE "(^|, )ca-certificates( |,|$)" <<<"$(dpkg-deb -f "$deb" Recommends)" ||
    fail "the package does not recommend ca-certificates"

# Contents.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
    ./usr/bin/almiko ./usr/bin/almiko-cli
    ./usr/libexec/almiko/almiko-cli-ics ./usr/libexec/almiko/almiko-cli-notify
    ./usr/libexec/almiko/almiko-cli-sync ./usr/libexec/almiko/almiko-cli-import
    ./usr/share/man/man1/almiko.1.gz ./usr/share/man/man1/almiko-cli.1.gz
    ./usr/share/man/fi/man1/almiko.1.gz ./usr/share/man/fi/man1/almiko-cli.1.gz
    ./usr/share/icons/hicolor/scalable/apps/almiko.svg
    ./usr/share/applications/almiko.desktop
    ./usr/share/metainfo/io.github.almiko.almiko.metainfo.xml
    ./usr/share/bash-completion/completions/almiko-cli
    ./usr/share/doc/almiko/copyright ./usr/share/doc/almiko/changelog.gz
    ./usr/share/almiko/ALMIKO.HLP ./usr/share/almiko/examples/ALMIKO.NIM
    ./usr/share/almiko/examples/ALMIKO.JUH
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/almiko.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

for size in 16 22 24 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/almiko.png"
    file "$png" | grep -q "PNG image data, $size x $size," || fail "the ${size}x$size icon is not $size pixels"
done
for program in bin/almiko bin/almiko-cli libexec/almiko/almiko-cli-ics libexec/almiko/almiko-cli-notify \
    libexec/almiko/almiko-cli-sync libexec/almiko/almiko-cli-import; do
    file "$root/usr/$program" | grep -q ", stripped" || fail "$program is not stripped"
done
# Docks match the window to its launcher by the class the program's windows carry (the platform
# tests see "almiko", "Almiko" on a real window).
grep -qx "StartupWMClass=Almiko" "$root/usr/share/applications/almiko.desktop" ||
    fail "the desktop entry does not name the window class Almiko"
grep -q "^License: Expat" "$root/usr/share/doc/almiko/copyright" || fail "the copyright file names no licence"
grep -q "<project_license>MIT</project_license>" \
    "$root/usr/share/metainfo/io.github.almiko.almiko.metainfo.xml" || fail "the metainfo names no licence"

# Validators: any message at all is a fault.
out=$(desktop-file-validate "$root/usr/share/applications/almiko.desktop" 2>&1) || true
[ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --pedantic --no-color \
    "$root/usr/share/metainfo/io.github.almiko.almiko.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate failed"
grep -q "^✔ Validation was successful.$" <<<"$out" || fail "appstreamcli validate: $out"
# lintian: no error and no warning. Its informational tags stay visible in the log.
if ! lintian --fail-on error,warning "$deb" \
    >"$build/lintian.log" 2>&1; then
    fail "lintian: $(cat "$build/lintian.log")"
fi
grep -v "^running with root" "$build/lintian.log" || true

# Manual pages: rendered by man and by groff with every warning on, without a word on stderr.
for page in "$root"/usr/share/man/man1/*.1.gz "$root"/usr/share/man/fi/man1/*.1.gz; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$out" ] || fail "man $page: $out"
    out=$(zcat "$page" | groff -ww -z -k -man 2>&1)
    [ -z "$out" ] || fail "groff $page: $out"
done
# Every command and option of each program's own usage is in both of its pages.
for program in almiko almiko-cli; do
    usage=$("$root/usr/bin/$program" --help)
    for word in $(grep -oE '^  (-[-a-z]+|[a-z]+)' <<<"$usage"); do
        for page in "$root/usr/share/man/man1/$program.1.gz" "$root/usr/share/man/fi/man1/$program.1.gz"; do
            LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | grep -qw -- "$word" ||
                fail "${page#"$root"/usr/share/man/} lacks $word"
        done
    done
done

# The programs from the scratch root.
out=$("$root/usr/bin/almiko-cli" --version) || fail "almiko-cli --version failed"
[ "$out" = "almiko-cli $version" ] || fail "almiko-cli --version: $out"
out=$("$root/usr/bin/almiko" --version) || fail "almiko --version failed"
[ "$out" = "almiko $version" ] || fail "almiko --version: $out"
out=$(cd "$root/usr/share/almiko/examples" && "$root/usr/bin/almiko-cli" today) ||
    fail "almiko-cli today failed"
grep -q "^Tänään on : " <<<"$out" || fail "almiko-cli today: $out"
# The holidays and flag days come with the samples, first in the day's view.
out=$("$root/usr/bin/almiko-cli" -d "$root/usr/share/almiko/examples" day 6.12) ||
    fail "almiko-cli day 6.12 failed"
[ "$(sed -n 3,4p <<<"$out")" = "JUHLA- JA LIPUTUSPÄIVÄT:
06.12. Itsenäisyyspäivä. Kansallinen juhlapäivä ja virallinen liputuspäivä." ] ||
    fail "almiko-cli day 6.12 does not begin with Independence Day: $out"
# A heavy command runs its own program from libexec.
out=$(cd "$root/usr/share/almiko/examples" && "$root/usr/bin/almiko-cli" ics 2026 2>/dev/null) ||
    fail "almiko-cli ics failed"
grep -q "^BEGIN:VCALENDAR" <<<"$out" || fail "almiko-cli ics: $out"
# The package depends on what the heavy commands' programs need.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libical3 libnotify4 libcurl4 libxml2; do
    grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "the package does not depend on $library: $depends"
done

# Bash completion, as bash-completion loads it from the package.
completion_table=(
    "almiko-cli |today day search clock ahead notify ics check sync import"
    "almiko-cli se|search"
    "almiko-cli --r|--raw"
    "almiko-cli -d |dir1"
    "almiko-cli --folder dir1 to|today"
    "almiko-cli today |"
    "almiko-cli notify --a|--autostart --at"
    "almiko-cli notify --autostart |on off"
    "almiko-cli ics --f|--folder --files"
    "almiko-cli ics --files |JUH NIM HIS SYN MUI SAN"
    "almiko-cli ics --files MUI,S|MUI,SYN MUI,SAN"
    "almiko-cli -- |today day search clock ahead notify ics check sync import"
    "almiko-cli search -- -x|"
    "almiko-cli sync --d|--dry-run"
    "almiko-cli import yht|yhteystiedot.vcf"
    "almiko-cli import --dry-run m|"
)
mkdir -p "$root/completion/dir1" && touch "$root/completion/file1"
touch "$root/completion/yhteystiedot.vcf" "$root/completion/yhteystiedot.txt" "$root/completion/muistio.txt"
for row in "${completion_table[@]}"; do
    line=${row%%|*}
    want=${row#*|}
    got=$(cd "$root/completion" && bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        read -ra COMP_WORDS <<<"$2"
        [[ $2 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$2
        COMP_POINT=${#COMP_LINE}
        _almiko_cli almiko-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
        echo "${COMPREPLY[*]}"' _ "$root/usr/share/bash-completion/completions/almiko-cli" "$line")
    [ "$got" = "$want" ] || fail "completion of '$line': '$got', not '$want'"
done

if [ "$failures" -ne 0 ]; then
    echo "package: $failures failures" >&2
    exit 1
fi
echo "package: all checks passed"
