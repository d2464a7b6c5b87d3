// Server connections' send queues and their writer thread. A sender writes
// straight to the socket while nothing of its connection is queued, and
// copies what the socket does not take into the queue, within the budgets;
// the writer thread, made on first need and kept, polls the sockets of
// the queues holding bytes and writes them on, without waiting on any one
// of them. The writer frees nothing an association owns: it reaches a
// queue only while the queue is listed, under the queues' lock, and the
// receiver that ends a connection takes its queue off the list first.
#include "rpc/cn/cnsendq.h"

#include <errno.h>
#include <poll.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <stddef.h>
#include <linux/sockios.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <deque>
#include <new>
#include <vector>

#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnstop.h"
#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/compeer.h"
#include "rpc/peerlimits.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/win32/winsock.h"

struct rpc_cn_sendq_t {
  rpc_socket_t sock = RPC_SOCKET_INVALID;
  // The connection's host, borrowed from its association (whose reference
  // outlives the queue's listing): the queue counts one answer not taken
  // on it while it holds bytes.
  rpc_peer_p_t peer = nullptr;
  bool answer_counted = false;
  // The bytes in blocks of at most kBlockSize; the first block's first
  // head_at bytes are written already.
  std::deque<std::vector<unsigned8>> blocks;
  size_t head_at = 0;
  // Read without the lock by senders, which alone add bytes (a sender
  // seeing 0 knows nothing is queued ahead of it).
  std::atomic<size_t> bytes{0};
  // Nothing more goes: the connection ended, failed, or kept the idle
  // limit; idle tells the last.
  std::atomic<bool> dead{false};
  bool idle = false;
  // When the socket last took bytes of the queue, and how long it may take
  // none (the idle limit as it stood when the queue was listed: the
  // writer reads no setting).
  long long progress_ms = 0;
  long long idle_ms = 0;
  // The wait on the peer for an answer (null: none): the pace of it, moved
  // by what the client acknowledged (rpc/compeer.h). While the answer's
  // call is on the connection it is that call's own pace (call_pace), read
  // by the pools too; once the call is gone with bytes still queued, the
  // wait goes on in own_pace, from where the call's stood. It begins as
  // bytes are queued or the call's thread first waits on its peer, and
  // ends when the client has taken every byte (kept up). kept_up_ms: when
  // it last kept the pace, or took the last byte (milliseconds of the time
  // the runtime ran, rpc__clock_ran_ms): a connection whose answer is still
  // being taken is not idle (rpc/cn/cnconn.h).
  rpc_peer_pace_t *pace = nullptr;
  rpc_peer_pace_t *call_pace = nullptr;
  rpc_peer_pace_t own_pace = {};
  long long kept_up_ms = 0;
  // Bytes the socket took of the queue, ever (the writer adds them). Then
  // what the client had taken of all sent on the connection, as the send
  // counts it, when its pace was last moved (read by tests, hence atomic),
  // and when the call's thread last looked.
  std::atomic<uint64_t> taken{0};
  std::atomic<uint64_t> reported{0};
  long long reported_ms = 0;
  // How long the wait's pace may stay below the minimum (the answer limit
  // as it stood when the wait began: the writer reads no setting).
  long long answer_ms = 0;
  // The number of its listing with the writer (0: not listed).
  unsigned32 listing = 0;
  // Senders waiting for room wait here; the writer broadcasts progress.
  dce_pthread_cond_t room = nullptr;
};

namespace {

constexpr size_t kBlockSize = 64 * 1024;
// A write of the writer takes at most this many pieces.
constexpr int kWriteIovs = 64;
// A waiting sender looks at its queue, and tells the pools what its client
// took, at least this often (real time), though it is woken at each of the
// writer's progresses.
constexpr unsigned32 kAwaitSliceUs = 250 * 1000;
// The writer moves each listed answer's pace on at least this often
// (milliseconds).
constexpr long long kSampleMs = 250;

struct Queues {
  dce_pthread_mutex_t mutex = nullptr;
  std::vector<rpc_cn_sendq_t *> listed;
  size_t total = 0;
  unsigned32 listings = 0;
  int wake_fd = -1;
  bool writer_made = false;
};

// Never destroyed: the writer thread, and receivers ending their
// connections, may use it while the process exits. Made on first use,
// under the runtime's mutexes, by the language's one-time start, which
// takes none of the threads layer's locks.
Queues &Qs() {
  static Queues *const qs = [] {
    auto *made = new Queues;
    RPC_MUTEX_INIT(made->mutex);
    made->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return made;
  }();
  return *qs;
}

unsigned Low32(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

void WakeWriter() {
  const uint64_t one = 1;
  if (Qs().wake_fd >= 0) (void)!write(Qs().wake_fd, &one, sizeof one);
}

// What the connection's peer has taken of what was sent on it: what it
// acknowledged, as TCP counts it; else what the socket took of the queue.
// The socket's buffers are large (megabytes on a fast link) and the socket
// says it has room only once a good part of them is free, so what leaves
// the queue comes in bursts seconds apart for a client reading steadily at
// a modest pace; its acknowledgements come as it reads.
uint64_t TakenOf(rpc_socket_t sock, rpc_cn_sendq_t *q) {
  struct tcp_info info = {};
  socklen_t len = sizeof info;
  if (getsockopt(sock, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 &&
      len >= offsetof(struct tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
    return info.tcpi_bytes_acked;
  return q->taken.load(std::memory_order_acquire);
}

// Ticks of the runtime clock as milliseconds.
long long TicksMs(rpc_clock_t ticks) { return static_cast<long long>(ticks) * (1000 / RPC_CLOCK_SEC(1)); }

// The wait on the peer for an answer begins (queues' lock held, and the
// global mutex, under which the settings are read), unless it goes on: its
// pace starts now, counting what the client takes from here.
void BeginWait(rpc_cn_sendq_t *q) {
  if (q->pace) return;
  q->pace = q->call_pace ? q->call_pace : &q->own_pace;
  rpc__peer_pace_start(q->pace, rpc__clock_ran());
  q->reported.store(TakenOf(q->sock, q), std::memory_order_relaxed);
  q->kept_up_ms = rpc__clock_ran_ms();
  q->answer_ms = rpc_g_cn_answer_timeout_ms;
}

// The client took every byte (queues' lock held): the wait ends, its
// client having kept up until now.
void EndWait(rpc_cn_sendq_t *q) {
  if (!q->pace) return;
  rpc__peer_pace_start(q->pace, rpc__clock_ran());
  q->pace = nullptr;
  q->kept_up_ms = rpc__clock_ran_ms();
}

// Moves the wait's pace on by what the client took since it was last
// looked at (queues' lock held; the runtime clock read fresh by the
// caller): TRUE when with it the client has kept the pace.
bool Sample(rpc_cn_sendq_t *q) {
  if (!q->pace) return false;
  const uint64_t taken = TakenOf(q->sock, q);
  const uint64_t before = q->reported.load(std::memory_order_relaxed);
  if (taken <= before) return false;
  q->reported.store(taken, std::memory_order_relaxed);
  const uint64_t moved = taken - before;
  if (!rpc__peer_pace_moved(q->pace, moved > 0xffffffffu ? 0xffffffffu : static_cast<unsigned32>(moved),
                            rpc__clock_ran()))
    return false;
  q->kept_up_ms = rpc__clock_ran_ms();
  return true;
}

// How long the wait on the peer may still last before its client has kept
// below the minimum pace for the answer limit (queues' lock held): from
// when it last kept the pace, not from when the answer began, so that a
// client taking its answer steadily finishes however long it is. LLONG_MAX
// while no wait is on.
long long PaceLeftMs(const rpc_cn_sendq_t *q) {
  if (!q->pace) return LLONG_MAX;
  return q->answer_ms - TicksMs(rpc__peer_pace_quiet(q->pace, rpc__clock_ran()));
}

// Drops what the queue holds and gives its count back (queues' lock held).
void Drop(rpc_cn_sendq_t *q) {
  Qs().total -= q->bytes.load(std::memory_order_relaxed);
  q->blocks.clear();
  q->head_at = 0;
  q->bytes.store(0, std::memory_order_release);
  if (q->answer_counted) rpc__peer_give(q->peer, rpc_e_peer_answer);
  q->answer_counted = false;
}

void Unlist(rpc_cn_sendq_t *q) {
  if (!q->listing) return;
  auto &l = Qs().listed;
  l.erase(std::remove(l.begin(), l.end(), q), l.end());
  q->listing = 0;
}

// Ends the queue: nothing more goes, waiting senders give up (queues' lock
// held).
void Kill(rpc_cn_sendq_t *q, bool idle) {
  q->idle = idle;
  q->dead.store(true, std::memory_order_release);
  Drop(q);
  Unlist(q);
  RPC_COND_BROADCAST(q->room);
}

// Takes written bytes off the front (queues' lock held).
void Consume(rpc_cn_sendq_t *q, size_t n) {
  Qs().total -= n;
  q->bytes.fetch_sub(n, std::memory_order_release);
  while (n > 0) {
    std::vector<unsigned8> &b = q->blocks.front();
    const size_t left = b.size() - q->head_at;
    if (n < left) {
      q->head_at += n;
      return;
    }
    n -= left;
    q->blocks.pop_front();
    q->head_at = 0;
  }
}

// Writes what the socket takes of the queue now (queues' lock held: a
// write that does not wait). The queue emptied gives its count back; a
// failed socket ends it.
void Flush(rpc_cn_sendq_t *q, long long now) {
  struct iovec iov[kWriteIovs];
  int n = 0;
  size_t at = q->head_at;
  for (auto &b : q->blocks) {
    if (n == kWriteIovs) break;
    iov[n].iov_base = b.data() + at;
    iov[n].iov_len = b.size() - at;
    n++;
    at = 0;
  }
  if (n == 0) return;
  struct msghdr msg = {};
  msg.msg_iov = iov;
  msg.msg_iovlen = static_cast<size_t>(n);
  ssize_t sent;
  do sent = sendmsg(q->sock, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
  while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: sendq->%x desc->%x queued send failed, errno %d\n", Low32(q), q->sock, errno));
    Kill(q, false);
    return;
  }
  if (sent > 0) {
    Consume(q, static_cast<size_t>(sent));
    q->taken.fetch_add(static_cast<uint64_t>(sent), std::memory_order_release);
    q->progress_ms = now;
    RPC_COND_BROADCAST(q->room);
  }
  if (q->bytes.load(std::memory_order_relaxed) == 0 && q->answer_counted) {
    rpc__peer_give(q->peer, rpc_e_peer_answer);
    q->answer_counted = false;
  }
}

// Bytes written to the socket that its peer has not acknowledged yet (0
// when the system cannot say).
size_t Unacked(rpc_socket_t sock) {
  int n = 0;
  return ioctl(sock, SIOCOUTQ, &n) == 0 && n > 0 ? static_cast<size_t>(n) : 0;
}

// Whether the queue's client has taken all sent to it so far (queues' lock
// held): nothing queued, and nothing the socket took left unacknowledged.
// It then keeps up, whatever it moved: its pace is good now. Once the
// answer's call is gone the wait ends and the queue leaves the writer's
// list; while the call is on the connection the wait goes on (the call may
// send more, and the pools count it as waiting on its client until it
// ends), followed by the writer.
void KeptUp(rpc_cn_sendq_t *q) {
  if (q->bytes.load(std::memory_order_relaxed) != 0 || (q->pace && Unacked(q->sock) != 0)) return;
  if (q->pace && q->pace == q->call_pace) {
    rpc__peer_pace_start(q->pace, rpc__clock_ran());
    q->kept_up_ms = rpc__clock_ran_ms();
    return;
  }
  EndWait(q);
  Unlist(q);
}

// The writer: polls the listed queues' sockets for room and writes on,
// moves each answer's pace on by what its client acknowledged (at least
// every kSampleMs: the socket's room comes in bursts seconds apart for a
// client reading steadily, its acknowledgements as it reads), and ends a
// queue whose peer took nothing for the idle limit, or kept below the
// minimum pace for the answer limit, by shutting its socket down (its
// receiver then ends the connection). A queue stays listed while its
// client has not acknowledged all of its answer, also once the socket
// took the last byte. It lives as long as the process, asleep while
// nothing is listed.
dce_pthread_addr_t Writer(dce_pthread_addr_t) {
  dce_pthread_setcancel(DCE_CANCEL_OFF);
  Queues &qs = Qs();
  std::vector<struct pollfd> fds;
  std::vector<std::pair<rpc_cn_sendq_t *, unsigned32>> polled;
  RPC_MUTEX_LOCK(qs.mutex);
  for (;;) {
    fds.assign(1, {qs.wake_fd, POLLIN, 0});
    polled.clear();
    long long now = rpc__cn_now_ms();
    long long wait = -1;
    for (rpc_cn_sendq_t *q : qs.listed) {
      const bool queued = q->bytes.load(std::memory_order_relaxed) > 0;
      fds.push_back({q->sock, static_cast<short>(queued ? POLLOUT : 0), 0});
      polled.emplace_back(q, q->listing);
      const long long left = queued ? q->progress_ms + q->idle_ms - now : kSampleMs;
      long long w = left > 0 ? left : 0;
      if (q->pace && w > kSampleMs) w = kSampleMs;
      if (wait < 0 || w < wait) wait = w;
    }
    RPC_MUTEX_UNLOCK(qs.mutex);
    (void)poll(fds.data(), fds.size(), wait > INT_MAX ? INT_MAX : static_cast<int>(wait));
    if (fds[0].revents) {
      uint64_t count;
      (void)!read(qs.wake_fd, &count, sizeof count);
    }
    // The paces read the runtime clock, which its timer thread moves a
    // second at a time while it sleeps.
    rpc__clock_update();
    RPC_MUTEX_LOCK(qs.mutex);
    now = rpc__cn_now_ms();
    for (size_t i = 0; i < polled.size(); i++) {
      rpc_cn_sendq_t *q = polled[i].first;
      // Only a queue still listed, and listed as it was polled: a queue
      // taken off meanwhile may be gone, or listed again for another
      // socket.
      if (std::find(qs.listed.begin(), qs.listed.end(), q) == qs.listed.end() || q->listing != polled[i].second)
        continue;
      if (fds[i + 1].revents && (fds[i + 1].events & POLLOUT)) Flush(q, now);
      if (!q->listing) continue;
      Sample(q);
      const bool queued = q->bytes.load(std::memory_order_relaxed) > 0;
      const char *why = queued && now - q->progress_ms >= q->idle_ms ? "peer took nothing in time"
                        : PaceLeftMs(q) <= 0 ? "peer kept below the minimum pace for the answer limit"
                                             : nullptr;
      if (why) {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: sendq->%x desc->%x %s\n", Low32(q), q->sock, why));
        (void)shutdown(q->sock, SHUT_RDWR);
        Kill(q, true);
        continue;
      }
      KeptUp(q);
      // A socket that failed or hung up while its answer drains: nothing
      // more will be acknowledged (its receiver ends the connection).
      if (q->listing && (fds[i + 1].revents & (POLLERR | POLLHUP))) Kill(q, false);
    }
  }
  return nullptr;
}

// Lists the queue with the writer, made if need be, and begins the wait on
// its client unless it goes on (queues' lock held, and the global mutex,
// under which the settings are read).
void List(rpc_cn_sendq_t *q) {
  Queues &qs = Qs();
  if (q->listing) return;
  q->listing = ++qs.listings ? qs.listings : ++qs.listings;
  q->progress_ms = rpc__cn_now_ms();
  q->idle_ms = rpc_g_cn_idle_timeout_ms;
  BeginWait(q);
  qs.listed.push_back(q);
  if (!qs.writer_made) {
    dce_pthread_t thread;
    if (dce_pthread_create(&thread, rpc_g_default_pthread_attr, Writer, nullptr) == 0) {
      dce_pthread_detach(&thread);
      qs.writer_made = true;
    }
  }
  WakeWriter();
}

// Bytes were added to the queue (queues' lock held), which held none
// before when was_empty: the writer follows it. A queue the writer already
// follows stays listed while its client has not acknowledged its answer,
// also once emptied, and the writer then watches its socket for no room
// (only its end, and the acknowledgements at each sample): woken, it
// watches for room again at once, or the bytes would wait for its next
// sample however fast the client reads.
void Refilled(rpc_cn_sendq_t *q, bool was_empty) {
  if (!q->listing)
    List(q);
  else if (was_empty)
    WakeWriter();
}

// The bytes the queue may take now (queues' lock held): within the
// connection's and the total budget, and only while it counts an answer
// not taken on its host, which it takes as it starts to hold bytes; 0 at
// the host's limit.
size_t Room(rpc_cn_sendq_t *q) {
  const size_t held = q->bytes.load(std::memory_order_relaxed);
  const size_t mine = rpc_g_cn_max_send_queued_bytes > held ? rpc_g_cn_max_send_queued_bytes - held : 0;
  const size_t all = rpc_g_cn_max_send_queued_total > Qs().total ? rpc_g_cn_max_send_queued_total - Qs().total : 0;
  const size_t room = std::min(mine, all);
  if (room == 0) return 0;
  if (!q->answer_counted) q->answer_counted = rpc__peer_take(q->peer, rpc_e_peer_answer) != 0;
  return q->answer_counted ? room : 0;
}

// Copies n bytes of the gather list into the queue (queues' lock held).
void Append(rpc_cn_sendq_t *q, rpc_cn_iov_pair_t *pairs, size_t count, size_t *first, size_t n) {
  Qs().total += n;
  q->bytes.fetch_add(n, std::memory_order_release);
  while (n > 0 && *first < count) {
    rpc_cn_iov_pair_t &p = pairs[*first];
    if (p.len == 0) {
      (*first)++;
      continue;
    }
    if (q->blocks.empty() || q->blocks.back().size() == kBlockSize) {
      q->blocks.emplace_back();
      q->blocks.back().reserve(kBlockSize);
    }
    std::vector<unsigned8> &b = q->blocks.back();
    const size_t piece = std::min({n, static_cast<size_t>(p.len), kBlockSize - b.size()});
    b.insert(b.end(), p.base, p.base + piece);
    p.base += piece;
    p.len -= static_cast<unsigned32>(piece);
    n -= piece;
  }
}

// Moves the gather list on by n bytes sent.
void Advance(rpc_cn_iov_pair_t *pairs, size_t count, size_t *first, size_t n) {
  while (*first < count && (n > 0 || pairs[*first].len == 0)) {
    rpc_cn_iov_pair_t &p = pairs[*first];
    if (n >= p.len) {
      n -= p.len;
      p.len = 0;
      (*first)++;
    } else {
      p.base += n;
      p.len -= static_cast<unsigned32>(n);
      n = 0;
    }
  }
}

// The send-in-progress bit is cleared (global mutex held) and a receiver
// waiting for it woken.
void EndSending(rpc_cn_assoc_p_t assoc) {
  assoc->conn_flags &= ~static_cast<unsigned32>(RPC_C_CN_ASSOC_SEND_IN_PROGRESS);
  if (assoc->conn_flags & RPC_C_CN_ASSOC_RCVR_WAITING) RPC_COND_BROADCAST(assoc->rcvr_cond);
}

// One write of what the socket takes now, the global mutex let go and the
// send-in-progress bit set; *cc the bytes written. True when a cancel came
// first (nothing was written).
bool WriteNow(rpc_cn_assoc_p_t assoc, rpc_cn_iov_pair_t *pairs, size_t count, size_t first, int *serr, size_t *cc) {
  struct iovec iov[2 * RPC_C_MAX_IOVEC_LEN + 2];
  const size_t n = count - first;
  std::vector<struct iovec> many(n > sizeof iov / sizeof iov[0] ? n : 0);
  struct iovec *const v = many.empty() ? iov : many.data();
  for (size_t i = 0; i < n; i++) v[i] = {pairs[first + i].base, pairs[first + i].len};
  volatile bool cancelled = false;
  *cc = 0;
  *serr = RPC_C_SOCKET_OK;
  TRY
    assoc->conn_flags |= RPC_C_CN_ASSOC_SEND_IN_PROGRESS;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    dce_pthread_testcancel();
    struct msghdr msg = {};
    msg.msg_iov = v;
    msg.msg_iovlen = n;
    ssize_t sent;
    do sent = sendmsg(assoc->socket, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (sent < 0 && errno == EINTR);
    if (sent >= 0)
      *cc = static_cast<size_t>(sent);
    else if (errno != EAGAIN && errno != EWOULDBLOCK)
      *serr = rpc__socket_error_of_errno(errno);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    EndSending(assoc);
  CATCH(exc_e_cancel)
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    EndSending(assoc);
    cancelled = true;
  ENDTRY
  return cancelled;
}

// What the connection's client took since it was last looked at moves the
// answer's pace on (rpc/compeer.h), at most every 100 ms unless the thread
// has just waited; and the pools hear from the call's thread (the call
// counts as waiting from its first wait until it ends, also while its
// thread adds to the queue without waiting). Called by the call's own
// thread, with or without the global mutex (a waiting thread reports
// before it takes the mutex back: on a busy server that can take a while,
// which is the server's, not the client's). FALSE when the call was given
// up.
bool ReportTaken(rpc_cn_call_rep_p_t call, rpc_cn_sendq_t *q, bool waited) {
  if (!call || !q) return true;
  const long long ms = rpc__cn_source_ms();
  if (!waited && ms >= q->reported_ms && ms - q->reported_ms < 100) return true;
  q->reported_ms = ms;
  // The pace reads the runtime clock, which its timer thread moves a
  // second at a time: read at such a step, a move would count up to a
  // second older than it is.
  rpc__clock_update();
  RPC_MUTEX_LOCK(Qs().mutex);
  Sample(q);
  RPC_MUTEX_UNLOCK(Qs().mutex);
  return rpc__cthread_call_progress(&call->common) != FALSE;
}

// Waits on the peer, the global mutex let go and the send-in-progress bit
// set: with bytes queued, until the writer moves them on (or a slice
// passes, or the queue ends); without, until the socket takes bytes again,
// at most a slice. What the client took is looked at as the wait ends;
// *given_up when the call was given up meanwhile. True when a cancel ended
// the wait.
bool AwaitPeer(rpc_cn_assoc_p_t assoc, rpc_cn_sendq_t *q, int *serr, bool *given_up) {
  Queues &qs = Qs();
  rpc_cn_call_rep_p_t call = assoc->call;
  *given_up = false;
  volatile bool cancelled = false;
  volatile bool locked = false;
  *serr = RPC_C_SOCKET_OK;
  TRY
    assoc->conn_flags |= RPC_C_CN_ASSOC_SEND_IN_PROGRESS;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    RPC_MUTEX_LOCK(qs.mutex);
    locked = true;
    const bool queued = q->bytes.load(std::memory_order_relaxed) > 0 && !q->dead.load(std::memory_order_relaxed);
    if (queued) (void)dce_pthread_cond_timedwait_real_np(&q->room, &qs.mutex, kAwaitSliceUs);
    locked = false;
    RPC_MUTEX_UNLOCK(qs.mutex);
    if (!queued) {
      const int err = rpc__cn_socket_wait(assoc->socket, POLLOUT, static_cast<int>(kAwaitSliceUs / 1000));
      if (err != RPC_C_SOCKET_ETIMEDOUT) *serr = err;
    }
    *given_up = !ReportTaken(call, q, true);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    EndSending(assoc);
  CATCH(exc_e_cancel)
    if (locked) RPC_MUTEX_UNLOCK(qs.mutex);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    EndSending(assoc);
    cancelled = true;
  ENDTRY
  return cancelled;
}

// The connection ends as its peer keeps its sender waiting beyond a limit
// (global mutex held): *serr says so.
void EndWaiting(rpc_cn_assoc_p_t assoc, const char *why, int err, int *serr) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("CN: assoc->%x desc->%x %s: connection ended\n", Low32(assoc), assoc->socket, why));
  unsigned32 close_st;
  rpc__cn_network_close_connect(assoc, &close_st);
  *serr = err;
}

// The association's queue, made if need be (queues' lock held), bound to
// the call now on the connection: an answer's wait uses that call's pace,
// and one a call gone left goes on in the new call's.
rpc_cn_sendq_t *QueueOf(rpc_cn_assoc_p_t assoc) {
  if (!assoc->sendq) {
    // The association owns it from now on (rpc__cn_sendq_free).
    assoc->sendq = new rpc_cn_sendq_t;
    RPC_COND_INIT(assoc->sendq->room);
  }
  rpc_cn_sendq_t *q = assoc->sendq;
  q->sock = assoc->socket;
  q->peer = assoc->peer;
  rpc_peer_pace_t *mine = assoc->call ? &assoc->call->common.pace : nullptr;
  if (mine && q->call_pace != mine) {
    q->call_pace = mine;
    if (q->pace) {
      *mine = *q->pace;
      q->pace = mine;
    }
  }
  return q;
}

const char kTooSlow[] = "the client kept below the minimum pace for the answer limit";

}  // namespace

boolean32 rpc__cn_sendq_send(rpc_cn_assoc_p_t assoc, rpc_cn_iov_pair_t *pairs, size_t count, size_t total,
                             int *serr) {
  Queues &qs = Qs();
  *serr = RPC_C_SOCKET_OK;
  size_t first = 0;
  // Whether the pools were told the call waits on its client, and whether
  // they gave it up since.
  bool told = false;
  bool given_up = false;
  // When the socket last took bytes this thread wrote: a send whose socket
  // takes none for the idle limit ends (what is queued, the writer times).
  long long stuck_since = rpc__cn_now_ms();
  // An answer whose client has kept below the minimum pace for the answer
  // limit goes no further, though this piece would fit the queue: a client
  // that takes a little, often, would hold the thread as long as it likes,
  // a piece at a time.
  bool slow = false;
  if (assoc->call && assoc->sendq) {
    RPC_MUTEX_LOCK(qs.mutex);
    slow = PaceLeftMs(QueueOf(assoc)) <= 0;
    RPC_MUTEX_UNLOCK(qs.mutex);
  }
  if (assoc->call) assoc->call->u.server.answer_sent += total;
  if (slow) {
    EndWaiting(assoc, kTooSlow, RPC_C_SOCKET_ETIMEDOUT, serr);
    return FALSE;
  }
  while (total > 0) {
    rpc_cn_sendq_t *q = assoc->sendq;
    if (q && q->dead.load(std::memory_order_acquire)) {
      *serr = q->idle ? RPC_C_SOCKET_ETIMEDOUT : RPC_C_SOCKET_ECONNRESET;
      return FALSE;
    }
    if (!q || q->bytes.load(std::memory_order_acquire) == 0) {
      // Nothing queued ahead: straight to the socket.
      size_t cc = 0;
      if (WriteNow(assoc, pairs, count, first, serr, &cc)) return TRUE;
      if (*serr != RPC_C_SOCKET_OK) return FALSE;
      if (cc > 0) stuck_since = rpc__cn_now_ms();
      Advance(pairs, count, &first, cc);
      total -= cc;
      if (total == 0) break;
    }
    RPC_MUTEX_LOCK(qs.mutex);
    q = QueueOf(assoc);
    if (!q->dead.load(std::memory_order_relaxed)) {
      const size_t n = std::min(Room(q), total);
      if (n > 0) {
        const bool was_empty = q->bytes.load(std::memory_order_relaxed) == 0;
        Append(q, pairs, count, &first, n);
        total -= n;
        Refilled(q, was_empty);
      }
    }
    RPC_MUTEX_UNLOCK(qs.mutex);
    // A call given up ends where it would wait on its client again: one
    // whose bytes all went or are queued by then no longer needs its
    // client, and its answer, if these were its last, still reaches it; its
    // thread runs the call given its place as soon as the call ends.
    if (!ReportTaken(assoc->call, q, false)) given_up = true;
    if (total == 0) break;
    if (given_up) {
      EndWaiting(assoc, "the call was given up for another", RPC_C_SOCKET_ECONNRESET, serr);
      return FALSE;
    }
    if (q->dead.load(std::memory_order_acquire)) continue;
    // Beyond what may wait queued: this thread waits on the peer itself.
    // The wait's pace (the call's own) starts now unless it goes on, and a
    // call thread tells the pools that its call waits: what its client
    // takes keeps the pace, and only a call whose client stalled is given
    // up for another call. A call the pools gave up (or whose server
    // stops) ends with its connection.
    RPC_MUTEX_LOCK(qs.mutex);
    BeginWait(q);
    RPC_MUTEX_UNLOCK(qs.mutex);
    if (assoc->call && !told && !rpc__cthread_call_waits(&assoc->call->common)) {
      EndWaiting(assoc, "the call was given up, or the server stops", RPC_C_SOCKET_ECONNRESET, serr);
      return FALSE;
    }
    told = true;
    // A client that keeps below the minimum pace holds the call's thread
    // no longer than the answer limit; a socket that takes nothing, no
    // longer than the idle limit.
    RPC_MUTEX_LOCK(qs.mutex);
    const bool queued = q->bytes.load(std::memory_order_relaxed) > 0;
    const bool too_slow = PaceLeftMs(q) <= 0;
    RPC_MUTEX_UNLOCK(qs.mutex);
    if (too_slow) {
      EndWaiting(assoc, kTooSlow, RPC_C_SOCKET_ETIMEDOUT, serr);
      return FALSE;
    }
    if (!queued && rpc__cn_now_ms() - stuck_since >= rpc_g_cn_idle_timeout_ms) {
      EndWaiting(assoc, "the peer took nothing in time", RPC_C_SOCKET_ETIMEDOUT, serr);
      return FALSE;
    }
    // Nor does anything wait on a peer while the server does not listen:
    // its stop would wait for the call (rpc/cn/cnstop.h).
    if (!rpc__cn_peer_wait_begin(assoc, RPC_C_CN_ASSOC_SEND_WAIT)) {
      EndWaiting(assoc, "the server does not listen: no wait on the peer", RPC_C_SOCKET_ECONNRESET, serr);
      return FALSE;
    }
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("CN: assoc->%x desc->%x %u bytes wait on the peer\n", Low32(assoc), assoc->socket,
                    static_cast<unsigned>(total)));
    bool gave_up = false;
    const bool cancelled = AwaitPeer(assoc, q, serr, &gave_up);
    rpc__cn_peer_wait_end(assoc, RPC_C_CN_ASSOC_SEND_WAIT);
    if (cancelled) return TRUE;
    if (*serr != RPC_C_SOCKET_OK) return FALSE;
    // Given up meanwhile: the thread looks once more whether the rest goes
    // or is queued now, and waits no more.
    given_up = given_up || gave_up;
  }
  // All went or is queued: an answer whose wait is on stays with the writer
  // until its client has acknowledged every byte.
  if (rpc_cn_sendq_t *q = assoc->sendq) {
    RPC_MUTEX_LOCK(qs.mutex);
    if (q->pace && !q->dead.load(std::memory_order_relaxed)) List(q);
    RPC_MUTEX_UNLOCK(qs.mutex);
  }
  return FALSE;
}

void rpc__cn_sendq_call_gone(rpc_cn_assoc_p_t assoc, rpc_cn_call_rep_p_t call) {
  if (!call) return;
  // An answer the socket took whole may still be on its way to a client
  // that reads it: its wait begins now, followed by the writer, so that a
  // connection whose client still takes its answer is not taken for idle.
  // Less than the minimum a client moves in a window counts as taken.
  // (An answer smaller than that is not looked at: a call of small answers
  // costs no system call here.)
  const size_t least = rpc_g_peer_min_pace > 0 ? rpc_g_peer_min_pace : 1;
  const bool in_flight = (!assoc->sendq || !assoc->sendq->pace) && assoc->socket != RPC_SOCKET_INVALID &&
                         call->u.server.answer_sent >= least && Unacked(assoc->socket) >= least;
  if (in_flight && !assoc->sendq) {
    assoc->sendq = new (std::nothrow) rpc_cn_sendq_t;
    if (assoc->sendq) RPC_COND_INIT(assoc->sendq->room);
  }
  rpc_cn_sendq_t *q = assoc->sendq;
  if (!q) return;
  RPC_MUTEX_LOCK(Qs().mutex);
  if (q->call_pace == &call->common.pace) {
    if (q->pace == q->call_pace) {
      q->own_pace = *q->pace;
      q->pace = &q->own_pace;
    }
    q->call_pace = nullptr;
  }
  if (in_flight && !q->pace && !q->dead.load(std::memory_order_relaxed)) {
    q->sock = assoc->socket;
    q->peer = assoc->peer;
    List(q);
  }
  RPC_MUTEX_UNLOCK(Qs().mutex);
}

void rpc__cn_sendq_abort(rpc_cn_assoc_p_t assoc) {
  rpc_cn_sendq_t *q = assoc->sendq;
  if (!q) return;
  RPC_MUTEX_LOCK(Qs().mutex);
  Kill(q, false);
  RPC_MUTEX_UNLOCK(Qs().mutex);
}

void rpc__cn_sendq_free(rpc_cn_assoc_p_t assoc) {
  rpc_cn_sendq_t *q = assoc->sendq;
  if (!q) return;
  RPC_MUTEX_LOCK(Qs().mutex);
  Drop(q);
  Unlist(q);
  RPC_MUTEX_UNLOCK(Qs().mutex);
  RPC_COND_DELETE(q->room);
  delete q;
  assoc->sendq = nullptr;
}

size_t rpc__cn_sendq_bytes(rpc_cn_assoc_p_t assoc) {
  return assoc->sendq ? assoc->sendq->bytes.load(std::memory_order_acquire) : 0;
}

boolean32 rpc__cn_sendq_taken(rpc_cn_assoc_p_t assoc, long long *kept_up_ms) {
  rpc_cn_sendq_t *q = assoc->sendq;
  *kept_up_ms = 0;
  if (!q) return FALSE;
  RPC_MUTEX_LOCK(Qs().mutex);
  const bool held = q->pace && !q->dead.load(std::memory_order_relaxed);
  const bool taken = held && !rpc__peer_pace_stalled(q->pace, rpc__clock_ran());
  *kept_up_ms = q->kept_up_ms;
  RPC_MUTEX_UNLOCK(Qs().mutex);
  return taken ? TRUE : FALSE;
}

uint64_t rpc__cn_sendq_reported(rpc_cn_assoc_p_t assoc) {
  return assoc->sendq ? assoc->sendq->reported.load(std::memory_order_relaxed) : 0;
}

size_t rpc__cn_sendq_total(void) {
  RPC_MUTEX_LOCK(Qs().mutex);
  const size_t n = Qs().total;
  RPC_MUTEX_UNLOCK(Qs().mutex);
  return n;
}
