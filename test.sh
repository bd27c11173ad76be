#!/usr/bin/env bash
# Installs what Orvane needs, builds it with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite under a virtual display.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
BUILD=build-test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON -DORVANE_BENCH=ON -DORVANE_WERROR=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
export ALSOFT_DRIVERS=null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
# Leaks inside the system libraries (Mesa, fontconfig, SDL, OpenAL) are
# suppressed there, each with its reason; every other leak fails its test.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1
cd "$BUILD"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@"
