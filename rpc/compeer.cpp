/* Per-host accounting of a server: a table of client hosts, each with a
 * count per kind of what waits on it and the waiters for room of a kind;
 * the pace of a wait on a peer; and the ranking that says who gives way.
 * It knows nothing of protocols or calls: the servers decide what counts
 * and what to do at a limit. */
#include "rpc/compeer.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <new>
#include <unordered_map>

#include "rpc/dce_pthread.h"
#include "rpc/peerlimits.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcmutex.h"

unsigned32 rpc_g_peer_max_arriving = 8;
unsigned32 rpc_g_peer_max_answers = 8;
unsigned32 rpc_g_peer_max_questions = 4;
unsigned32 rpc_g_peer_max_connections = 128;
unsigned32 rpc_g_peer_stall_seconds = 2;
unsigned32 rpc_g_peer_min_pace = 16384;

namespace {

/* A host's key: the address family and the bytes that name the host. */
struct HostKey {
  unsigned16 family = 0;
  unsigned8 len = 0;
  std::array<unsigned8, sizeof(rpc_sockaddr_t::data)> bytes{};
  bool operator==(const HostKey &o) const {
    return family == o.family && len == o.len && memcmp(bytes.data(), o.bytes.data(), len) == 0;
  }
};

struct HostKeyHash {
  size_t operator()(const HostKey &k) const {
    size_t h = 1469598103934665603ull ^ k.family;
    for (unsigned i = 0; i < k.len; ++i) h = (h ^ k.bytes[i]) * 1099511628211ull;
    return h;
  }
};

/* The IP family's socket address: port in data[0..1], the IPv4 address in
 * data[2..5]. */
constexpr unsigned16 kFamilyIp = 2;
constexpr unsigned kIpHostOffset = 2;
constexpr unsigned kIpHostLen = 4;

HostKey KeyOf(const rpc_addr_t *addr) {
  HostKey key;
  key.family = addr->sa.family;
  unsigned offset = 0;
  unsigned len = sizeof(addr->sa.data);
  if (addr->sa.family == kFamilyIp) {
    offset = kIpHostOffset;
    len = kIpHostLen;
  } else if (addr->len >= sizeof(addr->sa.family) && addr->len - sizeof(addr->sa.family) < len) {
    len = addr->len - sizeof(addr->sa.family);
  }
  key.len = static_cast<unsigned8>(len);
  memcpy(key.bytes.data(), addr->sa.data + offset, len);
  return key;
}

}  // namespace

struct rpc_peer_t {
  HostKey key;
  unsigned32 refs = 0;
  unsigned32 counts[rpc_e_peer_kinds] = {};
  /* At its limit of the kind when last counted (in PeerTable::full). */
  bool full[rpc_e_peer_kinds] = {};
  unsigned32 waiters = 0;
  std::atomic<bool> shown{false};
};

namespace {

struct PeerTable {
  dce_pthread_mutex_t mutex = nullptr;
  dce_pthread_cond_t room = nullptr; /* a count went down, or the waits end */
  std::unordered_map<HostKey, rpc_peer_t *, HostKeyHash> hosts;
  bool waits_ended = false;
  /* Hosts at their limit, by kind: read without the mutex, so that asking
   * whether a request's host is full costs nothing while none is. */
  std::atomic<unsigned32> full[rpc_e_peer_kinds] = {};
};

PeerTable &Table() {
  /* Never destroyed: the runtime's threads (the timer freeing a call, a
   * connection's receiver ending its connection) may still give entries
   * back while the process exits, after static objects are gone. Made on
   * first use, often under the runtime's mutexes: by the language's own
   * one-time start, which takes none of the threads layer's locks. */
  static PeerTable *const table = [] {
    auto *t = new PeerTable;
    RPC_MUTEX_INIT(t->mutex);
    RPC_COND_INIT(t->room);
    return t;
  }();
  return *table;
}

unsigned32 LimitOf(rpc_peer_kind_t kind) {
  unsigned32 limit = 1;
  switch (kind) {
    case rpc_e_peer_arriving: limit = rpc_g_peer_max_arriving; break;
    case rpc_e_peer_answer: limit = rpc_g_peer_max_answers; break;
    case rpc_e_peer_question: limit = rpc_g_peer_max_questions; break;
    case rpc_e_peer_connection: limit = rpc_g_peer_max_connections; break;
    case rpc_e_peer_kinds: break;
  }
  return limit ? limit : 1;
}

/* The host's count of the kind changed: the table's number of full hosts
 * follows (table mutex held). */
void Recount(PeerTable &t, rpc_peer_p_t peer, rpc_peer_kind_t kind) {
  const bool full = peer->counts[kind] >= LimitOf(kind);
  if (full == peer->full[kind]) return;
  peer->full[kind] = full;
  if (full)
    t.full[kind].fetch_add(1, std::memory_order_relaxed);
  else
    t.full[kind].fetch_sub(1, std::memory_order_relaxed);
}

bool TakeLocked(PeerTable &t, rpc_peer_p_t peer, rpc_peer_kind_t kind) {
  if (peer->counts[kind] >= LimitOf(kind)) return false;
  ++peer->counts[kind];
  Recount(t, peer, kind);
  return true;
}

}  // namespace

rpc_peer_p_t rpc__peer_find(const rpc_addr_t *addr) {
  if (!addr) return nullptr;
  PeerTable &t = Table();
  const HostKey key = KeyOf(addr);
  RPC_MUTEX_LOCK(t.mutex);
  rpc_peer_t *&slot = t.hosts[key];
  if (!slot) {
    slot = new rpc_peer_t;
    slot->key = key;
  }
  ++slot->refs;
  rpc_peer_t *peer = slot;
  RPC_MUTEX_UNLOCK(t.mutex);
  return peer;
}

rpc_peer_p_t rpc__peer_reference(rpc_peer_p_t peer) {
  if (!peer) return nullptr;
  PeerTable &t = Table();
  RPC_MUTEX_LOCK(t.mutex);
  ++peer->refs;
  RPC_MUTEX_UNLOCK(t.mutex);
  return peer;
}

void rpc__peer_release(rpc_peer_p_t *peer) {
  if (!peer || !*peer) return;
  PeerTable &t = Table();
  rpc_peer_t *p = *peer;
  *peer = nullptr;
  RPC_MUTEX_LOCK(t.mutex);
  if (--p->refs == 0) {
    for (int k = 0; k < rpc_e_peer_kinds; ++k)
      if (p->full[k]) t.full[k].fetch_sub(1, std::memory_order_relaxed);
    t.hosts.erase(p->key);
    delete p;
  }
  RPC_MUTEX_UNLOCK(t.mutex);
}

boolean32 rpc__peer_take(rpc_peer_p_t peer, rpc_peer_kind_t kind) {
  if (!peer) return true;
  PeerTable &t = Table();
  RPC_MUTEX_LOCK(t.mutex);
  const bool taken = TakeLocked(t, peer, kind);
  RPC_MUTEX_UNLOCK(t.mutex);
  return taken;
}

boolean32 rpc__peer_take_wait(rpc_peer_p_t peer, rpc_peer_kind_t kind, const dce_timespec_t *deadline) {
  if (!peer) return true;
  PeerTable &t = Table();
  RPC_MUTEX_LOCK(t.mutex);
  bool taken = TakeLocked(t, peer, kind);
  ++peer->waiters;
  while (!taken && !t.waits_ended) {
    const int rc = deadline ? RPC_COND_TIMED_WAIT(t.room, t.mutex, deadline) : RPC_COND_WAIT(t.room, t.mutex);
    taken = TakeLocked(t, peer, kind);
    if (rc != 0 && !taken) break;
  }
  --peer->waiters;
  RPC_MUTEX_UNLOCK(t.mutex);
  return taken;
}

void rpc__peer_give(rpc_peer_p_t peer, rpc_peer_kind_t kind) {
  if (!peer) return;
  PeerTable &t = Table();
  RPC_MUTEX_LOCK(t.mutex);
  if (peer->counts[kind] > 0) --peer->counts[kind];
  Recount(t, peer, kind);
  /* Waiters of every host share one condition: each looks at its own
   * host again. Waits at a limit are few (a host's own work beyond it). */
  if (peer->waiters) RPC_COND_BROADCAST(t.room);
  RPC_MUTEX_UNLOCK(t.mutex);
}

void rpc__peer_add(rpc_peer_p_t peer, rpc_peer_kind_t kind) {
  if (!peer) return;
  PeerTable &t = Table();
  RPC_MUTEX_LOCK(t.mutex);
  ++peer->counts[kind];
  Recount(t, peer, kind);
  RPC_MUTEX_UNLOCK(t.mutex);
}

boolean32 rpc__peer_addr_full(const rpc_addr_t *addr, rpc_peer_kind_t kind) {
  PeerTable &t = Table();
  if (!addr || t.full[kind].load(std::memory_order_relaxed) == 0) return false;
  const HostKey key = KeyOf(addr);
  RPC_MUTEX_LOCK(t.mutex);
  auto it = t.hosts.find(key);
  const bool full = it != t.hosts.end() && it->second->counts[kind] >= LimitOf(kind);
  RPC_MUTEX_UNLOCK(t.mutex);
  return full;
}

unsigned32 rpc__peer_count(rpc_peer_p_t peer, rpc_peer_kind_t kind) {
  if (!peer) return 0;
  PeerTable &t = Table();
  RPC_MUTEX_LOCK(t.mutex);
  const unsigned32 n = peer->counts[kind];
  RPC_MUTEX_UNLOCK(t.mutex);
  return n;
}

unsigned32 rpc__peer_limit(rpc_peer_kind_t kind) { return LimitOf(kind); }

void rpc__peer_show(rpc_peer_p_t peer) {
  if (peer && !peer->shown.load(std::memory_order_relaxed)) peer->shown.store(true, std::memory_order_relaxed);
}

boolean32 rpc__peer_shown(rpc_peer_p_t peer) { return !peer || peer->shown.load(std::memory_order_relaxed); }

boolean32 rpc__peer_names(rpc_peer_p_t peer, const rpc_addr_t *addr) {
  if (!peer || !addr) return false;
  return peer->key == KeyOf(addr); /* the key never changes: no lock */
}

boolean32 rpc__peer_same_host(const rpc_addr_t *a, const rpc_addr_t *b) {
  if (!a || !b) return false;
  return KeyOf(a) == KeyOf(b);
}

static_assert(sizeof(HostKey::family) + sizeof(rpc_sockaddr_t::data) <= RPC_C_PEER_HOST_BYTES);

unsigned32 rpc__peer_host_bytes(const rpc_addr_t *addr, unsigned8 out[RPC_C_PEER_HOST_BYTES]) {
  const HostKey key = KeyOf(addr);
  memcpy(out, &key.family, sizeof key.family);
  memcpy(out + sizeof key.family, key.bytes.data(), key.len);
  return static_cast<unsigned32>(sizeof key.family + key.len);
}

void rpc__peer_wake_all(void) {
  PeerTable &t = Table();
  RPC_MUTEX_LOCK(t.mutex);
  t.waits_ended = true;
  RPC_COND_BROADCAST(t.room);
  RPC_MUTEX_UNLOCK(t.mutex);
}

void rpc__peer_unblock(void) {
  PeerTable &t = Table();
  RPC_MUTEX_LOCK(t.mutex);
  t.waits_ended = false;
  RPC_MUTEX_UNLOCK(t.mutex);
}

unsigned32 rpc__peer_entries(void) {
  PeerTable &t = Table();
  RPC_MUTEX_LOCK(t.mutex);
  const unsigned32 n = static_cast<unsigned32>(t.hosts.size());
  RPC_MUTEX_UNLOCK(t.mutex);
  return n;
}

namespace {

/* Ticks of the stall window: rpc_g_peer_stall_seconds, at least 1, and at
 * most a quarter of the clock's wrap (a value meant as "never" must not
 * wrap to a few seconds when made ticks). */
constexpr rpc_clock_t kLongestWindow = 0x40000000u;

rpc_clock_t Window() {
  const unsigned32 seconds = rpc_g_peer_stall_seconds > 0 ? rpc_g_peer_stall_seconds : 1;
  return seconds >= kLongestWindow / RPC_CLOCK_SEC(1) ? kLongestWindow : RPC_CLOCK_SEC(seconds);
}

/* The window and the wait's lull: how long after its last good move a
 * peer counts as stalled. */
rpc_clock_t StallAfter(rpc_clock_t lull) {
  const rpc_clock_t window = Window();
  return lull >= kLongestWindow - window ? kLongestWindow : window + lull;
}

/* The fields the judges read (good, lull) are written and read atomically:
 * one writer moves a pace under its protocol's lock while the pools, the
 * budgets or a connection's judge read it under theirs. */
rpc_clock_t Good(const rpc_peer_pace_t *pace) { return __atomic_load_n(&pace->good, __ATOMIC_RELAXED); }
rpc_clock_t Lull(const rpc_peer_pace_t *pace) { return __atomic_load_n(&pace->lull, __ATOMIC_RELAXED); }

/* The later of two times of the clock (which wraps). */
rpc_clock_t Later(rpc_clock_t a, rpc_clock_t b) { return static_cast<signed32>(a - b) < 0 ? b : a; }

/* Ticks from the tick the wait stalls on to now, counted from the later of
 * since and the pace's good (since_given false: from good alone), from one
 * reading of the pace: negative before that tick, a pace moved on after
 * now was read among them. */
signed32 StalledBy(const rpc_peer_pace_t *pace, rpc_clock_t since, bool since_given, rpc_clock_t now) {
  const rpc_clock_t good = Good(pace);
  const rpc_clock_t from = since_given ? Later(good, since) : good;
  return static_cast<signed32>(now - (from + StallAfter(Lull(pace))));
}

}  // namespace

void rpc__peer_pace_start(rpc_peer_pace_t *pace, rpc_clock_t now) { rpc__peer_pace_start_lull(pace, now, 0); }

void rpc__peer_pace_start_lull(rpc_peer_pace_t *pace, rpc_clock_t now, rpc_clock_t lull) {
  __atomic_store_n(&pace->good, now, __ATOMIC_RELAXED);
  __atomic_store_n(&pace->lull, lull, __ATOMIC_RELAXED);
  pace->window = now;
  pace->bytes = 0;
}

/* A window that ran out without the minimum starts afresh at the next move,
 * so a peer must keep up the pace in every window, not make up a slow one
 * with a burst long after. A move at the window's last tick still counts
 * in it: what a reader looks at a few times a window (a count of bytes
 * acknowledged) comes at such ticks. The window counting bytes is the
 * plain stall window: a lull lets a peer fall silent for a while, not move
 * less. */
boolean32 rpc__peer_pace_moved(rpc_peer_pace_t *pace, unsigned32 bytes, rpc_clock_t now) {
  if (static_cast<signed32>(now - pace->window) > static_cast<signed32>(Window())) {
    pace->window = now;
    pace->bytes = 0;
  }
  pace->bytes = bytes > 0xffffffffu - pace->bytes ? 0xffffffffu : pace->bytes + bytes;
  if (pace->bytes < (rpc_g_peer_min_pace > 0 ? rpc_g_peer_min_pace : 1)) return FALSE;
  __atomic_store_n(&pace->good, now, __ATOMIC_RELAXED);
  pace->window = now;
  pace->bytes = 0;
  return TRUE;
}

void rpc__peer_pace_held(rpc_peer_pace_t *pace, rpc_clock_t since, rpc_clock_t now) {
  rpc_clock_t held = now - since;
  if (static_cast<signed32>(held) <= 0) return;
  // A wait that began within the time held moves up to now at most.
  const rpc_clock_t good = Good(pace);
  const rpc_clock_t room = static_cast<signed32>(now - good) > 0 ? now - good : 0;
  if (held > room) held = room;
  __atomic_store_n(&pace->good, good + held, __ATOMIC_RELAXED);
  pace->window += held;
}

boolean32 rpc__peer_pace_stalled(const rpc_peer_pace_t *pace, rpc_clock_t now) {
  return StalledBy(pace, 0, false, now) >= 0 ? TRUE : FALSE;
}

boolean32 rpc__peer_pace_stalled_from(const rpc_peer_pace_t *pace, rpc_clock_t since, rpc_clock_t now) {
  return StalledBy(pace, since, true, now) >= 0 ? TRUE : FALSE;
}

rpc_clock_t rpc__peer_pace_stalled_for(const rpc_peer_pace_t *pace, rpc_clock_t since, rpc_clock_t now) {
  const signed32 by = StalledBy(pace, since, since != 0, now);
  return by > 0 ? static_cast<rpc_clock_t>(by) : 0;
}

rpc_clock_t rpc__peer_pace_quiet(const rpc_peer_pace_t *pace, rpc_clock_t now) {
  return rpc__clock_elapsed(Good(pace), now);
}

namespace {

constexpr unsigned32 kNoHost = 0xffffffffu;

}  // namespace

bool rpc_peer_ranking_t::reserve(size_t hosts, size_t candidates) {
  size_t slots = 16;
  while (slots < 2 * hosts) slots *= 2;
  try {
    hosts_.reserve(hosts);
    heap_.reserve(hosts);
    added_.reserve(candidates);
    cands_.reserve(candidates);
    if (slots_.size() < slots) {
      slots_.assign(slots, Slot{nullptr, 0, 0});
      pass_ = 0;
    }
  } catch (const std::bad_alloc &) {
    clear(options_);
    return false;
  }
  clear(options_);
  return true;
}

void rpc_peer_ranking_t::clear(unsigned options) {
  options_ = options;
  hosts_.clear();
  heap_.clear();
  added_.clear();
  cands_.clear();
  /* A slot is taken in this pass alone: the table needs no sweep between
   * passes, but for the one pass in 2^32 its count comes round. */
  if (++pass_ == 0) {
    for (Slot &slot : slots_) slot.pass = 0;
    pass_ = 1;
  }
}

/* The slot of the key: where it is, or the empty one where it would go
 * (the table is at most half full: one is found). */
static size_t slot_of(const void *key, size_t slots) {
  const auto bits = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(key));
  return static_cast<size_t>((bits >> 4) * 0x9e3779b97f4a7c15ull >> 20) & (slots - 1);
}

unsigned32 rpc_peer_ranking_t::find(const void *key) const {
  if (slots_.empty()) return kNoHost;
  for (size_t i = slot_of(key, slots_.size());; i = (i + 1) & (slots_.size() - 1)) {
    const Slot &slot = slots_[i];
    if (slot.pass != pass_) return kNoHost;
    if (slot.key == key) return slot.host;
  }
}

bool rpc_peer_ranking_t::hold(const void *host, unsigned32 held, bool first) {
  unsigned32 h = find(host);
  if (h == kNoHost) {
    /* Room is what reserve asked for, whatever the vector's capacity: the
     * slots are sized for that. */
    if (hosts_.size() >= hosts_.capacity() || 2 * (hosts_.size() + 1) > slots_.size()) return false;
    size_t i = slot_of(host, slots_.size());
    while (slots_[i].pass == pass_) i = (i + 1) & (slots_.size() - 1);
    h = static_cast<unsigned32>(hosts_.size());
    slots_[i] = Slot{host, h, pass_};
    hosts_.push_back(Host{host, 0, false, 0, 0, 0, 0});
  }
  Host &entry = hosts_[h];
  entry.held = held > 0xffffffffu - entry.held ? 0xffffffffu : entry.held + held;
  entry.first = entry.first || first;
  return true;
}

bool rpc_peer_ranking_t::add(const void *host, unsigned32 age, void *item, unsigned32 weight, unsigned32 order) {
  if (added_.size() >= added_.capacity() || !hold(host, 0)) return false;
  added_.push_back(Candidate{item, find(host), age, weight, order});
  return true;
}

bool rpc_peer_ranking_t::better(unsigned32 a, unsigned32 b) const {
  const Host &x = hosts_[a], &y = hosts_[b];
  if ((options_ & rpc_c_peer_rank_first_kind) && x.first != y.first) return x.first;
  if (x.held != y.held) return x.held > y.held;
  const Candidate &cx = cands_[x.next], &cy = cands_[y.next];
  if (cx.age != cy.age) return cx.age > cy.age;
  return static_cast<signed32>(cx.order - cy.order) < 0;
}

void rpc_peer_ranking_t::place(size_t at, unsigned32 h) {
  heap_[at] = h;
  hosts_[h].at = static_cast<unsigned32>(at);
}

void rpc_peer_ranking_t::sift_down(size_t at) {
  for (;;) {
    size_t best = at;
    for (size_t child = 2 * at + 1; child <= 2 * at + 2 && child < heap_.size(); child++)
      if (better(heap_[child], heap_[best])) best = child;
    if (best == at) return;
    const unsigned32 h = heap_[at];
    place(at, heap_[best]);
    place(best, h);
    at = best;
  }
}

void rpc_peer_ranking_t::sift_up(size_t at) {
  while (at > 0 && better(heap_[at], heap_[(at - 1) / 2])) {
    const size_t parent = (at - 1) / 2;
    const unsigned32 h = heap_[at];
    place(at, heap_[parent]);
    place(parent, h);
    at = parent;
  }
}

/* Candidates grouped by host (a counting sort: linear), each host's in
 * the order they go, and the hosts with candidates in a heap by rank. */
void rpc_peer_ranking_t::rank() {
  for (const Candidate &c : added_) hosts_[c.host].end++;
  unsigned32 at = 0;
  for (Host &h : hosts_) {
    h.begin = h.next = at;
    at += h.end;
    h.end = h.begin;
  }
  cands_.resize(added_.size());
  for (const Candidate &c : added_) cands_[hosts_[c.host].end++] = c;
  heap_.clear();
  for (unsigned32 h = 0; h < hosts_.size(); h++) {
    Host &host = hosts_[h];
    if (host.begin == host.end) continue;
    std::sort(cands_.begin() + host.begin, cands_.begin() + host.end, [](const Candidate &a, const Candidate &b) {
      return a.age != b.age ? a.age > b.age : static_cast<signed32>(a.order - b.order) < 0;
    });
    host.at = static_cast<unsigned32>(heap_.size());
    heap_.push_back(h);
  }
  for (size_t i = heap_.size() / 2; i-- > 0;) sift_down(i);
}

bool rpc_peer_ranking_t::eligible(unsigned32 h, const void *taker, unsigned32 holds, unsigned32 takes) const {
  const Host &host = hosts_[h];
  if ((options_ & rpc_c_peer_rank_first_kind) && host.first) return true;
  if (options_ & rpc_c_peer_rank_taker_unweighed) return true;
  if (host.key == taker) return false;
  return holds == 0 || (host.held > holds && host.held - holds > takes);
}

int rpc_peer_ranking_t::choose(const void *taker, unsigned32 holds, unsigned32 takes) const {
  if (heap_.empty()) return -1;
  unsigned32 h = heap_[0];
  /* The taker's own host weighed never gives way to it: the best of the
   * others is then one of the two below the top. */
  if (!(options_ & rpc_c_peer_rank_taker_unweighed) && hosts_[h].key == taker) {
    if (heap_.size() < 2) return -1;
    h = heap_.size() > 2 && better(heap_[2], heap_[1]) ? heap_[2] : heap_[1];
  }
  return eligible(h, taker, holds, takes) ? static_cast<int>(hosts_[h].next) : -1;
}

void rpc_peer_ranking_t::moved_on(int candidate) {
  const unsigned32 h = cands_[static_cast<size_t>(candidate)].host;
  Host &host = hosts_[h];
  const size_t at = host.at;
  if (++host.next < host.end) {
    sift_down(at);
    return;
  }
  const unsigned32 last = heap_.back();
  heap_.pop_back();
  if (at >= heap_.size()) return;
  place(at, last);
  sift_down(at);
  sift_up(hosts_[last].at);
}

void rpc_peer_ranking_t::taken(int candidate) {
  const Candidate &c = cands_[static_cast<size_t>(candidate)];
  Host &host = hosts_[c.host];
  host.held -= c.weight < host.held ? c.weight : host.held;
  moved_on(candidate);
}

void rpc_peer_ranking_t::passed(int candidate) { moved_on(candidate); }

unsigned32 rpc_peer_ranking_t::held(const void *host) const {
  const unsigned32 h = find(host);
  return h == kNoHost ? 0 : hosts_[h].held;
}

int rpc_peer_ranking_t::index(const void *host) const {
  const unsigned32 h = find(host);
  return h == kNoHost ? -1 : static_cast<int>(h);
}
