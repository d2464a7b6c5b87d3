#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time:
#   tools/run-fuzz.sh [--total SECONDS | SECONDS] [BUILD]
# SECONDS is each target's time (default 30); --total SECONDS shares that
# much wall-clock time among all targets (at least 10 s each), run side by
# side, one per core. BUILD is a build folder configured with
# -DPONTAL_FUZZ=ON (default build-fuzz, configured and built here when it has
# no targets yet). Every fuzz/<name>.cpp is a target fuzz_<name>; its seeds
# are the folders its source names on a "// Seeds:" line (fuzz/corpus/<name>
# when it names none); a "// Options:" line adds libFuzzer flags of its own,
# given last so that they override the defaults here. Prints each target's
# inputs per second; fails when a target finds a fault (the input is kept in
# BUILD/fuzz-artifacts).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh

total=""
seconds=30
if [ "${1:-}" = "--total" ]; then
  total=$2
  shift 2
elif [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
build=${1:-build-fuzz}
jobs=$(nproc)

shopt -s nullglob
if [ -z "$(echo "$build"/fuzz/fuzz_*)" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DPONTAL_FUZZ=ON -DPONTAL_TESTS=OFF \
    -DPONTAL_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug > /dev/null
  cmake --build "$build" -j "$jobs" --target fuzz_all
fi
targets=("$build"/fuzz/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build"; exit 1; }

if [ -n "$total" ]; then
  rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
  seconds=$(( total / rounds ))
  [ "$seconds" -ge 10 ] || seconds=10
fi

pontal_sanitizer_env
logs="$build/fuzz-logs"
artifacts="$build/fuzz-artifacts"
mkdir -p "$logs" "$artifacts"

# Runs one target; its log goes to $logs/<name>.log.
run_target() {
  local fuzzer=$1 seconds=$2 logs=$3 artifacts=$4
  local name seeds work
  name=$(basename "$fuzzer")
  name=${name#fuzz_}
  seeds=$(sed -n 's|^// Seeds: *||p' "fuzz/$name.cpp" | head -n 1)
  [ -n "$seeds" ] || seeds="fuzz/corpus/$name"
  local options
  options=$(sed -n 's|^// Options: *||p' "fuzz/$name.cpp" | head -n 1)
  work="$(dirname "$logs")/fuzz-corpus/$name"
  mkdir -p "$work"
  local dirs=()
  for d in $seeds; do [ -d "$d" ] && dirs+=("$d"); done
  "$fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/$name-" -print_final_stats=1 $options "$work" "${dirs[@]}" > "$logs/$name.log" 2>&1
}
export -f run_target

echo "== fuzzing ${#targets[@]} targets for ${seconds} s each, $jobs at a time"
status=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_target "$@" || { echo "FAILED: $(basename "$1")"; exit 1; }' _ {} \
    "$seconds" "$logs" "$artifacts" || status=1

printf '%-24s %12s %10s\n' target inputs inputs/s
for fuzzer in "${targets[@]}"; do
  name=$(basename "$fuzzer")
  name=${name#fuzz_}
  log="$logs/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  printf '%-24s %12s %10s\n' "fuzz_$name" "${runs:-?}" "${rate:-?}"
done
if [ "$status" -ne 0 ]; then
  for log in "$logs"/*.log; do
    if grep -q "ERROR: \|SUMMARY: \|==ERROR\|deadly signal" "$log"; then
      echo "== $log"
      tail -n 60 "$log"
    fi
  done
  echo "fuzzing found a fault; inputs kept in $artifacts"
  exit 1
fi
