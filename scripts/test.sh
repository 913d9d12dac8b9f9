#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: the normal build, the sanitizer build,
# a short run of each fuzz target, the Debian package and its checks, and the end-to-end runs of
# the built programs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/setup.sh"

echo "== build and test"
"$top/scripts/build.sh" "$top/build"
ctest --test-dir "$top/build" --output-on-failure --parallel "$jobs"

echo "== sanitizer build (ASan + UBSan) and test"
"$top/scripts/build.sh" "$top/build-sanitize" -DALMIKO_SANITIZE=ON -DALMIKO_BENCH=OFF
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$top/build-sanitize" --output-on-failure --parallel "$jobs"

echo "== fuzz targets, briefly"
if [ -x "$top/fuzz/run-all.sh" ]; then
"$top/scripts/build.sh" "$top/build-fuzz" -DALMIKO_FUZZ=ON -DALMIKO_GUI=OFF -DALMIKO_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=clang++
"$top/fuzz/run-all.sh" "$top/build-fuzz/fuzz" "${ALMIKO_FUZZ_SECONDS:-20}"
fi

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
