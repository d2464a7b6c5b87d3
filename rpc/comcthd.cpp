/* Call-thread pools, the queues of calls waiting for a thread, the cancel
 * bookkeeping of server calls and the reaper that frees pools whose threads
 * have ended.
 *
 * A call queued for a reserved pool sits on the default pool's queue and,
 * through a queue element, on its pool's queue. Before a reserved pool's
 * elements are freed (when the pool is stopped with waiting, or freed),
 * its queued calls are detached from them: they stay queued, counted in
 * the default pool, so that no call points at a freed element. For the
 * same reason a pool that is started again keeps the calls still queued on
 * it instead of forgetting them.
 *
 * A call is handed to an idle thread under the call-thread mutex, but the
 * thread is woken after that mutex is let go: woken under it, the thread
 * ran only to block on it at once, and again on the call's mutex, which
 * the caller holds. The wake-up counts on the thread's entry as in flight
 * until it is done; a pool's table and conditions are freed only when no
 * wake-up is in flight, so a pool stopped at that moment waits for it. The
 * listener has its wake-ups held back until a select-dispatch returns, when
 * it holds no lock (rpc__cthread_defer_wakes).
 *
 * A role handed on (rpc__cthread_offer_role) travels in the entry of the
 * idle thread that takes it: the entry becomes the handing thread's, with
 * the call, and names the thread the role is for. That thread takes the
 * role only once the handing thread has let the role go (role_ready), and
 * the entry is not freed while the role waits in it. Both threads may wait
 * on the entry's condition meanwhile, so the role's wake-up is a
 * broadcast; the call's thread waits there only after giving it.
 *
 * While the pool runs one call at a time, the role goes back and forth
 * between two threads, and waking the role's thread before the call runs
 * put a wake-up on the way to every answer. A thread that ran a call in
 * place of its role lingers afterwards (short timed waits); a role handed
 * to it then is parked, not woken, and the thread running the call wakes
 * it when the call ends or first waits on a condition (what it waits for
 * may need the role's reading), unless the lingering thread's wait ran
 * out first and it took the role itself. The role is never left unread
 * for longer than one such wait.
 *
 * While the pool runs several calls at once, a thread whose call has ended
 * may read what came in meanwhile itself (rpc__cthread_begin_taking), and
 * the first new call it reads runs on it next: requests then come in
 * faster than the listener can hand them over, and each hand-over would
 * cost a wake-up.
 *
 * Calls waiting on their peers (RPC_C_CALL_UNREADY) are counted apart: a
 * pool's threads running them (n_unready, each entry naming the call it
 * counts and since when), and those queued (n_queued_unready, in the pool
 * that counts the call in n_queued). Only a counted call whose peer has
 * stalled holds a place of the shares, as the call's own pace (its
 * protocol's) says; the counts are made from the paces, as a pace stalls
 * with time alone, once per pass of the pools (a choice, a walk of the
 * queue: each queued call then costs a look at the counts, not a scan of
 * the threads). No thread stays idle while a call it may run waits in its
 * pool's queue: threads going idle take the first such call, and
 * rpc__cthread_call_ready hands out what a call leaving the share lets
 * run.
 *
 * With no thread free, a call waiting for one takes the thread of a
 * stalled call, as the one rule of who gives way says (rpc/compeer.h: a
 * host holds its stalled calls): the call given up leaves the count at
 * once, its protocol ends it, and the call it was given up for waits on
 * its entry as its heir (apart from the queue, which keeps its length),
 * run next by that thread when the executor returns. Queued calls come
 * first, in their order, then the call handed over; a timer of the pools
 * gives the queued calls the threads of calls that stalled since (five
 * times a second). A give-up is taken back while no protocol has begun to
 * end it, as the call's request comes whole (rpc__cthread_call_ready: its
 * heir goes back to wait for a thread of the pool it was chosen for), or as
 * its heir leaves its queue (rpc__cthread_dequeue: the call counts as
 * waiting on its peer again); once its end has begun, an heir leaving its
 * queue leaves the thread to the next queued call that may run on it. */
#include "rpc/comcthd.h"

#include <atomic>
#include <iterator>
#include <new>
#include <vector>

#include "rpc/cominit.h"
#include "rpc/compeer.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/rpctimer.h"

extern "C" {
int (*rpc_g_cthread_post_cancel)(dce_pthread_t thread) = dce_pthread_cancel;
void (*rpc_g_cthread_end_peer_waits[RPC_C_PROTOCOL_ID_MAX])(void) = {};
void (*rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_MAX])(rpc_call_rep_p_t call) = {};
}

namespace {

struct CthreadState {
  dce_pthread_mutex_t mutex = nullptr;
  cthread_pool_elt_p_t default_pool = nullptr;
  rpc_list_t reserved_pools{};
  bool started = false;
  rpc_thread_pool_fn_t pool_fn = nullptr;
  unsigned32 default_qlen = 0;
  rpc_timer_t reaper_timer{};
  rpc_list_t reaper_list{};
  /* The reading role (its holder's address, only compared) through which
   * the last call was offered since the pools started. */
  const dce_pthread_t *last_role = nullptr;
  /* Gives the calls waiting in the queues the threads of calls that
   * stalled since (armed while the pools are started). */
  rpc_timer_t stall_timer{};
  /* The passes of the pools over their threads so far (Pass). */
  unsigned32 passes = 0;
};
CthreadState &cts() {
  static CthreadState state;
  return state;
}

unsigned low32(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

/* A pool's thread count is 16 bits wide: more would be cut to a pool of a
 * few threads or none, which queues every call for ever. */
bool thread_count_valid(unsigned32 num_threads) { return num_threads > 0 && num_threads <= 0xffff; }

cthread_pool_elt_p_t pool_alloc(unsigned32 num_threads, bool is_default, unsigned32 *status) {
  if (!thread_count_valid(num_threads)) {
    *status = rpc_s_invalid_thread_count;
    return nullptr;
  }
  auto *pool = static_cast<cthread_pool_elt_p_t>(rpc__mem_alloc(sizeof(cthread_pool_elt_t), RPC_C_MEM_CTHREAD_POOL));
  pool->n_cthreads = static_cast<unsigned16>(num_threads);
  pool->max_queued = is_default && cts().default_qlen ? cts().default_qlen : 8 * num_threads;
  pool->flags = is_default ? 0 : RPC_C_CTHREAD_POOL_QELTS;
  *status = rpc_s_ok;
  return pool;
}

void free_queue_elts(rpc_list_t *list) {
  while (!RPC_LIST_EMPTY(*list)) {
    cthread_queue_elt_t *elt = RPC_LIST_FIRST(*list, cthread_queue_elt_t *);
    rpc__list_remove(list, elt);
    rpc__mem_free(elt, RPC_C_MEM_CTHREAD_QETBL);
  }
}

void add_queue_elts(cthread_pool_elt_p_t pool, unsigned32 count) {
  for (unsigned32 i = 0; i < count; i++) {
    auto *elt =
        static_cast<cthread_queue_elt_t *>(rpc__mem_alloc(sizeof(cthread_queue_elt_t), RPC_C_MEM_CTHREAD_QETBL));
    elt->pool = pool;
    rpc__list_add_tail(&pool->free_queue, elt);
  }
}

bool unready(rpc_call_rep_p_t call) { return (call->cthread_flags & RPC_C_CALL_UNREADY) != 0; }

/* Calls whose peers stalled may hold at most half of a pool's threads (one
 * at least) before every host holding one has its further calls waiting on
 * it wait (below). Calls whose requests are still arriving hold at most all
 * but a quarter of its queue: a quarter stays for calls that can run at
 * once, so that peers sending their requests slowly cannot have every call
 * refused (each of them only for the time its protocol lets a request
 * take). */
unsigned32 stalled_thread_limit(const cthread_pool_elt_t *pool) {
  return pool->n_cthreads / 2 > 0 ? pool->n_cthreads / 2 : 1;
}
unsigned32 unready_queue_limit(const cthread_pool_elt_t *pool) {
  const unsigned32 keep = pool->max_queued / 4;
  return pool->max_queued > keep ? pool->max_queued - keep : 0;
}

/* Has the call's host shown it is there (rpc__peer_shown)? A datagram's
 * source is free to forge: a flood from addresses that never receive
 * anything, each sending once, looks like a crowd of new hosts. Calls of
 * hosts not shown take at most all but a quarter of a pool's queue, and a
 * shown host's queued calls go first, so that a flood of such calls delays
 * no host that has shown itself (however few calls it makes); among hosts
 * of one kind the queue keeps its order. */
bool shown(rpc_call_rep_p_t call) { return rpc__peer_shown(call->peer) != FALSE; }
unsigned32 unshown_queue_limit(const cthread_pool_elt_t *pool) { return unready_queue_limit(pool); }

/* Calls waiting on one client host, stalled or still moving, may hold at
 * most a quarter of a pool's threads (one at least) before that host's
 * further calls waiting on it wait: a host moving data slowly on many
 * connections at once is never given up, but neither does it take the
 * threads other hosts' calls need. */
unsigned32 host_thread_limit(const cthread_pool_elt_t *pool) {
  return pool->n_cthreads / 4 > 0 ? pool->n_cthreads / 4 : 1;
}

/* Does the entry run a call waiting on its peer that has stalled (the
 * clock at now)? A call whose peer keeps moving data is like one that
 * runs: it holds no place of the shares and is never given up. The call's
 * pace is its protocol's (its record lives while the entry counts it),
 * counted on this thread from when the entry took the call at the
 * earliest. */
bool stalled(const cthread_elt_t &e, rpc_clock_t now) {
  return e.unready_call && rpc__peer_pace_stalled_from(&e.unready_call->pace, e.counted_at, now);
}

/* How long the entry's call has been stalled at now (a window and its
 * lull after its peer last moved the minimum, or after the entry took it):
 * its age among the calls that may be given up. */
rpc_clock_t stalled_for(const cthread_elt_t &e, rpc_clock_t now) {
  return rpc__peer_pace_stalled_for(&e.unready_call->pace, e.counted_at, now);
}

/* The routine that gives up the call's wait on its peer, or null. */
void (*give_up_routine(rpc_call_rep_p_t call))(rpc_call_rep_p_t) {
  return call->protocol_id < RPC_C_PROTOCOL_ID_MAX ? rpc_g_cthread_give_up_wait[call->protocol_id] : nullptr;
}

/* The pool's threads whose calls stalled; the threads whose calls wait on
 * the host, stalled or not, how many of those stalled, and how many wait
 * for the host to take an answer. */
struct HostWaits {
  unsigned32 pool = 0;
  unsigned32 places = 0; /* threads, and threads held for its heirs */
  unsigned32 threads = 0;
  unsigned32 stalled = 0;
  unsigned32 answers = 0;
};

}  // namespace

/* What a pool's threads hold for their peers, counted in one scan of its
 * entries for one pass of the pools (below): per host what HostWaits says;
 * the pool's stalled calls; the threads its calls waiting on their peers
 * hold (waiting_threads); and the stalled calls it may give up, ranked by
 * who gives way (rpc/compeer.h: the hosts' holdings are their stalled
 * calls). Its storage is the pool's, made as the pool starts, so that a
 * pass under the call-thread mutex allocates nothing. */
struct rpc_cthread_tally_t {
  rpc_peer_ranking_t ranking;
  std::vector<HostWaits> hosts; /* by the ranking's index of the host */
  unsigned32 stalled = 0;
  unsigned32 waiting = 0;
  unsigned32 pass = 0;
  bool ranked = false;
};

namespace {

/* Room for a pool of its threads' hosts and stalled calls; false when the
 * memory is not to be had. */
bool tally_reserve(cthread_pool_elt_p_t pool) {
  if (!pool->tally) pool->tally = new (std::nothrow) rpc_cthread_tally_t;
  if (!pool->tally || !pool->tally->ranking.reserve(pool->n_cthreads, pool->n_cthreads)) return false;
  try {
    pool->tally->hosts.resize(pool->n_cthreads);
  } catch (const std::bad_alloc &) {
    return false;
  }
  pool->tally->pass = 0;
  return true;
}

/* One look of the pools at what their threads hold (call-thread mutex
 * held), for one choice or one walk of the queue: a pool's threads are
 * counted once, at the pool's first use in the pass, and the pass keeps
 * the counts as its give-ups change them. A queued call's "may it run"
 * and "whose thread does it take" then cost no scan of the threads. A
 * pass ends before anything else changes what the threads hold (a call
 * handed to a thread, a call ending). */
class Pass {
 public:
  Pass() {
    if (++cts().passes == 0) ++cts().passes;
    id_ = cts().passes;
  }
  /* The pool's tally, counted; null for a pool without threads. */
  rpc_cthread_tally_t *counted(cthread_pool_elt_p_t pool) {
    rpc_cthread_tally_t *t = pool ? pool->tally : nullptr;
    if (!t || !pool->ctbl) return nullptr;
    if (t->pass != id_) count(pool, t);
    return t;
  }
  /* The same, its stalled calls that may be given up ranked. */
  rpc_cthread_tally_t *ranked(cthread_pool_elt_p_t pool) {
    rpc_cthread_tally_t *t = counted(pool);
    if (t && !t->ranked) rank(pool, t);
    return t;
  }

 private:
  void count(cthread_pool_elt_p_t pool, rpc_cthread_tally_t *t) {
    if (!timed_) now_ = rpc__clock_ran();
    timed_ = true;
    t->pass = id_;
    t->ranked = false;
    t->stalled = 0;
    t->waiting = 0;
    t->ranking.clear();
    const unsigned32 share = host_thread_limit(pool);
    for (unsigned32 i = 0; i < pool->n_cthreads; i++) {
      const cthread_elt_t &e = pool->ctbl[i];
      /* The thread holds a place of the calls waiting on their peers for
       * its call, or for the call it was given up for (its heir). */
      const rpc_peer_t *host = nullptr;
      if (e.unready_call)
        host = e.unready_peer;
      else if (e.heir && unready(e.heir))
        host = e.heir->peer;
      else
        continue;
      const bool stalls = e.unready_call && stalled(e, now_);
      if (stalls) t->stalled++;
      HostWaits *w = nullptr;
      /* Room is reserved for a host per thread: never refused. */
      if (host) {
        const bool first = t->ranking.index(host) < 0;
        if (t->ranking.hold(host, stalls ? 1 : 0)) {
          w = &t->hosts[static_cast<size_t>(t->ranking.index(host))];
          if (first) *w = HostWaits{};
        }
      }
      if (!w || ++w->places <= share) t->waiting++;
      if (!w || !e.unready_call) continue;
      w->threads++;
      if (stalls) w->stalled++;
      if (e.unready_answer) w->answers++;
    }
  }
  /* A call its thread runs (not one taken to run next), stalled, of a
   * protocol that can give it up and of a known host may be given up. */
  void rank(cthread_pool_elt_p_t pool, rpc_cthread_tally_t *t) {
    t->ranked = true;
    for (unsigned32 i = 0; i < pool->n_cthreads; i++) {
      cthread_elt_t &e = pool->ctbl[i];
      if (!stalled(e, now_) || e.unready_call != e.call_rep || e.heir || !e.unready_peer ||
          !give_up_routine(e.unready_call))
        continue;
      t->ranking.add(e.unready_peer, stalled_for(e, now_), &e, 1, i);
    }
    t->ranking.rank();
  }
  /* The time ran (rpc__clock_ran) at the pass's first count: a pass lasts
   * while the mutex is held, and the clock stands still for it. */
  rpc_clock_t now_ = 0;
  bool timed_ = false;
  unsigned32 id_ = 0;
};

/* What the host's calls hold of the pool's threads (a pass's count). */
HostWaits waits_on(Pass &pass, cthread_pool_elt_p_t pool, const rpc_peer_t *host) {
  HostWaits w;
  const rpc_cthread_tally_t *t = pool->n_unready > 0 ? pass.counted(pool) : nullptr;
  if (!t) return w;
  const int h = host ? t->ranking.index(host) : -1;
  if (h >= 0) w = t->hosts[static_cast<size_t>(h)];
  w.pool = t->stalled;
  return w;
}

/* Is the host at its share of the pool's threads: holding its quarter of
 * calls waiting on it, or a stalled one while the pool's stalled calls
 * hold their half (many hosts each holding a few would otherwise take every
 * thread between them)? */
bool host_at_share(const cthread_pool_elt_t *pool, const HostWaits &w) {
  return w.threads > 0 &&
         (w.threads >= host_thread_limit(pool) || (w.stalled > 0 && w.pool >= stalled_thread_limit(pool)));
}

/* Must the call wait because of its host? At the host's share, its
 * further calls waiting on it do; and while any of its calls there waits
 * for its client to take an answer, all its calls do (they would most
 * likely wait on it too), until one of them ends or the host is below its
 * share again. A host whose requests trickle still has its whole requests
 * run. */
bool host_held(Pass &pass, cthread_pool_elt_p_t pool, rpc_call_rep_p_t call) {
  const HostWaits w = waits_on(pass, pool, call->peer);
  return host_at_share(pool, w) && (unready(call) || w.answers > 0);
}

/* Calls waiting on their peers, stalled or not, take at most all but a
 * quarter of a pool's threads (one at least) for the calls whose requests
 * are still arriving that they take up: the rest stays for calls that can
 * run at once, so that a crowd of new requests arriving slowly (none of
 * them stalled yet) cannot keep a whole request from running. A call that
 * comes to wait on its thread (its answer) already holds it. */
unsigned32 waiting_thread_limit(const cthread_pool_elt_t *pool) {
  const unsigned32 keep = pool->n_cthreads / 4 > 0 ? pool->n_cthreads / 4 : 1;
  return pool->n_cthreads > keep + 1 ? pool->n_cthreads - keep : 1;
}

/* The pool's threads held by calls waiting on their peers: those counted,
 * and those whose call was given up for a call whose request still
 * arrives (their heir). The place is the heir's from the give-up on: the
 * call given up leaves the count at once, but its thread runs the heir
 * only once it has ended it, and another such call taking an idle thread
 * meanwhile would leave the heir to run beside it, past the share. A known
 * host's count no more than its share (host_thread_limit): a host holds
 * more only through answers that began to wait on threads their calls
 * already held, and counted whole, a host whose clients take many answers
 * slowly would keep every other host's request still arriving from the
 * threads it leaves idle. */
unsigned32 waiting_threads(Pass &pass, cthread_pool_elt_p_t pool) {
  const rpc_cthread_tally_t *t = pass.counted(pool);
  return t ? t->waiting : pool->n_unready;
}

/* May a thread of the pool run the call now? Every call, once the pool
 * stops: the stop runs the calls already queued. */
bool may_run(Pass &pass, cthread_pool_elt_p_t pool, rpc_call_rep_p_t call) {
  if (!pool || (pool->flags & RPC_C_CTHREAD_POOL_STOP)) return true;
  if (unready(call) && waiting_threads(pass, pool) >= waiting_thread_limit(pool)) return false;
  return !host_held(pass, pool, call);
}

/* The entry counts the call (waiting on its peer) in its pool's share, and
 * in its host's, from now: its peer's pace, the protocol's, counts from
 * now at the earliest. */
void count_unready(cthread_elt_p_t thread, rpc_call_rep_p_t call, bool answer = false) {
  thread->unready_call = call;
  thread->unready_answer = answer ? 1 : 0;
  thread->unready_peer = rpc__peer_reference(call->peer);
  thread->counted_at = rpc__clock_ran();
  thread->pool->n_unready++;
}

/* The entry's call, if it counted one, leaves its pool's share. */
void uncount_unready(cthread_elt_p_t thread) {
  if (!thread->unready_call) return;
  thread->unready_call = nullptr;
  rpc__peer_release(&thread->unready_peer);
  thread->pool->n_unready--;
}

/* A stalled call chosen to give its thread up, with the pass's tally that
 * ranked it. */
struct Victim {
  cthread_elt_p_t entry = nullptr;
  rpc_cthread_tally_t *tally = nullptr;
  int pick = -1;
};

/* The stalled call of the pool whose thread a call of the host takes, by
 * who gives way (rpc/compeer.h), or none. The taking call holds nothing
 * stalled and takes nothing stalled: the host holding the most stalled
 * calls gives way when it holds more than the taker's host does, so that
 * hosts holding as many never take places from each other. */
Victim victim_in(Pass &pass, cthread_pool_elt_p_t pool, const rpc_peer_t *host) {
  Victim v;
  if (!pool || pool->n_unready == 0 || (pool->flags & RPC_C_CTHREAD_POOL_STOP)) return v;
  rpc_cthread_tally_t *t = pass.ranked(pool);
  if (!t) return v;
  v.pick = t->ranking.choose(host, t->ranking.held(host), 0);
  if (v.pick < 0) return v;
  v.entry = static_cast<cthread_elt_p_t>(t->ranking.item(v.pick));
  v.tally = t;
  return v;
}

/* The stalled call whose thread the call takes, among the threads of its
 * pool (null: the default pool) and then of the default pool, or none. A
 * call whose host is not known takes none. */
Victim find_victim(Pass &pass, cthread_pool_elt_p_t pool, rpc_call_rep_p_t call) {
  Victim v;
  if (!call->peer || !cts().started) return v;
  if (pool) v = victim_in(pass, pool, call->peer);
  if (!v.entry && pool != cts().default_pool) v = victim_in(pass, cts().default_pool, call->peer);
  return v;
}

/* The victim's call is given up for heir, chosen for the pool `chosen`
 * (null: the default pool), which waits on the victim's entry (apart from
 * every queue) until the entry's thread, its call ended, runs it: the
 * place goes to heir and to no other call. The pass's counts follow. */
void give_up(const Victim &v, rpc_call_rep_p_t heir, cthread_pool_elt_p_t chosen) {
  cthread_elt_p_t victim = v.entry;
  rpc_call_rep_p_t call = victim->unready_call;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("(give_up) pool %x call_rep %x given up for call_rep %x\n", low32(victim->pool), low32(call),
                  low32(heir)));
  rpc_cthread_tally_t *t = v.tally;
  HostWaits &w = t->hosts[static_cast<size_t>(t->ranking.index(victim->unready_peer))];
  w.threads--;
  w.stalled--;
  if (victim->unready_answer) w.answers--;
  t->stalled--;
  if (!unready(heir)) t->waiting--;
  t->ranking.taken(v.pick);
  victim->given_up = call;
  victim->given_up_ending = 0;
  victim->heir = heir;
  victim->heir_pool = chosen;
  heir->cthread_flags |= RPC_C_CALL_QUEUED | RPC_C_CALL_HEIR;
  heir->qelt = nullptr;
  uncount_unready(victim);
  give_up_routine(call)(call);
}

/* The pool that counts a queued call. */
cthread_pool_elt_p_t counting_pool(rpc_call_rep_p_t call) {
  return call->qelt ? call->qelt->pool : cts().default_pool;
}

/* Hands the calls queued through the pool's elements to the default pool's
 * count and frees those elements; the calls stay on the default queue. */
void detach_queued_calls(cthread_pool_elt_p_t pool) {
  while (!RPC_LIST_EMPTY(pool->call_queue)) {
    cthread_queue_elt_t *elt = RPC_LIST_FIRST(pool->call_queue, cthread_queue_elt_t *);
    rpc__list_remove(&pool->call_queue, elt);
    elt->call_rep->qelt = nullptr;
    if (elt->call_rep->cthread_flags & RPC_C_CALL_HOST_HELD) {
      pool->n_queued_held--;
      cts().default_pool->n_queued_held++;
    } else {
      pool->n_queued--;
      cts().default_pool->n_queued++;
      if (unready(elt->call_rep)) {
        pool->n_queued_unready--;
        cts().default_pool->n_queued_unready++;
      }
    }
    rpc__mem_free(elt, RPC_C_MEM_CTHREAD_QETBL);
  }
}

/* Frees a stopped pool (call-thread mutex held). */
void pool_free(cthread_pool_elt_p_t pool) {
  if (pool->ctbl) {
    for (unsigned32 i = 0; i < pool->n_cthreads; i++) RPC_COND_DELETE(pool->ctbl[i].thread_cond);
    rpc__mem_free(pool->ctbl, RPC_C_MEM_CTHREAD_CTBL);
  }
  detach_queued_calls(pool);
  free_queue_elts(&pool->free_queue);
  delete pool->tally;
  rpc__mem_free(pool, RPC_C_MEM_CTHREAD_POOL);
}

/* The first call waiting for a thread of the pool, taken off its queues
 * (call-thread mutex held); null when none waits. */
rpc_call_rep_p_t take_first_call(cthread_pool_elt_p_t pool, cthread_pool_elt_p_t *chosen = nullptr);

/* True while a wake-up given to thread outside the call-thread mutex is not
 * done. */
bool wake_in_flight(const cthread_elt_t &thread) {
  return __atomic_load_n(&thread.wakes_in_flight, __ATOMIC_ACQUIRE) != 0;
}

/* Wakes a thread handed a call outside the call-thread mutex; the entry may
 * be freed once this returns. */
void wake(cthread_elt_p_t thread) {
  RPC_COND_SIGNAL(thread->thread_cond);
  __atomic_sub_fetch(&thread->wakes_in_flight, 1, __ATOMIC_RELEASE);
}

/* The wake-ups the calling thread holds back (rpc__cthread_defer_wakes). */
struct DeferredWakes {
  bool on = false;
  unsigned count = 0;
  cthread_elt_p_t threads[16] = {};
};
thread_local DeferredWakes deferred;

void wake_deferred() {
  for (unsigned i = 0; i < deferred.count; i++) wake(deferred.threads[i]);
  deferred.count = 0;
}

/* Wakes a thread handed a call (its wake-up counted in flight), or leaves
 * it to rpc__cthread_wake_deferred while the caller defers its wake-ups. */
void wake_or_defer(cthread_elt_p_t thread) {
  if (deferred.on && deferred.count < std::size(deferred.threads))
    deferred.threads[deferred.count++] = thread;
  else
    wake(thread);
}

/* The entry whose call the calling pool thread runs; while the thread
 * reads the next request itself after the call (rpc__cthread_begin_taking),
 * that entry again, and the call a dispatch gave it meanwhile. */
thread_local cthread_elt_p_t serving = nullptr;
thread_local cthread_elt_p_t taking_for = nullptr;
thread_local rpc_call_rep_p_t taken_call = nullptr;

/* Marks elt active with call (call-thread mutex held); a call waiting on
 * its peer is counted in the pool's share, unless the entry counts it
 * already (it took the call while reading after its own). */
void assign(cthread_elt_p_t thread, rpc_call_rep_p_t call) {
  thread->call_rep = call;
  call->executor_thread = thread->thread_id;
  if (unready(call) && thread->unready_call != call) count_unready(thread, call);
}

/* The calling thread's role offer (rpc__cthread_offer_role) and, once the
 * role was handed on, the pool entry it took over. */
struct RoleOffer {
  bool on = false;
  rpc_cthread_role_t role{};
  cthread_elt_p_t taken = nullptr;
};
thread_local RoleOffer offer;

/* Gives the offered role to the idle thread of the entry and the call to
 * the calling thread, which takes the entry over (call-thread mutex held);
 * false when the two threads cannot trade places. The role's thread is
 * woken by rpc__cthread_run_handed. */
bool hand_role(cthread_elt_p_t thread, rpc_call_rep_p_t call) {
  dce_pthread_t other = thread->thread_id;
  if (dce_pthread_trade_places_np(other) != 0) return false;
  thread->role = offer.role;
  thread->role_for = other;
  thread->role_ready = 0;
  thread->thread_id = dce_pthread_self();
  thread->handed_queued = 0;
  assign(thread, call);
  __atomic_store_n(offer.role.holder, other, __ATOMIC_RELEASE);
  __atomic_add_fetch(&thread->wakes_in_flight, 1, __ATOMIC_RELAXED);
  offer.taken = thread;
  return true;
}

enum class Work { none, call, role, stop };

/* An idle thread that has just worked waits for its next work a
 * millisecond at a time, twenty times, before it waits without a limit: a
 * role handed to it meanwhile can wait in its entry unwoken (parked) while
 * the thread that handed it on runs its call, for no longer than one such
 * wait. Calls that come back to back then hand the role on and take it
 * back without a wake-up on the way to the answer. Only the pool's last
 * idle thread lingers. */
constexpr unsigned32 kLingerUs = 1000;
constexpr unsigned kLingerWaits = 20;

/* Offers in a row whose dispatch kept to one request, none narrowed for
 * more requests waiting (saturating at kQuietOffers): a role is parked
 * only after such a run. Requests coming in while a call runs mean the
 * role's reading should go on at once. */
constexpr unsigned kQuietOffers = 8;
std::atomic<unsigned> single_offers{0};

/* True while the pool runs no calls but `running` (they are all idle
 * otherwise): the state in which a thread lingers and a role is parked. */
bool runs_only(cthread_pool_elt_p_t pool, unsigned running) { return pool->n_idle + running >= pool->n_cthreads; }

/* Ends the parking of the entry's role if it is still parked: true when
 * this caller did, and so owes the entry's wake-up in flight. */
bool unpark(cthread_elt_p_t entry) {
  unsigned32 parked = 1;
  return __atomic_compare_exchange_n(&entry->role_parked, &parked, 0, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

/* The entry whose role the calling thread parked, until it wakes the
 * role's thread. */
thread_local cthread_elt_p_t parked_entry = nullptr;

/* Wakes the thread of the role the calling thread parked, unless that
 * thread took the role on its own already. Run when the call ends, or
 * before the call first waits on a condition: what it waits for may need
 * the role's reading. */
void wake_parked_role() {
  cthread_elt_p_t entry = parked_entry;
  if (!entry) return;
  parked_entry = nullptr;
  dce_pthread_set_wait_hook_np(nullptr);
  if (!unpark(entry)) return;
  RPC_COND_BROADCAST(entry->thread_cond);
  __atomic_sub_fetch(&entry->wakes_in_flight, 1, __ATOMIC_RELEASE);
}

unsigned feed_idle(cthread_pool_elt_p_t pool, cthread_elt_p_t *woken, unsigned room);

/* The most idle threads one change of the shares gives calls to at once
 * (the rest take theirs as threads come free). */
constexpr unsigned kFedAtOnce = 8;

/* Gives the pool's idle threads the queued calls they may run now and wakes
 * them (call-thread mutex held). */
void wake_fed(cthread_pool_elt_p_t pool) {
  cthread_elt_p_t woken[kFedAtOnce];
  const unsigned n = cts().started ? feed_idle(pool, woken, kFedAtOnce) : 0;
  for (unsigned i = 0; i < n; i++) wake(woken[i]);
}

/* Waits (call-thread mutex held) until the entry has work for the thread
 * me. A role handed to me is taken only once the thread that handed it on
 * let it go; the entry's calls are then another thread's. */
Work work_for(cthread_elt_p_t self, dce_pthread_t me) {
  if (dce_pthread_equal(self->role_for, me)) {
    if (!self->role_ready) return Work::none;
    if (unpark(self)) __atomic_sub_fetch(&self->wakes_in_flight, 1, __ATOMIC_RELEASE);
    return Work::role;
  }
  if (self->thread_state == rpc_c_active_cthread) return Work::call;
  if (self->pool->flags & RPC_C_CTHREAD_POOL_STOP) return Work::stop;
  return Work::none;
}

Work await_work(cthread_elt_p_t self, dce_pthread_t me, bool may_linger) {
  unsigned lingers = may_linger ? kLingerWaits : 0;
  for (;;) {
    const Work work = work_for(self, me);
    const cthread_pool_elt_p_t pool = self->pool;
    const bool linger =
        work == Work::none && lingers > 0 && pool->idle_cthread == self && runs_only(pool, 0);
    if (linger) {
      self->lingerer = me;
    } else if (dce_pthread_equal(self->lingerer, me)) {
      self->lingerer = nullptr;
    }
    if (work != Work::none) return work;
    if (!linger) {
      RPC_COND_WAIT(self->thread_cond, cts().mutex);
    } else if (dce_pthread_cond_timedwait_real_np(&self->thread_cond, &cts().mutex, kLingerUs) != 0) {
      lingers--;
    }
  }
}

/* Serves the pool as the thread me of the entry self (call-thread mutex
 * held, let go on return): runs the call the entry holds when has_call
 * (first waking the thread of the role the entry holds when wake_role),
 * then the calls given to it or waiting, until the pool stops (false) or the
 * entry gives me a role (true, the role in *role; the entry is no longer
 * me's). */
bool serve(cthread_elt_p_t self, dce_pthread_t me, bool has_call, boolean32 queued,
           rpc_cthread_role_t *role, bool wake_role = false) {
  cthread_pool_elt_p_t pool = self->pool;
  /* The last call ran here in place of a role handed on: the thread
   * lingers after it. */
  bool in_place = false;
  for (;;) {
    if (!has_call) {
      pool->idle_cthread = self;
      Work work = await_work(self, me, in_place);
      if (work == Work::role) {
        *role = self->role;
        self->role_for = nullptr;
        self->role_ready = 0;
        if (pool->flags & RPC_C_CTHREAD_POOL_STOP) RPC_COND_BROADCAST(self->thread_cond);
        RPC_MUTEX_UNLOCK(cts().mutex);
        return true;
      }
      if (work == Work::stop) {
        pool->n_idle--;
        if (pool->idle_cthread == self) pool->idle_cthread = nullptr;
        /* The stop runs the calls already queued first. */
        if (rpc_call_rep_p_t next = take_first_call(pool)) {
          self->thread_state = rpc_c_active_cthread;
          assign(self, next);
          self->handed_queued = 1;
        } else {
          RPC_DBG_PRINTF(rpc_es_dbg_general, 5,
                         ("(cthread_call_executor) pool %x cthread %x stopped\n", low32(pool), low32(self)));
          self->thread_state = rpc_c_no_cthread;
          RPC_COND_BROADCAST(self->thread_cond);
          RPC_MUTEX_UNLOCK(cts().mutex);
          return false;
        }
      }
      queued = self->handed_queued;
      self->handed_queued = 0;
    }
    has_call = false;
    /* Run the call. */
    rpc_call_rep_p_t call = self->call_rep;
    RPC_DBG_PRINTF(rpc_es_dbg_general, 15,
                   ("(cthread_call_executor) pool %x cthread %x executing call_rep %x\n", low32(pool),
                    low32(self), low32(call)));
    const bool parked = wake_role && __atomic_load_n(&self->role_parked, __ATOMIC_ACQUIRE);
    RPC_MUTEX_UNLOCK(cts().mutex);
    if (parked) {
      parked_entry = self;
      dce_pthread_set_wait_hook_np(wake_parked_role);
    } else if (wake_role) {
      /* The role made ready in this critical section: its thread wakes
       * now that the mutex is free. Broadcast: a stopping pool may wait on
       * the same condition. */
      RPC_COND_BROADCAST(self->thread_cond);
      __atomic_sub_fetch(&self->wakes_in_flight, 1, __ATOMIC_RELEASE);
    }
    in_place = wake_role;
    wake_role = false;
    RPC_MUTEX_LOCK(call->m);
    serving = self;
    call->executor(call->executor_arg, queued);
    serving = nullptr;
    RPC_MUTEX_LOCK(cts().mutex);
    self->call_rep = nullptr;
    self->given_up = nullptr;
    self->given_up_ending = 0;
    /* The call its call was given up for comes first: the place is its.
     * Then a call the thread took after this one: nothing waited in the
     * queue when it began to read. */
    rpc_call_rep_p_t next = self->heir;
    bool was_taken = false;
    self->heir = nullptr;
    self->heir_pool = nullptr;
    if (next) {
      next->cthread_flags &= ~(RPC_C_CALL_QUEUED | RPC_C_CALL_HEIR);
      uncount_unready(self);
    } else {
      next = taken_call;
      taken_call = nullptr;
      was_taken = next != nullptr;
    }
    /* A call that waited on its host no longer does: calls its host was
     * held back by it may now run, on the idle threads too. */
    const bool released = !next && self->unready_call && pool->n_queued_held > 0;
    if (!next) {
      uncount_unready(self);
      next = take_first_call(pool);
    }
    if (next) assign(self, next);
    if (released) wake_fed(pool);
    if (!next) {
      /* Idle, and lingering, before the parked role's thread is woken: the
       * next call, which may come in on that thread's reading at once, can
       * then hand the role back here without a wake-up. */
      self->thread_state = rpc_c_idle_cthread;
      pool->n_idle++;
      pool->idle_cthread = self;
      if (in_place) self->lingerer = me;
    }
    if (parked_entry) {
      RPC_MUTEX_UNLOCK(cts().mutex);
      wake_parked_role();
      RPC_MUTEX_LOCK(cts().mutex);
    }
    if (next) {
      has_call = true;
      queued = was_taken ? FALSE : TRUE;
    }
  }
}

/* The entry the calling thread took over when its role was handed on, made
 * ready for the role's thread (call-thread mutex taken, held on return);
 * null when nothing was handed on. */
cthread_elt_p_t take_over_handed() {
  cthread_elt_p_t entry = offer.taken;
  if (!entry) return nullptr;
  offer.taken = nullptr;
  rpc__cthread_wake_deferred();
  dce_pthread_setcancel(DCE_CANCEL_OFF);
  RPC_MUTEX_LOCK(cts().mutex);
  entry->role_ready = 1;
  /* The role's thread lingers: it finds the role within a millisecond
   * on its own, or when the call here ends or waits, whichever is first.
   * Only while this is the pool's one call and requests came one at a
   * time: otherwise more come in while it runs, and the role's reading
   * goes on at once. */
  cthread_pool_elt_p_t pool = entry->pool;
  if (entry->lingerer && dce_pthread_equal(entry->lingerer, entry->role_for) && runs_only(pool, 1) &&
      single_offers.load(std::memory_order_relaxed) >= kQuietOffers)
    __atomic_store_n(&entry->role_parked, 1, __ATOMIC_RELEASE);
  return entry;
}

/* A pool thread's life from the entry self on (call-thread mutex held):
 * serves the pool (see serve); a role the entry gives it is run, and when
 * the role is handed on again with a call, the thread serves on as the
 * entry it took over, first running that call. Returns when the pool
 * stops or a role ends here. */
void serve_and_run_roles(cthread_elt_p_t self, dce_pthread_t me, bool has_call, boolean32 queued, bool wake_role) {
  rpc_cthread_role_t role;
  while (serve(self, me, has_call, queued, &role, wake_role)) {
    role.run(role.arg);
    self = take_over_handed();
    if (!self) return;
    has_call = true;
    queued = FALSE;
    wake_role = true;
  }
}

dce_pthread_addr_t cthread_call_executor(dce_pthread_addr_t arg) {
  auto *self = static_cast<cthread_elt_p_t>(arg);
  dce_pthread_setcancel(DCE_CANCEL_OFF);
  dce_pthread_t me = dce_pthread_self();
  RPC_MUTEX_LOCK(cts().mutex);
  cthread_pool_elt_p_t pool = self->pool;
  /* A thread is idle from its creation on, so rpc__cthread_invoke may have
   * given it a call (or a role) before it first ran: that comes first (the
   * wait does not block for it). Only a thread still without work takes a
   * call that is already waiting. */
  rpc_call_rep_p_t first = nullptr;
  if (self->thread_state != rpc_c_active_cthread && !dce_pthread_equal(self->role_for, me)) {
    first = take_first_call(pool);
    if (first) {
      self->thread_state = rpc_c_active_cthread;
      pool->n_idle--;
      assign(self, first);
    }
  }
  serve_and_run_roles(self, me, first != nullptr, TRUE, false);
  return nullptr;
}

/* Creates the thread of one table entry; FALSE when it cannot be made. */
bool cthread_create(cthread_elt_p_t thread) {
  volatile bool made = false;
  TRY
    dce_pthread_t handle;
    if (dce_pthread_create(&handle, rpc_g_server_pthread_attr, cthread_call_executor, thread) == 0) {
      thread->thread_id = handle;
      thread->thread_state = rpc_c_idle_cthread;
      dce_pthread_detach(&handle);
      made = true;
    }
  CATCH_ALL
    made = false;
  ENDTRY
  return made;
}

void pool_stop(cthread_pool_elt_p_t pool, bool wait, unsigned32 *status);

void pool_start(cthread_pool_elt_p_t pool, unsigned32 *status) {
  if (!tally_reserve(pool)) {
    *status = rpc_s_no_memory;
    return;
  }
  if (pool->ctbl)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(cthread_pool_start) pool %x orphaning ctbl\n", low32(pool)));
  pool->ctbl = static_cast<cthread_elt_p_t>(
      rpc__mem_alloc(sizeof(cthread_elt_t) * pool->n_cthreads, RPC_C_MEM_CTHREAD_CTBL));
  for (unsigned32 i = 0; i < pool->n_cthreads; i++) {
    pool->ctbl[i].pool = pool;
    pool->ctbl[i].thread_state = rpc_c_no_cthread;
    pool->ctbl[i].wakes_in_flight = 0;
    pool->ctbl[i].handed_queued = 0;
    pool->ctbl[i].role_for = nullptr;
    pool->ctbl[i].role_ready = 0;
    pool->ctbl[i].lingerer = nullptr;
    pool->ctbl[i].role_parked = 0;
    pool->ctbl[i].unready_call = nullptr;
    pool->ctbl[i].unready_peer = nullptr;
    pool->ctbl[i].unready_answer = 0;
    pool->ctbl[i].counted_at = 0;
    pool->ctbl[i].given_up = nullptr;
    pool->ctbl[i].given_up_ending = 0;
    pool->ctbl[i].heir = nullptr;
    pool->ctbl[i].heir_pool = nullptr;
    RPC_COND_INIT(pool->ctbl[i].thread_cond);
  }
  pool->flags &= ~RPC_C_CTHREAD_POOL_STOP;
  /* A thread counts as idle from its creation on, as it can be given a
   * call before it first runs; it leaves the count only when it takes a
   * call or ends, so the count never drops below 0. */
  pool->n_idle = 0;
  pool->idle_cthread = nullptr;
  for (unsigned32 i = 0; i < pool->n_cthreads; i++) {
    if (cthread_create(&pool->ctbl[i])) {
      pool->n_idle++;
      continue;
    }
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(cthread_pool_start) pool %x couldn't create thread %d\n", low32(pool), static_cast<int>(i)));
    unsigned32 stop_status;
    pool_stop(pool, true, &stop_status);
    free_queue_elts(&pool->free_queue);
    *status = rpc_s_cthread_create_failed;
    return;
  }
  /* Calls still queued from an earlier start stay queued (and counted). */
  if (RPC_LIST_EMPTY(pool->call_queue)) pool->n_queued = pool->n_queued_unready = pool->n_queued_held = 0;
  if (pool->flags & RPC_C_CTHREAD_POOL_QELTS) {
    free_queue_elts(&pool->free_queue);
    add_queue_elts(pool, pool->max_queued > pool->n_queued ? pool->max_queued - pool->n_queued : 0);
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 5,
                 ("(cthread_pool_start) pool %x (%d threads)\n", low32(pool), pool->n_cthreads));
  *status = rpc_s_ok;
}

void pool_stop(cthread_pool_elt_p_t pool, bool wait, unsigned32 *status) {
  *status = rpc_s_ok;
  if (!pool->ctbl) return;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 5,
                 ("(cthread_pool_stop) pool %x (%d threads) stopping\n", low32(pool), pool->n_cthreads));
  pool->flags |= RPC_C_CTHREAD_POOL_STOP;
  for (unsigned32 i = 0; i < pool->n_cthreads; i++)
    if (pool->ctbl[i].thread_state != rpc_c_no_cthread) RPC_COND_SIGNAL(pool->ctbl[i].thread_cond);
  if (!wait) return;
  int previous = dce_pthread_setcancel(DCE_CANCEL_OFF);
  for (unsigned32 i = 0; i < pool->n_cthreads; i++)
    while (pool->ctbl[i].thread_state != rpc_c_no_cthread || pool->ctbl[i].role_for)
      RPC_COND_WAIT(pool->ctbl[i].thread_cond, cts().mutex);
  /* A wake-up still in flight ends without the call-thread mutex, in a few
   * instructions: give its thread the processor until it has. */
  wake_deferred();
  for (unsigned32 i = 0; i < pool->n_cthreads; i++)
    while (wake_in_flight(pool->ctbl[i])) {
      RPC_MUTEX_UNLOCK(cts().mutex);
      dce_pthread_yield();
      RPC_MUTEX_LOCK(cts().mutex);
    }
  dce_pthread_setcancel(previous);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 5,
                 ("(cthread_pool_stop) pool %x (%d threads) stopped\n", low32(pool), pool->n_cthreads));
  for (unsigned32 i = 0; i < pool->n_cthreads; i++) RPC_COND_DELETE(pool->ctbl[i].thread_cond);
  rpc__mem_free(pool->ctbl, RPC_C_MEM_CTHREAD_CTBL);
  pool->ctbl = nullptr;
  if (pool != cts().default_pool) detach_queued_calls(pool);
  free_queue_elts(&pool->free_queue);
}

cthread_elt_p_t find_entry_of_heir(rpc_call_rep_p_t call);
void forget_heir_pool(cthread_pool_elt_p_t pool);

/* The entry's call given up counts again as waiting on its peer, as it did
 * before (its pace where it stood), and is no longer given up: its
 * protocol, asking rpc__cthread_given_up, leaves it be. */
void take_back_give_up(cthread_elt_p_t entry) {
  rpc_call_rep_p_t call = entry->given_up;
  entry->given_up = nullptr;
  if (!unready(call) || entry->unready_call) return;
  entry->unready_call = call;
  entry->unready_peer = rpc__peer_reference(call->peer);
  entry->pool->n_unready++;
}

bool cthread_call_dequeue(rpc_call_rep_p_t call) {
  if (!(call->cthread_flags & RPC_C_CALL_QUEUED)) return false;
  /* An heir waits on its entry alone. Taken out (its call cancelled or
   * ended before it ran), the call given up for it is not given up for
   * nothing: the give-up is taken back while no protocol has begun to end
   * that call, else the next queued call the entry's thread may run waits
   * on the entry in its place. */
  if (call->cthread_flags & RPC_C_CALL_HEIR) {
    call->cthread_flags &= ~(RPC_C_CALL_QUEUED | RPC_C_CALL_HEIR);
    if (cthread_elt_p_t entry = find_entry_of_heir(call)) {
      entry->heir = nullptr;
      entry->heir_pool = nullptr;
      if (entry->given_up && !entry->given_up_ending) {
        take_back_give_up(entry);
      } else if (entry->given_up && cts().started) {
        cthread_pool_elt_p_t chosen = nullptr;
        if (rpc_call_rep_p_t next = take_first_call(entry->pool, &chosen)) {
          entry->heir = next;
          entry->heir_pool = chosen;
          next->cthread_flags |= RPC_C_CALL_QUEUED | RPC_C_CALL_HEIR;
        }
      }
    }
    return true;
  }
  cthread_pool_elt_p_t dflt = cts().default_pool;
  rpc__list_remove(&dflt->call_queue, call);
  cthread_pool_elt_p_t counted = dflt;
  if (cthread_queue_elt_t *elt = call->qelt) {
    counted = elt->pool;
    rpc__list_remove(&counted->call_queue, elt);
    elt->call_rep = nullptr;
    rpc__list_add_tail(&counted->free_queue, elt);
  }
  if (call->cthread_flags & RPC_C_CALL_HOST_HELD) {
    counted->n_queued_held--;
  } else {
    counted->n_queued--;
    if (unready(call)) counted->n_queued_unready--;
  }
  call->cthread_flags &= ~(RPC_C_CALL_QUEUED | RPC_C_CALL_HOST_HELD);
  call->qelt = nullptr;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 5,
                 ("(cthread_call_dequeue) pool %x (%d remain) call_rep %x\n", low32(counted),
                  static_cast<int>(counted->n_queued), low32(call)));
  return true;
}

/* The calls of the host the pool holds back (call-thread mutex held). */
unsigned32 held_calls_of(cthread_pool_elt_p_t pool, const rpc_peer_t *host) {
  unsigned32 n = 0;
  if (pool->n_queued_held == 0) return 0;
  auto counts = [&](rpc_call_rep_p_t c) {
    return (c->cthread_flags & RPC_C_CALL_HOST_HELD) && c->peer == host && counting_pool(c) == pool;
  };
  for (auto *c = RPC_LIST_FIRST(cts().default_pool->call_queue, rpc_call_rep_p_t); c;
       c = RPC_LIST_NEXT(c, rpc_call_rep_p_t))
    if (counts(c)) n++;
  return n;
}

/* The calls queued for the pool whose hosts have not shown they are
 * there, not held back by their hosts (call-thread mutex held). */
unsigned32 unshown_calls_of(cthread_pool_elt_p_t pool) {
  unsigned32 n = 0;
  for (auto *c = RPC_LIST_FIRST(cts().default_pool->call_queue, rpc_call_rep_p_t); c;
       c = RPC_LIST_NEXT(c, rpc_call_rep_p_t))
    if (!(c->cthread_flags & RPC_C_CALL_HOST_HELD) && !shown(c) && counting_pool(c) == pool) n++;
  return n;
}

rpc_call_rep_p_t take_first_call(cthread_pool_elt_p_t pool, cthread_pool_elt_p_t *chosen) {
  /* The first call a thread of the pool may run, of a shown host first:
   * calls waiting on their peers wait on while the pool's share of them is
   * full, and a host's calls while the host is at its share. *chosen: the
   * pool it was queued for. */
  rpc_call_rep_p_t call = nullptr;
  Pass look;
  for (int pass = 0; pass < 2 && !call; pass++) {
    auto fits = [pool, pass, &look](rpc_call_rep_p_t c) {
      return shown(c) == (pass == 0) && may_run(look, pool, c);
    };
    if (pool->flags & RPC_C_CTHREAD_POOL_QELTS) {
      for (auto *elt = RPC_LIST_FIRST(pool->call_queue, cthread_queue_elt_t *); elt && !call;
           elt = RPC_LIST_NEXT(elt, cthread_queue_elt_t *))
        if (fits(elt->call_rep)) call = elt->call_rep;
    } else {
      for (auto *c = RPC_LIST_FIRST(pool->call_queue, rpc_call_rep_p_t); c && !call;
           c = RPC_LIST_NEXT(c, rpc_call_rep_p_t))
        if (fits(c)) call = c;
    }
  }
  if (call) {
    if (chosen) *chosen = counting_pool(call);
    cthread_call_dequeue(call);
  }
  return call;
}

/* Does any started pool's thread run a stalled call? */
bool any_stalled() {
  const rpc_clock_t now = rpc__clock_ran();
  auto in = [now](const cthread_pool_elt_t *pool) {
    if (!pool || !pool->ctbl || pool->n_unready == 0) return false;
    for (unsigned32 i = 0; i < pool->n_cthreads; i++)
      if (stalled(pool->ctbl[i], now)) return true;
    return false;
  };
  if (in(cts().default_pool)) return true;
  for (auto *pool = RPC_LIST_FIRST(cts().reserved_pools, cthread_pool_elt_p_t); pool;
       pool = RPC_LIST_NEXT(pool, cthread_pool_elt_p_t))
    if (in(pool)) return true;
  return false;
}

/* Gives the calls waiting in the queues, in their order (those of shown
 * hosts first), the threads of stalled calls that may be given up for
 * them (call-thread mutex held): each call so placed waits as its victim's
 * heir. The pass counts the threads once: each queued call costs a look
 * at its host's counts and at the top of a ranking. */
void give_places_to_queued(Pass &look) {
  cthread_pool_elt_p_t dflt = cts().default_pool;
  if (!cts().started || !dflt || RPC_LIST_EMPTY(dflt->call_queue) || !any_stalled()) return;
  for (int pass = 0; pass < 2; pass++) {
    for (auto *c = RPC_LIST_FIRST(dflt->call_queue, rpc_call_rep_p_t); c;) {
      auto *next = RPC_LIST_NEXT(c, rpc_call_rep_p_t);
      cthread_pool_elt_p_t pool = counting_pool(c);
      if (shown(c) == (pass == 0) && !(c->cthread_flags & RPC_C_CALL_HOST_HELD) && !host_held(look, pool, c)) {
        const Victim victim = find_victim(look, pool, c);
        if (victim.entry) {
          cthread_call_dequeue(c);
          give_up(victim, c, pool);
        }
      }
      c = next;
    }
  }
}

void cthread_pool_queue_call(Pass &look, cthread_pool_elt_p_t pool, rpc_call_rep_p_t call, unsigned32 *status,
                             bool admitted = false) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("(cthread_pool_queue_call) pool %x nbytes_queued %d call_rep  %x\n", low32(pool),
                  static_cast<int>(pool->n_queued), low32(call)));
  bool reserved = pool->flags & RPC_C_CTHREAD_POOL_QELTS;
  /* A call held back by its host waits apart, as long as its host has no
   * more held than the queue is long. */
  const bool held = host_held(look, pool, call);
  /* A call admitted before (an heir whose give-up was taken back) waits
   * whatever the queue holds. */
  const bool full =
      !admitted && (held ? held_calls_of(pool, call->peer) >= pool->max_queued
                         : pool->n_queued >= pool->max_queued || (reserved && RPC_LIST_EMPTY(pool->free_queue)) ||
                               (unready(call) && pool->n_queued_unready >= unready_queue_limit(pool)) ||
                               (!shown(call) && pool->n_queued >= unshown_queue_limit(pool) &&
                                unshown_calls_of(pool) >= unshown_queue_limit(pool)));
  if (full) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(cthread_pool_queue_call) pool %x full call_rep %x\n", low32(pool), low32(call)));
    *status = rpc_s_cthread_not_found;
    return;
  }
  call->cthread_flags |= RPC_C_CALL_QUEUED | (held ? RPC_C_CALL_HOST_HELD : 0);
  rpc__list_add_tail(&cts().default_pool->call_queue, call);
  if (reserved && (held || admitted) && RPC_LIST_EMPTY(pool->free_queue)) add_queue_elts(pool, 1);
  if (reserved) {
    cthread_queue_elt_t *elt = RPC_LIST_FIRST(pool->free_queue, cthread_queue_elt_t *);
    rpc__list_remove(&pool->free_queue, elt);
    elt->call_rep = call;
    call->qelt = elt;
    rpc__list_add_tail(&pool->call_queue, elt);
  } else {
    call->qelt = nullptr;
  }
  if (held) {
    pool->n_queued_held++;
  } else {
    pool->n_queued++;
    if (unready(call)) pool->n_queued_unready++;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 5,
                 ("(cthread_pool_queue_call) pool %x (now %d) call_rep %x\n", low32(pool),
                  static_cast<int>(pool->n_queued), low32(call)));
  *status = rpc_s_ok;
}

/* An idle thread of a started pool, made active; null when there is none.
 * For a role to be handed on (for_role), a thread whose entry holds no role
 * still waiting for its thread comes first: such an entry takes a call but
 * no role, and the thread that ran the last call in place goes idle in one
 * until the role's thread has woken. */
cthread_elt_p_t take_idle_thread(cthread_pool_elt_p_t pool, bool for_role = false) {
  if (!pool || !pool->ctbl || (pool->flags & RPC_C_CTHREAD_POOL_STOP)) return nullptr;
  auto fits = [for_role](const cthread_elt_t &thread) {
    return thread.thread_state == rpc_c_idle_cthread && !(for_role && thread.role_for);
  };
  cthread_elt_p_t chosen = nullptr;
  if (pool->idle_cthread && fits(*pool->idle_cthread)) {
    chosen = pool->idle_cthread;
  } else {
    for (unsigned32 i = 0; i < pool->n_cthreads && !chosen; i++)
      if (fits(pool->ctbl[i])) chosen = &pool->ctbl[i];
  }
  if (!chosen && for_role) return take_idle_thread(pool);
  if (pool->idle_cthread == chosen) pool->idle_cthread = nullptr;
  if (chosen) {
    chosen->thread_state = rpc_c_active_cthread;
    pool->n_idle--;
  }
  return chosen;
}

/* Every protocol ends what its server waits for on its peers now
 * (call-thread mutex held, let go meanwhile: the protocols take their own
 * locks). */
void end_peer_waits() {
  RPC_MUTEX_UNLOCK(cts().mutex);
  for (void (*end)(void) : rpc_g_cthread_end_peer_waits)
    if (end) end();
  RPC_MUTEX_LOCK(cts().mutex);
}

bool all_threads_ended(cthread_pool_elt_p_t pool) {
  for (unsigned32 i = 0; i < pool->n_cthreads; i++)
    if (pool->ctbl[i].thread_state != rpc_c_no_cthread || pool->ctbl[i].role_for ||
        wake_in_flight(pool->ctbl[i]))
      return false;
  return true;
}

/* The pools' timer: calls that stalled since the last look give their
 * threads to the calls waiting in the queues. */
void stall_tick(pointer_t) {
  RPC_MUTEX_LOCK(cts().mutex);
  Pass look;
  give_places_to_queued(look);
  RPC_MUTEX_UNLOCK(cts().mutex);
}

void cthread_reaper(pointer_t) {
  RPC_MUTEX_LOCK(cts().mutex);
  cthread_pool_elt_p_t pool = RPC_LIST_FIRST(cts().reaper_list, cthread_pool_elt_p_t);
  while (pool) {
    cthread_pool_elt_p_t next = RPC_LIST_NEXT(pool, cthread_pool_elt_p_t);
    if (!pool->ctbl || all_threads_ended(pool)) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 5, ("(cthread_reaper) freeing pool %x\n", low32(pool)));
      rpc__list_remove(&cts().reaper_list, pool);
      pool_free(pool);
    }
    pool = next;
  }
  if (RPC_LIST_EMPTY(cts().reaper_list)) rpc__timer_clear(&cts().reaper_timer);
  RPC_MUTEX_UNLOCK(cts().mutex);
}

}  // namespace

void rpc__cthread_init(unsigned32 *status) {
  RPC_MUTEX_INIT(cts().mutex);
  *status = rpc_s_ok;
}

void rpc_server_create_thread_pool(unsigned32 num_threads, rpc_thread_pool_handle_t *pool, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  RPC_MUTEX_LOCK(cts().mutex);
  cthread_pool_elt_p_t made = pool_alloc(num_threads, false, status);
  if (made) {
    rpc__list_add_tail(&cts().reserved_pools, made);
    *pool = made;
    if (cts().started) pool_start(made, status);
  }
  RPC_MUTEX_UNLOCK(cts().mutex);
}

void rpc_server_free_thread_pool(rpc_thread_pool_handle_t *pool, boolean32 wait_flag, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!pool || !*pool) {
    *status = rpc_s_invalid_arg;
    return;
  }
  RPC_MUTEX_LOCK(cts().mutex);
  cthread_pool_elt_p_t p = *pool;
  /* A pool left to the reaper needs the reaper's timer, or it is never
   * freed: without memory for it the pool stays as it is. */
  if (!wait_flag && p->ctbl && RPC_LIST_EMPTY(cts().reaper_list) &&
      !rpc__timer_set(&cts().reaper_timer, cthread_reaper, nullptr, 180 * rpc__clock_step())) {
    *status = rpc_s_no_memory;
    RPC_MUTEX_UNLOCK(cts().mutex);
    return;
  }
  forget_heir_pool(p);
  rpc__list_remove(&cts().reserved_pools, p);
  pool_stop(p, wait_flag != 0, status);
  /* Calls the pool leaves queued wait in the default pool's queue; an idle
   * default thread takes one now, or they would wait for the next call the
   * default pool runs, which a full queue never lets in. */
  cthread_pool_elt_p_t dflt = cts().default_pool;
  if (dflt && dflt != p && !RPC_LIST_EMPTY(dflt->call_queue)) {
    if (cthread_elt_p_t idle = take_idle_thread(dflt)) {
      if (rpc_call_rep_p_t next = take_first_call(dflt)) {
        assign(idle, next);
        idle->handed_queued = 1;
        RPC_COND_SIGNAL(idle->thread_cond);
      } else {
        idle->thread_state = rpc_c_idle_cthread;
        dflt->n_idle++;
      }
    }
  }
  if (!wait_flag && p->ctbl) {
    rpc__list_add_tail(&cts().reaper_list, p);
  } else {
    pool_free(p);
  }
  *pool = nullptr;
  RPC_MUTEX_UNLOCK(cts().mutex);
}

void rpc_server_set_thread_pool_fn(rpc_thread_pool_fn_t fn, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  RPC_MUTEX_LOCK(cts().mutex);
  if (fn && cts().pool_fn) {
    *status = static_cast<unsigned32>(-1);
  } else {
    cts().pool_fn = fn;
    *status = rpc_s_ok;
  }
  RPC_MUTEX_UNLOCK(cts().mutex);
}

void rpc_server_set_thread_pool_qlen(rpc_thread_pool_handle_t pool, unsigned32 queue_size, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  RPC_MUTEX_LOCK(cts().mutex);
  *status = rpc_s_ok;
  if (!pool) {
    cts().default_qlen = queue_size;
    if (cts().default_pool) cts().default_pool->max_queued = queue_size;
  } else if (!pool->ctbl) {
    pool->max_queued = queue_size;
  } else if (queue_size > pool->max_queued) {
    add_queue_elts(pool, queue_size - pool->max_queued);
    pool->max_queued = queue_size;
  }
  RPC_MUTEX_UNLOCK(cts().mutex);
}

void rpc__cthread_start_all(unsigned32 num_threads, unsigned32 *status) {
  RPC_MUTEX_LOCK(cts().mutex);
  /* Pools started without their timer would leave the calls in the queues
   * waiting behind calls whose peers stalled: without memory for it, none
   * starts. */
  if (!rpc__timer_set(&cts().stall_timer, stall_tick, nullptr, RPC_CLOCK_SEC(1) / 5)) {
    *status = rpc_s_no_memory;
    RPC_MUTEX_UNLOCK(cts().mutex);
    return;
  }
  *status = rpc_s_ok;
  if (cthread_pool_elt_p_t dflt = cts().default_pool) {
    if (!thread_count_valid(num_threads)) {
      *status = rpc_s_invalid_thread_count;
    } else {
      dflt->n_cthreads = static_cast<unsigned16>(num_threads);
      if (!cts().default_qlen) dflt->max_queued = 8 * num_threads;
    }
  } else {
    cts().default_pool = pool_alloc(num_threads, true, status);
  }
  if (*status == rpc_s_ok) pool_start(cts().default_pool, status);
  for (cthread_pool_elt_p_t pool = RPC_LIST_FIRST(cts().reserved_pools, cthread_pool_elt_p_t);
       pool && *status == rpc_s_ok; pool = RPC_LIST_NEXT(pool, cthread_pool_elt_p_t))
    pool_start(pool, status);
  if (*status == rpc_s_ok)
    cts().started = true;
  else
    rpc__timer_clear(&cts().stall_timer);
  cts().last_role = nullptr;
  RPC_MUTEX_UNLOCK(cts().mutex);
}

void rpc__cthread_stop_all(unsigned32 *status) {
  RPC_MUTEX_LOCK(cts().mutex);
  cts().started = false;
  rpc__timer_clear(&cts().stall_timer);
  /* Waits on peers end now, also on pool threads: the pools' stop waits
   * for their threads. */
  end_peer_waits();
  *status = rpc_s_ok;
  for (int wait = 0; wait < 2 && *status == rpc_s_ok; wait++) {
    if (cts().default_pool) pool_stop(cts().default_pool, wait != 0, status);
    for (cthread_pool_elt_p_t pool = RPC_LIST_FIRST(cts().reserved_pools, cthread_pool_elt_p_t);
         pool && *status == rpc_s_ok; pool = RPC_LIST_NEXT(pool, cthread_pool_elt_p_t))
      pool_stop(pool, wait != 0, status);
  }
  RPC_MUTEX_UNLOCK(cts().mutex);
}

void rpc__cthread_invoke(rpc_call_rep_p_t call, uuid_t *object, uuid_t *if_uuid, unsigned32 if_version,
                         unsigned32 opnum, rpc_cthread_executor_fn_t executor, pointer_t arg,
                         unsigned32 *status) {
  RPC_MUTEX_LOCK(cts().mutex);
  if (!cts().started) {
    RPC_MUTEX_UNLOCK(cts().mutex);
    *status = rpc_s_cthreads_not_started;
    return;
  }
  call->executor = executor;
  call->executor_arg = arg;
  cthread_pool_elt_p_t selected = nullptr;
  if (cts().pool_fn) {
    rpc_if_id_t if_id;
    if_id.uuid = *if_uuid;
    if_id.vers_major = static_cast<unsigned16>(if_version & 0xffff);
    if_id.vers_minor = static_cast<unsigned16>(if_version >> 16);
    unsigned32 fn_status = rpc_s_ok;
    cts().pool_fn(object, &if_id, opnum, &selected, &fn_status);
    if (fn_status != rpc_s_ok) {
      RPC_MUTEX_UNLOCK(cts().mutex);
      *status = rpc_s_cthread_not_found;
      return;
    }
  }
  Pass look;
  /* A pool thread reading after its call runs the first new call of its
   * pool itself, next: no other thread is woken for it. Not once a call
   * waits in the queue meanwhile: that one comes first. */
  cthread_elt_p_t taker = taking_for;
  if (taker && !taken_call && !taker->heir && taker->pool == (selected ? selected : cts().default_pool) &&
      !(taker->pool->flags & RPC_C_CTHREAD_POOL_STOP) && RPC_LIST_EMPTY(taker->pool->call_queue) &&
      may_run(look, taker->pool, call)) {
    call->cthread_flags &= ~RPC_C_CALL_QUEUED;
    call->executor_thread = taker->thread_id;
    /* Counted now: the share holds however many threads read at once. */
    if (unready(call)) count_unready(taker, call);
    taken_call = call;
    *status = rpc_s_ok;
    RPC_MUTEX_UNLOCK(cts().mutex);
    return;
  }
  /* A call offered through another reading role than the last one shows
   * requests coming in on several connections at once: their readers then
   * hand them over back to back and read on, as moving the reading at each
   * call costs them more turns at the mutexes than the wake-up it saves.
   * While calls come through one role, the role moves with them. */
  bool may_hand = false;
  if (offer.on) {
    may_hand = !offer.taken && (!cts().last_role || cts().last_role == offer.role.holder);
    cts().last_role = offer.role.holder;
  }
  cthread_elt_p_t thread = may_run(look, selected, call) ? take_idle_thread(selected, may_hand) : nullptr;
  if (!thread && may_run(look, cts().default_pool, call))
    thread = take_idle_thread(cts().default_pool, may_hand);
  if (!thread) {
    /* No thread is free: the calls waiting in the queue, then this one,
     * take the threads of stalled calls; a call that finds none waits in
     * the queue (and takes one once a call stalls). */
    cthread_pool_elt_p_t pool = selected ? selected : cts().default_pool;
    if (!host_held(look, pool, call)) {
      give_places_to_queued(look);
      const Victim victim = find_victim(look, selected, call);
      if (victim.entry) {
        give_up(victim, call, pool);
        *status = rpc_s_call_queued;
        RPC_MUTEX_UNLOCK(cts().mutex);
        return;
      }
    }
    cthread_pool_queue_call(look, pool, call, status);
    if (*status == rpc_s_ok) *status = rpc_s_call_queued;
    RPC_MUTEX_UNLOCK(cts().mutex);
    return;
  }
  call->cthread_flags &= ~RPC_C_CALL_QUEUED;
  if (may_hand && !thread->role_for && hand_role(thread, call)) {
    *status = rpc_s_ok;
    RPC_MUTEX_UNLOCK(cts().mutex);
    return;
  }
  assign(thread, call);
  __atomic_add_fetch(&thread->wakes_in_flight, 1, __ATOMIC_RELAXED);
  *status = rpc_s_ok;
  RPC_MUTEX_UNLOCK(cts().mutex);
  wake_or_defer(thread);
}

void rpc__cthread_defer_wakes() { deferred.on = true; }

void rpc__cthread_wake_deferred() {
  deferred.on = false;
  wake_deferred();
}

void rpc__cthread_offer_role(const rpc_cthread_role_t *role) {
  offer.role = *role;
  offer.on = true;
  if (single_offers.load(std::memory_order_relaxed) < kQuietOffers)
    single_offers.fetch_add(1, std::memory_order_relaxed);
}

boolean32 rpc__cthread_withdraw_offer() {
  offer.on = false;
  return offer.taken ? TRUE : FALSE;
}

boolean32 rpc__cthread_role_offered() {
  return offer.on && !offer.taken ? TRUE : FALSE;
}

void rpc__cthread_narrow_offer() {
  single_offers.store(0, std::memory_order_relaxed);
  if (!offer.taken) offer.on = false;
}

boolean32 rpc__cthread_role_handed() {
  return offer.on && offer.taken ? TRUE : FALSE;
}

void rpc__cthread_run_handed() {
  if (cthread_elt_p_t entry = take_over_handed()) serve_and_run_roles(entry, dce_pthread_self(), true, FALSE, true);
}

unsigned32 rpc__cthread_idle_count() {
  RPC_MUTEX_LOCK(cts().mutex);
  const cthread_pool_elt_p_t dflt = cts().default_pool;
  const unsigned32 idle = dflt && dflt->ctbl ? dflt->n_idle : 0;
  RPC_MUTEX_UNLOCK(cts().mutex);
  return idle;
}

boolean32 rpc__cthread_dequeue(rpc_call_rep_p_t call) {
  RPC_MUTEX_LOCK(cts().mutex);
  bool was_queued = cts().default_pool && cthread_call_dequeue(call);
  RPC_MUTEX_UNLOCK(cts().mutex);
  return was_queued ? TRUE : FALSE;
}

boolean32 rpc__cthread_started(void) {
  RPC_MUTEX_LOCK(cts().mutex);
  const bool started = cts().started;
  RPC_MUTEX_UNLOCK(cts().mutex);
  return started ? TRUE : FALSE;
}

void rpc__cthread_cancel(rpc_call_rep_p_t call) {
  RPC_MUTEX_LOCK(cts().mutex);
  if (call->cancel_flags & RPC_C_CALL_ACCEPTS_CANCELS) {
    call->queued_cancels++;
    if (!(call->cancel_flags & RPC_C_CALL_CANCELS_HELD)) rpc_g_cthread_post_cancel(call->executor_thread);
  }
  RPC_MUTEX_UNLOCK(cts().mutex);
}

void rpc__cthread_cancel_enable_post(rpc_call_rep_p_t call) {
  RPC_MUTEX_LOCK(cts().mutex);
  if ((call->cancel_flags & RPC_C_CALL_ACCEPTS_CANCELS) && (call->cancel_flags & RPC_C_CALL_CANCELS_HELD)) {
    call->cancel_flags &= ~RPC_C_CALL_CANCELS_HELD;
    for (unsigned32 i = 0; i < call->queued_cancels; i++) rpc_g_cthread_post_cancel(call->executor_thread);
  }
  RPC_MUTEX_UNLOCK(cts().mutex);
}

boolean32 rpc__cthread_cancel_flush(rpc_call_rep_p_t call) {
  // The flags and the count change under the pool mutex, as a cancel takes
  // them: a cancel either counts (and was posted) before tracking ends, so
  // it is taken here, or sees tracking ended and posts nothing. Taking the
  // posted cancel happens outside the mutex, noting it under it again.
  RPC_MUTEX_LOCK(cts().mutex);
  const bool tracked = (call->cancel_flags & RPC_C_CALL_ACCEPTS_CANCELS) != 0;
  const unsigned32 queued = call->queued_cancels;
  const bool found_before = !tracked && (call->cancel_flags & RPC_C_CALL_CANCEL_FOUND);
  if (tracked) {
    call->cancel_flags &= ~(RPC_C_CALL_ACCEPTS_CANCELS | RPC_C_CALL_CANCEL_FOUND);
    call->queued_cancels = 0;
  }
  RPC_MUTEX_UNLOCK(cts().mutex);
  if (!tracked || !queued) return found_before ? TRUE : FALSE;
  volatile bool found = false;
  int previous = dce_pthread_setcancel(DCE_CANCEL_ON);
  TRY
    dce_pthread_testcancel();
  CATCH_ALL
    found = true;
  ENDTRY
  dce_pthread_setcancel(previous);
  if (found) {
    RPC_MUTEX_LOCK(cts().mutex);
    call->cancel_flags |= RPC_C_CALL_CANCEL_FOUND;
    RPC_MUTEX_UNLOCK(cts().mutex);
  }
  return found ? TRUE : FALSE;
}

boolean32 rpc__cthread_begin_taking() {
  cthread_elt_p_t self = serving;
  if (!self) return FALSE;
  RPC_MUTEX_LOCK(cts().mutex);
  /* The thread's call is over: it leaves the share now, so that a call
   * taken below may be counted in its place, and so does its mark of a
   * give-up (its record may serve a new call of its client meanwhile). */
  self->call_rep = nullptr;
  self->given_up = nullptr;
  self->given_up_ending = 0;
  cthread_pool_elt_p_t pool = self->pool;
  const bool released = self->unready_call && pool->n_queued_held > 0;
  uncount_unready(self);
  if (released) wake_fed(pool);
  /* Not while calls wait for a thread (they come first), nor while the
   * pool runs no other call (requests then find the listener waiting),
   * nor while the entry still holds a role handed on. */
  const bool may = cts().started && !(pool->flags & RPC_C_CTHREAD_POOL_STOP) &&
                   RPC_LIST_EMPTY(pool->call_queue) && !runs_only(pool, 1) && !self->role_for && !self->heir;
  RPC_MUTEX_UNLOCK(cts().mutex);
  if (may) taking_for = self;
  return may ? TRUE : FALSE;
}

boolean32 rpc__cthread_took_call() {
  return taken_call ? TRUE : FALSE;
}

void rpc__cthread_end_taking() {
  taking_for = nullptr;
}

namespace {

/* The first entry of any pool (the default, the reserved, those the reaper
 * is to free) for which `wanted` is true, or null. */
template <typename Wanted>
cthread_elt_p_t find_entry(Wanted wanted) {
  auto in = [&wanted](cthread_pool_elt_p_t pool) -> cthread_elt_p_t {
    if (!pool || !pool->ctbl) return nullptr;
    for (unsigned32 i = 0; i < pool->n_cthreads; i++)
      if (wanted(pool->ctbl[i])) return &pool->ctbl[i];
    return nullptr;
  };
  if (cthread_elt_p_t entry = in(cts().default_pool)) return entry;
  for (rpc_list_t *list : {&cts().reserved_pools, &cts().reaper_list})
    for (auto *pool = RPC_LIST_FIRST(*list, cthread_pool_elt_p_t); pool; pool = RPC_LIST_NEXT(pool, cthread_pool_elt_p_t))
      if (cthread_elt_p_t entry = in(pool)) return entry;
  return nullptr;
}

/* The entry that counts the call in its pool's share, or null. */
cthread_elt_p_t entry_counting(rpc_call_rep_p_t call) {
  return find_entry([call](const cthread_elt_t &e) {
    return e.unready_call == call && dce_pthread_equal(e.thread_id, call->executor_thread);
  });
}

cthread_elt_p_t find_entry_of_heir(rpc_call_rep_p_t call) {
  return find_entry([call](const cthread_elt_t &e) { return e.heir == call; });
}

/* Heirs chosen for a pool that goes wait for the default pool instead, if
 * their give-ups are taken back (every entry is looked at). */
void forget_heir_pool(cthread_pool_elt_p_t pool) {
  find_entry([pool](cthread_elt_t &e) {
    if (e.heir_pool == pool) e.heir_pool = nullptr;
    return false;
  });
}

/* The entry whose call was given up and not yet ended by its protocol, or
 * null. */
cthread_elt_p_t entry_giving_up(rpc_call_rep_p_t call) {
  return find_entry([call](const cthread_elt_t &e) {
    return e.given_up == call && e.call_rep == call && !e.given_up_ending;
  });
}

/* Gives the pool's idle threads the queued calls they may run now
 * (call-thread mutex held); the threads given one are added to woken (at
 * most `room`, their wake-ups counted in flight) and their number
 * returned. */
unsigned feed_idle(cthread_pool_elt_p_t pool, cthread_elt_p_t *woken, unsigned room) {
  unsigned n = 0;
  while (n < room && pool && pool->n_idle > 0 && !RPC_LIST_EMPTY(pool->call_queue)) {
    cthread_elt_p_t idle = take_idle_thread(pool);
    if (!idle) break;
    rpc_call_rep_p_t next = take_first_call(pool);
    if (!next) {
      idle->thread_state = rpc_c_idle_cthread;
      pool->n_idle++;
      break;
    }
    assign(idle, next);
    idle->handed_queued = 1;
    __atomic_add_fetch(&idle->wakes_in_flight, 1, __ATOMIC_RELAXED);
    woken[n++] = idle;
  }
  return n;
}

}  // namespace

void rpc__cthread_call_ready(rpc_call_rep_p_t call) {
  /* One call leaving the share lets one more call run: itself (queued) or
   * one behind it (it ran); or, when its host's calls were held back, those
   * the host may now run. */
  cthread_elt_p_t woken[kFedAtOnce];
  unsigned n = 0;
  RPC_MUTEX_LOCK(cts().mutex);
  if (unready(call)) {
    /* An heir waits on its entry, counted in no queue: it only no longer
     * waits on its peer when it runs. */
    const bool heir = (call->cthread_flags & RPC_C_CALL_HEIR) != 0;
    const bool queued = (call->cthread_flags & RPC_C_CALL_QUEUED) != 0 && !heir;
    cthread_pool_elt_p_t counted = queued ? counting_pool(call) : nullptr;
    if (queued && !(call->cthread_flags & RPC_C_CALL_HOST_HELD)) counted->n_queued_unready--;
    call->cthread_flags &= ~RPC_C_CALL_UNREADY;
    if (queued) {
      if (cts().started) {
        n += feed_idle(counted, woken, kFedAtOnce);
        if (n == 0 && counted != cts().default_pool) n += feed_idle(cts().default_pool, woken, kFedAtOnce);
      }
    } else if (heir) {
      /* Nothing counts it yet. */
    } else if (cthread_elt_p_t entry = entry_counting(call)) {
      uncount_unready(entry);
      if (cts().started) n += feed_idle(entry->pool, woken, kFedAtOnce);
    } else if (cthread_elt_p_t given = entry_giving_up(call)) {
      /* Given up while its request arrived, and come whole before its
       * protocol ended it: it runs on and keeps its answer, and the call
       * it was given up for waits for a thread of the pool chosen for it
       * again, admitted as it was (another stalled call's thread, an idle
       * thread, or the queue). */
      given->given_up = nullptr;
      cthread_pool_elt_p_t chosen = given->heir_pool ? given->heir_pool : cts().default_pool;
      given->heir_pool = nullptr;
      if (rpc_call_rep_p_t waiting = given->heir) {
        given->heir = nullptr;
        waiting->cthread_flags &= ~(RPC_C_CALL_QUEUED | RPC_C_CALL_HEIR);
        Pass look;
        const Victim victim = find_victim(look, chosen, waiting);
        if (victim.entry) {
          give_up(victim, waiting, chosen);
        } else {
          unsigned32 st;
          cthread_pool_queue_call(look, chosen, waiting, &st, true);
          if (cts().started) {
            n += feed_idle(chosen, woken, kFedAtOnce);
            if (n == 0 && chosen != cts().default_pool) n += feed_idle(cts().default_pool, woken, kFedAtOnce);
          }
        }
      }
    }
  }
  RPC_MUTEX_UNLOCK(cts().mutex);
  for (unsigned i = 0; i < n; i++) wake_or_defer(woken[i]);
}

boolean32 rpc__cthread_call_waits(rpc_call_rep_p_t call) {
  cthread_elt_p_t self = serving;
  if (!self) return TRUE;
  bool may = true;
  RPC_MUTEX_LOCK(cts().mutex);
  if (self->given_up == call) {
    self->given_up_ending = 1;
    may = false;
  } else if (!cts().started) {
    may = false;
  } else if (self->call_rep == call && !self->unready_call && !unready(call)) {
    call->cthread_flags |= RPC_C_CALL_UNREADY;
    count_unready(self, call, true);
  }
  RPC_MUTEX_UNLOCK(cts().mutex);
  return may ? TRUE : FALSE;
}

boolean32 rpc__cthread_given_up(rpc_call_rep_p_t call) {
  RPC_MUTEX_LOCK(cts().mutex);
  cthread_elt_p_t entry =
      find_entry([call](const cthread_elt_t &e) { return e.call_rep == call && e.given_up == call; });
  if (entry) entry->given_up_ending = 1;
  RPC_MUTEX_UNLOCK(cts().mutex);
  return entry ? TRUE : FALSE;
}

boolean32 rpc__cthread_call_progress(rpc_call_rep_p_t call) {
  cthread_elt_p_t self = serving;
  const bool own = self && self->call_rep == call;
  RPC_MUTEX_LOCK(cts().mutex);
  const bool given_up = own && self->given_up == call;
  if (given_up) self->given_up_ending = 1;
  /* Another thread (the protocol's reader, as the peer's data comes) finds
   * the entry that counts the call. Moving again, the call no longer holds
   * its host's place: calls its host was held back by may run. */
  cthread_elt_p_t entry = own ? self : entry_counting(call);
  if (entry && entry->unready_call == call && entry->pool->n_queued_held > 0 &&
      !stalled(*entry, rpc__clock_ran()))
    wake_fed(entry->pool);
  RPC_MUTEX_UNLOCK(cts().mutex);
  return given_up ? FALSE : TRUE;
}

struct rpc_cthread_ender_t {
  dce_pthread_mutex_t mutex = nullptr;
  dce_pthread_cond_t work = nullptr;
  void (*end)(void) = nullptr;
  bool due = false;
  bool made = false;
};

namespace {

dce_pthread_addr_t ender_thread(dce_pthread_addr_t arg) {
  dce_pthread_setcancel(DCE_CANCEL_OFF);
  auto *e = static_cast<rpc_cthread_ender_t *>(arg);
  for (;;) {
    RPC_MUTEX_LOCK(e->mutex);
    while (!e->due) RPC_COND_WAIT(e->work, e->mutex);
    e->due = false;
    RPC_MUTEX_UNLOCK(e->mutex);
    e->end();
  }
  return nullptr;
}

}  // namespace

rpc_cthread_ender_t *rpc__cthread_ender_new(void (*end)(void)) {
  auto *e = new rpc_cthread_ender_t;
  RPC_MUTEX_INIT(e->mutex);
  RPC_COND_INIT(e->work);
  e->end = end;
  return e;
}

void rpc__cthread_ender_wake(rpc_cthread_ender_t *e) {
  RPC_MUTEX_LOCK(e->mutex);
  e->due = true;
  dce_pthread_t thread;
  if (!e->made && dce_pthread_create(&thread, rpc_g_default_pthread_attr, ender_thread, e) == 0) {
    dce_pthread_detach(&thread);
    e->made = true;
  }
  RPC_COND_SIGNAL(e->work);
  RPC_MUTEX_UNLOCK(e->mutex);
}
