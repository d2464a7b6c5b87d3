// Presentation contexts: what the server's answer to a proposed context,
// and a refused bind, mean as statuses on either side.
#ifndef RPC_CN_CNCTX_H
#define RPC_CN_CNCTX_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

// The server's result list would not fit its answer.
#define RPC_C_CN_RESULT_LIST_TOO_BIG 0x1beefu

// The provider's reason for refusing a bind, from the status that refused it.
unsigned16 rpc__cn_assoc_status_to_nak_reason(unsigned32 status);
// The client's status for a refused bind's reason.
unsigned32 rpc__cn_assoc_nak_reason_to_status(unsigned16 reason);
// The client's status for a rejected presentation context's reason.
unsigned32 rpc__cn_assoc_pres_reason_to_status(unsigned16 reason);

RPC_END_DECLS

#endif
