#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: the g++ build, the clang++ build with
# the sanitizers, clang-tidy, a short run of each fuzz target, the Debian package and its
# checks, and the end-to-end runs of the built programs. Warnings are errors in every build here; a stage that cannot run fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/setup.sh"

echo "== g++ build and test"
"$top/scripts/build.sh" "$top/build" -DALMIKO_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
ctest --test-dir "$top/build" --output-on-failure --parallel "$jobs"

# The second compiler builds everything but the benchmarks, with ASan, UBSan and leak
# detection; the only leaks known are the toolkit's font caches (tests/lsan-suppressions.txt).
echo "== clang++ build (ASan + UBSan + LSan) and test"
"$top/scripts/build.sh" "$top/build-sanitize-clang" -DCMAKE_CXX_COMPILER=clang++ \
    -DALMIKO_SANITIZE=ON -DALMIKO_BENCH=OFF -DALMIKO_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$top/tests/lsan-suppressions.txt" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$top/build-sanitize-clang" --output-on-failure --parallel "$jobs"

# The checks are in .clang-tidy; the clang build's compile commands cover all but the
# benchmarks, which only the g++ build has.
echo "== clang-tidy"
sources="$top/(charset|almanac|cli|platform|resources|shell|tests)/"
run-clang-tidy-14 -quiet -j "$jobs" -p "$top/build-sanitize-clang" "$sources" >"$top/build/clang-tidy.log" 2>&1 &&
    run-clang-tidy-14 -quiet -j "$jobs" -p "$top/build" "$top/bench/" >>"$top/build/clang-tidy.log" 2>&1 || {
    grep -E -A3 ': (error|warning): ' "$top/build/clang-tidy.log" | sed 's/\x1b\[[0-9;]*m//g' >&2
    echo "clang-tidy found problems (all of its output: build/clang-tidy.log)" >&2
    exit 1
}

echo "== fuzz targets, briefly"
"$top/scripts/build.sh" "$top/build-fuzz" -DALMIKO_FUZZ=ON -DALMIKO_GUI=OFF -DALMIKO_BENCH=OFF \
    -DALMIKO_WERROR=ON -DCMAKE_CXX_COMPILER=clang++
"$top/fuzz/run-all.sh" "$top/build-fuzz/fuzz" "${ALMIKO_FUZZ_SECONDS:-20}"

echo "== Debian package: built with Debian's flags, checked, run from a scratch root"
"$top/tests/package/check.sh" "$top/build-package"

echo "== end to end"
# Every end-to-end script, the main run first; lib.sh is their shared part, not a run.
"$top/tests/e2e/run.sh" "$top/build"
for script in "$top"/tests/e2e/*.sh; do
    case $(basename "$script") in
        run.sh | lib.sh) ;;
        *) "$script" "$top/build" ;;
    esac
done
echo "all tests passed"
