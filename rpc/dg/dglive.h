/* Liveness of the datagram protocol's peers, from both ends.
 *
 * A client that holds context on a server keeps telling it that this
 * address space lives: every maintained server gets a convc_indy call
 * every 20 seconds from one client thread (the network vector's maint and
 * stop_maint slots). A server that hands out context learns the client's
 * address space from a who_are_you2 callback (the binding vector's
 * inq_client slot), keeps one record per client address space, and a
 * monitor thread runs the rundown routine of every monitored client not
 * heard from for 120 scaled seconds (the mon and stop_mon slots).
 *
 * The client table, its counts and the activities' links to it are
 * guarded by the global runtime mutex; the maintained-server list by its
 * own mutex, the first of all the runtime's (rpc/cominit.h): the liveness
 * calls are made with it held. The threads sleep on the runtime's time
 * source, so a test's fake clock drives them. */
#ifndef RPC_DG_DGLIVE_H
#define RPC_DG_DGLIVE_H

#include "rpc/comnaf.h"
#include "rpc/comprot.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcbase.h"
#include "rpc/rpcclock.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_DG_CLIENT_REP 22
#define RPC_C_MEM_DG_MAINT 23

#define RPC_C_DG_CLIENT_TABLE_SIZE 29
/* Plain seconds between two rounds of the client's liveness calls and
 * between two looks of the server's monitor; scaled seconds of silence
 * after which a monitored client is taken for dead. */
#define RPC_C_DG_MAINTAIN_PERIOD 20
#define RPC_C_DG_MONITOR_PERIOD 60
#define RPC_C_DG_MAX_CLIENT_SILENCE 120

/* One client address space as a server knows it. The client handle given
 * to callers is the record itself. */
typedef struct rpc_dg_client_rep_t {
  struct rpc_dg_client_rep_t *next;
  uuid_t cas_uuid;
  rpc_network_rundown_fn_t rundown; /* null: not monitored */
  rpc_clock_t last_update;
  unsigned32 refcnt; /* the table's, and one per activity entry */
  /* Where its activities called from: only that host speaks for it. */
  rpc_addr_p_t addr;
} rpc_dg_client_rep_t, *rpc_dg_client_rep_p_t;

/* This address space's UUID, which a client gives servers that ask who
 * it is; made by rpc__dg_maintain_init. */
extern uuid_t rpc_g_dg_my_cas_uuid;

/* ---- Client side ---- */
/* The address-space UUID, the list mutex, an empty list. */
void rpc__dg_maintain_init(void);
void rpc__dg_network_maint(rpc_binding_rep_p_t binding, unsigned32 *status);
/* Status -1 (all bits) when the binding is not maintained. */
void rpc__dg_network_stop_maint(rpc_binding_rep_p_t binding, unsigned32 *status);

/* ---- Server side ---- */
/* No clients, the monitor not running. */
void rpc__dg_monitor_init(void);
/* The client behind a server binding, learnt once per activity. */
void rpc__dg_binding_inq_client(rpc_binding_rep_p_t binding, rpc_client_handle_t *client, unsigned32 *status);
/* Status -1 when the client is not in the table or already monitored. */
void rpc__dg_network_mon(rpc_binding_rep_p_t binding, rpc_client_handle_t client, rpc_network_rundown_fn_t rundown,
                         unsigned32 *status);
/* Status -1 when the client is not in the table. */
void rpc__dg_network_stop_mon(rpc_binding_rep_p_t binding, rpc_client_handle_t client, unsigned32 *status);
/* A convc_indy from the address: the client of that address space lives
 * (global mutex held). */
void rpc__dg_client_alive(const uuid_t *cas_uuid, const rpc_addr_t *from);
/* An activity entry lets go of its client (global mutex held); the
 * record goes with its last entry. */
void rpc__dg_client_release(rpc_dg_client_rep_p_t client);
void rpc__dg_monitor_fork_handler(unsigned32 stage);
/* Rounds the threads have made (a test watches them to know a thread has
 * done its work for a period). */
unsigned32 rpc__dg_monitor_passes(void);
unsigned32 rpc__dg_maintain_passes(void);

RPC_END_DECLS

#endif
