#!/usr/bin/env bash
# core/ is the top of the program: the loop, start-up and the menu. No
# other part of src/ includes one of its headers; only main.cpp does.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints each include of a core header in the files under the folder given,
# but for those in its core/ and its main.cpp, as FILE:LINE:TEXT.
core_includes() {
  local root=$1
  (cd "$root" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"core/' \
    --include='*.h' --include='*.cpp' . || true) |
    sed 's|^\./||' | grep -vE '^(core/|main\.cpp:)' || true
}

# The check finds an include where there is one, so a quiet tree means
# something: a file of a subsystem including a core header, and core and
# main.cpp doing so, which is allowed.
mkdir -p "$work/sample/serial" "$work/sample/core"
printf '#include "core/terminal_loop.h"\n' >"$work/sample/serial/bad.cpp"
printf '#include "core/startup.h"\n' >"$work/sample/core/fine.cpp"
printf '#include "core/startup.h"\n' >"$work/sample/main.cpp"
found=$(core_includes "$work/sample")
if [ "$found" != 'serial/bad.cpp:1:#include "core/terminal_loop.h"' ]; then
  echo "FAIL: the check did not find the sample's one include of core: '$found'" >&2
  exit 1
fi

found=$(core_includes "$top/src")
if [ -n "$found" ]; then
  echo "FAIL: these files outside src/core include a core header:" >&2
  echo "$found" >&2
  exit 1
fi
echo "no file outside src/core and src/main.cpp includes a core header"
