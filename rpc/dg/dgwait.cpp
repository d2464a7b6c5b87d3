/* A datagram server call's thread waiting on its client: whether it may
 * begin a wait, its mark while it waits, and the giving up of such calls
 * one at a time and at the server's stop. The waits themselves are the
 * common call's (rpc/dg/dgcall.cpp), which asks here through its hooks;
 * an answer's room in the budget is dganswer.cpp's. */
#include "rpc/dg/dgwait.h"

#include "rpc/comcthd.h"
#include "rpc/compeer.h"
#include "rpc/cominit.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgquestion.h"
#include "rpc/dg/dgscall.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"

namespace {

rpc_dg_scall_p_t as_scall(rpc_dg_call_p_t call) {
  return reinterpret_cast<rpc_dg_scall_p_t>(call);
}

/* Does the call's executor hold it, its client not being asked who it
 * is, while it waits or is to wait for its request or for its client to
 * take its answer (the call locked)? Flagged queued or not: a call flagged
 * queued may still wait in a queue, or have been taken from it by a thread
 * whose executor has not yet begun (the executor clears the flag), which
 * only the pools can tell. */
bool held_for_client(const rpc_dg_scall_t &scall) {
  const rpc_dg_call_t &c = scall.c;
  if (c.is_cbk || (c.state != rpc_e_dg_cs_recv && c.state != rpc_e_dg_cs_xmit)) return false;
  const unsigned32 held = RPC_C_DG_SCALL_HELD_BY_EXECUTOR | RPC_C_DG_SCALL_ASKING;
  if ((scall.flags & held) != RPC_C_DG_SCALL_HELD_BY_EXECUTOR) return false;
  return (scall.flags & (RPC_C_DG_SCALL_PEER_WAIT | RPC_C_DG_SCALL_UNREADY | RPC_C_DG_SCALL_ANSWER_WAITS)) != 0;
}

/* Does the call's thread wait on its client, or run counted among the
 * calls waiting so (the call locked)? As above, and not in a queue. */
bool waits_on_client(const rpc_dg_scall_t &scall) {
  return !(scall.flags & RPC_C_DG_SCALL_QUEUED) && held_for_client(scall);
}

/* The question a call's thread asks its client (the binding it asks
 * through: only compared), given up (global mutex held). */
void end_question(rpc_dg_ccall_p_t ccall, pointer_t way) {
  RPC_DG_CALL_LOCK(&ccall->c);
  if (static_cast<pointer_t>(ccall->h) == way) rpc__dg_ccall_give_up(ccall, rpc_s_call_orphaned);
  RPC_DG_CALL_UNLOCK(&ccall->c);
}

/* Does the call wait on its client, with a thread or without: as above,
 * or its request still arriving (gathered, parked, queued)? */
bool arriving_or_waiting(const rpc_dg_scall_t &scall) {
  const unsigned32 arriving = RPC_C_DG_SCALL_GATHERING | RPC_C_DG_SCALL_ARRIVING | RPC_C_DG_SCALL_PARKED;
  return waits_on_client(scall) || (!scall.c.is_cbk && scall.c.state == rpc_e_dg_cs_recv && (scall.flags & arriving));
}

/* Gives the call up when it waits on its client as `which` tells (global
 * mutex held, the call not locked). */
void give_up_if(rpc_dg_scall_p_t scall, bool (*which)(const rpc_dg_scall_t &scall)) {
  rpc_dg_call_p_t c = &scall->c;
  RPC_DG_CALL_LOCK(c);
  if (!which(*scall)) {
    RPC_DG_CALL_UNLOCK(c);
    return;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(rpc__dg_scall_give_up_wait) the wait on the client is given up [%s]\n",
                  rpc__dg_act_seq_string(&c->xq.hdr)));
  /* A question its thread asks its client goes with it. */
  pointer_t way = scall->scte ? scall->scte->way_binding : nullptr;
  rpc__dg_scall_orphan_call(scall);
  RPC_DG_CALL_UNLOCK(c);
  if (way) rpc__dg_ccallt_each(end_question, way);
}

void give_up_if_wanted(rpc_dg_scall_p_t scall, pointer_t call) {
  if (&scall->c.c == static_cast<rpc_call_rep_p_t>(call)) give_up_if(scall, waits_on_client);
}

void give_up_at_stop(rpc_dg_scall_p_t scall, pointer_t) {
  give_up_if(scall, arriving_or_waiting);
}

/* The call's own thread gives it up, as it may not wait (the call locked,
 * and locked again on return; the global mutex not held). */
void give_up_own(rpc_dg_scall_p_t scall, const char *why) {
  rpc_dg_call_p_t c = &scall->c;
  if (RPC_MUTEX_TRY_LOCK(rpc_g_global_mutex) != 1) {
    RPC_DG_CALL_UNLOCK(c);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    RPC_DG_CALL_LOCK(c);
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(rpc__dg_peer_wait) %s: the call is given up [%s]\n", why, rpc__dg_act_seq_string(&c->xq.hdr)));
  rpc__dg_scall_give_up_own(scall);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

boolean32 wait_begin(rpc_dg_call_p_t call, boolean32 answer, unsigned32 *status) {
  /* A call that failed does not wait: its wait returns the failure. */
  if (!rpc__dg_call_is_scall(call) || call->is_cbk || call->status != rpc_s_ok) return true;
  rpc_dg_scall_p_t scall = as_scall(call);
  const char *refused = nullptr;
  /* An answer's wait counts among the calls waiting on their clients from
   * its first on, its client's pace with it. */
  if (answer && !(scall->flags & RPC_C_DG_SCALL_ANSWER_WAITS)) {
    rpc__dg_scall_answer_begins(scall, rpc__clock_ran());
    if (rpc__cthread_call_waits(&call->c)) {
      scall->flags |= RPC_C_DG_SCALL_ANSWER_WAITS;
    } else {
      refused = "the call threads gave it up, or the server stops";
    }
  }
  if (!refused && !rpc__cthread_started()) refused = "the server does not listen";
  if (!refused) {
    scall->flags |= RPC_C_DG_SCALL_PEER_WAIT;
    /* What its answer holds of the budget may go while it waits, once its
     * client stalls. */
    if (answer && scall->hold.host && scall->hold.kind == rpc_e_dg_held_answers) rpc__dg_hold_may_go(&scall->hold, true);
    return true;
  }
  give_up_own(scall, refused);
  *status = call->status != rpc_s_ok ? call->status : rpc_s_call_orphaned;
  return false;
}

void wait_end(rpc_dg_call_p_t call) {
  if (!rpc__dg_call_is_scall(call)) return;
  rpc_dg_scall_p_t scall = as_scall(call);
  scall->flags &= ~RPC_C_DG_SCALL_PEER_WAIT;
  if (call->is_cbk) return;
  /* Its thread works on its answer again (the call's lock is held, so no
   * take of another call's can have it given up from here on). */
  if (scall->hold.may_go && !(scall->flags & RPC_C_DG_SCALL_ANSWER_QUEUED) &&
      scall->hold.kind == rpc_e_dg_held_answers)
    rpc__dg_hold_may_go(&scall->hold, false);
  /* Its client's progress reached the call threads as it came
   * (peer_moved); whether they gave the call up meanwhile is asked here,
   * so that its thread ends it at once. */
  const char *given_up = nullptr;
  if ((scall->flags & (RPC_C_DG_SCALL_UNREADY | RPC_C_DG_SCALL_ANSWER_WAITS)) && rpc__cthread_given_up(&call->c))
    given_up = "the call threads gave it up for another call";
  if (!(scall->flags & RPC_C_DG_SCALL_ANSWER_QUEUED) && rpc__dg_hold_given_up(&scall->hold))
    given_up = "its answer's packets were given up for another host's";
  if (given_up && (call->state == rpc_e_dg_cs_recv || call->state == rpc_e_dg_cs_xmit)) give_up_own(scall, given_up);
}

boolean32 answer_room(rpc_dg_call_p_t call) {
  return rpc__dg_call_is_scall(call) && rpc__dg_answer_room(as_scall(call));
}

boolean32 answer_rest(rpc_dg_call_p_t call) {
  if (!rpc__dg_call_is_scall(call)) return !call->xq.first_unsent;
  return rpc__dg_answer_rest(as_scall(call));
}

/* The call's client moved bytes (the call locked; on the listener, or
 * any thread that reads for the protocol): request bytes taken in, or n
 * packets of its answer acknowledged. They move the one pace of the call's
 * wait on its client (c.c.pace), which its hold, the activity table and
 * the call threads read; while the call threads count the call as waiting
 * on its client they are told each time the client has moved the minimum
 * within a window, so that calls its host held back may run. */
void peer_moved(rpc_dg_call_p_t call, unsigned32 n, unsigned32 bytes) {
  if (!rpc__dg_call_is_scall(call) || call->is_cbk) return;
  rpc_dg_scall_p_t scall = as_scall(call);
  /* A fack moves the answer on, and shows nothing of its host: a sender
   * writing blind can name the activity, sequence and fragments. */
  rpc__dg_answer_freed(scall, n);
  if (!rpc__peer_pace_moved(&call->c.pace, bytes, rpc__clock_ran())) return;
  if (scall->flags & (RPC_C_DG_SCALL_UNREADY | RPC_C_DG_SCALL_ANSWER_WAITS))
    (void)rpc__cthread_call_progress(&call->c);
}

/* Does the call wait on its client on its thread, and have the pools given
 * that wait up? The pools give up a call from when a thread takes it, so
 * also one still flagged queued whose executor has not begun: passed over
 * here, it would begin its wait after this one look and hear of the
 * give-up only at its wait's limit, its heir waiting for the thread. Its
 * executor, beginning, finds it orphaned and ends it at once. */
bool given_up_by_the_pools(const rpc_dg_scall_t &scall) {
  return held_for_client(scall) && rpc__cthread_given_up(const_cast<rpc_call_rep_p_t>(&scall.c.c));
}

void give_up_if_given_up(rpc_dg_scall_p_t scall, pointer_t) {
  give_up_if(scall, given_up_by_the_pools);
}

/* Ends the calls whose waits the pools gave up (no lock held), on the
 * thread of the pools' ender. Only the calls the pools still say they gave
 * up are ended: a call given up may have ended by now, its record serving
 * another. */
void end_given_up() {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__dg_sct_each_scall(give_up_if_given_up, nullptr);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

/* Made as the protocol starts (rpc__dg_wait_install), before any call. */
rpc_cthread_ender_t *ender = nullptr;

/* The protocol's slot of rpc_g_cthread_give_up_wait (the call-thread mutex
 * held: no call's lock may be taken here): the ender's thread ends the
 * call. */
void give_up_soon(rpc_call_rep_p_t) {
  rpc__cthread_ender_wake(ender);
}

}  // namespace

void rpc__dg_wait_install(void) {
  rpc_g_dg_peer_wait_begin = wait_begin;
  rpc_g_dg_peer_wait_end = wait_end;
  rpc_g_dg_answer_room = answer_room;
  rpc_g_dg_answer_rest = answer_rest;
  rpc_g_dg_peer_moved = peer_moved;
  rpc_g_cthread_end_peer_waits[RPC_C_PROTOCOL_ID_NCADG] = rpc__dg_end_peer_waits;
  if (!ender) ender = rpc__cthread_ender_new(end_given_up);
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCADG] = give_up_soon;
}

void rpc__dg_scall_pace_start(rpc_dg_scall_p_t scall) {
  rpc__peer_pace_start_lull(&scall->c.c.pace, rpc__clock_ran(), rpc__dg_request_lull());
  scall->flags &= ~RPC_C_DG_SCALL_ANSWER_PACED;
}

void rpc__dg_scall_answer_begins(rpc_dg_scall_p_t scall, rpc_clock_t since) {
  if (scall->flags & RPC_C_DG_SCALL_ANSWER_PACED) return;
  scall->flags |= RPC_C_DG_SCALL_ANSWER_PACED;
  rpc__peer_pace_start(&scall->c.c.pace, since);
}

void rpc__dg_scall_give_up_wait(rpc_call_rep_p_t call) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__dg_sct_each_scall(give_up_if_wanted, call);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

void rpc__dg_end_peer_waits(void) {
  rpc__dg_questions_end();
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__dg_sct_each_scall(give_up_at_stop, nullptr);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}
