// Association control blocks and the operations that post events to them.
// A block is made once with its receiver thread and condition variables
// and then recycled through a lookaside list of 16: while it waits there its
// receiver thread waits for the block's next connection. A released block
// the list does not keep is destroyed: its receiver is told to exit,
// cancelled and joined (or, when the receiver itself releases it, ends at
// its next cancellation point).
#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cncall.h"

#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include "rpc/cn/cnconn.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsendq.h"
#include "rpc/cominit.h"
#include "rpc/compeer.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"

rpc_list_desc_t rpc_g_cn_assoc_lookaside_list;
dce_pthread_cond_t rpc_g_cn_lookaside_cond;

unsigned32 rpc_g_cn_next_call_id;
unsigned32 rpc_g_cn_next_key_id;

namespace {

const char *Side(const rpc_cn_assoc_p_t assoc) {
  return (assoc->flags & RPC_C_CN_ASSOC_CLIENT) ? "CLIENT" : "SERVER";
}

}  // namespace

void rpc__cn_assoc_lists_init(void) {
  rpc__list_desc_init(&rpc_g_cn_assoc_lookaside_list, RPC_C_ASSOC_LOOKASIDE_MAX, sizeof(rpc_cn_assoc_t),
                      RPC_C_MEM_CN_ASSOC, rpc__cn_assoc_acb_create, rpc__cn_assoc_acb_free, &rpc_g_global_mutex,
                      &rpc_g_cn_lookaside_cond);
}

// ---- Control blocks ----

rpc_cn_assoc_p_t rpc__cn_assoc_acb_alloc(boolean32 wait, unsigned32 type, unsigned32 *status) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(rpc__list_element_alloc(&rpc_g_cn_assoc_lookaside_list, wait));
  if (!assoc) {
    *status = rpc_s_no_memory;
    return nullptr;
  }
  if (assoc->conn_flags & RPC_C_CN_ASSOC_NO_RCVR) {
    // A block without its receiver serves nothing: it goes, and only the
    // connection it was for fails.
    RPC_COND_DELETE(assoc->rcvr_cond);
    RPC_COND_DELETE(assoc->frag_cond);
    rpc__mem_free(assoc, RPC_C_MEM_CN_ASSOC);
    *status = rpc_s_cthread_create_failed;
    return nullptr;
  }
  assoc->remote_addr = nullptr;
  if (type == RPC_C_CN_ASSOC_CLIENT)
    rpc__cn_sm_init(rpc_g_cn_client_assoc_sm, rpc_g_cn_client_assoc_pred_tbl, rpc_g_cn_client_assoc_act_tbl,
                    &assoc->state);
  else
    rpc__cn_sm_init(rpc_g_cn_server_assoc_sm, rpc_g_cn_server_assoc_pred_tbl, rpc_g_cn_server_assoc_act_tbl,
                    &assoc->state);
  assoc->flags = static_cast<unsigned16>(assoc->flags | type);
  *status = rpc_s_ok;
  return assoc;
}

void rpc__cn_assoc_acb_create(pointer_t block) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(block);
  memset(assoc, 0, sizeof *assoc);
  assoc->socket = RPC_SOCKET_INVALID;
  RPC_COND_INIT(assoc->rcvr_cond);
  RPC_COND_INIT(assoc->frag_cond);
  rpc__cn_assoc_receiver_role(assoc);
  if (RPC_DBG(rpc_es_dbg_general, 2) && !RPC_DBG(rpc_es_dbg_general, 3))
    fprintf(stderr, "####### assoc->%x Created receiver thread \n",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(assoc)));
  if (dce_pthread_create(&assoc->rcvr_thread, rpc_g_default_pthread_attr, rpc__cn_network_receiver, assoc) != 0) {
    rpc__printf("(rpc__cn_assoc_acb_create) receiver thread could not be created\n");
    assoc->conn_flags |= RPC_C_CN_ASSOC_NO_RCVR;
  }
}

void rpc__cn_assoc_acb_free(pointer_t block) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(block);
  if (dce_pthread_equal(assoc->rcvr_thread, dce_pthread_self())) {
    // The receiver releases its own block: it ends at its next
    // cancellation point, after the block is gone.
    RPC_COND_DELETE(assoc->rcvr_cond);
    RPC_COND_DELETE(assoc->frag_cond);
    assoc->conn_flags |= RPC_C_CN_ASSOC_RCVR_EXIT;
    dce_pthread_cancel(assoc->rcvr_thread);
  } else {
    assoc->conn_flags |= RPC_C_CN_ASSOC_RCVR_EXIT;
    dce_pthread_cancel(assoc->rcvr_thread);
    int was = dce_pthread_setcancel(DCE_CANCEL_OFF);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    dce_pthread_join(assoc->rcvr_thread, nullptr);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    dce_pthread_setcancel(was);
    RPC_COND_DELETE(assoc->rcvr_cond);
    RPC_COND_DELETE(assoc->frag_cond);
  }
  dce_pthread_detach(&assoc->rcvr_thread);
  rpc__cn_sendq_free(assoc);
  rpc__peer_release(&assoc->peer);
  if (assoc->remote_addr) {
    unsigned32 st;
    rpc__naf_addr_free(&assoc->remote_addr, &st);
  }
}

namespace {

// Unlinks and releases every queued fragment; the dummy has no routine.
void ReleaseQueuedFrags(rpc_cn_assoc_p_t assoc) {
  auto *fb = static_cast<rpc_cn_fragbuf_p_t>(assoc->frags.first);
  while (fb) {
    auto *next = static_cast<rpc_cn_fragbuf_p_t>(fb->link.next);
    fb->link.next = nullptr;
    RPC_CN_FRAGBUF_RELEASE(fb);
    fb = next;
  }
  assoc->frags.first = nullptr;
  assoc->frags.last = nullptr;
  rpc__cn_assoc_took_bytes(assoc, assoc->queued_bytes);
}

}  // namespace

void rpc__cn_assoc_acb_dealloc(rpc_cn_assoc_p_t assoc) {
  if (assoc->ref_count == 0) rpc__fatal_error("(rpc__cn_assoc_acb_dealloc) reference count is 0", __FILE__, __LINE__);
  if (--assoc->ref_count > 0) return;
  assoc->endpoint = nullptr;
  assoc->frag_waiters = 0;
  ReleaseQueuedFrags(assoc);
  rpc__cn_assoc_syntax_free_all(assoc);
  rpc__cn_assoc_sec_free_all(assoc);
  memset(&assoc->security, 0, sizeof assoc->security);
  if (assoc->saved_request) {
    rpc__cn_fragbuf_free_large(assoc->saved_request);
    assoc->saved_request = nullptr;
  }
  if (assoc->call) {
    rpc__cn_sendq_call_gone(assoc, assoc->call);
    if (assoc->call->assoc == assoc) assoc->call->assoc = nullptr;
    assoc->call = nullptr;
  }
  assoc->conn_state = RPC_C_CN_CLOSED;
  assoc->status = rpc_s_ok;
  assoc->local_status = rpc_s_ok;
  assoc->grp_id.all = 0;
  assoc->flags = 0;
  assoc->next_context_id = 0;
  assoc->max_xmit_frag = 0;
  assoc->max_recv_frag = 0;
  assoc->active_calls = 0;
  assoc->shutdown_attempts = 0;
  assoc->rcvd_packet_eval = 0;
  assoc->conn_flags &= ~static_cast<unsigned32>(RPC_C_CN_ASSOC_RCVR_EXIT | RPC_C_CN_ASSOC_SEND_IN_PROGRESS |
                                                RPC_C_CN_ASSOC_RCVR_WAITING);
  if (assoc->remote_addr) {
    unsigned32 st;
    rpc__naf_addr_free(&assoc->remote_addr, &st);
  }
  rpc__peer_release(&assoc->peer);
  rpc__list_element_free(&rpc_g_cn_assoc_lookaside_list, assoc);
}

// ---- Posting ----

unsigned32 rpc__cn_assoc_post_event(rpc_cn_assoc_p_t assoc, unsigned8 event, pointer_t param) {
  RPC_DBG_PRINTF(13, 3,
                 ("STATE %s ASSOC: %x state->%u event->%u\n", Side(assoc),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(assoc)), assoc->state.cur_state, event));
  unsigned32 st = assoc->status;
  if (st == rpc_s_ok) {
    st = rpc__cn_sm_evaluate(event, param, assoc, &assoc->state);
    assoc->flags = static_cast<unsigned16>(assoc->flags & ~RPC_C_CN_ASSOC_SCANNED);
  }
  RPC_DBG_PRINTF(13, 3,
                 ("STATE %s ASSOC: %x new state->%u\n", Side(assoc),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(assoc)), assoc->state.cur_state));
  return st;
}

rpc_peer_p_t rpc__cn_assoc_host_of(rpc_socket_t sock) {
  rpc_addr_t peer_addr = {};
  socklen_t len = sizeof peer_addr.sa;
  if (getpeername(sock, reinterpret_cast<struct sockaddr *>(&peer_addr.sa), &len) != 0) return nullptr;
  peer_addr.rpc_protseq_id = RPC_C_PROTSEQ_ID_NCACN_IP_TCP;
  peer_addr.len = len < sizeof peer_addr.sa ? len : sizeof peer_addr.sa;
  return rpc__peer_find(&peer_addr);
}

rpc_cn_assoc_p_t rpc__cn_assoc_listen(rpc_socket_t newsock, unsigned_char_p_t endpoint, unsigned32 *status) {
  rpc_peer_p_t host = rpc__cn_assoc_host_of(newsock);
  rpc_cn_assoc_p_t assoc = rpc__cn_assoc_listen_from(newsock, endpoint, host, status);
  if (!assoc) rpc__peer_release(&host);
  return assoc;
}

rpc_cn_assoc_p_t rpc__cn_assoc_listen_from(rpc_socket_t newsock, unsigned_char_p_t endpoint,
                                           rpc_peer_p_t host, unsigned32 *status) {
  *status = rpc_s_coding_error;
  rpc_cn_assoc_p_t assoc = rpc__cn_assoc_acb_alloc(FALSE, RPC_C_CN_ASSOC_SERVER, status);
  if (!assoc) return nullptr;
  assoc->conn_state = RPC_C_CN_OPEN;
  assoc->socket = newsock;
  assoc->endpoint = endpoint;
  // The client's host, whose count of requests arriving and answers not
  // taken the connection's calls keep.
  rpc__peer_release(&assoc->peer);
  assoc->peer = host;
  if (assoc->rcvr_waiters)
    RPC_COND_SIGNAL(assoc->rcvr_cond);
  else if (RPC_DBG(rpc_es_dbg_general, 2) && !RPC_DBG(rpc_es_dbg_general, 3))
    fprintf(stderr, "####### assoc->%x We're not signalling here \n",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(assoc)));
  *status = rpc_s_ok;
  return assoc;
}

void rpc__cn_assoc_alloc(rpc_cn_assoc_p_t assoc, unsigned32 *status) {
  RPC_CN_STATS_INCR(alloced_assocs);
  assoc->ref_count++;
  *status = rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_ALLOCATE_REQ, nullptr);
}

void rpc__cn_assoc_dealloc(rpc_cn_assoc_p_t assoc, rpc_cn_call_rep_p_t call_rep, unsigned32 *status) {
  *status = rpc_s_ok;
  if (!assoc) return;
  RPC_CN_STATS_INCR(dealloced_assocs);
  assoc->status = rpc_s_ok;
  *status = rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_DEALLOCATE_REQ, call_rep);
  if (assoc->flags & RPC_C_CN_ASSOC_CLIENT) rpc__cn_assoc_grp_signal_freed(assoc->grp_id);
  if (assoc->call == call_rep || (!assoc->call && call_rep && !call_rep->assoc)) ReleaseQueuedFrags(assoc);
  rpc__cn_assoc_acb_dealloc(assoc);
}

void rpc__cn_assoc_abort(rpc_cn_assoc_p_t assoc, unsigned32 *status) {
  RPC_CN_STATS_INCR(aborted_assocs);
  assoc->status = rpc_s_ok;
  *status = rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_ABORT_REQ, nullptr);
}

void rpc__cn_assoc_post_error(rpc_cn_assoc_p_t assoc, unsigned32 st) {
  if (assoc->conn_state == RPC_C_CN_CLOSED || assoc->state.cur_state == 0) return;
  if (st != rpc_s_connection_closed) {
    unsigned32 close_st;
    rpc__cn_network_close_connect(assoc, &close_st);
  }
  assoc->status = rpc_s_ok;
  assoc->status = rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_NO_CONN_IND, reinterpret_cast<pointer_t>(
                                                                               static_cast<uintptr_t>(st)));
}

void rpc__cn_assoc_push_call(rpc_cn_assoc_p_t assoc, rpc_cn_call_rep_p_t call_r) {
  assoc->call = call_r;
  rpc__cn_assoc_grp_call_added(assoc->grp_id);
}

rpc_cn_call_rep_p_t rpc__cn_assoc_pop_call(rpc_cn_assoc_p_t assoc, rpc_cn_call_rep_p_t call_rep) {
  if (!assoc) return nullptr;
  rpc_cn_call_rep_p_t current = assoc->call;
  // A server association leaves its group when its connection goes, maybe
  // while its call still runs: that call then reaches the group through
  // its binding, which names the client's group, so that the group's last
  // call still runs the client's context handles down.
  rpc_cn_local_id_t grp_id = assoc->grp_id;
  if (!RPC_CN_LOCAL_ID_VALID(grp_id) && (assoc->flags & RPC_C_CN_ASSOC_SERVER) && call_rep && call_rep->binding)
    grp_id = reinterpret_cast<rpc_cn_binding_rep_p_t>(call_rep->binding)->grp_id;
  rpc__cn_assoc_grp_call_removed(grp_id);
  if (assoc->flags & RPC_C_CN_ASSOC_CLIENT) {
    assoc->status = rpc_s_ok;
    rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_CALLS_DONE, nullptr);
    assoc->idle_since_ms = rpc__cn_now_ms();
  }
  if (assoc->flags & RPC_C_CN_ASSOC_SERVER) rpc__cn_sendq_call_gone(assoc, call_rep);
  if (call_rep == assoc->call) assoc->call = nullptr;
  if (call_rep) call_rep->assoc = nullptr;
  if (assoc->flags & RPC_C_CN_ASSOC_SERVER) rpc__cn_conn_call_gone(assoc);
  return current;
}

unsigned32 rpc__cn_assoc_sm_protocol_error(pointer_t spc_struct, pointer_t) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(spc_struct);
  rpc__printf("(rpc__cn_assoc_sm_protocol_error) Illegal state transition detected in CN %s association state machine\n",
              (assoc->flags & RPC_C_CN_ASSOC_SERVER) ? "server" : "client");
  rpc__printf("(rpc__cn_assoc_sm_protocol_error) Current state: %d\n", assoc->state.cur_state);
  rpc__printf("(rpc__cn_assoc_sm_protocol_error) Current event: %d\n", assoc->state.cur_event);
  rpc__printf("(rpc__cn_assoc_sm_protocol_error) Assoc: %x\n",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(assoc)));
  if (!assoc->rcvd_packet_eval) rpc__fatal_error("(rpc__cn_assoc_sm_protocol_error)", "cnassoc", __LINE__);
  // A peer's packet must not end the process: only its connection goes.
  assoc->status = rpc_s_protocol_error;
  unsigned32 st;
  rpc__cn_network_close_connect(assoc, &st);
  return rpc_s_protocol_error;
}

unsigned32 rpc__cn_assoc_run_composite(const rpc_cn_assoc_composite_t *composite, pointer_t spc, pointer_t param) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(spc);
  RPC_DBG_PRINTF(0, 20, ("(%s %s)\n", Side(assoc), composite->name));
  unsigned32 st = rpc_s_ok;
  for (unsigned i = 0; i < RPC_C_CN_ASSOC_COMPOSITE_MAX && composite->steps[i]; i++) {
    st = composite->steps[i](spc, param);
    if (composite->stop_at_failure && assoc->status != rpc_s_ok) return assoc->status;
  }
  return st;
}

unsigned32 rpc__cn_assoc_local_error(rpc_cn_assoc_p_t assoc, unsigned32 st) {
  assoc->local_status = st;
  rpc_cn_sm_event_t event = {RPC_C_ASSOC_LOCAL_ERROR, nullptr};
  RPC_DBG_PRINTF(13, 3, ("STATE INSERT EVENT state %d event %d\n", assoc->state.cur_state, event.event_id));
  rpc__cn_sm_insert_event(&event, &assoc->state);
  return assoc->status;
}

void rpc__cn_assoc_queue_event(rpc_cn_assoc_p_t assoc, unsigned8 event_id, pointer_t param) {
  rpc_cn_sm_event_t event = {event_id, param};
  rpc__cn_sm_insert_event(&event, &assoc->state);
}

rpc_cn_fragbuf_p_t rpc__cn_assoc_pdu_buffer(unsigned32 *room) {
  rpc_cn_fragbuf_p_t fb = rpc__cn_fragbuf_alloc(rpc_g_cn_max_frag_size > RPC_C_CN_SMALL_FRAG_SIZE);
  if (fb) *room = rpc_g_cn_max_frag_size < fb->max_data_size ? rpc_g_cn_max_frag_size : fb->max_data_size;
  return fb;
}

boolean32 rpc__cn_assoc_peer_frag_sizes(const unsigned8 *pkt, unsigned32 *peer_recv, unsigned32 *peer_xmit) {
  *peer_recv = rpc__cn_get16(pkt + RPC_C_CN_OFF_MAX_RECV_FRAG);
  *peer_xmit = rpc__cn_get16(pkt + RPC_C_CN_OFF_MAX_XMIT_FRAG);
  if (*peer_recv == 0) *peer_recv = RPC_C_CN_MIN_RCV_BUFFERING;
  if (*peer_xmit == 0) *peer_xmit = RPC_C_CN_MIN_RCV_BUFFERING;
  return *peer_recv >= RPC_C_CN_MIN_RCV_BUFFERING && *peer_xmit >= RPC_C_CN_MIN_RCV_BUFFERING;
}

void rpc__cn_assoc_check_packet(rpc_cn_assoc_p_t assoc, rpc_cn_auth_epv_t *epv, rpc_cn_sec_context_t *sec,
                                const rpc_cn_pkt_view_t *view, unsigned8 *trailer, unsigned16 auth_len,
                                unsigned32 *st) {
  unsigned8 *pkt = view->pkt;
  unsigned32 len = view->frag_len;
  if (assoc->saved_request) {
    pkt = assoc->saved_request->data_p;
    len = assoc->saved_request->data_size;
  }
  const unsigned8 *value = trailer + RPC_C_CN_AUTH_TRL_SIZE;
  unsigned16 key_info = auth_len >= 8 ? rpc__cn_get16(value + 6) : 0;
  RPC_CN_AUTH_RECV_CHECK(epv, &assoc->security, sec, pkt, len, key_info, trailer, FALSE, st);
}

void rpc__cn_assoc_free_saved_request(rpc_cn_assoc_p_t assoc) {
  if (!assoc->saved_request) return;
  rpc__cn_fragbuf_free_large(assoc->saved_request);
  assoc->saved_request = nullptr;
}

unsigned32 rpc__cn_assoc_mark(rpc_cn_assoc_p_t assoc) {
  switch (assoc->state.cur_event) {
    case RPC_C_ASSOC_ABORT_REQ:
      assoc->status = rpc_s_connection_aborted;
      break;
    case RPC_C_ASSOC_NO_CONN_IND:
      assoc->status = rpc_s_connection_closed;
      break;
    case RPC_C_ASSOC_LOCAL_ERROR:
      assoc->status = assoc->local_status;
      break;
    default:
      break;
  }
  if (dce_pthread_equal(assoc->rcvr_thread, dce_pthread_self())) rpc__cn_assoc_queue_dummy_frag(assoc);
  return assoc->status;
}

namespace {
void TraceAction(rpc_cn_assoc_p_t assoc, const char *name) {
  RPC_DBG_PRINTF(0, 20, ("(%s %s)\n", Side(assoc), name));
}
}  // namespace

unsigned32 rpc__cn_assoc_add_to_grp_action_rtn(pointer_t spc, pointer_t) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(spc);
  TraceAction(assoc, "add_assoc_to_grp_action_rtn");
  rpc__cn_assoc_grp_add_assoc(assoc->grp_id, assoc);
  return assoc->status;
}

unsigned32 rpc__cn_assoc_rem_from_grp_action_rtn(pointer_t spc, pointer_t) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(spc);
  TraceAction(assoc, "rem_assoc_from_grp_action_rtn");
  rpc__cn_assoc_grp_rem_assoc(assoc->grp_id, assoc);
  return assoc->status;
}

unsigned32 rpc__cn_assoc_incr_active_action_rtn(pointer_t spc, pointer_t) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(spc);
  TraceAction(assoc, "incr_active_action_rtn");
  assoc->active_calls++;
  return assoc->status;
}

unsigned32 rpc__cn_assoc_decr_active_action_rtn(pointer_t spc, pointer_t) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(spc);
  TraceAction(assoc, "decr_active_action_rtn");
  if (assoc->active_calls > 0) assoc->active_calls--;
  return assoc->status;
}

void rpc__cn_assoc_end_deferred_call(rpc_cn_assoc_p_t assoc) {
  rpc_cn_call_rep_p_t call = assoc->deferred_end;
  if (!call) return;
  assoc->deferred_end = nullptr;
  rpc__cn_call_end_unrun(call);
}
