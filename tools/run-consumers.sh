#!/usr/bin/env bash
# Builds and runs the program of tests/consumer outside the tree three ways:
# against an install of the build folder (given, default build) into a
# temporary prefix through find_package and through pkg-config, and with
# the source tree taken in by add_subdirectory. Each way builds the program
# as C, as C++, with X11's headers first and beside functions named like the
# libraries' own, and runs every build; then builds the example as
# installed on the command line through pkg-config. A program that calls
# the toolkit alone is built each way too, with the toolkit's flags only
# and the compiler's default link flags, and run: it starts only when the
# installed toolkit finds the platform library itself. Before them every
# installed header is compiled alone (tools/check-headers.sh); after them the
# RPC example of docs/rpc.md (tests/consumer/rpc, a project of C alone: the
# page's own CMake project, and pkg-config) and the container example of
# docs/containers.md (tests/consumer/zt) are built against the install and
# run. Only the programs and what they link are built:
# taken in as a subdirectory, the tree's other libraries (the RPC runtime,
# the containers) would be compiled again for nothing. Fails when any step
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" > /dev/null
tools/check-headers.sh "$work/prefix"
apps=(app_c app_cxx app_x11_first app_clash toolkit_only)
# The programs run on the in-memory screen, whatever display is set.
export PLATFORM_SCREEN=headless
for mode in package pkgconfig subdir; do
  echo "== consumer through $mode"
  where=(-DCMAKE_PREFIX_PATH="$work/prefix")
  [ $mode = subdir ] && where=(-DPONTAL_SOURCE_DIR="$root")
  PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" cmake -S tests/consumer -B "$work/$mode" -G Ninja \
    -DCONSUMER_MODE=$mode "${where[@]}" > /dev/null
  cmake --build "$work/$mode" -j "${JOBS:-3}" --target "${apps[@]}" > "$work/$mode.log" ||
    { cat "$work/$mode.log"; exit 1; }
  for app in "${apps[@]}"; do
    "$work/$mode/$app" "$root/tests/consumer"
  done
done
# The example as installed, built on the command line as a Makefile would:
# pkg-config's flags, and its rpath variable so that the program finds the
# shared libraries at run time.
echo "== installed example through pkg-config on the command line"
example="$work/prefix/share/doc/pontal313/example"
pc() { PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config "$@"; }
# shellcheck disable=SC2046
"${CC:-cc}" -Wall -Wextra -Werror -o "$work/app_cmdline" "$example/app.c" "$example/app_screen.c" \
  $(pc --cflags --libs pontal313) $(pc --variable=rpath pontal313)
"$work/app_cmdline" "$example"
# The toolkit alone, as library.md builds a program: the compiler's own link
# flags, and once more linked as needed whatever the compiler's default is,
# so that the platform library is left out of the program's own list.
echo "== a program of the toolkit alone on the command line"
for flags in "" "-Wl,--as-needed"; do
  # shellcheck disable=SC2046,SC2086
  "${CC:-cc}" -o "$work/toolkit_only_cmdline" "$example/toolkit_only.c" \
    $(pc --cflags --libs pontal313) $(pc --variable=rpath pontal313) $flags
  "$work/toolkit_only_cmdline" "$example"
done
# The RPC runtime's example, from its page, against the installed copy, run
# by its installed script as library.md says.
for mode in package pkgconfig; do
  echo "== RPC example through $mode"
  PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" cmake -S tests/consumer/rpc -B "$work/rpc-$mode" -G Ninja \
    -DCONSUMER_MODE=$mode -DCMAKE_PREFIX_PATH="$work/prefix" -DRPC_EXAMPLE_DOC="$root/docs/rpc.md" > /dev/null
  cmake --build "$work/rpc-$mode" -j "${JOBS:-3}" > "$work/rpc-$mode.log" || { cat "$work/rpc-$mode.log"; exit 1; }
  "$example/rpc/run-example.sh" "$work/rpc-$mode/sumcalc"
done
# The container classes' example of an application class, from its page.
for mode in package pkgconfig; do
  echo "== container example through $mode"
  PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" cmake -S tests/consumer/zt -B "$work/zt-$mode" -G Ninja \
    -DCONSUMER_MODE=$mode -DCMAKE_PREFIX_PATH="$work/prefix" -DZT_EXAMPLE_DOC="$root/docs/containers.md" > /dev/null
  cmake --build "$work/zt-$mode" -j "${JOBS:-3}" > "$work/zt-$mode.log" || { cat "$work/zt-$mode.log"; exit 1; }
  "$work/zt-$mode/notes" "$work/notes-$mode.zt"
done
echo "consumers passed"
