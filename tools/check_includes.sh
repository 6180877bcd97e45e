#!/usr/bin/env bash
# Fails when a source file includes a header of a module above its own. The modules stack
#   base -> platform (standin or win32) -> render -> engine -> visuals -> host
#        -> tools, player, bench -> tests
# and the two sides of the platform seam (platform/standin, platform/win32) see only base.
# An include is resolved as the compiler finds it: a quoted name first beside the including file,
# then (quoted or in angle brackets) from the project's root, which is on every include path.
# Names that resolve to no file of the project (the system's and libraries' headers) are skipped.
# Usage: tools/check_includes.sh [root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list_sources() { git ls-files -co --exclude-standard -- '*.h' '*.cpp' '*.c' '*.inc'; }
else
  list_sources() { find . -path ./build -prune -o -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.inc' \) -print | sed 's#^\./##'; }
fi

list_sources | grep -v '^build/' | awk '
# The module of a path relative to the root: its place in the stack.
function module_of(path) {
  if (path ~ /^base\//) return "base"
  if (path ~ /^platform\/standin\//) return "standin"
  if (path ~ /^platform\/win32\//) return "win32"
  if (path ~ /^render\//) return "render"
  if (path ~ /^engine\//) return "engine"
  if (path ~ /^visuals\//) return "visuals"
  if (path ~ /^host\//) return "host"
  if (path ~ /^(tools|player|bench)\//) return "tools"
  if (path ~ /^tests\//) return "tests"
  return "other"
}
# The path with "." and ".." parts folded; "" when it leaves the root.
function normalise(path,    parts, n, i, out, depth, result) {
  n = split(path, parts, "/")
  depth = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") {
      if (depth == 0) return ""
      depth--
      continue
    }
    out[++depth] = parts[i]
  }
  result = ""
  for (i = 1; i <= depth; i++) result = result (i > 1 ? "/" : "") out[i]
  return result
}
function exists(path,    line, status) {
  if (path == "") return 0
  status = (getline line < path)
  close(path)
  return status >= 0
}
BEGIN {
  allowed["base"] = " base "
  allowed["standin"] = " base standin "
  allowed["win32"] = " base win32 "
  allowed["render"] = " base render "
  allowed["engine"] = " base render engine "
  allowed["visuals"] = " base render engine visuals "
  allowed["host"] = " base render engine visuals host standin win32 "
  allowed["tools"] = " base render engine visuals host standin win32 tools "
  allowed["tests"] = " base render engine visuals host standin win32 tools tests "
  failures = 0
}
{
  file = $0
  from = module_of(file)
  if (from == "other") next
  dir = file
  if (!sub(/\/[^\/]*$/, "", dir)) dir = ""
  number = 0
  while ((getline line < file) > 0) {
    number++
    if (line !~ /^[ \t]*#[ \t]*include[ \t]*["<]/) continue
    quoted = line ~ /^[ \t]*#[ \t]*include[ \t]*"/
    name = line
    sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", name)
    sub(/[">].*$/, "", name)
    target = ""
    if (quoted) {
      beside = normalise((dir == "" ? "" : dir "/") name)
      if (exists(beside)) target = beside
    }
    if (target == "") {
      fromRoot = normalise(name)
      if (exists(fromRoot)) target = fromRoot
    }
    if (target == "") continue
    to = module_of(target)
    if (to == "other") continue
    if (index(allowed[from], " " to " ") == 0) {
      printf "%s:%d: includes %s%s%s, which is %s (%s lies above %s)\n", file, number, \
        (quoted ? "\"" : "<"), name, (quoted ? "\"" : ">"), target, to, from
      failures++
    }
  }
  close(file)
}
END {
  if (failures > 0) {
    printf "check_includes: %d include(s) run upwards through the module stack\n", failures > "/dev/stderr"
    exit 1
  }
  print "check_includes: every include runs down the module stack"
}'
