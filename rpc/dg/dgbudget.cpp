/* The budgets of packets held for peers beyond their call threads, and
 * who holds them: per kind, each client host's holds in the order they
 * began, their sum, and each hold's client's pace, so that a full budget
 * ranks the hosts and their stalled holds by who gives way (rpc/compeer.h).
 * Only a full budget looks past the sums. */
#include "rpc/dg/dgbudget.h"

#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "rpc/dce_pthread.h"
#include "rpc/dglimits.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcmutex.h"

unsigned32 rpc_g_dg_max_gathered_pkts = 4096;
unsigned32 rpc_g_dg_max_answer_pkts = 4096;

/* One host's holds of one kind. */
struct rpc_dg_host_hold_t {
  rpc_peer_p_t peer; /* a counted reference, null for calls of no known host */
  unsigned32 pkts;
  rpc_dg_hold_t *first, *last;
};

namespace {

struct Budget {
  unsigned32 held = 0;
  std::unordered_map<rpc_peer_p_t, rpc_dg_host_hold_t *> hosts;
  /* A full budget's choice, kept between choices so that it grows only
   * with the holds, and the holds it has chosen. */
  rpc_peer_ranking_t ranking;
  std::vector<rpc_dg_hold_t *> chosen;
};

struct Budgets {
  dce_pthread_mutex_t mutex = nullptr;
  Budget kinds[rpc_e_dg_held_kinds];
  unsigned32 next_since = 0;
};

Budgets &budgets() {
  /* Never destroyed: calls may give their packets back while the process
   * exits. Made in place, so that the first take, made short of memory,
   * cannot fail in its making; made on first use, under the runtime's
   * mutexes, by the language's one-time start, which takes none of the
   * threads layer's locks. */
  alignas(Budgets) static unsigned char place[sizeof(Budgets)];
  static Budgets *const b = [] {
    auto *made = new (place) Budgets;
    RPC_MUTEX_INIT(made->mutex);
    return made;
  }();
  return *b;
}

unsigned32 limit_of(rpc_dg_held_kind_t kind) {
  return kind == rpc_e_dg_held_gathered ? rpc_g_dg_max_gathered_pkts : rpc_g_dg_max_answer_pkts;
}

/* May the hold be given up now: its packets may go, it holds some, and
 * its client has stalled? */
bool may_give_up(const rpc_dg_hold_t *h, rpc_clock_t now) {
  return h->may_go && h->pkts > 0 && (!h->pace || rpc__peer_pace_stalled(h->pace, now));
}

/* How long the hold's client has been stalled at now (a window and its
 * lull after it last moved the minimum; a hold of no call, judged stalled,
 * from now): its age among the holds that may be given up. */
rpc_clock_t stalled_for(const rpc_dg_hold_t *h, rpc_clock_t now) {
  return h->pace ? rpc__peer_pace_stalled_for(h->pace, 0, now) : 0;
}

/* The host's record goes once it holds nothing (mutex held). */
void forget_if_empty(Budget &k, rpc_dg_host_hold_t *host) {
  if (host->first) return;
  k.hosts.erase(host->peer);
  rpc__peer_release(&host->peer);
  delete host;
}

/* Takes the hold off its host's list and its packets off the budget; the
 * host goes with its last hold (mutex held). */
void unlist(Budget &k, rpc_dg_hold_t *hold) {
  rpc_dg_host_hold_t *host = hold->host;
  if (!host) return;
  (hold->prev ? hold->prev->next : host->first) = hold->next;
  (hold->next ? hold->next->prev : host->last) = hold->prev;
  hold->next = hold->prev = nullptr;
  hold->host = nullptr;
  host->pkts -= hold->pkts;
  k.held -= hold->pkts;
  hold->pkts = 0;
  forget_if_empty(k, host);
}

/* The record of the host of peer's holds of the kind, made (holding
 * nothing) if need be; null when no memory is to be had for it (mutex
 * held). */
rpc_dg_host_hold_t *host_hold(Budget &k, rpc_peer_p_t peer) {
  const auto it = k.hosts.find(peer);
  if (it != k.hosts.end()) return it->second;
  try {
    auto host = std::make_unique<rpc_dg_host_hold_t>();
    k.hosts.emplace(peer, host.get());
    host->peer = rpc__peer_reference(peer);
    return host.release();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

/* Chooses the holds that make room for n more packets of the host `mine`
 * (null: one holding none) in a budget `need` packets short (mutex held),
 * by who gives way (rpc/compeer.h): a host holds its packets of the kind,
 * a stalled hold that may go may give way, and the taker takes the n, so
 * that the host holding the most gives up its longest stalled hold while
 * it holds more than `mine` would with the n, or `mine` holds none. A
 * hold whose call's lock is busy is passed over; the locks of those chosen
 * are taken, and they are chained through their `next` onto *given, off
 * their hosts' lists. False, choosing and locking nothing, when that frees
 * less than the need, or when the choice has no memory to be made in. */
bool make_room(Budget &k, const rpc_dg_host_hold_t *mine, unsigned32 n, unsigned32 need, rpc_dg_hold_t **given) {
  const rpc_clock_t now = rpc__clock_ran();
  size_t candidates = 0;
  for (const auto &entry : k.hosts)
    for (const rpc_dg_hold_t *h = entry.second->first; h; h = h->next) candidates += may_give_up(h, now) ? 1 : 0;
  rpc_peer_ranking_t &ranking = k.ranking;
  std::vector<rpc_dg_hold_t *> &chosen = k.chosen;
  chosen.clear();
  try {
    chosen.reserve(candidates);
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (!ranking.reserve(k.hosts.size(), candidates)) return false;
  ranking.clear();
  for (const auto &entry : k.hosts) {
    rpc_dg_host_hold_t *host = entry.second;
    ranking.hold(host, host->pkts);
    for (rpc_dg_hold_t *h = host->first; h; h = h->next)
      if (may_give_up(h, now)) ranking.add(host, stalled_for(h, now), h, h->pkts, h->since);
  }
  ranking.rank();
  const unsigned32 holds = mine ? mine->pkts : 0;
  for (unsigned32 freed = 0; freed < need;) {
    const int pick = ranking.choose(mine, holds, n);
    if (pick < 0) {
      for (rpc_dg_hold_t *hold : chosen)
        if (hold->lock) RPC_MUTEX_UNLOCK(*hold->lock);
      chosen.clear();
      return false;
    }
    auto *hold = static_cast<rpc_dg_hold_t *>(ranking.item(pick));
    if (hold->lock && RPC_MUTEX_TRY_LOCK(*hold->lock) != 1) {
      ranking.passed(pick);
      continue;
    }
    ranking.taken(pick);
    chosen.push_back(hold);
    freed += hold->pkts;
  }
  for (rpc_dg_hold_t *hold : chosen) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_hold_take) budget full: a stalled hold of %u packets of the host holding the most is "
                    "given up\n",
                    static_cast<unsigned>(hold->pkts)));
    unlist(k, hold);
    hold->may_go = 0;
    __atomic_store_n(&hold->given_up, 1, __ATOMIC_RELEASE);
    hold->next = *given;
    *given = hold;
  }
  chosen.clear();
  return true;
}

/* Ends the holds given up (chained through their `next`): their packets
 * go (their calls' locks held, and let go here), with no lock of this
 * unit held. */
void drop_given(rpc_dg_hold_t *given) {
  while (rpc_dg_hold_t *hold = given) {
    given = hold->next;
    hold->next = nullptr;
    dce_pthread_mutex_t *lock = hold->lock;
    if (hold->drop) hold->drop(hold);
    if (lock) RPC_MUTEX_UNLOCK(*lock);
  }
}

}  // namespace

boolean32 rpc__dg_hold_take(rpc_dg_hold_t *hold, rpc_dg_held_kind_t kind, rpc_peer_p_t peer, unsigned32 n) {
  Budgets &b = budgets();
  Budget &k = b.kinds[kind];
  rpc_dg_hold_t *given = nullptr;
  RPC_MUTEX_LOCK(b.mutex);
  bool taken = !hold->given_up && (!hold->host || hold->kind == kind);
  /* A host's record is made before room is: a take without memory for it
   * is refused before any hold is given up. */
  rpc_dg_host_hold_t *mine = taken ? (hold->host ? hold->host : host_hold(k, peer)) : nullptr;
  taken = taken && mine;
  if (taken) {
    const unsigned32 limit = limit_of(kind);
    /* A host holding nothing takes as one with no record. */
    rpc_dg_host_hold_t *const taker = mine->first ? mine : nullptr;
    taken = n <= limit && (k.held <= limit - n || make_room(k, taker, n, k.held - (limit - n), &given));
    if (taken && !hold->host) {
      hold->kind = static_cast<unsigned8>(kind);
      hold->since = b.next_since++;
      hold->host = mine;
      hold->next = nullptr;
      hold->prev = mine->last;
      (mine->last ? mine->last->next : mine->first) = hold;
      mine->last = hold;
    }
    if (taken) {
      hold->pkts += n;
      hold->host->pkts += n;
      k.held += n;
    }
  }
  /* A record made for a take refused goes again. */
  if (mine && !taken) forget_if_empty(k, mine);
  RPC_MUTEX_UNLOCK(b.mutex);
  drop_given(given);
  return taken;
}

namespace {

/* Gives back n of the hold's packets (mutex held). */
void give(Budgets &b, rpc_dg_hold_t *hold, unsigned32 n) {
  if (!hold->host) return;
  if (n > hold->pkts) n = hold->pkts;
  hold->pkts -= n;
  hold->host->pkts -= n;
  b.kinds[hold->kind].held -= n;
}

}  // namespace

void rpc__dg_hold_give(rpc_dg_hold_t *hold, unsigned32 n) {
  Budgets &b = budgets();
  RPC_MUTEX_LOCK(b.mutex);
  give(b, hold, n);
  RPC_MUTEX_UNLOCK(b.mutex);
}

void rpc__dg_hold_end(rpc_dg_hold_t *hold) {
  Budgets &b = budgets();
  RPC_MUTEX_LOCK(b.mutex);
  unlist(b.kinds[hold->kind], hold);
  hold->may_go = 0;
  __atomic_store_n(&hold->given_up, 0, __ATOMIC_RELAXED);
  RPC_MUTEX_UNLOCK(b.mutex);
}

void rpc__dg_hold_may_go(rpc_dg_hold_t *hold, boolean32 may_go) {
  Budgets &b = budgets();
  RPC_MUTEX_LOCK(b.mutex);
  hold->may_go = may_go ? 1 : 0;
  RPC_MUTEX_UNLOCK(b.mutex);
}

boolean32 rpc__dg_hold_given_up(const rpc_dg_hold_t *hold) {
  return __atomic_load_n(&hold->given_up, __ATOMIC_ACQUIRE) != 0;
}

unsigned32 rpc__dg_pkt_held(rpc_dg_held_kind_t kind) {
  Budgets &b = budgets();
  RPC_MUTEX_LOCK(b.mutex);
  const unsigned32 n = b.kinds[kind].held;
  RPC_MUTEX_UNLOCK(b.mutex);
  return n;
}
