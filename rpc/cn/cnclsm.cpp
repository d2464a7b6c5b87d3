// The client association machine: it connects, binds, counts the calls
// using the association, alters context and honours shutdown requests,
// turning every failure into the association status its waiters see.
//
// Rows are states, each row one entry per event; an event number a client
// never receives (15) is a protocol error like every other illegal cell, so
// a peer cannot make the engine read past a row.
#include <stdio.h>
#include <string.h>

#include <string>

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cncall.h"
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
    rpc__cn_assoc_queue_event(assoc, RPC_C_ASSOC_CONN_ACK, param);
  else if (rpc__cn_network_is_comm_failure(assoc->status))
    rpc__cn_assoc_queue_event(assoc, RPC_C_ASSOC_CONN_NACK, param);
  else
    return rpc__cn_assoc_local_error(assoc, assoc->status);
  return assoc->status;
}

// The bind-family packets this side builds: the common header, the two
// fragment sizes and the group id, then the presentation context list.
constexpr unsigned32 kBodyStart = RPC_C_CN_OFF_CONTEXT_LIST;
constexpr unsigned32 kListArea = 48;  // the list's head and one element with one syntax

// Builds and sends one bind or alter context proposing syntax (null: an
// empty list) with the remote group id and, with sec, its trailer; the
// buffer goes back whatever the outcome.
void send_pdu(rpc_cn_assoc_p_t assoc, unsigned8 ptype, rpc_cn_syntax_p_t syntax, unsigned32 rem_grp_id,
              rpc_cn_sec_context_t *sec, unsigned32 *st) {
  unsigned32 room = 0;
  rpc_cn_fragbuf_p_t fb = rpc__cn_assoc_pdu_buffer(&room);
  if (!fb) {
    *st = rpc_s_no_memory;
    return;
  }
  unsigned8 *pkt = fb->data_p;
  unsigned32 length = kBodyStart;
  memset(pkt + kBodyStart, 0, kListArea);
  if (!syntax) {
    length += 4;
  } else {
    unsigned32 count = syntax->syntax_vector->count;
    // n_transfer_syn is one byte, and the list must fit the fragment.
    if (count > 0xff || length + 4 + 4 + RPC_C_CN_SYNTAX_ID_SIZE * (1 + count) > room) {
      RPC_CN_FRAGBUF_RELEASE(fb);
      *st = rpc_s_coding_error;
      return;
    }
    pkt[length] = 1;
    unsigned8 *elem = pkt + length + 4;
    syntax->context_id = static_cast<unsigned16>(++assoc->next_context_id);
    rpc__cn_put16(elem, syntax->context_id);
    elem[2] = static_cast<unsigned8>(count);
    elem[3] = 0;
    memcpy(elem + 4, &syntax->abstract_uuid, 16);
    rpc__cn_put32(elem + 20, syntax->abstract_version);
    for (unsigned32 i = 0; i < count; i++) {
      const rpc_syntax_id_t &ts = syntax->syntax_vector->syntax_id[i];
      memcpy(elem + 24 + i * RPC_C_CN_SYNTAX_ID_SIZE, &ts.id, 16);
      rpc__cn_put32(elem + 24 + i * RPC_C_CN_SYNTAX_ID_SIZE + 16, ts.version);
    }
    length += 4 + 4 + RPC_C_CN_SYNTAX_ID_SIZE * (1 + count);
    syntax->call_id = rpc_g_cn_next_call_id;
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: call_rep->%x assoc->%x desc->%x negotiating for abstract syntax->%08x,%x context_id->%x "
                    "call_id->%x\n",
                    rpc__cn_trace_addr(assoc->call), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket),
                    syntax->abstract_uuid.time_low, syntax->abstract_version, syntax->context_id, syntax->call_id));
  }
  unsigned32 auth_len = 0;
  if (sec) {
    if (length + RPC_C_CN_AUTH_TRL_SIZE > room) {
      RPC_CN_FRAGBUF_RELEASE(fb);
      *st = rpc_s_coding_error;
      return;
    }
    unsigned8 *trailer = pkt + length;
    unsigned32 wire_st;
    trailer[RPC_C_CN_OFF_AUTH_TYPE] =
        static_cast<unsigned8>(rpc__auth_cvt_id_api_to_wire(sec->sec_info->authn_protocol, &wire_st));
    trailer[RPC_C_CN_OFF_AUTH_LEVEL] = static_cast<unsigned8>(sec->sec_info->authn_level);
    trailer[RPC_C_CN_OFF_AUTH_PAD_LEN] = 0;
    trailer[RPC_C_CN_OFF_AUTH_PAD_LEN + 1] = 0;
    sec->sec_key_id = rpc_g_cn_next_key_id++;
    rpc__cn_put32(trailer + RPC_C_CN_OFF_AUTH_CONTEXT_ID, sec->sec_key_id);
    length += RPC_C_CN_AUTH_TRL_SIZE;
    auto *epv = static_cast<rpc_cn_auth_epv_t *>(sec->sec_cn_info[0]);
    auth_len = room - length;
    epv->build_client_req(&assoc->security, sec, pkt + length, &auth_len, st);
    // The module may not claim more than the room it was given, nor more
    // than the header's field holds.
    if (*st == rpc_s_ok && (auth_len > room - length || auth_len > 0xffff)) *st = rpc_s_coding_error;
    if (*st != rpc_s_ok) {
      RPC_CN_FRAGBUF_RELEASE(fb);
      return;
    }
    length += auth_len;
  }
  fb->data_size = length;
  rpc__cn_pkt_format_hdr(pkt, ptype, 0, static_cast<unsigned16>(length), static_cast<unsigned16>(auth_len),
                         rpc_g_cn_next_call_id);
  rpc__cn_put16(pkt + RPC_C_CN_OFF_MAX_XMIT_FRAG, rpc_g_cn_max_frag_size);
  rpc__cn_put16(pkt + RPC_C_CN_OFF_MAX_RECV_FRAG, rpc_g_cn_max_frag_size);
  rpc__cn_put32(pkt + RPC_C_CN_OFF_ASSOC_GROUP_ID, rem_grp_id);
  rpc_g_cn_next_call_id++;
  rpc__cn_assoc_send_fragbuf(assoc, fb, sec, st);
}

const rpc_cn_assoc_sm_work_t *Work(pointer_t param) { return static_cast<const rpc_cn_assoc_sm_work_t *>(param); }

unsigned32 init_assoc_action_rtn(pointer_t spc, pointer_t param) {
  Trace("init_assoc_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  uuid_t id;
  uuid_create(&id, &assoc->status);
  if (assoc->status != rpc_s_ok) return rpc__cn_assoc_local_error(assoc, assoc->status);
  assoc->security.uuid_crc = rpc__cn_pkt_crc32(reinterpret_cast<const unsigned8 *>(&id), sizeof id);
  const rpc_cn_assoc_sm_work_t *work = Work(param);
  unsigned32 st;
  send_pdu(assoc, RPC_C_CN_PKT_BIND, work ? work->pres_context : nullptr, work ? work->grp_id : 0,
           work ? work->sec_context : nullptr, &st);
  if (st != rpc_s_ok) return rpc__cn_assoc_local_error(assoc, st);
  return assoc->status;
}

// Beside what both machines mark, a client marks the server's refusal of a
// bind and its request to shut down.
unsigned32 client_mark_assoc_action_rtn(pointer_t spc, pointer_t param) {
  Trace("mark_assoc_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  switch (assoc->state.cur_event) {
    case RPC_C_ASSOC_REJ_CONF: {
      auto *frag = static_cast<rpc_cn_fragbuf_p_t>(param);
      // The receiver hands on only checked packets in local order, of at
      // least the nak's fixed size.
      unsigned16 reason = rpc__cn_get16(frag->view.pkt + RPC_C_CN_OFF_REJECT_REASON);
      unsigned32 call_id = frag->view.call_id;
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
    case RPC_C_ASSOC_SHUTDOWN_IND:
      assoc->status = rpc_s_assoc_shutdown;
      break;
    default:
      break;
  }
  return rpc__cn_assoc_mark(assoc);
}

// An answer to a bind or alter context (local order, checked by the
// receiver against its length): where its secondary address and its
// result list are. False when either passes the packet's body.
struct Answer {
  const unsigned8 *pkt = nullptr;
  unsigned16 sec_addr_len = 0;
  const unsigned8 *sec_addr = nullptr;
  const unsigned8 *results = nullptr;
  unsigned32 n_results = 0;
};

bool ReadAnswer(rpc_cn_fragbuf_p_t frag, Answer *a) {
  const rpc_cn_pkt_view_t *v = &frag->view;
  unsigned8 *pkt = v->pkt;
  a->pkt = pkt;
  const unsigned8 *end = v->body + v->body_len;
  unsigned8 *p = rpc__cn_unpack_sec_addr(pkt + RPC_C_CN_OFF_SEC_ADDR, end, false, false, false);
  if (!p) return false;
  a->sec_addr_len = rpc__cn_get16(pkt + RPC_C_CN_OFF_SEC_ADDR);
  a->sec_addr = pkt + RPC_C_CN_OFF_SEC_ADDR + 2;
  rpc__cn_align_ptr(&p, pkt, 4);
  if (!rpc__cn_swap_pres_result_list(p, end, false, false)) return false;
  a->results = p;
  a->n_results = p[0];
  return true;
}

// A secondary address that is no endpoint (a port past 65535, letters)
// fails the bind's answer: the association ends with the address
// routine's status, as for any answer it cannot take, rather than staying
// open in its group with that status for the next call to trip over.
unsigned32 set_secondary_addr_action_rtn(pointer_t spc, pointer_t param) {
  Trace("set_secondary_addr_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  Answer ack;
  if (!ReadAnswer(static_cast<rpc_cn_fragbuf_p_t>(param), &ack))
    return rpc__cn_assoc_local_error(assoc, rpc_s_protocol_error);
  rpc_cn_assoc_grp_p_t grp = Group(assoc);
  if (!grp || grp->assoc_count != 1) return assoc->status;
  if (ack.sec_addr_len < 2) {
    grp->max_assocs = 1;
    return assoc->status;
  }
  // The endpoint text ends at its NUL or at the field's end, whichever
  // comes first.
  std::string endpoint(reinterpret_cast<const char *>(ack.sec_addr),
                       strnlen(reinterpret_cast<const char *>(ack.sec_addr), ack.sec_addr_len));
  unsigned32 st;
  if (grp->sec_address && grp->sec_address != grp->address) rpc__naf_addr_free(&grp->sec_address, &st);
  grp->sec_address = nullptr;
  rpc_addr_p_t sec = nullptr;
  rpc__naf_addr_copy(grp->address, &sec, &st);
  if (st != rpc_s_ok) return rpc__cn_assoc_local_error(assoc, st);
  rpc__naf_addr_set_endpoint(reinterpret_cast<const unsigned char *>(endpoint.c_str()), &sec, &st);
  if (st != rpc_s_ok) {
    unsigned32 free_st;
    rpc__naf_addr_free(&sec, &free_st);
    return rpc__cn_assoc_local_error(assoc, st);
  }
  grp->sec_address = sec;
  grp->max_assocs = 0xffff;
  return assoc->status;
}

unsigned32 authent3_action_rtn(pointer_t spc, pointer_t) {
  Trace("authent3_action_rtn");
  return A(spc)->status;
}

unsigned32 send_alt_context_req_action_rtn(pointer_t spc, pointer_t param) {
  Trace("send_alt_context_req_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  const rpc_cn_assoc_sm_work_t *work = Work(param);
  unsigned32 st;
  send_pdu(assoc, RPC_C_CN_PKT_ALTER_CONTEXT, work ? work->pres_context : nullptr, 0,
           work ? work->sec_context : nullptr, &st);
  if (st != rpc_s_ok) return rpc__cn_assoc_local_error(assoc, st);
  return assoc->status;
}

unsigned32 client_abort_assoc_action_rtn(pointer_t spc, pointer_t) {
  Trace("abort_assoc_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  rpc__cn_network_close_connect(assoc, &assoc->status);
  if (assoc->status != rpc_s_ok) return rpc__cn_assoc_local_error(assoc, assoc->status);
  return assoc->status;
}

unsigned32 set_shutdown_request_action_rtn(pointer_t spc, pointer_t) {
  Trace("set_shutdown_request_action_rtn");
  A(spc)->flags = static_cast<unsigned16>(A(spc)->flags | RPC_C_CN_ASSOC_SHUTDOWN_REQUESTED);
  return A(spc)->status;
}

unsigned32 discon_calls_action_rtn(pointer_t spc, pointer_t) {
  Trace("discon_calls_action_rtn");
  if (A(spc)->call) rpc__cn_call_no_conn_ind(A(spc)->call);
  return A(spc)->status;
}

// Finds the security context a trailer names.
rpc_cn_sec_context_t *SecByKey(rpc_cn_assoc_p_t assoc, unsigned32 key_id) {
  for (auto *sec = static_cast<rpc_cn_sec_context_t *>(assoc->security.sec_contexts.first); sec;
       sec = static_cast<rpc_cn_sec_context_t *>(sec->link[0]))
    if (sec->sec_key_id == key_id) return sec;
  return nullptr;
}

// The server's answer to what this side proposed, and its verdict on this
// side's credentials. An answer that leaves the proposal it names
// unanswered, or answers again what was answered, is the peer's fault, as
// is one accepting a transfer syntax that was never proposed: each ends the
// association (waking whoever waits for the answer), not the process.
// The answer names its proposal by the call id of the packet that carried
// it: a context proposed under that id and still awaiting its answer takes
// the first result, and there must be one; an answer to no context (a
// security context's alone, which carries a trailer) has no results; an
// answer naming neither fails the association with
// rpc_s_call_id_not_found.
unsigned32 mark_syntax_and_sec_action_rtn(pointer_t spc, pointer_t param) {
  Trace("mark_syntax_and_sec_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  auto *frag = static_cast<rpc_cn_fragbuf_p_t>(param);
  Answer ans;
  if (!ReadAnswer(frag, &ans)) return rpc__cn_assoc_local_error(assoc, rpc_s_protocol_error);
  rpc_cn_syntax_p_t syntax = nullptr;
  unsigned32 st;
  rpc__cn_assoc_syntax_lkup_by_cl(assoc, frag->view.call_id, &syntax, &st);
  if (!syntax) {
    if (ans.n_results != 0 || !frag->view.trailer) return rpc__cn_assoc_local_error(assoc, st);
  } else {
    bool awaiting = !(syntax->flags & RPC_C_CN_ASSOC_SYNTAX_NEGOTIATED) && syntax->status == rpc_s_ok;
    if (!awaiting || ans.n_results == 0) return rpc__cn_assoc_local_error(assoc, rpc_s_protocol_error);
    const unsigned8 *r = ans.results + 4;
    unsigned16 result = rpc__cn_get16(r);
    if (result == 0) {
      const rpc_syntax_vector_t *vec = syntax->syntax_vector;
      unsigned32 k = 0;
      for (; k < vec->count; k++)
        if (memcmp(r + 4, &vec->syntax_id[k].id, 16) == 0 && rpc__cn_get32(r + 20) == vec->syntax_id[k].version) break;
      if (k == vec->count) {
        rpc__printf("(mark_syntax_and_sec_action_rtn) negotiated transfer syntax not found in presentation context "
                    "element\n");
        return rpc__cn_assoc_local_error(assoc, rpc_s_protocol_error);
      }
      syntax->flags |= RPC_C_CN_ASSOC_SYNTAX_NEGOTIATED;
      syntax->syntax_index = static_cast<unsigned16>(k);
    } else {
      syntax->status = rpc__cn_assoc_pres_reason_to_status(rpc__cn_get16(r + 2));
    }
  }
  unsigned16 auth_len = frag->view.auth_len;
  if (frag->view.trailer) {
    unsigned8 *trailer = frag->view.trailer;
    rpc_cn_sec_context_t *sec = SecByKey(assoc, rpc__cn_get32(trailer + RPC_C_CN_OFF_AUTH_CONTEXT_ID));
    if (!sec) {
      // A trailer naming no context of this association ends it, as any
      // answer it cannot take does.
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: call_rep->%x assoc->%x desc->%x server verifcation failed security_context->%x "
                      "auth_type->%x auth_level->%x auth_len->%x st->%x\n",
                      rpc__cn_trace_addr(assoc->call), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket), 0u,
                      trailer[RPC_C_CN_OFF_AUTH_TYPE], trailer[RPC_C_CN_OFF_AUTH_LEVEL], auth_len,
                      rpc_s_key_id_not_found));
      return rpc__cn_assoc_local_error(assoc, rpc_s_key_id_not_found);
    }
    auto *epv = static_cast<rpc_cn_auth_epv_t *>(sec->sec_cn_info[0]);
    epv->verify_server_resp(&assoc->security, sec, trailer + RPC_C_CN_AUTH_TRL_SIZE, auth_len, &sec->sec_status);
    if (sec->sec_status == rpc_s_ok)
      rpc__cn_assoc_check_packet(assoc, epv, sec, &frag->view, trailer, auth_len, &sec->sec_status);
    if (sec->sec_status == rpc_s_ok) sec->sec_state |= 0x1;
  }
  rpc__cn_assoc_free_saved_request(assoc);
  rpc__cn_assoc_queue_dummy_frag(assoc);
  return assoc->status;
}

// A peer's fragment size below what the network layer demands would leave
// a fragment no room for its own header: such an answer ends the
// association.
unsigned32 add_mark_set_action_rtn(pointer_t spc, pointer_t param) {
  Trace("add_mark_set_action_rtn");
  rpc_cn_assoc_p_t assoc = A(spc);
  auto *frag = static_cast<rpc_cn_fragbuf_p_t>(param);
  Answer ack;
  if (!ReadAnswer(frag, &ack)) return rpc__cn_assoc_local_error(assoc, rpc_s_protocol_error);
  unsigned32 peer_recv, peer_xmit;
  if (!rpc__cn_assoc_peer_frag_sizes(ack.pkt, &peer_recv, &peer_xmit))
    return rpc__cn_assoc_local_error(assoc, rpc_s_protocol_error);
  unsigned32 rem_id = rpc__cn_get32(ack.pkt + RPC_C_CN_OFF_ASSOC_GROUP_ID);
  unsigned32 st;
  assoc->grp_id = rpc__cn_assoc_grp_lkup_by_remid(rem_id, RPC_C_CN_ASSOC_GRP_CLIENT, assoc->remote_addr, &st);
  if (!RPC_CN_LOCAL_ID_VALID(assoc->grp_id)) {
    assoc->grp_id = rpc__cn_assoc_grp_alloc(assoc->remote_addr, RPC_C_CN_ASSOC_GRP_CLIENT, rem_id, &assoc->status);
    if (assoc->status != rpc_s_ok) {
      st = assoc->status;
      assoc->status = rpc_s_ok;
      return rpc__cn_assoc_local_error(assoc, st);
    }
  }
  // A step that queued a local error has failed too.
  assoc->local_status = rpc_s_ok;
  auto ok = [&] { return assoc->status == rpc_s_ok && assoc->local_status == rpc_s_ok; };
  rpc__cn_assoc_add_to_grp_action_rtn(spc, param);
  if (ok()) mark_syntax_and_sec_action_rtn(spc, param);
  if (ok()) set_secondary_addr_action_rtn(spc, param);
  if (ok()) {
    assoc->max_xmit_frag = static_cast<unsigned16>(peer_recv);
    assoc->max_recv_frag = static_cast<unsigned16>(peer_xmit);
  }
  return assoc->status;
}

// The composites: each stops at the first step that leaves the
// association failed, but the loss of the connection in a call runs every
// step, so that the calls are always told.
const rpc_cn_assoc_composite_t kMarkAbortSteps = {
    "mark_abort_action_rtn", TRUE, {client_abort_assoc_action_rtn, client_mark_assoc_action_rtn}};
const rpc_cn_assoc_composite_t kRemMarkAbortSteps = {
    "rem_mark_abort_action_rtn",
    TRUE,
    {rpc__cn_assoc_rem_from_grp_action_rtn, client_abort_assoc_action_rtn, client_mark_assoc_action_rtn}};
const rpc_cn_assoc_composite_t kRemMarkSteps = {
    "rem_mark_action_rtn", TRUE, {rpc__cn_assoc_rem_from_grp_action_rtn, client_mark_assoc_action_rtn}};
const rpc_cn_assoc_composite_t kRemMarkDisconSteps = {
    "rem_mark_discon_action_rtn",
    FALSE,
    {rpc__cn_assoc_rem_from_grp_action_rtn, client_mark_assoc_action_rtn, discon_calls_action_rtn}};
const rpc_cn_assoc_composite_t kDecrRemMarkAbortSteps = {
    "decr_rem_mark_abort_action_rtn",
    TRUE,
    {rpc__cn_assoc_decr_active_action_rtn, rpc__cn_assoc_rem_from_grp_action_rtn,
     client_abort_assoc_action_rtn, client_mark_assoc_action_rtn}};

}  // namespace

const rpc_cn_sm_state_entry_t *const rpc_g_cn_client_assoc_sm[RPC_C_CLIENT_ASSOC_STATE_COUNT] = {
    kClosedRow, kConnectWaitRow, kInitWaitRow, kOpenRow, kActiveRow, kCallDoneWaitRow};

const rpc_cn_sm_predicate_fn_t rpc_g_cn_client_assoc_pred_tbl[] = {
    shutdown_requested_pred_rtn, shutdown_allowed_pred_rtn, client_active_pred_rtn, shutdown_allowed_req_pred_rtn};

const rpc_cn_sm_action_fn_t rpc_g_cn_client_assoc_act_tbl[] = {
    init_assoc_action_rtn,
    request_conn_action_rtn,
    client_mark_assoc_action_rtn,
    rpc__cn_assoc_add_to_grp_action_rtn,
    rpc__cn_assoc_rem_from_grp_action_rtn,
    set_secondary_addr_action_rtn,
    authent3_action_rtn,
    send_alt_context_req_action_rtn,
    client_abort_assoc_action_rtn,
    set_shutdown_request_action_rtn,
    discon_calls_action_rtn,
    rpc__cn_assoc_incr_active_action_rtn,
    rpc__cn_assoc_decr_active_action_rtn,
    mark_syntax_and_sec_action_rtn,
    rpc__cn_assoc_composite_action<&kMarkAbortSteps>,
    add_mark_set_action_rtn,
    rpc__cn_assoc_composite_action<&kRemMarkAbortSteps>,
    rpc__cn_assoc_composite_action<&kRemMarkSteps>,
    rpc__cn_assoc_composite_action<&kRemMarkDisconSteps>,
    rpc__cn_assoc_composite_action<&kDecrRemMarkAbortSteps>,
    rpc__cn_assoc_sm_protocol_error};
