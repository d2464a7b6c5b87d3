// The state-machine engine. The new state is entered after the action has
// run, whatever the action did to it: an action that wants another
// successor queues an event instead, which then runs against the entry's
// next state.
#include "rpc/cn/cnsm.h"

#include "rpc/rpcdbg.h"
#include "rpc/rpcsts.h"

static_assert(sizeof(rpc_cn_sm_state_entry_t) == 7, "machine tables are 7-byte entries end to end");

void rpc__cn_sm_init(rpc_cn_sm_state_tbl_t state_tbl, const rpc_cn_sm_predicate_fn_t *predicate_tbl,
                     const rpc_cn_sm_action_fn_t *action_tbl, rpc_cn_sm_ctlblk_t *sm) {
  sm->state_tbl = state_tbl;
  sm->predicate_tbl = predicate_tbl;
  sm->action_tbl = action_tbl;
  sm->cur_state = 0;
  rpc__cn_sm_clear_event_list(sm);
}

void rpc__cn_sm_clear_event_list(rpc_cn_sm_ctlblk_t *sm) {
  sm->event_list_state = RPC_C_CN_SM_EVENT_LIST_EMPTY;
  sm->event_list_hindex = 0;
  sm->event_list_tindex = 0;
}

unsigned32 rpc__cn_sm_evaluate(unsigned8 event_id, pointer_t event_param, pointer_t spc_struct,
                               rpc_cn_sm_ctlblk_t *sm) {
  sm->action_status = 0;
  for (;;) {
    // A machine that took an illegal transition has no row to look at: the
    // event, and whatever is queued behind it, is refused.
    if (sm->cur_state == RPC_C_SM_NO_NSTATE) {
      rpc__cn_sm_clear_event_list(sm);
      return rpc_s_protocol_error;
    }
    const rpc_cn_sm_state_entry_t &entry = sm->state_tbl[sm->cur_state][event_id];
    unsigned8 result = 0;
    if (entry.predicate != RPC_C_SM_NO_PREDICATE) result = sm->predicate_tbl[entry.predicate](spc_struct, event_param);
    const unsigned8 *bytes = reinterpret_cast<const unsigned8 *>(&entry);
    unsigned8 next_state = bytes[1 + 2 * result];
    unsigned8 action = bytes[2 + 2 * result];
    if (action != RPC_C_SM_NO_ACTION) {
      sm->cur_event = event_id;
      sm->action_status = sm->action_tbl[action](spc_struct, event_param);
    }
    sm->cur_state = next_state;
    if (sm->event_list_state == RPC_C_CN_SM_EVENT_LIST_EMPTY) break;
    const rpc_cn_sm_event_t &next = sm->event_list[sm->event_list_hindex];
    event_id = next.event_id;
    event_param = next.event_param;
    sm->event_list_hindex = static_cast<unsigned8>((sm->event_list_hindex + 1) % RPC_C_CN_SM_EVENT_LIST_MAX);
    if (sm->event_list_hindex == sm->event_list_tindex) sm->event_list_state = RPC_C_CN_SM_EVENT_LIST_EMPTY;
  }
  return sm->action_status;
}

void rpc__cn_sm_insert_event(const rpc_cn_sm_event_t *event, rpc_cn_sm_ctlblk_t *sm) {
  if (sm->event_list_hindex == sm->event_list_tindex && sm->event_list_state != RPC_C_CN_SM_EVENT_LIST_EMPTY)
    rpc__fatal_error("(rpc__cn_sm_insert_event) event list full\n", __FILE__, __LINE__);
  sm->event_list[sm->event_list_tindex] = *event;
  sm->event_list_tindex = static_cast<unsigned8>((sm->event_list_tindex + 1) % RPC_C_CN_SM_EVENT_LIST_MAX);
  sm->event_list_state = RPC_C_CN_SM_EVENT_LIST_QUEUED;
}
