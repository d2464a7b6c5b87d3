/* Status codes the connection-oriented protocol reports that the runtime's
 * core does not; those a call can end in are in rpc/rpcsts.h. Each is
 * guarded, so a later module that adds the same name to rpc/rpcsts.h does
 * not clash. */
#ifndef RPC_CN_CNSTS_H
#define RPC_CN_CNSTS_H

#include "rpc/rpcsts.h"

#ifndef rpc_s_comm_failure
#define rpc_s_comm_failure 0x16c9a016u
#endif
#ifndef rpc_s_cn_cancel_timeout
#define rpc_s_cn_cancel_timeout 0x16c9a030u /* a call's cancel time-out ran out */
#endif
#ifndef rpc_s_cannot_accept
#define rpc_s_cannot_accept 0x16c9a037u
#endif
#ifndef rpc_s_assoc_grp_not_found
#define rpc_s_assoc_grp_not_found 0x16c9a038u
#endif
#ifndef rpc_s_protocol_error
#define rpc_s_protocol_error 0x16c9a03eu
#endif
#ifndef rpc_s_cant_listen_socket
#define rpc_s_cant_listen_socket 0x16c9a059u
#endif
#ifndef rpc_s_call_orphaned
#define rpc_s_call_orphaned 0x16c9a05eu
#endif
#ifndef rpc_s_no_broadcast
#define rpc_s_no_broadcast 0x16c9a02eu /* the connection protocol cannot broadcast */
#endif

#endif
