#!/usr/bin/env bash
# Installs the Debian packages Almiko needs, when missing:
#   scripts/setup.sh run    what building and running the programs need (scripts/run.sh)
#   scripts/setup.sh        that and what testing needs as well (scripts/test.sh)
#   scripts/setup.sh --list run|test    prints the packages of that set, one a line
set -euo pipefail

# Building (with -DBUILD_TESTING=OFF) and running: the compiler and CMake, the toolkit and the
# program's libraries, the manual pages' and the icon's tools, the time-zone database, the
# Finnish system messages, a font.
run_packages=(
    build-essential cmake pkg-config
    libfltk1.3-dev fonts-dejavu-core libglib2.0-dev
    libical-dev libnotify-dev libcurl4-openssl-dev libxml2-dev
    libhowardhinnant-date-dev tzdata locales libc-l10n
    scdoc librsvg2-bin
)
# Testing: GoogleTest and Google Benchmark, the second compiler and its sanitizers, the X server
# and the tools that drive it, the package checks, the servers and clients the tests talk to.
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang clang-tidy libclang-rt-14-dev
    xvfb xauth xdotool faketime openbox imagemagick x11-utils xsel
    desktop-file-utils appstream lintian dpkg-dev fakeroot file man-db groff-base bash-completion
    python3-icalendar python3-vobject python3-dateutil khal time
    dbus python3-dbusmock systemd
    radicale vdirsyncer apache2-utils python3-passlib python3-bcrypt openssl
)

list=false
if [ "${1:-}" = --list ]; then
    list=true
    shift
fi
case ${1:-test} in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: setup.sh [--list] [run|test]" >&2
        exit 2
        ;;
esac
if $list; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
