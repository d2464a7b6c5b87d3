/* Status codes of the runtime (component "rpc", 0x16c9a0xx) used by the
 * runtime's core. The threads and exception statuses (component "thd",
 * 0x177db0xx) are in rpc/exc_handling.h; each module that adds statuses adds
 * them here. */
#ifndef RPC_RPCSTS_H
#define RPC_RPCSTS_H

#define rpc_s_ok 0x0u
#define rpc_s_coding_error 0x16c9a01au  /* internal coding error: stored first by public routines */

#endif
