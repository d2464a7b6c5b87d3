/* The endpoint-map interface (version 3.0) as its clients see it: the
 * interface description, with the endpoint mapper's well-known endpoints,
 * where a call goes whose binding names no endpoint and whose interface
 * names none of its own. */
#ifndef RPC_EPIF_H
#define RPC_EPIF_H

#include "rpc/comif.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define EPT_V3_0_OPCNT 7

extern rpc_if_rep_t ept_v3_0_c_ifspec_rep;
extern rpc_if_rep_p_t const ept_v3_0_c_ifspec;

RPC_END_DECLS

#endif
