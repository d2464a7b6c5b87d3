/* Answers left to the transmit queue: a server call whose stub has queued
 * all of an answer of several fragments does not wait on its client for
 * them to go. The call becomes final at once, with what is left unsent
 * still queued: the listener sends the next blasts as the client's facks
 * come, the call's timer sends again what was lost and gives the answer
 * up when the client stays silent, and the client's acknowledgement ends
 * it, as for any answer awaiting its acknowledgement. The call thread
 * returns to its pool.
 *
 * What such answers hold is bounded: each counts against its host's
 * answers (rpc_g_peer_max_answers), whose new calls are not admitted while
 * the host is at that limit (rpc__dg_host_admits), and its packets against
 * rpc_g_dg_max_answer_pkts (rpc/dglimits.h). A one-fragment answer is
 * sent by its call thread as before (it never waits on the client), and
 * so is any answer once the budget is used up. */
#include "rpc/compeer.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgscall.h"
#include "rpc/rpcdbg.h"

namespace {

/* The elements of the answer: those queued, and the stub's last one. */
unsigned32 answer_elements(const rpc_dg_xmitq_t &xq) {
  unsigned32 n = xq.part_xqe ? 1 : 0;
  for (rpc_dg_xmitq_elt_p_t xqe = xq.head; xqe; xqe = xqe->next) n++;
  return n;
}

}  // namespace

boolean32 rpc__dg_answer_leave(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  rpc_dg_xmitq_t *xq = &c->xq;
  if (c->is_cbk || !xq->head || c->status != rpc_s_ok) return false;
  const unsigned32 n = answer_elements(*xq);
  if (n > 0xFFFF || !rpc__dg_pkt_hold(rpc_e_dg_held_answers, n)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_answer_leave) answers' budget used up; sent by the call thread [%s]\n",
                    rpc__dg_act_seq_string(&xq->hdr)));
    return false;
  }
  scall->answer_pkts = static_cast<unsigned16>(n);
  scall->flags |= RPC_C_DG_SCALL_ANSWER_QUEUED;
  /* Counted even beyond the host's limit: the call began before the host
   * reached it, and its thread must not wait on that host either. */
  rpc__peer_add(c->c.peer, rpc_e_peer_answer);
  xq->push = 1;
  rpc__dg_xmitq_append_pp(c);
  /* Final before anything goes: the facks of the client then bring the
   * next blasts from the listener, and the timer sends again. */
  rpc__dg_call_set_state(c, rpc_e_dg_cs_final);
  /* A fack already asked for brings the next blast; else one goes now. */
  if (xq->blast_size == 0 && xq->freqs_out == 0 && xq->first_unsent) xq->blast_size = 1;
  if (xq->blast_size > 0) rpc__dg_call_xmit(c, false);
  return true;
}

void rpc__dg_answer_done(rpc_dg_scall_p_t scall) {
  if (!(scall->flags & RPC_C_DG_SCALL_ANSWER_QUEUED)) return;
  scall->flags &= ~RPC_C_DG_SCALL_ANSWER_QUEUED;
  rpc__dg_pkt_unhold(rpc_e_dg_held_answers, scall->answer_pkts);
  scall->answer_pkts = 0;
  rpc__peer_give(scall->c.c.peer, rpc_e_peer_answer);
}
