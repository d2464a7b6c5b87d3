/* Answers left to the transmit queue: a server call whose stub has queued
 * all of an answer of several fragments does not wait on its client for
 * them to go. The call becomes final at once, with what is left unsent
 * still queued: the listener sends the next blasts as the client's facks
 * come, the call's timer sends again what was lost and gives the answer
 * up when the client stays silent, and the client's acknowledgement ends
 * it, as for any answer awaiting its acknowledgement. The call thread
 * returns to its pool.
 *
 * However many fragments the answer takes: a stub may queue 64 fragments
 * beyond those sent without waiting; beyond that it queues on while the
 * answer, counted at its fragments queued, fits the answers' budget
 * (rpc_g_dg_max_answer_pkts, rpc/dglimits.h; a full budget makes room by
 * its rule, rpc/dg/dgbudget.h), and its thread waits on the client only
 * when it does not (within the pools' share for calls waiting on their
 * clients, rpc/dg/dgwait.h). An answer left to the queue counts whole
 * against the budget, and against its host's answers
 * (rpc_g_peer_max_answers), whose new calls are not admitted while the
 * host is at that limit (rpc__dg_host_admits); no thread works on it, so
 * it may be given up for another host's answer when the budget is full. A
 * one-fragment answer is sent by its call thread as before (it never
 * waits on the client), and so is any answer the budget has no room for.
 */
#include "rpc/compeer.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgscall.h"
#include "rpc/rpcdbg.h"

namespace {

/* The elements of the answer: those queued (their fragment numbers run
 * on from the oldest not acknowledged), and the stub's last one. */
unsigned32 answer_elements(const rpc_dg_xmitq_t &xq) {
  const unsigned32 queued = xq.head ? static_cast<unsigned16>(xq.next_fragnum - xq.head->fragnum) : 0;
  return queued + (xq.part_xqe ? 1 : 0);
}

}  // namespace

boolean32 rpc__dg_answer_room(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  if (c->is_cbk || c->status != rpc_s_ok) return false;
  /* The fragments queued and the one the stub fills next. */
  const unsigned32 n = answer_elements(c->xq) + 1;
  const unsigned32 held = scall->hold.host ? scall->hold.pkts : 0;
  return n <= held || rpc__dg_hold_take(&scall->hold, rpc_e_dg_held_answers, c->c.peer, n - held);
}

boolean32 rpc__dg_answer_leave(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  rpc_dg_xmitq_t *xq = &c->xq;
  if (c->is_cbk || !xq->head || c->status != rpc_s_ok) return false;
  const unsigned32 n = answer_elements(*xq);
  const unsigned32 held = scall->hold.host ? scall->hold.pkts : 0;
  if (n < held) {
    rpc__dg_hold_give(&scall->hold, held - n);
  } else if (n > held && !rpc__dg_hold_take(&scall->hold, rpc_e_dg_held_answers, c->c.peer, n - held)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_answer_leave) no room in the answers' budget; sent by the call thread [%s]\n",
                    rpc__dg_act_seq_string(&xq->hdr)));
    return false;
  }
  scall->flags |= RPC_C_DG_SCALL_ANSWER_QUEUED;
  /* Counted even beyond the host's limit: the call began before the host
   * reached it, and its thread must not wait on that host either. */
  rpc__peer_add(c->c.peer, rpc_e_peer_answer);
  /* No thread works on it from here: it may go for another host's. */
  rpc__dg_hold_may_go(&scall->hold, true);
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
  if (scall->hold.kind == rpc_e_dg_held_answers) rpc__dg_hold_end(&scall->hold);
  if (!(scall->flags & RPC_C_DG_SCALL_ANSWER_QUEUED)) return;
  scall->flags &= ~RPC_C_DG_SCALL_ANSWER_QUEUED;
  rpc__peer_give(scall->c.c.peer, rpc_e_peer_answer);
}

boolean32 rpc__dg_answer_given_up_end(rpc_dg_scall_p_t scall) {
  if (!(scall->flags & RPC_C_DG_SCALL_ANSWER_QUEUED) || !rpc__dg_hold_given_up(&scall->hold)) return false;
  rpc_dg_call_p_t c = &scall->c;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(rpc__dg_answer_given_up_end) answer given up for another host's [%s]\n",
                  rpc__dg_act_seq_string(&c->xq.hdr)));
  rpc__dg_answer_done(scall);
  rpc__dg_xmitq_free(&c->xq, c);
  rpc__dg_call_set_state(c, rpc_e_dg_cs_idle);
  return true;
}
