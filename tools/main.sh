#!/usr/bin/env bash
# The main job: installs what it needs, builds the eight plug-ins for Windows and the native tools,
# then plays one edition in the stand-in player under wine for a few seconds on the sample signal,
# writing frames and a contact sheet to build/demo/. With a display the window is shown. The song's
# title shows in the edition's own song-info style (zavino's is 5) once the start-up logo's delay
# (5 seconds) has passed, and changes with the track after a quarter of the run: the default 30
# seconds show both titles.
#
#   bash tools/main.sh [--edition N] [--seconds S] [--input AUDIO]
#
# N is 0 welkan, 1 quorim, 2 zavino (the default), 3 dumeri, 4 prael, 5 taselo, 6 brelty, 7 novik.
set -euo pipefail
cd "$(dirname "$0")/.."

editions=(welkan quorim zavino dumeri prael taselo brelty novik)
edition=2
seconds=30
input=
while [ $# -gt 0 ]; do
  case "$1" in
    --edition) edition=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --input) input=$2; shift 2 ;;
    *) echo "usage: bash tools/main.sh [--edition 0-7] [--seconds S] [--input AUDIO]" >&2; exit 2 ;;
  esac
done
if ! [[ "$edition" =~ ^[0-7]$ ]] || ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ] || [ "$seconds" -gt 600 ]; then
  echo "main: --edition takes 0 to 7 and --seconds 1 to 600" >&2
  exit 2
fi
name=${editions[$edition]}

bash tools/setup.sh
jobs=$(nproc)
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j "$jobs"

demo=$PWD/build/demo
rm -rf "$demo"
mkdir -p "$demo/frames"
if [ -n "$input" ]; then
  build/native-release/tools/render_data/render_data --input "$input" "$demo/render.bin"
else
  build/native-release/tools/render_data/render_data --seconds "$((seconds + 1))" "$demo/render.bin"
fi

frames=$((seconds * 40))
visible=()
[ -n "${DISPLAY:-}" ] && visible=(--visible)
cd build/win32/plugins
# The demo keeps its own wine prefix (and so its own registry) beside the build. After playing, the
# player opens the options dialog and drives it (its picture ends the contact sheet); its texts
# are Shift-JIS, so wine runs in the Japanese locale.
WINEPREFIX=$PWD/../.wine-demo LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 bash ../../../tools/wine-run.sh ./standin_player.exe \
  "Mirabelune_${name}.dll" --frames "$frames" --capture-every 40 --size 480x360 \
  --render-data "$demo/render.bin" --capture-dir "$demo/frames" --contact-sheet "$demo/contact_sheet.bmp" \
  --options-dialog "${visible[@]}" | grep -av "^answer '\(vrnd\|null\)'"
echo "main: edition $edition ($name): frames in $demo/frames, contact sheet $demo/contact_sheet.bmp"
