/* Requests gathered before a call thread: a new server call whose request
 * did not come whole in its first packet takes a packet reservation and
 * collects its fragments in its receive queue (the listener facks them as
 * any call's) without a call thread, and goes to the call threads once
 * whole. A client that trickles its request so holds packets, bounded per
 * call by its receive window and in all by rpc_g_dg_max_gathered_pkts,
 * not a thread; and a quick multi-fragment request never waits for a
 * thread behind trickles.
 *
 * A full budget is shared by its rule (rpc/dg/dgbudget.h): the host holding
 * the most gives up its oldest stalled request (its client sent less than
 * the minimum pace in a window) for a host holding less, or holding none,
 * whose request is then gathered at once; the request given up loses its
 * packets at once and ends at its call's next tick or packet, as one past
 * its arrival limit does. A request whose client keeps sending is never
 * given up.
 *
 * A request larger than its window (or [in] pipes) cannot be whole before
 * its stub reads: it goes to the call threads once it fills the window,
 * marked as waiting on its client, within the pools' share for such calls
 * (rpc/comcthd.h). Whether gathered or read on a call thread, a request
 * not yet whole counts against its host's requests arriving
 * (rpc_g_peer_max_arriving): one host's trickles cost that host alone. A
 * gathered request counts so, and holds its budget, until a call thread
 * takes it: a whole one whose client is first asked who it is keeps both
 * while its question is out.
 *
 * A request the threads refuse once it is due (the pools' queues full, or
 * the questions out at their bound with no host holding more than its
 * client's) has been acknowledged in part already: its client has let go
 * of the fragments the listener facked and cannot send them again. Such
 * a call is parked, not backed out: it keeps what it
 * gathered, within the same budget and host counts, takes nothing beyond
 * its window, and is offered to the threads again each second by its
 * timer and at its client's pings and packets, until one takes it or its
 * request's arrival limit (counted from its first packet, the parked time
 * included) gives it up. Handed to the threads, its client's pace goes on
 * from where it stood when the call was parked: the time parked, the
 * server's, counts neither for the client nor against it. A request whose
 * question was answered but which the pools then refuse is parked so too.
 *
 * The limits on a request's silence and on its whole arrival stay the
 * call timer's (rpc/dg/dgscall.cpp): a gathering call is receiving. What
 * hands a call to the threads is the request handler's (dgshand.cpp). */
#include "rpc/compeer.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgscall.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcdbg.h"

namespace {

/* The gathering ends (budget given back); the reservation stays. */
void end_gathering(rpc_dg_scall_p_t scall) {
  if (!(scall->flags & RPC_C_DG_SCALL_GATHERING)) return;
  scall->flags &= ~RPC_C_DG_SCALL_GATHERING;
  rpc__dg_hold_end(&scall->hold);
}

}  // namespace

boolean32 rpc__dg_whole_in_packet(rpc_dg_pkt_hdr_p_t hdrp) {
  return !(hdrp->flags & RPC_C_DG_PF_FRAG) || (hdrp->fragnum == 0 && (hdrp->flags & RPC_C_DG_PF_LAST_FRAG));
}

rpc_dg_gather_t rpc__dg_gather_begin(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  if (!rpc__peer_take(c->c.peer, rpc_e_peer_arriving)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_gather_begin) host at its limit of requests arriving; Dropped [%s]\n",
                    rpc__dg_act_seq_string(&c->xq.hdr)));
    return rpc_e_dg_gather_refused;
  }
  scall->flags |= RPC_C_DG_SCALL_ARRIVING;
  /* Counted at its whole window: the most it may hold while gathering. A
   * full budget makes room from the host holding the most. */
  const unsigned16 window = c->rq.window_size;
  if (c->is_cbk || !rpc__dg_hold_take(rpc__dg_scall_hold(scall), rpc_e_dg_held_gathered, c->c.peer, window))
    return rpc_e_dg_gather_thread;
  if (!c->has_pkt_reservation) rpc__dg_pkt_make_reservation(c, false);
  if (!c->has_pkt_reservation) {
    rpc__dg_hold_end(&scall->hold);
    return rpc_e_dg_gather_thread;
  }
  /* No thread works on it: it may go for another host's request once its
   * client stalls. */
  rpc__dg_hold_may_go(&scall->hold, true);
  scall->flags |= RPC_C_DG_SCALL_GATHERING;
  return rpc_e_dg_gather_taken;
}

boolean32 rpc__dg_gather_due(rpc_dg_scall_p_t scall) {
  if ((scall->flags & (RPC_C_DG_SCALL_GATHERING | RPC_C_DG_SCALL_HELD_BY_EXECUTOR)) !=
      RPC_C_DG_SCALL_GATHERING)
    return false;
  const rpc_dg_recvq_t &rq = scall->c.rq;
  return rq.all_pkts_recvd || rq.queue_len >= rq.window_size;
}

boolean32 rpc__dg_gather_full(rpc_dg_scall_p_t scall, rpc_dg_pkt_hdr_p_t hdrp) {
  const rpc_dg_recvq_t &rq = scall->c.rq;
  return (scall->flags & RPC_C_DG_SCALL_GATHERING) && rq.queue_len >= rq.window_size &&
         !RPC_DG_FRAGNUM_IS_LT(hdrp->fragnum, rq.next_fragnum);
}

void rpc__dg_gather_taken(rpc_dg_scall_p_t scall) {
  end_gathering(scall);
  if (scall->c.rq.all_pkts_recvd) rpc__dg_arrival_over(scall);
}

void rpc__dg_gather_park(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(rpc__dg_gather_park) no thread takes the call now; it waits with its request [%s]\n",
                  rpc__dg_act_seq_string(&c->xq.hdr)));
  c->c.cthread_flags &= ~RPC_C_CALL_UNREADY;
  scall->flags &= ~(RPC_C_DG_SCALL_HELD_BY_EXECUTOR | RPC_C_DG_SCALL_UNREADY | RPC_C_DG_SCALL_ASKING |
                    RPC_C_DG_SCALL_QUEUED);
  /* Refused again when offered: it stays parked since it first was. */
  if (!(scall->flags & RPC_C_DG_SCALL_PARKED)) scall->parked_at = rpc__clock_ran();
  scall->flags |= RPC_C_DG_SCALL_PARKED;
  /* The executor's: the entry's link and the timer's stay. */
  if (c->refcnt < 2) RPC_FATAL("scall->c.refcnt >= 2");
  c->refcnt--;
}

void rpc__dg_arrival_over(rpc_dg_scall_p_t scall) {
  if (!(scall->flags & RPC_C_DG_SCALL_ARRIVING)) return;
  scall->flags &= ~RPC_C_DG_SCALL_ARRIVING;
  rpc__peer_give(scall->c.c.peer, rpc_e_peer_arriving);
}

void rpc__dg_gather_abandon(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  if (scall->flags & RPC_C_DG_SCALL_GATHERING) {
    end_gathering(scall);
    /* No executor will take what was gathered. */
    rpc__dg_recvq_free(&c->rq);
    if (c->has_pkt_reservation) rpc__dg_pkt_cancel_reservation(c);
  }
  rpc__dg_arrival_over(scall);
}

boolean32 rpc__dg_gather_given_up(rpc_dg_scall_p_t scall) {
  return (scall->flags & RPC_C_DG_SCALL_GATHERING) && rpc__dg_hold_given_up(&scall->hold);
}

boolean32 rpc__dg_host_admits(rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  if (!(hdrp->flags & RPC_C_DG_PF_MAYBE) && rpc__peer_addr_full(&rqe->from.a, rpc_e_peer_answer)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_host_admits) host at its limit of answers left to the queue; Dropped [%s]\n",
                    rpc__dg_act_seq_string(hdrp)));
    return false;
  }
  if (!rpc__dg_whole_in_packet(hdrp) && rpc__peer_addr_full(&rqe->from.a, rpc_e_peer_arriving)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_host_admits) host at its limit of requests arriving; Dropped [%s]\n",
                    rpc__dg_act_seq_string(hdrp)));
    return false;
  }
  return true;
}
