#!/usr/bin/env bash
# Builds the threaded libraries' tests with ThreadSanitizer and runs them:
#   tools/run-tsan.sh [BUILD]
# BUILD (default build-tsan) is configured here with clang and
# -DPONTAL_TSAN=ON. Only the test programs of the RPC runtime and of the
# container classes are built (test_rpc*, test_zt*: a new test folder of
# either joins by being added), with what they link, and only their tests
# run (each test carries its program's name as a label), JOBS at a time
# (default: four per core, as these tests mostly wait on timers and peers;
# at one per core the cores stood idle four fifths of the time). Of the
# window layer, whose other tests run on one thread, the tests that cross
# threads run too (posting and sending between threads, the X11 clipboard's
# own thread): PLATFORM_THREADED names them. The first report fails the run; nothing of the project is
# suppressed.
#
# ThreadSanitizer's runtime expects the address-space layout of older
# kernels: where a kernel spreads mappings wider (vm.mmap_rnd_bits above 28
# on some), its programs stop at start with "unexpected memory mapping".
# The tests then run without address-space randomisation (setarch -R),
# which gives the layout it expects.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh

build=${1:-build-tsan}
jobs=$(nproc)
test_jobs=${JOBS:-$((jobs * 4))}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DPONTAL_TSAN=ON -DPONTAL_WERROR=ON \
  -DPONTAL_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug > /dev/null
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\(test_\(rpc\|zt\)[a-z0-9_]*\): phony$/\1/p')
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-tsan: no test programs of the RPC runtime or the containers" >&2
  exit 1
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}" test_platform_user

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
runner=()
if ! "$build/tests/${targets[0]}" --gtest_list_tests > /dev/null 2>&1; then
  runner=(setarch "$(uname -m)" -R)
  if ! "${runner[@]}" "$build/tests/${targets[0]}" --gtest_list_tests > /dev/null; then
    echo "run-tsan: ThreadSanitizer programs do not start here, even without randomisation" >&2
    exit 1
  fi
  echo "run-tsan: running without address-space randomisation (setarch -R)"
fi
# The tests that run the runtime's own programs (servers, clients, crowds
# and attacks as processes) run after the others, one per core: each is
# several processes whose threads compute under the sanitizer, and four
# per core beside the rest left their servers answering in many seconds
# what their rows read as lost.
threaded=() processes=()
for t in "${targets[@]}"; do
  if [ "$t" = test_rpc_proc ]; then processes+=("$t"); else threaded+=("$t"); fi
done
labels=$(IFS='|'; echo "${threaded[*]}")
"${runner[@]}" ctest --test-dir "$build" -L "^($labels)\$" -j "$test_jobs" --output-on-failure --repeat "${CTEST_RETRY:-until-pass:1}"
if [ ${#processes[@]} -gt 0 ]; then
  "${runner[@]}" ctest --test-dir "$build" -L '^test_rpc_proc$' -j "$jobs" --output-on-failure \
    --repeat "${CTEST_RETRY:-until-pass:1}"
fi
PLATFORM_THREADED='AnotherThread|ManyThreads|^ClipboardX11Test\.'
"${runner[@]}" ctest --test-dir "$build" -L '^test_platform_user$' -R "$PLATFORM_THREADED" -j "$test_jobs" \
  --output-on-failure --repeat "${CTEST_RETRY:-until-pass:1}"
