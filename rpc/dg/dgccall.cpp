/* Client calls: start (serialising on a binding not yet bound to a server
 * instance, reusing the binding's cached call), the common set-up, end
 * (final with its ack owed, or orphaned with its quit), retiring and
 * freeing, the control packets, cancel forwarding and the per-call timer
 * (retransmission, cancel resends and timeout, pings, broadcast expiry,
 * the call timeout, the delayed ack, uncaching, orphan quits).
 *
 * Calls made from a server binding (a manager calling its client back)
 * need the server call layer; until it exists such a start is refused. */
#include <string.h>

#include <atomic>

#include "rpc/comthctx.h"
#include "rpc/cominit.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgscall.h"
#include "rpc/epif.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/rpctimer.h"
#include "rpc/uuid.h"

namespace {

/* Scaled seconds a ping series may go unanswered, by communications
 * timeout 0..9 (10 waits for ever). */
const unsigned32 kPingWait[RPC_C_DG_INFINITE_COM_TIMEOUT] = {1, 2, 4, 8, 15, 30, 60, 120, 240, 480};

rpc_dg_ccall_p_t as_ccall(rpc_dg_call_p_t call) {
  return reinterpret_cast<rpc_dg_ccall_p_t>(call);
}

bool clock_reached(rpc_clock_t when) {
  return static_cast<signed32>(rpc__clock_stamp() - when) >= 0;
}

void xmit_hdr_only(rpc_dg_ccall_p_t ccall, unsigned32 ptype) {
  if (!ccall->c.sock_ref || !ccall->c.addr) return;
  rpc__dg_xmit_hdr_only_pkt(ccall->c.sock_ref->sock, ccall->c.addr, &ccall->c.xq.hdr, ptype);
}

/* Drops one reference of a locked call: freed at 0, else unlocked. */
void release(rpc_dg_ccall_p_t ccall) {
  rpc_dg_call_p_t c = &ccall->c;
  rpc__dg_call_release(&c);
}

/* The call leaves the call table and gives its activity back; idle. */
void go_idle(rpc_dg_ccall_p_t ccall) {
  if (!ccall->c.is_cbk) {
    rpc__dg_ccallt_remove(ccall);
    rpc__dg_cct_release(ccall);
  }
  rpc__dg_call_set_state(&ccall->c, rpc_e_dg_cs_idle);
}

void free_rtn(rpc_dg_call_p_t call) {
  rpc__dg_ccall_free(as_ccall(call));
}

/* Global mutex held. Waits while calls are in progress on a binding that
 * is not bound to a server instance (or for a broadcast). Cancels caught
 * while waiting are counted; a finite cancel timeout ends the wait. */
unsigned32 serialize(rpc_dg_binding_client_p_t h, bool broadcast, unsigned16 *cancels,
                     rpc_clock_t *cancel_timeout_time) {
  signed32 tmo = rpc__thread_cancel_timeout();
  bool has_deadline = false;
  bool timed_out = false;
  dce_timespec_t deadline = {};
  while (!timed_out && (!h->c.bound_server_instance || broadcast) && h->c.calls_in_progress > 0) {
    volatile bool cancelled = false;
    volatile int rc = 0;
    TRY
      if (has_deadline)
        rc = RPC_COND_TIMED_WAIT(rpc_g_global_cond, rpc_g_global_mutex, &deadline);
      else
        RPC_COND_WAIT(rpc_g_global_cond, rpc_g_global_mutex);
    CATCH(exc_e_cancel)
      cancelled = true;
    ENDTRY
    if (cancelled) {
      RPC_DBG_PRINTF(rpc_es_dbg_cancel, 5, ("(ccall_binding_serialize) cancel detected\n"));
      (*cancels)++;
      if (tmo == 0) {
        timed_out = true;
      } else if (tmo > 0 && !has_deadline) {
        RPC_DBG_PRINTF(rpc_es_dbg_cancel, 5, ("(ccall_binding_serialize) %d sec cancel timeout setup\n", (int)tmo));
        dce_timespec_t interval = {static_cast<unsigned32>(tmo), 0};
        dce_pthread_get_expiration_np(&interval, &deadline);
        has_deadline = true;
        *cancel_timeout_time = rpc__clock_stamp() + rpc__dg_scaled_seconds(static_cast<unsigned32>(tmo));
      }
    } else if (has_deadline && rc != 0) {
      timed_out = true;
    }
  }
  if (timed_out) {
    RPC_DBG_PRINTF(rpc_es_dbg_cancel, 5, ("(ccall_binding_serialize) cancel timeout\n"));
    return rpc_s_cancel_timeout;
  }
  return rpc_s_ok;
}

void repost_cancels(unsigned32 n) {
  if (n == 0) return;
  RPC_DBG_PRINTF(rpc_es_dbg_cancel, 5, ("(ccall_initial_cancel_setup) reposting cancels\n"));
  dce_pthread_cancel(dce_pthread_self());
}

/* The set-up a new and a reused call share (global mutex and call lock
 * held). */
void ccall_setup(rpc_dg_ccall_p_t ccall, rpc_if_rep_p_t ifspec, unsigned32 opnum, unsigned32 options,
                 unsigned32 *status) {
  rpc_dg_binding_client_p_t h = ccall->h;
  rpc_dg_xmitq_t *xq = &ccall->c.xq;
  xq->hdr.opnum = static_cast<unsigned16>(opnum);
  xq->base_flags = 0;
  xq->base_flags2 = 0;
  ccall->cbk_start = 0;
  ccall->response_info_updated = 0;
  ccall->reject_status = 0;
  ccall->cancel.next_time = 0;
  ccall->cancel.server_accepting = 1;
  ccall->cancel.cancel_pending = 0;
  ccall->cancel.cancel_cnt = 0;
  ccall->cancel.cancel_acked = 0;
  ccall->cancel.timeout_time = 0;
  ccall->quit.quack_rcvd = 0;
  ccall->ping.pinging = 0;
  ccall->ping.count = 0;
  if (h->c.timeout > RPC_C_DG_INFINITE_COM_TIMEOUT) RPC_FATAL("h->c.c.timeout <= rpc_c_binding_infinite_timeout");
  ccall->c.com_timeout_knob = h->c.timeout;
  ccall->timeout_time = h->c.call_timeout_time ? rpc__clock_stamp() + h->c.call_timeout_time : 0;
  if (options & rpc_c_call_brdcst) {
    xq->base_flags |= RPC_C_DG_PF_BROADCAST | RPC_C_DG_PF_IDEMPOTENT;
    h->c.bound_server_instance = 0;
  }
  if (options & rpc_c_call_idempotent) xq->base_flags |= RPC_C_DG_PF_IDEMPOTENT;
  if (options & rpc_c_call_maybe) xq->base_flags |= RPC_C_DG_PF_MAYBE | RPC_C_DG_PF_IDEMPOTENT;
  ccall->server_bound = h->c.bound_server_instance;
  /* A call knows the boot time its binding learnt from a server's answer,
   * or none: what an earlier call on the binding was told (by a server
   * asking who it is, perhaps one that has died since, or by anyone on the
   * server's host) is not the binding's, and a restarted server would
   * refuse every request naming it. */
  xq->hdr.server_boot = h->server_boot;
  if (!h->c.bound_server_instance && !h->c.addr_has_endpoint) {
    rpc__if_set_wk_endpoint(ifspec, &ccall->c.addr, status);
    if (*status != rpc_s_ok) rpc__if_set_wk_endpoint(ept_v3_0_c_ifspec, &ccall->c.addr, status);
    if (*status != rpc_s_ok) return;
  }
  unsigned32 seq;
  if (ccall->c.is_cbk) {
    /* A callback borrows its server call's activity: the next sequence
     * after that call's. */
    rpc_dg_scall_p_t scall = ccall->cbk_scall;
    seq = scall->c.high_seq + 1;
    scall->c.high_seq = seq;
  } else if (ccall->ccte) {
    seq = ccall->ccte->seq++;
  } else {
    /* An activity of its own: its first and only call. */
    seq = 0;
  }
  xq->hdr.seq = seq;
  ccall->c.high_seq = seq;
  *status = rpc_s_ok;
}

/* A call's activity of its own, kept in no table: a random one, which
 * no other peer can learn from calls made before it. */
void own_activity(rpc_dg_ccall_p_t ccall) {
  uuid_t *act = &ccall->c.xq.hdr.actuid;
  if (!uuid__create_random(act)) rpc__dg_cct_new_actid(act);
  ccall->c.actid_hash = rpc__dg_uuid_hash(act);
  ccall->c.xq.hdr.ahint = 0xFFFF;
}

/* A new call on the binding, locked, with the caller's reference; its
 * activity one kept for the binding's peer, or one of its own
 * (own_activity) with own, and for a server's question to its client.
 * Null with a status when it cannot be set up (rpc_s_no_memory: no memory
 * for its timer). */
rpc_dg_ccall_p_t ccall_alloc(rpc_dg_binding_client_p_t h, rpc_dg_scall_p_t scall, rpc_if_rep_p_t ifspec,
                             unsigned32 opnum, unsigned32 options, unsigned32 *status, bool own = false) {
  rpc_dg_sock_pool_elt_p_t sp = nullptr;
  if (scall) {
    /* A callback goes out through the socket its server call came in on. */
    sp = scall->c.sock_ref;
    rpc__dg_network_sock_reference(sp);
  } else {
    sp = rpc__dg_network_client_sock(h->c.rpc_addr->rpc_protseq_id);
  }
  if (!sp) {
    *status = rpc_s_cant_create_socket;
    return nullptr;
  }
  auto *ccall = static_cast<rpc_dg_ccall_p_t>(rpc__mem_alloc(sizeof(rpc_dg_ccall_t), RPC_C_MEM_DG_CCALL));
  memset(ccall, 0, sizeof *ccall);
  rpc__dg_call_init(&ccall->c);
  ccall->c.free_rtn = free_rtn;
  RPC_DG_CALL_LOCK(&ccall->c);
  ccall->c.refcnt = 1;
  ccall->c.sock_ref = sp;
  if (scall) {
    ccall->c.is_cbk = 1;
    ccall->c.xq.hdr.actuid = scall->c.xq.hdr.actuid;
    ccall->c.actid_hash = scall->c.actid_hash;
    ccall->c.rq.window_size = scall->c.rq.window_size;
    ccall->cbk_scall = scall;
    rpc__dg_call_reference(&scall->c);
    scall->cbk_ccall = ccall;
    rpc__dg_call_reference(&ccall->c);
  } else {
    if (own || (h->flags & RPC_C_DG_BH_IS_WAY_BINDING))
      own_activity(ccall);
    else
      rpc__dg_cct_get(h->c.auth_info, ccall, h->c.rpc_addr);
    ccall->c.rq.window_size = sp->rcvbuf < 24576 ? 8 : 16;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                 ("(rpc__dg_call_start) rcvbuf %lu, ws %lu\n", (unsigned long)sp->rcvbuf,
                  (unsigned long)ccall->c.rq.window_size));
  ccall->c.c.flags &= ~RPC_C_CALL_IS_SERVER;
  unsigned32 st;
  rpc__naf_addr_copy(h->c.rpc_addr, &ccall->c.addr, &st);
  rpc_dg_pkt_hdr_t *hdr = &ccall->c.xq.hdr;
  hdr->object = h->c.obj;
  hdr->if_id = ifspec->id;
  hdr->if_vers = ifspec->vers;
  hdr->ihint = 0xFFFF;
  hdr->ptype = RPC_C_DG_PT_REQUEST;
  hdr->flags2 = 0;
  hdr->ahint = 0xFFFF;
  ccall->h = h;
  ccall->server_bound = 0;
  ccall->fault_rqe = nullptr;
  unsigned32 size = 0;
  rpc__naf_inq_max_tsdu(h->c.rpc_addr->rpc_protseq_id, &size, &st);
  if (st == rpc_s_ok && size) ccall->c.xq.max_rcv_tsdu = size;
  if (!(options & rpc_c_call_brdcst)) {
    rpc__naf_inq_max_path_tpdu(ccall->c.addr, &size, &st);
    if (st == rpc_s_ok && size) ccall->c.xq.max_snd_tsdu = size;
  }
  ccall_setup(ccall, ifspec, opnum, options, status);
  /* Without its timer a call would never send again, time out or go: one
   * no memory can be had for fails at once. */
  if (*status == rpc_s_ok) {
    rpc__dg_call_reference(&ccall->c); /* the timer's */
    if (rpc__timer_set(&ccall->c.timer, rpc__dg_ccall_timer, ccall, rpc__dg_scaled_seconds(1))) return ccall;
    *status = rpc_s_no_memory;
  }
  if (scall) {
    /* the pair goes again */
    scall->cbk_ccall = nullptr;
    scall->c.refcnt--;
    ccall->cbk_scall = nullptr;
  } else {
    rpc__dg_cct_release(ccall);
  }
  ccall->c.refcnt = 0;
  rpc__dg_ccall_free(ccall);
  return nullptr;
}

/* Takes the binding's cached call for a new call (its cache reference
 * becomes the caller's), locked. Null with a status when the set-up
 * fails. */
rpc_dg_ccall_p_t ccall_reinit(rpc_dg_binding_client_p_t h, rpc_if_rep_p_t ifspec, unsigned32 opnum,
                              unsigned32 options, bool *was_idle, unsigned32 *status) {
  rpc_dg_ccall_p_t ccall = h->ccall;
  h->ccall = nullptr;
  RPC_DG_CALL_LOCK(&ccall->c);
  ccall->c.last_rcv_timestamp = 0;
  ccall->c.start_time = rpc__clock_stamp();
  ccall->c.status = rpc_s_ok;
  rpc__dg_xmitq_free(&ccall->c.xq, &ccall->c);
  if (ccall->c.xq.part_xqe) {
    rpc__dg_pkt_free_xqe(ccall->c.xq.part_xqe, &ccall->c);
    ccall->c.xq.part_xqe = nullptr;
  }
  rpc__dg_xmitq_reinit(&ccall->c.xq);
  rpc__dg_recvq_free(&ccall->c.rq);
  rpc__dg_recvq_init(&ccall->c.rq);
  if (!ccall->c.is_cbk) ccall->c.rq.window_size = ccall->c.sock_ref->rcvbuf < 24576 ? 8 : 16;
  *was_idle = ccall->c.state == rpc_e_dg_cs_idle;
  if (ccall->c.state != rpc_e_dg_cs_final) {
    if (ccall->c.state != rpc_e_dg_cs_idle) RPC_FATAL("ccall->c.state == rpc_e_dg_cs_idle");
    if (!ccall->c.is_cbk) rpc__dg_cct_get(h->c.auth_info, ccall, h->c.rpc_addr);
  }
  rpc__dg_call_set_state(&ccall->c, rpc_e_dg_cs_init);
  rpc_dg_pkt_hdr_t *hdr = &ccall->c.xq.hdr;
  if (memcmp(&hdr->if_id, &ifspec->id, sizeof hdr->if_id) != 0 || hdr->if_vers != ifspec->vers) {
    hdr->if_id = ifspec->id;
    hdr->if_vers = ifspec->vers;
    hdr->ihint = 0xFFFF;
  }
  ccall_setup(ccall, ifspec, opnum, options, status);
  return ccall;
}

/* The binding lets go of its cached call: the call forgets the binding
 * (which may go away) and drops the cache's reference. The global mutex
 * is taken here (it may be held already): a binding is freed without it,
 * and the call's timer may be uncaching the call at the same moment. */
void release_cached_ccall(struct rpc_dg_ccall_t **ccallp) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_dg_ccall_p_t ccall = *ccallp;
  *ccallp = nullptr;
  if (!ccall) {
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return;
  }
  RPC_DG_CALL_LOCK(&ccall->c);
  ccall->h = nullptr;
  if (ccall->c.refcnt == 0) RPC_FATAL("(*(&h->ccall))->c.refcnt > 0");
  release(ccall);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

/* A cancel caught on the stub's thread while the call waits (call
 * locked): forwarded to the server. */
void local_cancel(rpc_dg_call_p_t call) {
  rpc_dg_ccall_p_t ccall = as_ccall(call);
  ccall->cancel.cancel_cnt++;
  rpc__dg_ccall_setup_cancel_tmo(ccall);
  RPC_DBG_PRINTF(rpc_es_dbg_cancel, 10,
                 ("(rpc__dg_call_local_cancel) ccall fwd [%s]\n", rpc__dg_act_seq_string(&call->xq.hdr)));
  rpc__dg_ccall_xmit_cancel_quit(ccall, ccall->cancel.cancel_cnt);
}

/* ---- Timer steps (global mutex and call lock held) ---- */

void cancel_timer(rpc_dg_ccall_p_t ccall) {
  if (ccall->cancel.cancel_cnt == 0 || ccall->c.status != rpc_s_ok) return;
  if (ccall->cancel.timeout_time == 0 || !clock_reached(ccall->cancel.timeout_time)) {
    if (ccall->cancel.cancel_acked < ccall->cancel.cancel_cnt && ccall->cancel.server_accepting &&
        clock_reached(ccall->cancel.next_time)) {
      RPC_DBG_PRINTF(rpc_es_dbg_cancel, 10,
                     ("(ccall_cancel_timer) Sending cancel id: %d [%s]\n", (int)ccall->cancel.cancel_cnt,
                      rpc__dg_act_seq_string(&ccall->c.xq.hdr)));
      rpc__dg_ccall_xmit_cancel_quit(ccall, ccall->cancel.cancel_cnt);
    }
    return;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("(ccall_cancel_timer) cancel timeout [%s]\n", rpc__dg_act_seq_string(&ccall->c.xq.hdr)));
  ccall->cancel.server_accepting = 0;
  ccall->cancel.cancel_pending = 1;
  rpc__dg_call_signal_failure(&ccall->c, rpc_s_cancel_timeout);
}

void timeout_timer(rpc_dg_ccall_p_t ccall) {
  if (ccall->timeout_time == 0 || !clock_reached(ccall->timeout_time)) return;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(ccall_timeout_timer) call timeout\n"));
  rpc__dg_call_signal_failure(&ccall->c, rpc_s_call_timeout);
}

void recv_state_timer(rpc_dg_ccall_p_t ccall) {
  rpc_dg_call_p_t c = &ccall->c;
  if (c->status != rpc_s_ok || c->rq.all_pkts_recvd) return;
  cancel_timer(ccall);
  if (c->status != rpc_s_ok) return;
  if (c->xq.base_flags & RPC_C_DG_PF_BROADCAST) {
    if (rpc__clock_aged(c->start_time, rpc__dg_scaled_seconds(RPC_C_DG_BROADCAST_WAIT))) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("(recv_state_timer) Call expiration time reached [%s]\n", rpc__dg_act_seq_string(&c->xq.hdr)));
      rpc__dg_call_signal_failure(c, rpc_s_comm_failure);
    }
    return;
  }
  if (!ccall->ping.pinging) {
    if (!clock_reached(ccall->ping.next_time)) return;
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                   ("(recv_state_timer) Starting to ping (rq->next_fragnum=%u) [%s]\n", (unsigned)c->rq.next_fragnum,
                    rpc__dg_act_seq_string(&c->xq.hdr)));
    if (rpc__dg_xmitq_awaiting_ack_tmo(&c->xq, c->com_timeout_knob)) {
      rpc__dg_call_signal_failure(c, rpc_s_comm_failure);
      return;
    }
    ccall->ping.pinging = 1;
    ccall->ping.count = 0;
    ccall->ping.start_time = rpc__clock_stamp();
    rpc__dg_ccall_xmit_ping(ccall);
    return;
  }
  if (c->com_timeout_knob < RPC_C_DG_INFINITE_COM_TIMEOUT &&
      rpc__clock_aged(ccall->ping.start_time, rpc__dg_scaled_seconds(kPingWait[c->com_timeout_knob]))) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(recv_state_timer) Ping timeout [%s]\n", rpc__dg_act_seq_string(&c->xq.hdr)));
    rpc__dg_call_signal_failure(c, rpc_s_comm_failure);
    return;
  }
  if (!clock_reached(ccall->ping.next_time)) return;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(recv_state_timer) Re-pinging (rq->next_fragnum=%u) [%s]\n", (unsigned)c->rq.next_fragnum,
                  rpc__dg_act_seq_string(&c->xq.hdr)));
  rpc__dg_ccall_xmit_ping(ccall);
}

void orphan_timer(rpc_dg_ccall_p_t ccall) {
  rpc_dg_call_p_t c = &ccall->c;
  if (!rpc__clock_aged(c->state_timestamp, rpc__dg_scaled_seconds(RPC_C_DG_ORPHAN_WAIT))) {
    if (!clock_reached(ccall->quit.next_time)) return;
    RPC_DBG_PRINTF(rpc_es_dbg_cancel, 10,
                   ("(ccall_orphan_timer) Resending orphan quit [%s]\n", rpc__dg_act_seq_string(&c->xq.hdr)));
    rpc__dg_ccall_xmit_orphan_quit(ccall);
    ccall->quit.next_time = rpc__clock_stamp() + rpc__dg_scaled_seconds(1);
    return;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("rpc__dg_ccall_timer) Orphan timeout\n"));
  ccall->quit.quack_rcvd = 1;
  rpc__dg_call_signal_failure(c, rpc_s_comm_failure);
  rpc__dg_call_signal(c);
}

/* The call is over: the server call that ran its callbacks goes with it
 * (global mutex and the call held; the call is the outer lock). */
void take_apart_cbk(rpc_dg_ccall_p_t ccall) {
  rpc_dg_scall_p_t scall = ccall->cbk_scall;
  if (scall->cbk_ccall != ccall) RPC_FATAL("scall->cbk_ccall == ccall");
  ccall->cbk_start = 0;
  RPC_DG_CALL_LOCK(&scall->c);
  rpc__dg_scall_release_binding(scall);
  scall->c.stop_timer = 1;
  if (RPC_DG_SEQ_IS_LT(ccall->c.high_seq, scall->c.xq.hdr.seq)) ccall->c.high_seq = scall->c.xq.hdr.seq;
  scall->cbk_ccall = nullptr;
  if (ccall->c.refcnt < 2) RPC_FATAL("(&ccall->c)->refcnt > 1");
  ccall->c.refcnt--; /* the server call's */
  ccall->cbk_scall = nullptr;
  rpc_dg_call_p_t sc = &scall->c;
  rpc__dg_call_release(&sc); /* ours on it */
}

/* Is the record a client call of this layer (the common call's tests use
 * bare records)? */
bool is_ccall(rpc_dg_call_p_t call) {
  return RPC_DG_CALL_IS_CLIENT(call) && call->free_rtn == free_rtn;
}

boolean32 callback_waiting(rpc_dg_call_p_t call) {
  return is_ccall(call) && as_ccall(call)->cbk_start;
}

/* The server's callback runs on the thread that waits in the call: the
 * callback server call is marked held by an executor for it, and
 * general cancelability is off meanwhile. */
void run_callback(rpc_dg_call_p_t call) {
  rpc_dg_ccall_p_t ccall = as_ccall(call);
  ccall->cbk_start = 0;
  rpc_dg_scall_p_t scall = ccall->cbk_scall;
  if (!scall) RPC_FATAL("ccall->cbk_scall != NULL");
  RPC_DG_CALL_LOCK(&scall->c);
  if (scall->c.refcnt >= 255) RPC_FATAL("(&ccall->cbk_scall->c)->refcnt < 255");
  scall->c.refcnt++; /* the executor's */
  scall->flags |= RPC_C_DG_SCALL_HELD_BY_EXECUTOR;
  /* Cancels posted to the callback reach this thread. */
  scall->c.c.executor_thread = dce_pthread_self();
  RPC_DG_CALL_UNLOCK(call);
  int old = dce_pthread_setcancel(DCE_CANCEL_OFF);
  rpc__dg_execute_call(scall, false);
  dce_pthread_setcancel(old);
  RPC_DG_CALL_LOCK(call);
}

boolean32 cbk_scall_local_cancel(rpc_dg_call_p_t call) {
  rpc_dg_scall_p_t scall = reinterpret_cast<rpc_dg_scall_p_t>(call);
  rpc_dg_ccall_p_t ccall = scall->cbk_ccall;
  if (!ccall || call->c.queued_cancels != 0) return false;
  /* The client call is the outer lock of the pair: only tried. */
  if (RPC_MUTEX_TRY_LOCK(ccall->c.c.m) != 1) {
    RPC_DBG_PRINTF(rpc_es_dbg_cancel, 3,
                   ("(rpc__dg_call_local_cancel) cbk_scall can't get ccall lock [%s]\n",
                    rpc__dg_act_seq_string(&call->xq.hdr)));
    dce_pthread_cancel(dce_pthread_self());
    return true;
  }
  ccall->cancel.cancel_cnt++;
  rpc__dg_ccall_setup_cancel_tmo(ccall);
  RPC_DBG_PRINTF(rpc_es_dbg_cancel, 10,
                 ("(rpc__dg_call_local_cancel) cbk_scall ccall fwd [%s]\n", rpc__dg_act_seq_string(&call->xq.hdr)));
  rpc__dg_ccall_xmit_cancel_quit(ccall, ccall->cancel.cancel_cnt);
  RPC_DG_CALL_UNLOCK(&ccall->c);
  return true;
}

/* The end of a call (global mutex and the call locked; the caller's
 * reference goes, the call unlocked or freed): final with its ack owed
 * when its answer came whole, else idle, after an orphan quit when the
 * answer did not come. A thread waiting in the call (waited) waits for
 * the quit's acknowledgement and gets back the cancels it owes; a call no
 * thread waits in does neither: its quit counts as answered, and a cancel
 * its server claims pending is nothing to the thread that ends it. */
void end_call(rpc_dg_ccall_p_t ccall, bool waited) {
  rpc_dg_call_p_t c = &ccall->c;
  rpc__dg_pkt_cancel_reservation(c);
  if (!c->is_cbk && ccall->cbk_scall) take_apart_cbk(ccall);
  if (!c->is_cbk && ccall->ccte && RPC_DG_SEQ_IS_LT(c->xq.hdr.seq, c->high_seq))
    ccall->ccte->seq = c->high_seq + 1;
  rpc_dg_binding_client_p_t h = ccall->h;
  if (h) {
    if (h->c.calls_in_progress == 0) RPC_FATAL("(&h->c.c)->calls_in_progress > 0");
    h->c.calls_in_progress--;
    /* Callers serialised behind this call learn that it is over, bound
     * or not: else a call that failed before its first answer would leave
     * them asleep for good. */
    RPC_COND_BROADCAST(rpc_g_global_cond);
  }
  if (ccall->fault_rqe) {
    rpc__dg_pkt_free_rqe(ccall->fault_rqe, c);
    ccall->fault_rqe = nullptr;
  }
  if (waited && (ccall->cancel.cancel_pending || ccall->cancel.cancel_acked < ccall->cancel.cancel_cnt)) {
    RPC_DBG_PRINTF(rpc_es_dbg_cancel, 5, ("(rpc__dg_call_end) reposting cancel\n"));
    dce_pthread_cancel(dce_pthread_self());
  }
  if (c->status == rpc_s_ok && c->rq.all_pkts_recvd &&
      (!(c->xq.base_flags & RPC_C_DG_PF_IDEMPOTENT) || c->rq.recving_frags)) {
    rpc__dg_call_set_state(c, rpc_e_dg_cs_final);
  } else {
    if (!c->rq.all_pkts_recvd) {
      ccall->quit.next_time = rpc__clock_stamp() + rpc__dg_scaled_seconds(1);
      rpc__dg_call_set_state(c, rpc_e_dg_cs_orphan);
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_call_end) Sending orphan quit\n"));
      rpc__dg_ccall_xmit_orphan_quit(ccall);
      if (waited) {
        RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
        int old = dce_pthread_setcancel(DCE_CANCEL_OFF);
        while (!ccall->quit.quack_rcvd) RPC_COND_WAIT(c->cv, c->c.m);
        dce_pthread_setcancel(old);
        RPC_DG_CALL_UNLOCK(c);
        RPC_MUTEX_LOCK(rpc_g_global_mutex);
        RPC_DG_CALL_LOCK(c);
        if (ccall->cancel.cancel_cnt != 0) dce_pthread_cancel(dce_pthread_self());
      }
    }
    go_idle(ccall);
  }
  /* A call no thread waits in is never used again: its binding does not
   * keep it, and its timer frees it at its next tick. */
  h = ccall->h;
  if (waited && h && !h->ccall) {
    h->ccall = ccall;
    rpc__dg_call_reference(c);
  } else {
    c->stop_timer = 1;
    if (c->state != rpc_e_dg_cs_idle) {
      if (c->state == rpc_e_dg_cs_final) rpc__dg_ccall_xmit_ack(ccall);
      go_idle(ccall);
    }
    /* Its routine has read the answer, and nothing is sent again: the
     * packets go now, not at the timer's next tick (a crowd's questions
     * answered quickly would hold two each till then). */
    if (!waited) {
      rpc__dg_recvq_free(&c->rq);
      rpc__dg_xmitq_free(&c->xq, c);
    }
  }
  if (c->refcnt == 0) RPC_FATAL("(*(&ccall))->c.refcnt > 0");
  release(ccall);
}

/* ---- Calls no thread waits in ----
 * Each signal to such a call puts it, once, on the list of calls to look
 * at; whoever next runs rpc__dg_ccall_run_done (no lock held) takes it
 * off and, when the call is over, runs its routine. The list's mutex is a
 * leaf: a signal comes with the call's lock held, and the global mutex or
 * the packet pool's perhaps. */
struct UnwaitedCalls {
  UnwaitedCalls() { RPC_MUTEX_INIT(mutex); }
  dce_pthread_mutex_t mutex = nullptr;
  rpc_dg_ccall_p_t head = nullptr, tail = nullptr;
  /* Calls on the list: read without the mutex, so that looking at an
   * empty list costs nothing. */
  std::atomic<unsigned32> count{0};
};

UnwaitedCalls &unwaited_calls() {
  static UnwaitedCalls calls;
  return calls;
}

/* A signal to a call no thread waits in (the call locked): what a thread
 * waiting in the call would do once woken, it does at once (sends the
 * blast queued for it: its request again, after a nocall or the timer's
 * retransmission), and the call is listed to be looked at. */
void unwaited_signalled(rpc_dg_call_p_t call) {
  if (call->status == rpc_s_ok && call->xq.blast_size > 0) rpc__dg_call_xmit(call, false);
  rpc_dg_ccall_p_t ccall = as_ccall(call);
  if (ccall->unwaited.listed) return;
  ccall->unwaited.listed = 1;
  ccall->unwaited.next = nullptr;
  UnwaitedCalls &u = unwaited_calls();
  RPC_MUTEX_LOCK(u.mutex);
  if (u.tail)
    u.tail->unwaited.next = ccall;
  else
    u.head = ccall;
  u.tail = ccall;
  u.count.fetch_add(1, std::memory_order_release);
  RPC_MUTEX_UNLOCK(u.mutex);
}

rpc_dg_ccall_p_t unwaited_take() {
  UnwaitedCalls &u = unwaited_calls();
  RPC_MUTEX_LOCK(u.mutex);
  rpc_dg_ccall_p_t ccall = u.head;
  if (ccall) {
    u.head = ccall->unwaited.next;
    if (!u.head) u.tail = nullptr;
    ccall->unwaited.next = nullptr;
    u.count.fetch_sub(1, std::memory_order_relaxed);
  }
  RPC_MUTEX_UNLOCK(u.mutex);
  return ccall;
}

}  // namespace

void rpc__dg_ccall_install(void) {
  rpc_g_dg_ccall_local_cancel = local_cancel;
  rpc_g_dg_callback_waiting = callback_waiting;
  rpc_g_dg_run_callback = run_callback;
  rpc_g_dg_cbk_scall_local_cancel = cbk_scall_local_cancel;
  rpc_g_dg_release_cached_ccall = release_cached_ccall;
}

rpc_call_rep_p_t rpc__dg_call_start(rpc_binding_rep_p_t binding, unsigned32 options, rpc_if_rep_p_t ifspec,
                                    unsigned32 opnum, rpc_transfer_syntax_p_t *, unsigned32 *status) {
  rpc_dg_scall_p_t scall = nullptr;
  rpc_dg_binding_client_p_t h;
  if (binding->is_server) {
    /* A manager calls its client back: through a client binding to the
     * caller's address, on the server call's activity and socket. */
    rpc_dg_binding_server_p_t shand = reinterpret_cast<rpc_dg_binding_server_p_t>(binding);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    scall = shand->scall;
    h = scall ? rpc__dg_binding_srvr_to_client(shand, status) : nullptr;
    if (h) {
      h->c.bound_server_instance = 1;
      h->c.addr_has_endpoint = 1;
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    if (!scall) {
      *status = rpc_s_call_orphaned;
      return nullptr;
    }
    if (!h) return nullptr;
  } else {
    h = reinterpret_cast<rpc_dg_binding_client_p_t>(binding);
  }
  if (!h->c.rpc_addr) {
    *status = rpc_s_invalid_binding;
    return nullptr;
  }
  RPC_DG_STATS_INCR(calls_sent);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  bool broadcast = (options & rpc_c_call_brdcst) != 0;
  unsigned16 cancels = 0;
  rpc_clock_t cancel_timeout_time = 0;
  if ((!h->c.bound_server_instance || broadcast) && h->c.calls_in_progress > 0) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 5, ("(rpc__dg_call_start) serializing call...\n"));
    *status = serialize(h, broadcast, &cancels, &cancel_timeout_time);
    if (*status != rpc_s_ok) {
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      repost_cancels(cancels);
      return nullptr;
    }
  }
  if (rpc_dg_ccall_p_t cached = h->ccall) {
    bool usable = !(cached->c.sock_ref->flags & RPC_C_DG_SOCK_IS_DISABLED);
    if (usable) {
      if (!h->c.auth_info)
        usable = cached->c.key_info == nullptr;
      else
        usable = cached->ccte && cached->ccte->auth_info == h->c.auth_info;
    }
    if (!usable) release_cached_ccall(&h->ccall);
  }
  rpc_dg_ccall_p_t ccall;
  if (scall) RPC_DG_CALL_LOCK(&scall->c);
  auto fail = [&]() -> rpc_call_rep_p_t {
    if (scall) RPC_DG_CALL_UNLOCK(&scall->c);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    repost_cancels(cancels);
    return nullptr;
  };
  if (scall && scall->c.state == rpc_e_dg_cs_orphan) {
    *status = rpc_s_call_orphaned;
    return fail();
  }
  if (scall && scall->cbk_ccall && scall->cbk_ccall != h->ccall) {
    /* The server call's callback is under way already: one manager
     * thread makes one call at a time. */
    *status = rpc_s_coding_error;
    return fail();
  }
  if (!h->ccall) {
    ccall = ccall_alloc(h, scall, ifspec, opnum, options, status);
    if (!ccall) return fail();
    /* A callback is found through its server call, never by its
     * activity: the activity is its client's, whose own call may live in
     * this process too. */
    if (!scall) rpc__dg_ccallt_insert(ccall);
  } else {
    bool was_idle = false;
    ccall = ccall_reinit(h, ifspec, opnum, options, &was_idle, status);
    if (was_idle && !scall) rpc__dg_ccallt_insert(ccall);
    if (*status != rpc_s_ok) {
      /* Back to idle and the caller's reference goes: the call is no
       * one's now but its timer's, which lets it go. */
      go_idle(ccall);
      ccall->c.stop_timer = 1;
      release(ccall);
      return fail();
    }
  }
  if (h->c.calls_in_progress == 255) RPC_FATAL("(&h->c.c)->calls_in_progress > 0");
  h->c.calls_in_progress++;
  ccall->cancel.cancel_cnt = cancels;
  ccall->cancel.timeout_time = cancel_timeout_time;
  rpc__dg_pkt_make_reservation(&ccall->c, true);
  RPC_DG_CALL_UNLOCK(&ccall->c);
  if (scall) RPC_DG_CALL_UNLOCK(&scall->c);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  if (!ccall->c.is_cbk && ccall->c.key_info && ccall->c.auth_epv && ccall->c.auth_epv->pre_call) {
    unsigned32 st = rpc_s_ok;
    ccall->c.auth_epv->pre_call(ccall->c.key_info, &h->c, &st);
    if (st != rpc_s_ok) {
      RPC_DG_CALL_LOCK(&ccall->c);
      rpc__dg_call_signal_failure(&ccall->c, st);
      RPC_DG_CALL_UNLOCK(&ccall->c);
    }
  }
  *status = rpc_s_ok;
  return &ccall->c.c;
}

void rpc__dg_call_end(rpc_call_rep_p_t *handle, unsigned32 *status) {
  rpc_dg_ccall_p_t ccall = reinterpret_cast<rpc_dg_ccall_p_t>(*handle);
  *status = rpc_s_ok;
  *handle = nullptr;
  if (!RPC_DG_CALL_IS_CLIENT(&ccall->c)) RPC_FATAL("RPC_DG_CALL_IS_CLIENT(&ccall->c)");
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_dg_call_p_t c = &ccall->c;
  if (c->is_cbk && ccall->cbk_scall) {
    /* The server call is the outer lock of a callback pair. */
    rpc_dg_scall_p_t scall = ccall->cbk_scall;
    RPC_DG_CALL_LOCK(&scall->c);
    RPC_DG_CALL_LOCK(c);
    if (ccall->response_info_updated) scall->c.high_seq = c->high_seq;
    RPC_DG_CALL_UNLOCK(&scall->c);
  } else {
    RPC_DG_CALL_LOCK(c);
  }
  end_call(ccall, true);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

rpc_dg_ccall_p_t rpc__dg_ccall_begin_unwaited(rpc_dg_binding_client_p_t h, rpc_if_rep_p_t ifspec, unsigned32 opnum,
                                              unsigned32 options, rpc_iovector_p_t request,
                                              rpc_dg_ccall_done_fn_t done, pointer_t arg, unsigned32 *status) {
  if (!h->c.rpc_addr || h->ccall || h->c.calls_in_progress > 0) {
    *status = rpc_s_invalid_binding;
    return nullptr;
  }
  RPC_DG_STATS_INCR(calls_sent);
  rpc_dg_ccall_p_t ccall = ccall_alloc(h, nullptr, ifspec, opnum, options, status, true);
  if (!ccall) return nullptr;
  rpc__dg_ccallt_insert(ccall);
  rpc_dg_call_p_t c = &ccall->c;
  /* No thread may wait here for a packet to be free to receive into. */
  rpc__dg_pkt_make_reservation(c, false);
  if (!c->has_pkt_reservation) {
    go_idle(ccall);
    c->stop_timer = 1;
    release(ccall);
    *status = rpc_s_no_memory;
    return nullptr;
  }
  h->c.calls_in_progress++;
  ccall->unwaited.done = done;
  ccall->unwaited.arg = arg;
  c->signalled = unwaited_signalled;
  /* One fragment goes at once, and nothing waits for its window or for
   * room in a full socket (the caller may be the listener): what did not
   * go is sent again as for any call, at the answer to the call's ping. */
  rpc__dg_send_waits_forbid();
  rpc__dg_call_transmit_int(c, request, status);
  if (*status == rpc_s_ok) rpc__dg_call_xmitq_push(c, status);
  rpc__dg_send_waits_allow();
  if (*status == rpc_s_ok) {
    rpc__dg_ccall_reset_ping(ccall, RPC_C_DG_FIRST_PING_WAIT);
    rpc__dg_call_set_state(c, rpc_e_dg_cs_recv);
  } else {
    /* Its routine learns that it failed. */
    rpc__dg_call_signal_failure(c, *status);
  }
  *status = rpc_s_ok;
  RPC_DG_CALL_UNLOCK(c);
  return ccall;
}

void rpc__dg_ccall_end_unwaited(rpc_dg_ccall_p_t ccall) {
  ccall->c.signalled = nullptr;
  ccall->quit.quack_rcvd = 1;
  end_call(ccall, false);
}

void rpc__dg_ccall_run_done(void) {
  UnwaitedCalls &u = unwaited_calls();
  if (u.count.load(std::memory_order_acquire) == 0) return;
  /* The routines run where a thread must not wait on a send (the
   * listener, the timer): what they send goes without waiting. */
  rpc__dg_send_waits_forbid();
  while (u.count.load(std::memory_order_acquire) > 0) {
    rpc_dg_ccall_p_t ccall = unwaited_take();
    if (!ccall) break;
    rpc_dg_call_p_t c = &ccall->c;
    RPC_DG_CALL_LOCK(c);
    /* A wake-up that ends nothing (the first fragments of an answer in
     * several, a fack): the call waits on, and is listed again at its next
     * signal. */
    const bool over = c->status != rpc_s_ok || c->rq.all_pkts_recvd;
    if (!over) ccall->unwaited.listed = 0;
    const rpc_dg_ccall_done_fn_t done = ccall->unwaited.done;
    const pointer_t arg = ccall->unwaited.arg;
    RPC_DG_CALL_UNLOCK(c);
    if (over) done(ccall, arg);
  }
  rpc__dg_send_waits_allow();
}

rpc_dg_scall_p_t rpc__dg_ccall_lsct_inq_scall(rpc_dg_ccall_p_t ccall) {
  rpc_dg_scall_p_t scall = ccall->cbk_scall;
  if (ccall->c.is_cbk || !scall) return nullptr;
  RPC_DG_CALL_LOCK(&scall->c);
  if (scall->c.xq.hdr.seq == ccall->c.high_seq) return scall;
  RPC_DG_CALL_UNLOCK(&scall->c);
  return nullptr;
}

rpc_dg_scall_p_t rpc__dg_ccall_lsct_new_call(rpc_dg_ccall_p_t ccall, rpc_dg_sock_pool_elt_p_t sp,
                                             rpc_dg_recvq_elt_p_t rqe) {
  if (ccall->c.is_cbk) RPC_FATAL("ccall->c.is_cbk == false");
  unsigned32 s = rqe->hdrp->seq;
  rpc_dg_scall_p_t scall = ccall->cbk_scall;
  /* Only the callback already run may run again (an idempotent repeat);
   * anything older, or the call's own sequence, is a peer's confusion or
   * forgery, not a reason to end the process. */
  bool rerun = scall && scall->c.xq.hdr.seq == s && s == ccall->c.high_seq;
  if (!rerun && !RPC_DG_SEQ_IS_LT(ccall->c.high_seq, s)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_ccall_lsct_new_call) old callback sequence; Dropped [%s]\n",
                    rpc__dg_act_seq_string(rqe->hdrp)));
    return nullptr;
  }
  if (scall) {
    RPC_DG_CALL_LOCK(&scall->c);
    rpc__dg_scall_reinit(scall, sp, rqe);
  } else {
    scall = rpc__dg_scall_cbk_alloc(ccall, sp, rqe);
    if (!scall) return nullptr;
  }
  ccall->c.high_seq = s;
  return scall;
}

void rpc__dg_ccall_cbk_release(rpc_dg_ccall_p_t ccall) {
  RPC_DG_CALL_LOCK(&ccall->c);
  rpc_dg_call_p_t c = &ccall->c;
  rpc_dg_binding_client_p_t h = ccall->h;
  if (h && h->ccall == ccall) {
    if (c->refcnt <= 1) RPC_FATAL("(*(&h->ccall))->c.refcnt > 1");
    h->ccall = nullptr;
    c->refcnt--;
  }
  ccall->h = nullptr;
  c->stop_timer = 1;
  if (c->state != rpc_e_dg_cs_idle) {
    if (c->state == rpc_e_dg_cs_final) rpc__dg_ccall_xmit_ack(ccall);
    go_idle(ccall);
  }
  if (rpc_dg_scall_p_t scall = ccall->cbk_scall) {
    ccall->cbk_scall = nullptr;
    scall->cbk_ccall = nullptr;
    if (scall->c.refcnt < 2) RPC_FATAL("scall->c.refcnt >= 2");
    scall->c.refcnt--; /* ours on it */
    if (c->refcnt < 2) RPC_FATAL("(&ccall->c)->refcnt > 1");
    c->refcnt--; /* the server call's */
  }
  RPC_DG_CALL_UNLOCK(c);
}

void rpc__dg_ccall_free(rpc_dg_ccall_p_t ccall) {
  if (ccall->c.refcnt != 0) RPC_FATAL("ccall->c.refcnt == 0");
  if (ccall->c.state == rpc_e_dg_cs_final) rpc__dg_ccall_xmit_ack(ccall);
  if (ccall->cbk_scall) RPC_FATAL("ccall->cbk_scall == NULL");
  if (ccall->fault_rqe) {
    rpc__dg_pkt_free_rqe(ccall->fault_rqe, &ccall->c);
    ccall->fault_rqe = nullptr;
  }
  rpc__dg_call_free(&ccall->c);
  rpc__mem_free(ccall, RPC_C_MEM_DG_CCALL);
}

namespace {

void ccall_tick(rpc_dg_ccall_p_t ccall) {
  rpc_dg_call_p_t c = &ccall->c;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  RPC_DG_CALL_LOCK(c);
  if (c->stop_timer) {
    rpc__timer_clear(&c->timer);
    release(ccall);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return;
  }
  switch (c->state) {
    case rpc_e_dg_cs_init:
      cancel_timer(ccall);
      timeout_timer(ccall);
      break;
    case rpc_e_dg_cs_xmit:
      rpc__dg_call_xmitq_timer(c);
      cancel_timer(ccall);
      timeout_timer(ccall);
      break;
    case rpc_e_dg_cs_recv:
      recv_state_timer(ccall);
      timeout_timer(ccall);
      break;
    case rpc_e_dg_cs_final:
      if (rpc__clock_aged(c->state_timestamp, rpc__dg_scaled_seconds(RPC_C_DG_FINAL_ACK_WAIT))) {
        rpc__dg_ccall_xmit_ack(ccall);
        go_idle(ccall);
      }
      break;
    case rpc_e_dg_cs_idle:
      if (!c->is_cbk && rpc__clock_aged(c->state_timestamp, rpc__dg_scaled_seconds(RPC_C_DG_IDLE_UNCACHE_WAIT))) {
        if (ccall->h && ccall->h->ccall == ccall) {
          if (c->refcnt <= 1) RPC_FATAL("(*(&ccall->h->ccall))->c.refcnt > 1");
          ccall->h->ccall = nullptr;
          ccall->h = nullptr;
          c->refcnt--;
        }
        rpc__timer_clear(&c->timer);
        release(ccall);
        RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
        return;
      }
      break;
    case rpc_e_dg_cs_orphan:
      orphan_timer(ccall);
      break;
    default:
      break;
  }
  RPC_DG_CALL_UNLOCK(c);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

}  // namespace

void rpc__dg_ccall_timer(pointer_t arg) {
  ccall_tick(static_cast<rpc_dg_ccall_p_t>(arg));
  /* A call no thread waits in that this tick ended (timed out, its pings
   * unanswered) is finished here. */
  rpc__dg_ccall_run_done();
}

void rpc__dg_ccall_give_up(rpc_dg_ccall_p_t ccall, unsigned32 status) {
  rpc_dg_call_p_t c = &ccall->c;
  /* Its end takes the quit it sends as answered, also when it waits for
   * that answer already. */
  if (c->state == rpc_e_dg_cs_orphan) {
    ccall->quit.quack_rcvd = 1;
    rpc__dg_call_signal(c);
    return;
  }
  if (c->state != rpc_e_dg_cs_init && c->state != rpc_e_dg_cs_xmit && c->state != rpc_e_dg_cs_recv) return;
  ccall->quit.quack_rcvd = 1;
  rpc__dg_call_signal_failure(c, status);
}

void rpc__dg_ccall_setup_cancel_tmo(rpc_dg_ccall_p_t ccall) {
  if (ccall->cancel.timeout_time != 0) return;
  signed32 tmo = rpc__thread_cancel_timeout();
  if (tmo < 0) return;
  RPC_DBG_PRINTF(rpc_es_dbg_cancel, 5, ("(rpc__dg_ccall_setup_cancel_tmo) %d sec cancel timeout setup\n", (int)tmo));
  ccall->cancel.timeout_time = rpc__clock_stamp() + rpc__dg_scaled_seconds(static_cast<unsigned32>(tmo));
  /* A timeout of 0 seconds runs out at once; the clock value 0 means
   * "none". */
  if (ccall->cancel.timeout_time == 0) ccall->cancel.timeout_time = 1;
}

void rpc__dg_ccall_xmit_cancel_quit(rpc_dg_ccall_p_t ccall, unsigned32 cancel_id) {
  ccall->cancel.next_time = rpc__clock_stamp() + rpc__dg_scaled_seconds(RPC_C_DG_CANCEL_RESEND);
  if (!ccall->c.sock_ref || !ccall->c.addr) return;
  rpc_dg_pkt_hdr_t hdr = ccall->c.xq.hdr;
  hdr.rpc_vers = RPC_C_DG_PROTO_VERS;
  hdr.ptype = RPC_C_DG_PT_QUIT;
  hdr.flags = 0;
  hdr.flags2 = 0;
  hdr.drep[0] = 0x10;
  hdr.drep[1] = 0;
  hdr.drep[2] = 0;
  hdr.len = RPC_C_DG_QUIT_BODY_SIZE;
  unsigned32 body[2] = {0, cancel_id}; /* this side's order is the drep's */
  rpc_socket_iovec_t iov[2] = {{reinterpret_cast<unsigned8 *>(&hdr), RPC_C_DG_PKT_HDR_SIZE},
                               {reinterpret_cast<unsigned8 *>(body), RPC_C_DG_QUIT_BODY_SIZE}};
  boolean32 sent;
  rpc__dg_xmit_pkt(ccall->c.sock_ref->sock, ccall->c.addr, iov, 2, &sent);
}

void rpc__dg_ccall_xmit_orphan_quit(rpc_dg_ccall_p_t ccall) {
  xmit_hdr_only(ccall, RPC_C_DG_PT_QUIT);
}

void rpc__dg_ccall_xmit_ack(rpc_dg_ccall_p_t ccall) {
  if (ccall->c.state != rpc_e_dg_cs_final) RPC_FATAL("ccall->c.state == rpc_e_dg_cs_final");
  RPC_DBG_PRINTF(rpc_es_dbg_dg_xmit, 5, ("sending ack\n"));
  xmit_hdr_only(ccall, RPC_C_DG_PT_ACK);
}

void rpc__dg_ccall_xmit_ping(rpc_dg_ccall_p_t ccall) {
  unsigned32 interval = RPC_C_DG_FIRST_PING_WAIT << (ccall->ping.count < 8 ? ccall->ping.count : 8);
  if (interval > RPC_C_DG_MAX_PING_INTERVAL) interval = RPC_C_DG_MAX_PING_INTERVAL;
  ccall->ping.next_time = rpc__clock_stamp() + rpc__dg_scaled_seconds(interval);
  ccall->ping.count++;
  /* A ping takes the next serial number, as a data packet does: serial
   * numbers never repeat within a call. */
  unsigned16 serial = ccall->c.xq.next_serial_num++;
  RPC_DG_HDR_SET_SERIAL_NUM(&ccall->c.xq.hdr, serial);
  xmit_hdr_only(ccall, RPC_C_DG_PT_PING);
}

void rpc__dg_ccall_reset_ping(rpc_dg_ccall_p_t ccall, unsigned32 interval) {
  ccall->ping.pinging = 0;
  ccall->ping.next_time = rpc__clock_stamp() + rpc__dg_scaled_seconds(interval);
}
