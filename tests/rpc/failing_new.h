// Allocation failure on demand for the runtime's tests: the test programs
// that build tests/rpc/failing_new.cpp in replace operator new with one
// that, armed on a thread, throws std::bad_alloc on that thread's
// allocations from the nth on, as a heap out of memory would. Other
// threads, and the thread once disarmed, allocate as usual.
#ifndef TESTS_RPC_FAILING_NEW_H
#define TESTS_RPC_FAILING_NEW_H

#include <atomic>
#include <memory>
#include <new>
#include <thread>

#include "tests/rpc/rpc_test.h"

namespace failing_new {

// False where a test program cannot replace the allocation functions
// (ThreadSanitizer's runtime defines them itself): nothing fails then, and
// the rows that need failures skip.
bool available();
// The calling thread's allocations fail from its nth from now on (0: the
// next one).
void fail_from(long n);
// Did an allocation of the thread fail since fail_from?
bool failed();
void disarm();

// What came of an operation run with allocations failing.
struct Run {
  bool failed = false;   // one of its allocations failed
  bool escaped = false;  // and the failure came out of it
};

// Runs op with the calling thread's allocations failing from its nth on.
// An operation that allocates fewer than n + 1 times runs as usual: a row
// raises n from 0 until a run does not fail, so that each allocation
// fails once.
template <class Op>
Run run_failing_from(long n, Op op) {
  Run run;
  fail_from(n);
  try {
    op();
  } catch (const std::bad_alloc &) {
    run.escaped = true;
  }
  run.failed = failed();
  disarm();
  return run;
}

// Runs what on another thread: true when it returned within five seconds
// of real time. A lock left held keeps it waiting; it is then left
// behind, so that the test fails rather than hangs.
inline bool another_thread_gets_through(void (*what)()) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread([done, what] {
    what();
    *done = true;
  }).detach();
  return eventually([&] { return done->load(); }, 5000);
}

}  // namespace failing_new

#endif
