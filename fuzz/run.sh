#!/usr/bin/env bash
# Long fuzzing runs with libFuzzer:
#   fuzz/run.sh <seconds> [target...]
# Builds the fuzz targets with clang (ORVANE_FUZZ=ON) in build-fuzz/, writes
# the seed corpus, and runs each target (all when none is named) for the given
# seconds, at most FUZZ_PARALLEL (default 3) at a time, one process each.
# Crashing inputs are saved to fuzz/findings/<target>/; the growing corpus is
# kept in build-fuzz/fuzz/corpus/<target>; each run's log is
# build-fuzz/fuzz/logs/<target>.log. Set FUZZ_NO_BUILD=1 to skip the build;
# FUZZ_FLAGS adds libFuzzer options (e.g. FUZZ_FLAGS=-fork=1).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
if [ $# -lt 1 ]; then
  echo "Usage: $0 <seconds> [target...]" >&2
  exit 2
fi
SECONDS_EACH=$1
shift
BUILD=$ROOT/build-fuzz
PARALLEL=${FUZZ_PARALLEL:-3}

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  ./tools/install-deps.sh
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
    "-DCMAKE_CXX_FLAGS_FUZZ=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS_FUZZ=-O1 -gline-tables-only" \
    -DORVANE_FUZZ=ON -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF >/dev/null
  cmake --build "$BUILD" -j "${FUZZ_BUILD_JOBS:-3}" --target fuzz_targets
fi

WORK=$BUILD/fuzz
export ALSOFT_DRIVERS=null
export ORVANE_FUZZ_DATA=$WORK/sample
# The sample maker draws text through fontconfig, whose caches live until exit.
export LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp:print_suppressions=0
if [ ! -d "$WORK/seeds" ] || [ -z "${FUZZ_NO_BUILD:-}" ]; then
  rm -rf "$WORK/sample" "$WORK/seeds"
  "$BUILD/tools/make_sample_data" "$WORK/sample" >/dev/null 2>&1
  "$WORK/make_fuzz_seeds" "$WORK/sample" "$WORK/seeds"
fi

if [ $# -eq 0 ]; then
  set -- $(cd "$ROOT/fuzz" && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
fi
mkdir -p "$WORK/logs"

run_one() {
  local target=$1
  mkdir -p "$WORK/corpus/$target" "$ROOT/fuzz/findings/$target" "$WORK/seeds/$target"
  local status=0
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$WORK/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2560 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$ROOT/fuzz/findings/$target/" ${FUZZ_FLAGS:-} \
    "$WORK/corpus/$target" "$WORK/seeds/$target" >"$WORK/logs/$target.log" 2>&1 || status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$WORK/logs/$target.log" | grep -o '[0-9]*$' || true)
  echo "$target: ${SECONDS_EACH}s, ${runs:-?} runs, exit $status"
}

for target in "$@"; do
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do sleep 2; done
  run_one "$target" &
done
wait
