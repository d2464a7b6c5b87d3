/* The runtime's lock operations: every mutex and condition operation of the
 * runtime goes through rpc__lock_op (a lock or an unlock through its fast
 * form), which stores the operation's lock-trace codes (rpc/rpcdbg.h) just
 * before and just after calling the threads layer's plain form, and
 * returns that form's result. */
#ifndef RPC_RPCMUTEX_H
#define RPC_RPCMUTEX_H

#include "rpc/dce_pthread.h"

RPC_BEGIN_DECLS

typedef enum rpc_lock_op_t {
  rpc_e_lock_mutex_init,    /* 856 / 857 */
  rpc_e_lock_mutex_destroy, /* 858 / 859 */
  rpc_e_lock_mutex_lock,    /* 860 / 861 */
  rpc_e_lock_mutex_trylock, /* 862 / 863 */
  rpc_e_lock_mutex_unlock,  /* 864 / 865 */
  rpc_e_lock_cond_init,     /* 870 / 871 */
  rpc_e_lock_cond_destroy,  /* 872 / 873 */
  rpc_e_lock_cond_wait,     /* 874 / 875 */
  rpc_e_lock_cond_timedwait, /* 876 / 877 */
  rpc_e_lock_cond_signal,   /* 878 / 879 */
  rpc_e_lock_cond_broadcast /* 880 / 881 */
} rpc_lock_op_t;

/* mutex: the mutex of a mutex operation or of a wait; cond: the condition
 * of a condition operation; abstime: the deadline of a timed wait. */
int rpc__lock_op(rpc_lock_op_t op, dce_pthread_mutex_t *mutex, dce_pthread_cond_t *cond,
                 const dce_timespec_t *abstime);

#define RPC_MUTEX_INIT(m) rpc__lock_op(rpc_e_lock_mutex_init, &(m), 0, 0)
#define RPC_MUTEX_DELETE(m) rpc__lock_op(rpc_e_lock_mutex_destroy, &(m), 0, 0)
/* The two operations made most (dozens of times a call), each as
 * rpc__lock_op makes it, without its choice of operation. */
int rpc__lock_mutex(dce_pthread_mutex_t *mutex);
int rpc__unlock_mutex(dce_pthread_mutex_t *mutex);

#define RPC_MUTEX_LOCK(m) rpc__lock_mutex(&(m))
#define RPC_MUTEX_TRY_LOCK(m) rpc__lock_op(rpc_e_lock_mutex_trylock, &(m), 0, 0)
#define RPC_MUTEX_UNLOCK(m) rpc__unlock_mutex(&(m))
#define RPC_COND_INIT(c) rpc__lock_op(rpc_e_lock_cond_init, 0, &(c), 0)
#define RPC_COND_DELETE(c) rpc__lock_op(rpc_e_lock_cond_destroy, 0, &(c), 0)
#define RPC_COND_WAIT(c, m) rpc__lock_op(rpc_e_lock_cond_wait, &(m), &(c), 0)
#define RPC_COND_TIMED_WAIT(c, m, t) rpc__lock_op(rpc_e_lock_cond_timedwait, &(m), &(c), (t))
#define RPC_COND_SIGNAL(c) rpc__lock_op(rpc_e_lock_cond_signal, 0, &(c), 0)
#define RPC_COND_BROADCAST(c) rpc__lock_op(rpc_e_lock_cond_broadcast, 0, &(c), 0)

RPC_END_DECLS

#endif
