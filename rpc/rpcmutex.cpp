/* The one wrapper of the runtime's lock operations: a table gives each
 * operation its pair of lock-trace codes. A cancel raised out of a wait
 * leaves the second code unstored, as the wait did not return. */
#include "rpc/rpcmutex.h"

#include "rpc/rpcdbg.h"

namespace {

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

}  // namespace

int rpc__lock_op(rpc_lock_op_t op, dce_pthread_mutex_t *mutex, dce_pthread_cond_t *cond,
                 const dce_timespec_t *abstime) {
  const LockCodes &codes = kCodes[op];
  rpc__lock_trace(codes.before);
  int result = run(op, mutex, cond, abstime);
  rpc__lock_trace(codes.after);
  return result;
}
