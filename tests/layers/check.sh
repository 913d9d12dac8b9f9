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

toolkit='[<"](FL|X11)/'
# only FOLDER SEES...: the project headers that FOLDER's files include lie in FOLDER or in one of
# the folders it sees (each layer sees those below it, never one beside or above).
only() {
    local folder=$1
    shift
    local seen
    seen=$(printf '%s|' "$folder" "$@")
    forbid "$folder/ including a folder it may not see (it sees ${*:-nothing})" \
        "^[^:]+:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*\"(?!(${seen%|})/)[a-z_]+/" "$folder"
}
# forbid WHAT PATTERN FOLDER... : no include line in FOLDER matches PATTERN (a Perl regular
# expression, for its look-ahead).
forbid() {
    local what=$1 pattern=$2
    shift 2
    local found
    found=$(includes "$@" | grep -P "$pattern" || true)
    if [ -n "$found" ]; then
        echo "layers: $what:" >&2
        echo "$found" >&2
        failures=$((failures + 1))
    fi
}

# The program's layers, lowest first.
only files
only charset
only options charset
only almanac files charset
only system files charset
only calendar almanac system options files charset
only cli calendar almanac system options files charset
only platform system files charset
only resources platform charset
only shell platform resources almanac system options files charset
only reference charset
# Their tests see what the layer they test sees, the tests' shared helpers and the plain reference
# forms; the command line's conventions are checked against the desktop program's command line.
only tests/files files tests
only tests/charset charset reference tests
only tests/almanac almanac files charset reference tests
only tests/system system files charset tests
only tests/calendar calendar almanac system options files charset tests
only tests/cli cli calendar almanac system options files charset shell tests
only tests/platform platform system files charset tests
only tests/shell shell platform resources almanac system options files charset tests
only bench bench cli almanac files charset
only fuzz fuzz cli calendar almanac system options files charset reference

# The toolkit: only the window framework (its classes, widgets and internals), its tests and
# the bare window the start-up benchmark measures against.
mapfile -t outside < <(find files charset options almanac system calendar cli platform resources shell reference tests bench fuzz \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) |
    grep -vE '^(platform/.*|tests/platform/.*|bench/startup/bare_window\.cpp)$' || true)
forbid "a toolkit header outside the window framework" "$toolkit" "${outside[@]}"

# The framework's widgets, internals and toolkit-level test helpers: only inside it and its tests.
forbid "the window framework's internals outside it" \
    '"platform/(widgets|internal)/|"platform/testing_toolkit\.h"' \
    resources shell tests/shell
# The toolkit widgets know the framework's messages, templates and text positions, never its
# classes, so that the framework builds on them and not the other way round.
forbid "the toolkit widgets including the window framework's classes" \
    '"platform/(?!(wintypes|templates|textmap)\.h")[a-z_]+\.h"' platform/widgets

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "layers: every include is allowed"
