// The engine that runs every state machine of the connection-oriented
// protocol (client and server calls, client and server associations,
// client and server association groups): a control block inside the object
// it drives, tables of 7-byte entries, one per (state, event), and the
// evaluation loop with its two-slot queue of events raised by actions.
//
// The engine takes no lock and allocates nothing: callers hold the
// runtime's global mutex around every evaluation, and only action routines
// queue events, while an evaluation of the same block runs.
#ifndef RPC_CN_CNSM_H
#define RPC_CN_CNSM_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

// 255 in a predicate slot: no predicate (result 0); in an action slot: no
// action.
#define RPC_C_SM_NO_PREDICATE 255
#define RPC_C_SM_NO_ACTION 255
#define RPC_C_SM_NO_NSTATE 255

// One (state, event) entry, 7 bytes: predicate index, then {next state,
// action index} for results 0, 1 and 2.
typedef struct rpc_cn_sm_state_entry_t {
  unsigned8 predicate;
  unsigned8 next_state0;
  unsigned8 action0;
  unsigned8 next_state1;
  unsigned8 action1;
  unsigned8 next_state2;
  unsigned8 action2;
} rpc_cn_sm_state_entry_t;

// A machine's state table: one row per state, each row one entry per event.
typedef const rpc_cn_sm_state_entry_t *const *rpc_cn_sm_state_tbl_t;

typedef unsigned8 (*rpc_cn_sm_predicate_fn_t)(pointer_t spc_struct, pointer_t event_param);
typedef unsigned32 (*rpc_cn_sm_action_fn_t)(pointer_t spc_struct, pointer_t event_param);

typedef struct rpc_cn_sm_event_t {
  unsigned8 event_id;
  pointer_t event_param;
} rpc_cn_sm_event_t;

#define RPC_C_CN_SM_EVENT_LIST_MAX 2
#define RPC_C_CN_SM_EVENT_LIST_EMPTY 0
#define RPC_C_CN_SM_EVENT_LIST_QUEUED 255

typedef struct rpc_cn_sm_ctlblk_t {
  rpc_cn_sm_state_tbl_t state_tbl;
  const rpc_cn_sm_predicate_fn_t *predicate_tbl;
  const rpc_cn_sm_action_fn_t *action_tbl;
  unsigned8 cur_state;
  unsigned8 cur_event;
  unsigned32 action_status;
  unsigned8 event_list_hindex;
  unsigned8 event_list_tindex;
  unsigned8 event_list_state;
  rpc_cn_sm_event_t event_list[RPC_C_CN_SM_EVENT_LIST_MAX];
} rpc_cn_sm_ctlblk_t;

// Stores the tables, state 0, an empty event list; leaves the last event
// and the action status as they are.
void rpc__cn_sm_init(rpc_cn_sm_state_tbl_t state_tbl, const rpc_cn_sm_predicate_fn_t *predicate_tbl,
                     const rpc_cn_sm_action_fn_t *action_tbl, rpc_cn_sm_ctlblk_t *sm);
void rpc__cn_sm_clear_event_list(rpc_cn_sm_ctlblk_t *sm);
// Runs the event and every event queued meanwhile; the status of the last
// action that ran (0 when none did).
unsigned32 rpc__cn_sm_evaluate(unsigned8 event_id, pointer_t event_param, pointer_t spc_struct,
                               rpc_cn_sm_ctlblk_t *sm);
// Queues an event from inside an action; a third pending event is fatal.
void rpc__cn_sm_insert_event(const rpc_cn_sm_event_t *event, rpc_cn_sm_ctlblk_t *sm);

RPC_END_DECLS

#endif
