#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan, UBSan, coverage) and runs each for a bounded time.
# Usage: tools/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMB_SANITIZE=ON -DMB_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" -j "$(nproc)" --target glyph_outline_fuzz

# Seeds: one contour with a three-point quadratic spline, and one with a line record.
corpus="$build/corpus/glyph_outline"
mkdir -p "$corpus"
printf '\x01\x2c\x00\x00\x00\x18\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x40\x00\x00\x00\x40\x00\x00\x00\x40\x00\x00\x00\x00\x00' \
  >"$corpus/spline"
printf '\x00\x24\x00\x00\x00\x18\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x02\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x40\x00\x00\x00\x00\x00' \
  >"$corpus/line"
# The fuzzer's progress goes to a log; a finding prints its tail and fails the run.
log="$build/glyph_outline_fuzz.log"
if "$build/tests/fuzz/glyph_outline_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=8192 \
  -print_final_stats=1 "$corpus" >"$log" 2>&1; then
  echo "fuzz: glyph_outline_fuzz ran ${seconds}s, $(grep -m1 -o 'number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs, no findings"
else
  tail -n 40 "$log"
  echo "fuzz: glyph_outline_fuzz found a failure (log: $log)" >&2
  exit 1
fi
