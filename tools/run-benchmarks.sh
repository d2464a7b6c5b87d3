#!/usr/bin/env bash
# Runs every benchmark of a build folder: tools/run-benchmarks.sh [build] [--smoke]
# --smoke runs each case once, briefly (PONTAL_BENCH_BRIEF set), to show that
# it works.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
args=()
if [ "${2:-}" = "--smoke" ]; then
  args=(--benchmark_min_time=0.001)
  # Benchmarks whose one iteration takes long do a share of it.
  export PONTAL_BENCH_BRIEF=1
else
  # The full run measures the generation benchmark against GTK 3: install it
  # and build the benchmarks again so that they find it.
  . tools/setup.sh
  pontal_install_bench_packages
  cmake -S . -B "$dir" -DPONTAL_BENCHMARKS=ON > /dev/null
  cmake --build "$dir" -j "$(nproc)"
fi
shopt -s nullglob
for bench in "$dir"/bench/bench_*; do
  echo "== $(basename "$bench")"
  "$bench" "${args[@]}"
done
