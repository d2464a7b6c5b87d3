// Calls of the connection protocol: the call records (made once with their
// header buffer and mutex, recycled keeping both) and the call layer, the
// ten operations of the protocol's call vector and the rejection of a
// server call. Each operation takes the global mutex, feeds one event into
// the call's machine and reads the outcome from the record; sending is the
// machines' (through the transmit buffering), receiving takes fragments
// from the association's queue.
#include <cstring>

#include "rpc/cn/cncall.h"
#include "rpc/cn/cngather.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsts.h"
#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/comep.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/compeer.h"
#include "rpc/comprot.h"
#include "rpc/comthctx.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"

rpc_list_desc_t rpc_g_cn_call_list;

void rpc__cn_call_ccb_create(pointer_t block) {
  auto *call_rep = static_cast<rpc_cn_call_rep_p_t>(block);
  call_rep->common.link.next = nullptr;
  call_rep->common.link.last = nullptr;
  call_rep->common.protocol_id = 0;
  rpc_cn_fragbuf_p_t hb = rpc__cn_fragbuf_alloc(FALSE);
  call_rep->header_buf = hb;
  call_rep->out_vector.num_elt = 0;
  if (hb) {
    // The record owns it for its whole life: no send may release it.
    hb->fragbuf_dealloc = nullptr;
    memcpy(hb->data_p, rpc_cn_hdr_template, RPC_C_CN_COMMON_HDR_SIZE);
    // The request's alloc_hint is written once here: recycled buffers
    // still hold their last packet.
    memset(hb->data_p + RPC_C_CN_COMMON_HDR_SIZE, 0, RPC_C_CN_SMALL_FRAG_SIZE - RPC_C_CN_COMMON_HDR_SIZE);
    rpc_iovector_elt_t *elt = &call_rep->out_vector.elt[0];
    elt->buff_dealloc = nullptr;
    elt->flags = 0;
    elt->buff_addr = reinterpret_cast<unsigned8 *>(hb);
    elt->buff_len = hb->max_data_size;
    elt->data_addr = hb->data_p;
    elt->data_len = 0;
  }
  RPC_MUTEX_INIT(call_rep->common.m);
}

void rpc__cn_call_ccb_free(pointer_t block) {
  auto *call_rep = static_cast<rpc_cn_call_rep_p_t>(block);
  rpc__peer_release(&call_rep->common.peer);
  if (call_rep->header_buf) rpc__cn_fragbuf_free_small(call_rep->header_buf);
  call_rep->header_buf = nullptr;
  RPC_MUTEX_DELETE(call_rep->common.m);
}

namespace {

rpc_cn_call_rep_p_t CN(rpc_call_rep_p_t c) { return reinterpret_cast<rpc_cn_call_rep_p_t>(c); }
unsigned Low32(const void *p) { return rpc__cn_trace_addr(p); }
bool IsServer(rpc_cn_call_rep_p_t c) { return (c->common.flags & RPC_C_CALL_IS_SERVER) != 0; }
unsigned8 *Hdr(rpc_cn_call_rep_p_t c) { return c->header_buf->data_p; }
unsigned32 CallId(rpc_cn_call_rep_p_t c) { return rpc__cn_get32(Hdr(c) + RPC_C_CN_OFF_CALL_ID); }

void Trace(const char *name) { RPC_DBG_PRINTF(rpc_es_dbg_general, 20, ("(%s)\n", name)); }

void TraceArgs(const char *what, const rpc_iovector_t *iov) {
  if (!RPC_DBG(14, 1) || !iov) return;
  rpc__printf("PACKET: call %s args.num_elt->%d\n", what, iov->num_elt);
  for (unsigned16 i = 0; i < iov->num_elt; i++)
    rpc__printf("        elt[%d]: elt.flags->%x args.buff_len->%d args.data_len->%d\n", i, iov->elt[i].flags,
                iov->elt[i].buff_len, iov->elt[i].data_len);
}

// Releases every element of the caller's vector that has a release routine.
void ReleaseCallerBuffers(rpc_iovector_p_t iov) {
  if (!iov) return;
  for (unsigned16 i = 0; i < iov->num_elt; i++) {
    rpc_iovector_elt_t *elt = &iov->elt[i];
    // Marked released, so that a stub releasing what the failed call left
    // does not release it again.
    if (elt->buff_dealloc && elt->buff_addr && elt->buff_addr != RPC_C_IOVECTOR_ELT_RELEASED)
      rpc__iovector_elt_release(elt);
  }
}

// An element that carries nothing: no release routine, no buffer, no data.
void ClearElt(rpc_iovector_elt_t *elt) {
  if (!elt) return;
  elt->buff_dealloc = nullptr;
  elt->flags = 0;
  elt->buff_addr = nullptr;
  elt->buff_len = 0;
  elt->data_addr = nullptr;
  elt->data_len = 0;
}

// The element describing a received fragment (its data pointer already
// past the packet header). An empty fragment is released and the element
// left empty.
void EltFromFrag(rpc_iovector_elt_t *elt, rpc_cn_fragbuf_p_t fb) {
  if (fb->data_size == 0) {
    RPC_CN_FRAGBUF_RELEASE(fb);
    ClearElt(elt);
    return;
  }
  elt->buff_dealloc = rpc__cn_fragbuf_release_elt;
  elt->flags = 0;
  elt->buff_addr = reinterpret_cast<unsigned8 *>(fb);
  elt->buff_len = fb->max_data_size;
  elt->data_addr = fb->data_p;
  elt->data_len = fb->data_size;
}

// The local data representation as an association records its peer's.
const unsigned8 kLocalDrep[4] = {1, 0, 0, 0};

// The label the call interface hands a caller, packed as packets carry it
// (what the stubs unpack), from the peer's representation as the
// association records it unpacked.
void PackDrep(const unsigned8 *unpacked, unsigned8 *drep) {
  drep[0] = static_cast<unsigned8>((unpacked[0] << 4) | (unpacked[1] & 0x0f));
  drep[1] = unpacked[2];
  drep[2] = 0;
  drep[3] = 0;
}

const char *Side(rpc_cn_call_rep_p_t c) { return IsServer(c) ? "SERVER" : "CLIENT"; }

}  // namespace

// One evaluation of the call's machine, traced with the call id.
unsigned32 rpc__cn_call_eval(rpc_cn_call_rep_p_t c, unsigned8 event, pointer_t param) {
  RPC_DBG_PRINTF(13, 1,
                 ("STATE %s CALL:   %x state->%u event->%u\n", Side(c), CallId(c), c->call_sm.cur_state, event));
  unsigned32 st = rpc__cn_sm_evaluate(event, param, c, &c->call_sm);
  RPC_DBG_PRINTF(13, 1, ("STATE %s CALL:   %x new state->%u\n", Side(c), CallId(c), c->call_sm.cur_state));
  return st;
}

namespace {

// Takes the call's next fragment that carries data. A dummy fragment
// carries none: it only wakes the taker, who then looks at the call's
// status. Fragments of another call id (an unread maybe request, a late
// fragment of an earlier call) are dropped. FALSE with *st set when
// nothing can come.
bool TakeFrag(rpc_cn_call_rep_p_t c, rpc_cn_fragbuf_p_t *out, unsigned32 *st) {
  *out = nullptr;
  for (;;) {
    if (!c->assoc) {
      *st = c->call_status != rpc_s_ok ? c->call_status : rpc_s_connection_closed;
      return false;
    }
    rpc_cn_fragbuf_p_t fb = nullptr;
    rpc__cn_assoc_receive_frag(c->assoc, &fb, st);
    if (*st != rpc_s_ok) {
      if (fb && fb->data_p) RPC_CN_FRAGBUF_RELEASE(fb);
      return false;
    }
    if (!fb || !fb->data_p) {
      if (c->call_status != rpc_s_ok) {
        *st = c->call_status;
        return false;
      }
      continue;
    }
    if (rpc__cn_get32(fb->data_p + RPC_C_CN_OFF_CALL_ID) != CallId(c)) {
      RPC_CN_FRAGBUF_RELEASE(fb);
      continue;
    }
    *out = fb;
    return true;
  }
}

// A received fault: the did-not-execute flag clears the manager-ran bit;
// status 0 keeps the fragment for receive_fault (rpc_s_call_faulted), any
// other is the fault's NCA status as the runtime's.
unsigned32 TakeFault(rpc_cn_call_rep_p_t c, rpc_cn_fragbuf_p_t fb, bool spaced) {
  unsigned32 nca = rpc__cn_get32(fb->data_p + RPC_C_CN_OFF_FAULT_STATUS);
  if (fb->data_p[RPC_C_CN_OFF_FLAGS] & RPC_C_CN_FLAGS_DID_NOT_EXECUTE)
    c->progress_flags &= ~static_cast<unsigned32>(RPC_C_CALL_MGR_EXECUTED);
  fb->data_p += RPC_C_CN_FAULT_HDR_SIZE;
  if (spaced)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x fault packet received st = %x\n", Low32(c), nca));
  else
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x fault packet received st=%x\n", Low32(c), nca));
  if (nca == 0 && !IsServer(c)) {
    if (c->u.client.fault_frag) RPC_CN_FRAGBUF_RELEASE(c->u.client.fault_frag);
    c->u.client.fault_frag = fb;
    return rpc_s_call_faulted;
  }
  RPC_CN_FRAGBUF_RELEASE(fb);
  return rpc__cn_call_cvt_from_nca_st(nca);
}

// The client's cancel checks after each exchange: a cancel pending on the
// thread is absorbed every eighth fragment, and pending cancels go out.
void ClientCancelChecks(rpc_cn_call_rep_p_t c, unsigned32 *st) {
  if (IsServer(c)) return;
  if (c->frag_count & 0x8) rpc__cn_call_check_for_cancel(c);
  if (c->u.client.pending_cancels != 0) {
    rpc__cn_call_forward_cancel(c, st);
    c->call_status = *st;
  }
}

// The next piece of reply (client) or request (server) into *elt; the
// call's status, or the failure that ended the take.
unsigned32 ReceivePiece(rpc_cn_call_rep_p_t c, rpc_iovector_elt_t *elt, unsigned8 *drep, bool *fault_taken) {
  *fault_taken = false;
  rpc_cn_fragbuf_p_t fb = nullptr;
  unsigned32 st = rpc_s_ok;
  if (!TakeFrag(c, &fb, &st)) {
    ClearElt(elt);
    return st;
  }
  unsigned8 flags = fb->data_p[RPC_C_CN_OFF_FLAGS];
  if (flags & RPC_C_CN_FLAGS_LAST_FRAG) c->progress_flags |= RPC_C_CALL_LAST_FRAG_RCVD;
  // A piece of a request still arriving: its client keeps its call's
  // pace. A call the pools gave up for another ends here, before its
  // manager runs, with its connection (as the protocol's ender ends it).
  if (IsServer(c) && !(c->progress_flags & RPC_C_CALL_LAST_FRAG_QUEUED) &&
      !rpc__cthread_call_progress(&c->common)) {
    RPC_CN_FRAGBUF_RELEASE(fb);
    ClearElt(elt);
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x given up for another call\n", Low32(c)));
    if (c->assoc) {
      unsigned32 close_st;
      rpc__cn_network_close_connect(c->assoc, &close_st);
    }
    return rpc_s_connection_closed;
  }
  if (drep && c->assoc) PackDrep(c->assoc->peer_drep, drep);
  switch (fb->data_p[RPC_C_CN_OFF_PTYPE]) {
    case RPC_C_CN_PKT_RESPONSE:
      fb->data_p += RPC_C_CN_RESPONSE_HDR_SIZE;
      break;
    case RPC_C_CN_PKT_REQUEST:
      fb->data_p += (flags & RPC_C_CN_FLAGS_OBJECT_UUID) ? RPC_C_CN_REQUEST_OBJ_HDR_SIZE : RPC_C_CN_REQUEST_HDR_SIZE;
      break;
    case RPC_C_CN_PKT_FAULT:
      *fault_taken = true;
      ClearElt(elt);
      return TakeFault(c, fb, true);
    default:
      // The machines queue nothing else; kept as a guard.
      c->call_status = rpc_s_protocol_error;
      RPC_CN_FRAGBUF_RELEASE(fb);
      ClearElt(elt);
      return c->call_status;
  }
  EltFromFrag(elt, fb);
  return c->call_status;
}

}  // namespace

// ---- Start ----

namespace {

// The endpoint mapper of the binding's host, asked through a private copy
// of the binding: the resolution gives the copy the mapper's well-known
// endpoint, a nil object, timeout 5 and no authentication for the map
// call, while other threads' calls on the binding itself (waiting for
// this resolution, or reading its authentication before they take the
// global mutex) never see those stand-ins; only the endpoint found is
// written back. The map call cannot come back into resolution: the copy
// has an endpoint. Nothing is held across it.
void ResolveThroughMapper(rpc_binding_rep_p_t binding_r, rpc_if_rep_p_t ifspec, unsigned32 *st) {
  rpc_binding_handle_t copy = nullptr;
  rpc_binding_copy(binding_r, &copy, st);
  if (*st != rpc_s_ok) return;
  ep_get_endpoint(ifspec, copy, st);
  unsigned_char_p_t endpoint = nullptr;
  if (*st == rpc_s_ok) rpc__naf_addr_inq_endpoint(copy->rpc_addr, &endpoint, st);
  if (*st == rpc_s_ok) rpc__naf_addr_set_endpoint(endpoint, &binding_r->rpc_addr, st);
  unsigned32 free_st;
  if (*st == rpc_s_ok) rpc_g_protocol_id[binding_r->protocol_id].binding_epv->binding_changed(binding_r, &free_st);
  if (endpoint) rpc_string_free(&endpoint, &free_st);
  rpc_binding_free(&copy, &free_st);
}

}  // namespace

rpc_cn_ep_resolve_fn_t rpc_g_cn_ep_resolve = ResolveThroughMapper;

void rpc__cn_resolve_binding(rpc_binding_rep_p_t binding_r, rpc_if_rep_p_t ifspec, unsigned32 *st) {
  *st = rpc_s_endpoint_not_found;
  if (!binding_r->rpc_addr) return;
  // The interface's well-known endpoint first; else the endpoint mapper
  // of the binding's host.
  rpc__if_set_wk_endpoint(ifspec, &binding_r->rpc_addr, st);
  if (*st != rpc_s_ok && rpc_g_cn_ep_resolve) rpc_g_cn_ep_resolve(binding_r, ifspec, st);
  if (*st == rpc_s_ok) binding_r->addr_has_endpoint = 1;
}

rpc_call_rep_p_t rpc__cn_call_start(rpc_binding_rep_p_t binding_r, unsigned32 call_options, rpc_if_rep_p_t ifspec,
                                    unsigned32 opnum, rpc_transfer_syntax_p_t *syntax, unsigned32 *st) {
  *st = rpc_s_coding_error;
  Trace("rpc__cn_call_start");
  auto *cn_binding = reinterpret_cast<rpc_cn_binding_rep_p_t>(binding_r);
  rpc_auth_info_p_t info = binding_r->auth_info;
  rpc_cn_auth_epv_t *auth_epv = nullptr;
  if (info && info->authn_protocol != 0) {
    auth_epv = static_cast<rpc_cn_auth_epv_t *>(rpc__auth_rpc_prot_epv(info->authn_protocol, 0));
    if (!auth_epv || !auth_epv->call_check || !auth_epv->pre_call) {
      *st = rpc_s_proto_unsupp_by_auth;
      return nullptr;
    }
    auth_epv->call_check(info, st);
    if (*st != rpc_s_ok) return nullptr;
  }
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (call_options & rpc_c_call_brdcst) {
    *st = rpc_s_no_broadcast;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return nullptr;
  }
  if (binding_r->is_server) {
    *st = rpc_s_wrong_kind_of_binding;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return nullptr;
  }
  rpc_thread_context_p_t ctx = rpc__thread_context();
  if (!ctx) {
    *st = rpc_s_no_memory;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return nullptr;
  }
  signed32 cancel_timeout = ctx->cancel_timeout;
  // The calls-in-progress count is a byte: a binding that already carries
  // the most it can count takes no further call.
  if (binding_r->calls_in_progress >= 254) {
    *st = rpc_s_binding_refs_exhausted;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return nullptr;
  }
  unsigned32 cancels_caught = 0;
  dce_pthread_t self = dce_pthread_self();
  if (!cn_binding->being_resolved && !binding_r->addr_has_endpoint) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->none partially bound binding handle\n"));
    binding_r->calls_in_progress++;
    cn_binding->being_resolved = TRUE;
    cn_binding->resolving_thread = self;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    unsigned32 res_st = rpc_s_ok;
    rpc__cn_resolve_binding(binding_r, ifspec, &res_st);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    cn_binding->being_resolved = FALSE;
    if (binding_r->calls_in_progress == 0) RPC_FATAL("((rpc_binding_rep_t *) binding_r)->calls_in_progress > 0");
    binding_r->calls_in_progress--;
    if (binding_r->calls_in_progress != 0) RPC_COND_BROADCAST(rpc_g_global_cond);
    if (res_st != rpc_s_ok) {
      *st = res_st;
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return nullptr;
    }
  } else if (cn_binding->being_resolved && !dce_pthread_equal(cn_binding->resolving_thread, self)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->none waiting on binding resolution\n"));
    binding_r->calls_in_progress++;
    unsigned32 ser_st = rpc_s_ok;
    rpc__cn_call_binding_serialize(binding_r, cancel_timeout, &cancels_caught, &ser_st);
    if (binding_r->calls_in_progress == 0) RPC_FATAL("(binding_r)->calls_in_progress > 0");
    binding_r->calls_in_progress--;
    if (ser_st != rpc_s_ok) {
      *st = ser_st;
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return nullptr;
    }
  }

  auto *c = static_cast<rpc_cn_call_rep_p_t>(rpc__list_element_alloc(&rpc_g_cn_call_list, TRUE));
  c->common.flags &= ~static_cast<unsigned32>(RPC_C_CALL_IS_SERVER);
  c->common.protocol_id = RPC_C_PROTOCOL_ID_NCACN;
  c->trailer_buf = nullptr;
  for (unsigned i = 1; i < RPC_C_MAX_IOVEC_LEN; i++) {
    c->out_vector.elt[i].buff_dealloc = nullptr;
    c->out_vector.elt[i].buff_addr = nullptr;
  }
  rpc__cn_sm_init(rpc_g_cn_client_call_sm, rpc_g_cn_client_call_pred_tbl, rpc_g_cn_client_call_act_tbl, &c->call_sm);
  c->assoc = nullptr;
  c->sec_context = nullptr;
  c->call_status = rpc_s_ok;
  c->progress_flags = 0;
  memset(&c->u, 0, sizeof c->u);
  c->u.client.pending_cancels = static_cast<unsigned16>(cancels_caught);
  c->u.client.cancel_timeout_secs = cancel_timeout;
  c->binding = binding_r;
  // A call whose caught cancels cannot be timed does not start: its end
  // hands them back to the thread.
  // A call that cannot start is ended, its status kept.
  auto refused = [c]() -> rpc_call_rep_p_t {
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    rpc_call_rep_p_t handle = &c->common;
    unsigned32 end_st;
    rpc__cn_call_end(&handle, &end_st);
    return nullptr;
  };
  if (cancels_caught) {
    rpc__cn_call_start_cancel_timer(c, st);
    if (*st != rpc_s_ok) return refused();
  }

  // The request header; fields a call never writes keep their last value.
  unsigned8 *h = Hdr(c);
  h[RPC_C_CN_OFF_PTYPE] = RPC_C_CN_PKT_REQUEST;
  h[RPC_C_CN_OFF_FLAGS] = static_cast<unsigned8>(RPC_C_CN_FLAGS_FIRST_FRAG |
                                                 ((call_options & rpc_c_call_maybe) ? RPC_C_CN_FLAGS_MAYBE : 0));
  rpc__cn_put16(h + RPC_C_CN_OFF_FRAG_LEN, 0);
  rpc__cn_put32(h + RPC_C_CN_OFF_CALL_ID, rpc_g_cn_next_call_id++);
  rpc__cn_put32(h + RPC_C_CN_OFF_ALLOC_HINT, 0);
  rpc__cn_put16(h + RPC_C_CN_OFF_OPNUM, static_cast<unsigned16>(opnum));
  c->out_vector.num_elt = 1;
  c->cur_elt = 0;
  unsigned32 hdr_size = RPC_C_CN_REQUEST_HDR_SIZE;
  unsigned32 nil_st;
  if (!uuid_is_nil(&binding_r->obj, &nil_st)) {
    memcpy(h + RPC_C_CN_OFF_OBJECT, &binding_r->obj, sizeof(uuid_t));
    h[RPC_C_CN_OFF_FLAGS] |= RPC_C_CN_FLAGS_OBJECT_UUID;
    hdr_size = RPC_C_CN_REQUEST_OBJ_HDR_SIZE;
  }
  c->hdr_bytes = c->frag_bytes = c->out_vector.elt[0].data_len = hdr_size;
  c->buf_space = RPC_C_CN_SMALL_FRAG_SIZE - hdr_size;
  c->write_ptr = h + hdr_size;

  *st = rpc__cn_call_eval(c, RPC_C_CALL_START_CALL, ifspec);
  if (*st == rpc_s_ok) {
    rpc__cn_put16(h + RPC_C_CN_OFF_P_CONT_ID, c->pres_context_id);
    rpc__cn_put16(h + RPC_C_CN_OFF_AUTH_LEN, 0);
    if (c->sec_context) rpc__cn_call_add_trailer(c, info, st);
    if (syntax) *syntax = &c->xfer_syntax;
  }
  if (*st != rpc_s_ok) return refused();
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return &c->common;
}

void rpc__cn_call_add_trailer(rpc_cn_call_rep_p_t c, rpc_auth_info_p_t info, unsigned32 *st) {
  auto *epv = static_cast<rpc_cn_auth_epv_t *>(c->sec_context->sec_cn_info ? c->sec_context->sec_cn_info[0] : nullptr);
  if (!epv || !epv->pre_call) {
    *st = rpc_s_proto_unsupp_by_auth;
    return;
  }
  rpc_cn_fragbuf_p_t tb = rpc__cn_fragbuf_alloc(FALSE);
  tb->fragbuf_dealloc = nullptr;
  c->trailer_buf = tb;
  unsigned8 *t = tb->data_p;
  unsigned32 wire_st;
  t[RPC_C_CN_OFF_AUTH_TYPE] = static_cast<unsigned8>(rpc__auth_cvt_id_api_to_wire(info->authn_protocol, &wire_st));
  t[RPC_C_CN_OFF_AUTH_LEVEL] = static_cast<unsigned8>(info->authn_level);
  t[RPC_C_CN_OFF_AUTH_PAD_LEN] = 0;
  t[3] = 0;
  rpc__cn_put32(t + RPC_C_CN_OFF_AUTH_CONTEXT_ID, c->sec_context->sec_key_id);
  // The module may write at most what the buffer holds behind the head.
  unsigned32 len = tb->max_data_size - RPC_C_CN_AUTH_TRL_SIZE;
  epv->pre_call(&c->assoc->security, c->sec_context, t + RPC_C_CN_AUTH_TRL_SIZE, &len, st);
  if (*st != rpc_s_ok) return;
  if (len > tb->max_data_size - RPC_C_CN_AUTH_TRL_SIZE - 7) {
    *st = rpc_s_protocol_error;
    return;
  }
  tb->data_size = (len + RPC_C_CN_AUTH_TRL_SIZE + 7) & ~7u;
  c->trailer_slack = tb->data_size - len - RPC_C_CN_AUTH_TRL_SIZE;
  c->hdr_bytes += tb->data_size;
  c->frag_bytes += tb->data_size;
  c->buf_space -= tb->data_size;
  c->out_vector.num_elt = 2;
  rpc__cn_put16(Hdr(c) + RPC_C_CN_OFF_AUTH_LEN, len);
  c->out_vector.elt[0].data_len = c->hdr_bytes;
}

// ---- Transmit, transceive, receive ----

void rpc__cn_call_transmit(rpc_call_rep_p_t call_r, rpc_iovector_p_t data, unsigned32 *st) {
  *st = rpc_s_coding_error;
  Trace("rpc__cn_call_transmit");
  rpc_cn_call_rep_p_t c = CN(call_r);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x call transmit...\n", Low32(c)));
  TraceArgs("transmit", data);
  if (c->call_status == rpc_s_call_orphaned) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x call orphaned...\n", Low32(c)));
    ReleaseCallerBuffers(data);
    *st = rpc_s_call_orphaned;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return;
  }
  *st = rpc__cn_call_eval(c, RPC_C_CALL_SEND, data);
  // A machine whose call has ended takes nothing: what it left goes back.
  ReleaseCallerBuffers(data);
  unsigned8 state = c->call_sm.cur_state;
  bool failed_state = IsServer(c) ? false
                                  : (state == RPC_C_CLIENT_CALL_CALL_FAILED || state == RPC_C_CLIENT_CALL_CFDNE);
  if (failed_state &&
      (c->call_sm.cur_event == RPC_C_CALL_SEND || c->call_sm.cur_event == RPC_C_CALL_LAST_TRANSMIT_REQ)) {
    // The server answered before the request was complete: its fault ends
    // the call.
    rpc_cn_fragbuf_p_t fb = nullptr;
    if (!TakeFrag(c, &fb, st)) {
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return;
    }
    if (fb->data_p[RPC_C_CN_OFF_PTYPE] == RPC_C_CN_PKT_FAULT) {
      *st = TakeFault(c, fb, false);
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return;
    }
    RPC_CN_FRAGBUF_RELEASE(fb);
    if (*st == rpc_s_ok) *st = c->call_status != rpc_s_ok ? c->call_status : rpc_s_protocol_error;
  }
  if (*st == rpc_s_ok) ClientCancelChecks(c, st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

void rpc__cn_call_transceive(rpc_call_rep_p_t call_r, rpc_iovector_p_t in_data, rpc_iovector_elt_t *out_data,
                             rpc_drep_p_t drep, unsigned32 *st) {
  *st = rpc_s_coding_error;
  Trace("rpc__cn_call_transceive");
  rpc_cn_call_rep_p_t c = CN(call_r);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  RPC_CN_STATS_INCR(calls_sent);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x call transceive...\n", Low32(c)));
  TraceArgs("transceive", in_data);
  if (c->call_status == rpc_s_call_orphaned) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x call orphaned...\n", Low32(c)));
    ClearElt(out_data);
    ReleaseCallerBuffers(in_data);
    *st = rpc_s_call_orphaned;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return;
  }
  unsigned32 send_st = rpc__cn_call_eval(c, RPC_C_CALL_LAST_TRANSMIT_REQ, in_data);
  auto *drep_bytes = reinterpret_cast<unsigned8 *>(drep);
  if (c->call_status == rpc_s_ok) {
    unsigned32 cancel_st = rpc_s_ok;
    ClientCancelChecks(c, &cancel_st);
    if (Hdr(c)[RPC_C_CN_OFF_FLAGS] & RPC_C_CN_FLAGS_MAYBE) {
      // Nothing comes back; the element stays as the caller gave it.
    } else if (c->progress_flags & RPC_C_CALL_LAST_FRAG_RCVD) {
      ClearElt(out_data);
    } else if (send_st != rpc_s_ok && c->call_sm.cur_state != RPC_C_CLIENT_CALL_CALL_FAILED &&
               c->call_sm.cur_state != RPC_C_CLIENT_CALL_RESPONSE) {
      // The request never got out and no answer is coming: waiting would
      // wait for ever.
      ClearElt(out_data);
      c->call_status = send_st;
    } else {
      bool fault = false;
      unsigned32 rst = ReceivePiece(c, out_data, drep_bytes, &fault);
      if (fault || rst != c->call_status) {
        *st = rst;
        RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
        return;
      }
    }
  } else {
    ClearElt(out_data);
  }
  *st = c->call_status;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

namespace {

// rpc__cn_call_receive's work, the global mutex held.
void ReceiveLocked(rpc_cn_call_rep_p_t c, rpc_iovector_elt_t *data, unsigned32 *st) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x call receive...\n", Low32(c)));
  if (c->call_status == rpc_s_call_orphaned) {
    ClearElt(data);
    *st = rpc_s_call_orphaned;
    return;
  }
  if (c->progress_flags & RPC_C_CALL_LAST_FRAG_RCVD) {
    ClearElt(data);
    *st = rpc_s_ok;
    return;
  }
  bool fault = false;
  unsigned32 rst = ReceivePiece(c, data, nullptr, &fault);
  if (fault || rst != c->call_status) {
    *st = rst;
    return;
  }
  if (RPC_DBG(14, 1))
    rpc__printf("PACKET: call receive args.data_len->%d\n", data->data_len);
  ClientCancelChecks(c, &rst);
  *st = c->call_status;
}

}  // namespace

void rpc__cn_call_receive(rpc_call_rep_p_t call_r, rpc_iovector_elt_t *data, unsigned32 *st) {
  *st = rpc_s_coding_error;
  Trace("rpc__cn_call_receive");
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  ReceiveLocked(CN(call_r), data, st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

void rpc__cn_call_receive_first(rpc_cn_call_rep_p_t c, unsigned16 if_hint, rpc_iovector_elt_t *data,
                                unsigned32 *st) {
  *st = rpc_s_coding_error;
  Trace("rpc__cn_call_receive_first");
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  c->u.server.if_hint = if_hint;
  ReceiveLocked(c, data, st);
  if (*st == rpc_s_ok) c->progress_flags |= RPC_C_CALL_MGR_EXECUTED;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

// ---- End ----

void rpc__cn_call_end(rpc_call_rep_p_t *call_r, unsigned32 *st) {
  *st = rpc_s_coding_error;
  Trace("rpc__cn_call_end");
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__cn_call_end_locked(call_r, st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

void rpc__cn_call_end_locked(rpc_call_rep_p_t *call_r, unsigned32 *st) {
  rpc_cn_call_rep_p_t c = call_r ? CN(*call_r) : nullptr;
  if (!c) {
    *st = rpc_s_ok;
    return;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x call end\n", Low32(c)));
  (void)rpc__cn_call_eval(c, RPC_C_CALL_END, nullptr);
  rpc_cn_assoc_p_t assoc = c->assoc;
  *st = rpc_s_ok;
  if (assoc) {
    rpc__cn_assoc_pop_call(assoc, c);
    rpc__cn_assoc_dealloc(assoc, c, st);
  }
  if (!IsServer(c)) {
    if (c->u.client.fault_frag) {
      RPC_CN_FRAGBUF_RELEASE(c->u.client.fault_frag);
      c->u.client.fault_frag = nullptr;
    }
    if ((c->u.client.client_flags & RPC_C_CALL_REPOST_CANCEL) || c->u.client.pending_cancels != 0) {
      RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_end) call_rep->%x reposting cancel\n", Low32(c)));
      dce_pthread_cancel(dce_pthread_self());
    }
    rpc__cn_call_stop_cancel_timer(c);
  }
  for (unsigned16 i = 0; i < c->out_vector.num_elt && i < RPC_C_MAX_IOVEC_LEN; i++) {
    rpc_iovector_elt_t *elt = &c->out_vector.elt[i];
    if (i == 0) continue;  // the header buffer belongs to the record
    if (elt->buff_dealloc && elt->buff_addr) elt->buff_dealloc(elt->buff_addr);
    elt->buff_dealloc = nullptr;
    elt->buff_addr = nullptr;
  }
  if (c->trailer_buf) {
    rpc__cn_fragbuf_free_small(c->trailer_buf);
    c->trailer_buf = nullptr;
  }
  c->binding = nullptr;
  // A call the pools count as waiting on its peer leaves the count before
  // its record goes: they give up only calls whose records live.
  // A call given up that ends so keeps the give-up: its thread goes to the
  // call it was given up for (asking the pools says so).
  if (IsServer(c) && (c->common.cthread_flags & RPC_C_CALL_UNREADY)) {
    (void)rpc__cthread_given_up(&c->common);
    rpc__cthread_call_ready(&c->common);
  }
  // A recycled record names no host: what its request counted there, and
  // its reference, go back with it.
  rpc__cn_gather_call_freed(c);
  rpc__peer_release(&c->common.peer);
  rpc__list_element_free(&rpc_g_cn_call_list, c);
  *call_r = nullptr;
}

void rpc__cn_call_block_until_free(rpc_call_rep_p_t call_r, unsigned32 *st) {
  *st = rpc_s_coding_error;
  Trace("rpc__cn_call_block_until_free");
  rpc_cn_call_rep_p_t c = CN(call_r);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  *st = rpc_s_ok;
  bool maybe_server = IsServer(c) && (Hdr(c)[RPC_C_CN_OFF_FLAGS] & RPC_C_CN_FLAGS_MAYBE);
  // A call whose data cannot go out any more (orphaned, its connection
  // gone) only gives the buffers back.
  if (c->frag_bytes >= c->hdr_bytes && !maybe_server && c->assoc && c->call_status == rpc_s_ok)
    rpc__cn_transmit_buffers(c, st);
  rpc__cn_buffer_release_data(c);
  rpc__cn_buffer_reset(c);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

// ---- Faults ----

void rpc__cn_call_transmit_fault(rpc_call_rep_p_t call_r, rpc_iovector_p_t fault, unsigned32 *st) {
  *st = rpc_s_coding_error;
  Trace("rpc__cn_call_transmit_fault");
  rpc_cn_call_rep_p_t c = CN(call_r);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x call transmit fault...\n", Low32(c)));
  if (c->call_status == rpc_s_call_orphaned)
    *st = rpc_s_call_orphaned;
  else
    *st = rpc__cn_call_eval(c, RPC_C_CALL_FAULT, fault);
  // The stub hands its data over: what the call left untaken (all of it
  // for an orphan, a fault carrying the call's own failed status, or a
  // call already completed, which takes no fault) is released here.
  ReleaseCallerBuffers(fault);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

void rpc__cn_call_reject(rpc_cn_call_rep_p_t c, unsigned32 l_st) {
  Trace("rpc__cn_call_reject");
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x call rejected - reason = %x\n", Low32(c), l_st));
  // A call whose machine never took its first fragment has nothing to
  // answer on; one already completed (orphaned, or answered) has had its
  // answer.
  if (c->call_sm.cur_state == RPC_C_SERVER_CALL_CALL_COMPLETED) return;
  c->call_status = rpc__cn_call_cvt_to_nca_st(l_st);
  if (c->call_sm.cur_state == RPC_C_SERVER_CALL_INIT) return;
  (void)rpc__cn_call_eval(c, RPC_C_CALL_FAULT_DNE, nullptr);
}

void rpc__cn_call_receive_fault(rpc_call_rep_p_t call_r, rpc_iovector_elt_t *data, rpc_drep_p_t drep,
                                unsigned32 *st) {
  *st = rpc_s_coding_error;
  Trace("rpc__cn_call_receive_fault");
  rpc_cn_call_rep_p_t c = CN(call_r);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_cn_fragbuf_p_t fb = IsServer(c) ? nullptr : c->u.client.fault_frag;
  if (!IsServer(c)) c->u.client.fault_frag = nullptr;
  if (!fb) {
    ClearElt(data);
    *st = rpc_s_no_fault;
  } else {
    if (drep) PackDrep(c->assoc ? c->assoc->peer_drep : kLocalDrep, reinterpret_cast<unsigned8 *>(drep));
    EltFromFrag(data, fb);
    *st = rpc_s_ok;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

boolean32 rpc__cn_call_did_mgr_execute(rpc_call_rep_p_t call_r, unsigned32 *st) {
  *st = rpc_s_coding_error;
  Trace("rpc__cn_call_did_mgr_execute");
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  boolean32 ran = (CN(call_r)->progress_flags & RPC_C_CALL_MGR_EXECUTED) ? TRUE : FALSE;
  *st = rpc_s_ok;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return ran;
}

rpc_protocol_call_vector_t rpc_g_cn_call_epv = {
    rpc__cn_call_start,         rpc__cn_call_transmit,    rpc__cn_call_transceive,     rpc__cn_call_receive,
    rpc__cn_call_end,           rpc__cn_call_block_until_free, rpc__cn_call_transmit_fault, rpc__cn_call_alert,
    rpc__cn_call_receive_fault, rpc__cn_call_did_mgr_execute};
