#!/usr/bin/env bash
# Measures a clean build and test run: clones a commit into a temporary folder, runs
# scripts/test.sh there with an empty compiler cache on the given cores, and prints the wall
# time, the CPU time (user + system of every process started) and the most expensive build
# steps from Ninja's log, per translation unit and per target.
# Usage: scripts/build-time.sh [--cores 0,1] [--commit REV] [--keep] [--top N]
#   --cores   CPU list for taskset (default 0,1); the build and ctest use that many jobs
#   --commit  what to measure (default HEAD of this repository)
#   --keep    keep the temporary folder (its path is printed)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cores=0,1 commit=HEAD keep=0 top=10
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --commit) commit=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --top) top=$2; shift 2 ;;
    *) echo "build-time: unknown argument $1" >&2; exit 2 ;;
  esac
done

rev=$(git -C "$here" rev-parse --verify "$commit^{commit}")
work=$(mktemp -d "${TMPDIR:-/tmp}/kv-build-time.XXXXXX")
if [ "$keep" -eq 0 ]; then trap 'rm -rf "$work"' EXIT; fi
git clone --quiet --no-checkout "$here" "$work/src"
git -C "$work/src" checkout --quiet --detach "$rev"

# An empty cache of its own: nothing built earlier on this machine is reused.
export CCACHE_DIR="$work/ccache"
mkdir -p "$CCACHE_DIR"
export KV_BUILD_DIR="$work/src/build-test"

echo "build-time: $(git -C "$work/src" log -1 --format='%h %s' | cut -c1-100)"
echo "build-time: cores $cores ($(taskset -c "$cores" nproc) jobs), folder $work"
status=0
/usr/bin/time -f '%e %U %S' -o "$work/time" \
  taskset -c "$cores" bash "$work/src/scripts/test.sh" > "$work/test.log" 2>&1 || status=$?
read -r wall user sys < <(tail -n 1 "$work/time")
tail -n 5 "$work/test.log" | sed 's/^/  | /'

# .ninja_log (v5): start end mtime output hash; times in ms. A step with several outputs (Qt's
# code generation) has a line per output, all with its command's hash: it counts once. A step
# run again by a later build appears twice: keep the last.
summary() {
  awk -v top="$top" -F'\t' '
    FNR == 1 { next }
    { key = FILENAME ":" $5; ms[key] = $2 - $1; out[key] = $4; dir[key] = FILENAME }
    END {
      for (k in ms) {
        total += ms[k]
        t = out[k]
        if (t ~ /CMakeFiles\/[^\/]+\.dir\//) { sub(/.*CMakeFiles\//, "", t); sub(/\.dir\/.*/, "", t) }
        else { sub(/.*\//, "", t); t = t " (link)" }
        if (dir[k] ~ /-tsan\//) t = t " [tsan]"
        tgt[t] += ms[k]
        if (out[k] ~ /\.o$/) { n = out[k]; if (dir[k] ~ /-tsan\//) n = n " [tsan]"; tu[n] = ms[k] }
      }
      printf "build steps: %d, %.0f s summed\n", length(ms), total / 1000
      print "most expensive translation units (s):"
      cmd = "sort -rn | head -n " top
      for (n in tu) printf "  %7.1f  %s\n", tu[n] / 1000, n | cmd
      close(cmd)
      print "most expensive targets, compile + link (s):"
      for (n in tgt) printf "  %7.1f  %s\n", tgt[n] / 1000, n | cmd
      close(cmd)
    }' "$@"
}
logs=()
for d in "$KV_BUILD_DIR" "$KV_BUILD_DIR-tsan"; do
  [ -f "$d/.ninja_log" ] && logs+=("$d/.ninja_log")
done
[ ${#logs[@]} -gt 0 ] && summary "${logs[@]}"

if [ -f "$KV_BUILD_DIR/.ninja_log" ]; then
  # Ninja's times count from the start of its run: the last step's end is the build's wall time.
  awk -F'\t' 'FNR > 1 && $2 > end { end = $2 }
    END { printf "build wall time: %.0f s (%.1f min); the rest is the tests and the TSan build\n",
          end / 1000, end / 60000 }' "$KV_BUILD_DIR/.ninja_log"
fi
printf 'wall time: %.0f s (%.1f min)\n' "$wall" "$(echo "$wall / 60" | bc -l)"
printf 'CPU time:  %.0f s (user %.0f s + system %.0f s)\n' "$(echo "$user + $sys" | bc -l)" "$user" "$sys"
if [ "$status" -ne 0 ]; then
  echo "build-time: scripts/test.sh failed (exit $status); see $work/test.log" >&2
  [ "$keep" -eq 1 ] || cp "$work/test.log" "${TMPDIR:-/tmp}/kv-build-time-failed.log"
fi
exit "$status"
