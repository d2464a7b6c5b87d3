#!/usr/bin/env bash
# Builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
pontal_install_packages

cmake -S . -B build -G Ninja -DPONTAL_TESTS=OFF
cmake --build build -j "$(nproc)"
# The program does not show its windows yet: it starts the toolkit, loads
# its resource file and ends. Until it does, the run command prints the
# toolkit's version.
exec build/tools/pontal_version
