#!/usr/bin/env bash
# Runs every benchmark of a build folder: tools/run-benchmarks.sh [build] [--smoke]
# --smoke runs each case once, briefly, to show that it works.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
args=()
if [ "${2:-}" = "--smoke" ]; then args=(--benchmark_min_time=0.001); fi
shopt -s nullglob
for bench in "$dir"/bench/bench_*; do
  echo "== $(basename "$bench")"
  "$bench" "${args[@]}"
done
