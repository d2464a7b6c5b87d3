/* The per-thread context of the runtime: what a thread's calls carry with
 * them from one call to the next, kept under the thread-specific key that
 * start-up creates (rpc_g_thread_context_key). Today that is the cancel
 * timeout, which the protocols read when a cancel reaches a call: how long
 * a cancelled call may go on waiting for its server before it gives up. */
#ifndef RPC_COMTHCTX_H
#define RPC_COMTHCTX_H

#include "rpc/commgmt.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Seconds; -1: wait for the server as long as it takes. */
#define rpc_c_cancel_infinite_timeout (-1)

typedef struct rpc_thread_context_t {
  signed32 cancel_timeout;
  unsigned32 ns_authn_state; /* 1 at creation */
} rpc_thread_context_t, *rpc_thread_context_p_t;

/* The calling thread's context, made on first use ({-1, 1}, memory type
 * 57); null only before start-up. */
rpc_thread_context_p_t rpc__thread_context(void);
/* The calling thread's cancel timeout in seconds (-1 without a context). */
signed32 rpc__thread_cancel_timeout(void);
/* rpc_mgmt_set_cancel_timeout, which sets it, is a management call. */

RPC_END_DECLS

#endif
