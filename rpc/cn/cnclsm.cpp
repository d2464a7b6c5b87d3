// The client association machine: it connects, binds, counts the calls
// using the association, alters context and honours shutdown requests,
// turning every failure into the association status its waiters see.
//
// Rows are states, each row one entry per event; an event number a client
// never receives (15) is a protocol error like every other illegal cell, so
// a peer cannot make the engine read past a row.
#include <stdio.h>
#include <string.h>

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsts.h"
#include "rpc/comlist.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcsts.h"
#include "rpc/uuid.h"

namespace {

enum : unsigned8 {
  kClosed = RPC_C_CLIENT_ASSOC_CLOSED,
  kConnectWait = RPC_C_CLIENT_ASSOC_CONNECT_WAIT,
  kInitWait = RPC_C_CLIENT_ASSOC_INIT_WAIT,
  kOpen = RPC_C_CLIENT_ASSOC_OPEN,
  kActive = RPC_C_CLIENT_ASSOC_ACTIVE,
  kCallDoneWait = RPC_C_CLIENT_ASSOC_CALL_DONE_WAIT,
};

enum : unsigned8 {
  kShutdownRequestedPred,
  kShutdownAllowedPred,
  kClientActivePred,
  kShutdownAllowedReqPred,
};

enum : unsigned8 {
  kInitAssoc,
  kRequestConn,
  kMarkAssoc,
  kAddAssocToGrp,
  kRemAssocFromGrp,
  kSetSecondaryAddr,
  kAuthent3,
  kSendAltContextReq,
  kAbortAssoc,
  kSetShutdownRequest,
  kDisconCalls,
  kIncrActive,
  kDecrActive,
  kMarkSyntaxAndSec,
  kMarkAbort,
  kAddMarkSet,
  kRemMarkAbort,
  kRemMark,
  kRemMarkDiscon,
  kDecrRemMarkAbort,
  kProtocolError,
};

constexpr unsigned8 kNone = RPC_C_SM_NO_PREDICATE;
constexpr unsigned8 kErrState = RPC_C_SM_NO_NSTATE;

constexpr rpc_cn_sm_state_entry_t Go(unsigned8 next, unsigned8 action) {
  return {kNone, next, action, kErrState, kProtocolError, kErrState, kProtocolError};
}
constexpr rpc_cn_sm_state_entry_t Stay(unsigned8 state) { return {kNone, state, RPC_C_SM_NO_ACTION,
                                                                  kErrState, kProtocolError, kErrState, kProtocolError}; }
constexpr rpc_cn_sm_state_entry_t kErr = Go(kErrState, kProtocolError);
constexpr rpc_cn_sm_state_entry_t Pred2(unsigned8 pred, unsigned8 s0, unsigned8 a0, unsigned8 s1, unsigned8 a1) {
  return {pred, s0, a0, s1, a1, kErrState, kProtocolError};
}

// Events: REQ, ABORT_REQ, CONN_ACK, CONN_NACK, NO_CONN_IND, ACC_CONF,
// REJ_CONF, ALT_CONT_REQ, ALT_CONT_CONF, ALLOC_REQ, DEALLOC_REQ,
// SHUTDOWN_REQ, LOCAL_ERROR, CALLS_DONE, SHUTDOWN_IND, (15).
constexpr rpc_cn_sm_state_entry_t kClosedRow[RPC_C_ASSOC_EVENT_COUNT] = {
    Go(kConnectWait, kRequestConn), Stay(kClosed), Stay(kClosed), Stay(kClosed), Stay(kClosed), Stay(kClosed),
    Stay(kClosed), Stay(kClosed), Stay(kClosed), Stay(kClosed), Stay(kClosed), Stay(kClosed),
    Stay(kClosed), Stay(kClosed), Stay(kClosed), kErr};

constexpr rpc_cn_sm_state_entry_t kConnectWaitRow[RPC_C_ASSOC_EVENT_COUNT] = {
    kErr, Go(kClosed, kAbortAssoc), Go(kInitWait, kInitAssoc), Go(kClosed, kMarkAssoc), kErr, kErr,
    kErr, kErr, kErr, kErr, kErr, kErr,
    Go(kClosed, kMarkAssoc), kErr, Stay(kConnectWait), kErr};

constexpr rpc_cn_sm_state_entry_t kInitWaitRow[RPC_C_ASSOC_EVENT_COUNT] = {
    kErr, Go(kClosed, kMarkAbort), kErr, kErr, Go(kClosed, kMarkAssoc), Go(kOpen, kAddMarkSet),
    Go(kClosed, kMarkAbort), kErr, kErr, kErr, kErr, kErr,
    Go(kClosed, kMarkAbort), kErr, Stay(kInitWait), kErr};

constexpr rpc_cn_sm_state_entry_t kOpenRow[RPC_C_ASSOC_EVENT_COUNT] = {
    kErr, Go(kClosed, kRemMarkAbort), kErr, kErr, Go(kClosed, kRemMark), kErr,
    kErr, kErr, Stay(kOpen), Go(kActive, kIncrActive), kErr,
    Pred2(kShutdownAllowedPred, kOpen, kSetShutdownRequest, kClosed, kRemMarkAbort),
    Go(kClosed, kRemMarkAbort), kErr,
    Pred2(kShutdownAllowedPred, kOpen, kSetShutdownRequest, kClosed, kRemMarkAbort), kErr};

constexpr rpc_cn_sm_state_entry_t kActiveRow[RPC_C_ASSOC_EVENT_COUNT] = {
    kErr, Go(kClosed, kRemMarkAbort), kErr, kErr, Go(kCallDoneWait, kRemMarkDiscon), kErr,
    kErr, Go(kActive, kSendAltContextReq), Go(kActive, kMarkSyntaxAndSec), Go(kActive, kIncrActive),
    {kShutdownAllowedReqPred, kOpen, kDecrActive, kClosed, kDecrRemMarkAbort, kActive, kDecrActive},
    Go(kActive, kSetShutdownRequest), Go(kClosed, kRemMarkAbort), Stay(kActive),
    Go(kActive, kSetShutdownRequest), kErr};

constexpr rpc_cn_sm_state_entry_t kCallDoneWaitRow[RPC_C_ASSOC_EVENT_COUNT] = {
    kErr, kErr, kErr, kErr, kErr, kErr,
    kErr, kErr, kErr, kErr, Stay(kCallDoneWait), kErr,
    kErr, Stay(kClosed), Stay(kCallDoneWait), kErr};

rpc_cn_assoc_p_t A(pointer_t p) { return static_cast<rpc_cn_assoc_p_t>(p); }

void Trace(const char *name) { RPC_DBG_PRINTF(0, 20, ("(CLIENT %s)\n", name)); }

// A local failure: the status becomes the association's local status and
// LOCAL_ERROR runs next, in the state the entry moved to.
unsigned32 LocalError(rpc_cn_assoc_p_t assoc, unsigned32 st) {
  assoc->local_status = st;
  rpc_cn_sm_event_t event = {RPC_C_ASSOC_LOCAL_ERROR, nullptr};
  RPC_DBG_PRINTF(13, 3, ("STATE INSERT EVENT state %d event %d\n", assoc->state.cur_state, event.event_id));
  rpc__cn_sm_insert_event(&event, &assoc->state);
  return assoc->status;
}

void Queue(rpc_cn_assoc_p_t assoc, unsigned8 event_id, pointer_t param) {
  rpc_cn_sm_event_t event = {event_id, param};
  rpc__cn_sm_insert_event(&event, &assoc->state);
}

rpc_cn_assoc_grp_p_t Group(rpc_cn_assoc_p_t assoc) { return rpc__cn_assoc_grp_from_id(assoc->grp_id); }

unsigned8 shutdown_requested_pred_rtn(pointer_t spc, pointer_t) {
  return (A(spc)->flags & RPC_C_CN_ASSOC_SHUTDOWN_REQUESTED) ? 1 : 0;
}

unsigned8 shutdown_allowed_pred_rtn(pointer_t spc, pointer_t) {
  rpc_cn_assoc_grp_p_t grp = Group(A(spc));
  // With no group the association holds nothing a shutdown would lose.
  if (!grp) return 1;
  return (grp->ref_count == 0 || grp->assoc_count > 1) ? 1 : 0;
}

unsigned8 client_active_pred_rtn(pointer_t spc, pointer_t) { return A(spc)->active_calls != 0 ? 1 : 0; }

unsigned8 shutdown_allowed_req_pred_rtn(pointer_t spc, pointer_t param) {
  return (shutdown_requested_pred_rtn(spc, param) && shutdown_allowed_pred_rtn(spc, param)) ? 1 : 0;
}

unsigned32 request_conn_action_rtn(pointer_t spc, pointer_t param) {
  Trace("request_conn_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  rpc__cn_network_req_connect(assoc->remote_addr, assoc, &assoc->status);
  if (assoc->status == rpc_s_ok)
    Queue(assoc, RPC_C_ASSOC_CONN_ACK, param);
  else if (rpc__cn_network_is_comm_failure(assoc->status))
    Queue(assoc, RPC_C_ASSOC_CONN_NACK, param);
  else
    return LocalError(assoc, assoc->status);
  return assoc->status;
}

// The bind itself is built by send_pdu, which this machine does not have
// yet: the association fails with a local error rather than wait for an
// answer to a bind never sent.
unsigned32 init_assoc_action_rtn(pointer_t spc, pointer_t) {
  Trace("init_assoc_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  uuid_t id;
  uuid_create(&id, &assoc->status);
  if (assoc->status != rpc_s_ok) return LocalError(assoc, assoc->status);
  assoc->security.uuid_crc = rpc__cn_pkt_crc32(reinterpret_cast<const unsigned8 *>(&id), sizeof id);
  return LocalError(assoc, rpc_s_coding_error);
}

unsigned32 client_mark_assoc_action_rtn(pointer_t spc, pointer_t param) {
  Trace("mark_assoc_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  switch (assoc->state.cur_event) {
    case RPC_C_ASSOC_ABORT_REQ:
      assoc->status = rpc_s_connection_aborted;
      break;
    case RPC_C_ASSOC_NO_CONN_IND:
      assoc->status = rpc_s_connection_closed;
      break;
    case RPC_C_ASSOC_REJ_CONF: {
      auto *frag = static_cast<rpc_cn_fragbuf_p_t>(param);
      const unsigned8 *pkt = frag->data_p;
      // The receiver hands on only checked packets in local order, of at
      // least the nak's fixed size.
      unsigned16 reason;
      unsigned32 call_id;
      memcpy(&reason, pkt + RPC_C_CN_OFF_REJECT_REASON, sizeof reason);
      memcpy(&call_id, pkt + RPC_C_CN_OFF_CALL_ID, sizeof call_id);
      assoc->status = rpc__cn_assoc_nak_reason_to_status(reason);
      rpc_cn_syntax_p_t syntax = nullptr;
      unsigned32 st;
      rpc__cn_assoc_syntax_lkup_by_cl(assoc, call_id, &syntax, &st);
      if (st == rpc_s_ok && syntax) {
        rpc__list_remove(reinterpret_cast<rpc_list_t *>(&assoc->syntaxes), syntax);
        rpc__cn_assoc_syntax_free(&syntax);
      }
      break;
    }
    case RPC_C_ASSOC_LOCAL_ERROR:
      assoc->status = assoc->local_status;
      break;
    case RPC_C_ASSOC_SHUTDOWN_IND:
      assoc->status = rpc_s_assoc_shutdown;
      break;
    default:
      break;
  }
  if (dce_pthread_equal(assoc->rcvr_thread, dce_pthread_self())) rpc__cn_assoc_queue_dummy_frag(assoc);
  return assoc->status;
}

unsigned32 client_add_assoc_to_grp_action_rtn(pointer_t spc, pointer_t) {
  Trace("add_assoc_to_grp_action_rtn");
  rpc__cn_assoc_grp_add_assoc(A(spc)->grp_id, A(spc));
  return A(spc)->status;
}

unsigned32 client_rem_assoc_from_grp_action_rtn(pointer_t spc, pointer_t) {
  Trace("rem_assoc_from_grp_action_rtn");
  rpc__cn_assoc_grp_rem_assoc(A(spc)->grp_id, A(spc));
  return A(spc)->status;
}

// Reading the acknowledge's secondary address, its results and its sizes
// comes with the bind exchange; until then an acknowledge fails the
// association instead of leaving it open with nothing negotiated.
unsigned32 set_secondary_addr_action_rtn(pointer_t spc, pointer_t) {
  Trace("set_secondary_addr_action_rtn");
  return LocalError(A(spc), rpc_s_coding_error);
}

unsigned32 authent3_action_rtn(pointer_t spc, pointer_t) {
  Trace("authent3_action_rtn");
  return A(spc)->status;
}

unsigned32 send_alt_context_req_action_rtn(pointer_t spc, pointer_t) {
  Trace("send_alt_context_req_action_rtn");
  return LocalError(A(spc), rpc_s_coding_error);
}

unsigned32 client_abort_assoc_action_rtn(pointer_t spc, pointer_t) {
  Trace("abort_assoc_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  rpc__cn_network_close_connect(assoc, &assoc->status);
  if (assoc->status != rpc_s_ok) return LocalError(assoc, assoc->status);
  return assoc->status;
}

unsigned32 set_shutdown_request_action_rtn(pointer_t spc, pointer_t) {
  Trace("set_shutdown_request_action_rtn");
  A(spc)->flags = static_cast<unsigned16>(A(spc)->flags | RPC_C_CN_ASSOC_SHUTDOWN_REQUESTED);
  return A(spc)->status;
}

// Telling the current call its connection is gone belongs to the call
// layer, which does not exist yet: the call still sees the association
// status when it next waits on the association.
unsigned32 discon_calls_action_rtn(pointer_t spc, pointer_t) {
  Trace("discon_calls_action_rtn");
  return A(spc)->status;
}

unsigned32 client_incr_active_action_rtn(pointer_t spc, pointer_t) {
  Trace("incr_active_action_rtn");
  A(spc)->active_calls++;
  return A(spc)->status;
}

unsigned32 client_decr_active_action_rtn(pointer_t spc, pointer_t) {
  Trace("decr_active_action_rtn");
  if (A(spc)->active_calls > 0) A(spc)->active_calls--;
  return A(spc)->status;
}

unsigned32 mark_syntax_and_sec_action_rtn(pointer_t spc, pointer_t) {
  Trace("mark_syntax_and_sec_action_rtn");
  return LocalError(A(spc), rpc_s_coding_error);
}

unsigned32 client_mark_abort_action_rtn(pointer_t spc, pointer_t param) {
  Trace("mark_abort_action_rtn");
  if (client_abort_assoc_action_rtn(spc, param) != rpc_s_ok) return A(spc)->status;
  return client_mark_assoc_action_rtn(spc, param);
}

unsigned32 add_mark_set_action_rtn(pointer_t spc, pointer_t) {
  Trace("add_mark_set_action_rtn");
  return LocalError(A(spc), rpc_s_coding_error);
}

unsigned32 client_rem_mark_abort_action_rtn(pointer_t spc, pointer_t param) {
  Trace("rem_mark_abort_action_rtn");
  if (client_rem_assoc_from_grp_action_rtn(spc, param) != rpc_s_ok) return A(spc)->status;
  if (client_abort_assoc_action_rtn(spc, param) != rpc_s_ok) return A(spc)->status;
  return client_mark_assoc_action_rtn(spc, param);
}

unsigned32 rem_mark_action_rtn(pointer_t spc, pointer_t param) {
  Trace("rem_mark_action_rtn");
  if (client_rem_assoc_from_grp_action_rtn(spc, param) != rpc_s_ok) return A(spc)->status;
  return client_mark_assoc_action_rtn(spc, param);
}

unsigned32 rem_mark_discon_action_rtn(pointer_t spc, pointer_t param) {
  Trace("rem_mark_discon_action_rtn");
  client_rem_assoc_from_grp_action_rtn(spc, param);
  client_mark_assoc_action_rtn(spc, param);
  return discon_calls_action_rtn(spc, param);
}

unsigned32 decr_rem_mark_abort_action_rtn(pointer_t spc, pointer_t param) {
  Trace("decr_rem_mark_abort_action_rtn");
  if (client_decr_active_action_rtn(spc, param) != rpc_s_ok) return A(spc)->status;
  return client_rem_mark_abort_action_rtn(spc, param);
}

}  // namespace

const rpc_cn_sm_state_entry_t *const rpc_g_cn_client_assoc_sm[RPC_C_CLIENT_ASSOC_STATE_COUNT] = {
    kClosedRow, kConnectWaitRow, kInitWaitRow, kOpenRow, kActiveRow, kCallDoneWaitRow};

const rpc_cn_sm_predicate_fn_t rpc_g_cn_client_assoc_pred_tbl[] = {
    shutdown_requested_pred_rtn, shutdown_allowed_pred_rtn, client_active_pred_rtn, shutdown_allowed_req_pred_rtn};

const rpc_cn_sm_action_fn_t rpc_g_cn_client_assoc_act_tbl[] = {
    init_assoc_action_rtn,           request_conn_action_rtn,         client_mark_assoc_action_rtn,
    client_add_assoc_to_grp_action_rtn, client_rem_assoc_from_grp_action_rtn, set_secondary_addr_action_rtn,
    authent3_action_rtn,             send_alt_context_req_action_rtn, client_abort_assoc_action_rtn,
    set_shutdown_request_action_rtn, discon_calls_action_rtn,         client_incr_active_action_rtn,
    client_decr_active_action_rtn,   mark_syntax_and_sec_action_rtn,  client_mark_abort_action_rtn,
    add_mark_set_action_rtn,         client_rem_mark_abort_action_rtn, rem_mark_action_rtn,
    rem_mark_discon_action_rtn,      decr_rem_mark_abort_action_rtn,  rpc__cn_assoc_sm_protocol_error};
