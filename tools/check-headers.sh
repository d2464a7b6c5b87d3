#!/usr/bin/env bash
# Compiles every header of an installed copy on its own, as a program would
# include it first: as C99 and as C++17, or as C++20 alone for the container
# classes (C++ only, and C++20 by their package files), each with -Wall
# -Wextra -pedantic -Werror and every library's include folder on the path.
# Usage: tools/check-headers.sh <install prefix>. Compilers: $CC, $CXX
# (default cc, c++); $JOBS compiles at once (default 3). Fails, naming
# each header and language that did not compile cleanly.
set -euo pipefail
prefix=$(cd "${1:?usage: check-headers.sh <install prefix>}" && pwd)
include=$prefix/include
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

paths=()
for dir in "$include"/*/; do paths+=("-I$dir"); done
export CC=${CC:-cc} CXX=${CXX:-c++} WORK=$work PATHS="${paths[*]}"

# One line per compile: <library folder>/<header> <language>.
(cd "$include" && find . -name '*.h' | sed 's|^\./||' | sort) | while read -r header; do
  case $header in
    pontal313_zt/*) echo "$header c++20" ;;
    *) echo "$header c99"; echo "$header c++17" ;;
  esac
done > "$work/list"

# A header of macros alone would leave an empty unit, which ISO C refuses:
# one declaration follows the include.
check() {
  local header=$1 lang=$2 compiler x
  local name=${header#*/}
  case $lang in
    c99) compiler=$CC x=c ;;
    *) compiler=$CXX x=c++ ;;
  esac
  local log=$WORK/$(echo "$header.$lang" | tr '/' '_').log
  # shellcheck disable=SC2086
  if ! printf '#include "%s"\ntypedef int header_check_unit;\n' "$name" |
      "$compiler" -x $x -std=$lang -Wall -Wextra -pedantic -Werror $PATHS -fsyntax-only - > "$log" 2>&1; then
    echo "== $header as $lang"
    cat "$log"
    return 1
  fi
}
export -f check
# From the empty work folder: a quoted include must not find a source tree.
cd "$work"
count=$(wc -l < "$work/list")
if ! xargs -P "${JOBS:-3}" -L 1 bash -c 'check "$0" "$1"' < "$work/list"; then
  echo "installed headers: some do not compile alone (above)"
  exit 1
fi
echo "installed headers: $count compiles clean"
