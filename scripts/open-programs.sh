#!/usr/bin/env bash
# Opens each device program headless, as the launcher's Select starts it, against the simulated
# instruments of the demo run. The simulator lists its devices (--identities); for each device
# whose manufacturer and type "Devices.ini" serves, the program it names is started with the
# launcher's command line (-l9 -aMMTTIIIIII -pPPCCBBBBBP: level, address, polling address, COM
# port, baud rate, primary master) on a virtual display with a window manager. The script waits
# until the program's main window shows, keeps a picture of it (with ImageMagick's import, when it
# is there) and ends the program. Builds nothing: `bash scripts/run.sh` builds build-run/.
# Usage: scripts/open-programs.sh [--bin DIR] [--out DIR] [--wait SECONDS]
#   --bin DIR      the programs' folder (default build-run/bin)
#   --out DIR      where the pictures, logs and settings go (default: a new folder in /tmp)
#   --wait S       how long a program may take to show its window (default 120)
# Prints one line per program and exits non-zero when a window did not show or its title did
# not get the device's tag (the program did not read the device); 77 without Xvfb, openbox or
# xdotool.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin="$here/build-run/bin" out="" wait=120
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --wait) wait=$2; shift 2 ;;
    *) echo "open-programs: unknown argument: $1" >&2; exit 2 ;;
  esac
done
case "$wait" in ''|*[!0-9]*) echo "open-programs: not a count of seconds: $wait" >&2; exit 2 ;; esac
# 77: the test suite counts the run as skipped on a machine without these.
for tool in Xvfb openbox xdotool; do
  command -v "$tool" > /dev/null || {
    echo "open-programs: $tool is missing (scripts/setup.sh installs it)" >&2
    exit 77
  }
done
[ -x "$bin/hartsim" ] && [ -f "$bin/Devices.ini" ] || {
  echo "open-programs: no hartsim or Devices.ini in $bin (build first)" >&2
  exit 2
}
bin=$(cd "$bin" && pwd)
out=${out:-$(mktemp -d /tmp/open-programs.XXXXXX)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# The programs' settings, port map, data folders and lock files stay in the output folder, fresh
# for each run, so that programs the user has open elsewhere are not in the way.
rm -rf "$out/data" "$out/run"
mkdir -p "$out/data/Windows" "$out/run"
chmod 700 "$out/run"
export ORLENT_COMMON_APPDATA="$out/data" XDG_RUNTIME_DIR="$out/run"

# The manufacturer and device-type names "Devices.ini" uses, by the identity's hexadecimal
# manufacturer and type (as the launcher names them, launcher/core/LauncherDeviceNames.cpp).
declare -A names=(
  [65:C8]="Brokmar|JVP" [65:64]="Brokmar|GLMX" [65:65]="Brokmar|38900" [65:C9]="Brokmar|JVP2"
  [65:CA]="Brokmar|JVP2 XR" [65:CC]="Brokmar|JVp4000" [65:CD]="Brokmar|Pallas"
  [65:CE]="Brokmar|JVP2 XR HART6" [60:AC]="Harrowgate|Lancet" [E0:AC]="Harrowgate|Lancet"
)
# The manufacturer code the launcher passes for a manufacturer name.
declare -A codes=([Brokmar]=65 [Harrowgate]=E0)

# The program "Devices.ini" names for a manufacturer and device type, resolved against its folder.
program_for() {
  local path
  path=$(awk -v section="$1" -v key="$2" '
    /^\[/ { current = substr($0, 2, length($0) - 2); next }
    current == section && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
  ' "$bin/Devices.ini")
  [ -n "$path" ] || return 1
  case "$path" in /*) echo "$path" ;; *) echo "$bin/$path" ;; esac
}

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done; }
trap cleanup EXIT INT TERM

"$bin/hartsim" --identities --devices 1 --model jvp4000,polling=1 --model pallas,polling=15 \
  --model jvp2xr,polling=3 --model jvp2,polling=4 --model jvp,polling=5 --model glmx,polling=6 \
  --model level38900,polling=2,controller=1 --log "$out/hartsim.log" > "$out/hartsim.out" 2>&1 &
pids+=($!)
for _ in $(seq 300); do grep -q '^hartsim: listening on ' "$out/hartsim.out" && break; sleep 0.1; done
pty=$(sed -n 's/^hartsim: listening on //p' "$out/hartsim.out")
[ -n "$pty" ] || { echo "open-programs: the simulator did not start:" >&2; cat "$out/hartsim.out" >&2; exit 1; }
printf '[Ports]\nCOM1=%s\n' "$pty" > "$out/data/Windows/KVSettings.ini"

# A display of our own, on a number nobody uses, and a window manager for the focus.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$out/xvfb.display" > "$out/xvfb.out" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -s "$out/xvfb.display" ] && break; sleep 0.1; done
[ -s "$out/xvfb.display" ] || { echo "open-programs: Xvfb did not start:" >&2; cat "$out/xvfb.out" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$out/xvfb.display")" QT_QPA_PLATFORM=xcb
openbox > "$out/openbox.out" 2>&1 &
pids+=($!)

# The widest visible window of a process, as "ID WIDTH HEIGHT"; nothing while it has none.
main_window() {
  local id geometry width height best="" bestwidth=0
  for id in $(xdotool search --onlyvisible --pid "$1" 2> /dev/null); do
    # A window may go between the search and this question.
    geometry=$(xdotool getwindowgeometry --shell "$id" 2> /dev/null) || continue
    width=$(echo "$geometry" | sed -n 's/^WIDTH=//p')
    height=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
    if [ -n "$width" ] && [ "$width" -gt "$bestwidth" ]; then
      best="$id $width $height" bestwidth=$width
    fi
  done
  [ -n "$best" ] && echo "$best"
}

status=0 opened=0
while read -r _ _ polling mfr type id tag; do
  polling=${polling#polling=} mfr=${mfr#mfr=} type=${type#type=} id=${id#id=} tag=${tag#tag=}
  entry=${names[$mfr:$type]:-}
  if [ -z "$entry" ]; then
    echo "open-programs: polling address $polling ($tag, $mfr:$type): no program serves it"
    continue
  fi
  manufacturer=${entry%%|*} devicetype=${entry#*|}
  if ! program=$(program_for "$manufacturer" "$devicetype"); then
    echo "open-programs: Devices.ini names no program for $manufacturer $devicetype" >&2
    status=1
    continue
  fi
  name=$(basename "$program")
  args=(-l9 "-a${codes[$manufacturer]}$type$id" "$(printf -- '-p%02d%02d%05dP' "$polling" 1 1200)")
  "$program" "${args[@]}" > "$out/$name.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  window="" deadline=$((SECONDS + wait))
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2> /dev/null; do
    # A message box is a window of the program too: the main window is the big one.
    window=$(main_window "$pid" || true)
    if [ -n "$window" ] && [ "$(echo "$window" | cut -d' ' -f2)" -ge 600 ]; then break; fi
    window=""
    sleep 0.5
  done
  if [ -z "$window" ]; then
    echo "open-programs: FAIL $name ${args[*]}: no window within $wait s (log: $out/$name.log)" >&2
    status=1
  else
    wid=${window%% *}
    # The title gets the device's tag once the program has read the device.
    title=$(xdotool getwindowname "$wid" 2> /dev/null || true)
    while [ "$SECONDS" -lt "$deadline" ] && [ "${title#*" - $tag"}" = "$title" ]; do
      sleep 0.5
      title=$(xdotool getwindowname "$wid" 2> /dev/null || true)
    done
    picture=""
    if command -v import > /dev/null; then
      import -window "$wid" "$out/$name.png" 2> /dev/null && picture=" ($out/$name.png)"
    fi
    if [ "${title#*" - $tag"}" = "$title" ]; then
      echo "open-programs: FAIL $name ${args[*]}: the title \"$title\" has not the tag $tag after $wait s (log: $out/$name.log)" >&2
      status=1
    else
      echo "open-programs: $name ${args[*]}: \"$title\" ${window#* }$picture"
      opened=$((opened + 1))
    fi
  fi
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
done < <(grep '^hartsim: device ' "$out/hartsim.out")
[ "$opened" -gt 0 ] || { echo "open-programs: no program opened" >&2; status=1; }
exit "$status"
