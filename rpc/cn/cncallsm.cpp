// The call machines of the connection protocol: a server call from its
// first request fragment to its reply, a client call from the search for
// an association to the last fragment of its reply.
#include <cstdio>
#include <cstring>

#include "rpc/cn/cncall.h"
#include "rpc/cn/cngather.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/comcthd.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"

namespace {

using Entry = rpc_cn_sm_state_entry_t;
constexpr unsigned8 kIll = RPC_C_SM_NO_NSTATE;
constexpr unsigned8 kNoPred = RPC_C_SM_NO_PREDICATE;
constexpr unsigned8 kNoAct = RPC_C_SM_NO_ACTION;

unsigned16 GetU16(const unsigned8 *p) { return static_cast<unsigned16>(p[0] | (p[1] << 8)); }
void PutU16(unsigned8 *p, unsigned16 v) {
  p[0] = static_cast<unsigned8>(v);
  p[1] = static_cast<unsigned8>(v >> 8);
}
void PutU32(unsigned8 *p, unsigned32 v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned8>(v >> (8 * i));
}

rpc_cn_call_rep_p_t Call(pointer_t p) { return static_cast<rpc_cn_call_rep_p_t>(p); }
rpc_cn_fragbuf_p_t Frag(pointer_t p) { return static_cast<rpc_cn_fragbuf_p_t>(p); }
unsigned8 *Hdr(rpc_cn_call_rep_p_t c) { return c->header_buf->data_p; }
bool AssocFailed(rpc_cn_call_rep_p_t c) { return c->assoc && c->assoc->status != rpc_s_ok; }
bool HdrMaybe(rpc_cn_call_rep_p_t c) { return Hdr(c)[RPC_C_CN_OFF_FLAGS] & RPC_C_CN_FLAGS_MAYBE; }
// A received fragment's flags, from the view the receiver made of it.
unsigned8 FragFlags(pointer_t p) { return Frag(p)->view.flags; }

// A received call fragment keeps in its data size only its stub data, the
// body of its view without the trailer's padding; its data pointer still
// starts at the header, which the taker steps over.
void KeepStubData(rpc_cn_fragbuf_p_t fb) { fb->data_size = rpc__cn_pkt_view_stub_len(&fb->view); }

void PostCancel(rpc_cn_call_rep_p_t c) {
  RPC_MUTEX_LOCK(c->common.m);
  rpc__cthread_cancel(&c->common);
  RPC_MUTEX_UNLOCK(c->common.m);
}

bool CancelPending(rpc_cn_call_rep_p_t c) {
  RPC_MUTEX_LOCK(c->common.m);
  bool pending = (c->common.cancel_flags & RPC_C_CALL_CANCEL_FOUND) != 0;
  RPC_MUTEX_UNLOCK(c->common.m);
  return pending;
}

// An element the call released or took over is marked so in the stub's
// vector: a stub that releases what a failed call left must not release it
// again.
void MarkTaken(rpc_iovector_elt_t *elt) {
  elt->buff_dealloc = nullptr;
  elt->buff_addr = RPC_C_IOVECTOR_ELT_RELEASED;
  elt->data_addr = RPC_C_IOVECTOR_ELT_RELEASED;
}

// One stub element after the other, copied or linked by size; the first
// failure of the element's own transfer ends the loop. A short element's
// failed copy ends it too (else its data would be lost while the stub is
// told it went out), and every element not yet taken is still released.
unsigned32 SendStubData(rpc_cn_call_rep_p_t c, rpc_iovector_p_t iov) {
  unsigned32 st = rpc_s_ok;
  unsigned16 i = 0;
  for (; i < iov->num_elt && st == rpc_s_ok; i++) {
    rpc_iovector_elt_t *elt = &iov->elt[i];
    if (elt->data_len == 0) {
      if (elt->buff_dealloc && elt->buff_addr) elt->buff_dealloc(elt->buff_addr);
      MarkTaken(elt);
    } else if (elt->data_len <= RPC_C_CN_SMALL_STUB_ELT) {
      rpc__cn_buffer_copy_data(c, elt, &st);
      if (elt->buff_dealloc && elt->buff_addr) elt->buff_dealloc(elt->buff_addr);
      MarkTaken(elt);
    } else if (elt->flags & 0x1) {
      rpc__cn_buffer_copy_data(c, elt, &st);
    } else {
      rpc__cn_buffer_add_stub_elt(c, elt, &st);
      MarkTaken(elt);
    }
  }
  for (; i < iov->num_elt; i++) {
    rpc_iovector_elt_t *elt = &iov->elt[i];
    if (elt->flags & 0x1) continue;
    if (elt->buff_dealloc && elt->buff_addr) elt->buff_dealloc(elt->buff_addr);
    MarkTaken(elt);
  }
  return st;
}

// ---- Server predicates ----
unsigned8 disconnected_maybe_pred_rtn(pointer_t s, pointer_t p) {
  return (AssocFailed(Call(s)) || (FragFlags(p) & RPC_C_CN_FLAGS_MAYBE)) ? 1 : 0;
}
unsigned8 request_fault_pred_rtn(pointer_t s, pointer_t) {
  if (AssocFailed(Call(s)) || HdrMaybe(Call(s))) return 0;
  return 1;
}
unsigned8 response_fault_pred_rtn(pointer_t s, pointer_t) {
  if (HdrMaybe(Call(s))) return 0;
  return AssocFailed(Call(s)) ? 1 : 2;
}
unsigned8 last_recv_frag_pred_rtn(pointer_t, pointer_t p) {
  return (FragFlags(p) & RPC_C_CN_FLAGS_LAST_FRAG) ? 1 : 0;
}
unsigned8 first_frag_pred_rtn(pointer_t, pointer_t p) {
  return (FragFlags(p) & RPC_C_CN_FLAGS_FIRST_FRAG) ? 1 : 2;
}
unsigned8 disc_last_send_pred_rtn(pointer_t s, pointer_t) { return AssocFailed(Call(s)) ? 0 : 2; }
unsigned8 alerted_pred_rtn(pointer_t s, pointer_t) {
  return Call(s)->call_status == rpc_s_call_cancelled ? 1 : 0;
}

// ---- Server actions ----
unsigned32 handle_frag_action_rtn(pointer_t s, pointer_t p) {
  rpc_cn_call_rep_p_t c = Call(s);
  rpc_cn_fragbuf_p_t fb = Frag(p);
  KeepStubData(fb);
  rpc__cn_assoc_queue_frag(c->assoc, fb, (fb->view.flags & RPC_C_CN_FLAGS_FIRST_FRAG) ? FALSE : TRUE);
  return rpc_s_ok;
}

unsigned32 handle_first_frag_action_rtn(pointer_t s, pointer_t p) {
  rpc_cn_call_rep_p_t c = Call(s);
  const rpc_cn_pkt_view_t *v = &Frag(p)->view;
  const unsigned8 *pkt = v->pkt;
  c->max_xmit_frag = c->assoc->max_xmit_frag;
  c->opnum = GetU16(pkt + RPC_C_CN_OFF_OPNUM);
  unsigned8 *h = Hdr(c);
  unsigned8 req_flags = v->flags;
  if (req_flags & RPC_C_CN_FLAGS_MAYBE) {
    // The fill state is set all the same: a record is recycled, and a stub
    // handing over data anyway must not copy by a previous call's counts.
    c->hdr_bytes = RPC_C_CN_RESPONSE_HDR_SIZE;
    rpc__cn_buffer_reset(c);
    c->out_vector.elt[0].data_len = 0;
    h[RPC_C_CN_OFF_FLAGS] = RPC_C_CN_FLAGS_MAYBE;
    // The call id still tells this call's fragments from the next call's.
    PutU32(h + RPC_C_CN_OFF_CALL_ID, v->call_id);
  } else {
    h[RPC_C_CN_OFF_PTYPE] = RPC_C_CN_PKT_RESPONSE;
    h[RPC_C_CN_OFF_FLAGS] = RPC_C_CN_FLAGS_FIRST_FRAG;
    PutU16(h + RPC_C_CN_OFF_FRAG_LEN, 0);
    PutU16(h + RPC_C_CN_OFF_AUTH_LEN, 0);
    PutU32(h + RPC_C_CN_OFF_CALL_ID, v->call_id);
    PutU32(h + RPC_C_CN_OFF_ALLOC_HINT, 0);
    memcpy(h + RPC_C_CN_OFF_P_CONT_ID, pkt + RPC_C_CN_OFF_P_CONT_ID, 2);
    h[RPC_C_CN_OFF_CANCEL_COUNT] = 0;
    h[23] = 0;
    c->hdr_bytes = RPC_C_CN_RESPONSE_HDR_SIZE;
    c->out_vector.num_elt = 1;
    c->cur_elt = 0;
    c->frag_bytes = c->hdr_bytes;
    c->buf_space = RPC_C_CN_SMALL_FRAG_SIZE - c->hdr_bytes;
    c->write_ptr = h + c->hdr_bytes;
    c->out_vector.elt[0].data_len = c->hdr_bytes;
    if (c->sec_context) {
      // The reply carries the module's trailer, made once for the call.
      unsigned32 st = rpc_s_ok;
      rpc__cn_call_add_trailer(c, c->sec_context->sec_info, &st);
      if (st != rpc_s_ok) {
        fprintf(stderr, "(RPC_CN_AUTH_PRE_CALL) on server failed status = %x\n", st);
        // The refusal goes out as a plain fault: there is no trailer to
        // put on it.
        if (c->trailer_buf) {
          rpc__cn_fragbuf_free_small(c->trailer_buf);
          c->trailer_buf = nullptr;
        }
        c->sec_context = nullptr;
        c->hdr_bytes = RPC_C_CN_RESPONSE_HDR_SIZE;
        rpc__cn_buffer_reset(c);
        PutU16(h + RPC_C_CN_OFF_AUTH_LEN, 0);
        RPC_CN_FRAGBUF_RELEASE(Frag(p));
        return st;
      }
    }
  }
  unsigned32 st = handle_frag_action_rtn(s, p);
  if (req_flags & RPC_C_CN_FLAGS_ALERT_PENDING) {
    RPC_DBG_PRINTF(11, 1, ("(handle_first_frag_action_rtn) call_rep->%x alert pending bit set in header calling "
                           "rpc__cthread_cancel()\n",
                           static_cast<unsigned>(reinterpret_cast<uintptr_t>(c))));
    PostCancel(c);
  }
  return st;
}

unsigned32 send_call_resp_action_rtn(pointer_t s, pointer_t p) {
  auto *iov = static_cast<rpc_iovector_p_t>(p);
  if (!iov || iov->num_elt == 0) RPC_FATAL("(send_call_resp_action_rtn) no stub data given to send\n");
  if (HdrMaybe(Call(s))) {
    // No reply goes to a maybe call: data handed over is only released.
    for (unsigned16 i = 0; i < iov->num_elt; i++) {
      rpc_iovector_elt_t *elt = &iov->elt[i];
      if (elt->flags & 0x1) continue;
      if (elt->buff_dealloc && elt->buff_addr) elt->buff_dealloc(elt->buff_addr);
      MarkTaken(elt);
    }
    return rpc_s_ok;
  }
  return SendStubData(Call(s), iov);
}

void ResetHeaderOnly(rpc_cn_call_rep_p_t c) {
  rpc__cn_buffer_release_data(c);
  rpc__cn_buffer_reset(c);
}

unsigned32 send_call_fault_action_rtn(pointer_t s, pointer_t p) {
  rpc_cn_call_rep_p_t c = Call(s);
  auto *iov = static_cast<rpc_iovector_p_t>(p);
  c->hdr_bytes = RPC_C_CN_FAULT_HDR_SIZE + (c->sec_context ? c->trailer_buf->data_size : 0);
  ResetHeaderOnly(c);
  unsigned8 *h = Hdr(c);
  h[RPC_C_CN_OFF_PTYPE] = RPC_C_CN_PKT_FAULT;
  h[RPC_C_CN_OFF_FLAGS] = (c->progress_flags & RPC_C_CALL_MGR_EXECUTED)
                              ? RPC_C_CN_FLAGS_FIRST_FRAG
                              : RPC_C_CN_FLAGS_FIRST_FRAG | RPC_C_CN_FLAGS_DID_NOT_EXECUTE;
  PutU32(h + RPC_C_CN_OFF_ALLOC_HINT, 0);
  PutU16(h + RPC_C_CN_OFF_P_CONT_ID, c->pres_context_id);
  h[23] = 0;
  PutU32(h + 28, 0);
  unsigned32 st = rpc_s_ok;
  if (c->call_status != rpc_s_ok) {
    PutU32(h + RPC_C_CN_OFF_FAULT_STATUS, c->call_status);
  } else {
    PutU32(h + RPC_C_CN_OFF_FAULT_STATUS, 0);
    if (!iov || iov->num_elt == 0) RPC_FATAL("(send_call_fault_action_rtn) no stub data given to send\n");
    // Each element is the call's once linked in: marked taken, so that a
    // stub releasing what a failed fault left does not release it again.
    for (unsigned16 i = 0; i < iov->num_elt; i++) {
      rpc_iovector_elt_t *elt = &iov->elt[i];
      if (st != rpc_s_ok) {
        if (elt->buff_dealloc && elt->buff_addr) elt->buff_dealloc(elt->buff_addr);
        MarkTaken(elt);
        continue;
      }
      rpc__cn_buffer_add_stub_elt(c, elt, &st);
      MarkTaken(elt);
    }
    if (st != rpc_s_ok) {
      rpc__cn_buffer_release_data(c);
      return st;
    }
  }
  h[RPC_C_CN_OFF_FLAGS] |= RPC_C_CN_FLAGS_LAST_FRAG;
  h[RPC_C_CN_OFF_CANCEL_COUNT] = static_cast<unsigned8>(c->u.server.cancels_received);
  if (CancelPending(c)) h[RPC_C_CN_OFF_FLAGS] |= RPC_C_CN_FLAGS_ALERT_PENDING;
  rpc__cn_transmit_buffers(c, &st);
  ResetHeaderOnly(c);
  return st;
}

unsigned32 process_alert_msg_action_rtn(pointer_t s, pointer_t p) {
  rpc_cn_call_rep_p_t c = Call(s);
  c->u.server.cancels_received++;
  RPC_DBG_PRINTF(11, 1, ("(process_alert_msg_action_rtn) call_rep->%x received remote alert packet total = %d\n",
                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(c)), c->u.server.cancels_received));
  PostCancel(c);
  RPC_CN_FRAGBUF_RELEASE(Frag(p));
  return rpc_s_ok;
}

unsigned32 abort_resp_action_rtn(pointer_t s, pointer_t) {
  rpc_cn_call_rep_p_t c = Call(s);
  if (c->out_vector.num_elt > 1) {
    rpc__cn_buffer_release_data(c);
    c->call_status = rpc_s_call_orphaned;
    c->out_vector.num_elt = 1;
  }
  return rpc_s_ok;
}

unsigned32 abort_resp_send_fault_action_rtn(pointer_t s, pointer_t p) {
  abort_resp_action_rtn(s, p);
  return send_call_fault_action_rtn(s, p);
}

unsigned32 stop_orphan_action_rtn(pointer_t s, pointer_t p) {
  rpc_cn_call_rep_p_t c = Call(s);
  ResetHeaderOnly(c);
  c->call_status = rpc_s_call_orphaned;
  unsigned32 st = rpc_s_ok;
  if (rpc__cn_gather_withdraw(c) || rpc__cthread_dequeue(&c->common)) {
    RPC_DBG_PRINTF(12, 1, ("(stop_orphan_action_rtn) call_rep->%x queued call ... dequeued call id = %x\n",
                           static_cast<unsigned>(reinterpret_cast<uintptr_t>(c)),
                           static_cast<unsigned>(c->header_buf->data_p[RPC_C_CN_OFF_CALL_ID])));
    // Ending the call frees this record while the machine still runs on
    // it: the evaluation's caller ends it once the evaluation returned.
    c->assoc->deferred_end = c;
  } else {
    RPC_DBG_PRINTF(12, 1, ("(stop_orphan_action_rtn) call_rep->%x running call ... cancelling and waking up\n",
                           static_cast<unsigned>(reinterpret_cast<uintptr_t>(c))));
    rpc_cn_assoc_p_t assoc = c->assoc;
    rpc__cn_assoc_pop_call(assoc, c);
    rpc__cn_assoc_dealloc(assoc, c, &st);
    if (assoc->frag_waiters) RPC_COND_SIGNAL(assoc->frag_cond);
    PostCancel(c);
  }
  RPC_CN_FRAGBUF_RELEASE(Frag(p));
  return st;
}

unsigned32 discard_fragment_action_rtn(pointer_t, pointer_t p) {
  RPC_CN_FRAGBUF_RELEASE(Frag(p));
  return rpc_s_ok;
}

unsigned32 call_end_action_rtn(pointer_t s, pointer_t) {
  rpc_cn_call_rep_p_t c = Call(s);
  unsigned32 st = rpc_s_ok;
  // Nothing goes back for a maybe call, whatever its stub handed over.
  if (c->out_vector.elt[0].data_len != 0 && !HdrMaybe(c)) {
    unsigned8 *h = Hdr(c);
    h[RPC_C_CN_OFF_FLAGS] |= RPC_C_CN_FLAGS_LAST_FRAG;
    h[RPC_C_CN_OFF_CANCEL_COUNT] = static_cast<unsigned8>(c->u.server.cancels_received);
    if (CancelPending(c)) h[RPC_C_CN_OFF_FLAGS] |= RPC_C_CN_FLAGS_ALERT_PENDING;
    if (c->call_status != rpc_s_call_orphaned) rpc__cn_transmit_buffers(c, &st);
  }
  if (c->out_vector.num_elt > 1 || c->out_vector.elt[0].data_len != 0) {
    rpc__cn_buffer_release_data(c);
    c->out_vector.num_elt = 1;
  }
  return st;
}

// ---- Client predicates ----
unsigned8 maybe_semantics_pred_rtn(pointer_t s, pointer_t) { return HdrMaybe(Call(s)) ? 1 : 0; }
unsigned8 client_last_recv_frag_pred_rtn(pointer_t, pointer_t p) {
  return (FragFlags(p) & RPC_C_CN_FLAGS_LAST_FRAG) ? 1 : 0;
}

// ---- Client actions ----
unsigned32 allocate_assoc_action_rtn(pointer_t s, pointer_t p) {
  rpc_cn_call_rep_p_t c = Call(s);
  unsigned32 st = rpc_s_ok;
  rpc_cn_assoc_p_t assoc = rpc__cn_assoc_request(c, c->binding, static_cast<rpc_if_rep_p_t>(p), &c->xfer_syntax,
                                                 &c->pres_context_id, &c->sec_context, &st);
  rpc_cn_sm_event_t ev = {RPC_C_CALL_ALLOC_ASSOC_NAK, nullptr};
  if (assoc) {
    c->assoc = assoc;
    c->max_xmit_frag = assoc->max_xmit_frag;
    rpc__cn_assoc_push_call(assoc, c);
    ev.event_id = RPC_C_CALL_ALLOC_ASSOC_ACK;
    st = rpc_s_ok;
  }
  rpc__cn_sm_insert_event(&ev, &c->call_sm);
  return st;
}

unsigned32 transmit_req_action_rtn(pointer_t s, pointer_t p) {
  rpc_cn_call_rep_p_t c = Call(s);
  c->progress_flags |= RPC_C_CALL_MGR_EXECUTED;
  auto *iov = static_cast<rpc_iovector_p_t>(p);
  if (!iov || iov->num_elt == 0) return rpc_s_coding_error;
  return SendStubData(c, iov);
}

unsigned32 send_last_frag_action_rtn(pointer_t s, pointer_t p) {
  rpc_cn_call_rep_p_t c = Call(s);
  auto *iov = static_cast<rpc_iovector_p_t>(p);
  if (iov && iov->num_elt > 0) {
    unsigned32 st = transmit_req_action_rtn(s, p);
    if (st != rpc_s_ok) return st;
  }
  // Once the request goes out the manager may run, even for a request
  // without stub data.
  c->progress_flags |= RPC_C_CALL_MGR_EXECUTED;
  Hdr(c)[RPC_C_CN_OFF_FLAGS] |= RPC_C_CN_FLAGS_LAST_FRAG;
  if (c->frag_bytes < c->hdr_bytes) RPC_FATAL("Inconsistency in ACC_BYTCNT field\n");
  unsigned32 st = rpc_s_ok;
  rpc__cn_transmit_buffers(c, &st);
  rpc__cn_buffer_release_data(c);
  c->out_vector.num_elt = c->sec_context ? 2 : 1;
  return st;
}

// The response or fault fragment's stub data, queued for the caller; an
// empty fragment in the middle is dropped (the first and the last are
// queued: the last ends the reply whether or not it carries data).
void QueueReply(rpc_cn_call_rep_p_t c, rpc_cn_fragbuf_p_t fb, bool always_stop_timer, const char *name) {
  const unsigned8 *pkt = fb->data_p;
  KeepStubData(fb);
  unsigned8 flags = fb->view.flags;
  if (always_stop_timer || (flags & RPC_C_CN_FLAGS_LAST_FRAG)) {
    rpc__cn_call_stop_cancel_timer(c);
    if (flags & RPC_C_CN_FLAGS_LAST_FRAG) {
      unsigned8 count = pkt[RPC_C_CN_OFF_CANCEL_COUNT];
      if (flags & RPC_C_CN_FLAGS_ALERT_PENDING) {
        RPC_DBG_PRINTF(11, 1, ("(%s) call_rep->%x alert pending flag is set in header\n", name,
                               static_cast<unsigned>(reinterpret_cast<uintptr_t>(c))));
        c->u.client.client_flags |= RPC_C_CALL_REPOST_CANCEL;
      } else if (c->u.client.cancels_sent > count) {
        RPC_DBG_PRINTF(11, 1, ("(%s) call_rep->%x number alerts forwarded (%d) > alert count in header (%d)\n", name,
                               static_cast<unsigned>(reinterpret_cast<uintptr_t>(c)), c->u.client.cancels_sent,
                               count));
        c->u.client.client_flags |= RPC_C_CALL_REPOST_CANCEL;
      }
    }
  }
  if (fb->data_size != 0 || (flags & (RPC_C_CN_FLAGS_FIRST_FRAG | RPC_C_CN_FLAGS_LAST_FRAG)))
    rpc__cn_assoc_queue_frag(c->assoc, fb, TRUE);
  else
    RPC_CN_FRAGBUF_RELEASE(fb);
}

unsigned32 handle_recv_frag_action_rtn(pointer_t s, pointer_t p) {
  rpc_cn_call_rep_p_t c = Call(s);
  QueueReply(c, Frag(p), false, "handle_recv_frag_action_rtn");
  c->frag_count++;
  return rpc_s_ok;
}

unsigned32 raise_fault_action_rtn(pointer_t s, pointer_t p) {
  QueueReply(Call(s), Frag(p), true, "raise_fault_action_rtn");
  return rpc_s_ok;
}

// A 16-byte packet made from the request header (a remote alert or an
// orphaned notice), sent at once; under a security context the call's
// trailer follows it, as on every packet of the call.
unsigned32 SendShortPacket(rpc_cn_call_rep_p_t c, unsigned8 ptype, unsigned8 add_flags) {
  unsigned8 *h = Hdr(c);
  unsigned8 saved = h[RPC_C_CN_OFF_PTYPE];
  unsigned16 saved_auth_len = GetU16(h + RPC_C_CN_OFF_AUTH_LEN);
  h[RPC_C_CN_OFF_PTYPE] = ptype;
  h[RPC_C_CN_OFF_FLAGS] |= add_flags;
  rpc_cn_iovector_t iov = {};
  iov.num_elt = 1;
  iov.elt[0].data_addr = h;
  iov.elt[0].data_len = RPC_C_CN_COMMON_HDR_SIZE;
  unsigned32 len = RPC_C_CN_COMMON_HDR_SIZE;
  if (c->sec_context && c->trailer_buf) {
    rpc_cn_fragbuf_p_t tb = c->trailer_buf;
    tb->data_p[RPC_C_CN_OFF_AUTH_PAD_LEN] = 0;  // the header is whole words
    iov.num_elt = 2;
    iov.elt[1].data_addr = tb->data_p;
    iov.elt[1].data_len = tb->data_size - c->trailer_slack;
    len += iov.elt[1].data_len;
  } else {
    PutU16(h + RPC_C_CN_OFF_AUTH_LEN, 0);
  }
  PutU16(h + RPC_C_CN_OFF_FRAG_LEN, static_cast<unsigned16>(len));
  unsigned32 st = rpc_s_ok;
  rpc__cn_assoc_send_frag(c->assoc, reinterpret_cast<rpc_iovector_p_t>(&iov), c->trailer_buf ? c->sec_context : nullptr,
                          &st);
  h[RPC_C_CN_OFF_PTYPE] = saved;
  PutU16(h + RPC_C_CN_OFF_AUTH_LEN, saved_auth_len);
  return st;
}

unsigned32 forward_alert_action_rtn(pointer_t s, pointer_t) {
  rpc_cn_call_rep_p_t c = Call(s);
  unsigned32 st = SendShortPacket(c, RPC_C_CN_PKT_REMOTE_ALERT, RPC_C_CN_FLAGS_ALERT_PENDING);
  c->u.client.cancels_sent++;
  RPC_DBG_PRINTF(11, 1, ("(forward_alert_action_rtn) call_rep->%x forwarding cancel total so far = %d\n",
                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(c)), c->u.client.cancels_sent));
  return st;
}

unsigned32 abort_send_action_rtn(pointer_t s, pointer_t) {
  rpc_cn_call_rep_p_t c = Call(s);
  ResetHeaderOnly(c);
  RPC_DBG_PRINTF(12, 1, ("(abort_send_action_rtn) call_rep->%x sending orphan packet ...\n",
                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(c))));
  (void)SendShortPacket(c, RPC_C_CN_PKT_ORPHANED, RPC_C_CN_FLAGS_LAST_FRAG);
  return rpc_s_ok;
}

unsigned32 abort_recv_action_rtn(pointer_t s, pointer_t p) {
  unsigned32 st = rpc_s_ok;
  rpc__cn_assoc_abort(Call(s)->assoc, &st);
  return raise_fault_action_rtn(s, p);
}

// ---- Tables ----
#define ILL {kNoPred, kIll, 10, kIll, 10, kIll, 10}
#define GO(ns, a) {kNoPred, ns, a, kIll, 10, kIll, 10}

// Server: actions 0..10 as listed in the action table.
const Entry kSInit[] = {ILL, {3, 1, 0, 2, 0, kIll, 10}, ILL, ILL, ILL, GO(3, kNoAct), ILL, ILL};
const Entry kSRequest[] = {ILL,
                           {3, 1, 1, 2, 1, kIll, 10},
                           {1, 3, kNoAct, 3, 3, 2, 3},
                           {1, 3, kNoAct, 3, 3, 2, 3},
                           ILL,
                           {6, kIll, kNoAct, 3, 9, kIll, 10},
                           GO(1, 4),
                           GO(3, 7)};
const Entry kSResponse[] = {{5, 2, 5, 3, 2, 2, 2},
                            ILL,
                            {2, 3, kNoAct, 3, 5, 3, 6},
                            {2, 3, kNoAct, 3, 5, 3, 6},
                            ILL,
                            GO(3, 9),
                            GO(2, 4),
                            GO(3, 7)};
const Entry kSCompleted[] = {ILL, ILL, ILL, ILL, ILL, GO(3, kNoAct), ILL, GO(3, kNoAct)};

// Client: actions 0..8; the protocol-error action is 8.
#define CILL {kNoPred, kIll, 8, kIll, 8, kIll, 8}
#define CGO(ns, a) {kNoPred, ns, a, kIll, 8, kIll, 8}
const Entry kCInit[] = {CILL, CILL, CILL, CILL, CILL, CGO(6, kNoAct), CILL, CILL, CGO(1, 4), CILL, CILL, CILL};
const Entry kCAllocWait[] = {CILL, CILL, CILL, CILL, CILL, CGO(6, kNoAct), CGO(2, kNoAct), CGO(6, kNoAct),
                             CILL, CILL, CILL, CILL};
const Entry kCStubWait[] = {CGO(3, 0), CILL, CILL, CILL, CILL, CGO(6, kNoAct), CILL, CILL,
                            CILL, {0, 4, 7, 5, 7, kIll, 8}, CGO(6, kNoAct), CILL};
const Entry kCRequest[] = {CGO(3, 0), CILL,      CGO(6, 2), CGO(7, 2), CGO(3, 3), CGO(7, 5), CILL, CILL,
                           CILL,      {0, 4, 7, 5, 7, kIll, 8}, CGO(7, 5), CGO(7, 5)};
const Entry kCResponse[] = {CILL,      {1, 4, 1, 5, 1, kIll, 8}, CGO(6, 2), CGO(7, 2), CGO(4, 3), CGO(7, 5),
                            CILL,      CILL,                     CILL,      CILL,      CGO(7, 5), CGO(7, 5)};
const Entry kCCompleted[] = {CILL, CILL, CILL, CILL, CGO(5, kNoAct), CGO(5, kNoAct),
                             CILL, CILL, CILL, CILL, CILL,           CILL};
const Entry kCFailedDne[] = {CGO(6, kNoAct), CILL, CILL, CILL, CGO(6, kNoAct), CGO(6, kNoAct),
                             CILL,           CILL, CILL, CGO(6, kNoAct), CILL, CILL};
const Entry kCFailed[] = {CGO(7, kNoAct), CILL, CILL, CILL, CGO(7, kNoAct), CGO(7, kNoAct),
                          CILL,           CILL, CILL, CGO(7, kNoAct), CILL, CILL};

}  // namespace

unsigned32 rpc__cn_call_sm_protocol_error(pointer_t spc_struct, pointer_t) {
  rpc_cn_call_rep_p_t c = Call(spc_struct);
  rpc__printf("(rpc__cn_call_sm_protocol_error) Illegal state transition detected in CN %s call state machine\n",
              (c->common.flags & RPC_C_CALL_IS_SERVER) ? "server" : "client");
  rpc__printf("(rpc__cn_call_sm_protocol_error) Current state: %d\n", c->call_sm.cur_state);
  rpc__printf("(rpc__cn_call_sm_protocol_error) Current event: %d\n", c->call_sm.cur_event);
  rpc__printf("(rpc__cn_call_sm_protocol_error) Call rep: %x\n",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(c)));
  if (!c->assoc) rpc__fatal_error("(rpc__cn_call_sm_protocol_error)", "cncallsm", __LINE__);
  // A peer's packet fails only this call and its connection; so does an
  // event of the call's own thread that the peer made illegal (a server
  // stub answering before the request's last fragment came, as it does
  // when a fragment without data ends its data early).
  c->call_status = rpc_s_protocol_error;
  c->assoc->status = rpc_s_protocol_error;
  unsigned32 st;
  rpc__cn_network_close_connect(c->assoc, &st);
  return rpc_s_protocol_error;
}

const rpc_cn_sm_state_entry_t *const rpc_g_cn_server_call_sm[RPC_C_SERVER_CALL_STATE_COUNT] = {
    kSInit, kSRequest, kSResponse, kSCompleted};
const rpc_cn_sm_predicate_fn_t rpc_g_cn_server_call_pred_tbl[] = {
    disconnected_maybe_pred_rtn, request_fault_pred_rtn,  response_fault_pred_rtn, last_recv_frag_pred_rtn,
    first_frag_pred_rtn,         disc_last_send_pred_rtn, alerted_pred_rtn};
const rpc_cn_sm_action_fn_t rpc_g_cn_server_call_act_tbl[] = {
    handle_first_frag_action_rtn, handle_frag_action_rtn,           send_call_resp_action_rtn,
    send_call_fault_action_rtn,   process_alert_msg_action_rtn,     abort_resp_action_rtn,
    abort_resp_send_fault_action_rtn, stop_orphan_action_rtn,       discard_fragment_action_rtn,
    call_end_action_rtn,          rpc__cn_call_sm_protocol_error};
const rpc_cn_sm_state_entry_t *const rpc_g_cn_client_call_sm[RPC_C_CLIENT_CALL_STATE_COUNT] = {
    kCInit, kCAllocWait, kCStubWait, kCRequest, kCResponse, kCCompleted, kCFailedDne, kCFailed};
const rpc_cn_sm_predicate_fn_t rpc_g_cn_client_call_pred_tbl[] = {maybe_semantics_pred_rtn,
                                                                    client_last_recv_frag_pred_rtn};
const rpc_cn_sm_action_fn_t rpc_g_cn_client_call_act_tbl[] = {
    transmit_req_action_rtn, handle_recv_frag_action_rtn, raise_fault_action_rtn,
    forward_alert_action_rtn, allocate_assoc_action_rtn,  abort_send_action_rtn,
    abort_recv_action_rtn,    send_last_frag_action_rtn,  rpc__cn_call_sm_protocol_error};
