// The connection protocol's network layer. Listen sockets: one per five
// concurrent calls, each with the host's largest backlog (many clients
// connecting at once must not wait for SYN retries), registered with the
// runtime's listener, which calls select-dispatch for each readable one;
// the accepted connection becomes a server association when the server
// serves it (rpc/cn/cnconn.h: its host's bound and the total), and is
// refused with a bind_nak when it does not (rpc/cn/cnnet.h). A client
// connect runs non-blocking and waits for the socket in one-second slices,
// testing for a cancel between them, so a cancelled caller never hangs in
// it; the socket's own error decides. Closing a connection cancels its
// receiver, which closes the socket.
#include "rpc/cn/cnnet.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <vector>
#include <unistd.h>

#include "rpc/cn/cnconn.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/comnet.h"
#include "rpc/compeer.h"
#include "rpc/dce_time.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcstr.h"
#include "rpc/rpctimer.h"
#include "rpc/win32/winsock.h"

unsigned32 rpc_g_cn_sock_tx_bufsize = 0;
unsigned32 rpc_g_cn_sock_rx_bufsize = 0;
unsigned32 rpc_g_cn_idle_timeout_ms = 60000;
unsigned32 rpc_g_cn_request_timeout_ms = 60000;
unsigned32 rpc_g_cn_answer_timeout_ms = 60000;
unsigned32 rpc_g_cn_bind_timeout_ms = 30000;
unsigned32 rpc_g_cn_max_server_connections = 512;
unsigned32 rpc_g_cn_min_idle_ms = 2000;
unsigned32 rpc_g_cn_max_queued_bytes = 256 * 1024;
unsigned32 rpc_g_cn_max_send_queued_bytes = 1024 * 1024;
unsigned32 rpc_g_cn_max_send_queued_total = 32 * 1024 * 1024;
unsigned32 rpc_g_cn_server_connections = 0;

long long rpc__cn_now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

long long rpc__cn_source_ms(void) {
  dce_timeb_t t;
  dce_ftime(&t);
  return static_cast<long long>(t.time) * 1000 + t.millitm;
}

namespace {

constexpr int kWsaeTooManyRefs = 10059;

unsigned Low32(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// The minimum the protocol needs of a socket's receive buffering, against
// what the socket layer reports.
void SetBufs(rpc_socket_t desc, const char *who) {
  unsigned32 tx = 0, rx = 0;
  int serr = rpc__socket_set_bufs(desc, rpc_g_cn_sock_tx_bufsize, rpc_g_cn_sock_rx_bufsize, &tx, &rx);
  if (serr != RPC_C_SOCKET_OK)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(%s) desc->%x Can't set socket bufs, error=%d\n", who, desc, serr));
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(%s) desc->%x desired buffering tx=%u rx=%u actual tx=%u rx=%u\n", who, desc,
                  rpc_g_cn_sock_tx_bufsize, rpc_g_cn_sock_rx_bufsize, tx, rx));
  if (rx < RPC_C_CN_MIN_RCV_BUFFERING)
    rpc__fatal_error("maximum socket's receive buffering is less than the NCA Connection Protocol minimum requirement",
                     __FILE__, __LINE__);
}

void SetBlocking(rpc_socket_t desc) {
  int flags = fcntl(desc, F_GETFL);
  if (flags >= 0) fcntl(desc, F_SETFL, flags & ~O_NONBLOCK);
}

// Waits for a non-blocking connect to end in one-second slices, testing
// for a cancel between them (a cancel raises). The connect's own outcome.
int AwaitConnect(rpc_socket_t desc) {
  for (;;) {
    int w = rpc__cn_socket_wait(desc, POLLOUT, 1000);
    if (w == RPC_C_SOCKET_ETIMEDOUT) {
      dce_pthread_testcancel();
      continue;
    }
    if (w != RPC_C_SOCKET_OK) return w;
    int soerror = 0;
    socklen_t len = sizeof soerror;
    if (getsockopt(desc, SOL_SOCKET, SO_ERROR, &soerror, &len) < 0) return rpc__socket_error_of_errno(errno);
    return soerror ? rpc__socket_error_of_errno(soerror) : RPC_C_SOCKET_OK;
  }
}

// Accept failed for want of a descriptor: the pending connection stays in
// the backlog and the listen socket stays readable, so the listener would
// spin. A descriptor kept in reserve is given up for a moment to take the
// connection off and close it; without one the listener pauses briefly.
std::atomic<int> reserve_fd{-1};

void KeepReserve() {
  int expected = -1;
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && !reserve_fd.compare_exchange_strong(expected, fd)) close(fd);
}

void ShedWithoutDescriptors(rpc_socket_t desc) {
  int fd = reserve_fd.exchange(-1);
  if (fd < 0) {
    poll(nullptr, 0, 100);
  } else {
    close(fd);
    int taken = accept4(desc, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (taken >= 0) close(taken);
  }
  KeepReserve();
}

// Serves an admitted connection (global mutex held): TRUE when it has its
// association, listed, the host's reference its own. With none (its
// receiver thread could not be made; *st says why) only this connection is
// lost: its counts go back, its socket is closed, and the one whose place
// it would have taken stays.
bool Serve(rpc_socket_t desc, unsigned_char_p_t endpoint, rpc_peer_p_t host, rpc_cn_assoc_p_t displaced,
           unsigned32 *st) {
  rpc_cn_assoc_p_t assoc = rpc__cn_assoc_listen_from(desc, endpoint, host, st);
  if (*st != rpc_s_ok) {
    rpc__cn_conn_unused(host);
    rpc__socket_close(desc);
    return false;
  }
  rpc__cn_conn_listed(assoc, displaced);
  return true;
}

// The connections waiting for a place, oldest first, those refused whose
// bind is awaited (rpc/cn/cnnet.h), and the timer that asks for both
// (global mutex). The lists are never destroyed: a listener may still
// look at them while the process exits.
struct Waiting {
  rpc_socket_t desc;
  unsigned_char_p_t endpoint;
  rpc_peer_p_t host;  // its counted reference
  long long since_ms;
  long long came_ran_ms;  // of the time ran, as the connection total reckons
  // The server's association group its bind names (0: none), once enough
  // of the bind has come to tell (NamedGroup).
  unsigned32 group = 0;
  bool group_read = false;
};
std::deque<Waiting> &waiting = *new std::deque<Waiting>;
struct Refusing {
  rpc_socket_t desc;
  rpc_peer_p_t host;  // its counted reference, or null
  long long since_ms;
  unsigned8 head[RPC_C_CN_COMMON_HDR_SIZE];
  unsigned32 got;  // bytes of the bind read so far
};
std::deque<Refusing> &refusing = *new std::deque<Refusing>;
rpc_timer_t waiting_timer;
bool waiting_timer_set = false;

// The provider's reject reason of a bind refused for want of room.
constexpr unsigned16 kLocalLimitExceeded = 2;

enum class BindRead { partial, whole, bad };

// Reads, without waiting, what has come of a refused connection's bind:
// its header, checked as soon as it is whole (a bind of this protocol
// whose frag_len the server would take from a bound peer), then the rest
// of the fragment, dropped. A connection that ends, fails or sends
// anything else is bad.
BindRead ReadBind(Refusing &r) {
  constexpr unsigned32 kHead = RPC_C_CN_COMMON_HDR_SIZE;
  unsigned8 drop[512];
  for (;;) {
    unsigned8 *into = drop;
    size_t want;
    if (r.got < kHead) {
      into = r.head + r.got;
      want = kHead - r.got;
    } else {
      const unsigned32 frag_len = rpc__cn_pkt_frag_len(r.head);
      if (r.got >= frag_len) return BindRead::whole;
      want = std::min<size_t>(sizeof drop, frag_len - r.got);
    }
    const ssize_t n = recv(r.desc, into, want, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return BindRead::partial;
    if (n <= 0) return BindRead::bad;
    r.got += static_cast<unsigned32>(n);
    if (r.got == kHead) {
      const unsigned32 frag_len = rpc__cn_pkt_frag_len(r.head);
      if (r.head[RPC_C_CN_OFF_VERS] != RPC_C_CN_PROTO_VERS || r.head[RPC_C_CN_OFF_PTYPE] != RPC_C_CN_PKT_BIND ||
          frag_len < rpc__cn_pkt_fixed_size(RPC_C_CN_PKT_BIND, r.head[RPC_C_CN_OFF_FLAGS]) ||
          frag_len > rpc_g_cn_max_frag_size)
        return BindRead::bad;
    }
  }
}

// Answers a refused connection's bind, read whole, with the nak and closes
// it. The few bytes fit the fresh socket's buffer at once, and with
// nothing left unread the close ends the connection after them.
void Nak(const Refusing &r) {
  unsigned32 call_id = rpc__cn_get32(r.head + RPC_C_CN_OFF_CALL_ID);
  if (rpc__cn_pkt_is_foreign(r.head)) call_id = __builtin_bswap32(call_id);
  unsigned8 nak[RPC_C_CN_BIND_NAK_SIZE];
  rpc__cn_pkt_format_bind_nak(nak, call_id, kLocalLimitExceeded);
  const ssize_t sent = send(r.desc, nak, sizeof nak, MSG_DONTWAIT | MSG_NOSIGNAL);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("CN: desc->%x bind refused (local limit exceeded)%s ... being closed\n", r.desc,
                  sent == static_cast<ssize_t>(sizeof nak) ? "" : ", the refusal not sent"));
  rpc__socket_close(r.desc);
}

// Asks a refused connection for its bind once more (global mutex held):
// TRUE while it is still awaited; otherwise the connection is answered,
// or closed without a word, and its host's reference is the caller's to
// release.
bool StillRefusing(Refusing &r, long long now) {
  switch (ReadBind(r)) {
    case BindRead::whole:
      Nak(r);
      return false;
    case BindRead::partial:
      // A clock set back ends the wait, as a waiting connection's.
      if (now >= r.since_ms && now - r.since_ms < RPC_C_CN_REFUSING_MS) return true;
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: desc->%x refused, no bind came ... being closed\n", r.desc));
      break;
    case BindRead::bad:
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: desc->%x refused, no bind read ... being closed\n", r.desc));
      break;
  }
  rpc__socket_close(r.desc);
  return false;
}

void ArmTimer();

// Refuses a connection the server does not serve (global mutex held),
// taking over its host's reference: its bind answered with the nak at once
// when it has come, else awaited while there is room for that; FALSE when
// the connection is done with and the host's reference is the caller's to
// release.
bool Refuse(rpc_socket_t desc, rpc_peer_p_t host) {
  Refusing r = {desc, host, rpc__cn_source_ms(), {}, 0};
  // The stop closes what it finds; one refused after it is closed at once.
  if (!rpc__cthread_started()) {
    rpc__socket_close(desc);
    return false;
  }
  if (!StillRefusing(r, r.since_ms)) return false;
  size_t of_host = 0;
  for (const Refusing &o : refusing) of_host += host && o.host == host ? 1 : 0;
  if (refusing.size() >= RPC_C_CN_MAX_REFUSING || of_host >= RPC_C_CN_MAX_REFUSING / 4) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: desc->%x refused, no room to await its bind ... being closed\n", desc));
    rpc__socket_close(desc);
    return false;
  }
  refusing.push_back(r);
  ArmTimer();
  return true;
}

// The server's association group a waiting connection's bind names,
// looked at in its socket without taking it (0: none, not a bind, or not
// yet come; looked at again then). A group named is one the server told
// a client of this host: the client's threads share its connections.
unsigned32 NamedGroup(Waiting &w) {
  if (w.group_read) return w.group;
  unsigned8 head[RPC_C_CN_OFF_ASSOC_GROUP_ID + 4];
  const ssize_t got = recv(w.desc, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
  if (got < static_cast<ssize_t>(sizeof head)) return 0;
  w.group_read = true;
  if (head[RPC_C_CN_OFF_PTYPE] != RPC_C_CN_PKT_BIND) return 0;
  const unsigned32 group = rpc__cn_get32(head + RPC_C_CN_OFF_ASSOC_GROUP_ID);
  w.group = rpc__cn_pkt_is_foreign(head) ? __builtin_bswap32(group) : group;
  return w.group;
}

// The timer's routine: the first connections waiting are served as places
// come free, in order; the first that has waited its time in vain, or
// whose host reached its bound meanwhile, is refused. A connection behind
// one still waiting takes only the place of its own client's connection
// (its bind naming the group of a connection of its own host that was
// busy as it came and is idle now: rpc/cn/cnconn.h). The refused ones'
// binds are asked for again.
void ServeWaiting(pointer_t) {
  std::vector<rpc_peer_p_t> released;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  const long long now = rpc__cn_source_ms();
  bool behind = false;
  for (auto it = waiting.begin(); it != waiting.end();) {
    rpc_cn_assoc_p_t displaced = nullptr;
    boolean32 full = FALSE;
    const unsigned32 group = NamedGroup(*it);
    const bool admitted = (!behind && rpc__cn_conn_admit(it->host, &displaced, &full)) ||
                          (group != 0 && rpc__cn_conn_admit_own(it->host, group, it->came_ran_ms, &displaced));
    const Waiting w = *it;
    if (admitted) {
      it = waiting.erase(it);
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: desc->%x served after %lld ms\n", w.desc, now - w.since_ms));
      unsigned32 st;
      if (!Serve(w.desc, w.endpoint, w.host, displaced, &st)) released.push_back(w.host);
      continue;
    }
    // Still within its wait (a clock set back since it came ends the wait,
    // which the clock could otherwise stretch without bound).
    if (behind ||
        (full && now >= w.since_ms && now - w.since_ms < static_cast<long long>(rpc_g_cn_min_idle_ms))) {
      behind = true;
      ++it;
      continue;
    }
    it = waiting.erase(it);
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: desc->%x waited for a place in vain ... refused\n", w.desc));
    if (!Refuse(w.desc, w.host)) released.push_back(w.host);
  }
  for (auto r = refusing.begin(); r != refusing.end();) {
    if (StillRefusing(*r, now)) {
      ++r;
      continue;
    }
    released.push_back(r->host);
    r = refusing.erase(r);
  }
  if (waiting.empty() && refusing.empty() && waiting_timer_set) {
    rpc__timer_clear(&waiting_timer);
    waiting_timer_set = false;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  for (rpc_peer_p_t &h : released) rpc__peer_release(&h);
}

// Arms the timer that serves waiting and refused connections, unless it
// is armed; without memory for it, the next connection to wait tries again.
void ArmTimer() {
  if (waiting_timer_set) return;
  waiting_timer_set = rpc__timer_set(&waiting_timer, ServeWaiting, nullptr, 1) != FALSE;
}

// The choice of the waiting connection that gives its place up for a
// newcomer's, kept between choices (room for every place to wait). Never
// destroyed: a listener may still accept while the process exits.
rpc_peer_ranking_t &WaitingRanking() {
  static rpc_kept_t<rpc_peer_ranking_t> ranking;
  return *ranking;
}

// With every place to wait taken, the waiting connection whose place a
// newcomer of `host` holding `holds` of them takes, by the rule of who
// gives way (rpc/compeer.h: the host holding the most waiting places,
// when it holds more than the newcomer's would then hold, or the
// newcomer's holds none; its connection waiting longest), or end(). A
// crowd of hosts keeping every place to wait thus keeps no host out that
// holds none (global mutex held).
std::deque<Waiting>::iterator ToRefuseFor(rpc_peer_p_t host, unsigned32 holds, long long now) {
  rpc_peer_ranking_t &ranking = WaitingRanking();
  if (!ranking.reserve(RPC_C_CN_MAX_WAITING, RPC_C_CN_MAX_WAITING)) return waiting.end();
  ranking.clear();
  unsigned32 order = 0;
  for (Waiting &w : waiting) {
    const long long waited = now >= w.since_ms ? now - w.since_ms : 0;
    ranking.hold(w.host, 1);
    ranking.add(w.host, waited > 0xffffffffll ? 0xffffffffu : static_cast<unsigned32>(waited), &w, 1, order++);
  }
  ranking.rank();
  const int pick = ranking.choose(host, holds, 1);
  if (pick < 0) return waiting.end();
  for (auto it = waiting.begin(); it != waiting.end(); ++it)
    if (&*it == ranking.item(pick)) return it;
  return waiting.end();
}

// Lets the connection wait for a place (global mutex held): FALSE when it
// may not (its host not known, the server stopping, its host's share of
// the places to wait, or every place taken by hosts that give none up to
// it), and it is to be refused. A waiting connection whose place it takes
// is refused, its host's reference left in *released when the caller is
// to let it go.
bool Wait(rpc_socket_t desc, unsigned_char_p_t endpoint, rpc_peer_p_t host, rpc_peer_p_t *released) {
  *released = nullptr;
  if (!host || !rpc__cthread_started()) return false;
  unsigned32 of_host = 0;
  for (const Waiting &w : waiting) of_host += w.host == host ? 1 : 0;
  if (of_host >= RPC_C_CN_MAX_WAITING / 4) return false;
  const long long now = rpc__cn_source_ms();
  if (waiting.size() >= RPC_C_CN_MAX_WAITING) {
    const auto gives = ToRefuseFor(host, of_host, now);
    if (gives == waiting.end()) return false;
    const Waiting w = *gives;
    waiting.erase(gives);
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: desc->%x gives its place to wait up to a quieter host's ... refused\n", w.desc));
    if (!Refuse(w.desc, w.host)) *released = w.host;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: desc->%x waits for a place\n", desc));
  waiting.push_back({desc, endpoint, host, now, rpc__clock_ran_ms()});
  ArmTimer();
  return true;
}

}  // namespace

rpc_protocol_network_vector_t rpc_g_cn_network_epv = {
    rpc__cn_network_use_protseq, rpc__cn_network_mon, rpc__cn_network_stop_mon, rpc__cn_network_maint,
    rpc__cn_network_stop_maint,
    rpc__cn_network_select_dispatch, rpc__cn_network_inq_prot_vers};

int rpc__cn_socket_wait(rpc_socket_t sock, short events, int timeout_ms) {
  return rpc__cn_socket_wait_nudged(sock, events, timeout_ms, nullptr);
}

int rpc__cn_socket_wait_nudged(rpc_socket_t sock, short events, int timeout_ms, const unsigned32 *nudge) {
  int cancel_fd = dce_pthread_cancel_wakeup_fd();
  dce_pthread_testcancel();
  // A nudge whose wake-up another wait drained is not waited for.
  if (nudge && __atomic_load_n(nudge, __ATOMIC_ACQUIRE)) return RPC_C_SOCKET_EINTR;
  for (;;) {
    struct pollfd p[2] = {{sock, events, 0}, {cancel_fd, POLLIN, 0}};
    int n = poll(p, cancel_fd >= 0 ? 2 : 1, timeout_ms);
    if (n < 0) {
      if (errno == EINTR) continue;
      return rpc__socket_error_of_errno(errno);
    }
    if (n == 0) return RPC_C_SOCKET_ETIMEDOUT;
    if (cancel_fd >= 0 && p[1].revents) {
      dce_pthread_cancel_wakeup_drain();
      dce_pthread_testcancel();
      if (!p[0].revents) {
        if (nudge && __atomic_load_n(nudge, __ATOMIC_ACQUIRE)) return RPC_C_SOCKET_EINTR;
        continue;
      }
    }
    return RPC_C_SOCKET_OK;
  }
}

void rpc__cn_network_use_protseq(unsigned32 pseq_id, unsigned32 max_calls, rpc_addr_p_t rpc_addr,
                                 const unsigned char *endpoint, unsigned32 *status) {
  *status = rpc_s_coding_error;
  if (max_calls == 0) max_calls = RPC_C_CN_CALLS_PER_SOCKET;
  if (endpoint && max_calls > RPC_C_CN_CALLS_PER_SOCKET) {
    *status = rpc_s_max_calls_too_large;
    return;
  }
  unsigned32 count = (max_calls + RPC_C_CN_CALLS_PER_SOCKET - 1) / RPC_C_CN_CALLS_PER_SOCKET;
  KeepReserve();
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__cn_network_use_protseq) Creating %d sockets\n", count));
  auto *sockets = static_cast<rpc_socket_t *>(rpc__mem_alloc(count * sizeof(rpc_socket_t), RPC_C_MEM_CN_SOCKETS));
  unsigned32 made = 0;
  unsigned32 st = rpc_s_ok;
  for (; made < count; made++) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__cn_network_use_protseq) Created socket #%d\n", made + 1));
    rpc_socket_t desc;
    if (rpc__socket_open(pseq_id, &desc) != RPC_C_SOCKET_OK) {
      st = rpc_s_cant_create_socket;
      break;
    }
    rpc__socket_set_close_on_exec(desc);
    rpc_addr_p_t addr = rpc_addr;
    rpc__naf_addr_set_endpoint(endpoint, &addr, &st);
    if (st == rpc_s_ok && rpc__socket_bind(desc, addr) != RPC_C_SOCKET_OK) st = rpc_s_cant_bind_socket;
    unsigned_char_p_t ep = nullptr;
    if (st == rpc_s_ok) {
      ep = rpc__cn_network_init_desc(&desc, FALSE, pseq_id, SOMAXCONN, &st);
    }
    if (st == rpc_s_ok) {
      rpc__network_add_desc(desc, TRUE, endpoint == nullptr, pseq_id, ep, &st);
      if (st != rpc_s_ok) {
        unsigned32 free_st;
        rpc_string_free(&ep, &free_st);
      }
    }
    if (st != rpc_s_ok) {
      rpc__socket_close(desc);
      break;
    }
    sockets[made] = desc;
  }
  if (st != rpc_s_ok) {
    for (unsigned32 i = 0; i < made; i++) {
      unsigned32 remove_st;
      pointer_t ep = nullptr;
      rpc__network_inq_priv_info(sockets[i], &ep, &remove_st);
      rpc__network_remove_desc(sockets[i], &remove_st);
      rpc__socket_close(sockets[i]);
      auto *text = static_cast<unsigned_char_p_t>(ep);
      if (text) rpc_string_free(&text, &remove_st);
    }
  }
  rpc__mem_free(sockets, RPC_C_MEM_CN_SOCKETS);
  *status = st;
}

unsigned_char_p_t rpc__cn_network_init_desc(rpc_socket_t *desc, boolean32, unsigned32 pseq_id, unsigned32 backlog,
                                            unsigned32 *status) {
  *status = rpc_s_coding_error;
  SetBufs(*desc, "rpc__cn_network_init_desc");
  unsigned_char_p_t endpoint = nullptr;
  rpc__cn_network_desc_inq_ep(*desc, pseq_id, &endpoint, status);
  if (*status != rpc_s_ok) return nullptr;
  if (rpc__socket_listen(*desc, backlog) != RPC_C_SOCKET_OK) {
    unsigned32 st;
    rpc_string_free(&endpoint, &st);
    *status = rpc_s_cant_listen_socket;
    return nullptr;
  }
  *status = rpc_s_ok;
  return endpoint;
}

void rpc__cn_network_desc_inq_ep(rpc_socket_t desc, unsigned32 pseq_id, unsigned_char_p_t *endpoint,
                                 unsigned32 *status) {
  *status = rpc_s_coding_error;
  *endpoint = nullptr;
  rpc_addr_vector_p_t addrs = nullptr;
  rpc__naf_desc_inq_addr(pseq_id, desc, &addrs, status);
  if (*status != rpc_s_ok) return;
  unsigned32 st;
  if (!addrs || addrs->len == 0 || !addrs->addrs[0]) {
    if (addrs) rpc__naf_addr_vector_free(&addrs, &st);
    *status = rpc_s_no_addrs;
    return;
  }
  rpc__naf_addr_inq_endpoint(addrs->addrs[0], endpoint, status);
  rpc__naf_addr_vector_free(&addrs, &st);
}

void rpc__cn_network_select_dispatch(rpc_socket_t desc, pointer_t priv_info, boolean32 is_active,
                                     unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: desc->%x connection request received\n", desc));
  rpc_socket_t newdesc;
  int serr = rpc__socket_accept(desc, nullptr, &newdesc);
  if (serr == RPC_C_SOCKET_EMFILE || serr == rpc__socket_error_of_errno(ENFILE)) ShedWithoutDescriptors(desc);
  if (serr != RPC_C_SOCKET_OK) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__cn_network_select_dispatch) desc->%x rpc__socket_accept failed, error = %d\n", desc, serr));
    *status = rpc_s_cannot_accept;
    return;
  }
  if (!is_active) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: desc->%x socket not active ... being closed\n", newdesc));
    rpc__socket_close(newdesc);
    *status = rpc_s_ok;
    return;
  }
  rpc__socket_set_close_on_exec(newdesc);
  unsigned32 st;
  rpc__naf_set_pkt_nodelay(newdesc, nullptr, &st);
  if (st != rpc_s_ok)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__cn_network_select_dispatch) desc->%x rpc__naf_set_pkt_nodelay failed, error = %d\n",
                    newdesc, st));
  rpc_peer_p_t host = rpc__cn_assoc_host_of(newdesc);
  const unsigned_char_p_t endpoint = static_cast<unsigned_char_p_t>(priv_info);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_cn_assoc_p_t displaced = nullptr;
  boolean32 full = FALSE;
  bool kept = false;
  // The host of a waiting connection refused for this one.
  rpc_peer_p_t gave_way = nullptr;
  *status = rpc_s_ok;
  if (rpc__cn_conn_admit(host, &displaced, &full)) {
    kept = Serve(newdesc, endpoint, host, displaced, status);
  } else if (full && Wait(newdesc, endpoint, host, &gave_way)) {
    kept = true;
  } else {
    // Its host at its bound, or no room to wait: this connection is
    // refused, the others are served.
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: desc->%x not served ... refused\n", newdesc));
    kept = Refuse(newdesc, host);
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  if (!kept) rpc__peer_release(&host);
  rpc__peer_release(&gave_way);
}

void rpc__cn_network_close_waiting(void) {
  for (Waiting &w : waiting) {
    rpc__socket_close(w.desc);
    rpc__peer_release(&w.host);
  }
  waiting.clear();
  for (Refusing &r : refusing) {
    rpc__socket_close(r.desc);
    rpc__peer_release(&r.host);
  }
  refusing.clear();
  if (waiting_timer_set) rpc__timer_clear(&waiting_timer);
  waiting_timer_set = false;
}

unsigned32 rpc__cn_network_waiting(void) { return static_cast<unsigned32>(waiting.size()); }

unsigned32 rpc__cn_network_refusing(void) { return static_cast<unsigned32>(refusing.size()); }

void rpc__cn_network_req_connect(rpc_addr_p_t rpc_addr, rpc_cn_assoc_p_t assoc, unsigned32 *status) {
  *status = rpc_s_coding_error;
  int serr = rpc__socket_open(rpc_addr->rpc_protseq_id, &assoc->socket);
  if (serr != RPC_C_SOCKET_OK) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__cn_network_req_connect) call_rep->%x assoc->%x desc->%x rpc__socket_open failed, "
                    "error = %d\n",
                    Low32(assoc->call), Low32(assoc), assoc->socket, serr));
    assoc->socket = RPC_SOCKET_INVALID;
    *status = rpc_s_cant_create_socket;
    return;
  }
  rpc_socket_t desc = assoc->socket;
  SetBufs(desc, "rpc__cn_network_req_connect");
  rpc__socket_set_close_on_exec(desc);
  assoc->conn_state = RPC_C_CN_CONNECTING;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  for (;;) {
    volatile int attempt = RPC_C_SOCKET_OK;
    volatile bool cancelled = false;
    TRY
      dce_pthread_testcancel();
      rpc__socket_set_nbio(desc);
      int e = rpc__socket_connect(desc, rpc_addr);
      // A connect already under way (after a cancel the call took) goes on.
      if (e == RPC_C_SOCKET_EWOULDBLOCK || e == RPC_C_SOCKET_EALREADY) e = AwaitConnect(desc);
      attempt = e;
      SetBlocking(desc);
      dce_pthread_testcancel();
    CATCH(exc_e_cancel)
      cancelled = true;
    ENDTRY
    if (!cancelled) {
      serr = attempt;
      break;
    }
    SetBlocking(desc);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    boolean32 go_on = rpc__cn_call_local_cancel(assoc->call, status);
    RPC_DBG_PRINTF(11, 1,
                   ("(rpc__cn_network_req_connect) call_rep->%x assoc->%x desc->%x cancel caught before association "
                    "setup\n",
                    Low32(assoc->call), Low32(assoc), desc));
    if (!go_on) {
      rpc__socket_close(desc);
      assoc->socket = RPC_SOCKET_INVALID;
      assoc->conn_state = RPC_C_CN_CLOSED;
      return;
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (serr == RPC_C_SOCKET_EISCONN) serr = RPC_C_SOCKET_OK;
  if (serr != RPC_C_SOCKET_OK) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__cn_network_req_connect) desc->%x rpc__socket_connect failed, error = %d\n", desc, serr));
    rpc__cn_network_serr_to_status(serr, status);
    int cerr = rpc__socket_close(desc);
    if (cerr != RPC_C_SOCKET_OK)
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("(rpc__cn_network_req_connect) desc->%x rpc__socket_close failed, error = %d\n", desc, cerr));
    assoc->socket = RPC_SOCKET_INVALID;
    assoc->conn_state = RPC_C_CN_CLOSED;
    return;
  }
  unsigned32 st;
  rpc__naf_set_pkt_nodelay(desc, nullptr, &st);
  if (st != rpc_s_ok)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__cn_network_req_connect) desc->%x rpc__naf_set_pkt_nodelay failed, error = %d\n", desc, st));
  assoc->conn_state = RPC_C_CN_OPEN;
  if (assoc->rcvr_waiters) RPC_COND_SIGNAL(assoc->rcvr_cond);
  serr = rpc__socket_set_keepalive(desc);
  if (serr != RPC_C_SOCKET_OK)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__cn_network_req_connect) desc->%x rpc__naf_set_pkt_keepalive failed failed, error = %d\n",
                    desc, serr));
  *status = rpc_s_ok;
}

void rpc__cn_network_close_connect(rpc_cn_assoc_p_t assoc, unsigned32 *status) {
  if (assoc->conn_state == RPC_C_CN_OPEN) dce_pthread_cancel(assoc->rcvr_thread);
  *status = rpc_s_ok;
}

void rpc__cn_network_inq_prot_vers(unsigned8 *prot_id, unsigned32 *version_major, unsigned32 *version_minor,
                                   unsigned32 *status) {
  *prot_id = RPC_C_CN_PROTO_ID;
  *version_major = RPC_C_CN_PROTO_VERS;
  *version_minor = RPC_C_CN_PROTO_VERS_MINOR;
  *status = rpc_s_ok;
}

void rpc__cn_network_serr_to_status(int serr, unsigned32 *status) {
  static const struct {
    int serr;
    unsigned32 status;
  } kTable[] = {
      {RPC_C_SOCKET_EACCES, rpc_s_access_control_info_inv},
      {RPC_C_SOCKET_ENETDOWN, rpc_s_rem_network_shutdown},
      {RPC_C_SOCKET_ENETUNREACH, rpc_s_network_unreachable},
      {RPC_C_SOCKET_ENETRESET, rpc_s_rem_host_crashed},
      {RPC_C_SOCKET_ECONNABORTED, rpc_s_loc_connect_aborted},
      {RPC_C_SOCKET_ECONNRESET, rpc_s_connect_closed_by_rem},
      {kWsaeTooManyRefs, rpc_s_too_many_rem_connects},
      {RPC_C_SOCKET_ETIMEDOUT, rpc_s_connect_timed_out},
      {RPC_C_SOCKET_ECONNREFUSED, rpc_s_connect_rejected},
      {RPC_C_SOCKET_EHOSTDOWN, rpc_s_rem_host_down},
      {RPC_C_SOCKET_EHOSTUNREACH, rpc_s_host_unreachable},
  };
  *status = rpc_s_cant_connect;
  for (const auto &row : kTable)
    if (row.serr == serr) *status = row.status;
}

boolean32 rpc__cn_network_is_comm_failure(unsigned32 status) {
  return status == rpc_s_cn_cancel_timeout || status == rpc_s_cant_connect ||
         (status >= rpc_s_connect_timed_out && status <= rpc_s_invalid_endpoint_format);
}

void rpc__cn_socket_bufsize_set(unsigned32 txsize, unsigned32 rxsize, unsigned32 *status) {
  rpc_g_cn_sock_tx_bufsize = txsize;
  rpc_g_cn_sock_rx_bufsize = rxsize;
  *status = rpc_s_ok;
}

void rpc__cn_socket_bufsize_inq(unsigned32 *txsize, unsigned32 *rxsize, unsigned32 *status) {
  *txsize = rpc_g_cn_sock_tx_bufsize;
  *rxsize = rpc_g_cn_sock_rx_bufsize;
  *status = rpc_s_ok;
}
