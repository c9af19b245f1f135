#!/usr/bin/env bash
# Installs the dependencies, builds and runs every test twice: in a Release build (build/)
# and in a build under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
# Usage: scripts/test.sh [extra CMake options for both builds]
# KELVRA_BUILD_DIR moves the build folders (default build/; the sanitized one gets "-asan").
# Exits non-zero when a build or any test fails.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
build_dir=${KELVRA_BUILD_DIR:-$root/build}
asan_dir=$build_dir-asan

# The viewer tests need no display.
export QT_QPA_PLATFORM=offscreen

run_tests() {
    local folder=$1
    echo "== tests in $folder (ASAN_OPTIONS=${ASAN_OPTIONS:-})"
    ctest --test-dir "$folder" --output-on-failure --no-tests=error --timeout 600 -j "$jobs"
}

"$root/scripts/install-deps.sh"

# Tests and benchmarks on, whatever an earlier scripts/run.sh left in the build folder's cache.
KELVRA_BUILD_DIR=$build_dir "$root/scripts/build.sh" -DKELVRA_BUILD_TESTS=ON \
    -DKELVRA_BUILD_BENCH=ON "$@"
status=0
run_tests "$build_dir" || status=1

# -O1 keeps the sanitized tests quick without hiding the faults they look for.
cmake -S "$root" -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DKELVRA_SANITIZE=ON -DKELVRA_BUILD_TESTS=ON \
    -DKELVRA_BUILD_BENCH=OFF "$@"
cmake --build "$asan_dir" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_tests "$asan_dir" || status=1

if [[ $status -ne 0 ]]; then
    echo "test.sh: some tests failed" >&2
else
    echo "test.sh: all tests passed in $build_dir and $asan_dir"
fi
exit "$status"
