#!/usr/bin/env bash
# Runs every test: the native suites under ASan and UBSan, then the same suites and the
# end-to-end tests as i686 Windows programs under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
# The fuzz targets first, each for a bounded time, so that the test runners' summaries close the run.
bash tools/fuzz.sh 60
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
ctest --preset win32 -j "$jobs"
