#!/usr/bin/env bash
# Fails when a source file includes a header of a module above its own. The modules stack
#   base -> render -> engine -> visuals -> host -> tools, player, bench -> tests
# and the two sides of the platform seam (host/standin, host/win32) see only base.
# Usage: tools/check_includes.sh [root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The module of a path: its place in the stack.
module_of() {
  case "$1" in
    base/*) echo base ;;
    render/*) echo render ;;
    engine/*) echo engine ;;
    visuals/*) echo visuals ;;
    host/win32/plugin/*) echo host ;;
    host/standin/*) echo standin ;;
    host/win32/*) echo win32 ;;
    host/*) echo host ;;
    tools/* | player/* | bench/*) echo tools ;;
    tests/*) echo tests ;;
    *) echo other ;;
  esac
}

# The modules a module may include from.
allowed_for() {
  case "$1" in
    base) echo "base" ;;
    standin) echo "base standin" ;;
    win32) echo "base win32" ;;
    render) echo "base render" ;;
    engine) echo "base render engine" ;;
    visuals) echo "base render engine visuals" ;;
    host) echo "base render engine visuals host standin win32" ;;
    tools) echo "base render engine visuals host standin win32 tools" ;;
    tests) echo "base render engine visuals host standin win32 tools tests" ;;
  esac
}

failures=0
while IFS= read -r file; do
  from=$(module_of "$file")
  [ "$from" = other ] && continue
  allowed=" $(allowed_for "$from") "
  while IFS=: read -r line header; do
    to=$(module_of "$header")
    [ "$to" = other ] && continue
    if [[ "$allowed" != *" $to "* ]]; then
      echo "$file:$line: includes \"$header\" ($to lies above $from)"
      failures=$((failures + 1))
    fi
  done < <(awk -F'"' '/^[ \t]*#[ \t]*include[ \t]*"/ { print FNR ":" $2 }' "$file")
done < <(git ls-files -co --exclude-standard -- '*.h' '*.cpp' '*.c' | grep -v '^build/')

if [ "$failures" -gt 0 ]; then
  echo "check_includes: $failures include(s) run upwards through the module stack" >&2
  exit 1
fi
echo "check_includes: every include runs down the module stack"
