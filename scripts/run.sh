#!/usr/bin/env bash
# Sets up the machine, builds the suite (optimised, no tests) and opens the Orlent launcher
# against the simulated HART devices (a default device at 0, a JVp4000 positioner at 1 where the
# launcher's default scan list "0,1,15" finds it, a PALLAS adapter at polling address 15, a JVP II
# XR positioner at 3, a JVP2 positioner at 4, a JVP positioner at 5, a GLMX level transmitter at 6
# and a 38900 level transmitter with its controller at 2 on a pseudo-terminal, mapped to COM1).
# Log in as user "admin", password "admin". Arguments go to the simulator (see hartsim --help).
# KV_JOBS limits the build's parallel jobs (default: every core). Without a display the windows
# are shown on a virtual display served over VNC on localhost, port KV_VNC_PORT (default 5900).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"

build="${KV_BUILD_DIR:-$here/build-run}"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${KV_JOBS:-$(nproc)}"

bin="$build/bin"
if [ ! -x "$bin/orlent" ]; then
  echo "run: built $(ls "$bin" | wc -l) files in $bin; the launcher is missing." >&2
  exit 1
fi
demo="$build/demo"                      # the demo's own settings, port map and user file
export ORLENT_COMMON_APPDATA="$demo/data"
mkdir -p "$demo/data/Windows"
"$bin/hartsim" --devices 1 --model jvp4000,polling=1 --model pallas,polling=15 \
  --model jvp2xr,polling=3 --model jvp2,polling=4 --model jvp,polling=5 --model glmx,polling=6 --model level38900,polling=2,controller=1 --log "$demo/hartsim.log" "$@" > "$demo/hartsim.out" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null' EXIT INT TERM
for _ in $(seq 100); do grep -q '^hartsim: listening on ' "$demo/hartsim.out" && break; sleep 0.1; done
pty=$(sed -n 's/^hartsim: listening on //p' "$demo/hartsim.out")
[ -n "$pty" ] || { cat "$demo/hartsim.out" >&2; exit 1; }
printf '[Ports]\nCOM1=%s\n' "$pty" > "$demo/data/Windows/KVSettings.ini"
printf 'admin\n' | "$bin/orlent-users" admin:9     # the password goes in on standard input
# The launcher's scan list: one polling address per simulated device (the default "0,1,15"
# misses the 38900 at 2, the JVP II XR at 3, the JVP2 at 4, the JVP at 5 and the GLMX at 6).
ini="$demo/data/Brokmar/Orlent/KVSettings.ini"
mkdir -p "$(dirname "$ini")" && touch "$ini"
if grep -qi '^MultidropSpecific=' "$ini"; then
  sed -i 's/^MultidropSpecific=.*/MultidropSpecific=0,1,2,3,4,5,6,15/I' "$ini"
elif grep -qi '^\[HART\]' "$ini"; then
  sed -i '/^\[HART\]/I a MultidropSpecific=0,1,2,3,4,5,6,15' "$ini"
else
  printf '[HART]\nMultidropSpecific=0,1,2,3,4,5,6,15\n' >> "$ini"
fi
echo "run: Orlent on COM1 = the simulator ($pty; frames logged to $demo/hartsim.log)"
echo "run: log in as user admin, password admin"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$bin/orlent"
else
  # No display: the windows go to a virtual X display, served by VNC on this machine's loopback
  # address only (no password, so it must not answer on the network).
  port="${KV_VNC_PORT:-5900}"
  # Xvfb picks a display number nobody uses and says which on the descriptor given.
  rm -f "$demo/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1280x860x24 -nolisten tcp 3> "$demo/xvfb.display" \
    > "$demo/xvfb.out" 2>&1 &
  xvfb=$!
  trap 'kill "$sim" "$xvfb" ${wm:-} ${vnc:-} 2>/dev/null' EXIT INT TERM
  for _ in $(seq 100); do [ -s "$demo/xvfb.display" ] && break; sleep 0.1; done
  if ! kill -0 "$xvfb" 2>/dev/null || [ ! -s "$demo/xvfb.display" ]; then
    echo "run: the virtual display (Xvfb) did not start:" >&2
    cat "$demo/xvfb.out" >&2
    exit 1
  fi
  disp=":$(head -n 1 "$demo/xvfb.display")"
  # A window manager gives new windows and dialogs the keyboard focus and lets them be moved.
  DISPLAY="$disp" openbox > "$demo/openbox.out" 2>&1 &
  wm=$!
  x11vnc -display "$disp" -localhost -rfbport "$port" -forever -shared -nopw \
    > "$demo/x11vnc.out" 2>&1 &
  vnc=$!
  for _ in $(seq 100); do
    grep -q '^PORT=' "$demo/x11vnc.out" && break
    kill -0 "$vnc" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q "^PORT=$port\$" "$demo/x11vnc.out"; then
    echo "run: the VNC server did not start on localhost:$port (KV_VNC_PORT picks another port):" >&2
    tail -n 5 "$demo/x11vnc.out" >&2
    exit 1
  fi
  echo "run: no display here: Orlent's windows are served over VNC on localhost:$port only."
  echo "run: connect a VNC viewer on this machine (e.g. vncviewer localhost:$port), or from your"
  echo "run: own computer through ssh: ssh -L $port:localhost:$port THIS-MACHINE, then"
  echo "run: vncviewer localhost:$port."
  DISPLAY="$disp" "$bin/orlent"
fi
