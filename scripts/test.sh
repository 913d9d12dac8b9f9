#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: the g++ build, the clang++ build with
# the sanitizers, clang-tidy, a short run of each fuzz target, the Debian package and its
# checks, and the end-to-end runs of the built programs. Warnings are errors in every build
# here; a stage that cannot run fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/setup.sh"

echo "== g++ build and test"
"$top/scripts/build.sh" "$top/build" -DALMIKO_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
ctest --test-dir "$top/build" --output-on-failure --parallel "$jobs"

# The second compiler builds everything but the benchmarks, with ASan, UBSan and leak
# detection; the only leaks known are the toolkit's font caches (tests/lsan-suppressions.txt).
# The allocator is kept from timing its returns of memory: it would call clock_gettime from
# inside malloc, and libfaketime's clock_gettime, which the tests preload, looks up the real one
# with dlsym, which calls malloc again and deadlocks.
echo "== clang++ build (ASan + UBSan + LSan) and test"
"$top/scripts/build.sh" "$top/build-sanitize-clang" -DCMAKE_CXX_COMPILER=clang++ \
    -DALMIKO_SANITIZE=ON -DALMIKO_BENCH=OFF -DALMIKO_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
ASAN_OPTIONS=detect_leaks=1:allocator_release_to_os_interval_ms=-1 LSAN_OPTIONS=suppressions="$top/tests/lsan-suppressions.txt":print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$top/build-sanitize-clang" --output-on-failure --parallel "$jobs"

echo "== fuzz targets: build"
# Without the tests: a fuzzer's build must not need them.
"$top/scripts/build.sh" "$top/build-fuzz" -DALMIKO_FUZZ=ON -DALMIKO_GUI=OFF -DALMIKO_BENCH=OFF -DBUILD_TESTING=OFF \
    -DALMIKO_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

# The checks are in .clang-tidy. Each file is checked once, with the compile commands of a build
# that has it: the clang build all but the benchmarks and fuzz targets, which only the g++ and
# the fuzz builds have. It runs while the fuzz targets run, which take their time whatever the
# cores.
echo "== clang-tidy, alongside the fuzz targets"
tidy_log=$top/build/clang-tidy.log
tidy() {
    run-clang-tidy-14 -quiet -j "$jobs" -p "$1" "$2" >>"$tidy_log" 2>&1
}
: >"$tidy_log"
{
    tidy "$top/build-sanitize-clang" "$top/(files|charset|options|almanac|system|calendar|cli|platform|resources|shell|reference|tests)/" &&
        tidy "$top/build" "$top/bench/" && tidy "$top/build-fuzz" "$top/fuzz/"
} &
tidy_pid=$!
trap 'kill "$tidy_pid" 2>/dev/null || true' EXIT

echo "== fuzz targets, briefly"
"$top/fuzz/run-all.sh" "$top/build-fuzz/fuzz" "${ALMIKO_FUZZ_SECONDS:-20}"

if ! wait "$tidy_pid"; then
    sed 's/\x1b\[[0-9;]*m//g' "$tidy_log" | grep -E -A3 ': (error|warning): ' >&2 || true
    echo "clang-tidy found problems (all of its output: $tidy_log)" >&2
    exit 1
fi
trap - EXIT
echo "clang-tidy: no problems"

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
