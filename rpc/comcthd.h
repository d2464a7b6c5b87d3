/* Call threads: server calls run on call threads, never on the listener or
 * the protocols' receiver threads. A protocol hands a new server call to
 * rpc__cthread_invoke with its executor; an idle thread runs it, or it waits
 * in a queue. Threads belong to pools: the default pool, made when the
 * server starts listening, and reserved pools an application makes, to
 * which its pool-selection routine assigns calls by object, interface and
 * operation. A call queued for a reserved pool also waits in the default
 * pool's queue: whichever pool's thread comes first runs it.
 *
 * Also the cancel bookkeeping of a server call (cancels counted and posted
 * to its thread) and the delayed freeing of pools by the reaper timer.
 *
 * A thread that reads requests (the network listener, an association's
 * receiver) may offer its reading role around a dispatch: the request it
 * hands over then runs on it at once, and the idle thread the request would
 * have woken takes the role instead, so a call costs one wake-up, not two
 * (rpc__cthread_offer_role).
 *
 * One call-thread mutex guards everything here. It comes after the global
 * mutex, a call's mutex and the listener mutex (rpc/cominit.h): the
 * protocols hand calls over and report on them holding their own locks or
 * none, and the listen starts the pools under the listener's. Under it
 * the pools take only the per-host table's, the timer's, the clock's and
 * an ender's mutexes (an ender's own takes none), and run the
 * application's pool-selection routine and the protocols' give-up slots;
 * a call thread lets it go before it takes a call's mutex, and enters the
 * executor with the call's mutex held. */
#ifndef RPC_COMCTHD_H
#define RPC_COMCTHD_H

#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/comlist.h"
#include "rpc/compeer.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcbase.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

typedef struct cthread_pool_elt_t *cthread_pool_elt_p_t;

/* A reading role (the network listener's loop, one association's receiver
 * loop) that the thread dispatching a request can hand to the idle call
 * thread the request would have woken, so that the reading thread runs the
 * call at once and the woken thread reads on. */
typedef struct rpc_cthread_role_t {
  /* The reading loop: it returns when the role ends, or at once when
   * rpc__cthread_withdraw_offer said the role was handed on. It sets its own
   * cancel state on entry. */
  void (*run)(pointer_t arg);
  pointer_t arg;
  /* Where the role's owner keeps the thread running the role (cancels,
   * joins and "is it me" checks read it). The hand-off stores the new
   * holder there with an atomic store, under the call-thread mutex, while
   * the thread handing on holds the protocol's lock of the dispatch; read
   * it with an atomic load (or under that lock). A joiner that finds the
   * thread it read detached (DCE_ESRCH) reads the holder again. */
  dce_pthread_t *holder;
} rpc_cthread_role_t;

/* Call-thread states. */
#define rpc_c_no_cthread 0 /* none, or stopped */
#define rpc_c_idle_cthread 1
#define rpc_c_active_cthread 2

/* One call thread (an entry of its pool's table, memory type 75). */
typedef struct cthread_elt_t {
  unsigned8 thread_state;
  dce_pthread_t thread_id;
  dce_pthread_cond_t thread_cond; /* the thread waits on it for work */
  cthread_pool_elt_p_t pool;
  rpc_call_rep_p_t call_rep;
  /* Wake-ups given outside the call-thread mutex and not yet done: the
   * entry and its condition stay until they are (atomic). */
  unsigned32 wakes_in_flight;
  /* The call it was handed had waited in a queue. */
  unsigned8 handed_queued;
  /* A reading role handed to the thread that was this entry's (role_for)
   * when the thread now here took the entry over with a call; the role is
   * ready once that thread let the role go. The entry stays until the
   * role's new thread took it. */
  dce_pthread_t role_for;
  unsigned8 role_ready;
  rpc_cthread_role_t role;
  /* The thread waiting on the entry with a short time limit (it lingers
   * after its work), or about to; null when none. A role for it may be
   * parked. Guarded by the call-thread mutex. */
  dce_pthread_t lingerer;
  /* A ready role whose thread was not woken, as it lingered: the thread
   * that took the entry over wakes it once its call ends or waits, unless
   * the lingering thread took the role on its own first (atomic: whoever
   * clears it owes the entry's wake-up in flight). */
  unsigned32 role_parked;
  /* The call waiting on its peer that this entry counts in its pool's
   * n_unready, or null; and that call's host (a reference of the entry's
   * own, so that the count outlives the call's record), or null. */
  rpc_call_rep_p_t unready_call;
  struct rpc_peer_t *unready_peer;
  /* The call it counts waits for its client to take its answer (not for
   * the rest of its request). */
  unsigned8 unready_answer;
  /* When the entry began to count that call (rpc__clock_ran): its peer's
   * pace (the call's own, rpc_call_rep_t.pace) counts from then at the
   * earliest, as the peer could not move while the call waited in a
   * queue. The call holds a place of the shares, and may be given up, only
   * while it has stalled (rpc/compeer.h). */
  unsigned32 counted_at;
  /* The call it runs, given up for another call (rpc_g_cthread_give_up_wait);
   * null when none. given_up_ending: its protocol has begun to end it (it
   * asked rpc__cthread_given_up, or the call's thread learnt it), and the
   * give-up is no longer taken back. */
  rpc_call_rep_p_t given_up;
  unsigned8 given_up_ending;
  /* The call given that call's thread (RPC_C_CALL_HEIR): the entry's
   * thread runs it next, once the executor of the call given up returns;
   * null when none. heir_pool: the pool chosen for it, which it waits for
   * again if the give-up is taken back (null: the default pool). */
  rpc_call_rep_p_t heir;
  struct cthread_pool_elt_t *heir_pool;
} cthread_elt_t, *cthread_elt_p_t;

/* A call's place in a reserved pool's queue (memory type 76). */
typedef struct cthread_queue_elt_t {
  rpc_list_t link;
  cthread_pool_elt_p_t pool;
  rpc_call_rep_p_t call_rep;
} cthread_queue_elt_t;

/* pool flags. */
#define RPC_C_CTHREAD_POOL_STOP 0x1u
#define RPC_C_CTHREAD_POOL_QELTS 0x2u /* keeps its own queue elements (reserved pools) */

/* A pool (memory type 74). The default pool's queue holds the calls
 * themselves (through their links); a reserved pool's holds queue
 * elements. */
typedef struct cthread_pool_elt_t {
  rpc_list_t link; /* the reserved pools, or the reaper's list */
  unsigned16 n_cthreads;
  unsigned16 n_idle;
  cthread_elt_p_t ctbl;
  cthread_elt_p_t idle_cthread; /* the thread that went idle last */
  unsigned32 n_queued;
  unsigned32 max_queued;
  rpc_list_t call_queue;
  rpc_list_t free_queue;
  unsigned32 flags;
  /* Calls waiting on their peers (RPC_C_CALL_UNREADY): run by the pool's
   * threads, and counted in n_queued. */
  unsigned32 n_unready;
  unsigned32 n_queued_unready;
  /* Calls queued because their host is at its share of the pool
   * (RPC_C_CALL_HOST_HELD): counted here alone, not in n_queued. */
  unsigned32 n_queued_held;
  /* What its threads hold for their peers, as the pools last counted it
   * for a choice (the runtime's own). */
  struct rpc_cthread_tally_t *tally;
} cthread_pool_elt_t;

typedef cthread_pool_elt_p_t rpc_thread_pool_handle_t;

/* The application's pool-selection routine: a pool through *pool (null for
 * the default pool), a non-zero status to refuse the call. */
typedef void (*rpc_thread_pool_fn_t)(uuid_t *object, rpc_if_id_t *if_id, unsigned32 opnum,
                                     rpc_thread_pool_handle_t *pool, unsigned32 *status);

/* Start-up: the call-thread mutex; status 0. */
void rpc__cthread_init(unsigned32 *status);

void rpc_server_create_thread_pool(unsigned32 num_threads, rpc_thread_pool_handle_t *pool, unsigned32 *status);
/* Unlinks and stops the pool; frees it now when waiting (or never
 * started), else once its threads have ended (the reaper). Calls still
 * queued for it stay queued for the default pool. Clears *pool; leaves
 * the pool as it was, rpc_s_no_memory, when the reaper's timer is to be
 * armed and cannot be. */
void rpc_server_free_thread_pool(rpc_thread_pool_handle_t *pool, boolean32 wait_flag, unsigned32 *status);
/* Installs the routine (null removes it); -1 when one is installed and
 * another is given. */
void rpc_server_set_thread_pool_fn(rpc_thread_pool_fn_t fn, unsigned32 *status);
/* The most calls a pool (null: the default pool) queues. */
void rpc_server_set_thread_pool_qlen(rpc_thread_pool_handle_t pool, unsigned32 queue_size, unsigned32 *status);

/* The default pool made or resized to num_threads, and every pool
 * started, with the pools' timer; rpc_s_no_memory, none started, when that
 * timer cannot be armed. */
void rpc__cthread_start_all(unsigned32 num_threads, unsigned32 *status);
/* Every pool stopped, first without and then with waiting. */
void rpc__cthread_stop_all(unsigned32 *status);
/* Runs the call on an idle thread (status 0) or queues it
 * (rpc_s_call_queued); rpc_s_cthread_not_found when it has no room or the
 * selection routine refused, rpc_s_cthreads_not_started while the server
 * does not listen. if_version: major in the low half, minor in the high. */
void rpc__cthread_invoke(rpc_call_rep_p_t call, uuid_t *object, uuid_t *if_uuid, unsigned32 if_version,
                         unsigned32 opnum, rpc_cthread_executor_fn_t executor, pointer_t arg,
                         unsigned32 *status);
/* From rpc__cthread_defer_wakes until rpc__cthread_wake_deferred, the
 * calling thread's rpc__cthread_invoke hands calls over without waking their
 * threads (up to 16; more are woken at once); rpc__cthread_wake_deferred
 * wakes them. The listener defers around each select-dispatch: the
 * protocol holds the call's mutex while it hands the call over, and a call
 * thread woken then only blocks on it. */
void rpc__cthread_defer_wakes(void);
void rpc__cthread_wake_deferred(void);
/* Between rpc__cthread_offer_role and rpc__cthread_withdraw_offer, the
 * first rpc__cthread_invoke of the calling thread that finds an idle call
 * thread T (and may trade places with it: see dce_pthread_trade_places_np)
 * gives T the role, not the call, and keeps the call for this thread,
 * unless the pool's last call offered came through another role (readers
 * busy together keep their roles):
 * call->executor_thread becomes this thread, *holder T's thread, and T's
 * pool entry this thread's. At most one hand-off per offer; other invokes
 * behave as without an offer. The role is copied: it need not outlive the
 * offer. When no thread is idle the call queues as always: a call runs in
 * place only where it would have run at once. */
void rpc__cthread_offer_role(const rpc_cthread_role_t *role);
/* Ends the offer; TRUE when the role was handed on: the reading loop must
 * then let its locks go and return at once, without touching the role's
 * state again, and its thread call rpc__cthread_run_handed. */
boolean32 rpc__cthread_withdraw_offer(void);
/* TRUE while the calling thread offers its role and has not handed it on. */
boolean32 rpc__cthread_role_offered(void);
/* Narrows the offer to nothing for the rest of the dispatch: no later
 * rpc__cthread_invoke under it hands the role on, for a dispatch that finds
 * it better to keep its role (more requests already waiting, a request
 * that is not whole). A role already handed on stays handed on, and
 * rpc__cthread_withdraw_offer still ends the offer and says whether it
 * was. */
void rpc__cthread_narrow_offer(void);
/* TRUE once the role offered was handed on, until the offer is withdrawn:
 * the dispatch reads no further, as the role's new thread will. */
boolean32 rpc__cthread_role_handed(void);
/* Called by a thread whose reading loop returned because its role was
 * handed on (nothing happens otherwise): lets T run the role, runs the kept
 * call as T's entry would have, then serves the pool as that entry (and
 * runs any role handed to it later) until the pool stops. When it returns
 * the thread has no more work: its start routine returns. */
void rpc__cthread_run_handed(void);
/* The default pool's threads waiting for a call (0 before it is made):
 * what a caller that needs one idle may wait for. */
unsigned32 rpc__cthread_idle_count(void);
/* Calls waiting on their peers. A call whose request is still arriving is
 * marked RPC_C_CALL_UNREADY in its cthread_flags by the protocol before
 * rpc__cthread_invoke, while no thread can see it; a call whose client does
 * not take its answer as fast as it is sent says so on its thread
 * (rpc__cthread_call_waits). The pools judge such a call by its peer's
 * pace, the one its protocol keeps in the call (rpc_call_rep_t.pace,
 * rpc/compeer.h), from when its thread took it at the earliest. While its peer keeps moving
 * data (rpc_g_peer_min_pace within each rpc_g_peer_stall_seconds,
 * rpc/peerlimits.h) the call is like a call that runs: it holds its thread
 * until it ends and is never given up, and a crowd of such calls larger
 * than the pool waits in the queue for its turn. Once its peer stalls, the
 * call holds a place, and holds it only so:
 *
 * - A call that needs a thread and finds none free takes the thread of a
 *   stalled call, by the rule of who gives way of rpc/compeer.h, a host
 *   holding its stalled calls: that of the host holding the most stalled
 *   calls, and more than the asking call's host (its other calls, not
 *   itself: the asking call takes a thread, not a stalled call), its
 *   longest stalled call first (hosts holding one each give up their oldest
 *   to a host holding none; between hosts holding as many nothing changes
 *   hands). The call given up ends through its protocol's slot of
 *   rpc_g_cthread_give_up_wait, and the call it was given up for waits on
 *   its thread as the heir (RPC_C_CALL_HEIR: apart from the queue, whose
 *   length it does not take), run by that thread next, when the executor of
 *   the call given up returns; the place goes to that call and to no
 *   other. Calls waiting in the queue come first, in their order, then the
 *   call handed over; and five times a second the pools give the calls still
 *   queued the threads of calls that stalled since. A call that finds no
 *   stalled call to take waits in the queue (refused with
 *   rpc_s_cthread_not_found only beyond its length) and runs late; it never
 *   fails for want of a place, and a call refused costs no other call its
 *   thread. Only calls of a protocol whose slot is set are given up, and
 *   only for a call whose host is known.
 * - Calls waiting on one host, stalled or moving, hold at most a quarter
 *   of a pool's threads (one at least), and a host with a stalled one holds
 *   none beyond it while the pool's stalled calls hold half of its threads:
 *   at that share the host's further calls waiting on it wait in the
 *   queue, and while one of its calls there waits for its client to take
 *   an answer, all its new calls do, until one of its calls ends (or the
 *   host's stalled call moves again, where the pool's half held it). A
 *   host moving data on many connections at once is so never given up,
 *   and never takes the threads other hosts' calls need. Such held calls
 *   (RPC_C_CALL_HOST_HELD) wait apart: they take no place of the queue's
 *   length, and one host may have as many held as the queue is long
 *   (further ones are refused).
 * - Calls whose requests are still arriving take a thread only while the
 *   pool's calls waiting on their peers (stalled or not) hold less than all
 *   but a quarter of its threads (one at least), a host's counted up to its
 *   share above (answers that began to wait on threads their calls held
 *   take it further), and take at most all but a quarter of its queue (a
 *   call beyond is refused): the rest stays for calls that can run at once.
 * - Calls of hosts that have not shown they are there (rpc__peer_shown:
 *   datagram sources that answered no question of the server's, whatever
 *   else they sent) take at most all but a quarter of a pool's queue, and
 *   queued calls of shown hosts are taken first, so that a flood from
 *   forged addresses delays no shown host.
 *
 * So peers that trickle cannot take every thread: their requests take at
 * most all but a quarter of the threads, the quarter kept runs whole
 * requests at once, and a trickle stalls within a window, its thread going
 * to the first call that needs one; a peer that keeps moving data holds its
 * thread no longer than its protocol's limits on a request's arrival and
 * an answer's taking let any call.
 *
 * rpc__cthread_call_ready: the call no longer waits on its peer (its
 * request is whole, or the call ends); it leaves the count, and an idle
 * thread takes what that lets run. Called by the protocol while the call
 * is queued or its executor runs it; nothing happens for a call not marked
 * (or no longer). A call given up while its request arrived whose request
 * comes whole before its protocol began to end it (rpc__cthread_given_up)
 * is no longer given up: it runs its manager and keeps its answer, and the
 * call it was given up for waits for another thread of the pool chosen for
 * it, as admitted (it is not refused). A protocol ending a call given up asks
 * rpc__cthread_given_up before it says the call is ready.
 *
 * rpc__cthread_call_waits: called on the call's own thread when the call
 * begins to wait for its client to take its answer. A call beginning to
 * wait has not stalled: TRUE, and the call counts as waiting (its pace
 * starting now) until it ends (or rpc__cthread_call_ready). FALSE only for
 * a call given up (the protocol ends it, if its slot has not yet) or while
 * the server stops (rpc__cthread_started is FALSE). TRUE, counting nothing,
 * on another thread or for a call counted already.
 *
 * rpc__cthread_call_progress: called when the call's peer has moved the
 * minimum within a window (its protocol moved the call's pace and
 * rpc__peer_pace_moved said so), on the call's own thread or on a thread
 * that reads for the protocol, which keeps the call's record alive across
 * it (holding the call's lock). A call stalled that moves again no longer
 * holds its host's place: calls its host was held back by may run. FALSE
 * only on the call's own thread for a call given up: the protocol ends
 * it, and its manager does not run if it has not (its request still
 * arriving, the call fails as its connection or activity ends). TRUE
 * otherwise. */
void rpc__cthread_call_ready(rpc_call_rep_p_t call);
boolean32 rpc__cthread_call_waits(rpc_call_rep_p_t call);
boolean32 rpc__cthread_call_progress(rpc_call_rep_p_t call);
/* A peer that never answers, or never reads, must not hold the server's
 * stop: each protocol sets its slot of rpc_g_cthread_end_peer_waits (by
 * protocol id) to a routine that ends, at once, every wait of its server
 * on a peer (a question out, an answer the client does not take, a
 * request still arriving): the calls waiting are given up, as
 * rpc__cthread_started is FALSE, and a protocol lets no wait on a peer
 * begin while it is. The stop (rpc__cthread_stop_all) calls every slot
 * set, without the call-thread mutex, once before the pools stop (their
 * threads' calls may wait on their peers, and the stop waits for those
 * threads). A call whose manager runs is the application's: the stop waits
 * for it, and only its answer's wait on its peer is given up. */
extern void (*rpc_g_cthread_end_peer_waits[RPC_C_PROTOCOL_ID_MAX])(void);
/* A protocol's routine that gives up one stalled call waiting on its peer,
 * for a call that takes its thread (above), by protocol id; null: the
 * protocol's calls are never given up so. The pools call it with the
 * call-thread mutex held, and the caller of rpc__cthread_invoke holding its
 * own locks besides (or the pools' timer thread): the routine takes no
 * lock but its protocol's leaves below the call-thread mutex, and does not
 * wait. It ends the call's wait on its peer at once, as its server's stop
 * or a peer's limit would (the call's connection or activity ends: its
 * client sees it end, not a fault), typically by marking the call and
 * waking a thread of its protocol that ends it, after asking
 * rpc__cthread_given_up; the call's thread then returns to its pool, where
 * it runs the call given its place. The call's record is alive across the
 * routine: the pools give up only a call they count as waiting, and a
 * protocol whose slot is set takes a call that may be counted out of the
 * count (rpc__cthread_call_ready) before its record goes. The call no
 * longer counts from then on, and rpc__cthread_call_waits and
 * rpc__cthread_call_progress are FALSE for it on its thread. */
extern void (*rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_MAX])(rpc_call_rep_p_t call);
/* TRUE while a pool thread runs the call and the pools gave it up
 * (rpc_g_cthread_give_up_wait), from when the thread took the call, its
 * executor perhaps not yet begun: a protocol that ends the call later, off
 * its slot, asks first, as by then the call may have ended and its record
 * serve another, or its request come whole (the give-up then taken back).
 * TRUE makes the give-up stand: the caller ends the call. The mark ends
 * when the thread lets the call go (its executor returns, or it calls
 * rpc__cthread_begin_taking). Takes the call-thread mutex. */
boolean32 rpc__cthread_given_up(rpc_call_rep_p_t call);
/* A thread of a protocol that ends, off the pools' lock, the calls its
 * slot of rpc_g_cthread_give_up_wait was given: rpc__cthread_ender_wake
 * (from the slot, the call-thread mutex held) makes the thread at its
 * first need and wakes it, and the thread runs end() once for however
 * many wake-ups came since it last ran, with no lock held. Without the
 * thread (none could be made) nothing runs: the calls end at their waits'
 * limits, and a later wake-up tries to make it again. The thread lives as
 * long as the process. */
typedef struct rpc_cthread_ender_t rpc_cthread_ender_t;
rpc_cthread_ender_t *rpc__cthread_ender_new(void (*end)(void));
void rpc__cthread_ender_wake(rpc_cthread_ender_t *ender);
/* TRUE while the server listens (the pools started): FALSE from the start
 * of its stop, when what waits on a peer is to be given up. */
boolean32 rpc__cthread_started(void);
/* Takes a queued call off its queues; TRUE when it was queued. A call
 * waiting for the thread of a call given up for it (RPC_C_CALL_HEIR) so
 * taken leaves no call given up for nothing: the give-up is taken back
 * while no protocol has begun to end that call (rpc__cthread_given_up is
 * FALSE for it from then on), else the next queued call that may run on
 * the thread waits for it in its place. */
boolean32 rpc__cthread_dequeue(rpc_call_rep_p_t call);
/* Counts a cancel for the call and posts it to its thread unless posting
 * is held back. */
void rpc__cthread_cancel(rpc_call_rep_p_t call);
/* Ends cancel tracking: TRUE when a posted cancel was still pending. */
boolean32 rpc__cthread_cancel_flush(rpc_call_rep_p_t call);
/* Stops holding cancels back and posts the ones counted. */
void rpc__cthread_cancel_enable_post(rpc_call_rep_p_t call);

/* How a cancel is posted to a call's thread (dce_pthread_cancel); tests
 * count the posts through it. */
extern int (*rpc_g_cthread_post_cancel)(dce_pthread_t thread);

/* A pool thread that has just run a call may read the next request itself
 * instead of leaving it to the listener, which would have to wake another
 * thread for it. rpc__cthread_begin_taking (from the call's executor, its
 * call done and let go: the thread's marks of it end here) is true when it
 * may: the pool has no call waiting for a
 * thread and runs others. Until rpc__cthread_end_taking, the first call
 * that rpc__cthread_invoke is given for the thread's pool is then kept for
 * the thread (rpc__cthread_took_call), which runs it once the executor
 * returns. */
boolean32 rpc__cthread_begin_taking(void);
boolean32 rpc__cthread_took_call(void);
void rpc__cthread_end_taking(void);

RPC_END_DECLS

#endif
