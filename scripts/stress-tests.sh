#!/usr/bin/env bash
# Runs already-built tests on a few cores that busy loops keep loaded, several times, and reports
# each run: a test that depends on how fast real time passes fails here first. Builds nothing.
# Usage: scripts/stress-tests.sh [options] [ctest arguments...]
#        scripts/stress-tests.sh [options] -- COMMAND [arguments...]
#   --cores LIST  CPU list for taskset (default 0,1); the tests and the busy loops share it
#   --busy N      busy loops per core (default 8; 0 runs on quiet cores)
#   --runs N      how many times to run (default 10)
#   --build DIR   the test build for ctest (default build-test)
#   --stop        stop at the first failing run
# Without "--" it runs ctest in the build folder with the arguments given (for example
# -L level38900 or -R '^hartio_tests/'), at four tests per core as scripts/test.sh does; with
# "--" it runs the command instead, e.g. one test binary with --gtest_filter.
# Prints one line per run (pass or FAIL, wall time) and exits non-zero when any run failed; the
# output of a failed run is kept in a log file whose path is printed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cores=0,1 busy=8 runs=10 build="$here/build-test" stop=0
command=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --busy) busy=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --stop) stop=1; shift ;;
    --) shift; command=("$@"); break ;;
    *) break ;;
  esac
done
for n in "$busy" "$runs"; do
  case "$n" in
    ''|*[!0-9]*) echo "stress-tests: not a count: $n" >&2; exit 2 ;;
  esac
done
ncores=$(taskset -c "$cores" nproc)
if [ ${#command[@]} -eq 0 ]; then
  [ -f "$build/CTestTestfile.cmake" ] || {
    echo "stress-tests: no test build in $build (build it first)" >&2
    exit 2
  }
  test_jobs=$(( ncores * 4 ))
  command=(ctest --test-dir "$build" -j "$test_jobs" --output-on-failure --timeout 300 "$@")
fi

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The busy loops: plain shell loops pinned to the same cores, at the tests' own priority. Each
# is a process of its own, stopped by its id when the script ends, however it ends.
loops=()
stop_loops() {
  for pid in "${loops[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${loops[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_loops EXIT
trap 'exit 130' INT TERM
for (( i = 0; i < busy * ncores; i++ )); do
  taskset -c "$cores" bash -c 'while :; do :; done' &
  loops+=("$!")
done

logs=$(mktemp -d "${TMPDIR:-/tmp}/kv-stress.XXXXXX")
echo "stress-tests: cores $cores ($ncores), $((busy * ncores)) busy loops, $runs runs: ${command[*]}"
failed=0
for (( run = 1; run <= runs; run++ )); do
  log="$logs/run-$run.log"
  start=$(date +%s%N)
  status=0
  taskset -c "$cores" "${command[@]}" > "$log" 2>&1 || status=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  seconds=$(printf '%d.%d' $((ms / 1000)) $((ms % 1000 / 100)))
  if [ "$status" -eq 0 ]; then
    printf 'run %2d: pass  %6s s\n' "$run" "$seconds"
    rm -f "$log"
  else
    failed=$((failed + 1))
    printf 'run %2d: FAIL  %6s s  (exit %d, log %s)\n' "$run" "$seconds" "$status" "$log"
    grep -E '^\[  FAILED  \]|Failure|tests failed|\*\*\*Failed|\*\*\*Timeout' "$log" | head -n 20 |
      sed 's/^/  | /' || true
    [ "$stop" -eq 0 ] || break
  fi
done
echo "stress-tests: $((run > runs ? runs : run)) runs, $failed failed"
[ "$failed" -eq 0 ] && rmdir "$logs" 2>/dev/null || true
[ "$failed" -eq 0 ]
