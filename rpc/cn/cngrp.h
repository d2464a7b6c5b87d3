// Association groups: the associations between one client and one server
// process that share server-side state (context handles). A client keeps
// one group per server and reuses its idle associations; a server keeps one
// group per client group, named on the wire by the id it hands out in its
// bind answer. Groups live in one table that grows by 10 slots and never
// shrinks; each slot stays at its own address for its whole life (the table
// is an array of pointers), and groups are named only by local id
// (index << 16 | sequence), so a stale id never matches a reused slot.
//
// Every operation runs with the runtime's global mutex held, except the
// table's start-up and the reclaim timer's routine, which takes it.
#ifndef RPC_CN_CNGRP_H
#define RPC_CN_CNGRP_H

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnsm.h"
#include "rpc/combind.h"
#include "rpc/comnaf.h"
#include "rpc/comprot.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcbase.h"
#include "rpc/rpctimer.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_CN_ASSOC_GRP_BLK 32
#define RPC_C_ASSOC_GRP_ALLOC_SIZE 10

// flags
#define RPC_C_CN_ASSOC_GRP_CLIENT 0x1
#define RPC_C_CN_ASSOC_GRP_SERVER 0x2
// Closed, its client's context handles being run down on a thread of their
// own: the slot is not reused until that ends.
#define RPC_C_CN_ASSOC_GRP_RUNDOWN 0x4
// A client group its server has let go: a bind naming it was refused for a
// reason the server did not give, while it held no context handles. No
// search gives it a call again, nor finds it by its address or its remote
// id; its associations end as their connections do.
#define RPC_C_CN_ASSOC_GRP_LET_GO 0x8

// States (both machines; CALL_WAIT only on a server) and events.
#define RPC_C_ASSOC_GRP_CLOSED 0
#define RPC_C_ASSOC_GRP_OPEN 1
#define RPC_C_ASSOC_GRP_ACTIVE 2
#define RPC_C_SERVER_ASSOC_GRP_CALL_WAIT 3
#define RPC_C_ASSOC_GRP_NEW 0
#define RPC_C_ASSOC_GRP_ADD_ASSOC 1
#define RPC_C_ASSOC_GRP_REM_ASSOC 2
#define RPC_C_ASSOC_GRP_NO_CALLS_IND 3

// The group id's halves: a sequence number in the low 16 bits (never 0:
// an id whose low half is 0 names no group), the slot's index above.
#define RPC_CN_LOCAL_ID_VALID(id) (((id).all & 0xffffu) != 0)
#define RPC_CN_LOCAL_ID_INDEX(id) ((id).all >> 16)

typedef struct rpc_cn_assoc_grp_t {
  rpc_cn_sm_ctlblk_t state;
  unsigned32 status;
  unsigned16 flags;
  unsigned16 ref_count;
  rpc_addr_p_t address;
  rpc_addr_p_t sec_address;
  rpc_cn_local_id_t local_id;
  unsigned16 max_assocs;
  unsigned16 assoc_count;
  unsigned16 waiters;
  dce_pthread_cond_t assoc_freed_cond;
  rpc_cn_list_t assocs;
  unsigned16 call_count;
  // Runs down the context handles a vanished client held: called with the
  // group's local id (the client handle) once its last association has
  // gone and its last call ended, on a thread of its own without the
  // global mutex (an application's rundown may call into the runtime).
  rpc_network_rundown_fn_t rundown;
  unsigned32 remote_id;
} rpc_cn_assoc_grp_t, *rpc_cn_assoc_grp_p_t;

typedef struct rpc_cn_assoc_grp_tbl_t {
  unsigned16 grp_count;
  unsigned16 grp_active_count;
  rpc_timer_t grp_client_timer;
  rpc_timer_t grp_server_timer;
  rpc_cn_assoc_grp_p_t *assoc_grp_vector;
} rpc_cn_assoc_grp_tbl_t;

extern rpc_cn_assoc_grp_tbl_t rpc_g_cn_assoc_grp_tbl;

// The head of the protocol's binding record: the common head, then the
// group the binding talks through (on a server binding, the client's
// group: the client handle). The bindings module completes it.
typedef struct rpc_cn_binding_rep_t {
  rpc_binding_rep_t common;
  rpc_cn_local_id_t grp_id;
  // True while one thread completes the binding's endpoint (the others
  // wait for it on the global condition).
  unsigned8 being_resolved;
  dce_pthread_t resolving_thread;
} rpc_cn_binding_rep_t, *rpc_cn_binding_rep_p_t;

// The wait for another thread's association open (the client's search for
// an association): its condition, whether an open is under way and how many
// wait for it.
extern dce_pthread_cond_t rpc_g_cn_assoc_open_cond;
extern boolean32 rpc_g_cn_assoc_open_active;
extern unsigned32 rpc_g_cn_assoc_open_waiters;

extern const rpc_cn_sm_state_entry_t *const rpc_g_cn_client_grp_sm[];
extern const rpc_cn_sm_action_fn_t rpc_g_cn_client_grp_action_tbl[];
extern const rpc_cn_sm_predicate_fn_t rpc_g_cn_client_grp_pred_tbl[];
extern const rpc_cn_sm_state_entry_t *const rpc_g_cn_server_grp_sm[];
extern const rpc_cn_sm_action_fn_t rpc_g_cn_server_grp_action_tbl[];
extern const rpc_cn_sm_predicate_fn_t rpc_g_cn_server_grp_pred_tbl[];

// The sequence counter, seeded from the low 16 bits of the runtime's time
// source (the fake clock's in tests).
void rpc__cn_local_id_seed(void);
void rpc__cn_local_id_gen(unsigned16 index, rpc_cn_local_id_t *id);

// Start-up: the open-wait condition, an empty table grown once, and the two
// reclaim timers (client groups every 300 ticks, server groups every 10,
// scaled by the timeout factor / 100 when that is 100 or more). A timer no
// memory was to be had for is armed by the first group of its type.
void rpc__cn_assoc_grp_tbl_init(void);
rpc_cn_local_id_t rpc__cn_assoc_grp_create(unsigned32 *status);
void rpc__cn_assoc_grp_init(rpc_cn_assoc_grp_p_t grp, unsigned16 index);

// The group a valid local id names (its slot, whatever its state), or null
// when the id is 0, out of the table or stale.
rpc_cn_assoc_grp_p_t rpc__cn_assoc_grp_from_id(rpc_cn_local_id_t id);

// A group of the type (client or server) for the address, in a free slot
// or a new one; rpc_s_no_memory, nothing allocated, when its type's reclaim
// timer is not armed and cannot be.
rpc_cn_local_id_t rpc__cn_assoc_grp_alloc(rpc_addr_p_t addr, unsigned32 type, unsigned32 rem_id, unsigned32 *status);
void rpc__cn_assoc_grp_dealloc(rpc_cn_local_id_t grp_id);
void rpc__cn_assoc_grp_add_assoc(rpc_cn_local_id_t grp_id, rpc_cn_assoc_p_t assoc);
void rpc__cn_assoc_grp_rem_assoc(rpc_cn_local_id_t grp_id, rpc_cn_assoc_p_t assoc);
// The lookups find only ACTIVE groups; by address and by remote id, none
// that its server let go (RPC_C_CN_ASSOC_GRP_LET_GO).
rpc_cn_local_id_t rpc__cn_assoc_grp_lkup_by_addr(rpc_addr_p_t addr, unsigned32 type, unsigned32 *status);
rpc_cn_local_id_t rpc__cn_assoc_grp_lkup_by_remid(unsigned32 rem_id, unsigned32 type, rpc_addr_p_t addr,
                                                  unsigned32 *status);
rpc_cn_local_id_t rpc__cn_assoc_grp_lkup_by_id(rpc_cn_local_id_t grp_id, unsigned32 type, unsigned32 *status);

// Acts on idle associations of the groups of one type: the first pass
// marks an association, a later pass (if it stayed idle) asks it to shut
// down, three times at most, then aborts it. Without all, stops after the
// first association acted on.
void rpc__cn_assoc_reclaim(rpc_cn_local_id_t grp_id, unsigned32 type, boolean32 loop);
void rpc__cn_assoc_timer_reclaim(pointer_t type);

// A call attached to or detached from one of the group's associations
// (the association's push and pop call); ids of free slots are ignored.
void rpc__cn_assoc_grp_call_added(rpc_cn_local_id_t grp_id);
void rpc__cn_assoc_grp_call_removed(rpc_cn_local_id_t grp_id);
// A client association of the group was released: wakes one waiter for it.
void rpc__cn_assoc_grp_signal_freed(rpc_cn_local_id_t grp_id);

unsigned32 rpc__cn_grp_sm_protocol_error(pointer_t spc_struct, pointer_t event_param);

// The network layer's liveness references (the runtime's monitor and
// maintain calls).
void rpc__cn_network_mon(rpc_binding_rep_p_t binding, rpc_client_handle_t client, rpc_network_rundown_fn_t rundown,
                         unsigned32 *status);
void rpc__cn_network_stop_mon(rpc_binding_rep_p_t binding, rpc_client_handle_t client, unsigned32 *status);
void rpc__cn_network_maint(rpc_binding_rep_p_t binding, unsigned32 *status);
void rpc__cn_network_stop_maint(rpc_binding_rep_p_t binding, unsigned32 *status);

RPC_END_DECLS

#endif
