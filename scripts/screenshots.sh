#!/usr/bin/env bash
# Makes the README's pictures (docs/pictures/) from the window tests of an already-built test
# build: each test below runs its program's window against the simulated instrument and saves a
# picture; this script runs just those cases, with the pictures going to a folder of its own, and
# copies the ones the README shows (made smaller with ImageMagick when it is there). Builds
# nothing: build the test binaries it names first (e.g. with scripts/test.sh).
# Usage: scripts/screenshots.sh [--build DIR] [--out DIR]
#   --build DIR   the test build (default build-test)
#   --out DIR     where the pictures go (default docs/pictures)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-test" out="$here/docs/pictures"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "screenshots: unknown argument: $1" >&2; exit 2 ;;
  esac
done

# binary | gtest filter | picture it saves (folder/name under the artifacts) | README picture
shots=(
  "launcher_ui_tests|CMainSheetTest.StartsOnTheLoginPageWithItsMenuAndExitButton|launcher/main-sheet-login.png|launcher-login.png"
  "launcher_ui_tests|CDevListScanTest.ReScanListsTheDevicesOnTheModemLine|launcher/device-list-after-scan.png|launcher-devices.png"
  "pallas_ui_tests|PallasProgramTourTest.*|tour-pallas/Overview.png|pallas-overview.png"
  "jvp4000_ui_tests|JvpProgramTourTest.*|tour-jvp4000/Monitor.png|jvp4000-monitor.png"
  "level38900_ui_tests|PageSets/LevelProgramTourTest.*|tour-38900/Standard-Monitor.png|38900-monitor.png"
  "jvp2xr_ui_tests|Jvp2xrMonitorPageTest.ShowsTheValuesAndEachMode|jvp2xr/jvp2xr-monitor-normal.png|jvp2xr-monitor.png"
  "jvp2xr_ui_tests|Jvp2xrProcedureRunnerTest.TheWizardsRunMidWayAndEndedGreen|jvp2xr/runner-green.png|jvp2xr-setup-progress.png"
  "jvp2_ui_tests|Jvp2MonitorPageTest.EachDisplayStateShowsOnTheSheet|shots/jvp2mon-operating.png|jvp2-monitor.png"
  "jvp_ui_tests|Controller/Jvp1MonitorPageTest.ShowsTheIdentityValuesAndMode/*|jvp/monitor-controller-off.png|jvp-monitor.png"
  "glmx_ui_tests|GlmxMonitorPageTest.TheMonitorLooksRightByMode|glmx/glmx-monitor-operating.png|glmx-monitor.png"
)

artifacts=$(mktemp -d)
trap 'rm -rf "$artifacts"' EXIT
export KV_TEST_ARTIFACTS="$artifacts" QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
mkdir -p "$out"
status=0
for shot in "${shots[@]}"; do
  IFS='|' read -r binary filter picture name <<< "$shot"
  if [ ! -x "$build/bin/$binary" ]; then
    echo "screenshots: $build/bin/$binary is not built" >&2
    status=1
    continue
  fi
  if [ ! -f "$artifacts/$picture" ]; then
    "$build/bin/$binary" --gtest_filter="$filter" > "$artifacts/$binary.log" 2>&1 || {
      echo "screenshots: $binary --gtest_filter=$filter failed (log follows)" >&2
      tail -n 20 "$artifacts/$binary.log" >&2
      status=1
      continue
    }
  fi
  if [ ! -f "$artifacts/$picture" ]; then
    echo "screenshots: $binary --gtest_filter=$filter saved no $picture" >&2
    status=1
    continue
  fi
  if command -v convert > /dev/null; then
    # A palette of 64 colours, undithered, keeps the pictures small: the windows have few colours.
    convert "$artifacts/$picture" -strip +dither -colors 64 "PNG8:$out/$name"
  else
    cp "$artifacts/$picture" "$out/$name"
  fi
  echo "screenshots: $out/$name"
done
exit "$status"
