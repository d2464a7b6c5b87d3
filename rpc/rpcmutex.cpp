/* The one wrapper of the runtime's lock operations, and the lock-trace
 * cell it stores into: a table gives each operation its pair of lock-trace
 * codes. A cancel raised out of a wait leaves the second code unstored, as
 * the wait did not return. The cell lives here so that the wrapper's two
 * stores cost a few instructions each, not a call. */
#include "rpc/rpcmutex.h"

#include <stdio.h>

#include <atomic>

#include "rpc/rpcdbg.h"

namespace {

/* The runtime's own cell is one per thread: every lock operation of every
 * thread stores into the cell, and one cell shared by all of them would
 * pass its cache line between the processors at each store. A thread's
 * cell then holds its own last lock operation, which is what a look at a
 * stuck thread wants. A replacement cell (null: none) is shared. */
thread_local unsigned16 own_cell = 0;
std::atomic<unsigned16 *> cell{nullptr};
std::atomic<bool> print_lock_trace{false};

unsigned16 *current_cell() {
  unsigned16 *replaced = cell.load(std::memory_order_relaxed);
  return replaced ? replaced : &own_cell;
}

inline void trace(unsigned16 code) {
  __atomic_store_n(current_cell(), code, __ATOMIC_RELAXED);
  if (print_lock_trace.load(std::memory_order_relaxed)) {
    printf("%d\n", code);
    fflush(stdout);
  }
}

struct LockCodes {
  unsigned16 before;
  unsigned16 after;
};

constexpr LockCodes kCodes[] = {
    {856, 857}, {858, 859}, {860, 861}, {862, 863}, {864, 865}, {870, 871},
    {872, 873}, {874, 875}, {876, 877}, {878, 879}, {880, 881},
};

int run(rpc_lock_op_t op, dce_pthread_mutex_t *mutex, dce_pthread_cond_t *cond, const dce_timespec_t *abstime) {
  switch (op) {
    case rpc_e_lock_mutex_init:
      return dce_pthread_mutex_init(mutex, nullptr);
    case rpc_e_lock_mutex_destroy:
      return dce_pthread_mutex_destroy(mutex);
    case rpc_e_lock_mutex_lock:
      return dce_pthread_mutex_lock(mutex);
    case rpc_e_lock_mutex_trylock:
      return dce_pthread_mutex_trylock(mutex);
    case rpc_e_lock_mutex_unlock:
      return dce_pthread_mutex_unlock(mutex);
    case rpc_e_lock_cond_init:
      return dce_pthread_cond_init(cond, nullptr);
    case rpc_e_lock_cond_destroy:
      return dce_pthread_cond_destroy(cond);
    case rpc_e_lock_cond_wait:
      return dce_pthread_cond_wait(cond, mutex);
    case rpc_e_lock_cond_timedwait:
      return dce_pthread_cond_timedwait(cond, mutex, abstime);
    case rpc_e_lock_cond_signal:
      return dce_pthread_cond_signal(cond);
    case rpc_e_lock_cond_broadcast:
      return dce_pthread_cond_broadcast(cond);
  }
  return -1;
}

/* Runs an operation between its two lock-trace codes. */
template <typename Operation>
int traced(rpc_lock_op_t op, Operation operation) {
  const LockCodes &codes = kCodes[op];
  trace(codes.before);
  int result = operation();
  trace(codes.after);
  return result;
}

}  // namespace

int rpc__lock_op(rpc_lock_op_t op, dce_pthread_mutex_t *mutex, dce_pthread_cond_t *cond,
                 const dce_timespec_t *abstime) {
  return traced(op, [&] { return run(op, mutex, cond, abstime); });
}

int rpc__lock_mutex(dce_pthread_mutex_t *mutex) {
  return traced(rpc_e_lock_mutex_lock, [&] { return dce_pthread_mutex_lock(mutex); });
}

int rpc__unlock_mutex(dce_pthread_mutex_t *mutex) {
  return traced(rpc_e_lock_mutex_unlock, [&] { return dce_pthread_mutex_unlock(mutex); });
}

void rpc__lock_trace(unsigned16 code) { trace(code); }

unsigned16 *rpc__dbg_lock_trace_cell(void) { return current_cell(); }

void rpc__dbg_set_lock_trace_cell(unsigned16 *replacement) {
  cell.store(replacement, std::memory_order_relaxed);
}

void rpc__dbg_set_lock_trace_print(boolean32 on) { print_lock_trace.store(on != 0, std::memory_order_relaxed); }
