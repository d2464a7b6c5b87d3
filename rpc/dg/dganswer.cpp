/* Answers and the answers' budget: a server call whose stub has queued
 * all of an answer of several fragments does not wait on its client for
 * them to go. The call becomes final at once, with what is left unsent
 * still queued: the listener sends the next blasts as the client's facks
 * come, the call's timer sends again what was lost and gives the answer
 * up when the client stays silent, and the client's acknowledgement ends
 * it, as for any answer awaiting its acknowledgement. The call thread
 * returns to its pool.
 *
 * However many fragments the answer takes: a stub may queue 64 fragments
 * beyond those sent without waiting (what a call on a thread holds);
 * beyond that it queues on while the answer, counted at its fragments
 * queued, fits the answers' budget (rpc_g_dg_max_answer_pkts,
 * rpc/dglimits.h; a full budget makes room by its rule, rpc/dg/dgbudget.h),
 * and its thread waits on the client only when it does not. An answer left
 * to the queue counts whole against the budget, and against its host's
 * answers (rpc_g_peer_max_answers), whose new calls are not admitted while
 * the host is at that limit (rpc__dg_host_admits). An answer the budget
 * has no room for is sent by its call thread, which waits on its client
 * (rpc/dg/dgwait.h) and leaves the rest to the queue once the rest fits,
 * the last unacknowledged fragments of a pushed answer too: a call
 * waits on its client with no packets but those its thread holds, or
 * those the budget counts. A one-fragment answer is sent by its call
 * thread as before.
 *
 * Every hold counts what its call holds: the client's facks give back
 * what they free; the hold is judged by its call's pace (the one the
 * call's wait on its client keeps, c.c.pace). A hold given up for another
 * host's (its client stalled) is ended at once by drop_hold, under its
 * call's lock: an answer left to the queue goes (the call idle, its
 * client told nothing more), a request gathered loses its packets (the
 * call is orphaned at its next tick or packet), and an answer whose
 * thread waits on its client loses its queue, the thread woken to give
 * the call up. */
#include "rpc/compeer.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgscall.h"
#include "rpc/dg/dgwait.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcdbg.h"

#include <stddef.h>

namespace {

/* The elements of the answer: those queued (their fragment numbers run
 * on from the oldest not acknowledged), and the stub's last one. */
unsigned32 answer_elements(const rpc_dg_xmitq_t &xq) {
  const unsigned32 queued = xq.head ? static_cast<unsigned16>(xq.next_fragnum - xq.head->fragnum) : 0;
  return queued + (xq.part_xqe ? 1 : 0);
}

rpc_dg_scall_p_t scall_of(rpc_dg_hold_t *hold) {
  return reinterpret_cast<rpc_dg_scall_p_t>(reinterpret_cast<char *>(hold) - offsetof(rpc_dg_scall_t, hold));
}

/* The hold given up for another host's (the call locked): its packets go
 * now. */
void drop_hold(rpc_dg_hold_t *hold) {
  rpc_dg_scall_p_t scall = scall_of(hold);
  rpc_dg_call_p_t c = &scall->c;
  if (scall->flags & RPC_C_DG_SCALL_GATHERING) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_hold_take) a stalled request gathered is given up for another host's [%s]\n",
                    rpc__dg_act_seq_string(&c->xq.hdr)));
    rpc__dg_recvq_free(&c->rq);
    return;
  }
  if (rpc__dg_answer_given_up_end(scall)) return;
  /* Its thread waits on its client: it gives the call up once woken. */
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(rpc__dg_hold_take) a stalled answer on its thread is given up for another host's [%s]\n",
                  rpc__dg_act_seq_string(&c->xq.hdr)));
  rpc__dg_xmitq_free(&c->xq, c);
  rpc__dg_call_signal_failure(c, rpc_s_call_orphaned);
}

/* Takes or gives back what the answer's hold counts so that it counts the
 * answer's elements (and `more` beyond them): FALSE when they do not fit. */
bool hold_answer(rpc_dg_scall_p_t scall, unsigned32 more) {
  rpc_dg_call_p_t c = &scall->c;
  const unsigned32 n = answer_elements(c->xq) + more;
  const unsigned32 held = scall->hold.host ? scall->hold.pkts : 0;
  if (n < held) rpc__dg_hold_give(&scall->hold, held - n);
  /* Held against the budget, the answer waits on its client from now. */
  if (n > held) rpc__dg_scall_answer_begins(scall, rpc__clock_ran());
  return n <= held || rpc__dg_hold_take(rpc__dg_scall_hold(scall), rpc_e_dg_held_answers, c->c.peer, n - held);
}

/* Leaves the answer, all queued, to the queue (it fits the budget). */
void leave(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  rpc_dg_xmitq_t *xq = &c->xq;
  scall->flags |= RPC_C_DG_SCALL_ANSWER_QUEUED;
  /* Counted even beyond the host's limit: the call began before the host
   * reached it, and its thread must not wait on that host either. */
  rpc__peer_add(c->c.peer, rpc_e_peer_answer);
  /* No thread works on it from here: it may go for another host's once
   * its client stalls. */
  rpc__dg_hold_may_go(&scall->hold, true);
  /* Final before anything more goes: the facks of the client then bring
   * the next blasts from the listener, and the timer sends again. */
  rpc__dg_call_set_state(c, rpc_e_dg_cs_final);
  /* A fack already asked for brings the next blast; else one goes now. */
  if (xq->blast_size == 0 && xq->freqs_out == 0 && xq->first_unsent) xq->blast_size = 1;
  if (xq->blast_size > 0) rpc__dg_call_xmit(c, false);
}

}  // namespace

rpc_dg_hold_t *rpc__dg_scall_hold(rpc_dg_scall_p_t scall) {
  scall->hold.lock = &scall->c.c.m;
  scall->hold.drop = drop_hold;
  scall->hold.pace = &scall->c.c.pace;
  return &scall->hold;
}

boolean32 rpc__dg_answer_room(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  if (c->is_cbk || c->status != rpc_s_ok) return false;
  /* The fragments queued and the one the stub fills next. */
  return hold_answer(scall, 1);
}

boolean32 rpc__dg_answer_leave(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  rpc_dg_xmitq_t *xq = &c->xq;
  if (c->is_cbk || !xq->head || c->status != rpc_s_ok) return false;
  if (!hold_answer(scall, 0)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_answer_leave) no room in the answers' budget; sent by the call thread [%s]\n",
                    rpc__dg_act_seq_string(&xq->hdr)));
    return false;
  }
  xq->push = 1;
  rpc__dg_xmitq_append_pp(c);
  leave(scall);
  return true;
}

boolean32 rpc__dg_answer_rest(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  rpc_dg_xmitq_t *xq = &c->xq;
  /* One fragment is never left, nor what is not an answer. */
  if (c->is_cbk || !xq->head || c->status != rpc_s_ok || !(xq->base_flags & RPC_C_DG_PF_FRAG))
    return !xq->first_unsent;
  if (scall->flags & RPC_C_DG_SCALL_ANSWER_QUEUED) return true;
  if (!hold_answer(scall, 0)) return false;
  leave(scall);
  return true;
}

void rpc__dg_answer_freed(rpc_dg_scall_p_t scall, unsigned32 n) {
  if (scall->hold.host && scall->hold.kind == rpc_e_dg_held_answers) rpc__dg_hold_give(&scall->hold, n);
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
