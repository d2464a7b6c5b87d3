// The server association machine: it answers a client's bind with a
// bind acknowledge or a bind nak, answers alter contexts, counts the calls
// on the association, asks an idle client to shut down, and on abort or a
// lost connection leaves its group. It also owns the server's handling of
// the authentication trailer of a bind or alter context.
//
// Every answer is built whole into a buffer of its own before anything is
// sent: the bind's handling stops at its first failure, and the refused
// bind's answer is a nak. Bytes this side does not set (reserved fields,
// padding, an accepted result's reason) go out as zeros, never as what the
// buffer held before.
#include <stdio.h>
#include <string.h>

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnconn.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cngather.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/comcthd.h"
#include "rpc/rpcmutex.h"
#include "rpc/cn/cnsts.h"
#include "rpc/comauth.h"
#include "rpc/comlist.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcsts.h"

namespace {

enum : unsigned8 {
  kClosed = RPC_C_SERVER_ASSOC_CLOSED,
  kRequested = RPC_C_SERVER_ASSOC_REQUESTED,
  kAuth3Wait = RPC_C_SERVER_ASSOC_AUTH3_WAIT,
  kAuth3 = RPC_C_SERVER_ASSOC_AUTH3,
  kOpen = RPC_C_SERVER_ASSOC_OPEN,
};

enum : unsigned8 { kAuthent3Pred, kActivePred };

enum : unsigned8 {
  kAcceptAssoc,
  kRejectAssoc,
  kAddAssocToGrp,
  kRemAssocFromGrp,
  kDoAlterContReq,
  kSendAlterContResp,
  kDoAuthent3,
  kDoAssocReq,
  kSendShutdownReq,
  kIncrActive,
  kDecrActive,
  kAbortAssoc,
  kMarkAssoc,
  kCancelCalls,
  kAcceptAdd,
  kRemMarkAbort,
  kRemMarkCancel,
  kIncrDoAlter,
  kSendDecr,
  kMarkAbort,
  kRemMarkAbortCan,
  kProtocolError,
};

constexpr unsigned8 kNone = RPC_C_SM_NO_PREDICATE;
constexpr unsigned8 kErrState = RPC_C_SM_NO_NSTATE;

constexpr rpc_cn_sm_state_entry_t Go(unsigned8 next, unsigned8 action) {
  return {kNone, next, action, kErrState, kProtocolError, kErrState, kProtocolError};
}
constexpr rpc_cn_sm_state_entry_t Stay(unsigned8 state) {
  return {kNone, state, RPC_C_SM_NO_ACTION, kErrState, kProtocolError, kErrState, kProtocolError};
}
constexpr rpc_cn_sm_state_entry_t kErr = Go(kErrState, kProtocolError);

// Events: IND, ABORT_REQ, REJ_RESP, ALT_CONT_IND, NO_CONN_IND,
// ALT_CONT_RESP, AUTH3_IND, AUTH3_ACK, AUTH3_NACK, ALLOC_REQ, DEALLOC_REQ,
// SHUTDOWN_REQ, LOCAL_ERROR, ACC_RESP, and two no server takes (14, 15),
// refused like every illegal cell.
constexpr rpc_cn_sm_state_entry_t kClosedRow[RPC_C_ASSOC_EVENT_COUNT] = {
    Go(kRequested, kDoAssocReq), Stay(kClosed), Stay(kClosed), Stay(kClosed), Stay(kClosed), Stay(kClosed),
    Stay(kClosed), Stay(kClosed), Stay(kClosed), Stay(kClosed), Stay(kClosed), Stay(kClosed),
    Stay(kClosed), Stay(kClosed), kErr, kErr};

constexpr rpc_cn_sm_state_entry_t kRequestedRow[RPC_C_ASSOC_EVENT_COUNT] = {
    kErr, Go(kClosed, kAbortAssoc), Go(kClosed, kRejectAssoc), kErr, Go(kClosed, kMarkAssoc), kErr,
    kErr, kErr, kErr, kErr, kErr, Stay(kRequested),
    Go(kClosed, kMarkAbort),
    {kAuthent3Pred, kOpen, kAcceptAdd, kAuth3Wait, kAcceptAdd, kErrState, kProtocolError},
    kErr, kErr};

constexpr rpc_cn_sm_state_entry_t kAuth3WaitRow[RPC_C_ASSOC_EVENT_COUNT] = {
    kErr, Go(kClosed, kAbortAssoc), kErr, kErr, Go(kClosed, kMarkAssoc), kErr,
    Go(kAuth3, kDoAuthent3), kErr, kErr, kErr, kErr, Go(kAuth3Wait, kSendShutdownReq),
    Go(kClosed, kMarkAbort), kErr, kErr, kErr};

constexpr rpc_cn_sm_state_entry_t kAuth3Row[RPC_C_ASSOC_EVENT_COUNT] = {
    kErr, Go(kClosed, kAbortAssoc), kErr, kErr, Go(kClosed, kMarkAssoc), kErr,
    kErr, Go(kOpen, kAddAssocToGrp), Go(kClosed, kAbortAssoc), kErr, kErr, Go(kAuth3, kSendShutdownReq),
    Go(kClosed, kMarkAbort), kErr, kErr, kErr};

constexpr rpc_cn_sm_state_entry_t kOpenRow[RPC_C_ASSOC_EVENT_COUNT] = {
    kErr, Go(kClosed, kRemMarkAbort), kErr, Go(kOpen, kIncrDoAlter), Go(kClosed, kRemMarkCancel),
    Go(kOpen, kSendDecr), kErr, kErr, kErr, Go(kOpen, kIncrActive), Go(kOpen, kDecrActive),
    Go(kOpen, kSendShutdownReq), Go(kClosed, kRemMarkAbortCan), kErr, kErr, kErr};

rpc_cn_assoc_p_t A(pointer_t p) { return static_cast<rpc_cn_assoc_p_t>(p); }
rpc_cn_fragbuf_p_t F(pointer_t p) { return static_cast<rpc_cn_fragbuf_p_t>(p); }

void Trace(const char *name) { RPC_DBG_PRINTF(0, 20, ("(SERVER %s)\n", name)); }

// Failures injected by debug switch 25 name one level each.
bool Inject(unsigned8 level) { return rpc__dbg_level(25) == level; }

// Where a bind's or alter context's lists end: at its trailer, if any (the
// end of its view's body).
const unsigned8 *BodyEnd(rpc_cn_fragbuf_p_t req) { return req->view.body + req->view.body_len; }

unsigned8 authent3_pred_rtn(pointer_t, pointer_t param) {
  RPC_DBG_PRINTF(0, 20, ("(SERVER authent3_pred_rtn)\n"));
  // The packet is the answer this side built (its bind_ack), which no
  // receiver has viewed: its trailer is found from its own header.
  const unsigned8 *pkt = F(param)->data_p;
  unsigned16 auth_len = rpc__cn_get16(pkt + RPC_C_CN_OFF_AUTH_LEN);
  if (auth_len == 0 || F(param)->data_size < unsigned32{RPC_C_CN_COMMON_HDR_SIZE} + RPC_C_CN_AUTH_TRL_SIZE + auth_len)
    return 0;
  const unsigned8 *trailer = pkt + F(param)->data_size - auth_len - RPC_C_CN_AUTH_TRL_SIZE;
  rpc_cn_auth_epv_t *epv = rpc__cn_auth_epv_of_wire_id(trailer[RPC_C_CN_OFF_AUTH_TYPE]);
  return (epv && epv->needs_auth3 && epv->needs_auth3()) ? 1 : 0;
}

unsigned8 active_pred_rtn(pointer_t spc, pointer_t) {
  RPC_DBG_PRINTF(0, 20, ("(SERVER active_pred_rtn)\n"));
  return A(spc)->active_calls != 0 ? 1 : 0;
}

// Checks a bind and finds its group; 0 or the status that refuses it. The
// association takes the group's id and sizes; *fresh tells whether the
// group was allocated for this bind.
unsigned32 AcceptBindHead(rpc_cn_assoc_p_t assoc, unsigned8 *bind, unsigned8 *resp, bool *fresh) {
  *fresh = false;
  if (Inject(1)) bind[RPC_C_CN_OFF_VERS_MINOR] = 1;
  if (bind[RPC_C_CN_OFF_VERS] != RPC_C_CN_PROTO_VERS || bind[RPC_C_CN_OFF_VERS_MINOR] != RPC_C_CN_PROTO_VERS_MINOR)
    return rpc_s_rpc_prot_version_mismatch;
  unsigned32 peer_recv, peer_xmit;
  if (!rpc__cn_assoc_peer_frag_sizes(bind, &peer_recv, &peer_xmit)) return rpc_s_protocol_error;
  unsigned32 xmit = rpc_g_cn_max_frag_size < peer_recv ? rpc_g_cn_max_frag_size : peer_recv;
  unsigned32 recv = rpc_g_cn_max_frag_size < peer_xmit ? rpc_g_cn_max_frag_size : peer_xmit;
  rpc__cn_put16(resp + RPC_C_CN_OFF_MAX_XMIT_FRAG, xmit);
  rpc__cn_put16(resp + RPC_C_CN_OFF_MAX_RECV_FRAG, recv);
  assoc->max_xmit_frag = static_cast<unsigned16>(xmit);
  assoc->max_recv_frag = static_cast<unsigned16>(recv);

  unsigned32 st = rpc_s_ok;
  rpc_cn_local_id_t quoted = {rpc__cn_get32(bind + RPC_C_CN_OFF_ASSOC_GROUP_ID)};
  rpc_cn_local_id_t id;
  if (quoted.all == 0) {
    id = rpc__cn_assoc_grp_alloc(nullptr, RPC_C_CN_ASSOC_GRP_SERVER, 0, &st);
    if (st != rpc_s_ok) return st;
    *fresh = true;
  } else {
    id = rpc__cn_assoc_grp_lkup_by_id(quoted, RPC_C_CN_ASSOC_GRP_SERVER, &st);
    if (!RPC_CN_LOCAL_ID_VALID(id)) return rpc_s_assoc_grp_not_found;
    rpc_cn_assoc_grp_p_t grp = rpc__cn_assoc_grp_from_id(id);
    if (grp->assoc_count >= grp->max_assocs || Inject(5)) return 0x16c9a052u;
  }
  assoc->grp_id = id;
  rpc__cn_put32(resp + RPC_C_CN_OFF_ASSOC_GROUP_ID, id.all);
  return rpc_s_ok;
}

// The secondary address (this endpoint's text) at 24, padded with zeros to
// a multiple of 4; the new length, or 0 when it does not fit.
unsigned32 PutSecAddr(unsigned8 *resp, unsigned32 room, const char *endpoint) {
  size_t len = strlen(endpoint) + 1;
  unsigned32 at = RPC_C_CN_OFF_SEC_ADDR + 2;
  if (len > 0xffff || at + len > room) return 0;
  rpc__cn_put16(resp + RPC_C_CN_OFF_SEC_ADDR, static_cast<unsigned32>(len));
  memcpy(resp + at, endpoint, len);
  unsigned32 end = at + static_cast<unsigned32>(len);
  unsigned32 aligned = (end + 3) & ~3u;
  if (aligned > room) return 0;
  memset(resp + end, 0, aligned - end);
  return aligned;
}

unsigned32 do_assoc_req_action_rtn(pointer_t spc, pointer_t param) {
  Trace("do_assoc_req_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  rpc_cn_fragbuf_p_t req = F(param);
  unsigned8 *bind = req->data_p;
  assoc->security.sec_flags &= ~0x1u;
  assoc->security.cur_sec_context = nullptr;
  unsigned32 room = 0;
  rpc_cn_fragbuf_p_t fb = rpc__cn_assoc_pdu_buffer(&room);
  if (!fb) return rpc__cn_assoc_local_error(assoc, rpc_s_no_memory);
  unsigned8 *resp = fb->data_p;
  assoc->status = rpc_s_ok;
  unsigned32 length = RPC_C_CN_OFF_SEC_ADDR;
  unsigned32 auth_len = 0;
  bool fresh = false;
  unsigned32 st = AcceptBindHead(assoc, bind, resp, &fresh);
  if (st == rpc_s_ok) {
    const char *endpoint = assoc->endpoint ? reinterpret_cast<const char *>(assoc->endpoint) : "";
    length = PutSecAddr(resp, room, endpoint);
    if (length == 0) st = RPC_C_CN_RESULT_LIST_TOO_BIG;
  }
  if (st == rpc_s_ok) {
    unsigned32 size = room - length;
    rpc__cn_assoc_syntax_negotiate(assoc, bind + RPC_C_CN_OFF_CONTEXT_LIST, BodyEnd(req), &size, resp + length, &st);
    length += size;
  }
  if (st == rpc_s_ok)
    rpc__cn_assoc_process_auth_tlr(assoc, &req->view, resp, &length, &auth_len, &assoc->security.cur_sec_context,
                                   &st);
  if (Inject(4)) st = RPC_C_CN_RESULT_LIST_TOO_BIG;
  unsigned32 call_id = rpc__cn_get32(bind + RPC_C_CN_OFF_CALL_ID);
  if (st == rpc_s_ok) {
    fb->data_size = length;
    rpc__cn_pkt_format_hdr(resp, RPC_C_CN_PKT_BIND_ACK, 0, static_cast<unsigned16>(length),
                           static_cast<unsigned16>(auth_len), call_id);
    rpc__cn_assoc_queue_event(assoc, RPC_C_ASSOC_ACCEPT_RESP, fb);
    return assoc->status;
  }
  // A group made for this bind would otherwise hold its slot for ever.
  if (fresh) rpc__cn_assoc_grp_dealloc(assoc->grp_id);
  assoc->grp_id.all = 0;
  rpc__cn_pkt_format_bind_nak(resp, call_id, rpc__cn_assoc_status_to_nak_reason(st));
  fb->data_size = RPC_C_CN_BIND_NAK_SIZE;
  rpc__cn_assoc_queue_event(assoc, RPC_C_ASSOC_REJECT_RESP, fb);
  return assoc->status;
}

// The send releases the global mutex: the association status must not
// read as anything but its real value meanwhile, so the send reports into
// a status of its own.
unsigned32 SendAnswer(rpc_cn_assoc_p_t assoc, pointer_t param, rpc_cn_sec_context_t *sec) {
  unsigned32 st;
  rpc__cn_assoc_send_fragbuf(assoc, F(param), sec, &st);
  if (st != rpc_s_ok) {
    assoc->status = st;
    return rpc__cn_assoc_local_error(assoc, st);
  }
  return assoc->status;
}

unsigned32 accept_assoc_action_rtn(pointer_t spc, pointer_t param) {
  Trace("accept_assoc_action_rtn");
  // The client may call once it hears the answer: its connection is idle
  // from now as the connection total counts (the send lets the global
  // mutex go).
  rpc__cn_conn_bound(A(spc));
  return SendAnswer(A(spc), param, A(spc)->security.cur_sec_context);
}

unsigned32 reject_assoc_action_rtn(pointer_t spc, pointer_t param) {
  Trace("reject_assoc_action_rtn");
  return SendAnswer(A(spc), param, nullptr);
}

unsigned32 do_alter_cont_req_action_rtn(pointer_t spc, pointer_t param) {
  Trace("do_alter_cont_req_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  rpc_cn_fragbuf_p_t req = F(param);
  assoc->security.cur_sec_context = nullptr;
  unsigned32 room = 0;
  rpc_cn_fragbuf_p_t fb = rpc__cn_assoc_pdu_buffer(&room);
  if (!fb) return rpc__cn_assoc_local_error(assoc, rpc_s_no_memory);
  unsigned8 *resp = fb->data_p;
  assoc->status = rpc_s_ok;
  // The answer carries the association's sizes and group, not stale bytes.
  rpc__cn_put16(resp + RPC_C_CN_OFF_MAX_XMIT_FRAG, assoc->max_xmit_frag);
  rpc__cn_put16(resp + RPC_C_CN_OFF_MAX_RECV_FRAG, assoc->max_recv_frag);
  rpc__cn_put32(resp + RPC_C_CN_OFF_ASSOC_GROUP_ID, assoc->grp_id.all);
  unsigned32 length = PutSecAddr(resp, room, "");
  unsigned32 size = room - length;
  unsigned32 auth_len = 0;
  unsigned32 st;
  rpc__cn_assoc_syntax_negotiate(assoc, req->data_p + RPC_C_CN_OFF_CONTEXT_LIST, BodyEnd(req), &size, resp + length,
                                 &st);
  length += size;
  if (st == rpc_s_ok)
    rpc__cn_assoc_process_auth_tlr(assoc, &req->view, resp, &length, &auth_len, &assoc->security.cur_sec_context,
                                   &st);
  if (st == rpc_s_ok) {
    fb->data_size = length;
    rpc__cn_pkt_format_hdr(resp, RPC_C_CN_PKT_ALTER_CONTEXT_RESP, 0, static_cast<unsigned16>(length),
                           static_cast<unsigned16>(auth_len), rpc__cn_get32(req->data_p + RPC_C_CN_OFF_CALL_ID));
    rpc__cn_assoc_queue_event(assoc, RPC_C_ASSOC_ALTER_CONTEXT_RESP, fb);
    return assoc->status;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("CN: call_rep->%x assoc->%x desc->%x error %x while processing alter context PDU \n",
                  rpc__cn_trace_addr(assoc->call), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket), st));
  RPC_CN_FRAGBUF_RELEASE(fb);
  assoc->status = st;
  return st;
}

unsigned32 send_alter_cont_resp_action_rtn(pointer_t spc, pointer_t param) {
  Trace("send_alter_cont_resp_action_rtn");
  return SendAnswer(A(spc), param, A(spc)->security.cur_sec_context);
}

unsigned32 do_authent3_action_rtn(pointer_t spc, pointer_t) {
  Trace("do_authent3_action_rtn");
  return A(spc)->status;
}

unsigned32 send_shutdown_req_action_rtn(pointer_t spc, pointer_t) {
  Trace("send_shutdown_req_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  rpc_cn_fragbuf_p_t fb = rpc__cn_fragbuf_alloc(FALSE);
  if (!fb) return rpc__cn_assoc_local_error(assoc, rpc_s_no_memory);
  rpc__cn_pkt_format_hdr(fb->data_p, RPC_C_CN_PKT_SHUTDOWN, 0, RPC_C_CN_COMMON_HDR_SIZE, 0, 0);
  fb->data_size = RPC_C_CN_COMMON_HDR_SIZE;
  assoc->status = rpc_s_ok;
  return SendAnswer(assoc, fb, nullptr);
}

unsigned32 abort_assoc_action_rtn(pointer_t spc, pointer_t) {
  Trace("abort_assoc_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  if (assoc->conn_state != RPC_C_CN_OPEN) return assoc->status;
  rpc__cn_network_close_connect(assoc, &assoc->status);
  if (assoc->status != rpc_s_ok) return rpc__cn_assoc_local_error(assoc, assoc->status);
  return assoc->status;
}

unsigned32 mark_assoc_action_rtn(pointer_t spc, pointer_t) {
  Trace("mark_assoc_action_rtn");
  return rpc__cn_assoc_mark(A(spc));
}

// Ending the current call of a lost association (cancelling a running one,
// taking a queued one off its queue and ending it) needs the call layer,
// which has not come yet: a call that runs on still sees the association's
// status at its next send or receive.
// A running call is cancelled and woken; a call still queued for a call
// thread is taken off its queue and ended once this evaluation has
// returned (ending it here would free a record the machines still use).
unsigned32 cancel_calls_action_rtn(pointer_t spc, pointer_t) {
  Trace("cancel_calls_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  rpc_cn_call_rep_p_t call = assoc->call;
  if (!call) {
    RPC_DBG_PRINTF(12, 1,
                   ("(cancel_calls_action_rtn) call_rep->%x assoc->%x no call ... do nothing\n", 0u, rpc__cn_trace_addr(assoc)));
    return assoc->status;
  }
  if (!rpc__cn_gather_withdraw(call) && !rpc__cthread_dequeue(&call->common)) {
    RPC_DBG_PRINTF(12, 1, ("(cancel_calls_action_rtn) call_rep->%x running call ... cancelling\n",
                           rpc__cn_trace_addr(call)));
    RPC_MUTEX_LOCK(call->common.m);
    rpc__cthread_cancel(&call->common);
    RPC_MUTEX_UNLOCK(call->common.m);
    rpc__cn_assoc_queue_dummy_frag(assoc);
  } else {
    RPC_DBG_PRINTF(12, 1, ("(cancel_calls_action_rtn) call_rep->%x queued call ... dequeued call id = %x\n",
                           rpc__cn_trace_addr(call), rpc__cn_get32(call->header_buf->data_p + RPC_C_CN_OFF_CALL_ID)));
    call->call_status = rpc_s_call_orphaned;
    assoc->deferred_end = call;
  }
  return assoc->status;
}

// The composites: every step runs whatever the one before left.
const rpc_cn_assoc_composite_t kAcceptAddSteps = {
    "accept_add_action_rtn", FALSE, {rpc__cn_assoc_add_to_grp_action_rtn, accept_assoc_action_rtn}};
const rpc_cn_assoc_composite_t kRemMarkAbortSteps = {
    "rem_mark_abort_action_rtn",
    FALSE,
    {rpc__cn_assoc_rem_from_grp_action_rtn, abort_assoc_action_rtn, mark_assoc_action_rtn}};
const rpc_cn_assoc_composite_t kRemMarkCancelSteps = {
    "rem_mark_cancel_action_rtn",
    FALSE,
    {rpc__cn_assoc_rem_from_grp_action_rtn, mark_assoc_action_rtn, cancel_calls_action_rtn}};
const rpc_cn_assoc_composite_t kIncrDoAlterSteps = {
    "incr_do_alter_action_rtn", FALSE, {rpc__cn_assoc_incr_active_action_rtn, do_alter_cont_req_action_rtn}};
const rpc_cn_assoc_composite_t kSendDecrSteps = {
    "send_decr_action_rtn", FALSE, {send_alter_cont_resp_action_rtn, rpc__cn_assoc_decr_active_action_rtn}};
const rpc_cn_assoc_composite_t kMarkAbortSteps = {
    "mark_abort_action_rtn", FALSE, {abort_assoc_action_rtn, mark_assoc_action_rtn}};
const rpc_cn_assoc_composite_t kRemMarkAbortCanSteps = {
    "rem_mark_abort_can_action_rtn",
    FALSE,
    {rpc__cn_assoc_rem_from_grp_action_rtn, abort_assoc_action_rtn, mark_assoc_action_rtn,
     cancel_calls_action_rtn}};

}  // namespace

const rpc_cn_sm_state_entry_t *const rpc_g_cn_server_assoc_sm[RPC_C_SERVER_ASSOC_STATE_COUNT] = {
    kClosedRow, kRequestedRow, kAuth3WaitRow, kAuth3Row, kOpenRow};

const rpc_cn_sm_predicate_fn_t rpc_g_cn_server_assoc_pred_tbl[] = {authent3_pred_rtn, active_pred_rtn};

const rpc_cn_sm_action_fn_t rpc_g_cn_server_assoc_act_tbl[] = {
    accept_assoc_action_rtn,
    reject_assoc_action_rtn,
    rpc__cn_assoc_add_to_grp_action_rtn,
    rpc__cn_assoc_rem_from_grp_action_rtn,
    do_alter_cont_req_action_rtn,
    send_alter_cont_resp_action_rtn,
    do_authent3_action_rtn,
    do_assoc_req_action_rtn,
    send_shutdown_req_action_rtn,
    rpc__cn_assoc_incr_active_action_rtn,
    rpc__cn_assoc_decr_active_action_rtn,
    abort_assoc_action_rtn,
    mark_assoc_action_rtn,
    cancel_calls_action_rtn,
    rpc__cn_assoc_composite_action<&kAcceptAddSteps>,
    rpc__cn_assoc_composite_action<&kRemMarkAbortSteps>,
    rpc__cn_assoc_composite_action<&kRemMarkCancelSteps>,
    rpc__cn_assoc_composite_action<&kIncrDoAlterSteps>,
    rpc__cn_assoc_composite_action<&kSendDecrSteps>,
    rpc__cn_assoc_composite_action<&kMarkAbortSteps>,
    rpc__cn_assoc_composite_action<&kRemMarkAbortCanSteps>,
    rpc__cn_assoc_sm_protocol_error};

void rpc__cn_assoc_process_auth_tlr(rpc_cn_assoc_p_t assoc, const rpc_cn_pkt_view_t *req, unsigned8 *resp,
                                    unsigned32 *resp_len, unsigned32 *resp_auth_len,
                                    rpc_cn_sec_context_t **sec_context, unsigned32 *status) {
  *resp_auth_len = 0;
  *status = rpc_s_ok;
  unsigned16 auth_len = req->auth_len;
  if (req->trailer) {
    rpc_cn_sec_context_t *sec = nullptr;
    bool created = false;
    unsigned32 v = rpc_s_ok;
    rpc_cn_auth_epv_t *epv = nullptr;
    const unsigned8 *trailer = req->trailer;
    unsigned32 wst;
    unsigned32 api = rpc__auth_cvt_id_wire_to_api(trailer[RPC_C_CN_OFF_AUTH_TYPE], &wst);
    if (wst == rpc_s_ok && rpc__auth_inq_supported(api))
      epv = static_cast<rpc_cn_auth_epv_t *>(rpc__auth_rpc_prot_epv(api, 0));
    if (!epv) *status = rpc_s_unknown_authn_service;
    if (*status == rpc_s_ok) {
      unsigned32 key_id = rpc__cn_get32(trailer + RPC_C_CN_OFF_AUTH_CONTEXT_ID);
      unsigned32 lst;
      rpc__cn_assoc_sec_lkup_by_id(assoc, key_id, &sec, &lst);
      if (!sec) {
        rpc_auth_info_p_t info = nullptr;
        epv->create_info(trailer[RPC_C_CN_OFF_AUTH_LEVEL], &info, status);
        if (*status != rpc_s_ok) {
          fprintf(stderr, "(RPC_CN_AUTH_CREATE_INFO) failed status = %x\n", *status);
        } else {
          sec = rpc__cn_assoc_sec_alloc(info, status);
          created = sec != nullptr;
        }
      }
    }
    if (*status == rpc_s_ok) {
      sec->sec_key_id = rpc__cn_get32(trailer + RPC_C_CN_OFF_AUTH_CONTEXT_ID);
      auto *value = const_cast<unsigned8 *>(trailer + RPC_C_CN_AUTH_TRL_SIZE);
      epv->trailer_crc(value, auth_len, &assoc->security.uuid_crc);
      epv->vfy_client_req(&assoc->security, sec, value, auth_len, &v);
      if (v == rpc_s_ok)
        rpc__cn_assoc_check_packet(assoc, epv, sec, req, const_cast<unsigned8 *>(trailer), auth_len, &v);
      // The answer's trailer: aligned to 4 with zeros, the request's type,
      // level and key id, then what the module writes into the room left.
      unsigned32 at = (*resp_len + 3) & ~3u;
      if (at + RPC_C_CN_AUTH_TRL_SIZE > rpc_g_cn_max_frag_size) {
        *status = RPC_C_CN_RESULT_LIST_TOO_BIG;
      } else {
        memset(resp + *resp_len, 0, at - *resp_len);
        unsigned8 *out = resp + at;
        out[RPC_C_CN_OFF_AUTH_TYPE] = trailer[RPC_C_CN_OFF_AUTH_TYPE];
        out[RPC_C_CN_OFF_AUTH_LEVEL] = trailer[RPC_C_CN_OFF_AUTH_LEVEL];
        out[RPC_C_CN_OFF_AUTH_PAD_LEN] = static_cast<unsigned8>(at - *resp_len);
        out[RPC_C_CN_OFF_AUTH_PAD_LEN + 1] = 0;
        rpc__cn_put32(out + RPC_C_CN_OFF_AUTH_CONTEXT_ID, sec->sec_key_id);
        unsigned32 room = rpc_g_cn_max_frag_size - at - RPC_C_CN_AUTH_TRL_SIZE;
        unsigned32 written = room;
        epv->build_server_resp(v, &assoc->security, sec, value, auth_len, out + RPC_C_CN_AUTH_TRL_SIZE, &written);
        // A module claiming more than its room would send bytes it never
        // wrote.
        if (written > room || written > 0xffff) {
          *status = rpc_s_coding_error;
        } else {
          *resp_len = at + RPC_C_CN_AUTH_TRL_SIZE + written;
          *resp_auth_len = written;
        }
      }
    }
    if (*status == rpc_s_ok) {
      if (v != rpc_s_ok) {
        fprintf(stderr, "(RPC_CN_AUTH_VFY_CLIENT_REQ) on server failed status = %x\n", v);
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                       ("CN: call_rep->%x assoc->%x desc->%x client verifcation failed security_context->%x "
                        "auth_type->%x auth_level->%x auth_len->%x st->%xn",
                        rpc__cn_trace_addr(assoc->call), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket), rpc__cn_trace_addr(sec),
                        trailer[RPC_C_CN_OFF_AUTH_TYPE], trailer[RPC_C_CN_OFF_AUTH_LEVEL], auth_len, v));
      }
      if (created)
        rpc__list_add_tail(reinterpret_cast<rpc_list_t *>(&assoc->security.sec_contexts), sec);
      // A client the module refused is neither established nor counted as
      // authenticated; the module's verdict still goes out in the answer.
      if (v == rpc_s_ok) {
        sec->sec_state |= RPC_C_SEC_STATE_COMPLETE;
        assoc->security.sec_flags |= 0x1;
      }
      *sec_context = sec;
    } else if (created) {
      rpc__cn_assoc_sec_free(&sec);
    }
  }
  rpc__cn_assoc_free_saved_request(assoc);
}
