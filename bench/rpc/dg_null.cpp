// The null call over datagrams on loopback: the client stub of an
// operation without parameters, the request (an 80-byte header), the
// server's listener, a call thread and the server stub, the response (80
// bytes). At-most-once calls keep their activity from call to call, so the
// who-are-you callback comes only on a binding's first call; idempotent
// calls have none. From 1 and from 16 client threads, each with a binding
// of its own, against 16 call threads. Beside it in the same run, on the
// same number of threads: libtirpc's UDP null procedure (its server on one
// thread, as svc_run serves), each client thread with a socket of its own;
// a raw UDP ping-pong of the same 80 bytes each way from one responder
// thread, each client thread with a socket of its own: the floor a call
// cannot go below; the same ping-pong with every client thread sending
// through one shared socket, whose answers are sorted out to the threads
// waiting for them, as the runtime's client calls all go through the
// process's one datagram socket; the ping-pong against a responder that
// answers each request on a thread of a pool, as the runtime's server runs
// each call on a call thread; and both at once: the floor for a call of
// the runtime's shape.
// Time per call is the real time (from 16 threads the run's wall time
// over the calls of all of them, so each thread waits about 16 times as
// long for its own); calls per second the items.
#include <benchmark/benchmark.h>

#include <linux/futex.h>
#include <sys/syscall.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "bench/rpc/null_bench.h"

namespace {

using namespace nullbench;

constexpr size_t kHeaderBytes = 80;

void BM_DgNullCall(benchmark::State &state) {
  static unsigned port = start_server("ncadg_ip_udp", RPC_C_PROTOCOL_ID_NCADG);
  measure_null_calls(state, "ncadg_ip_udp", port);
}
BENCHMARK(BM_DgNullCall)->ArgName("idempotent")->Arg(0)->Arg(1)->Threads(1)->Threads(16)->UseRealTime();

#ifdef PONTAL_BENCH_TIRPC
void BM_TirpcUdpNull(benchmark::State &state) { measure_tirpc_null(state, SOCK_DGRAM); }
BENCHMARK(BM_TirpcUdpNull)->Threads(1)->Threads(16)->UseRealTime();
#endif

// The one UDP responder thread of the raw rows.
sockaddr_in raw_udp_responder() {
  static sockaddr_in server = udp_responder(kHeaderBytes);
  return server;
}

// Sends the 80-byte request to server from a socket of this thread's own
// and waits for the answer, once per iteration.
void ping_pong(benchmark::State &state, const sockaddr_in &server) {
  sockaddr_in mine;
  int fd = server.sin_port ? loopback_socket(SOCK_DGRAM, &mine) : -1;
  if (fd < 0) {
    state.SkipWithError("no responder");
    return;
  }
  // A lost datagram ends the wait instead of hanging the run.
  timeval wait = {2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  unsigned8 request[kHeaderBytes] = {4};
  unsigned8 answer[2048];
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    sendto(fd, request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&server), sizeof server);
    if (recv(fd, answer, sizeof answer, 0) != static_cast<ssize_t>(kHeaderBytes)) {
      state.SkipWithError("no answer");
      break;
    }
  }
  counted.report(state);
  close(fd);
  state.SetItemsProcessed(state.iterations());
}

void BM_RawUdpPingPong(benchmark::State &state) { ping_pong(state, raw_udp_responder()); }
BENCHMARK(BM_RawUdpPingPong)->Threads(1)->Threads(16)->UseRealTime();

// ---- Raw UDP through one shared client socket ----
//
// Every client thread of a run sends through one socket. Each request
// carries the sender's slot and sequence number in its bytes and the
// responder echoes them, so an answer finds its caller. One reader at a
// time reads the socket, in batches, puts each other caller's answer in its
// slot and wakes it (a futex). A caller that finds nobody reading reads
// itself, so a caller alone costs what the ping-pong does; when its own
// answer comes while others still wait, it hands the role to a reader
// thread, which reads on while anyone waits and then sleeps until the role
// is handed to it again. This was the fastest of the designs tried: the
// reading role passed among the callers alone (each reader hands it to a
// sleeping caller when its own answer comes) is a sixth slower from 16
// threads; a reader thread that always reads, as fast from 16 threads,
// costs a caller alone a context switch and two system calls more per call
// and takes about three times as long; a short spin before sleeping gained
// nothing from 1 thread and lost from 16.

constexpr unsigned kSlots = 64;
// The reader thread's slot: its word is how the role is handed to it.
constexpr unsigned kReaderSlot = kSlots - 1;
constexpr unsigned kBatch = 16;
constexpr long kWaitSeconds = 2;

// What a slot's word says.
enum : uint32_t {
  kWaiting,   // no answer yet, its owner not asleep
  kSleeping,  // no answer yet, its owner asleep on the word
  kAnswered,  // the answer is in the slot
  kReading,   // its owner has been handed the reading role
};

struct alignas(64) Slot {
  std::atomic<uint32_t> word{kWaiting};
  std::atomic<uint32_t> sequence{0};
  unsigned8 answer[kHeaderBytes];
};

struct SharedSocket {
  int fd = -1;
  sockaddr_in server{};
  Slot slots[kSlots];
  std::atomic<uint64_t> waiting{0};  // slots whose answer has not come
  std::atomic<bool> reading{false};  // someone holds the reading role
  std::atomic<bool> failed{false};   // a wait timed out: the run ends
};

long futex(std::atomic<uint32_t> *word, int op, uint32_t value, const timespec *timeout) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t *>(word), op, value, timeout, nullptr, 0);
}

void set_word(std::atomic<uint32_t> &word, uint32_t to) {
  if (word.exchange(to) == kSleeping) futex(&word, FUTEX_WAKE_PRIVATE, 1, nullptr);
}
void set_word(Slot &slot, uint32_t to) { set_word(slot.word, to); }

// Sleeps while the word says nothing came yet; false when the timeout
// passed first.
bool sleep_on(std::atomic<uint32_t> &word, const timespec *timeout) {
  uint32_t seen = kWaiting;
  if (!word.compare_exchange_strong(seen, kSleeping) && seen != kSleeping) return true;
  return !(futex(&word, FUTEX_WAIT_PRIVATE, kSleeping, timeout) < 0 && errno == ETIMEDOUT);
}
bool sleep_on(Slot &slot, const timespec *timeout) { return sleep_on(slot.word, timeout); }

void fail(SharedSocket &s) {
  s.failed = true;
  for (Slot &slot : s.slots) futex(&slot.word, FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr);
}

// One read of up to kBatch answers (waiting up to kWaitSeconds for the
// first): each answer of a waiting slot is put in it and its owner woken,
// except slot `mine`'s (kSlots for none), which sets *mine_came. False when
// the read failed.
bool read_answers(SharedSocket &s, unsigned mine, bool *mine_came) {
  unsigned8 buffers[kBatch][256];
  iovec iov[kBatch];
  sockaddr_in from[kBatch];
  mmsghdr msgs[kBatch] = {};
  for (unsigned i = 0; i < kBatch; ++i) {
    iov[i] = {buffers[i], sizeof buffers[i]};
    msgs[i].msg_hdr.msg_name = &from[i];
    msgs[i].msg_hdr.msg_namelen = sizeof from[i];
    msgs[i].msg_hdr.msg_iov = &iov[i];
    msgs[i].msg_hdr.msg_iovlen = 1;
  }
  int n = recvmmsg(s.fd, msgs, kBatch, MSG_WAITFORONE, nullptr);
  if (n < 0) return errno == EINTR;
  for (int i = 0; i < n; ++i) {
    if (msgs[i].msg_len != kHeaderBytes) continue;
    uint32_t slot_no, sequence;
    memcpy(&slot_no, buffers[i] + 4, 4);
    memcpy(&sequence, buffers[i] + 8, 4);
    if (slot_no >= kReaderSlot) continue;
    Slot &slot = s.slots[slot_no];
    if (slot.sequence.load(std::memory_order_acquire) != sequence) continue;  // a late answer
    memcpy(slot.answer, buffers[i], kHeaderBytes);
    s.waiting.fetch_and(~(uint64_t{1} << slot_no));
    if (slot_no == mine) {
      *mine_came = true;
    } else {
      set_word(slot, kAnswered);
    }
  }
  return true;
}

// Lets the reading role go; true when it had to be taken back because a
// caller started waiting meanwhile (it found the role held and sleeps).
bool let_role_go(SharedSocket &s) {
  s.reading = false;
  return s.waiting.load() && !s.reading.exchange(true);
}

// Reads as the one reader until slot `mine`'s answer comes, then hands the
// role to the reader thread if anyone still waits. The answer may have come
// before the role was taken: the reader before put it in the slot.
bool read_until_answered(SharedSocket &s, unsigned mine) {
  for (bool came = s.slots[mine].word.load(std::memory_order_acquire) == kAnswered; !came;) {
    if (!read_answers(s, mine, &came)) {
      s.reading = false;
      fail(s);
      return false;
    }
  }
  if (s.waiting.load() || let_role_go(s)) set_word(s.slots[kReaderSlot], kReading);
  return true;
}

// Waits for slot `mine`'s answer, reading for everyone when nobody else
// is; false when it did not come.
bool await_answer(SharedSocket &s, unsigned mine) {
  Slot &slot = s.slots[mine];
  timespec timeout = {kWaitSeconds, 0};
  for (;;) {
    uint32_t word = slot.word.load(std::memory_order_acquire);
    if (word == kAnswered) return true;
    if (s.failed) return false;
    if (!s.reading.load() && !s.reading.exchange(true)) return read_until_answered(s, mine);
    if (!sleep_on(slot, &timeout)) {
      fail(s);
      return false;
    }
  }
}

// The reader thread: sleeps until handed the role, reads while anyone
// waits, lets the role go.
void reader_thread(SharedSocket *s) {
  Slot &self = s->slots[kReaderSlot];
  for (;;) {
    while (self.word.load() != kReading) sleep_on(self, nullptr);
    // Nobody hands it the role again before it lets the role go.
    self.word = kWaiting;
    do {
      while (s->waiting.load()) {
        bool none = false;
        if (!read_answers(*s, kSlots, &none) && s->waiting.load()) fail(*s);
      }
    } while (let_role_go(*s));
  }
}

// A shared socket to server and its reader thread; null when there is no
// responder.
SharedSocket *shared_socket(const sockaddr_in &server) {
  auto *s = new SharedSocket;
  sockaddr_in mine;
  s->server = server;
  s->fd = s->server.sin_port ? loopback_socket(SOCK_DGRAM, &mine) : -1;
  if (s->fd < 0) return nullptr;
  timeval wait = {kWaitSeconds, 0};
  setsockopt(s->fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::thread(reader_thread, s).detach();
  return s;
}

// Calls through the shared socket s, once per iteration.
void shared_socket_calls(benchmark::State &state, SharedSocket *s) {
  auto mine = static_cast<unsigned>(state.thread_index());
  if (!s || mine >= kReaderSlot) {
    state.SkipWithError("no responder");
    return;
  }
  if (mine == 0) s->failed = false;
  Slot &slot = s->slots[mine];
  unsigned8 request[kHeaderBytes] = {4};
  memcpy(request + 4, &mine, 4);
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    uint32_t sequence = slot.sequence.load(std::memory_order_relaxed) + 1;
    memcpy(request + 8, &sequence, 4);
    slot.sequence.store(sequence, std::memory_order_release);
    slot.word = kWaiting;
    s->waiting.fetch_or(uint64_t{1} << mine);
    sendto(s->fd, request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&s->server), sizeof s->server);
    if (!await_answer(*s, mine)) {
      s->waiting.fetch_and(~(uint64_t{1} << mine));
      state.SkipWithError("no answer");
      break;
    }
  }
  counted.report(state);
  state.SetItemsProcessed(state.iterations());
}

void BM_RawUdpSharedSocket(benchmark::State &state) {
  static SharedSocket *s = shared_socket(raw_udp_responder());
  shared_socket_calls(state, s);
}
BENCHMARK(BM_RawUdpSharedSocket)->Threads(1)->Threads(16)->UseRealTime();

// ---- Raw UDP answered on call threads ----
//
// The ping-pong again, against a responder of the shape the runtime's
// server must have: each request is answered on a thread of a pool of 16,
// one request per idle thread (none waits while a thread is idle), and one
// thread at a time reads the socket. The thread that reads hands the
// reading to an idle thread, waking it, and answers the first request of
// its read itself; each further request of the read goes to another idle
// thread, woken for it; a request that finds no thread idle waits in a
// queue for the first thread to finish (with none idle to take the
// reading, the reader answers its first request and reads on). So every
// request costs the server one wake-up: the floor for a call handed to a
// call thread. (The runtime's call threads also read on after a call while
// others run, and run the next call they read themselves; this responder's
// do not.)

constexpr unsigned kPoolThreads = 16;

struct PoolRequest {
  unsigned8 bytes[kHeaderBytes];
  sockaddr_in from;
};

struct alignas(64) PoolThread {
  std::atomic<uint32_t> word{kWaiting};  // kAnswered once given work
  bool reads = false;             // the work given is the reading, else request
  PoolRequest request{};
};

struct CallThreadServer {
  int fd = -1;
  std::mutex lock;  // guards idle and queued
  std::vector<PoolThread *> idle;
  std::deque<PoolRequest> queued;
  PoolThread threads[kPoolThreads];
};

// Wakes a thread given work (its fields set under the server's lock).
void give(PoolThread *t) { set_word(t->word, kAnswered); }

void await_work(PoolThread *t) {
  while (t->word.load() != kAnswered) sleep_on(t->word, nullptr);
  t->word = kWaiting;
}

void answer(CallThreadServer *s, const PoolRequest &r) {
  sendto(s->fd, r.bytes, kHeaderBytes, 0, reinterpret_cast<const sockaddr *>(&r.from), sizeof r.from);
}

// Answers what waits in the queue, then goes idle (in one hold of the
// lock, so that no request is queued behind a thread going idle).
void serve_queue_then_idle(CallThreadServer *s, PoolThread *self) {
  for (;;) {
    std::unique_lock<std::mutex> hold(s->lock);
    if (s->queued.empty()) {
      s->idle.push_back(self);
      return;
    }
    PoolRequest r = s->queued.front();
    s->queued.pop_front();
    hold.unlock();
    answer(s, r);
  }
}

// Holds the reading until a read finds an idle thread to hand it to.
void read_requests(CallThreadServer *s) {
  constexpr unsigned kBatch = 16;
  PoolRequest got[kBatch];
  iovec iov[kBatch];
  mmsghdr msgs[kBatch];
  for (;;) {
    for (unsigned i = 0; i < kBatch; ++i) {
      iov[i] = {got[i].bytes, sizeof got[i].bytes};
      msgs[i] = {};
      msgs[i].msg_hdr.msg_name = &got[i].from;
      msgs[i].msg_hdr.msg_namelen = sizeof got[i].from;
      msgs[i].msg_hdr.msg_iov = &iov[i];
      msgs[i].msg_hdr.msg_iovlen = 1;
    }
    const int n = recvmmsg(s->fd, msgs, kBatch, MSG_WAITFORONE, nullptr);
    if (n <= 0) continue;
    PoolThread *reader = nullptr;
    PoolThread *woken[kBatch];
    int given = 0;
    {
      std::lock_guard<std::mutex> hold(s->lock);
      if (!s->idle.empty()) {
        reader = s->idle.back();
        s->idle.pop_back();
        reader->reads = true;
      }
      for (int i = 1; i < n; ++i) {
        if (s->idle.empty()) {
          s->queued.push_back(got[i]);
          continue;
        }
        PoolThread *t = s->idle.back();
        s->idle.pop_back();
        t->reads = false;
        t->request = got[i];
        woken[given++] = t;
      }
    }
    if (reader) give(reader);
    for (int i = 0; i < given; ++i) give(woken[i]);
    answer(s, got[0]);
    if (reader) return;
  }
}

void pool_thread(CallThreadServer *s, PoolThread *self) {
  for (;;) {
    await_work(self);
    if (self->reads)
      read_requests(s);
    else
      answer(s, self->request);
    serve_queue_then_idle(s, self);
  }
}

// The pool's responder, made once; its address.
sockaddr_in call_thread_responder() {
  static sockaddr_in made = [] {
    auto *s = new CallThreadServer;
    sockaddr_in addr;
    s->fd = loopback_socket(SOCK_DGRAM, &addr);
    if (s->fd < 0) return sockaddr_in{};
    // The first thread starts with the reading; the others idle.
    s->threads[0].reads = true;
    s->threads[0].word = kAnswered;
    for (unsigned i = 1; i < kPoolThreads; ++i) s->idle.push_back(&s->threads[i]);
    for (PoolThread &t : s->threads) std::thread(pool_thread, s, &t).detach();
    return addr;
  }();
  return made;
}

void BM_RawUdpCallThreads(benchmark::State &state) { ping_pong(state, call_thread_responder()); }
BENCHMARK(BM_RawUdpCallThreads)->Threads(1)->Threads(16)->UseRealTime();

// Both shapes at once, as the runtime's call has them: the shared client
// socket against the responder answering on call threads.
void BM_RawUdpSharedSocketCallThreads(benchmark::State &state) {
  static SharedSocket *s = shared_socket(call_thread_responder());
  shared_socket_calls(state, s);
}
BENCHMARK(BM_RawUdpSharedSocketCallThreads)->Threads(1)->Threads(16)->UseRealTime();

}  // namespace
