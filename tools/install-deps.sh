#!/usr/bin/env bash
# Installs the Debian packages Orvane needs to build, run and test.
# The one list of packages of the project; run.sh and test.sh both call it.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  clang libclang-rt-14-dev
  libpng-dev zlib1g-dev libjpeg62-turbo-dev
  libsdl2-dev libx11-dev
  libgl-dev libegl-dev libopengl-dev libgl1-mesa-dri libegl-mesa0
  libstb-dev
  libfreetype-dev libfontconfig-dev fonts-liberation
  libopenal-dev libalut-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libtinyxml2-dev libpugixml-dev
  xvfb xauth x11-utils xdotool imagemagick
  xfonts-base  # fonts for the message boxes: a bare X server (Xvfb) has none that fit
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
