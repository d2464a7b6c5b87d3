/* Status codes the connection-oriented protocol reports that the runtime's
 * core does not. Each is guarded, so a later module that adds the same
 * name to rpc/rpcsts.h does not clash. */
#ifndef RPC_CN_CNSTS_H
#define RPC_CN_CNSTS_H

#include "rpc/rpcsts.h"

#ifndef rpc_s_comm_failure
#define rpc_s_comm_failure 0x16c9a016u
#endif
#ifndef rpc_s_cn_cancel_timeout
#define rpc_s_cn_cancel_timeout 0x16c9a030u /* a call's cancel time-out ran out */
#endif
#ifndef rpc_s_cant_connect
#define rpc_s_cant_connect 0x16c9a034u /* a connect failed for a reason with no status of its own */
#endif
#ifndef rpc_s_connection_aborted
#define rpc_s_connection_aborted 0x16c9a035u
#endif
#ifndef rpc_s_connection_closed
#define rpc_s_connection_closed 0x16c9a036u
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
#ifndef rpc_s_connect_timed_out
#define rpc_s_connect_timed_out 0x16c9a041u
#endif
#ifndef rpc_s_connect_rejected
#define rpc_s_connect_rejected 0x16c9a042u
#endif
#ifndef rpc_s_network_unreachable
#define rpc_s_network_unreachable 0x16c9a043u
#endif
#ifndef rpc_s_connect_no_resources
#define rpc_s_connect_no_resources 0x16c9a044u
#endif
#ifndef rpc_s_rem_network_shutdown
#define rpc_s_rem_network_shutdown 0x16c9a045u
#endif
#ifndef rpc_s_too_many_rem_connects
#define rpc_s_too_many_rem_connects 0x16c9a046u
#endif
#ifndef rpc_s_no_rem_endpoint
#define rpc_s_no_rem_endpoint 0x16c9a047u
#endif
#ifndef rpc_s_rem_host_down
#define rpc_s_rem_host_down 0x16c9a048u
#endif
#ifndef rpc_s_host_unreachable
#define rpc_s_host_unreachable 0x16c9a049u
#endif
#ifndef rpc_s_access_control_info_inv
#define rpc_s_access_control_info_inv 0x16c9a04au
#endif
#ifndef rpc_s_loc_connect_aborted
#define rpc_s_loc_connect_aborted 0x16c9a04bu
#endif
#ifndef rpc_s_connect_closed_by_rem
#define rpc_s_connect_closed_by_rem 0x16c9a04cu
#endif
#ifndef rpc_s_rem_host_crashed
#define rpc_s_rem_host_crashed 0x16c9a04du
#endif
#ifndef rpc_s_cant_listen_socket
#define rpc_s_cant_listen_socket 0x16c9a059u
#endif
#ifndef rpc_s_call_orphaned
#define rpc_s_call_orphaned 0x16c9a05eu
#endif
#ifndef rpc_s_rpc_prot_version_mismatch
/* a client association closed because its server asked for a shutdown */
#define rpc_s_assoc_shutdown 0x16c9a056u

#ifndef rpc_s_no_broadcast
#define rpc_s_no_broadcast 0x16c9a02eu /* the connection protocol cannot broadcast */
#endif
#define rpc_s_rpc_prot_version_mismatch 0x16c9a072u
#endif

#endif
