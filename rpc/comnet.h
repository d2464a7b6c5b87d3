/* Network services: what the runtime knows of the protocols behind its
 * protocol sequences. */
#ifndef RPC_COMNET_H
#define RPC_COMNET_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* The RPC protocol id and version of the protocol sequence's protocol, as
 * its network vector reports them; rpc_s_protseq_not_supported for a
 * protocol sequence that is not supported here. */
void rpc__network_inq_prot_version(unsigned32 protseq_id, unsigned8 *prot_id, unsigned32 *version_major,
                                   unsigned32 *version_minor, unsigned32 *status);

RPC_END_DECLS

#endif
