#!/usr/bin/env bash
# The main job: builds the plug-ins for Windows and the native tools.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j "$jobs"
