#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time:
# tools/run-fuzz.sh [seconds per target, default 30]. The seed corpus of a
# target fuzz_<name> is fuzz/corpus/<name> plus the test fixtures it names.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DPONTAL_FUZZ=ON -DPONTAL_TESTS=OFF \
  -DPONTAL_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug > /dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_all

for fuzzer in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$fuzzer")
  name=${name#fuzz_}
  work=build-fuzz/corpus/$name
  mkdir -p "$work"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  [ -d tests/pontal/db/data ] && seeds+=(tests/pontal/db/data)
  echo "== fuzz_$name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 "$fuzzer" -max_total_time="$seconds" -max_len=16384 \
    -artifact_prefix=build-fuzz/ \
    -print_final_stats=1 "$work" "${seeds[@]}" 2>&1 | tail -n 12
done
