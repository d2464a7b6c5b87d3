#!/usr/bin/env bash
# Keeps the toolkit's folders in layers: the public headers (pontal/*.h) at
# the bottom, then db, win32, api, draw, and start (the start-up wiring) at
# the top. A file may include headers of its own folder and of the folders
# below it; a call upward goes through a table the higher layer fills at
# start-up (docs/structure.md), never through an include. Only the
# toolkit's own quoted includes ("pontal/...") are read; a folder not named
# here is not a layer and fails the check until it is given its place.
#
# Usage: tools/check-layers.sh [--counts] [<root>] (default: the tree this
# script is in). Fails naming each upward include. With --counts it prints
# instead, for each pair of folders, how many include lines and how many
# files go from one to the other.
set -euo pipefail
counts=0
if [[ ${1:-} == --counts ]]; then
  counts=1
  shift
fi
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

layers="public db win32 api draw start"

# One line per include: <file's folder> <header's folder> <file> <header>.
includes() {
  find pontal -name '*.h' -o -name '*.cpp' -o -name '*.c' | LC_ALL=C sort |
    xargs grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"pontal/' /dev/null |
    sed -E 's/^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"(pontal\/[^"]+)".*/\1 \2/' |
    awk '{ from = $1; sub(/\/[^\/]*$/, "", from); sub(/^pontal\/?/, "", from); if (from == "") from = "public"
           to = $2; sub(/^pontal\//, "", to); if (to ~ /\//) sub(/\/.*/, "", to); else to = "public"
           print from, to, $1, $2 }'
}

if ((counts)); then
  includes | awk '{ pair = $1 " -> " $2; lines[pair]++; if (!seen[pair, $3]++) files[pair]++ }
    END { for (p in lines) printf "%-16s %4d lines %4d files\n", p, lines[p], files[p] }' | LC_ALL=C sort
  exit 0
fi

includes | awk -v layers="$layers" '
  BEGIN { n = split(layers, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
  !($1 in rank) || !($2 in rank) { print "Not a layer: " $3 " includes " $4; failed = 1; next }
  rank[$2] > rank[$1] { print "Upward include: " $3 " (" $1 ") includes " $4 " (" $2 ")"; failed = 1 }
  END {
    if (failed) { print "Layers, bottom first: " layers " (a file includes only its own folder'"'"'s and lower ones'"'"' headers)"; exit 1 }
    print "No upward include"
  }'
