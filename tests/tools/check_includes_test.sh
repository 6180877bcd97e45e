#!/usr/bin/env bash
# The include check on a small tree of its own: each way of writing an include that runs up the
# stack (from the root, beside the file with "..", in angle brackets) is reported with its file
# and line and fails the check; includes down the stack, beside the file and of the system pass.
set -euo pipefail
check=$(cd "$(dirname "$0")/../../tools" && pwd)/check_includes.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{base,render,engine,visuals,host,platform/standin}
touch "$tree"/base/types.h "$tree"/render/scene.h "$tree"/engine/engine.h "$tree"/visuals/class_table.h \
  "$tree"/host/options_dialog.h
cat >"$tree"/render/geometry.cpp <<'SRC'
#include "render/scene.h"
#include "scene.h"
#include "../base/types.h"
#include <base/types.h>
#include <vector>
#include "engine/engine.h"
#include "../engine/engine.h"
#include <visuals/class_table.h>
SRC
cat >"$tree"/platform/standin/platform_standin.cpp <<'SRC'
#include "base/types.h"
#include "../../host/options_dialog.h"
SRC

expected='platform/standin/platform_standin.cpp:2: includes "../../host/options_dialog.h", which is host/options_dialog.h (host lies above standin)
render/geometry.cpp:6: includes "engine/engine.h", which is engine/engine.h (engine lies above render)
render/geometry.cpp:7: includes "../engine/engine.h", which is engine/engine.h (engine lies above render)
render/geometry.cpp:8: includes <visuals/class_table.h>, which is visuals/class_table.h (visuals lies above render)'

status=0
found=$(bash "$check" "$tree" 2>/dev/null) || status=$?
found=$(printf '%s\n' "$found" | sort)
if [ "$status" -ne 1 ] || [ "$found" != "$expected" ]; then
  echo "check_includes_test: expected exit 1 and"
  printf '%s\n' "$expected"
  echo "got exit $status and"
  printf '%s\n' "$found"
  exit 1
fi

# Without the upward includes the same tree passes.
sed -i '6,8d' "$tree"/render/geometry.cpp
sed -i '2d' "$tree"/platform/standin/platform_standin.cpp
bash "$check" "$tree" >/dev/null
echo "check_includes_test: every upward include reported, the rest passes"
