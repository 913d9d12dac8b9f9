#!/usr/bin/env bash
# Sets up what is missing and builds the Debian package as a packager would: Debian's build flags with every hardening
# option, the programs alone (no tests), installed under /usr. Prints the package's path.
#   scripts/package.sh [BUILD_DIR]      (default build-package/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-package}
"$top/scripts/setup.sh" >&2

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    cmake -S "$top" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" --parallel "$(nproc)" >"$build/build.log" 2>&1 || {
    cat "$build/build.log" >&2
    exit 1
}
rm -f "$build"/almiko_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || {
    cat "$build/cpack.log" >&2
    exit 1
}
ls "$build"/almiko_*.deb
