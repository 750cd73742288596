#!/usr/bin/env bash
# Sets up the machine, builds the suite (optimised, no tests) and runs it against the simulated
# HART device.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"

build="${KV_BUILD_DIR:-$here/build-run}"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

bin="$build/bin"
if [ ! -x "$bin/hartsim" ]; then
  echo "run: built $(ls "$bin" | wc -l) files in $bin; no program to start yet."
  exit 0
fi
exec "$bin/hartsim" --devices 2 --log - "$@"
