/* The connection-oriented protocol's start-up: the init routine of the
 * protocol table's connection row. */
#ifndef RPC_CN_CNINIT_H
#define RPC_CN_CNINIT_H

#include "rpc/comprot.h"

RPC_BEGIN_DECLS

/* Makes the protocol's condition, lookaside lists and association-group
 * table (once) and hands out its four entry vectors; no fork handler;
 * status 0. */
void rpc__cn_init(rpc_protocol_call_vector_p_t *call_epv, rpc_protocol_mgmt_vector_p_t *mgmt_epv,
                  rpc_protocol_binding_vector_p_t *binding_epv, rpc_protocol_network_vector_p_t *network_epv,
                  rpc_prot_fork_handler_fn_t *fork_handler, unsigned32 *status);

RPC_END_DECLS

#endif
