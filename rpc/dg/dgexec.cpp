/* Running a server call on a call thread: wait for the first request
 * data, find the interface and manager, run the server stub, and see that
 * a response, a reject or nothing goes back. The call's lock is given up
 * while the executor waits for a packet reservation and while the stub
 * runs; the state is looked at again every time it is re-taken, since
 * the call may have been orphaned meanwhile. */
#include <string.h>

#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/comobj.h"
#include "rpc/compeer.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgquestion.h"
#include "rpc/dg/dgscall.h"
#include "rpc/dg/dgsock.h"
#include "rpc/dg/dgwait.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

struct RejectMap {
  unsigned32 status, wire;
};
constexpr RejectMap kRejects[] = {
    {0x16c9a001u, 0x1c010002u}, {0x16c9a016u, 0x1c010001u}, {0x16c9a02cu, 0x1c010003u},
    {0x16c9a02du, 0x1c010017u}, {0x16c9a03eu, 0x1c01000bu}, {0x16c9a050u, 0x1c010017u},
    {0x16c9a05eu, 0x1c000009u}, {0x16c9a05fu, 0x1c00000bu}, {0x16c9a060u, 0x1c000009u},
    {0x16c9a06eu, 0x1c00000cu},
};

/* Requests naming an authentication module: none is present. */
constexpr unsigned32 kAuthUnsupported = 0x16c9a060u;
constexpr unsigned32 kWayFailed = 0x16c9a05fu;

void queue_mapped_reject(rpc_dg_scall_p_t scall, unsigned32 status) {
  rpc_dg_call_p_t c = &scall->c;
  unsigned32 wire = rpc__dg_map_to_reject(status);
  rpc__dg_recvq_free(&c->rq);
  rpc__dg_xmitq_free(&c->xq, c);
  rpc__dg_xmitq_reinit(&c->xq);
  c->xq.hdr.ptype = RPC_C_DG_PT_REJECT;
  unsigned8 body[4];
  memcpy(body, &wire, 4); /* this side's order is its drep's */
  rpc_iovector_t iov{};
  iov.num_elt = 1;
  iov.elt[0].buff_dealloc = nullptr;
  iov.elt[0].data_addr = body;
  iov.elt[0].data_len = 4;
  unsigned32 st;
  rpc__dg_call_transmit_int(c, &iov, &st);
}

bool state_changed(rpc_dg_call_p_t c) {
  return c->state != rpc_e_dg_cs_recv;
}

/* The executor lets the call go (locked): what its answer held of the
 * answers' budget goes unless the answer was left to the queue, and so do
 * its reservation and its reference. */
void release_executor(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  if (!(scall->flags & RPC_C_DG_SCALL_ANSWER_QUEUED)) rpc__dg_answer_done(scall);
  if (c->has_pkt_reservation) rpc__dg_pkt_cancel_reservation(c);
  scall->flags &= ~(RPC_C_DG_SCALL_HELD_BY_EXECUTOR | RPC_C_DG_SCALL_ANSWER_WAITS);
  rpc__dg_call_release(&c);
}

/* The reply and the end; the call is locked. */
void finish(rpc_dg_scall_p_t scall, unsigned32 status, bool broadcast, bool maybe, rpc_iovector_elt_t *data,
            bool have_data) {
  rpc_dg_call_p_t c = &scall->c;
  /* A call refused before its question was asked. */
  rpc__dg_question_done(scall);
  bool pushed = false;
  if (have_data && data->buff_addr && data->buff_dealloc) {
    /* the stub never took the first element */
    data->buff_dealloc(data->buff_addr);
    data->buff_addr = nullptr;
  }
  if (c->state == rpc_e_dg_cs_recv || c->state == rpc_e_dg_cs_xmit) {
    if (broadcast && (status != rpc_s_ok || c->xq.hdr.ptype == RPC_C_DG_PT_FAULT)) {
      /* a broadcast is answered only by a server that ran it well */
    } else {
      rpc__dg_recvq_free(&c->rq);
      unsigned32 st = rpc_s_ok;
      if (status == rpc_s_ok) {
        if (c->state == rpc_e_dg_cs_recv && !maybe) rpc__dg_call_transmit_int(c, nullptr, &st);
      } else {
        queue_mapped_reject(scall, status);
      }
      if (rpc__cthread_cancel_flush(&c->c)) {
        RPC_DBG_PRINTF(rpc_es_dbg_cancel, 5, ("(rpc__dg_execute_call) setting cancel_pending\n"));
        c->xq.base_flags2 |= RPC_C_DG_PF2_CANCEL_PENDING;
      }
      if (c->state != rpc_e_dg_cs_orphan && !maybe) {
        /* An answer of several fragments, all queued, is left to the queue:
         * the thread does not wait on the client for it. */
        pushed = rpc__dg_answer_leave(scall);
        if (!pushed) {
          rpc__dg_call_xmitq_push(c, &st);
          pushed = st == rpc_s_ok;
        }
        if (!pushed)
          RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                         ("(rpc__dg_execute_call) xmitq_push returns 0x%x\n", static_cast<unsigned>(st)));
      } else if (maybe && c->state != rpc_e_dg_cs_orphan) {
        rpc__dg_xmitq_free(&c->xq, c);
      }
    }
  }
  if (!pushed) (void)rpc__cthread_cancel_flush(&c->c);
  if (pushed && (!(c->xq.base_flags & RPC_C_DG_PF_IDEMPOTENT) || (c->xq.base_flags & RPC_C_DG_PF_FRAG))) {
    rpc__dg_call_set_state(c, rpc_e_dg_cs_final);
  } else {
    rpc__dg_xmitq_free(&c->xq, c);
    if (c->state != rpc_e_dg_cs_orphan) rpc__dg_call_set_state(c, rpc_e_dg_cs_idle);
  }
  release_executor(scall);
}

/* The end of a call that sends nothing (locked): what it was to receive
 * or send goes, and the executor's reference. */
void end_quietly(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  rpc__dg_question_done(scall);
  if (c->state == rpc_e_dg_cs_recv || c->state == rpc_e_dg_cs_xmit) {
    rpc__dg_recvq_free(&c->rq);
    rpc__dg_xmitq_free(&c->xq, c);
    rpc__dg_call_set_state(c, rpc_e_dg_cs_idle);
  } else if (c->state == rpc_e_dg_cs_orphan) {
    /* Given up while it ran: what it queued goes now, not when its timer
     * next frees the call. */
    rpc__dg_recvq_free(&c->rq);
    rpc__dg_xmitq_free(&c->xq, c);
    if (c->xq.part_xqe) rpc__dg_pkt_free_xqe(c->xq.part_xqe, c);
    c->xq.part_xqe = nullptr;
  }
  (void)rpc__cthread_cancel_flush(&c->c);
  release_executor(scall);
}

}  // namespace

rpc_dg_pre_v2_server_fn_t rpc_g_dg_pre_v2_server_call = nullptr;

unsigned32 rpc__dg_map_to_reject(unsigned32 status) {
  for (const RejectMap &m : kRejects)
    if (m.status == status) return m.wire;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("(queue_mapped_reject) unknown status; st=0x%x\n", static_cast<unsigned>(status)));
  return 0x1c000009u;
}

namespace {

void execute_call(pointer_t arg);

/* How many datagrams a thread reads after its call looking for a new call
 * (acknowledgements and pings on the way are dispatched as read). */
constexpr int kTakeReads = 4;

/* After its call, a pool thread reads what came in on the call's socket
 * meanwhile, when the pool lets it: the first new call it reads runs here
 * next, where the listener would have woken another thread for it. The
 * listener reads the socket all the while; whichever thread reads a
 * datagram dispatches it. */
void take_next_call(rpc_dg_sock_pool_elt_p_t sp) {
  if (!rpc__cthread_begin_taking()) return;
  /* A cancel must not unwind a dispatch, which holds the protocol's locks. */
  const int cancel_state = dce_pthread_setcancel(DCE_CANCEL_OFF);
  for (int i = 0; i < kTakeReads && !rpc__cthread_took_call(); i++) {
    if (__atomic_load_n(&sp->flags, __ATOMIC_RELAXED) & RPC_C_DG_SOCK_IS_DISABLED) break;
    rpc_dg_recvq_elt_p_t rqe = rpc__dg_pkt_alloc_rqe();
    if (!rqe) break;
    if (!recv_pkt(sp, rqe)) {
      const bool nothing = rqe->pkt_len == 0;
      rpc__dg_pkt_free_rqe(rqe, nullptr);
      if (nothing) break;
      continue;
    }
    /* Threads given calls are woken once the dispatch has let go of the
     * calls' locks. */
    rpc__cthread_defer_wakes();
    if (rpc__dg_dispatch_pkt(sp, rqe) & 1) rpc__dg_pkt_free_rqe(rqe, nullptr);
    rpc__cthread_wake_deferred();
  }
  dce_pthread_setcancel(cancel_state);
  rpc__cthread_end_taking();
}

}  // namespace

void rpc__dg_execute_call(pointer_t arg, boolean32) {
  auto *scall = static_cast<rpc_dg_scall_p_t>(arg);
  /* The call (locked) may be gone once it has run: the socket is kept for
   * the reading after it. Callbacks run on their client's thread. */
  rpc_dg_sock_pool_elt_p_t sp = scall->c.is_cbk ? nullptr : scall->c.sock_ref;
  if (sp && !(__atomic_load_n(&sp->flags, __ATOMIC_RELAXED) & RPC_C_DG_SOCK_IS_SERVER)) sp = nullptr;
  if (sp) rpc__dg_network_sock_reference(sp);
  execute_call(arg);
  if (!sp) return;
  take_next_call(sp);
  rpc__dg_network_sock_release(&sp);
}

namespace {

void execute_call(pointer_t arg) {
  auto *scall = static_cast<rpc_dg_scall_p_t>(arg);
  rpc_dg_call_p_t c = &scall->c;
  rpc_iovector_elt_t data{};
  bool have_data = false, broadcast = false, maybe = false;
  unsigned32 status = rpc_s_ok;
  auto end = [&]() { finish(scall, status, broadcast, maybe, &data, have_data); };
  auto end_silent = [&]() {
    if (have_data && data.buff_addr && data.buff_dealloc) data.buff_dealloc(data.buff_addr);
    data.buff_addr = nullptr;
    end_quietly(scall);
  };
  if (state_changed(c)) return end_silent();
  if (scall->flags & RPC_C_DG_SCALL_QUEUED) {
    /* Its time in the queue was the server's: the request's arrival limit
     * moves on by it, and its silence counts from now. That time counts
     * neither for its client's pace nor against it: its quiet stands where
     * it stood when the call was queued, so that a request trickling below
     * the minimum gains no new limit by having waited. */
    const rpc_clock_t now = rpc__clock_ran();
    c->start_time += rpc__clock_elapsed(scall->queued_at, now);
    c->last_rcv_timestamp = now;
    if (!c->rq.all_pkts_recvd) rpc__peer_pace_held(&c->c.pace, scall->queued_at, now);
    scall->flags &= ~RPC_C_DG_SCALL_QUEUED;
  }
  if (!c->has_pkt_reservation) {
    RPC_DG_CALL_UNLOCK(c);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    RPC_DG_CALL_LOCK(c);
    if (state_changed(c)) {
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return end_silent();
    }
    /* With the global mutex held: a wait for a reservation lets it go and
     * takes it back before the call's lock. */
    rpc__dg_pkt_make_reservation(c, true);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    if (state_changed(c)) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_execute_call) Cancelled while awaiting pkt reservation\n"));
      return end_silent();
    }
    /* Packets that came while the call waited in the queue were dropped
     * (it had no reservation) but its first: the client learns what
     * arrived, as a nocall with a fack body when it sent no fragments, and
     * sends the rest again. */
    if (!c->rq.all_pkts_recvd) rpc__dg_call_xmit_fack(c, nullptr, !c->rq.recving_frags);
  }
  rpc__cthread_cancel_enable_post(&c->c);
  unsigned32 st;
  if (!scall->h) {
    rpc_addr_p_t addr = nullptr;
    rpc__naf_addr_copy(c->addr, &addr, &st);
    rpc_binding_rep_p_t b =
        st == rpc_s_ok ? rpc__binding_alloc(true, &c->xq.hdr.object, RPC_C_PROTOCOL_ID_NCADG, addr, &st) : nullptr;
    if (!b) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("(rpc__dg_execute_call) Can't allocate binding, st = 0x%x\n", static_cast<unsigned>(st)));
      return end_silent();
    }
    scall->h = reinterpret_cast<rpc_dg_binding_server_p_t>(b);
    scall->h->scall = scall;
    rpc__dg_call_reference(c); /* the binding's link */
  } else {
    scall->h->c.obj = c->xq.hdr.object;
    rpc__naf_addr_overcopy(c->addr, &scall->h->c.rpc_addr, &st);
  }
  rpc__dg_call_receive_int(c, &data, &status);
  if (status != rpc_s_ok) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_execute_call) Receive failed st = 0x%x\n", static_cast<unsigned>(status)));
    return end_silent();
  }
  have_data = true;
  rpc_dg_recvq_elt_p_t rqe = reinterpret_cast<rpc_dg_recvq_elt_p_t>(data.buff_addr);
  unsigned8 flags = rqe ? rqe->hdrp->flags : c->xq.hdr.flags;
  broadcast = (flags & RPC_C_DG_PF_BROADCAST) != 0;
  maybe = (flags & RPC_C_DG_PF_MAYBE) != 0;
  bool idempotent = (flags & RPC_C_DG_PF_IDEMPOTENT) != 0;
  if (idempotent) c->xq.base_flags |= RPC_C_DG_PF_IDEMPOTENT;
  if (rqe && rqe->hdrp->auth_proto != 0) {
    status = kAuthUnsupported;
    return end();
  }
  uuid_t type;
  rpc_object_inq_type(&c->xq.hdr.object, &type, &st);
  if (st == rpc_s_object_not_found) {
    memset(&type, 0, sizeof type);
  } else if (st != rpc_s_ok) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__dg_execute_call) rpc_object_inq_type failed, st=0x%x\n", static_cast<unsigned>(st)));
    status = st;
    return end();
  }
  rpc_if_rep_p_t ifspec = nullptr;
  pointer_t sepv = nullptr, mgr_epv = nullptr;
  unsigned16 ihint = rqe ? rqe->hdrp->ihint : c->xq.hdr.ihint;
  rpc__if_lookup(&c->xq.hdr.if_id, c->xq.hdr.if_vers, &type, &ihint, &ifspec, &sepv, &mgr_epv, &st);
  if (st != rpc_s_ok) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_execute_call) rpc__if_lookup failed\n"));
    status = st;
    return end();
  }
  c->xq.hdr.ihint = ihint;
  unsigned32 opnum = c->xq.hdr.opnum;
  if (opnum >= ifspec->opcnt) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_execute_call) Opnum (%u) out of range\n", opnum));
    status = rpc_s_op_rng_error;
    return end();
  }
  rpc_dg_sct_elt_p_t scte = scall->scte;
  if (!maybe && !idempotent && !c->is_cbk) {
    if (!scte) return end_silent(); /* orphaned: a newer call runs */
    /* The global mutex comes before the call's lock: only tried while the
     * call is held, which spares letting the call go and taking it back
     * when nobody holds the mutex. */
    if (RPC_MUTEX_TRY_LOCK(rpc_g_global_mutex) != 1) {
      RPC_DG_CALL_UNLOCK(c);
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      RPC_DG_CALL_LOCK(c);
    }
    if (state_changed(c) || !scall->scte) {
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return end_silent();
    }
    /* A call whole in its first packet was asked already, without a
     * thread (rpc__dg_question_ask); here a call whose request was still
     * arriving, in the share of the call threads for such calls. */
    bool validated = ((scte->flags & RPC_C_DG_SCTE_VALIDATED) && !(scall->flags & RPC_C_DG_SCALL_CLIENT_NEEDS_WAY)) ||
                     (scall->flags & RPC_C_DG_SCALL_ASKED);
    if (validated) {
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    } else {
      RPC_DG_CALL_UNLOCK(c);
      rpc__dg_sct_way_validate(scte, false, &st);
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      RPC_DG_CALL_LOCK(c);
      rpc__dg_question_done(scall);
      if (state_changed(c)) return end_silent();
      /* The server stops: the call is given up, not refused. */
      if (st == rpc_s_not_listening) return end_silent();
      if (st != rpc_s_ok) {
        status = kWayFailed;
        return end();
      }
    }
    if (c->xq.hdr.seq != scte->high_seq) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                     ("(execute_call) Old sequence, previous=%lu\n", static_cast<unsigned long>(scte->high_seq)));
      return end_silent();
    }
  }
  c->rq.exec_started = 1;
  /* The call waits on its client no more once its request is whole (else
   * the listener says so when it is). */
  if (c->rq.all_pkts_recvd) rpc__dg_scall_ready(scall);
  /* Read before an empty first element gives its packet back to the pool,
   * where another call may take it at once. */
  unsigned8 drep[4] = {0, 0, 0, 0};
  if (rqe) {
    drep[0] = rqe->hdrp->drep[0] >> 4;
    drep[1] = rqe->hdrp->drep[0] & 0x0F;
    drep[2] = rqe->hdrp->drep[1];
  }
  if (data.data_len == 0 && data.buff_addr && data.buff_dealloc) {
    data.buff_dealloc(data.buff_addr);
    data.buff_addr = nullptr;
    data.buff_dealloc = nullptr;
  }
  if (ifspec->stub_rtl_if_vers < 2 && rpc_g_dg_pre_v2_server_call) {
    RPC_DG_CALL_UNLOCK(c);
    st = rpc_s_ok;
    rpc_g_dg_pre_v2_server_call(ifspec, opnum, reinterpret_cast<rpc_binding_handle_t>(scall->h), &c->c, &data, drep,
                                sepv, mgr_epv, &st);
    RPC_DG_CALL_LOCK(c);
    have_data = false; /* the hook owns the first element */
    if (c->state != rpc_e_dg_cs_recv && c->state != rpc_e_dg_cs_xmit) return end_silent();
    status = st;
    return end();
  }
  if (ifspec->stub_rtl_if_vers != 2) {
    /* Older stubs need the version-1.5 layer's dispatcher. */
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__dg_execute_call) Unknown rtl/if version. 0x%x\n", ifspec->stub_rtl_if_vers));
    if (data.buff_addr && data.buff_dealloc) data.buff_dealloc(data.buff_addr);
    data.buff_addr = nullptr;
    return end_silent();
  }
  rpc_transfer_syntax_t syntax{};
  if (ifspec->syntax_vector.count > 0) syntax.syntax_id = ifspec->syntax_vector.syntax_id[0];
  RPC_DG_CALL_UNLOCK(c);
  auto stub = reinterpret_cast<rpc_v2_server_stub_proc_t *>(sepv)[opnum];
  st = rpc_s_ok;
  stub(reinterpret_cast<rpc_binding_handle_t>(scall->h), &c->c, &data, drep, &syntax, mgr_epv, &st);
  RPC_DG_CALL_LOCK(c);
  have_data = false; /* the stub owns the first element */
  if (c->state != rpc_e_dg_cs_recv && c->state != rpc_e_dg_cs_xmit) return end_silent();
  status = st;
  end();
}

}  // namespace

void rpc__dg_execute_asked(rpc_dg_scall_p_t scall, unsigned32 st) {
  rpc_dg_call_p_t c = &scall->c;
  scall->flags &= ~RPC_C_DG_SCALL_ASKING;
  /* Orphaned meanwhile (its client gave up, a newer call came, or it
   * waited past its request's limit): nothing more is sent. */
  if (state_changed(c) || !scall->scte) {
    rpc__dg_question_done(scall);
    rpc__dg_gather_abandon(scall);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    end_quietly(scall);
    return;
  }
  if (st == rpc_s_call_timeout && !(scall->flags & RPC_C_DG_SCALL_ASKED_BRIEFLY)) {
    /* No answer to the brief question: asked again at length; its host's
     * count stays taken. */
    scall->flags |= RPC_C_DG_SCALL_ASKED_BRIEFLY;
    rpc__dg_question_ask(scall, &st);
    if (st == rpc_s_ok) {
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      RPC_DG_CALL_UNLOCK(c);
      return;
    }
    st = st == rpc_s_cthreads_not_started ? rpc_s_not_listening : kWayFailed;
  }
  /* The server stops: the call is given up, as one no thread could take
   * (its client's request sent again makes a new call). */
  if (st == rpc_s_not_listening) {
    rpc__dg_scall_back_out(scall);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return;
  }
  /* Its question's place went to another host's: the call is given up
   * silently too, and leaves its activity's entry at once (its timer frees
   * it), so that however many questions are given up so, their calls hold
   * no entry of the table for long. Its sequence is backed out: the
   * client's request sent again makes a new call. */
  if (st == rpc_s_cthread_not_found) {
    rpc__dg_sct_backout_new_call(scall->scte, c->xq.hdr.seq);
    rpc__dg_scall_orphan_call(scall);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    end_quietly(scall);
    return;
  }
  if (st != rpc_s_ok) {
    rpc__dg_question_done(scall);
    /* What it gathered goes with the refusal. */
    rpc__dg_gather_abandon(scall);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    rpc_iovector_elt_t none{};
    finish(scall, kWayFailed, false, false, &none, false);
    return;
  }
  /* Now as any call whose request is whole (its executor ends it quietly
   * if the answer showed its sequence old). Refused by the pools, it is
   * parked, not backed out: its client may have let go of its request
   * already, told by a working (or facks) that the server has it. */
  scall->flags |= RPC_C_DG_SCALL_ASKED;
  if (!rpc__dg_scall_hand_over(scall, &c->xq.hdr, TRUE)) rpc__dg_gather_park(scall);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  RPC_DG_CALL_UNLOCK(c);
}
