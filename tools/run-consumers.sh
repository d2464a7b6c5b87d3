#!/usr/bin/env bash
# Builds and runs the program of tests/consumer outside the tree three ways:
# against an install of the build folder (given, default build) into a
# temporary prefix through find_package and through pkg-config, and with
# the source tree taken in by add_subdirectory. Each way builds the program
# as C, as C++, with X11's headers first and beside functions named like the
# libraries' own, and runs every build. Before them every installed header
# is compiled alone (tools/check-headers.sh); after them the RPC example of
# docs/rpc.md is built against the install and run (tests/consumer/rpc).
# Fails when any step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" > /dev/null
tools/check-headers.sh "$work/prefix"
for mode in package pkgconfig subdir; do
  echo "== consumer through $mode"
  where=(-DCMAKE_PREFIX_PATH="$work/prefix")
  [ $mode = subdir ] && where=(-DPONTAL_SOURCE_DIR="$root")
  PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" cmake -S tests/consumer -B "$work/$mode" -G Ninja \
    -DCONSUMER_MODE=$mode "${where[@]}" > /dev/null
  cmake --build "$work/$mode" -j "${JOBS:-3}" > "$work/$mode.log" || { cat "$work/$mode.log"; exit 1; }
  for app in app_c app_cxx app_x11_first app_clash; do
    "$work/$mode/$app" "$root/tests/consumer"
  done
done
# The RPC runtime's example, from its page, against the installed copy.
for mode in package pkgconfig; do
  echo "== RPC example through $mode"
  PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" cmake -S tests/consumer/rpc -B "$work/rpc-$mode" -G Ninja \
    -DCONSUMER_MODE=$mode -DCMAKE_PREFIX_PATH="$work/prefix" -DRPC_EXAMPLE_DOC="$root/docs/rpc.md" > /dev/null
  cmake --build "$work/rpc-$mode" -j "${JOBS:-3}" > "$work/rpc-$mode.log" || { cat "$work/rpc-$mode.log"; exit 1; }
  tests/consumer/rpc/run-example.sh "$work/rpc-$mode/sumcalc"
done
echo "consumers passed"
