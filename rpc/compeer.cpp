/* Per-host accounting of a server: a table of client hosts, each with a
 * count per kind of what waits on it and the waiters for room of a kind.
 * It knows nothing of protocols or calls: the servers decide what counts
 * and what to do at a limit. */
#include "rpc/compeer.h"

#include <string.h>

#include <array>
#include <atomic>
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
   * back while the process exits, after static objects are gone. */
  static PeerTable *table = nullptr;
  static dce_pthread_once_t once = dce_pthread_once_init;
  dce_pthread_once(&once, [] {
    table = new PeerTable;
    RPC_MUTEX_INIT(table->mutex);
    RPC_COND_INIT(table->room);
  });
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
  if (now - pace->window > Window()) {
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

boolean32 rpc__peer_pace_stalled(const rpc_peer_pace_t *pace, rpc_clock_t now) {
  return rpc__peer_pace_stalled_from(pace, Good(pace), now);
}

boolean32 rpc__peer_pace_stalled_from(const rpc_peer_pace_t *pace, rpc_clock_t since, rpc_clock_t now) {
  return now - Later(Good(pace), since) >= StallAfter(Lull(pace)) ? TRUE : FALSE;
}

rpc_clock_t rpc__peer_pace_stalls_at(const rpc_peer_pace_t *pace, rpc_clock_t since) {
  return Later(Good(pace), since) + StallAfter(Lull(pace));
}

rpc_clock_t rpc__peer_pace_quiet(const rpc_peer_pace_t *pace, rpc_clock_t now) {
  const rpc_clock_t quiet = now - Good(pace);
  return static_cast<signed32>(quiet) < 0 ? 0 : quiet;
}
