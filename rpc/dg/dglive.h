/* The set-up of the datagram protocol's liveness records and of the
 * conversation queue: what rpc__dg_init prepares before any client call
 * runs. The threads that work on them (the client liveness thread, the
 * server's monitor, the conversation-queue thread) and the lists' entries
 * belong to the server side, which builds on these records. */
#ifndef RPC_DG_DGLIVE_H
#define RPC_DG_DGLIVE_H

#include "rpc/dce_pthread.h"
#include "rpc/rpcbase.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

/* This address space's UUID, which a client gives servers that ask who
 * it is; made by rpc__dg_maintain_init. */
extern uuid_t rpc_g_dg_my_cas_uuid;

/* Client liveness: the address-space UUID, the list mutex, an empty list
 * of maintained servers. */
void rpc__dg_maintain_init(void);
/* Server-side monitoring of clients: no clients, the thread not running. */
void rpc__dg_monitor_init(void);
/* The conversation queue: empty, with its mutex and condition. */
void convq_init(void);

RPC_END_DECLS

#endif
