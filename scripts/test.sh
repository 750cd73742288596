#!/usr/bin/env bash
# Sets up the machine, builds everything with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (ctest, in parallel); builds the command
# workers under ThreadSanitizer meanwhile, and runs their tests last.
# Usage: scripts/test.sh [ctest arguments...]   e.g. scripts/test.sh -L hartio
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"

build="${KV_BUILD_DIR:-$here/build-test}"
# Let ccache reuse objects across clones in other folders (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
jobs=$(nproc)
# The tests mostly wait: their simulated lines run on a (fast) clock against real pseudo-terminals.
# Four run per core, thirty-two at least, and ctest starts the costliest first
# (cmake/KvTestCosts.cmake). Their waits are not idle time, though: on two cores at thirty-two at
# once the whole suite kept both cores busy 96 % of the time (313 s, 604 s of CPU, two fifths of
# it in the kernel: the wake-ups of the threads that watch the lines and the test clocks).
test_jobs=$(( jobs * 4 > 32 ? jobs * 4 : 32 ))
cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON -DKV_SANITIZE=ON -DKV_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

# ThreadSanitizer cannot run beside AddressSanitizer, so the command workers and the libraries
# they use are built once more in a folder of their own, and their tests run there. That build
# uses the cores the waiting tests leave idle: it runs beside them at the lowest priority, so a
# test's process still gets a core as soon as it wakes. It compiles without precompiled
# headers: for its fifteen units, making the two headers cost more CPU than they save (82 s of
# CPU without them, 88 s with), and no unit waits for them.
tsan_build="${build}-tsan"
cmake -S "$here" -B "$tsan_build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON -DKV_SANITIZE=OFF -DKV_TSAN=ON \
  -DKV_BUILD_TESTS=ON -DKV_PCH=OFF >/dev/null
# (A session of its own, so that an early exit stops the whole build, Ninja's compilers too. Where
# the kernel groups each session's processes for scheduling (autogroup), a group shares the CPU
# equally with the others whatever its processes' nice levels: niced alone, a build in a session
# of its own took two thirds of a core from a process beside it. So the group itself is niced.)
setsid bash -c 'echo 19 > /proc/self/autogroup 2>/dev/null || true; exec nice -n 19 "$@"' \
  tsan-build cmake --build "$tsan_build" -j "$jobs" --target devframework_worker_tests \
  > "$tsan_build/build.log" 2>&1 &
tsan_pid=$!
trap 'kill -- "-$tsan_pid" 2>/dev/null || true' EXIT

status=0
(cd "$build" && ctest -j "$test_jobs" --output-on-failure --timeout 300 "$@") || status=$?

tsan_status=0
wait "$tsan_pid" || tsan_status=$?
trap - EXIT
if [ "$tsan_status" -ne 0 ]; then
  cat "$tsan_build/build.log" >&2
  echo "test: the ThreadSanitizer build failed" >&2
  exit "$tsan_status"
fi
[ "$status" -eq 0 ] || exit "$status"
cd "$tsan_build"
ctest -j "$test_jobs" --output-on-failure --timeout 300 -R '^devframework_worker_tests/'
