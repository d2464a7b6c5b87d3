/* A datagram server call's thread waiting on its client: for the rest of
 * a request its stub reads (a request larger than its receive window), or
 * for the client to take an answer the answers' budget has no room for.
 * Such a wait holds a call thread for as long as the client lets it, so
 * it is bounded three ways:
 *
 * - An answer's wait counts among the pools' calls waiting on their
 *   clients (rpc__cthread_call_waits), a request's from its hand-over
 *   (rpc/dg/dggather.cpp), with its client's pace: the listener tells the
 *   pools as the client's packets come. While its client keeps moving
 *   data the call holds its thread; once the client stalls, the pools may
 *   give it up for a call that takes its thread (orphaned: its client
 *   hears nothing more of it).
 * - The server's stop gives every such call up at once (its thread gets
 *   out of the wait, the call ends as an orphan), with every request still
 *   arriving without a thread, and no such wait begins while the server
 *   does not listen. A manager that runs is the application's: the stop
 *   waits for it, and gives up only its waits on its client.
 * - One call's wait can be given up at once (rpc__dg_scall_give_up_wait),
 *   as the stop does, for the pools to take back a waiting thread.
 *
 * A thread marks its wait on the call (RPC_C_DG_SCALL_PEER_WAIT) under the
 * call's lock in the same hold in which it learns that the server listens
 * (rpc__cthread_started); the stop marks the server stopped before it looks
 * for marks under each call's lock, so it finds every wait begun before,
 * and every later one sees the server stopped. */
#ifndef RPC_DG_DGWAIT_H
#define RPC_DG_DGWAIT_H

#include "rpc/comcall.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Installs the server calls' part of the common call's waits
 * (rpc_g_dg_peer_wait_begin, rpc_g_dg_peer_wait_end, rpc_g_dg_answer_room,
 * rpc_g_dg_answer_rest, rpc_g_dg_peer_moved)
 * and the protocol's slots of rpc_g_cthread_end_peer_waits and
 * rpc_g_cthread_give_up_wait. */
void rpc__dg_wait_install(void);

/* The server call (locked) waits on its client for its request from now
 * (its first packet, or a thread taking it over from a queue or parked,
 * where its client could not move): the pace of that wait (c.c.pace)
 * starts now, with the lull a request's client may take
 * (rpc__dg_request_lull). The call threads, its hold and the request's
 * arrival limit read it; the listener moves it as the packets come. */
void rpc__dg_scall_pace_start(struct rpc_dg_scall_t *scall);
/* The wait on the call's answer begins (the call locked): the first time
 * for this answer, its client's pace (c.c.pace) starts at `since` (with no
 * lull: the server sends, and the client's facks say what it takes), and
 * the wait goes on, one pace, through the answer's hold, its thread's
 * waits, the queue and the final state until the answer is over. Later
 * calls for the same answer change nothing. */
void rpc__dg_scall_answer_begins(struct rpc_dg_scall_t *scall, unsigned32 since);

/* Gives up the server call's wait on its client at once: a call whose
 * thread waits on its client, or runs counted among the calls waiting so
 * (its request still arriving, or its answer let wait), is orphaned: its
 * thread gets out of its wait (and out of a question it asks its client)
 * with a failure, and the call ends without a word more to the client.
 * Nothing happens to any other call, or when the call has ended
 * meanwhile: it is looked for among the server's calls, so the caller
 * need not keep it alive. Takes the global mutex and the call's lock: the
 * caller holds neither, nor the call-thread mutex. The protocol's slot of
 * rpc_g_cthread_give_up_wait, called under the call-thread mutex, wakes
 * the protocol's ender (rpc/comcthd.h), whose thread does the same for
 * every call the pools still say they gave up (rpc__cthread_given_up),
 * also one a thread took from its queue whose executor has not yet begun
 * (it ends as it begins). */
void rpc__dg_scall_give_up_wait(rpc_call_rep_p_t call);

/* The protocol's slot of rpc_g_cthread_end_peer_waits: the server stops,
 * and every call whose thread waits on its client is given up as above,
 * as is every question out (rpc__dg_questions_end) and every request
 * still arriving without a thread (gathered, parked, or queued), with what
 * it holds. Answers left to the queue go on out. Takes the global mutex. */
void rpc__dg_end_peer_waits(void);

RPC_END_DECLS

#endif
