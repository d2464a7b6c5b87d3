#!/usr/bin/env bash
# Builds everything and runs every test: a normal build (warnings are errors)
# and an AddressSanitizer + UndefinedBehaviorSanitizer build. Fails when any
# build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
pontal_install_packages

jobs=$(nproc)

cmake -S . -B build -G Ninja -DPONTAL_WERROR=ON -DPONTAL_BENCHMARKS=ON
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure
if [ -x tools/run-benchmarks.sh ]; then tools/run-benchmarks.sh build --smoke; fi

cmake -S . -B build-asan -G Ninja -DPONTAL_WERROR=ON -DPONTAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure
# The readers on arbitrary input, briefly (clang and libFuzzer).
bash tools/run-fuzz.sh 25
echo "all tests passed"
