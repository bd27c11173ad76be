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
mkdir -p sample
if [ ! -d sample/Data/Sample ]; then
  "$BUILD/tools/make_sample_data" sample
fi
cd sample
exec ../"$BUILD"/orvane "$@"
