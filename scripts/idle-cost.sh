#!/usr/bin/env bash
# What a device program costs while it watches a device on its first page: its CPU per HART
# exchange beside the HART I/O server's own CPU for the same exchanges (the server's thread in the
# program, the one that reads the line), and its wake-ups per second (voluntary context switches:
# each is a sleep that something ended), for the whole program and for its window (GUI) thread.
# The simulator serves one instrument on a pseudo-terminal at 1200 baud (the 38900 with its
# controller on, as the demo run has it, so its first page is the Controller Monitor); the program
# starts with the launcher's command line on a virtual display of its own, is left alone until its
# window shows and a settle time has passed (it reads the device meanwhile), then is measured.
# CPU time is the scheduler's own count in nanoseconds (/proc/.../schedstat): the clock ticks of
# /proc/.../stat count 10 ms steps, too coarse for a server thread that spends a few of them in
# a whole measurement.
# Usage: scripts/idle-cost.sh [--bin DIR] [--seconds S] [--settle S] [--runs N] [--threads] PROGRAM...
#   PROGRAM   pallas, jvp4000, 38900, jvp2xr, jvp2, jvp or glmx
#   --bin     the programs' folder (default build-run/bin)
#   --seconds the measured time (default 30); --settle the wait before it (default 40)
#   --runs    measurements of each program, each in a fresh start (default 1)
#   --threads also one line per thread: its name, CPU per exchange and wake-ups per second
# Prints one line per run; needs Xvfb, xdotool and strace (77 without them).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin="$here/build-run/bin" seconds=30 settle=40 runs=1 threads="" programs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --threads) threads=1; shift ;;
    -*) echo "idle-cost: unknown argument: $1" >&2; exit 2 ;;
    *) programs+=("$1"); shift ;;
  esac
done
for n in "$seconds" "$settle" "$runs"; do
  case "$n" in ''|*[!0-9]*|0) echo "idle-cost: not a positive count: $n" >&2; exit 2 ;; esac
done
[ ${#programs[@]} -gt 0 ] || programs=(pallas jvp4000 38900 jvp2xr jvp2 jvp glmx)
for tool in Xvfb xdotool strace; do
  command -v "$tool" > /dev/null || { echo "idle-cost: $tool is missing" >&2; exit 77; }
done
bin=$(cd "$bin" && pwd)
[ -x "$bin/hartsim" ] || { echo "idle-cost: no hartsim in $bin" >&2; exit 2; }

# Program name -> "model type" (the simulated instrument and its device type in hexadecimal).
declare -A models=(
  [pallas]="pallas CD" [jvp4000]="jvp4000 CC" [38900]="level38900 65" [jvp2xr]="jvp2xr CA"
  [jvp2]="jvp2 C9" [jvp]="jvp C8" [glmx]="glmx 64"
)
declare -A extra=([38900]=",controller=1")
out=$(mktemp -d /tmp/idle-cost.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
}
trap cleanup EXIT INT TERM

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$out/xvfb.display" > "$out/xvfb.out" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -s "$out/xvfb.display" ] && break; sleep 0.1; done
[ -s "$out/xvfb.display" ] || { echo "idle-cost: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$out/xvfb.display")" QT_QPA_PLATFORM=xcb

# CPU nanoseconds and voluntary switches of one thread ("NANOSECONDS SWITCHES").
thread_figures() {
  local ns switches
  read -r ns _ < "/proc/$1/task/$2/schedstat" 2> /dev/null || { echo "0 0"; return; }
  switches=$(sed -n 's/^voluntary_ctxt_switches:[[:space:]]*//p' "/proc/$1/task/$2/status" \
               2> /dev/null)
  echo "$ns ${switches:-0}"
}
# Every thread of a process, one line each: "TID NANOSECONDS SWITCHES NAME".
thread_table() {
  local tid t s name
  for tid in $(ls "/proc/$1/task" 2> /dev/null); do
    read -r t s < <(thread_figures "$1" "$tid")
    name=$(cat "/proc/$1/task/$tid/comm" 2> /dev/null) || continue
    echo "$tid $t $s $name"
  done
}
# Frames the simulator has answered so far (its log has one line per frame it sent).
answered() { grep -c ' TX ' "$1" 2> /dev/null || true; }

run_one() {
  local name=$1 run=$2 model type dir sim pty pid io deadline shown wid width
  read -r model type <<< "${models[$name]}"
  dir="$out/$name.$run"
  mkdir -p "$dir/data/Windows" "$dir/run"
  chmod 700 "$dir/run"
  export ORLENT_COMMON_APPDATA="$dir/data" XDG_RUNTIME_DIR="$dir/run"
  "$bin/hartsim" --identities --model "$model,polling=1${extra[$name]:-}" --log "$dir/frames.log" \
    > "$dir/hartsim.out" 2>&1 &
  sim=$!
  pids+=("$sim")
  for _ in $(seq 300); do
    grep -qs '^hartsim: listening on ' "$dir/hartsim.out" && break
    sleep 0.1
  done
  pty=$(sed -n 's/^hartsim: listening on //p' "$dir/hartsim.out")
  [ -n "$pty" ] || { echo "idle-cost: $name: the simulator did not start" >&2; return 1; }
  printf '[Ports]\nCOM1=%s\n' "$pty" > "$dir/data/Windows/KVSettings.ini"
  local id
  id=$(sed -n 's/^hartsim: device .* id=\([0-9A-Fa-f]*\).*/\1/p' "$dir/hartsim.out" | head -n 1)
  "$bin/orlent-$name" -l9 "-a65$type$id" -p0101001200P > "$dir/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  # The window shows, then the program reads the device: the settle time covers that reading.
  deadline=$((SECONDS + 180)) shown=""
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2> /dev/null; do
    for wid in $(xdotool search --onlyvisible --pid "$pid" 2> /dev/null); do
      width=$(xdotool getwindowgeometry --shell "$wid" 2> /dev/null | sed -n 's/^WIDTH=//p')
      if [ -n "$width" ] && [ "$width" -ge 600 ]; then shown=1; break 2; fi
    done
    sleep 0.5
  done
  [ -n "$shown" ] || { echo "idle-cost: $name: no window within 180 s (log: $dir)" >&2; return 1; }
  sleep "$settle"
  # The server's thread is the one that reads the line: the descriptor open on the terminal.
  local fds fd
  fds=$(for fd in /proc/$pid/fd/*; do
          case "$(readlink "$fd")" in /dev/pts/*|/dev/ptmx) echo "${fd##*/}" ;; esac
        done | paste -sd'|')
  io=$(timeout 10 strace -f -qq -p "$pid" -e trace=read,ppoll,poll,select,pselect6 -o "$dir/strace.out" \
         2> /dev/null || true
       grep -E "^[0-9]+ +read\(($fds)," "$dir/strace.out" | awk '{ print $1 }' | sort | uniq -c |
         sort -rn | awk 'NR == 1 { print $2 }')
  [ -n "$io" ] || { echo "idle-cost: $name: no thread read the line (fds $fds)" >&2; return 1; }
  sleep 2
  local f0 f1
  thread_table "$pid" > "$dir/threads.0"
  f0=$(answered "$dir/frames.log")
  sleep "$seconds"
  thread_table "$pid" > "$dir/threads.1"
  f1=$(answered "$dir/frames.log")
  kill "$pid" "$sim" 2> /dev/null || true
  wait "$pid" "$sim" 2> /dev/null || true
  # A thread's figures are what it added between the two tables; one that came or went
  # meanwhile is counted from nothing or not at all, and said so.
  awk -v name="$name" -v run="$run" -v sec="$seconds" -v gui="$pid" -v io="$io" \
      -v n="$((f1 - f0))" -v threads="$threads" '
    NR == FNR { t0[$1] = $2; s0[$1] = $3; next }
    { t[$1] = $2 - t0[$1]; s[$1] = $3 - s0[$1]; label[$1] = $4; order[++count] = $1
      if (!($1 in t0)) ++came; seen[$1] = 1 }
    END {
      if (n <= 0) { printf "%-8s run %d: no exchanges in %d s\n", name, run, sec; exit }
      for (tid in t0) if (!(tid in seen)) ++went
      for (i = 1; i <= count; ++i) { tid = order[i]; total += t[tid]; switches += s[tid] }
      ms = 1e-6 / n
      printf "%-8s run %d: %d exchanges in %d s; CPU per exchange: program %.2f ms, server %.2f ms (%.1fx), window thread %.2f ms; wake-ups/s: program %.1f, window thread %.1f", name, run, n, sec, total * ms, t[io] * ms, (t[io] > 0 ? total / t[io] : 0), t[gui] * ms, switches / sec, s[gui] / sec
      if (came + went > 0) printf "; threads that came %d, went %d", came, went
      printf "\n"
      if (threads == "") exit
      for (i = 1; i <= count; ++i) {
        tid = order[i]
        role = tid == gui ? " (window)" : tid == io ? " (server)" : ""
        printf "  %-8s %-16s CPU per exchange %.3f ms, wake-ups/s %.1f%s\n", tid, label[tid], t[tid] * ms, s[tid] / sec, role
      }
    }' "$dir/threads.0" "$dir/threads.1"
}

status=0
for name in "${programs[@]}"; do
  [ -n "${models[$name]:-}" ] || { echo "idle-cost: unknown program: $name" >&2; status=2; continue; }
  for run in $(seq "$runs"); do run_one "$name" "$run" || status=1; done
done
exit "$status"
