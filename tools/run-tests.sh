#!/usr/bin/env bash
# What CI runs (.ci/run): builds everything and runs every test, then fuzzes.
#   1. The normal build (warnings are errors) with the benchmarks: its tests,
#      and each benchmark run once, briefly.
#   2. One sanitizer build (clang, AddressSanitizer with leak detection and
#      UndefinedBehaviorSanitizer, the libraries optimised a little, line
#      tables only) that holds the tests and the libFuzzer targets: its
#      tests, then every fuzz target for a share of a fixed time. No
#      benchmarks are built there.
#   3. Before the fuzzing, a ThreadSanitizer build (clang) of the RPC
#      runtime's and the container classes' tests alone, and those tests
#      (tools/run-tsan.sh).
# New test folders and fuzz targets join by being added (tests/CMakeLists.txt,
# fuzz/<name>.cpp); nothing here names them. Fails when any build, test or
# fuzz target fails. FUZZ_SECONDS sets the fuzzing time (default 180, which
# keeps the whole run within 45 minutes on a cold two-core machine).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
pontal_install_packages

jobs=$(nproc)
# Many tests of the optimised build wait (on timers, peers, other processes)
# more than they compute: two at a time per core keep the cores busy. The
# sanitizer build's tests are bound by the processor and run one per core.
test_jobs=$((jobs * 2))
start=$SECONDS
step() { echo "== $* (at $((SECONDS - start)) s)"; }

# A test that fails is run once more before the run fails, and both runs'
# output stays in the log. The tests that drive the program through its
# windows and the RPC runtime's process and loss tests wait on timers and
# peers; on a small, loaded machine one of them now and then misses its
# moment. A test that fails twice fails the run.
export CTEST_RETRY="until-pass:2"

step "normal build"
# Line tables only in place of full debug information: the code is the same
# (debug information never changes what the compiler generates), failures
# still name file and line, and the libraries compile in two thirds of the
# time.
cmake -S . -B build -G Ninja -DPONTAL_WERROR=ON -DPONTAL_BENCHMARKS=ON \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" > /dev/null
cmake --build build -j "$jobs"
step "normal tests"
ctest --test-dir build -j "$test_jobs" --output-on-failure --repeat "$CTEST_RETRY"
step "programs of another project on the installed libraries"
bash tools/run-consumers.sh build
step "benchmarks, once each"
tools/run-benchmarks.sh build --smoke > build/benchmarks-smoke.txt || { cat build/benchmarks-smoke.txt; exit 1; }

step "sanitizer build"
CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DPONTAL_SANITIZE=ON -DPONTAL_FUZZ=ON \
  -DPONTAL_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug > /dev/null
cmake --build build-san -j "$jobs"
step "sanitizer tests"
(pontal_sanitizer_env && ctest --test-dir build-san -j "$jobs" --output-on-failure --repeat "$CTEST_RETRY")

step "thread sanitizer build and tests"
bash tools/run-tsan.sh build-tsan

step "fuzzing"
bash tools/run-fuzz.sh --total "${FUZZ_SECONDS:-180}" build-san
step "done"
echo "all tests passed"
