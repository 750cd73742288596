#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo run need.
# Quiet when everything is present; runs apt-get update only when it must install.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config mold
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev libcrypt-dev
  xvfb xauth x11vnc openbox
  # scripts/open-programs.sh finds the programs' windows on the virtual display.
  xdotool
  tshark
  # Opening the help pages: the desktop's opener that Qt's desktop services start outside a
  # portal, and the MIME data that tells it a page is HTML.
  xdg-utils shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
