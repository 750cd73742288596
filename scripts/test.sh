#!/usr/bin/env bash
# Sets up the machine, builds everything with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (ctest, in parallel); then builds the command
# workers under ThreadSanitizer and runs their tests.
# Usage: scripts/test.sh [ctest arguments...]   e.g. scripts/test.sh -L hartio
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"

build="${KV_BUILD_DIR:-$here/build-test}"
# Let ccache reuse objects across clones in other folders (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
jobs=$(nproc)
# The tests mostly wait: their simulated lines run on a (fast) clock against real pseudo-terminals,
# and a line-test binary spends a seventh to a third of its run time on a core. One test runs per
# core (two at least): at two per core a two-core machine let a reply come late enough to be
# retried, which a test counting the device's answers took for a wrong answer. ctest starts the
# costliest first (cmake/KvTestCosts.cmake).
test_jobs=$(( jobs > 2 ? jobs : 2 ))
cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON -DKV_SANITIZE=ON -DKV_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build"
ctest -j "$test_jobs" --output-on-failure --timeout 300 "$@"

# ThreadSanitizer cannot run beside AddressSanitizer, so the command workers and the libraries
# they use are built once more in a folder of their own, and their tests run there.
tsan_build="${build}-tsan"
cmake -S "$here" -B "$tsan_build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON -DKV_SANITIZE=OFF -DKV_TSAN=ON \
  -DKV_BUILD_TESTS=ON >/dev/null
cmake --build "$tsan_build" -j "$jobs" --target devframework_worker_tests
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
cd "$tsan_build"
ctest -j "$test_jobs" --output-on-failure --timeout 300 -R '^devframework_worker_tests/'
