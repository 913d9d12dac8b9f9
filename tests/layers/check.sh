#!/usr/bin/env bash
# Fails when a file includes what its layer may not see: the toolkit (FLTK, X11) anywhere outside
# the window framework, its tests and the start-up benchmark's bare window; the framework's
# widgets and internals outside the framework and its tests; a higher layer from a lower one.
#   tests/layers/check.sh SOURCE_ROOT
set -euo pipefail
root=${1:?usage: check.sh SOURCE_ROOT}
cd "$root"
failures=0

# The include lines of the C++ files under the given folders, as FILE:LINE:TEXT.
includes() {
    grep -rnE '^[[:space:]]*#[[:space:]]*include' --include='*.cpp' --include='*.h' --include='*.inc' "$@" || true
}

# forbid WHAT PATTERN FOLDER... : no include line in FOLDER matches PATTERN (unless it also
# matches $allowed).
allowed='^$'
forbid() {
    local what=$1 pattern=$2
    shift 2
    local found
    found=$(includes "$@" | grep -E "$pattern" | grep -vE "$allowed" || true)
    if [ -n "$found" ]; then
        echo "layers: $what:" >&2
        echo "$found" >&2
        failures=$((failures + 1))
    fi
}

toolkit='[<"](FL|X11)/'
everything=(files charset options almanac cli platform resources shell reference tests bench fuzz)

# The toolkit: only the framework (not its toolkit-free system services), the framework's own
# tests and the bare window the start-up benchmark measures against.
mapfile -t outside < <(find "${everything[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) |
    grep -vE '^(platform/[^/]+|platform/(widgets|internal)/.*|tests/platform/.*|bench/startup/bare_window\.cpp)$' || true)
mapfile -t systemTests < <(find tests/platform -name 'system_*' -type f)
forbid "a toolkit header outside the window framework" "$toolkit" "${outside[@]}"
forbid "a toolkit header in the toolkit-free services" "$toolkit" platform/system "${systemTests[@]}"

# The framework's widgets, internals and toolkit-level test helpers: only inside it and its tests.
forbid "the window framework's internals outside it" \
    '"platform/(widgets|internal)/|"platform/testing_toolkit\.h"' \
    files charset options almanac cli resources shell tests/files tests/almanac tests/charset tests/cli tests/shell bench fuzz

# Each layer sees only those below it.
forbid "files/ including another layer" '"(charset|options|almanac|cli|platform|resources|shell)/' files tests/files
forbid "charset/ including another layer" '"(options|almanac|cli|platform|resources|shell)/' charset tests/charset
forbid "options/ including a layer above it" '"(files|almanac|cli|platform|resources|shell)/' options
forbid "almanac/ including a layer above it" '"(cli|platform|resources|shell)/' almanac tests/almanac
# The command line reads the settings file through the toolkit-free reader the desktop uses.
allowed='"platform/system/profile\.h"'
forbid "cli/ including the desktop program's layers" '"(platform|resources|shell)/' cli
allowed='^$'
forbid "shell/ including the command-line program" '"cli/' shell
# The tests' own code is theirs: the programs, the benchmarks and the fuzz targets build without
# it; the plain reference forms are for the tests and the fuzz targets alone.
forbid "the tests' code outside the tests" '"tests/' files charset options almanac cli platform resources shell reference bench fuzz
forbid "a reference form in the programs" '"reference/' files charset options almanac cli platform resources shell bench
# The Windows names of types and constants are shared with the toolkit-free services.
allowed='"platform/wintypes\.h"'
forbid "the system services including the window framework" '"platform/[a-z_]+\.h"' platform/system
# The toolkit widgets know the framework's messages and templates, never its classes, so that
# the framework builds on them and not the other way round.
allowed='"platform/(wintypes|templates|textmap)\.h"'
forbid "the toolkit widgets including the window framework" '"platform/[a-z_]+\.h"' platform/widgets
allowed='^$'
forbid "the window framework including the almanac or the program" '"(almanac|cli|resources|shell)/' platform

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "layers: every include is allowed"
