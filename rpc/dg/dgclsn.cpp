/* Handlers of the packets a server sends to a client call: response,
 * fault, working, nocall, reject and quack, and the checks they share
 * (is the packet of the call's current exchange; what the first answer
 * tells about the server). Listener thread, global runtime mutex and the
 * call's lock held (a response: the call's lock alone).
 *
 * Bodies come from the peer: each is read only as far as its header's
 * len, which the receiver has checked against the bytes received. */
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcsts.h"

namespace {

struct RejectMap {
  unsigned32 wire;
  unsigned32 status;
};

const RejectMap kRejects[] = {
    {0x1c010003u, rpc_s_unknown_if},          {0x1c010001u, rpc_s_comm_failure},
    {0x1c00000bu, rpc_s_unsupported_type},    {0x1c00000cu, rpc_s_manager_not_entered},
    {0x1c010002u, rpc_s_op_rng_error},        {0x1c010006u, rpc_s_wrong_boot_time},
    {0x1c01000bu, rpc_s_protocol_error},      {0x1c010017u, rpc_s_who_are_you_failed},
};

bool is_orphan(rpc_dg_ccall_p_t ccall) {
  return ccall->c.state == rpc_e_dg_cs_orphan;
}

/* The sender of an answer to an orphaned call's quit: it is done. */
void quack_orphan(rpc_dg_ccall_p_t ccall) {
  ccall->quit.quack_rcvd = 1;
  rpc__dg_call_signal(&ccall->c);
}

bool response_boot_check(rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall) {
  unsigned32 known = ccall->c.xq.hdr.server_boot;
  if (known == 0 || known == rqe->hdrp->server_boot) return true;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("s->c Server boot time mismatch [%s]\n", rpc__dg_act_seq_string(rqe->hdrp)));
  rpc__dg_call_signal_failure(&ccall->c, rpc_s_wrong_boot_time);
  return false;
}

void stop_pinging(rpc_dg_ccall_p_t ccall) {
  rpc_clock_t age = rpc__clock_elapsed(ccall->c.start_time, rpc__clock_stamp());
  unsigned32 interval = age < rpc__dg_scaled_seconds(10) ? 3 : age < rpc__dg_scaled_seconds(30) ? 10 : 30;
  rpc__dg_ccall_reset_ping(ccall, interval);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(stop_pinging) Next ping at: now = %lu, interval = %lu [%s]\n",
                  (unsigned long)rpc__clock_stamp(), (unsigned long)interval,
                  rpc__dg_act_seq_string(&ccall->c.xq.hdr)));
}

void do_quack_body(rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall) {
  rpc_dg_quackpkt_body_t body;
  if (!rpc__dg_read_quack_body(rqe, &body)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(do_quack_body) Unknown version; Dropped [%s]\n", rpc__dg_act_seq_string(rqe->hdrp)));
    return;
  }
  if (body.cancel_id < ccall->cancel.cancel_acked) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(do_quack_body) Old quack; Dropped [%s]\n", rpc__dg_act_seq_string(rqe->hdrp)));
    return;
  }
  ccall->cancel.cancel_acked = static_cast<unsigned16>(body.cancel_id);
  ccall->cancel.server_accepting = body.server_is_accepting;
}

}  // namespace

unsigned32 rpc__dg_map_reject_status(unsigned32 wire_status) {
  for (const RejectMap &m : kRejects)
    if (m.wire == wire_status) return m.status;
  return rpc_s_unknown_reject;
}

boolean32 rpc__dg_do_common_response(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  unsigned ptype = RPC_DG_HDR_INQ_PTYPE(hdrp);
  /* A fault for a call whose answer is whole is a late one: the call's
   * fault again (its first may have gone to the stub already) or a fault
   * after a whole response. It is dropped and acknowledged: a call that
   * ends in a fault sends no ack of its own, and its server would send the
   * fault on. */
  if (!ccall || RPC_DG_SEQ_IS_LT(hdrp->seq, ccall->c.xq.hdr.seq) ||
      (ptype == RPC_C_DG_PT_FAULT && (ccall->fault_rqe || ccall->c.rq.all_pkts_recvd)) ||
      (ptype == RPC_C_DG_PT_WORKING && ccall->c.state != rpc_e_dg_cs_recv)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_do_common_response) Dropped %s [%s]\n", rpc__dg_pkt_name(ptype),
                    rpc__dg_act_seq_string(hdrp)));
    /* The server holds a final answer until it hears that it arrived.
     * Its timer resends the oldest unacknowledged fragment asking for a
     * fack, and that need not be the last one when facks were lost: such
     * a fragment gets the ack as well, or the server would send it on
     * until its communications timeout. */
    bool final_data = ptype == RPC_C_DG_PT_RESPONSE &&
                      (!(hdrp->flags & RPC_C_DG_PF_FRAG) || (hdrp->flags & RPC_C_DG_PF_LAST_FRAG) ||
                       !(hdrp->flags & RPC_C_DG_PF_NO_FACK));
    if (ptype == RPC_C_DG_PT_FAULT || final_data)
      rpc__dg_xmit_hdr_only_pkt(sp->sock, &rqe->from.a, hdrp, RPC_C_DG_PT_ACK);
    return false;
  }
  rpc_dg_call_p_t c = &ccall->c;
  if (is_orphan(ccall) && (ptype == RPC_C_DG_PT_RESPONSE || ptype == RPC_C_DG_PT_FACK)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("Call failed or orphaned, Dropped %s [%s]\n", rpc__dg_pkt_name(ptype), rpc__dg_act_seq_string(hdrp)));
    return false;
  }
  if (c->rq.all_pkts_recvd) return false;
  if (!response_boot_check(rqe, ccall)) return false;
  if (!ccall->response_info_updated) {
    ccall->response_info_updated = 1;
    c->xq.hdr.ahint = hdrp->ahint;
    c->xq.hdr.ihint = hdrp->ihint;
    if (c->com_timeout_knob < 5) c->com_timeout_knob = 5;
  }
  if (RPC_DG_SEQ_IS_LT(c->high_seq, hdrp->seq)) c->high_seq = hdrp->seq;
  if (!ccall->server_bound) {
    ccall->server_bound = 1;
    c->xq.hdr.server_boot = hdrp->server_boot;
    unsigned32 st;
    rpc__naf_addr_overcopy(&rqe->from.a, &c->addr, &st);
    unsigned32 tpdu = 0;
    rpc__naf_inq_max_path_tpdu(c->addr, &tpdu, &st);
    if (st == rpc_s_ok && tpdu) c->xq.max_snd_tsdu = tpdu;
  }
  if (hdrp->flags2 & RPC_C_DG_PF2_CANCEL_PENDING) ccall->cancel.cancel_pending = 1;
  return true;
}

unsigned32 rpc__dg_do_response(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall) {
  if (!rpc__dg_do_common_response(sp, rqe, ccall)) return 1;
  rpc_dg_call_p_t c = &ccall->c;
  /* A call no thread waits in takes an answer of one packet: a fragment of
   * a longer one fails it, and nothing of it is kept (no thread would read
   * the rest as it came). */
  if (ccall->unwaited.done && (rqe->hdrp->flags & RPC_C_DG_PF_FRAG)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_do_response) an answer in fragments to a call no thread waits in [%s]\n",
                    rpc__dg_act_seq_string(rqe->hdrp)));
    rpc__dg_call_signal_failure(c, rpc_s_protocol_error);
    return 1;
  }
  rpc__dg_xmitq_free(&c->xq, c);
  rpc__dg_ccall_reset_ping(ccall, RPC_C_DG_FIRST_PING_WAIT);
  boolean32 wake = false;
  /* The server answers before the whole request has gone out (it may
   * answer early): its answer takes the place of the facks the rest of
   * the request waits for. That rest is not sent; the caller, perhaps
   * waiting for window room or for its last fragments' facks, is woken to
   * receive, and the call then pings and gives up as any call waiting for
   * its answer does. */
  const bool transmitting = c->state == rpc_e_dg_cs_init || c->state == rpc_e_dg_cs_xmit;
  if (transmitting) c->xq.answered = 1;
  if (!rpc__dg_call_recvq_insert(c, rqe, &wake)) {
    if (wake || transmitting) rpc__dg_call_signal(c);
    return 1;
  }
  if (!wake && !transmitting) return 0;
  rpc__dg_call_signal(c);
  return 2;
}

boolean32 rpc__dg_do_fault(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall) {
  if (!rpc__dg_do_common_response(sp, rqe, ccall)) return true;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(rpc__dg_do_fault) Got a live one [%s]\n", rpc__dg_act_seq_string(rqe->hdrp)));
  if (is_orphan(ccall)) {
    quack_orphan(ccall);
    return true;
  }
  unsigned32 st;
  if (rpc__dg_read_error_body(rqe, &st)) ccall->reject_status = st;
  ccall->c.rq.all_pkts_recvd = 1;
  ccall->fault_rqe = rqe;
  rpc__dg_call_signal_failure(&ccall->c, rpc_s_call_faulted);
  return false;
}

boolean32 rpc__dg_do_reject(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall) {
  if (!rpc__dg_do_common_response(sp, rqe, ccall)) return true;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(rpc__dg_do_reject) Got a live one [%s]\n", rpc__dg_act_seq_string(rqe->hdrp)));
  if (is_orphan(ccall)) {
    quack_orphan(ccall);
    return true;
  }
  rpc_dg_call_p_t c = &ccall->c;
  rpc__dg_xmitq_free(&c->xq, c);
  c->rq.all_pkts_recvd = 1;
  unsigned32 st;
  /* A body too short to hold a status says nothing we know. */
  if (!rpc__dg_read_error_body(rqe, &st)) {
    rpc__dg_call_signal_failure(c, rpc_s_unknown_reject);
    return true;
  }
  ccall->reject_status = st;
  rpc__dg_call_signal_failure(c, rpc__dg_map_reject_status(st));
  return true;
}

boolean32 rpc__dg_do_working(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall) {
  if (!rpc__dg_do_common_response(sp, rqe, ccall)) return true;
  if (!(ccall->c.xq.base_flags & RPC_C_DG_PF_IDEMPOTENT)) rpc__dg_xmitq_free(&ccall->c.xq, &ccall->c);
  stop_pinging(ccall);
  return true;
}

boolean32 rpc__dg_do_nocall(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  if (!ccall || RPC_DG_SEQ_IS_LT(hdrp->seq, ccall->c.xq.hdr.seq) || ccall->c.state != rpc_e_dg_cs_recv ||
      ccall->c.status != rpc_s_ok) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(rpc__dg_do_nocall) Dropped [%s]\n", rpc__dg_act_seq_string(hdrp)));
    return true;
  }
  if (!response_boot_check(rqe, ccall)) return true;
  rpc_dg_call_p_t c = &ccall->c;
  if (!c->xq.head) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(rpc__dg_do_nocall) Transmit queue is empty [%s]\n", rpc__dg_act_seq_string(hdrp)));
    return true;
  }
  /* A nocall without body answers a ping, once: the request goes again at
   * the pace of the call's pings, and the call gives up when they do. One
   * taken whenever it came would have a server answering every request
   * with a nocall get the request back at once, as fast as it answers,
   * for ever. */
  if (hdrp->len == 0 && !ccall->ping.pinging) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(rpc__dg_do_nocall) No ping to answer; Dropped [%s]\n", rpc__dg_act_seq_string(hdrp)));
    return true;
  }
  rpc__dg_ccall_reset_ping(ccall, RPC_C_DG_FIRST_PING_WAIT);
  if (hdrp->len == 0) {
    if (c->xq.head->fragnum == 0 && (c->xq.base_flags & RPC_C_DG_PF_IDEMPOTENT)) {
      ccall->cancel.cancel_acked = 0;
      ccall->cancel.server_accepting = 1;
      ccall->cancel.cancel_pending = 0;
    }
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_do_nocall) Retransmitting %lu frags [%s]\n",
                    (unsigned long)(unsigned16)(c->xq.next_fragnum - c->xq.head->fragnum), rpc__dg_act_seq_string(hdrp)));
    rpc__dg_xmitq_restart(c);
    return true;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(rpc__dg_do_nocall) Has fack body [%s]\n", rpc__dg_act_seq_string(hdrp)));
  boolean32 sent_any = false;
  rpc__dg_do_fack_call(sp, rqe, c, &sent_any);
  if (!sent_any) stop_pinging(ccall);
  return true;
}

boolean32 rpc__dg_do_quack(rpc_dg_sock_pool_elt_p_t, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  if (!ccall || RPC_DG_SEQ_IS_LT(hdrp->seq, ccall->c.xq.hdr.seq)) return true;
  bool orphan_quack = hdrp->len == 0;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(rpc__dg_do_quack) Rcvd %s quack [%s]\n", orphan_quack ? "orphan" : "cancel",
                  rpc__dg_act_seq_string(hdrp)));
  if (!orphan_quack) {
    do_quack_body(rqe, ccall);
    return true;
  }
  if (is_orphan(ccall)) {
    quack_orphan(ccall);
    return true;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("Rcvd orphan quack in response to cancel [%s]\n", rpc__dg_act_seq_string(hdrp)));
  rpc__dg_call_signal_failure(&ccall->c, rpc_s_call_cancelled);
  return true;
}
