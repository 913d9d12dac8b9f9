#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Almiko needs, when missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libfltk1.3-dev fonts-dejavu-core libglib2.0-dev
    clang clang-tidy libclang-rt-14-dev
    xvfb xauth xdotool faketime openbox imagemagick x11-utils xsel
    scdoc librsvg2-bin
    desktop-file-utils appstream lintian dpkg-dev fakeroot file man-db groff-base bash-completion
    libical-dev python3-icalendar python3-vobject python3-dateutil khal time
    libnotify-dev dbus python3-dbusmock systemd
    libcurl4-openssl-dev libxml2-dev radicale vdirsyncer apache2-utils python3-passlib python3-bcrypt
    openssl
    libhowardhinnant-date-dev tzdata
    locales libc-l10n
)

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
