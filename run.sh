#!/usr/bin/env bash
# Installs what Orvane needs, builds it in Release and starts the simulator
# in the sample data folder.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
BUILD=build
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. To run without one: xvfb-run -a ./run.sh"
fi
# The sample data is made again whenever the tool that makes it changed.
mkdir -p sample
stamp=$(sha1sum "$BUILD/tools/make_sample_data" | cut -d' ' -f1)
if [ ! -d sample/Data/Sample ] || [ "$(cat sample/.made-by 2>/dev/null)" != "$stamp" ]; then
  rm -rf sample/Data/Sample sample/Data/Global sample/Data/KVO sample/Data/Custom sample/Config
  "$BUILD/tools/make_sample_data" sample
  echo "$stamp" > sample/.made-by
fi
cd sample
exec ../"$BUILD"/orvane "$@"
