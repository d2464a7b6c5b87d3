#!/usr/bin/env bash
# Builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
pontal_install_packages

cmake -S . -B build -G Ninja -DPONTAL_TESTS=OFF
cmake --build build -j "$(nproc)"
if [ -x build/dravik/dravik ]; then
  exec build/dravik/dravik
fi
exec build/tools/pontal_version
