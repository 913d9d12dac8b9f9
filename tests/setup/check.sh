#!/usr/bin/env bash
# The packages scripts/setup.sh installs for building and running (its run set) are enough for
# the programs' build without the tests: every tool, pkg-config module and CMake package the
# build requires outside tests/, bench/ and fuzz/ comes from a package of the run set or one it
# depends on (or an essential one); apt can install the run set (a dry run); no package is in
# both sets.
#   tests/setup/check.sh SOURCE_ROOT
set -euo pipefail
root=${1:?usage: check.sh SOURCE_ROOT}
cd "$root"
failures=0
fail() {
    echo "setup: $*" >&2
    failures=$((failures + 1))
}

mapfile -t run < <(bash scripts/setup.sh --list run)
mapfile -t all < <(bash scripts/setup.sh --list test)
[ ${#run[@]} -gt 0 ] || fail "the run set is empty"
duplicates=$(printf '%s\n' "${all[@]}" | sort | uniq -d)
[ -z "$duplicates" ] || fail "in both sets: $duplicates"

# A dry run: apt knows every package of the run set and can install them together.
if ! simulated=$(apt-get install -s --no-install-recommends "${run[@]}" 2>&1); then
    fail "apt cannot install the run set:"
    echo "$simulated" >&2
fi

# The run set and everything it depends on.
mapfile -t closure < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances "${run[@]}" | sed -n 's/^\([a-z0-9][^ <>]*\)$/\1/p' |
    sort -u)
provided() {
    local package=${1%%:*}
    printf '%s\n' "${closure[@]}" | grep -qx "$package" && return 0
    [ "$(dpkg-query -W -f='${Essential}' "$package" 2>/dev/null)" = yes ]
}
# The package a file comes from: by its name, else links followed, else without the /usr that
# merged /bin into /usr/bin.
owner() {
    local real found
    real=$(realpath "$1")
    for candidate in "$1" "$real" "${real#/usr}"; do
        found=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) || true
        if [ -n "$found" ]; then
            echo "$found"
            return
        fi
    done
}
check_file() {
    local what=$1 file=$2 package
    if [ -z "$file" ] || [ ! -e "$file" ]; then
        fail "$what: not found here"
        return
    fi
    package=$(owner "$file")
    if [ -z "$package" ]; then
        fail "$what ($file) belongs to no package"
    elif ! provided "$package"; then
        fail "$what comes from $package, which the run set does not install"
    fi
}

# What the build requires, as its CMake files say. GoogleTest and Google Benchmark are
# required only with the tests and the benchmarks.
mapfile -t cmake_files < <(find . -name CMakeLists.txt -not -path './tests/*' -not -path './bench/*' \
    -not -path './fuzz/*' -not -path './build*' -not -path './.git/*')
requires=$(cat "${cmake_files[@]}" | tr '\n' ' ' | grep -oE '(find_program|pkg_check_modules|find_package)\([^)]*REQUIRED[^)]*\)' || true)
while read -r call; do
    [ -n "$call" ] || continue
    kind=${call%%(*}
    read -r -a words <<<"${call#*(}"
    words[-1]=${words[-1]%)}
    case $kind in
        find_program) check_file "program ${words[1]}" "$(command -v "${words[1]}" || true)" ;;
        find_package)
            case ${words[0]} in GTest | benchmark) continue ;; esac
            check_file "CMake package ${words[0]}" "$(find /usr/lib /usr/share -name "${words[0]}Config.cmake" \
                -o -name "${words[0]}-config.cmake" -o -name "Find${words[0]}.cmake" 2>/dev/null |
                head -n 1)"
            ;;
        pkg_check_modules)
            for module in "${words[@]:1}"; do
                case $module in REQUIRED | QUIET | IMPORTED_TARGET | GLOBAL) continue ;; esac
                check_file "pkg-config module $module" \
                    "$(pkg-config --variable=pcfiledir "$module" 2>/dev/null)/$module.pc"
            done
            ;;
    esac
done <<<"$(echo "$requires" | sed 's/) */)\n/g')"
# And the compilers CMake uses.
check_file "the C++ compiler" "$(command -v c++)"
check_file "cmake" "$(command -v cmake)"

[ "$failures" -eq 0 ] || exit 1
echo "setup: the run set (${#run[@]} packages) builds and runs the programs"
