// The replaceable allocation functions of a runtime test program, failing
// on demand on one thread (tests/rpc/failing_new.h). Every form is
// replaced, so that no block crosses between this pair and a sanitizer's
// own; under ThreadSanitizer, whose runtime brings its own, none is.
#include "tests/rpc/failing_new.h"

#include <cstdlib>

#include "tests/sanitizers.h"

namespace {
// Allocations the thread has left before they fail; negative: never.
thread_local long t_left = -1;
thread_local bool t_failed = false;
}  // namespace

namespace failing_new {
#if defined(PONTAL_TEST_TSAN)
bool available() { return false; }
#else
bool available() { return true; }
#endif
void fail_from(long n) {
  t_left = n;
  t_failed = false;
}
bool failed() { return t_failed; }
void disarm() { t_left = -1; }
}  // namespace failing_new

#if !defined(PONTAL_TEST_TSAN)
void *operator new(std::size_t size) {
  if (t_left == 0) {
    t_failed = true;
    throw std::bad_alloc();
  }
  if (t_left > 0) --t_left;
  if (void *p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
#include "tests/new_forms.h"
#endif
