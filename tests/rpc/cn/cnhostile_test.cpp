// A connection server against hostile and careless peers: each row of the
// table is an attack from plain TCP sockets on a server of this runtime
// (its real listener, receivers and call threads, with short limits set),
// and after each one a normal client of this runtime must be answered
// while the server's resident memory, threads and descriptors stay within
// the bounds the limits give. The rows that need the runtime's own client
// on the other side (the empty last fragment, both ways) go through the
// capturing relay.
#include <arpa/inet.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cn_fixture.h"
#include "cn_relay.h"
#include "rpc/cn/cncall.h"
#include "rpc/cn/cnconn.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cngather.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsendq.h"
#include "rpc/comcall.h"
#include "rpc/comcthd.h"
#include "rpc/compeer.h"
#include "rpc/peerlimits.h"
#include "rpc/rpcclock.h"

#include "tests/sanitizers.h"
#if defined(PONTAL_TEST_ASAN)
#include <sanitizer/allocator_interface.h>
#endif

namespace {

using cntest::Bytes;
using Clock = std::chrono::steady_clock;

// ---- The server's interface ----
// 0: echo; 1: waits `slow_ms` (and while `managers_held`), then answers
// four bytes in a buffer of its own, releasing what a failed send left as a
// generated stub does;
// 2: answers with transmit and then block-until-free (its last fragment
// carries nothing); 3: waits `slow_ms` before it reads its request.
std::atomic<int> slow_ms{800};
std::atomic<bool> managers_held{false};
std::atomic<int> slow_runs{0};
std::atomic<unsigned32> slow_send_status{0};

void FreeBuffer(unsigned8 *b) { free(b); }

using cntest::ReceiveRest;

struct OneVec {
  rpc_iovector_t v = {};
  explicit OneVec(const Bytes &b) {
    auto *p = static_cast<unsigned8 *>(malloc(b.empty() ? 1 : b.size()));
    if (!b.empty()) memcpy(p, b.data(), b.size());
    v.num_elt = 1;
    v.elt[0].buff_dealloc = FreeBuffer;
    v.elt[0].buff_addr = v.elt[0].data_addr = p;
    v.elt[0].buff_len = v.elt[0].data_len = static_cast<unsigned32>(b.size());
  }
  // What a failed send left with the sender goes back to it.
  void ReleaseUnsent() {
    rpc_iovector_elt_t *e = &v.elt[0];
    if (e->buff_dealloc && e->buff_addr != RPC_C_IOVECTOR_ELT_RELEASED) rpc__iovector_elt_release(e);
  }
};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void EchoStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
              rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  if (*st != rpc_s_ok) return;
  OneVec v(req);
  rpc_comm_transmit(call, &v.v, st);
  if (*st != rpc_s_ok) v.ReleaseUnsent();
}

void SlowStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
              rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  Pause(slow_ms);
  while (managers_held) Pause(1);
  OneVec v({1, 2, 3, 4});
  rpc_comm_transmit(call, &v.v, st);
  slow_send_status = *st;
  if (*st != rpc_s_ok) v.ReleaseUnsent();
  slow_runs++;
}

void FlushStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  if (*st != rpc_s_ok) return;
  OneVec v(req);
  rpc_comm_transmit(call, &v.v, st);
  if (*st != rpc_s_ok) return v.ReleaseUnsent();
  rpc_comm_block_until_free(call, st);
}

void LateReaderStub(rpc_binding_handle_t h, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t p,
                    rpc_transfer_syntax_p_t x, rpc_mgr_epv_t m, unsigned32 *st) {
  Pause(slow_ms);
  EchoStub(h, call, elt, p, x, m, st);
}

// 4: answers 8 MiB, whatever its request.
constexpr size_t kBigAnswer = 8u << 20;
void BigAnswerStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                   rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  if (*st != rpc_s_ok) return;
  rpc_iovector_t v = {};
  v.num_elt = 1;
  v.elt[0].buff_dealloc = FreeBuffer;
  v.elt[0].buff_addr = v.elt[0].data_addr = static_cast<unsigned8 *>(calloc(1, kBigAnswer));
  v.elt[0].buff_len = v.elt[0].data_len = kBigAnswer;
  rpc_comm_transmit(call, &v, st);
  if (*st != rpc_s_ok && v.elt[0].buff_addr != RPC_C_IOVECTOR_ELT_RELEASED) rpc__iovector_elt_release(&v.elt[0]);
}

// 5: waits `slow_ms` (and while `managers_held`), then answers as 4 does.
std::atomic<int> slow_big_runs{0};
void SlowBigAnswerStub(rpc_binding_handle_t h, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t p,
                       rpc_transfer_syntax_p_t x, rpc_mgr_epv_t m, unsigned32 *st) {
  Pause(slow_ms);
  while (managers_held) Pause(1);
  BigAnswerStub(h, call, elt, p, x, m, st);
  slow_big_runs++;
}

rpc_v2_server_stub_proc_t stubs[] = {EchoStub, SlowStub, FlushStub, LateReaderStub, BigAnswerStub, SlowBigAnswerStub};
rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
pointer_t mgr[6] = {};
rpc_if_rep_t hostile_if = {1, 6, 0x00000001,
                           {0x3c61f0a2, 0x77d4, 0x4b0e, 0x8e, 0x15, {0x10, 0x21, 0x32, 0x43, 0x54, 0x65}},
                           2, {0, nullptr}, {1, &ndr}, reinterpret_cast<pointer_t>(stubs), mgr};

// ---- Packets as a peer writes them ----
using cntest::Put16;
using cntest::Put32;
using cntest::Request;
using cntest::U16;

Bytes BindPdu() { return cntest::BindPdu(hostile_if.id, ndr.id); }

// A bind naming the server's association group `group`, as a client's
// further connection of the group binds.
Bytes BindNaming(unsigned32 group) {
  Bytes b = BindPdu();
  for (unsigned i = 0; i < 4; i++) b[20 + i] = static_cast<unsigned8>(group >> (8 * i));
  return b;
}

// The bind of call `call_id`, its header's integers big-endian when asked
// (as a big-endian peer's; the body, which a server refusing the bind does
// not read, stays as it is).
Bytes BindOfCall(unsigned32 call_id, bool big_endian = false) {
  Bytes b = BindPdu();
  for (int i = 0; i < 4; i++) b[12 + i] = static_cast<unsigned8>(call_id >> (8 * i));
  if (big_endian) {
    b[4] = 0x00;
    std::swap(b[8], b[9]);
    std::reverse(b.begin() + 12, b.begin() + 16);
  }
  return b;
}

Bytes Orphaned(unsigned32 id) {
  Bytes f = {5, 0, 19, 3, 0x10, 0, 0, 0, 16, 0, 0, 0};
  Put32(f, id);
  return f;
}

bool ReadPdu(int fd, Bytes *pdu) {
  Bytes head(10);
  if (!fakeprot::read_all(fd, head.data(), 10)) return false;
  Bytes rest(U16(head, 8) - 10);
  if (!fakeprot::read_all(fd, rest.data(), rest.size())) return false;
  *pdu = head;
  pdu->insert(pdu->end(), rest.begin(), rest.end());
  return true;
}

// ---- What the server holds ----
struct Held {
  long rss_kb = 0;
  long threads = 0;
  long fds = 0;
};

// What the server holds now. Under AddressSanitizer the blocks freed
// lately wait in its quarantine, resident: they are let go first, so that
// the resident memory counts what is live.
Held Measure() {
#if defined(PONTAL_TEST_ASAN)
  __sanitizer_purge_allocator();
#endif
  Held h;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) h.rss_kb = atol(line.c_str() + 6);
    if (line.rfind("Threads:", 0) == 0) h.threads = atol(line.c_str() + 8);
  }
  if (DIR *d = opendir("/proc/self/fd")) {
    while (readdir(d)) h.fds++;
    closedir(d);
  }
  return h;
}

std::string Text(const Held &h) {
  return std::to_string(h.rss_kb / 1024) + " MiB, " + std::to_string(h.threads) + " threads, " +
         std::to_string(h.fds) + " descriptors";
}

constexpr unsigned32 kIdleMs = 400;
constexpr unsigned32 kBindMs = 400;
constexpr unsigned32 kMaxConnections = 8;
constexpr unsigned32 kQueueBytes = 64 * 1024;
// The time a request may take to arrive whole, for the rows that trickle
// one (the others keep the default).
constexpr unsigned32 kRequestMs = 3000;

class CnHostile : public cntest::CnServer {
 protected:
  rpc_binding_handle_t binding = nullptr;
  std::vector<int> peers;
  Held base;
  // The normal client's own connection, which it keeps.
  static inline unsigned32 base_connections = 0;
  // The server's limit: kMaxConnections beside the connections that
  // earlier tests in the process left open (their clients keep them),
  // which count against it too.
  static inline unsigned32 limit = kMaxConnections;

  void SetUp() override {
    rpc_g_cn_idle_timeout_ms = kIdleMs;
    rpc_g_cn_bind_timeout_ms = kBindMs;
    rpc_g_cn_max_server_connections = kMaxConnections;
    rpc_g_cn_max_queued_bytes = kQueueBytes;
    cntest::CnServer::SetUp();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    limit = kMaxConnections + rpc_g_cn_server_connections;
    rpc_g_cn_max_server_connections = limit;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    unsigned32 st;
    rpc_server_register_if(&hostile_if, nullptr, nullptr, &st);
    ASSERT_EQ(st, rpc_s_ok);
    BindTo(port);
    // A first call makes the client's own threads and blocks, so that
    // what the attacks add is measured alone.
    ASSERT_TRUE(Answered());
    base = Measure();
    base_connections = ServerConnections();
  }

  void TearDown() override {
    for (int fd : peers) close(fd);
    unsigned32 st;
    if (binding) rpc_binding_free(&binding, &st);
    rpc_server_unregister_if(&hostile_if, nullptr, &st);
    cntest::CnServer::TearDown();
    // Receivers of connections just closed may still read the settings:
    // they change under the global mutex, as the runtime reads them.
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_g_cn_idle_timeout_ms = 60000;
    rpc_g_cn_request_timeout_ms = 60000;
    rpc_g_cn_answer_timeout_ms = 60000;
    rpc_g_cn_bind_timeout_ms = 30000;
    rpc_g_cn_max_server_connections = 512;
    rpc_g_cn_max_queued_bytes = 256 * 1024;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }

  void BindTo(unsigned to) { cntest::BindTcp(&binding, to); }

  // One call of the runtime's own client (on `on`, else the test's
  // binding): `first` sent by transmit (when not empty), then `rest` by
  // transceive; the whole reply.
  unsigned32 Call(unsigned op, const Bytes &first, const Bytes &rest, Bytes *reply,
                  rpc_binding_handle_t on = nullptr) {
    rpc_call_handle_t call = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    unsigned32 st;
    rpc_comm_start_call(on ? on : binding, 0, &hostile_if, op, &call, &syntax, &st);
    if (st != rpc_s_ok) return st;
    if (!first.empty()) {
      OneVec v(first);
      rpc_comm_transmit(call, &v.v, &st);
    }
    rpc_iovector_elt_t elt = {};
    unsigned8 drep[4];
    if (st == rpc_s_ok) {
      rpc_iovector_t none = {};
      OneVec v(rest);
      if (rest.empty()) v.ReleaseUnsent();
      rpc_comm_transceive(call, rest.empty() ? &none : &v.v, &elt, reinterpret_cast<rpc_drep_p_t>(drep), &st);
    }
    if (st == rpc_s_ok) st = ReceiveRest(call, &elt, reply);
    unsigned32 end_st;
    rpc_comm_end_call(&call, &end_st);
    return st;
  }

  // A normal client is answered (its echo comes back whole).
  bool Answered() {
    Bytes req(5000), reply;
    for (size_t i = 0; i < req.size(); i++) req[i] = static_cast<unsigned8>(i * 7);
    unsigned32 st = Call(0, {}, req, &reply);
    EXPECT_EQ(st, rpc_s_ok);
    return st == rpc_s_ok && reply == req;
  }

  int Peer() {
    int fd = Connect();
    peers.push_back(fd);
    return fd;
  }

  // A peer bound and answered.
  int BoundPeer() {
    int fd = Peer();
    EXPECT_TRUE(Send(fd, BindPdu()));
    Bytes ack;
    bool answered = ReadPdu(fd, &ack);
    EXPECT_TRUE(answered);
    if (answered) {
      EXPECT_EQ(ack[2], RPC_C_CN_PKT_BIND_ACK);
    }
    return fd;
  }

  static unsigned32 ServerConnections() {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    unsigned32 n = rpc_g_cn_server_connections;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return n;
  }

  // Whether the server closed fd within ms milliseconds (a peer's view:
  // end of file or a reset; whatever else comes is read and dropped).
  static bool ClosedWithin(int fd, int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    char buf[4096];
    while (Clock::now() < until) {
      pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
    }
    return false;
  }

  // An attack of a table: after each one, with its peers closed, a normal
  // client must be answered and the server's hold stay within bounds.
  struct Row {
    const char *name;
    std::function<void()> attack;
  };
  template <size_t N>
  void RunAttacks(const Row (&rows)[N]) {
    for (const Row &row : rows) {
      SCOPED_TRACE(row.name);
      row.attack();
      EXPECT_TRUE(Answered()) << row.name;
      ExpectBounded(Measure(), row.name);
      for (int fd : peers) close(fd);
      peers.clear();
      EXPECT_TRUE(eventually([] { return ServerConnections() == base_connections; })) << row.name;
    }
  }

  // The server's hold within the bounds the limits give: a receiver
  // thread and a descriptor per connection (the pool of kept blocks and
  // the client's own), one per connection waiting for a place and one per
  // connection refused whose bind is awaited, and memory well short of
  // what the attacks offer.
  void ExpectBounded(const Held &now, const std::string &when) {
    EXPECT_LE(now.threads, base.threads + 16 + static_cast<long>(kMaxConnections)) << when << ": " << Text(now);
    EXPECT_LE(now.fds, base.fds +
                           static_cast<long>(peers.size() + kMaxConnections + RPC_C_CN_MAX_WAITING +
                                             RPC_C_CN_MAX_REFUSING) +
                           8)
        << when << ": " << Text(now);
    EXPECT_LE(now.rss_kb, base.rss_kb + 48 * 1024) << when << ": " << Text(now);
  }
};

// Bytes written to fd until the server stops taking them for `quiet_ms`
// (or `limit` bytes went): what the server let queue.
size_t WriteUntilHeldBack(int fd, const Bytes &unit, size_t limit, int quiet_ms) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  size_t sent = 0, at = 0;
  while (sent < limit) {
    ssize_t n = send(fd, unit.data() + at, unit.size() - at, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      at = (at + static_cast<size_t>(n)) % unit.size();
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    pollfd p = {fd, POLLOUT, 0};
    if (poll(&p, 1, quiet_ms) <= 0) break;
  }
  return sent;
}

TEST_F(CnHostile, EveryAttackEndsOnlyItsOwnConnectionsAndTheServerServesOn) {
  const Row rows[] = {
      {"an orphaned notice while the call's manager runs, the stub then sending",
       [&] {
         slow_ms = 300;
         int before = slow_runs;
         int fd = BoundPeer();
         ASSERT_TRUE(Send(fd, Request(5, 3, 1, {})));
         Pause(100);
         ASSERT_TRUE(Send(fd, Orphaned(5)));
         ASSERT_TRUE(eventually([&] { return slow_runs > before; }));
         EXPECT_EQ(slow_send_status.load(), rpc_s_call_orphaned);
       }},
      {"request fragments that stop halfway, on more connections than call threads",
       [&] {
         std::vector<int> fds;
         for (int i = 0; i < 3; i++) {
           int fd = BoundPeer();
           EXPECT_TRUE(Send(fd, Request(1, 1, 0, Bytes(100, 9), 200)));
           fds.push_back(fd);
         }
         auto start = Clock::now();
         for (int fd : fds) EXPECT_TRUE(ClosedWithin(fd, kIdleMs * 10));
         EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kIdleMs / 2));
       }},
      {"request fragments trickled within the idle limit, on more connections than call threads",
       [&] {
         // Each connection sends a first request fragment, then another
         // of 8 bytes every 150 ms, never the last and never silent for
         // the idle limit: calls waiting for their requests hold only
         // their share of the threads, so the normal client is served at
         // once, and each request must be whole within its limit.
         RPC_MUTEX_LOCK(rpc_g_global_mutex);
         rpc_g_cn_request_timeout_ms = kRequestMs;
         RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
         std::vector<int> fds;
         for (int i = 0; i < 4; i++) {
           int fd = BoundPeer();
           EXPECT_TRUE(Send(fd, Request(1, 1, 0, Bytes(8, 9), 1000)));
           fds.push_back(fd);
         }
         const auto start = Clock::now();
         std::atomic<bool> stop{false};
         std::thread trickle([&] {
           // At most 10 s: a server that never cuts them is seen to.
           while (!stop && Clock::now() - start < std::chrono::seconds(10)) {
             for (int fd : fds) (void)Send(fd, Request(1, 0, 0, Bytes(8, 9), 1000));
             Pause(150);
           }
         });
         EXPECT_TRUE(Answered());
         const auto answered = Clock::now() - start;
         EXPECT_LT(answered, std::chrono::milliseconds(kRequestMs)) << "served only once the trickles were cut";
         ExpectBounded(Measure(), "while the requests trickle");
         for (int fd : fds) EXPECT_TRUE(ClosedWithin(fd, static_cast<int>(kRequestMs) * 3));
         const auto cut = Clock::now() - start;
         stop = true;
         trickle.join();
         printf("[ trickle ] normal call answered after %lld ms, the 4 trickling connections cut after %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(answered).count()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(cut).count()));
         EXPECT_GE(cut, std::chrono::milliseconds(kRequestMs - kIdleMs));
         // Cut for their pace while they still trickle, not for their
         // silence once the trickle stops.
         EXPECT_LT(cut, std::chrono::seconds(10)) << "cut only once the trickle stopped";
         RPC_MUTEX_LOCK(rpc_g_global_mutex);
         rpc_g_cn_request_timeout_ms = 60000;
         RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
       }},
      {"request fragments far faster than the call takes them",
       [&] {
         slow_ms = 1500;
         int fd = BoundPeer();
         Bytes data(4072, 0x5a);
         Bytes unit = Request(1, 0, 3, data, 1u << 30);
         ASSERT_TRUE(Send(fd, Request(1, 1, 3, data, 1u << 30)));
         Held during_before = Measure();
         size_t sent = WriteUntilHeldBack(fd, unit, 200u << 20, 300);
         Held during = Measure();
         printf("[ queue ] %zu bytes taken before the server held back; %s -> %s\n", sent,
                Text(during_before).c_str(), Text(during).c_str());
         // What TCP buffers on both sides, and the call's share: far
         // short of what was offered.
         EXPECT_LT(sent, 32u << 20);
         EXPECT_LE(during.rss_kb, during_before.rss_kb + 40 * 1024);
         close(fd);
         peers.pop_back();
       }},
      {"request fragments of one byte far faster than the call takes them",
       [&] {
         // Each fragment takes a buffer of the server's fragment size:
         // counted by its bytes, the queue would hold thousands of them
         // (tens of MiB) before the server held back. The call sleeps
         // long enough that a loaded machine still fills the queue first.
         slow_ms = 4000;
         int fd = BoundPeer();
         ASSERT_TRUE(Send(fd, Request(1, 1, 3, Bytes(4072, 0x5a), 1u << 30)));
         Held during_before = Measure();
         size_t sent = WriteUntilHeldBack(fd, Request(1, 0, 3, Bytes(1, 0x5a), 1u << 30), 16u << 20, 300);
         Held during = Measure();
         printf("[ queue ] %zu bytes of one-byte fragments taken before the server held back; %s -> %s\n", sent,
                Text(during_before).c_str(), Text(during).c_str());
         EXPECT_LE(during.rss_kb, during_before.rss_kb + 4 * 1024);
         // Reset, not closed: the megabytes of one-byte fragments the
         // sockets still hold would otherwise be read one by one before the
         // server saw the end, which under a sanitizer on a loaded machine
         // outlasts the row's wait.
         linger reset = {1, 0};
         setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
         close(fd);
         peers.pop_back();
         // The late reader wakes to a closed connection: let it end first.
         Pause(slow_ms + 500);
       }},
      {"a middle request fragment without data, the stub answering before the last fragment",
       [&] {
         // The empty fragment ends the stub's data, so the echo answers
         // while the call still expects fragments: the call fails and its
         // connection ends, the process lives on.
         int fd = BoundPeer();
         ASSERT_TRUE(Send(fd, Request(9, 1, 0, Bytes(10, 7))));
         ASSERT_TRUE(Send(fd, Request(9, 0, 0, {})));
         EXPECT_TRUE(ClosedWithin(fd, 5000));
       }},
      {"connections past the limit, none of them binding",
       [&] {
         Held before = Measure();
         std::vector<int> fds;
         constexpr int kFlood = 48;
         for (int i = 0; i < kFlood; i++) fds.push_back(Peer());
         Pause(100);
         Held during = Measure();
         EXPECT_LE(ServerConnections(), limit);
         // Beyond the limit, the host's share of the places for waiting
         // wait for a place, and its share of the refused ones whose binds
         // are awaited await them; the rest are closed at once.
         RPC_MUTEX_LOCK(rpc_g_global_mutex);
         EXPECT_LE(rpc__cn_network_waiting(), RPC_C_CN_MAX_WAITING / 4);
         EXPECT_LE(rpc__cn_network_refusing(), RPC_C_CN_MAX_REFUSING / 4);
         RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
         int closed_at_once = 0;
         for (int fd : fds) closed_at_once += ClosedWithin(fd, 20) ? 1 : 0;
         EXPECT_GE(closed_at_once,
                   kFlood - static_cast<int>(kMaxConnections + RPC_C_CN_MAX_WAITING / 4 + RPC_C_CN_MAX_REFUSING / 4));
         for (int fd : fds) EXPECT_TRUE(ClosedWithin(fd, kBindMs * 10));
         // Their receivers end as the machine lets them: a minute only ends
         // a hang.
         EXPECT_TRUE(eventually([] { return ServerConnections() == base_connections; }, 60000));
         Held after = Measure();
         printf("[ flood ] %d connections, limit %u: before %s; during %s; after %s\n", kFlood, kMaxConnections,
                Text(before).c_str(), Text(during).c_str(), Text(after).c_str());
         ExpectBounded(during, "during");
       }},
      {"a bind a byte at a time",
       [&] {
         int fd = Peer();
         Bytes bind = BindPdu();
         auto start = Clock::now();
         bool closed = false;
         for (size_t i = 0; i < bind.size() && !closed; i++) {
           if (!Send(fd, Bytes(1, bind[i]))) break;
           closed = ClosedWithin(fd, 50);
         }
         EXPECT_TRUE(closed || ClosedWithin(fd, kBindMs * 10));
         EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kBindMs * 10));
       }},
      {"a connection that never binds",
       [&] {
         int fd = Peer();
         auto start = Clock::now();
         EXPECT_TRUE(ClosedWithin(fd, kBindMs * 10));
         EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kBindMs / 2));
       }},
      {"a request fragment a byte at a time",
       [&] {
         int fd = BoundPeer();
         Bytes req = Request(1, 3, 0, Bytes(400, 3));
         bool closed = false;
         for (size_t i = 0; i < req.size() && !closed; i++) {
           if (!Send(fd, Bytes(1, req[i]))) break;
           closed = ClosedWithin(fd, 40);
         }
         EXPECT_TRUE(closed || ClosedWithin(fd, kIdleMs * 10));
       }},
      {"a second call while the first one's manager runs",
       [&] {
         slow_ms = 2000;
         int before = slow_runs;
         int fd = BoundPeer();
         ASSERT_TRUE(Send(fd, Request(1, 3, 1, {})));
         Pause(100);
         ASSERT_TRUE(Send(fd, Request(2, 3, 0, Bytes(8, 1))));
         // The association ends at once and orphans the running call.
         EXPECT_TRUE(ClosedWithin(fd, 1000));
         ASSERT_TRUE(eventually([&] { return slow_runs > before; }));
       }},
      {"a peer that sends calls and never reads their answers",
       [&] {
         int fd = BoundPeer();
         int rcv = 4096;
         setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
         Bytes data(4072, 0x11);
         for (unsigned32 id = 1; id < 4000; id++)
           if (WriteUntilHeldBack(fd, Request(id, 3, 0, data), 4096, 50) < 4096) break;
         EXPECT_TRUE(eventually([] { return ServerConnections() == base_connections; }, static_cast<int>(kIdleMs) * 10));
       }},
      {"a peer that never reads, answered by the receiver itself (refused calls)",
       [&] {
         // The refusals are small: the receiver keeps reading while they
         // fill the peer's buffers, and the server serves on.
         int fd = BoundPeer();
         int rcv = 4096;
         setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
         Bytes data(4072, 0x22);
         for (unsigned32 id = 1; id < 4000; id++)
           if (WriteUntilHeldBack(fd, Request(id, 3, 0, data, 0, 7), 4096, 50) < 4096) break;
       }},
  };
  RunAttacks(rows);
}

// A connection the server ends for what its peer sent while a call's
// thread still writes the call's answer to it: the rest of the answer goes
// nowhere, and not to a connection the server accepts next, which may be
// given the same socket number.
TEST_F(CnHostile, AConnectionEndedWhileAnAnswerIsWrittenTakesTheRestOfItAlong) {
  // Calls sent one after another, their answers never read: a call's
  // thread waits to write its answer while the next request ends the
  // association (not every round: the request may come between writes).
  for (int round = 0; round < 4; round++) {
    SCOPED_TRACE(round);
    int fd = BoundPeer();
    int rcv = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
    const Bytes data(4072, 0x33);
    for (unsigned32 id = 1; id < 4000; id++)
      if (WriteUntilHeldBack(fd, Request(id, 3, 0, data), 4096, 50) < 4096) break;
    // Once the connection is counted out, descriptors made here take the
    // lowest numbers free, the one the server let go among them: none of
    // them is written to.
    ASSERT_TRUE(eventually([] { return ServerConnections() == base_connections; }, 10000));
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < 32; i++) {
      int sv[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
      pairs.emplace_back(sv[0], sv[1]);
    }
    Pause(static_cast<int>(kIdleMs) * 2);
    size_t stray = 0;
    for (auto [mine, other] : pairs) {
      char buf[4096];
      for (ssize_t n; (n = recv(other, buf, sizeof buf, MSG_DONTWAIT)) > 0;) stray += static_cast<size_t>(n);
      close(mine);
      close(other);
    }
    EXPECT_EQ(stray, 0u);
    close(fd);
    peers.clear();
  }
  EXPECT_TRUE(Answered());
}

// A thread for a new connection that cannot be made, and accept failing
// for want of descriptors, lose only the connection concerned.
TEST_F(CnHostile, ALackOfThreadsOrDescriptorsLosesOnlyTheNewConnection) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_max_server_connections = 64;
  rpc_g_cn_bind_timeout_ms = 30000;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  // Receivers made from now on cannot get their stacks (larger than the
  // address space left to the process): once the kept blocks are in use,
  // each further connection is closed at once.
  long vm_kb = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) vm_kb = atol(line.c_str() + 7);
  rlimit saved_as;
  getrlimit(RLIMIT_AS, &saved_as);
  rlimit tight_as = saved_as;
  tight_as.rlim_cur = static_cast<rlim_t>(vm_kb + 512 * 1024) * 1024;
  // The listener reads the attributes under the global mutex as it makes
  // a receiver: they change under it too.
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  dce_pthread_attr_t saved = rpc_g_default_pthread_attr;
  dce_pthread_attr_create(&rpc_g_default_pthread_attr);
  dce_pthread_attr_setstacksize(&rpc_g_default_pthread_attr, 1536L << 20);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight_as), 0);
  bool refused = false;
  for (int i = 0; i < 40 && !refused; i++) refused = ClosedWithin(Peer(), 50);
  setrlimit(RLIMIT_AS, &saved_as);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_default_pthread_attr = saved;
  rpc_g_cn_bind_timeout_ms = kBindMs;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_TRUE(refused);
  for (int fd : peers) close(fd);
  peers.clear();
  EXPECT_TRUE(eventually([] { return ServerConnections() == base_connections; }));
  EXPECT_TRUE(Answered());

  // No descriptor left: the listener sheds the connection and does not
  // spin on a socket that stays readable.
  std::vector<int> socks;
  for (int i = 0; i < 4; i++) socks.push_back(socket(AF_INET, SOCK_STREAM, 0));
  rlimit saved_limit;
  getrlimit(RLIMIT_NOFILE, &saved_limit);
  int highest = 0;
  for (int fd = 0; fd < 65536; fd++)
    if (fcntl(fd, F_GETFD) >= 0) highest = fd;
  rlimit tight = saved_limit;
  tight.rlim_cur = static_cast<rlim_t>(highest + 1);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  rusage start_use;
  getrusage(RUSAGE_SELF, &start_use);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int fd : socks) connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
  int shed = 0;
  for (int fd : socks) shed += ClosedWithin(fd, 1500) ? 1 : 0;
  rusage end_use;
  getrusage(RUSAGE_SELF, &end_use);
  setrlimit(RLIMIT_NOFILE, &saved_limit);
  auto cpu_ms = [](const rusage &u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000L + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
  };
  EXPECT_GE(shed, 1);
  // A listener spinning on the readable socket would burn the whole wait.
  EXPECT_LT(cpu_ms(end_use) - cpu_ms(start_use), 1500L);
  for (int fd : socks) close(fd);
  EXPECT_TRUE(Answered());
}

// ---- One host's slowness costs that host alone ----

// The attacker's host: its sockets are bound to this address, the normal
// client's come from 127.0.0.1.
constexpr const char *kAttackerHost = "127.0.0.2";
// The limits that would end the attacks' connections: far beyond what the
// normal client's calls may take, so that a client served only once an
// attack is cut shows.
constexpr unsigned32 kAttackMs = 20000;
// How long a row waits for the normal client's calls beside an attack whose
// limits it has put beyond reach: a bound that only ends a hang (the calls
// take about a stall window, 2 s, stretched several times on a loaded
// machine under a sanitizer), short of the 100 s in which the attack's
// slow readers would free their threads by taking their answers whole.
constexpr int kServedMs = 60000;

// The packet with which a server asks an idle client to shut down.
const Bytes kShutdownPdu = {5, 0, RPC_C_CN_PKT_SHUTDOWN, 0, 0x10, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};

// A server of eight call threads (a quarter of them, two, for the calls
// waiting on one host; half, four, for all such calls) with the default
// receive queue, under attacks from another host than its normal client's.
class CnHostilePeers : public CnHostile {
 protected:
  static constexpr unsigned kThreads = 8;
  // A connection limit no test here reaches.
  static constexpr unsigned32 kNeverMs = 600000;
  CnHostilePeers() { call_threads = kThreads; }

  void SetUp() override {
    CnHostile::SetUp();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_g_cn_max_queued_bytes = 256 * 1024;
    rpc_g_cn_idle_timeout_ms = kAttackMs;
    rpc_g_cn_request_timeout_ms = kAttackMs;
    rpc_g_cn_max_server_connections = limit + 128;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }

  // n connections from the attacker's host, each bound and answered (the
  // binds all sent before any answer is read); spread over `hosts`
  // addresses from there, the i-th on the (i mod hosts)-th.
  std::vector<int> AttackerPeers(unsigned n, unsigned hosts = 1) {
    std::vector<int> fds;
    for (unsigned i = 0; i < n; i++) {
      int fd = ConnectFrom(i % hosts);
      fds.push_back(fd);
      EXPECT_TRUE(Send(fd, BindPdu()));
    }
    for (int fd : fds) {
      Bytes ack;
      EXPECT_TRUE(ReadPdu(fd, &ack));
    }
    return fds;
  }

  // The address `offset` hosts after the attacker's.
  static in_addr AttackerHost(unsigned offset) {
    in_addr a = {};
    inet_pton(AF_INET, kAttackerHost, &a);
    a.s_addr = htonl(ntohl(a.s_addr) + offset);
    return a;
  }

  // A connection to the server from the attacker's host `offset` (kept in
  // peers, closed at the test's end), its receive buffer `rcvbuf` bytes
  // from the start when not 0.
  int ConnectFrom(unsigned offset, int rcvbuf = 0) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (rcvbuf) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    sockaddr_in from = {};
    from.sin_family = AF_INET;
    from.sin_addr = AttackerHost(offset);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from), 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    peers.push_back(fd);
    return fd;
  }

  // What the server counts on the attacker's host `offset` now.
  static unsigned32 AttackerCount(rpc_peer_kind_t kind, unsigned offset = 0) {
    return HostCount(AttackerHost(offset), kind);
  }
  static unsigned32 HostCount(in_addr address, rpc_peer_kind_t kind) {
    const rpc_addr_t a = HostAddress(address);
    rpc_peer_p_t host = rpc__peer_find(&a);
    const unsigned32 n = rpc__peer_count(host, kind);
    rpc__peer_release(&host);
    return n;
  }
  // Whether the server's host table has an entry for the address: finding
  // one makes it when there is none, which the number of entries shows
  // (while nothing else makes entries).
  static bool HostKnown(in_addr address) {
    const rpc_addr_t a = HostAddress(address);
    const unsigned32 before = rpc__peer_entries();
    rpc_peer_p_t host = rpc__peer_find(&a);
    const bool known = rpc__peer_entries() == before;
    rpc__peer_release(&host);
    return known;
  }
  static rpc_addr_t HostAddress(in_addr address) {
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr = address;
    rpc_addr_t a = {};
    a.len = sizeof sin;
    memcpy(&a.sa, &sin, sizeof a.sa);
    return a;
  }

  // The server's open bound connections, each passed to `visit` (under
  // the global mutex).
  static void EachConnection(const std::function<void(rpc_cn_assoc_p_t)> &visit) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    const rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
    for (unsigned32 i = 0; i < tbl.grp_count; i++) {
      rpc_cn_assoc_grp_p_t grp = tbl.assoc_grp_vector[i];
      if (!(grp->flags & RPC_C_CN_ASSOC_GRP_SERVER)) continue;
      for (auto *a = static_cast<rpc_cn_assoc_p_t>(grp->assocs.first); a;
           a = static_cast<rpc_cn_assoc_p_t>(a->link.next))
        if (a->conn_state == RPC_C_CN_OPEN) visit(a);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
  // How many of them are in a state.
  static unsigned Connections(const std::function<bool(rpc_cn_assoc_p_t)> &in_state) {
    unsigned n = 0;
    EachConnection([&](rpc_cn_assoc_p_t a) { n += in_state(a) ? 1 : 0; });
    return n;
  }
  static bool Gathered(rpc_cn_assoc_p_t a) { return a->call && (a->call->progress_flags & RPC_C_CALL_GATHERING); }

  // Still open, as its peer sees it.
  static bool Open(int fd) {
    char c;
    return recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  // Not cut, as its peer sees it: open, perhaps asked to shut down. A
  // connection held back before its call was made carries no call, and the
  // server's reclaimer asks such a connection to shut down once it saw
  // nothing of it for a whole pass (ten seconds at the default): a request
  // the client may answer once its calls are done, not a cut, which a row
  // slowed down on a busy machine may outlast.
  static bool NotCut(int fd) {
    Bytes pdu(kShutdownPdu.size());
    for (;;) {
      const ssize_t n = recv(fd, pdu.data(), pdu.size(), MSG_DONTWAIT | MSG_PEEK);
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      if (n != static_cast<ssize_t>(pdu.size()) || pdu != kShutdownPdu) return false;
      if (recv(fd, pdu.data(), pdu.size(), MSG_DONTWAIT) != n) return false;
    }
  }

  // The normal client's calls: one packet, 200 KB and 2 MB, each echoed
  // whole; true when all were.
  bool NormalCallsAnswered() {
    for (size_t size : {size_t{100}, size_t{200} * 1024, size_t{2} << 20}) {
      Bytes req(size), reply;
      for (size_t i = 0; i < size; i++) req[i] = static_cast<unsigned8>(i * 7 + size);
      const unsigned32 st = Call(0, {}, req, &reply);
      EXPECT_EQ(st, rpc_s_ok) << size << " bytes";
      if (st != rpc_s_ok || reply != req) return false;
    }
    return true;
  }
};

TEST_F(CnHostilePeers, AnotherHostsTricklesAndUnreadAnswersLeaveTheNormalClientServedAtOnce) {
  struct Row {
    const char *name;
    // Sets the attack up; what it returns stops it (its connections stay
    // open until the row ends).
    std::function<std::function<void()>()> attack;
  };
  // Connections each sending a first request fragment, then 8 bytes every
  // 100 ms (each within the idle limit, the request never whole).
  auto trickles = [&](unsigned n) {
    return [this, n]() -> std::function<void()> {
      const std::vector<int> fds = AttackerPeers(n);
      for (int fd : fds) EXPECT_TRUE(Send(fd, Request(1, 1, 0, Bytes(8, 9), 1u << 20)));
      auto stop = std::make_shared<std::atomic<bool>>(false);
      auto thread = std::make_shared<std::thread>([fds, stop] {
        const Bytes more = Request(1, 0, 0, Bytes(8, 9), 1u << 20);
        while (!*stop) {
          for (int fd : fds) (void)send(fd, more.data(), more.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
          Pause(100);
        }
      });
      // The requests arriving count on their host up to its limit, the rest
      // are not read on; none holds a call thread.
      const unsigned32 counted = std::min<unsigned32>(n, rpc_g_peer_max_arriving);
      EXPECT_TRUE(eventually([&] { return AttackerCount(rpc_e_peer_arriving) == counted; }));
      EXPECT_EQ(rpc__cthread_idle_count(), kThreads);
      return [stop, thread, fds] {
        *stop = true;
        thread->join();
        for (int fd : fds) EXPECT_TRUE(NotCut(fd)) << "a trickle was cut before the normal client was served";
      };
    };
  };
  // Connections from `hosts` addresses each asking for an 8 MiB answer,
  // half of them reading it slowly, half not at all (from two hosts, the
  // one's all read slowly, the other's none). The first calls take every
  // thread, all running before any waits on its client: three quarters of
  // them answer clients reading slowly, which keep their threads (their
  // host so holds more than its share), the rest clients reading nothing,
  // which stall. The further calls wait in the queue. Once stalled, a
  // host's calls hold their threads only until another host's call needs
  // one, its further calls wait apart, and a host's calls beyond its share
  // keep no other host's call from a thread left.
  auto unread = [&](unsigned n, unsigned hosts) {
    return [this, n, hosts]() -> std::function<void()> {
      std::vector<int> slow, first, rest;
      const std::vector<int> fds = AttackerPeers(n, hosts);
      for (size_t i = 0; i < fds.size(); i++) {
        int rcv = 4096;
        setsockopt(fds[i], SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
        if (i % 2) slow.push_back(fds[i]);
        const bool runs_first = i % 2 ? i / 2 < kThreads * 3 / 4 : i / 2 < kThreads / 4;
        (runs_first ? first : rest).push_back(fds[i]);
      }
      managers_held = true;
      for (int fd : first) EXPECT_TRUE(Send(fd, Request(1, 3, 5, Bytes(8, 4))));
      EXPECT_TRUE(eventually([] { return rpc__cthread_idle_count() == 0; }));
      for (int fd : rest) EXPECT_TRUE(Send(fd, Request(1, 3, 4, Bytes(8, 4))));
      managers_held = false;
      auto stop = std::make_shared<std::atomic<bool>>(false);
      auto thread = std::make_shared<std::thread>([slow, stop] {
        char buf[8192];
        while (!*stop) {
          for (int fd : slow) (void)recv(fd, buf, sizeof buf, MSG_DONTWAIT);
          Pause(100);
        }
      });
      EXPECT_TRUE(eventually([] { return AttackerCount(rpc_e_peer_answer) > 0; }));
      return [stop, thread] {
        *stop = true;
        thread->join();
      };
    };
  };
  const Row rows[] = {
      {"10 connections trickling their first request fragments", trickles(10)},
      {"90 connections trickling their first request fragments", trickles(90)},
      {"30 connections asking for 8 MiB answers, half reading them slowly, half not at all", unread(30, 1)},
      {"the same from two hosts", unread(30, 2)},
  };
  // The attack's limits lie beyond every wait here: a server that would
  // serve the normal client only as they cut the attack leaves its calls
  // waiting until the bound of the wait for them, which only ends a hang.
  // So does the room of a connection's queue, which the trickles' small
  // fragments would fill within seconds, their calls then taking threads
  // (stalled, those would rightly give way to the normal client's calls,
  // and a slow machine would see the attack cut).
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_idle_timeout_ms = kNeverMs;
  rpc_g_cn_request_timeout_ms = kNeverMs;
  rpc_g_cn_answer_timeout_ms = kNeverMs;
  rpc_g_cn_max_queued_bytes = 1u << 30;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  // The host entries the server keeps: its calls' records are recycled,
  // and none may keep the attacker's host once its connections are gone.
  const unsigned32 hosts = rpc__peer_entries();
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::function<void()> stop = row.attack();
    const auto start = Clock::now();
    std::atomic<bool> done{false};
    bool answered = false;
    std::thread normal([&] {
      answered = NormalCallsAnswered();
      done = true;
    });
    const bool served = eventually([&] { return done.load(); }, kServedMs);
    const auto took = Clock::now() - start;
    stop();
    // Unserved, the calls end as the attack does.
    if (!served)
      for (int fd : peers) shutdown(fd, SHUT_RDWR);
    normal.join();
    EXPECT_TRUE(served) << "the normal client was not served while the attack went on";
    EXPECT_TRUE(answered);
    printf("[ peers ] %s: the normal client's calls took %lld ms\n", row.name,
           static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    for (int fd : peers) close(fd);
    peers.clear();
    EXPECT_TRUE(eventually([] { return ServerConnections() == base_connections; }, 10000));
    EXPECT_TRUE(eventually([] { return rpc__cthread_idle_count() == kThreads; }, 10000));
    EXPECT_EQ(AttackerCount(rpc_e_peer_arriving), 0u);
    EXPECT_EQ(AttackerCount(rpc_e_peer_answer), 0u);
    EXPECT_TRUE(eventually([&] { return rpc__peer_entries() == hosts; }));
  }
  EXPECT_EQ(rpc__cn_sendq_total(), 0u);
}

// A client that takes its 8 MiB answer 8 KB at a time, each read well
// within the idle limit, would hold the call's thread for the better part
// of a minute: the answer limit ends its connection, the thread free again
// while the client still reads (what the server's socket had taken).
TEST_F(CnHostilePeers, AClientTakingItsAnswerALittleAtATimeHoldsItsThreadOnlyForTheAnswerLimit) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_answer_timeout_ms = 500;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  const int fd = AttackerPeers(1).front();
  int rcv = 4096;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
  ASSERT_TRUE(Send(fd, Request(1, 3, 4, Bytes(8, 4))));
  ASSERT_TRUE(eventually([] { return AttackerCount(rpc_e_peer_answer) > 0; }));
  std::atomic<bool> stop{false};
  std::atomic<size_t> taken{0};
  std::thread reader([&] {
    char buf[8192];
    while (!stop) {
      const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) taken += static_cast<size_t>(n);
      Pause(50);
    }
  });
  EXPECT_TRUE(eventually([] {
    return rpc__cthread_idle_count() == kThreads && AttackerCount(rpc_e_peer_answer) == 0 &&
           ServerConnections() == base_connections;
  })) << "the call still sends its answer, " << taken << " bytes taken";
  stop = true;
  reader.join();
  EXPECT_LT(taken, kBigAnswer);
  EXPECT_TRUE(NormalCallsAnswered());
}

// ---- The stop under attack ----

// A request of `data` in fragments of at most 4,000 bytes (within the 4,096
// the binds here offer), the first flagged first and, when `whole`, the
// last flagged last.
Bytes Fragmented(unsigned32 id, unsigned op, const Bytes &data, bool whole) {
  constexpr size_t kPiece = 4000;
  Bytes out;
  for (size_t at = 0; at < data.size(); at += kPiece) {
    const size_t n = std::min(kPiece, data.size() - at);
    unsigned flags = at == 0 ? 1 : 0;
    if (whole && at + n == data.size()) flags |= 2;
    const Bytes f = Request(id, flags, op, Bytes(data.begin() + at, data.begin() + at + n),
                            static_cast<unsigned32>(data.size()));
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

// The stub data of a whole answer read from fd (its fragments up to the
// last); false when the connection ended first or a fault came.
bool ReadAnswer(int fd, Bytes *data) {
  for (Bytes pdu; ReadPdu(fd, &pdu);) {
    if (pdu[2] != RPC_C_CN_PKT_RESPONSE) return false;
    data->insert(data->end(), pdu.begin() + 24, pdu.end());
    if (pdu[3] & 2) return true;
  }
  return false;
}

// A server on the fake clock (its reclaimer never acts on its own) whose
// connection limits are far beyond the test: a connection ends only as a
// peer or what the test does to the server ends it.
class CnHostileUnhurried : public CnHostilePeers {
 protected:
  CnHostileUnhurried() { fake_clock = true; }
  void SetUp() override {
    CnHostilePeers::SetUp();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_g_cn_idle_timeout_ms = kNeverMs;
    rpc_g_cn_request_timeout_ms = kNeverMs;
    rpc_g_cn_answer_timeout_ms = kNeverMs;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    slow_ms = 500;
  }
  void TearDown() override {
    CnHostilePeers::TearDown();
    slow_ms = 800;
  }

  // The server's bound connections' sockets keep little of what their
  // peers do not read (over loopback they would take megabytes): the rest
  // of an answer goes to the send queue, or waits on the peer.
  static void SmallSendBuffers() {
    EachConnection([](rpc_cn_assoc_p_t a) {
      int tx = 16 * 1024;
      setsockopt(a->socket, SOL_SOCKET, SO_SNDBUF, &tx, sizeof tx);
    });
  }
  static bool Any(rpc_cn_assoc_p_t) { return true; }
  static bool ArrivingOnAThread(rpc_cn_assoc_p_t a) {
    return rpc__cn_assoc_request_arriving(a) && !Gathered(a);
  }
  static bool SendWaits(rpc_cn_assoc_p_t a) { return (a->conn_flags & RPC_C_CN_ASSOC_SEND_WAIT) != 0; }
  static bool RoomWaits(rpc_cn_assoc_p_t a) { return (a->conn_flags & RPC_C_CN_ASSOC_ADMIT_WAIT) != 0; }
  static bool AnswerQueued(rpc_cn_assoc_p_t a) { return !a->call && rpc__cn_sendq_bytes(a) > 0; }

  static void ReadLittle(int fd) {
    int rcv = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
  }
};

// The server's stop, under attack: whatever waits on a peer is given up at
// once, with its connection, while calls whose managers run are waited for
// and answered; only the stop can end what it ends.
class CnHostileStop : public CnHostileUnhurried {};

// Sixteen hosts each leaving an 8 MiB answer untaken, twice as many as the
// call threads: eight calls hold the threads, the others wait in the
// queue. Once their clients stall (the fake clock moves on, while no answer
// of the normal client is on its way), each stalled call gives its thread
// to a call waiting for one, the crowd's queued calls first, and its
// connection ends. The normal client's calls (its 8 MiB answers asked on
// fresh connections and read at once, its 200 KB and 2 MB requests
// arriving on call threads and their answers) each take a stalled call's
// thread in their turn: none fails, and none waits for the attack's
// limits, which the fake clock never reaches.
TEST_F(CnHostileUnhurried, ACrowdOfHostsHoldingOneUnreadAnswerEachGivesWayToTheNormalClient) {
  const unsigned32 hosts = rpc__peer_entries();
  const std::vector<int> crowd = AttackerPeers(16, 16);
  SmallSendBuffers();
  for (int fd : crowd) {
    ReadLittle(fd);
    ASSERT_TRUE(Send(fd, Request(1, 3, 4, Bytes(8, 4))));
  }
  ASSERT_TRUE(eventually([] { return Connections(SendWaits) == kThreads; }));
  std::atomic<bool> done{false};
  // While an answer of the normal client is on its way, the fake clock
  // stands: that client is not the one to stall.
  std::atomic<bool> answer_flowing{false};
  std::thread normal([&] {
    for (int i = 0; i < 3; i++) {
      const int fd = Connect();
      Bytes ack, first, answer;
      EXPECT_TRUE(Send(fd, BindPdu()) && ReadPdu(fd, &ack));
      EXPECT_TRUE(Send(fd, Request(2, 3, 4, Bytes(8, 4))));
      const bool began = ReadPdu(fd, &first);
      answer_flowing = true;
      EXPECT_TRUE(began && first[2] == RPC_C_CN_PKT_RESPONSE) << "8 MiB answer " << i << ": the connection ended";
      if (began) answer.insert(answer.end(), first.begin() + 24, first.end());
      EXPECT_TRUE(began && ((first[3] & 2) || ReadAnswer(fd, &answer)))
          << "8 MiB answer " << i << ": the connection ended";
      answer_flowing = false;
      EXPECT_EQ(answer.size(), kBigAnswer);
      close(fd);
    }
    EXPECT_TRUE(NormalCallsAnswered());
    done = true;
  });
  // A quarter of a window at a time, well within the attack's limits.
  const auto start = Clock::now();
  for (int step = 0; step < 200 && !done; step++) {
    if (!answer_flowing) {
      dce_time_fake_advance(500);
      rpc__clock_update();
    }
    Pause(50);
  }
  // The attack's limits are never reached (the fake clock stands from
  // here): the wait only ends a run that hangs, however slowly the
  // sanitizers' builds move the normal client's megabytes on a loaded
  // machine.
  const bool served = eventually([&] { return done.load(); }, 60000);
  EXPECT_TRUE(served) << "the normal client's calls waited for the crowd";
  printf("[ crowd ] the normal client's calls took %lld ms\n",
         static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()));
  if (!served) {
    // The crowd goes, reset, so that the calls end.
    for (int fd : crowd) {
      const linger abort = {1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      close(fd);
      peers.erase(std::find(peers.begin(), peers.end(), fd));
    }
  }
  normal.join();
  EXPECT_LT(Connections(Any), base_connections + crowd.size()) << "no crowd host's call gave way";
  for (int fd : peers) close(fd);
  peers.clear();
  EXPECT_TRUE(eventually([] { return ServerConnections() == base_connections; }, 10000));
  EXPECT_TRUE(eventually([] { return rpc__cthread_idle_count() == kThreads; }, 10000));
  EXPECT_TRUE(eventually([] { return rpc__cn_sendq_total() == 0; }));
  EXPECT_TRUE(eventually([&] { return rpc__peer_entries() == hosts; }));
}

TEST_F(CnHostileStop, StoppingGivesUpWhatWaitsOnPeersAndWaitsForRunningManagers) {
  // An answer queued whole for a client that has not read it yet: its
  // call is over.
  // The normal client's connections, which the stop leaves open.
  const unsigned kept = Connections(Any);
  const int queued = AttackerPeers(1)[0];
  SmallSendBuffers();
  Bytes echoed(512 * 1024);
  for (size_t i = 0; i < echoed.size(); i++) echoed[i] = static_cast<unsigned8>(i * 13);
  ASSERT_TRUE(Send(queued, Fragmented(2, 0, echoed, true)));
  ASSERT_TRUE(eventually([] { return Connections(AnswerQueued) == 1 && rpc__cthread_idle_count() == kThreads; }));
  // A call waiting to send its 8 MiB answer to a client that reads none.
  const int unread = AttackerPeers(1)[0];
  ReadLittle(unread);
  ASSERT_TRUE(Send(unread, Request(2, 3, 4, Bytes(8, 4))));
  ASSERT_TRUE(eventually([] { return Connections(SendWaits) == 1; }));
  // A call on a thread whose request stops arriving halfway.
  const int halfway = AttackerPeers(1)[0];
  ASSERT_TRUE(Send(halfway, Fragmented(2, 0, Bytes(160 * 1024, 5), false)));
  ASSERT_TRUE(eventually([] { return Connections(ArrivingOnAThread) == 1; }));
  // Requests gathered up to the host's limit of requests arriving, and a
  // further connection of the host waiting for room.
  const unsigned32 limit = rpc__peer_limit(rpc_e_peer_arriving);
  const std::vector<int> trickles = AttackerPeers(limit - AttackerCount(rpc_e_peer_arriving));
  for (int fd : trickles) ASSERT_TRUE(Send(fd, Request(2, 1, 0, Bytes(8, 9), 1u << 20)));
  ASSERT_TRUE(eventually([&] { return AttackerCount(rpc_e_peer_arriving) == limit; }));
  EXPECT_EQ(Connections(Gathered), trickles.size());
  const int held_back = AttackerPeers(1)[0];
  ASSERT_TRUE(Send(held_back, Request(2, 1, 0, Bytes(8, 9), 1u << 20)));
  ASSERT_TRUE(eventually([] { return Connections(RoomWaits) == 1; }));
  // Managers running as the stop comes: one whose client reads, one whose
  // client will not read the 8 MiB it answers (the normal client's host).
  const int runs_before = slow_runs, big_before = slow_big_runs;
  const int runs_unread = BoundPeer();
  ReadLittle(runs_unread);
  ASSERT_TRUE(Send(runs_unread, Request(2, 3, 5, Bytes(8, 5))));
  unsigned32 slow_st = 1;
  Bytes slow_reply;
  std::thread slow_call([&] { slow_st = Call(1, {}, Bytes(8, 1), &slow_reply); });
  ASSERT_TRUE(eventually([] { return rpc__cthread_idle_count() == kThreads - 4; }));

  unsigned32 st;
  rpc__server_stop_listening(&st);
  ASSERT_EQ(st, rpc_s_ok);
  // Nothing the stop gave up could end otherwise before the limits, ten
  // minutes away.
  const bool stopped = eventually([] { return rpc__server_is_listening() == 0; }, 30000);
  EXPECT_TRUE(stopped) << "the stop waited on a peer";
  if (!stopped) {
    // The peers go, so that the stop ends.
    for (int fd : peers) shutdown(fd, SHUT_RDWR);
  }
  slow_call.join();
  EXPECT_EQ(listen_status, rpc_s_ok);
  EXPECT_EQ(slow_runs, runs_before + 1) << "the stop did not wait for a running manager";
  EXPECT_EQ(slow_st, rpc_s_ok);
  EXPECT_EQ(slow_reply, Bytes({1, 2, 3, 4}));
  EXPECT_EQ(slow_big_runs, big_before + 1) << "the stop did not wait for a running manager";
  // What waited on its peer ended with its connection. The unread answers'
  // ends are seen on the server's side: their clients would first have to
  // read the megabytes their sockets still hold.
  EXPECT_TRUE(eventually([&] { return Connections(Any) == kept + 1; })) << "an unread answer";
  EXPECT_TRUE(ClosedWithin(halfway, 5000)) << "a request arriving on a thread";
  for (int fd : trickles) EXPECT_TRUE(ClosedWithin(fd, 5000)) << "a gathered request";
  EXPECT_TRUE(ClosedWithin(held_back, 5000)) << "a connection waiting for its host's room";
  EXPECT_TRUE(eventually([] { return AttackerCount(rpc_e_peer_arriving) == 0; }));
  // The answer queued whole goes on out as its client reads.
  Bytes answer;
  EXPECT_TRUE(ReadAnswer(queued, &answer));
  EXPECT_EQ(answer, echoed);
  EXPECT_TRUE(eventually([] { return rpc__cn_sendq_total() == 0 && AttackerCount(rpc_e_peer_answer) == 0; }));
  // A request begun now is not gathered: refused at its first fragment,
  // as the server does not listen.
  ASSERT_TRUE(Send(queued, Request(3, 1, 0, Bytes(8, 9), 1u << 20)));
  Bytes refusal;
  ASSERT_TRUE(ReadPdu(queued, &refusal));
  EXPECT_EQ(refusal[2], RPC_C_CN_PKT_FAULT);
  EXPECT_EQ(cntest::U32(refusal, 12), 3u);
  EXPECT_TRUE(eventually([] { return AttackerCount(rpc_e_peer_arriving) == 0; }));
}

// ---- No host takes every connection ----

// A server whose connections other hosts than its normal client's fill:
// each host holds at most its bound, and at the server's total a new
// connection takes the place of a connection idle for the minimum, of the
// host holding the most such connections. The clock moves only as a test
// moves it: a connection left idle before the test moves it past the
// minimum has been idle long enough, one made after has not. A connection
// ends only as a peer or the server gives it up: every shutdown packet a
// peer sees is a connection given up, not the reclaimer's.
class CnHostileConnections : public CnHostileUnhurried {
 protected:
  // The first host of newcomers, which holds nothing before.
  static constexpr unsigned kNewcomer = 100;
  static constexpr unsigned32 kMinIdleMs = 200;
  // Past the minimum, for the connections idle now.
  static constexpr unsigned32 kPastMinimum = kMinIdleMs + 100;
  unsigned32 hosts_before = 0;
  unsigned32 connections_before = 0;
  const unsigned32 host_bound_before = rpc_g_peer_max_connections;
  const unsigned32 min_idle_before = rpc_g_cn_min_idle_ms;

  void SetUp() override {
    CnHostileUnhurried::SetUp();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_g_cn_min_idle_ms = kMinIdleMs;
    rpc_g_cn_bind_timeout_ms = kNeverMs;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    slow_ms = 0;
    // What the client's host holds decides who gives up what.
    if (!DropClientConnections())
      GTEST_SKIP() << "an earlier test in this process left connections open that its client no longer "
                      "reaches: run it in a process of its own";
    // The client's host leaves the table only once the association and
    // the call records of its last connection have let it go, after its
    // count of connections went back.
    in_addr normal = {};
    normal.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_TRUE(eventually([&] { return !HostKnown(normal); }));
    hosts_before = rpc__peer_entries();
    connections_before = ServerConnections();
  }
  void TearDown() override {
    managers_held = false;
    CnHostileUnhurried::TearDown();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_g_peer_max_connections = host_bound_before;
    rpc_g_cn_min_idle_ms = min_idle_before;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }

  // The limits: `total` connections beside those other tests in this
  // process left to other hosts.
  void SetLimits(unsigned32 host_bound, unsigned32 total) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_g_peer_max_connections = host_bound;
    rpc_g_cn_max_server_connections = connections_before + total;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }

  // A count of the network layer's or the connection total's, read under
  // the global mutex.
  static unsigned32 Counted(unsigned32 (*count)(void)) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    const unsigned32 n = count();
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return n;
  }
  // Connections waiting for a place.
  static unsigned32 Waiting() { return Counted(rpc__cn_network_waiting); }
  // Refused connections whose bind is awaited.
  static unsigned32 Refusing() { return Counted(rpc__cn_network_refusing); }
  // Served connections whose receiver has not yet looked for their bind.
  static unsigned32 Unlooked() { return Counted(rpc__cn_conn_unlooked); }
  // Connections with bytes of their clients not yet handed on.
  static unsigned32 Unread() { return Counted(rpc__cn_conn_unread); }
  // A connection from host `offset` whose first bytes are in its socket
  // before the server first reads from it: the listener decides on a new
  // connection under the global mutex, held here meanwhile.
  int ConnectSending(unsigned offset, const Bytes &first) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    const int fd = ConnectFrom(offset);
    const bool sent = Send(fd, first);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    EXPECT_TRUE(sent);
    return fd;
  }
  // The runtime's timer ticks on the fake clock until `done`: a refused
  // connection's bind that comes after the server first looked is read at
  // a tick (each tick given the time to run, well within the time a bind
  // is awaited).
  static bool TickUntil(const std::function<bool()> &done) {
    return eventually([&] {
      if (done()) return true;
      const unsigned32 refusing = Refusing();
      if (refusing > 0) {
        MoveClock(100);
        eventually([&] { return done() || Refusing() < refusing; }, 1000);
      }
      return done();
    });
  }
  // The server refused fd's bind of call `call_id` for want of room (the
  // whole nak, in the server's own byte order) and then closed the
  // connection, not reset it.
  static bool RefusedAsTooBusy(int fd, unsigned32 call_id) {
    Bytes nak = {5, 0, RPC_C_CN_PKT_BIND_NAK, 0, 0x10, 0, 0, 0, 21, 0, 0, 0};
    cntest::Put32(nak, call_id);
    nak.insert(nak.end(), {2, 0, 1, 5, 0});
    Bytes pdu;
    char c;
    const bool answered = ReadPdu(fd, &pdu);
    EXPECT_EQ(pdu, nak);
    return answered && pdu == nak && fakeprot::wait_readable(fd) && recv(fd, &c, 1, 0) == 0;
  }
  // The clock moves on by ms, and the runtime's clock with it (the pace of
  // a client taking its answer is timed on it).
  static void MoveClock(unsigned32 ms) { fake_clock_pass(ms); }

  // The client lets go of its idle connections (its reclaimer's two
  // passes: the first marks them, the second shuts them down) and the
  // server ends them: whatever the client calls next opens a fresh one.
  // True when the server then holds none of the client's host.
  static bool DropClientConnections() {
    for (int pass = 0; pass < 2; pass++) {
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      rpc__cn_assoc_reclaim(rpc_cn_local_id_t{0}, RPC_C_CN_ASSOC_GRP_CLIENT, TRUE);
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    }
    in_addr normal = {};
    normal.s_addr = htonl(INADDR_LOOPBACK);
    return eventually([&] { return HostCount(normal, rpc_e_peer_connection) == 0; }, 5000);
  }

  // Idle after a call, which has let it go.
  static bool CallEnded(rpc_cn_assoc_p_t a) { return !a->call && (a->conn_flags & RPC_C_CN_ASSOC_CALLED); }

  // Binds fd; false when the server closed it instead of answering.
  static bool Bound(int fd) {
    Bytes ack;
    return Send(fd, BindPdu()) && ReadPdu(fd, &ack) && ack[2] == RPC_C_CN_PKT_BIND_ACK;
  }

  // The server asked fd's peer to shut down (the whole packet, nothing
  // before it) and then closed the connection.
  static bool ShutDownThenClosed(int fd) {
    Bytes pdu;
    return ReadPdu(fd, &pdu) && pdu == kShutdownPdu && ClosedWithin(fd, 5000);
  }
  // fd's one-fragment call is answered `data` and its client asked to shut
  // down, in either order (the request may come before the server's
  // receiver gets to the give-up), and nothing else comes.
  static bool AnsweredAndAskedToShutDown(int fd, const Bytes &data) {
    bool asked = false, answered = false;
    Bytes answer;
    for (Bytes pdu; !(asked && answered) && ReadPdu(fd, &pdu);) {
      if (pdu == kShutdownPdu && !asked) {
        asked = true;
      } else if (pdu[2] == RPC_C_CN_PKT_RESPONSE && (pdu[3] & RPC_C_CN_FLAGS_LAST_FRAG) && !answered) {
        answer.assign(pdu.begin() + 24, pdu.end());
        answered = true;
      } else {
        break;
      }
    }
    EXPECT_TRUE(asked) << "not asked to shut down";
    EXPECT_TRUE(answered) << "not answered";
    EXPECT_EQ(answer, data);
    return asked && answered && answer == data;
  }
  // The server closed fd without a packet.
  static bool ClosedSilently(int fd) {
    char c;
    return fakeprot::wait_readable(fd) && recv(fd, &c, 1, 0) <= 0;
  }
  // Not ended by the server, though bytes may wait to be read.
  static bool NotEnded(int fd) {
    char c;
    const ssize_t n = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }

  // The normal client's `n` calls at once, each on a binding of its own
  // (so on a connection of its own), their managers held until all run:
  // true when every one was answered.
  bool CallsAtOnceAnswered(unsigned n) {
    managers_held = true;
    std::vector<unsigned32> status(n, 1);
    std::vector<Bytes> replies(n);
    std::vector<std::thread> calls;
    for (unsigned i = 0; i < n; i++)
      calls.emplace_back([&, i] {
        rpc_binding_handle_t own = nullptr;
        cntest::BindTcp(&own, port);
        status[i] = Call(1, {}, {}, &replies[i], own);
        unsigned32 st;
        rpc_binding_free(&own, &st);
      });
    const bool all_run = eventually([&] { return rpc__cthread_idle_count() == kThreads - n; });
    managers_held = false;
    for (std::thread &t : calls) t.join();
    EXPECT_TRUE(all_run) << "not every call of the client ran at once";
    bool answered = all_run;
    for (unsigned i = 0; i < n; i++) {
      EXPECT_EQ(status[i], rpc_s_ok) << "call " << i;
      answered = answered && status[i] == rpc_s_ok && replies[i] == Bytes({1, 2, 3, 4});
    }
    return answered;
  }

  // Everything ends with the peers: no connection, no count and no host
  // entry left.
  void ExpectEverythingGivenBack(unsigned hosts, unsigned newcomers = 1) {
    for (int fd : peers) close(fd);
    peers.clear();
    EXPECT_TRUE(DropClientConnections());
    EXPECT_TRUE(eventually([&] { return ServerConnections() == connections_before; })) << ServerConnections();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    EXPECT_EQ(rpc__cn_conn_ending(), 0u);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    for (unsigned h = 0; h < hosts; h++)
      EXPECT_EQ(AttackerCount(rpc_e_peer_connection, h), 0u) << "host " << h;
    for (unsigned h = 0; h < newcomers; h++)
      EXPECT_EQ(AttackerCount(rpc_e_peer_connection, kNewcomer + h), 0u) << "newcomer " << h;
    EXPECT_TRUE(eventually([&] { return rpc__peer_entries() == hosts_before; }));
  }
};

// The crowds of idle connections that locked ordinary clients out, at a
// small scale: a client calling on several connections at once, or new
// clients coming, each new connection at the total takes the place of a
// connection idle for the minimum, the hosts holding the most giving
// first, whatever the client's host holds by then.
TEST_F(CnHostileConnections, AQuietClientsFreshConnectionsAreServedWhateverOtherHostsHold) {
  struct Row {
    const char *name;
    unsigned hosts;         // attacking addresses
    unsigned each;          // connections each opens, bound and then idle
    unsigned32 host_bound;  // rpc_g_peer_max_connections
    unsigned32 total;       // rpc_g_cn_max_server_connections
    unsigned at_once;       // the client's calls at once
    unsigned newcomers;     // new clients, each from a host of its own, that bind and stay
  };
  const Row rows[] = {
      {"one host opening three times its bound", 1, 24, 8, 64, 1, 0},
      {"one host holding the whole total", 1, 32, 128, 32, 1, 0},
      {"eight hosts holding four idle each while the client keeps six calls going", 8, 4, 128, 32, 6, 0},
      {"sixteen hosts holding two idle each while the client calls on five at once", 16, 2, 128, 32, 5, 0},
      {"thirty-two hosts holding one idle each while new clients come", 32, 1, 128, 32, 1, 6},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    SetLimits(row.host_bound, row.total);
    // One after another, oldest first: a host's connection beyond its
    // bound is refused at once.
    std::vector<std::vector<int>> held(row.hosts);
    for (unsigned i = 0; i < row.each; i++) {
      for (unsigned h = 0; h < row.hosts; h++) {
        const int fd = ConnectSending(h, BindPdu());
        if (i < row.host_bound) {
          Bytes ack;
          EXPECT_TRUE(ReadPdu(fd, &ack) && ack[2] == RPC_C_CN_PKT_BIND_ACK) << "connection " << i << " of host " << h;
          held[h].push_back(fd);
        } else {
          EXPECT_TRUE(RefusedAsTooBusy(fd, 1)) << "connection " << i << " of host " << h;
        }
      }
    }
    const unsigned32 each_held = std::min<unsigned32>(row.each, row.host_bound);
    for (unsigned h = 0; h < row.hosts; h++) EXPECT_EQ(AttackerCount(rpc_e_peer_connection, h), each_held);
    const Held during = Measure();
    EXPECT_LE(during.threads, base.threads + static_cast<long>(row.total) + 16) << Text(during);
    MoveClock(kPastMinimum);
    const bool full = row.hosts * each_held >= row.total;
    // The new clients, each taking the place of an idle connection.
    for (unsigned n = 0; n < row.newcomers; n++) EXPECT_TRUE(Bound(ConnectFrom(kNewcomer + n))) << "newcomer " << n;
    // The normal client's calls at once, each on a fresh connection.
    EXPECT_TRUE(CallsAtOnceAnswered(row.at_once));
    // Then one after another, each on a fresh connection, the server full
    // again or not.
    Bytes large(200 * 1024);
    for (size_t i = 0; i < large.size(); i++) large[i] = static_cast<unsigned8>(i * 11);
    // Only the calls are timed, not the client's letting go of its
    // connections between them.
    Clock::duration took{};
    auto timed = [&took](unsigned32 st_of_call, Clock::time_point since) {
      took += Clock::now() - since;
      return st_of_call;
    };
    Bytes null_reply, large_reply, big_reply;
    EXPECT_TRUE(DropClientConnections());
    auto since = Clock::now();
    EXPECT_EQ(timed(Call(0, {}, {}, &null_reply), since), rpc_s_ok) << "the null call";
    EXPECT_TRUE(DropClientConnections());
    since = Clock::now();
    EXPECT_EQ(timed(Call(0, {}, large, &large_reply), since), rpc_s_ok) << "the 200 KB request";
    EXPECT_EQ(large_reply, large);
    EXPECT_TRUE(DropClientConnections());
    since = Clock::now();
    EXPECT_EQ(timed(Call(4, {}, Bytes(8, 4), &big_reply), since), rpc_s_ok) << "the 8 MiB answer";
    EXPECT_EQ(big_reply.size(), kBigAnswer);
    // Served at once: the clock stood still through the calls, so no limit
    // of the attack's connections passed to make room; how long the calls
    // took in real time is the machine's, and only printed.
    printf("[ connections ] %s: the normal client's calls took %lld ms; %s\n", row.name,
           static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
           Text(during).c_str());
    // At the total each new client, and each of the client's calls at once,
    // took an idle connection's place: asked to shut down, then closed. The
    // hosts holding the most gave first, so the equal hosts gave in turn.
    // The calls after found the room the client's last left.
    const unsigned given = full ? row.newcomers + row.at_once : 0;
    // Each connection given up has been asked to shut down and closed once
    // it no longer counts as ending.
    EXPECT_TRUE(eventually([] {
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      const unsigned32 ending = rpc__cn_conn_ending();
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return ending == 0;
    }));
    unsigned ended = 0, kept_least = each_held, kept_most = 0;
    for (unsigned h = 0; h < row.hosts; h++) {
      unsigned kept = 0;
      for (int fd : held[h]) {
        if (Open(fd)) {
          kept++;
        } else {
          EXPECT_TRUE(ShutDownThenClosed(fd)) << "host " << h;
          ended++;
        }
      }
      kept_least = std::min(kept_least, kept);
      kept_most = std::max(kept_most, kept);
    }
    EXPECT_EQ(ended, given);
    EXPECT_LE(kept_most - kept_least, 1u) << "a host gave up a second connection while another kept all";
    ExpectEverythingGivenBack(row.hosts, row.newcomers);
  }
}

TEST_F(CnHostileConnections, AFullServerTakesFromTheHostHoldingTheMostIdleOnlyAConnectionIdleForTheMinimum) {
  // A newcomer waiting for a place is served or closed by the runtime's
  // timers.
  if (cntest::timer_thread_ended) GTEST_SKIP() << cntest::kNoTimerThread;
  struct Row {
    const char *name;
    // Each host's connections, oldest first: 'i' bound and idle, 'u' not
    // bound, 'c' idle after a call, 'g' a request still arriving
    // (gathered), 'r' a call whose manager runs, 'q' an answer queued
    // that its client does not take; all before the clock moves. 'f':
    // bound once it moved (idle, but not for a quarter of the minimum).
    std::vector<std::string> hosts;
    unsigned32 moves_ms;  // how far the clock moves
    int newcomer_host;    // the newcomer's host; -1: one of its own
    // The host and connection given up for the newcomer; -1: the
    // newcomer is refused, and nobody gives anything up.
    int gives_host;
    int gives;
    // Whether the newcomer finds no place at first and waits for one
    // while the clock moves past the minimum.
    bool waits = false;
  };
  // Beyond the window in which a client taking its answer must keep pace.
  const unsigned32 stalled = rpc_g_peer_stall_seconds * 1000 + 500;
  const Row rows[] = {
      {"between equals the connection idle longest goes, the oldest", {"i", "i", "i", "i"}, kPastMinimum, -1, 0, 0},
      {"the host holding the most idle connections gives its oldest", {"ii", "iii"}, kPastMinimum, -1, 1, 0},
      {"whatever the newcomer's host holds, even its own", {"iii", "ii"}, kPastMinimum, 0, 0, 0},
      {"requests arriving and running managers never give way", {"gggr", "ii"}, kPastMinimum, -1, 1, 0},
      {"with only those the newcomer waits the minimum and is refused", {"gg", "rr"}, kPastMinimum, -1, -1, -1, true},
      {"connections idle for less than the minimum count for nothing", {"fff", "if"}, kPastMinimum, -1, 1, 0},
      {"with only those the newcomer waits, and takes the place of one once it is idle for the minimum",
       {"ff", "ff"}, kPastMinimum, -1, 0, 0, true},
      {"a connection not bound yet gives way too, without a shutdown packet", {"uu", "i"}, kPastMinimum, -1, 0, 0},
      {"one that carried a call keeps its place for the whole minimum, one that never did a quarter of it",
       {"cc", "i"}, kMinIdleMs / 2, -1, 1, 0},
      {"past the minimum one that carried a call gives way like any", {"cc", "i"}, kPastMinimum, -1, 0, 0},
      {"an answer queued is carried until its client stalls", {"qq", "i"}, kPastMinimum, -1, 1, 0},
      {"an answer whose client stalled gives way", {"qq", "i"}, stalled, -1, 0, 0},
  };
  Bytes echoed(200 * 1024);
  for (size_t i = 0; i < echoed.size(); i++) echoed[i] = static_cast<unsigned8>(i * 3);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    unsigned32 total = 0;
    for (const std::string &h : row.hosts) total += static_cast<unsigned32>(h.size());
    SetLimits(128, total);
    // The managers run until the newcomer has been served or refused.
    managers_held = true;
    std::vector<std::vector<int>> fds(row.hosts.size());
    auto each = [&](const std::function<void(char, int)> &visit) {
      for (size_t h = 0; h < row.hosts.size(); h++)
        for (size_t c = 0; c < fds[h].size(); c++) visit(row.hosts[h][c], fds[h][c]);
    };
    for (size_t h = 0; h < row.hosts.size(); h++)
      for (char kind : row.hosts[h]) {
        // A client that does not take its answer takes little of it
        // from its first byte: nothing of it moves once the clock does.
        const int fd = kind == 'f' ? -1 : ConnectFrom(static_cast<unsigned>(h), kind == 'q' ? 4096 : 0);
        if (kind != 'f' && kind != 'u') {
          ASSERT_TRUE(Bound(fd));
        }
        fds[h].push_back(fd);
      }
    SmallSendBuffers();
    unsigned gathered = 0, running = 0, queued = 0, called = 0;
    each([&](char kind, int fd) {
      if (kind == 'c') {
        Bytes answer;
        ASSERT_TRUE(Send(fd, Request(2, 3, 0, Bytes(8, 7))) && ReadAnswer(fd, &answer));
        ASSERT_EQ(answer, Bytes(8, 7));
        called++;
      } else if (kind == 'g') {
        ASSERT_TRUE(Send(fd, Request(2, 1, 0, Bytes(8, 9), 1u << 20)));
        gathered++;
      } else if (kind == 'r') {
        ASSERT_TRUE(Send(fd, Request(2, 3, 1, Bytes(8, 1))));
        running++;
      } else if (kind == 'q') {
        ASSERT_TRUE(Send(fd, Fragmented(2, 0, echoed, true)));
        queued++;
      }
    });
    // A connection not bound is idle once its receiver has looked for the
    // bind.
    ASSERT_TRUE(eventually([&] {
      return Connections(Gathered) == gathered && Connections(AnswerQueued) == queued &&
             Connections(CallEnded) == called + queued && rpc__cthread_idle_count() == kThreads - running &&
             Unlooked() == 0;
    }));
    MoveClock(row.moves_ms);
    for (size_t h = 0; h < row.hosts.size(); h++)
      for (size_t c = 0; c < fds[h].size(); c++)
        if (row.hosts[h][c] == 'f') {
          fds[h][c] = ConnectFrom(static_cast<unsigned>(h));
          ASSERT_TRUE(Bound(fds[h][c]));
        }

    const unsigned newcomer = row.newcomer_host >= 0 ? static_cast<unsigned>(row.newcomer_host) : kNewcomer;
    const int newcomer_fd = ConnectFrom(newcomer);
    ASSERT_TRUE(Send(newcomer_fd, BindPdu()));
    if (row.waits) {
      ASSERT_TRUE(eventually([] { return Waiting() == 1; })) << "the newcomer did not wait for a place";
      MoveClock(kPastMinimum);
      EXPECT_TRUE(eventually([] { return Waiting() == 0; }));
    }
    if (row.gives_host >= 0) {
      Bytes ack;
      EXPECT_TRUE(ReadPdu(newcomer_fd, &ack) && ack[2] == RPC_C_CN_PKT_BIND_ACK) << "the newcomer was not served";
    } else {
      EXPECT_TRUE(RefusedAsTooBusy(newcomer_fd, 1));
    }
    managers_held = false;
    for (size_t h = 0; h < row.hosts.size(); h++)
      for (size_t c = 0; c < fds[h].size(); c++) {
        SCOPED_TRACE("connection " + std::to_string(c) + " of host " + std::to_string(h));
        const char kind = row.hosts[h][c];
        const int fd = fds[h][c];
        if (static_cast<int>(h) == row.gives_host && static_cast<int>(c) == row.gives) {
          if (kind == 'q') {
            EXPECT_TRUE(ClosedWithin(fd, 5000));
          } else if (kind == 'u') {
            EXPECT_TRUE(ClosedSilently(fd));
          } else {
            EXPECT_TRUE(ShutDownThenClosed(fd));
          }
        } else if (kind == 'r') {
          Bytes answer;
          EXPECT_TRUE(ReadAnswer(fd, &answer));
          EXPECT_EQ(answer, Bytes({1, 2, 3, 4}));
        } else if (kind == 'q') {
          EXPECT_TRUE(NotEnded(fd));
        } else {
          EXPECT_TRUE(Open(fd));
        }
      }
    // One went for the newcomer, or nothing changed.
    EXPECT_TRUE(eventually([&] { return ServerConnections() == connections_before + total; }))
        << ServerConnections();
    ExpectEverythingGivenBack(static_cast<unsigned>(row.hosts.size()));
  }
}

// Newcomers that find no place wait for one, at most a quarter of the
// places for waiting from one host (the next is refused at once); once the
// one idle connection is idle for its minimum, the first waiting takes its
// place, and the others, having waited the minimum, are refused.
TEST_F(CnHostileConnections, NewcomersWaitForAPlaceInTheirOrderAHostAQuarterOfThePlacesForWaiting) {
  if (cntest::timer_thread_ended) GTEST_SKIP() << cntest::kNoTimerThread;
  SetLimits(128, 1);
  const int idle = ConnectFrom(0);
  ASSERT_TRUE(Bound(idle));
  std::vector<int> waiting;
  for (unsigned i = 0; i < RPC_C_CN_MAX_WAITING / 4; i++) {
    waiting.push_back(ConnectFrom(1));
    ASSERT_TRUE(Send(waiting.back(), BindPdu()));
    ASSERT_TRUE(eventually([&] { return Waiting() == i + 1; }));
  }
  EXPECT_TRUE(RefusedAsTooBusy(ConnectSending(1, BindOfCall(17)), 17))
      << "a host waited for more than its share of the places";
  EXPECT_EQ(Waiting(), RPC_C_CN_MAX_WAITING / 4);
  MoveClock(kPastMinimum);
  EXPECT_TRUE(eventually([] { return Waiting() == 0; }));
  Bytes ack;
  EXPECT_TRUE(ReadPdu(waiting[0], &ack) && ack[2] == RPC_C_CN_PKT_BIND_ACK) << "the first waiting was not served";
  for (size_t i = 1; i < waiting.size(); i++) EXPECT_TRUE(RefusedAsTooBusy(waiting[i], 1)) << i;
  EXPECT_TRUE(ShutDownThenClosed(idle));
  ExpectEverythingGivenBack(2);
}

// The server's own absence is no connection's idleness: at the total (one
// connection, its call just ended, at the default minimum), the server
// does not run for eleven seconds (the fake clock moves on in one go, past
// every pass the runtime's timer was due to make, as a server's clock does
// across a stopped process or a suspended machine), and a newcomer's bind
// comes as it runs again. The connection has not been idle for the minimum
// in time the server ran: the newcomer waits for a place, and takes the
// connection's place once it has.
TEST_F(CnHostileConnections, TheServersOwnAbsenceIsNoConnectionsIdleness) {
  if (cntest::timer_thread_ended) GTEST_SKIP() << cntest::kNoTimerThread;
  constexpr unsigned32 kDefaultMinIdleMs = 2000;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_min_idle_ms = kDefaultMinIdleMs;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  SetLimits(128, 1);
  const int idle = ConnectFrom(0);
  ASSERT_TRUE(Bound(idle));
  Bytes answer;
  ASSERT_TRUE(Send(idle, Request(2, 3, 0, Bytes(8, 7))) && ReadAnswer(idle, &answer));
  ASSERT_TRUE(eventually([] { return Connections(CallEnded) == 1; }));
  dce_time_fake_advance(11000);
  const int newcomer = ConnectFrom(kNewcomer);
  ASSERT_TRUE(Send(newcomer, BindPdu()));
  EXPECT_TRUE(eventually([] { return Waiting() == 1; }))
      << "the server's own absence was taken for the connection's idleness";
  EXPECT_TRUE(Open(idle));
  MoveClock(kDefaultMinIdleMs + 100);
  EXPECT_TRUE(eventually([] { return Waiting() == 0; }));
  Bytes ack;
  EXPECT_TRUE(ReadPdu(newcomer, &ack) && ack[2] == RPC_C_CN_PKT_BIND_ACK) << "the newcomer was not served";
  EXPECT_TRUE(ShutDownThenClosed(idle));
  ExpectEverythingGivenBack(1);
}

// A client the server cannot serve is told so before its connection
// closes, whichever limit refuses it: its bind is answered with a nak of
// the bind's call whose provider reason is "local limit exceeded" (in the
// server's byte order, a big-endian client's too), which the runtime's own
// client reads as rpc_s_server_too_busy rather than seeing its connection
// closed.
TEST_F(CnHostileConnections, AClientTheServerCannotServeIsToldItIsTooBusy) {
  if (cntest::timer_thread_ended) GTEST_SKIP() << cntest::kNoTimerThread;
  // A connection of host 0 carrying a call whose manager runs: it never
  // gives way.
  auto running = [&] {
    managers_held = true;
    const int fd = ConnectFrom(0);
    EXPECT_TRUE(Bound(fd) && Send(fd, Request(2, 3, 1, Bytes(8, 1))));
    EXPECT_TRUE(eventually([] { return rpc__cthread_idle_count() == kThreads - 1; }));
  };
  struct Row {
    const char *name;
    unsigned32 host_bound, total;
    std::function<void()> fill;
    bool waits;  // whether the newcomers wait for a place first
    bool big_endian;
  };
  // The connections of the row that took every place to wait.
  std::vector<int> filled;
  const Row rows[] = {
      {"beyond the total, once the wait for a place runs out", 128, 1, running, true, false},
      {"beyond the total, every place for waiting taken: quiet hosts' newcomers take the places of those "
       "waiting longest of the hosts holding the most, which are refused",
       128, 1,
       [&] {
         running();
         for (unsigned i = 0; i < RPC_C_CN_MAX_WAITING; i++) filled.push_back(ConnectSending(1 + i % 4, BindOfCall(i)));
         EXPECT_TRUE(eventually([] { return Waiting() == RPC_C_CN_MAX_WAITING; }));
       },
       true, true},
      {"its host at its bound", 1, 128,
       [&] {
         EXPECT_TRUE(Bound(ConnectFrom(kNewcomer)));
         EXPECT_TRUE(Bound(Peer()));
       },
       false, false},
  };
  constexpr unsigned32 kCallId = 0x0badcafe;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    SetLimits(row.host_bound, row.total);
    row.fill();
    const unsigned32 waiting_before = Waiting();
    // The runtime's own client, calling on a connection of its own, and a
    // client's bind in its socket before the server looks.
    std::atomic<unsigned32> call_st{1};
    std::atomic<bool> call_done{false};
    std::thread call([&] {
      rpc_binding_handle_t own = nullptr;
      cntest::BindTcp(&own, port);
      Bytes reply;
      call_st = Call(0, {}, {}, &reply, own);
      unsigned32 st;
      rpc_binding_free(&own, &st);
      call_done = true;
    });
    const int raw = ConnectSending(kNewcomer, BindOfCall(kCallId, row.big_endian));
    if (row.waits) {
      const unsigned32 places = std::min<unsigned32>(waiting_before + 2, RPC_C_CN_MAX_WAITING);
      // The hosts held as many: the two waiting longest, of two hosts, gave
      // their places up.
      for (unsigned i = 0; i < waiting_before + 2 - places; i++) EXPECT_TRUE(RefusedAsTooBusy(filled[i], i)) << i;
      EXPECT_TRUE(eventually([&] { return Waiting() == places; })) << "the newcomers did not wait";
      EXPECT_TRUE(Open(raw));
      MoveClock(kPastMinimum);
    }
    EXPECT_TRUE(RefusedAsTooBusy(raw, kCallId));
    EXPECT_TRUE(TickUntil([&] { return call_done.load(); }));
    call.join();
    EXPECT_EQ(call_st.load(), rpc_s_server_too_busy);
    managers_held = false;
    // Those still waiting are refused in turn: nothing is held after.
    MoveClock(kPastMinimum);
    EXPECT_TRUE(eventually([] { return Waiting() == 0 && Refusing() == 0; }));
    ExpectEverythingGivenBack(5);
  }
}

// What a refused connection sends is read as it comes and checked; what
// is not a bind the server takes, or a bind that does not come within its
// time, ends the connection without a word, and nothing is held after.
TEST_F(CnHostileConnections, ARefusedConnectionIsAnsweredOnlyForABindThatComesInTime) {
  if (cntest::timer_thread_ended) GTEST_SKIP() << cntest::kNoTimerThread;
  SetLimits(1, 128);
  ASSERT_TRUE(Bound(ConnectFrom(kNewcomer)));
  const Bytes bind = BindOfCall(7);
  auto with = [&](size_t at, unsigned8 value) {
    Bytes b = bind;
    b[at] = value;
    return b;
  };
  auto frag_len = [&](unsigned32 n) {
    Bytes b = bind;
    b[8] = static_cast<unsigned8>(n);
    b[9] = static_cast<unsigned8>(n >> 8);
    return b;
  };
  struct Row {
    const char *name;
    Bytes first;     // in the socket before the server looks
    bool end_after;  // the peer then ends its side
  };
  const Row closed_at_once[] = {
      {"a request instead of a bind", Request(7, 3, 0, Bytes(8, 1)), false},
      {"a bind of another protocol version", with(0, 4), false},
      {"a frag_len short of a bind's fixed part", frag_len(20), false},
      {"a frag_len beyond the largest fragment the server takes", frag_len(rpc_g_cn_max_frag_size + 1), false},
      {"a bind cut short by the end of its peer's side", Bytes(bind.begin(), bind.begin() + 40), true},
  };
  for (const Row &row : closed_at_once) {
    SCOPED_TRACE(row.name);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    const int fd = ConnectFrom(kNewcomer);
    const bool sent = Send(fd, row.first);
    if (row.end_after) shutdown(fd, SHUT_WR);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    EXPECT_TRUE(sent);
    // The fake clock stands still: no tick has come.
    EXPECT_TRUE(ClosedSilently(fd));
    EXPECT_EQ(Refusing(), 0u);
  }
  {
    SCOPED_TRACE("a bind coming after the refusal, in pieces");
    const int fd = ConnectSending(kNewcomer, Bytes(bind.begin(), bind.begin() + 10));
    EXPECT_TRUE(eventually([] { return Refusing() == 1; }));
    EXPECT_TRUE(Open(fd));
    EXPECT_TRUE(Send(fd, Bytes(bind.begin() + 10, bind.begin() + 40)));
    MoveClock(100);
    EXPECT_TRUE(Send(fd, Bytes(bind.begin() + 40, bind.end())));
    EXPECT_TRUE(TickUntil([&] { return Refusing() == 0; }));
    EXPECT_TRUE(RefusedAsTooBusy(fd, 7));
  }
  {
    SCOPED_TRACE("no bind at all");
    const int fd = ConnectFrom(kNewcomer);
    EXPECT_TRUE(eventually([] { return Refusing() == 1; }));
    MoveClock(RPC_C_CN_REFUSING_MS / 2);
    EXPECT_TRUE(Open(fd));
    MoveClock(RPC_C_CN_REFUSING_MS / 2 + 100);
    EXPECT_TRUE(ClosedSilently(fd));
    EXPECT_EQ(Refusing(), 0u);
  }
  EXPECT_EQ(AttackerCount(rpc_e_peer_connection, kNewcomer), 1u);
  ExpectEverythingGivenBack(0);
}

// A connection the server cannot serve (its receiver cannot be made) costs
// nobody a connection: the idle one whose place it would have taken stays,
// and gives way to the next newcomer that can be served.
TEST_F(CnHostileConnections, ANewcomerTheServerCannotServeTakesNobodysPlace) {
  SetLimits(128, 2);
  const int idle[2] = {ConnectFrom(0), ConnectFrom(1)};
  for (int fd : idle) ASSERT_TRUE(Bound(fd));
  MoveClock(kPastMinimum);
  {
    // No association kept for reuse, and receivers made from now on cannot
    // get their stacks (larger than the address space left to the process).
    const cntest::SetAsideKept kept(&rpc_g_cn_assoc_lookaside_list);
    long vm_kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0) vm_kb = atol(line.c_str() + 7);
    rlimit saved_as;
    getrlimit(RLIMIT_AS, &saved_as);
    rlimit tight_as = saved_as;
    tight_as.rlim_cur = static_cast<rlim_t>(vm_kb + 512 * 1024) * 1024;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    dce_pthread_attr_t saved = rpc_g_default_pthread_attr;
    dce_pthread_attr_create(&rpc_g_default_pthread_attr);
    dce_pthread_attr_setstacksize(&rpc_g_default_pthread_attr, 1536L << 20);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight_as), 0);
    const int refused = ConnectFrom(kNewcomer);
    const bool closed = ClosedSilently(refused);
    setrlimit(RLIMIT_AS, &saved_as);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_g_default_pthread_attr = saved;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    ASSERT_TRUE(closed);
  }
  // The refusal and any give-up are one step of the listener: done by now.
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(rpc__cn_conn_ending(), 0u);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_EQ(ServerConnections(), connections_before + 2);
  for (int fd : idle) EXPECT_TRUE(Open(fd));
  EXPECT_TRUE(Bound(ConnectFrom(kNewcomer)));
  EXPECT_TRUE(ShutDownThenClosed(idle[0]));
  EXPECT_TRUE(Open(idle[1]));
  ExpectEverythingGivenBack(2);
}

// The receiver of a connection given up may be told while it works (here:
// dispatching a packet, the global mutex let go) rather than while it
// reads: it finds the connection given up as it comes to read again, and
// asks its peer to shut down then.
TEST_F(CnHostileConnections, AConnectionGivenUpWhileItsReceiverWorksStillAsksItsPeerToShutDown) {
  SetLimits(128, 1);
  const int idle = ConnectFrom(0);
  ASSERT_TRUE(Bound(idle));
  MoveClock(kPastMinimum);
  // The receiver's dispatch of a call packet waits, without a cancellation
  // point, until the newcomer has been served.
  static std::mutex gate_lock;
  static std::condition_variable gate;
  static bool in_dispatch, go_on;
  in_dispatch = go_on = false;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_call_dispatch = [](rpc_cn_assoc_p_t, rpc_cn_fragbuf_p_t fb) -> unsigned32 {
    RPC_CN_FRAGBUF_RELEASE(fb);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    {
      std::unique_lock<std::mutex> hold(gate_lock);
      in_dispatch = true;
      gate.notify_all();
      gate.wait(hold, [] { return go_on; });
    }
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    return rpc_s_ok;
  };
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  // A request fragment of no call: dropped, the connection still idle.
  ASSERT_TRUE(Send(idle, Request(9, 0, 0, Bytes(8, 9))));
  {
    std::unique_lock<std::mutex> hold(gate_lock);
    ASSERT_TRUE(gate.wait_for(hold, std::chrono::seconds(10), [] { return in_dispatch; }));
  }
  const bool served = Bound(ConnectFrom(kNewcomer));
  {
    std::lock_guard<std::mutex> hold(gate_lock);
    go_on = true;
  }
  gate.notify_all();
  EXPECT_TRUE(served);
  EXPECT_TRUE(ShutDownThenClosed(idle));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_call_dispatch = nullptr;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  ExpectEverythingGivenBack(1);
}

// A client calling again on its idle connection just as the full server
// gives that connection up for a newcomer: its request crosses the
// shutdown packet and is served all the same, on that connection, which
// ends once its client, its call done, closes it. The minimum is long here
// (the clock moves past the quarter of it that a connection that has not
// carried a call keeps, within two passes of the reclaimer, which asks
// such a connection to shut down once at most), so that the connection
// given up waits for its client however slow the machine.
TEST_F(CnHostileConnections, ARequestCrossingTheGiveUpOfItsConnectionIsServedOnIt) {
  SetLimits(128, 1);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_min_idle_ms = 60000;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  const int idle = ConnectFrom(0);
  ASSERT_TRUE(Bound(idle));
  MoveClock(60000 / 4 + 100);
  ASSERT_TRUE(Bound(ConnectFrom(kNewcomer)));
  // The client has not read the shutdown packet: it calls. The packet
  // comes before the answer, or after it when the request came before the
  // server's receiver got to the give-up.
  ASSERT_TRUE(Send(idle, Request(2, 3, 0, Bytes(8, 7))));
  EXPECT_TRUE(AnsweredAndAskedToShutDown(idle, Bytes(8, 7)));
  shutdown(idle, SHUT_WR);
  EXPECT_TRUE(ClosedWithin(idle, 5000));
  ExpectEverythingGivenBack(1);
}

// A gate on the reads of one connection, for the rows that hold its reader
// back: before it reads (bytes then wait in the socket), or once it has
// read (bytes then wait in its hands), for ten seconds at most (a row that
// waits on the reader itself then fails rather than hangs). Every read of
// the test goes through it; the reader of the gated connection, nudged,
// comes to it at once.
namespace reader_gate {
std::mutex lock;
std::condition_variable changed;
std::atomic<rpc_cn_assoc_p_t> gated{nullptr};
bool hold_before = false, hold_after = false, at_gate = false, read_done = false;

int Read(rpc_cn_assoc_p_t assoc, unsigned8 *buf, unsigned32 len, int *cc) {
  if (assoc == gated) {
    std::unique_lock<std::mutex> hold(lock);
    at_gate = true;
    changed.notify_all();
    changed.wait_for(hold, std::chrono::seconds(10), [] { return !hold_before; });
  }
  const int serr = rpc__cn_socket_read(assoc, buf, len, cc);
  if (assoc == gated && *cc > 0) {
    std::unique_lock<std::mutex> hold(lock);
    read_done = true;
    changed.notify_all();
    changed.wait_for(hold, std::chrono::seconds(10), [] { return !hold_after; });
  }
  return serr;
}

// Installed while no connection of the test is open (global mutex held).
void Install() { rpc_g_cn_socket_read = Read; }

// Gates the connection and waits until its reader is at the gate (global
// mutex not held).
bool Close(rpc_cn_assoc_p_t assoc, bool before, bool after) {
  {
    std::lock_guard<std::mutex> hold(lock);
    hold_before = before;
    hold_after = after;
    at_gate = read_done = false;
  }
  gated = assoc;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  __atomic_store_n(&assoc->rcvr_nudge, 1u, __ATOMIC_RELEASE);
  dce_pthread_wake_np(assoc->rcvr_thread);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  std::unique_lock<std::mutex> hold(lock);
  return changed.wait_for(hold, std::chrono::seconds(30), [] { return at_gate; });
}

// Lets the reader read; true once it has read (it stays held after the
// read if the gate says so).
bool LetRead() {
  std::unique_lock<std::mutex> hold(lock);
  hold_before = false;
  changed.notify_all();
  return changed.wait_for(hold, std::chrono::seconds(30), [] { return read_done; });
}

void Open() {
  gated = nullptr;
  std::lock_guard<std::mutex> hold(lock);
  hold_before = hold_after = false;
  changed.notify_all();
}

bool SocketHolds(rpc_socket_t s) {
  int pending = 0;
  return ioctl(s, FIONREAD, &pending) == 0 && pending > 0;
}
}  // namespace reader_gate

// Bytes of its client that the server has not handed on keep an idle
// connection from giving way: still in its socket (its reader held back),
// or read by its reader and not yet dispatched; once dispatched they are
// the call they carry, answered on that connection.
TEST_F(CnHostileConnections, AConnectionWhoseClientsBytesAreNotYetHandedOnIsNotIdle) {
  namespace gate = reader_gate;
  SetLimits(128, 1);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  gate::Install();
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  const int idle = ConnectFrom(0);
  ASSERT_TRUE(Bound(idle));
  rpc_cn_assoc_p_t server_side = nullptr;
  EachConnection([&](rpc_cn_assoc_p_t a) { server_side = a; });
  ASSERT_NE(server_side, nullptr);
  MoveClock(kPastMinimum);
  const rpc_addr_t newcomer_addr = HostAddress(AttackerHost(kNewcomer));
  rpc_peer_p_t newcomer = rpc__peer_find(&newcomer_addr);
  // The connection a newcomer at the total would take the place of, or
  // none (its counts go back at once).
  auto displaces = [&] {
    rpc_cn_assoc_p_t displaced = nullptr;
    boolean32 full = FALSE;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (rpc__cn_conn_admit(newcomer, &displaced, &full)) rpc__cn_conn_unused(newcomer);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return displaced;
  };
  EXPECT_EQ(displaces(), server_side) << "idle with nothing unread, it gives way";
  ASSERT_TRUE(gate::Close(server_side, true, true));
  ASSERT_TRUE(Send(idle, Request(2, 3, 0, Bytes(8, 7))));
  ASSERT_TRUE(eventually([&] { return gate::SocketHolds(server_side->socket); }));
  EXPECT_EQ(displaces(), nullptr) << "with a request in its socket";
  ASSERT_TRUE(gate::LetRead());
  EXPECT_EQ(displaces(), nullptr) << "with a request read and not yet dispatched";
  gate::Open();
  rpc__peer_release(&newcomer);
  Bytes answer;
  EXPECT_TRUE(ReadAnswer(idle, &answer));
  EXPECT_EQ(answer, Bytes(8, 7));
  ExpectEverythingGivenBack(1);
}

// The runtime's client gives no new call to an idle association that its
// server has asked to shut down, as far as it can tell without waiting:
// here the association's reader is held back, and the shutdown packet
// waits in its socket as the client calls again. The association is shut
// down, and the call goes on a new connection (which takes the place of
// the other host's idle one) and is answered.
TEST_F(CnHostileConnections, TheClientCallsOnANewConnectionWhenItsIdleOneWasAskedToShutDown) {
  namespace gate = reader_gate;
  SetLimits(128, 2);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  gate::Install();
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  Bytes reply;
  ASSERT_EQ(Call(0, {}, Bytes(8, 1), &reply), rpc_s_ok);
  auto group = [this] {
    return rpc__cn_assoc_grp_from_id(reinterpret_cast<rpc_cn_binding_rep_p_t>(binding)->grp_id);
  };
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  ASSERT_NE(group(), nullptr);
  ASSERT_EQ(group()->assoc_count, 1u);
  auto *client_side = static_cast<rpc_cn_assoc_p_t>(group()->assocs.first);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  ASSERT_TRUE(gate::Close(client_side, true, false));
  // Accepted after the client's connection went idle: the client's is the
  // older, and gives way to the newcomer.
  const int other = ConnectFrom(0);
  ASSERT_TRUE(Bound(other));
  MoveClock(kPastMinimum);
  ASSERT_TRUE(Bound(ConnectFrom(kNewcomer)));
  ASSERT_TRUE(eventually([&] { return gate::SocketHolds(client_side->socket); }))
      << "the client's connection was not asked to shut down";
  Bytes again;
  ASSERT_EQ(Call(0, {}, Bytes(8, 2), &again), rpc_s_ok);
  EXPECT_EQ(again, Bytes(8, 2));
  // Its receiver still held back, the association is shut down as its
  // machine would on hearing the request (its block stays while the
  // receiver holds it).
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(client_side->state.cur_state, RPC_C_CLIENT_ASSOC_CLOSED)
      << "the call went on the association asked to shut down";
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  gate::Open();
  ExpectEverythingGivenBack(1);
}

// Reads of the connections from one address held back until let go, as a
// loaded server's receivers are held back: the receiver of such a
// connection has not yet looked at its socket.
namespace held_reads {
std::mutex lock;
std::condition_variable changed;
in_addr_t held_from = INADDR_NONE;  // network order
unsigned holding = 0;               // reads held now
bool Held(rpc_cn_assoc_p_t assoc) {
  sockaddr_in peer = {};
  socklen_t len = sizeof peer;
  return getpeername(assoc->socket, reinterpret_cast<sockaddr *>(&peer), &len) == 0 &&
         peer.sin_addr.s_addr == held_from;
}
int Read(rpc_cn_assoc_p_t assoc, unsigned8 *buf, unsigned32 len, int *cc) {
  {
    std::unique_lock<std::mutex> hold(lock);
    if (held_from != INADDR_NONE && Held(assoc)) {
      holding++;
      changed.notify_all();
      changed.wait(hold, [&] { return held_from == INADDR_NONE || !Held(assoc); });
      holding--;
    }
  }
  return rpc__cn_socket_read(assoc, buf, len, cc);
}
// Every read goes through Read from now on: set while no connection is
// read (receivers read it without the global mutex), and left in place.
void Install() {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_socket_read = Read;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}
// Holds the reads of connections from `from` while it lives.
struct Hold {
  explicit Hold(in_addr from) {
    std::lock_guard<std::mutex> hold(lock);
    held_from = from.s_addr;
  }
  ~Hold() { Release(); }
  // True once a read is held.
  static bool Holding() {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::seconds(30), [] { return holding > 0; });
  }
  static void Release() {
    std::lock_guard<std::mutex> hold(lock);
    held_from = INADDR_NONE;
    changed.notify_all();
  }
};
}  // namespace held_reads

// The time a new connection has for its bind and first call counts only
// time in which the server could have read what its client sent: a
// connection whose receiver has not yet looked for its bind (the bind
// waiting in its socket) is not idle however long the server takes to get
// to it, and once its bind is answered its client has the whole quarter of
// the minimum for its first call. (The newcomers meanwhile wait for a
// place, and are refused once they have waited the minimum.)
TEST_F(CnHostileConnections, ANewConnectionsTimeCountsOnlyOnceItsServerCouldReadItsBind) {
  if (cntest::timer_thread_ended) GTEST_SKIP() << cntest::kNoTimerThread;
  SetLimits(128, 1);
  held_reads::Install();
  const unsigned32 quarter = kMinIdleMs / 4;
  int slow = -1;
  {
    held_reads::Hold hold(AttackerHost(0));
    slow = ConnectSending(0, BindPdu());
    ASSERT_TRUE(held_reads::Hold::Holding());
    EXPECT_EQ(Unlooked(), 1u);
    MoveClock(kPastMinimum);
    ASSERT_TRUE(Send(ConnectFrom(kNewcomer), BindPdu()));
    EXPECT_TRUE(eventually([] { return Waiting() == 1; }))
        << "a newcomer took the place of a connection whose bind the server had not read";
    EXPECT_TRUE(Open(slow));
  }
  Bytes ack;
  ASSERT_TRUE(ReadPdu(slow, &ack));
  ASSERT_EQ(ack[2], RPC_C_CN_PKT_BIND_ACK);
  // Answered just now: idle for less than the quarter, whatever passed
  // before. Another newcomer waits too.
  MoveClock(quarter - 10);
  ASSERT_TRUE(Send(ConnectFrom(kNewcomer + 1), BindPdu()));
  EXPECT_TRUE(eventually([] { return Waiting() == 2; }))
      << "a newcomer took the place of a connection bound less than a quarter of the minimum ago";
  Bytes answer;
  EXPECT_TRUE(Send(slow, Request(2, 3, 0, Bytes(8, 7))) && ReadAnswer(slow, &answer));
  EXPECT_EQ(answer, Bytes(8, 7));
  // The newcomers, having waited the minimum, are refused; or one takes
  // the place of the connection, idle for the minimum since its call.
  MoveClock(kPastMinimum);
  EXPECT_TRUE(eventually([] { return Waiting() == 0 && Refusing() == 0; }));
  ExpectEverythingGivenBack(1, 2);
}

// What a client takes to send its bind counts as its connection's time: a
// client that binds late and then calls on nothing, or that sends its bind
// a little at a time, holds its connection no longer than the quarter of
// the minimum from the server's first look, as one that sends nothing.
TEST_F(CnHostileConnections, AClientSlowWithItsBindHoldsItsConnectionNoLongerThanOneSendingNothing) {
  const unsigned32 quarter = kMinIdleMs / 4;
  const Bytes bind = BindPdu();
  struct Row {
    const char *name;
    size_t first, then;  // the bytes of the bind sent at once, and once the clock moved
  };
  const Row rows[] = {
      {"its bind sent late, whole, and answered", 0, bind.size()},
      {"its bind sent a little at a time", 10, 20},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    SetLimits(128, 1);
    const int slow = ConnectFrom(0);
    ASSERT_TRUE(eventually([&] { return ServerConnections() == connections_before + 1 && Unlooked() == 0; }));
    ASSERT_TRUE(Send(slow, Bytes(bind.begin(), bind.begin() + static_cast<long>(row.first))));
    MoveClock(quarter - 10);
    ASSERT_TRUE(Send(slow, Bytes(bind.begin() + static_cast<long>(row.first),
                                 bind.begin() + static_cast<long>(row.first + row.then))));
    const bool whole = row.first + row.then == bind.size();
    Bytes ack;
    if (whole) {
      ASSERT_TRUE(ReadPdu(slow, &ack) && ack[2] == RPC_C_CN_PKT_BIND_ACK);
    }
    // Its receiver has taken what came and waits for the rest.
    ASSERT_TRUE(eventually([] { return Unread() == 0; }));
    MoveClock(10);
    EXPECT_TRUE(Bound(ConnectFrom(kNewcomer))) << "the newcomer found no place";
    // The connection given up ends once its client has heard (a bound one
    // is asked to shut down) and closes it.
    if (whole) {
      Bytes pdu;
      EXPECT_TRUE(ReadPdu(slow, &pdu) && pdu == kShutdownPdu);
    }
    ExpectEverythingGivenBack(1);
  }
}

// A connection given up ends within its bound whatever its client sends:
// part of a fragment (of a request after the shutdown, or of the bind of a
// connection given up before it bound) makes no call and holds the
// connection no longer than silence does, and the places the connections
// held while they ended are free again for newcomers.
TEST_F(CnHostileConnections, AConnectionGivenUpEndsInTimeWhateverPartOfAFragmentItsClientSends) {
  struct Row {
    const char *name;
    bool bound;       // bound before it is given up (and then asked to shut down)
    Bytes then;       // what its client sends then, and no more
  };
  const Row rows[] = {
      {"bound, silent", true, {}},
      {"bound, five bytes of a header after the shutdown", true, {5, 0, RPC_C_CN_PKT_REQUEST, 3, 0x10}},
      {"not bound, five bytes of its bind", false, {5, 0, RPC_C_CN_PKT_BIND, 3, 0x10}},
  };
  unsigned newcomers = 0;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    SetLimits(128, 2);
    int given[2];
    for (unsigned h = 0; h < 2; h++) {
      given[h] = ConnectFrom(h);
      if (row.bound) {
        ASSERT_TRUE(Bound(given[h]));
      }
    }
    ASSERT_TRUE(eventually([&] { return ServerConnections() == connections_before + 2 && Unlooked() == 0; }));
    MoveClock(kPastMinimum);
    for (unsigned h = 0; h < 2; h++) ASSERT_TRUE(Bound(ConnectFrom(kNewcomer + newcomers++)));
    for (int fd : given) {
      if (row.bound) {
        Bytes pdu;
        ASSERT_TRUE(ReadPdu(fd, &pdu));
        EXPECT_EQ(pdu, kShutdownPdu);
      }
      if (!row.then.empty()) {
        ASSERT_TRUE(Send(fd, row.then));
      }
    }
    // Its end is bound by the minimum (a fifth of a second here); the idle
    // limit, which a fragment begun would wait for, is ten minutes.
    for (int fd : given) ASSERT_TRUE(ClosedWithin(fd, 30000)) << "a connection given up outlived its bound";
    EXPECT_TRUE(eventually([] { return Counted(rpc__cn_conn_ending) == 0; }));
    MoveClock(kPastMinimum);
    EXPECT_TRUE(Bound(ConnectFrom(kNewcomer + newcomers++))) << "no place for a newcomer";
    ExpectEverythingGivenBack(2, newcomers);
  }
}

// Reads of the connections from one address, each held until the test
// lets it go and then not made: the reader goes round and looks at its
// connection again, as a reader woken without bytes does. So a request can
// wait in a connection's socket while the connection's bound passes.
namespace held_looks {
std::mutex lock;
std::condition_variable changed;
in_addr_t from = INADDR_NONE;  // network order
unsigned arrived = 0, let_go = 0;
int Read(rpc_cn_assoc_p_t assoc, unsigned8 *buf, unsigned32 len, int *cc) {
  {
    std::unique_lock<std::mutex> hold(lock);
    sockaddr_in peer = {};
    socklen_t peer_len = sizeof peer;
    if (from != INADDR_NONE && getpeername(assoc->socket, reinterpret_cast<sockaddr *>(&peer), &peer_len) == 0 &&
        peer.sin_addr.s_addr == from) {
      const unsigned mine = ++arrived;
      changed.notify_all();
      changed.wait_for(hold, std::chrono::seconds(30), [&] { return let_go >= mine; });
      __atomic_store_n(&assoc->rcvr_nudge, 1u, __ATOMIC_RELEASE);
      *cc = -1;
      return RPC_C_SOCKET_EINTR;
    }
  }
  return rpc__cn_socket_read(assoc, buf, len, cc);
}
// Every read goes through Read from now on: set while no connection is
// read, and left in place.
void Install() {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_socket_read = Read;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}
// Holds the reads of connections from `host` from now on.
void Hold(in_addr host) {
  std::lock_guard<std::mutex> hold(lock);
  from = host.s_addr;
  arrived = let_go = 0;
}
// True once the n-th read is held.
bool Arrived(unsigned n) {
  std::unique_lock<std::mutex> hold(lock);
  return changed.wait_for(hold, std::chrono::seconds(30), [n] { return arrived >= n; });
}
// Lets the held reads go; with `last`, no read is held from now on.
void LetGo(bool last) {
  std::lock_guard<std::mutex> hold(lock);
  let_go = arrived;
  if (last) from = INADDR_NONE;
  changed.notify_all();
}
}  // namespace held_looks

// A request of its client waiting in a given-up connection's socket as the
// connection's bound passes is read and served on it (the bound ends the
// connection only once what its client had sent by then carries nothing).
TEST_F(CnHostileConnections, ARequestWaitingAsAGivenUpConnectionsBoundPassesIsServed) {
  SetLimits(128, 1);
  held_looks::Install();
  const int idle = ConnectFrom(0);
  ASSERT_TRUE(Bound(idle));
  rpc_cn_assoc_p_t server_side = nullptr;
  EachConnection([&](rpc_cn_assoc_p_t a) { server_side = a; });
  ASSERT_NE(server_side, nullptr);
  held_looks::Hold(AttackerHost(0));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  __atomic_store_n(&server_side->rcvr_nudge, 1u, __ATOMIC_RELEASE);
  dce_pthread_wake_np(server_side->rcvr_thread);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  ASSERT_TRUE(held_looks::Arrived(1));
  MoveClock(kPastMinimum);
  ASSERT_TRUE(Bound(ConnectFrom(kNewcomer)));
  // Let go, the reader asks the client to shut down and reads again.
  held_looks::LetGo(false);
  Bytes pdu;
  ASSERT_TRUE(ReadPdu(idle, &pdu));
  ASSERT_EQ(pdu, kShutdownPdu);
  ASSERT_TRUE(held_looks::Arrived(2));
  // A request its client sent before it heard, held up on its way past the
  // bound.
  ASSERT_TRUE(Send(idle, Request(2, 3, 0, Bytes(8, 7))));
  Pause(static_cast<int>(2 * kMinIdleMs));
  held_looks::LetGo(true);
  Bytes answer;
  EXPECT_TRUE(ReadAnswer(idle, &answer)) << "the request was lost with the connection";
  EXPECT_EQ(answer, Bytes(8, 7));
  shutdown(idle, SHUT_WR);
  EXPECT_TRUE(ClosedWithin(idle, 30000));
  ExpectEverythingGivenBack(1);
}

// A client given up before it bound is asked to shut down once it binds,
// and has the minimum from then to hear it: here its bind waits in its
// socket as the bound counted from the give-up passes, is read and
// answered, and the request the client sends on the answer is served.
TEST_F(CnHostileConnections, AClientGivenUpBeforeItBoundHasTheMinimumFromItsShutdownToHearIt) {
  // The client's time to send its request on the bind's answer, however
  // loaded the machine.
  constexpr unsigned32 kMinimum = 1000;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_min_idle_ms = kMinimum;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  SetLimits(128, 1);
  held_looks::Install();
  const int late = ConnectFrom(0);
  ASSERT_TRUE(eventually([&] { return ServerConnections() == connections_before + 1 && Unlooked() == 0; }));
  held_looks::Hold(AttackerHost(0));
  MoveClock(kMinimum / 4 + 100);
  ASSERT_TRUE(Bound(ConnectFrom(kNewcomer)));
  ASSERT_TRUE(held_looks::Arrived(1));
  ASSERT_TRUE(Send(late, BindPdu()));
  Pause(static_cast<int>(2 * kMinimum));
  held_looks::LetGo(true);
  Bytes ack;
  ASSERT_TRUE(ReadPdu(late, &ack)) << "the bind was lost with the connection";
  ASSERT_EQ(ack[2], RPC_C_CN_PKT_BIND_ACK);
  ASSERT_TRUE(Send(late, Request(2, 3, 0, Bytes(8, 7))));
  EXPECT_TRUE(AnsweredAndAskedToShutDown(late, Bytes(8, 7)));
  shutdown(late, SHUT_WR);
  EXPECT_TRUE(ClosedWithin(late, 30000));
  ExpectEverythingGivenBack(1);
}

// The contexts' rundowns the server ran, for the row below.
std::atomic<int> kept_rundowns{0};
void CountRundown(rpc_client_handle_t) { kept_rundowns++; }

// A connection that is the last one its group keeps while the group holds
// context handles never gives way to a newcomer: its end would run its
// client's contexts down. Of a group holding contexts on two connections
// one gives way, and the other then stays; so does the one given up once
// the other has gone, as long as its client keeps it (as a client keeps
// its group's last association when asked to shut down), and it serves
// its client's calls. Nothing is run down.
TEST_F(CnHostileConnections, TheLastConnectionOfAGroupHoldingContextsNeverGivesWay) {
  if (cntest::timer_thread_ended) GTEST_SKIP() << cntest::kNoTimerThread;
  SetLimits(128, 2);
  const int first = ConnectFrom(0);
  Bytes ack;
  ASSERT_TRUE(Send(first, BindPdu()) && ReadPdu(first, &ack) && ack[2] == RPC_C_CN_PKT_BIND_ACK);
  const unsigned32 group = cntest::U32(ack, 20);
  const int second = ConnectFrom(0);
  ASSERT_TRUE(Send(second, BindNaming(group)) && ReadPdu(second, &ack) && ack[2] == RPC_C_CN_PKT_BIND_ACK);
  ASSERT_EQ(cntest::U32(ack, 20), group);
  // A context opened for the client, as the server's context store does.
  const auto client = reinterpret_cast<rpc_client_handle_t>(static_cast<uintptr_t>(group));
  kept_rundowns = 0;
  unsigned32 st;
  rpc__cn_network_mon(nullptr, client, CountRundown, &st);
  ASSERT_EQ(st, rpc_s_ok);
  MoveClock(kPastMinimum);
  ASSERT_TRUE(Bound(ConnectFrom(kNewcomer)));
  Bytes pdu;
  ASSERT_TRUE(ReadPdu(first, &pdu));
  EXPECT_EQ(pdu, kShutdownPdu) << "the connection idle longest did not give way";
  const int waiting = ConnectFrom(kNewcomer + 1);
  ASSERT_TRUE(Send(waiting, BindPdu()));
  EXPECT_TRUE(eventually([] { return Waiting() == 1; })) << "the group's last connection gave way";
  EXPECT_TRUE(Open(second));
  // The client lets its other connection go and keeps the one given up,
  // now its group's last: it stays past its bound, and serves a call.
  close(second);
  Pause(static_cast<int>(2 * kMinIdleMs));
  EXPECT_TRUE(Open(first)) << "the group's last connection ended while its client kept it";
  Bytes answer;
  EXPECT_TRUE(Send(first, Request(2, 3, 0, Bytes(8, 7))) && ReadAnswer(first, &answer));
  EXPECT_EQ(answer, Bytes(8, 7));
  EXPECT_EQ(kept_rundowns.load(), 0);
  // The contexts closed, it ends; the newcomer waiting is served.
  rpc__cn_network_stop_mon(nullptr, client, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_TRUE(ClosedWithin(first, 30000));
  MoveClock(100);
  EXPECT_TRUE(eventually([] { return Waiting() == 0; }));
  EXPECT_TRUE(ReadPdu(waiting, &ack) && ack[2] == RPC_C_CN_PKT_BIND_ACK) << "the newcomer waiting was not served";
  EXPECT_EQ(kept_rundowns.load(), 0);
  ExpectEverythingGivenBack(1, 2);
}

// A connection waiting for a place whose bind names the group of a
// connection of its own host takes that one's place as soon as it is idle
// after a call, without the minimum others wait for (a client's threads
// share their connections: one coming back finds the new connection in
// its group), even behind connections waiting before it, which still wait
// for a connection idle for its minimum: another host's, and one of the
// same host naming no group (another client behind the same address).
TEST_F(CnHostileConnections, AConnectionTakesThePlaceOfItsOwnClientsConnectionIdleAfterACallAtOnce) {
  if (cntest::timer_thread_ended) GTEST_SKIP() << cntest::kNoTimerThread;
  SetLimits(128, 1);
  managers_held = true;
  const int busy = ConnectFrom(0);
  Bytes ack;
  ASSERT_TRUE(Send(busy, BindPdu()) && ReadPdu(busy, &ack) && ack[2] == RPC_C_CN_PKT_BIND_ACK);
  const unsigned32 group = cntest::U32(ack, 20);
  ASSERT_TRUE(Send(busy, Request(2, 3, 1, Bytes(8, 1))));
  ASSERT_TRUE(eventually([] { return rpc__cthread_idle_count() == kThreads - 1; }));
  const int other = ConnectFrom(kNewcomer);
  ASSERT_TRUE(Send(other, BindPdu()));
  ASSERT_TRUE(eventually([] { return Waiting() == 1; }));
  const int stranger = ConnectFrom(0);
  ASSERT_TRUE(Send(stranger, BindPdu()));
  ASSERT_TRUE(eventually([] { return Waiting() == 2; }));
  const int own = ConnectFrom(0);
  ASSERT_TRUE(Send(own, BindNaming(group)));
  ASSERT_TRUE(eventually([] { return Waiting() == 3; }));
  managers_held = false;
  Bytes answer;
  ASSERT_TRUE(ReadAnswer(busy, &answer));
  ASSERT_TRUE(eventually([] { return Connections(CallEnded) == 1; }));
  // A tick, far within the minimum.
  MoveClock(100);
  EXPECT_TRUE(ReadPdu(own, &ack) && ack[2] == RPC_C_CN_PKT_BIND_ACK) << "not served in its own client's place";
  EXPECT_EQ(cntest::U32(ack, 20), group);
  EXPECT_TRUE(ShutDownThenClosed(busy));
  EXPECT_EQ(Waiting(), 2u);
  EXPECT_TRUE(Open(other));
  EXPECT_TRUE(Open(stranger));
  MoveClock(kPastMinimum);
  EXPECT_TRUE(eventually([] { return Waiting() == 0; }));
  ExpectEverythingGivenBack(1);
}

// ---- Presentation contexts ----

// A second interface, which a peer may try to move a context to: its one
// operation answers "other".
void OtherStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  if (*st != rpc_s_ok) return;
  OneVec v({'o', 't', 'h', 'e', 'r'});
  rpc_comm_transmit(call, &v.v, st);
  if (*st != rpc_s_ok) v.ReleaseUnsent();
}

rpc_v2_server_stub_proc_t other_stubs[] = {OtherStub};
pointer_t other_mgr[1] = {};
rpc_if_rep_t other_if = {1, 1, 0x00000001,
                         {0x5b0c9d41, 0x1e2f, 0x4a3b, 0x9c, 0x8d, {0x7e, 0x6f, 0x50, 0x41, 0x32, 0x23}},
                         2, {0, nullptr}, {1, &ndr}, reinterpret_cast<pointer_t>(other_stubs), other_mgr};

// An alter context (call id `id`) proposing each (context id, interface)
// in NDR.
Bytes AlterPdu(unsigned32 id, const std::vector<std::pair<unsigned, const rpc_if_rep_t *>> &elements) {
  Bytes body;
  Put16(body, 4096);
  Put16(body, 4096);
  Put32(body, 0);
  body.insert(body.end(), {static_cast<unsigned8>(elements.size()), 0, 0, 0});
  for (auto [ctx, ifr] : elements) {
    Put16(body, ctx);
    body.insert(body.end(), {1, 0});
    const auto *if_bytes = reinterpret_cast<const unsigned8 *>(&ifr->id);
    body.insert(body.end(), if_bytes, if_bytes + 16);
    Put32(body, ifr->vers);
    const auto *syntax_bytes = reinterpret_cast<const unsigned8 *>(&ndr.id);
    body.insert(body.end(), syntax_bytes, syntax_bytes + 16);
    Put32(body, ndr.version);
  }
  Bytes f = {5, 0, RPC_C_CN_PKT_ALTER_CONTEXT, 3, 0x10, 0, 0, 0};
  Put16(f, static_cast<unsigned>(16 + body.size()));
  Put16(f, 0);
  Put32(f, id);
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

// The (result, reason) pairs of a bind_ack or alter_context_resp.
std::vector<std::pair<unsigned, unsigned>> Verdicts(const Bytes &answer) {
  std::vector<std::pair<unsigned, unsigned>> out;
  size_t at = (26 + U16(answer, 24) + 3) & ~size_t{3};
  if (answer.size() < at + 4) return out;
  for (unsigned i = 0; i < answer[at] && at + 4 + 24 * (i + 1) <= answer.size(); i++)
    out.emplace_back(U16(answer, at + 4 + 24 * i), U16(answer, at + 6 + 24 * i));
  return out;
}

// The most presentation contexts any association of the server holds.
unsigned MostContextsHeld() {
  unsigned most = 0;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  for (unsigned i = 0; i < rpc_g_cn_assoc_grp_tbl.grp_count; i++) {
    rpc_cn_assoc_grp_p_t g = rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[i];
    if (!(g->flags & RPC_C_CN_ASSOC_GRP_SERVER)) continue;
    for (auto *a = static_cast<rpc_cn_assoc_p_t>(g->assocs.first); a; a = static_cast<rpc_cn_assoc_p_t>(a->link.next)) {
      unsigned n = 0;
      for (auto *sx = static_cast<rpc_cn_syntax_p_t>(a->syntaxes.first); sx;
           sx = static_cast<rpc_cn_syntax_p_t>(sx->link.next))
        n++;
      most = std::max(most, n);
    }
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return most;
}

// Peers that define contexts over and over, redefine them, or define more
// than an association may hold: a context keeps what was acknowledged for
// it, the server holds no more than its bound per association, and a
// normal client is served throughout.
class CnHostileContexts : public CnHostile {
 protected:
  static constexpr unsigned32 kMaxContexts = 64;
  unsigned32 saved_max = 0;

  void SetUp() override {
    CnHostile::SetUp();
    unsigned32 st;
    rpc_server_register_if(&other_if, nullptr, nullptr, &st);
    ASSERT_EQ(st, rpc_s_ok);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    saved_max = rpc_g_cn_max_pres_contexts;
    rpc_g_cn_max_pres_contexts = kMaxContexts;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
  void TearDown() override {
    unsigned32 st;
    rpc_server_unregister_if(&other_if, nullptr, &st);
    CnHostile::TearDown();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_g_cn_max_pres_contexts = saved_max;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }

  // The answer to a request of operation `op` on context `ctx`.
  static Bytes Ask(int fd, unsigned32 id, unsigned ctx, unsigned op, const Bytes &data) {
    Bytes reply;
    EXPECT_TRUE(Send(fd, Request(id, 3, op, data, 0, ctx)));
    EXPECT_TRUE(ReadPdu(fd, &reply));
    return reply;
  }
};

TEST_F(CnHostileContexts, ContextsKeepTheirFirstDefinitionUpToTheBound) {
  const Bytes data = {9, 8, 7, 6, 5};
  auto echoed = [&](const Bytes &reply) {
    return reply.size() == 24 + data.size() && reply[2] == RPC_C_CN_PKT_RESPONSE && Bytes(reply.begin() + 24, reply.end()) == data;
  };
  const Row rows[] = {
      {"alter contexts of 90 elements, all naming context 1",
       [&] {
         int fd = BoundPeer();
         Held before = Measure();
         const Bytes alter = AlterPdu(7, std::vector<std::pair<unsigned, const rpc_if_rep_t *>>(90, {1, &hostile_if}));
         // Eight answers in flight at a time.
         unsigned accepted = 0, answered = 0;
         for (int batch = 0; batch < 625; batch++) {
           for (int i = 0; i < 8; i++) ASSERT_TRUE(Send(fd, alter));
           for (int i = 0; i < 8; i++) {
             Bytes answer;
             ASSERT_TRUE(ReadPdu(fd, &answer));
             ASSERT_EQ(answer[2], RPC_C_CN_PKT_ALTER_CONTEXT_RESP);
             for (auto v : Verdicts(answer)) accepted += v.first == 0 ? 1 : 0;
             answered++;
           }
         }
         Held after = Measure();
         printf("[ contexts ] %u answers accepting %u elements of context 1; %s -> %s\n", answered, accepted,
                Text(before).c_str(), Text(after).c_str());
         // Each element proposes what context 1 is: each is confirmed,
         // and one context is defined for them all. A context for each
         // element would take tens of MiB more (the sanitizers' allocators
         // keep some of what the answers freed).
         EXPECT_EQ(accepted, answered * 90);
         EXPECT_EQ(MostContextsHeld(), 2u);
         EXPECT_LE(after.rss_kb, before.rss_kb + 16 * 1024);
         EXPECT_TRUE(echoed(Ask(fd, 2, 1, 0, data)));
       }},
      {"context 0 moved to another interface, and a new id defined twice in one list",
       [&] {
         int fd = BoundPeer();
         ASSERT_TRUE(Send(fd, AlterPdu(7, {{0, &other_if}, {3, &other_if}, {3, &hostile_if}})));
         Bytes answer;
         ASSERT_TRUE(ReadPdu(fd, &answer));
         ASSERT_EQ(answer[2], RPC_C_CN_PKT_ALTER_CONTEXT_RESP);
         EXPECT_EQ(Verdicts(answer), (std::vector<std::pair<unsigned, unsigned>>{{2, 0}, {0, 0}, {2, 0}}));
         // Each context runs what was acknowledged for it.
         EXPECT_TRUE(echoed(Ask(fd, 2, 0, 0, data)));
         Bytes other = Ask(fd, 3, 3, 0, data);
         EXPECT_EQ(Bytes(other.begin() + std::min<size_t>(24, other.size()), other.end()),
                   (Bytes{'o', 't', 'h', 'e', 'r'}));
       }},
      {"distinct context ids up to and past the bound",
       [&] {
         int fd = BoundPeer();
         std::vector<std::pair<unsigned, unsigned>> verdicts;
         for (unsigned first = 1; first < 200; first += 50) {
           std::vector<std::pair<unsigned, const rpc_if_rep_t *>> elements;
           for (unsigned ctx = first; ctx < first + 50; ctx++) elements.push_back({ctx * 331 % 65536, &hostile_if});
           ASSERT_TRUE(Send(fd, AlterPdu(first, elements)));
           Bytes answer;
           ASSERT_TRUE(ReadPdu(fd, &answer));
           for (auto v : Verdicts(answer)) verdicts.push_back(v);
         }
         ASSERT_EQ(verdicts.size(), 200u);
         // Context 0 of the bind and 63 more fill the bound; the rest are
         // refused for the server's local limit.
         for (size_t i = 0; i < verdicts.size(); i++)
           EXPECT_EQ(verdicts[i], (i < kMaxContexts - 1 ? std::pair<unsigned, unsigned>{0, 0}
                                                        : std::pair<unsigned, unsigned>{2, 3}))
               << i;
         EXPECT_EQ(MostContextsHeld(), kMaxContexts);
         EXPECT_TRUE(echoed(Ask(fd, 2, (kMaxContexts - 1) * 331 % 65536, 0, data)));
         EXPECT_EQ(Ask(fd, 3, kMaxContexts * 331 % 65536, 0, data)[2], RPC_C_CN_PKT_FAULT);
         EXPECT_TRUE(echoed(Ask(fd, 4, 0, 0, data)));
       }},
  };
  RunAttacks(rows);
}

// A last fragment with no stub data ends its request or its reply: through
// the relay, a request whose data filled its first fragment and a reply
// sent with transmit and then block-until-free.
TEST_F(CnHostile, AnEmptyLastFragmentEndsTheRequestAndTheReply) {
  cntest::Relay relay(port);
  BindTo(relay.port);
  Bytes data(4096 - 24);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<unsigned8>(i * 13);
  Bytes reply;
  ASSERT_EQ(Call(2, data, {}, &reply), rpc_s_ok);
  EXPECT_EQ(reply, data);
  auto empty_last = [&](cntest::Relay::Dir dir, unsigned8 ptype) {
    for (const Bytes &p : relay.Sent(dir))
      if (p[2] == ptype && p[3] == RPC_C_CN_FLAGS_LAST_FRAG && U16(p, 8) == 24) return true;
    return false;
  };
  EXPECT_TRUE(empty_last(cntest::Relay::kToClient, RPC_C_CN_PKT_RESPONSE));
  // This runtime's client never ends a request with an empty fragment: a
  // peer's request that does so is answered.
  int fd = BoundPeer();
  ASSERT_TRUE(Send(fd, Request(1, 1, 0, Bytes(30, 6), 30)));
  ASSERT_TRUE(Send(fd, Request(1, 2, 0, {}, 30)));
  Bytes echoed, pdu;
  do {
    ASSERT_TRUE(ReadPdu(fd, &pdu));
    ASSERT_EQ(pdu[2], RPC_C_CN_PKT_RESPONSE);
    echoed.insert(echoed.end(), pdu.begin() + 24, pdu.end());
  } while (!(pdu[3] & RPC_C_CN_FLAGS_LAST_FRAG));
  EXPECT_EQ(echoed, Bytes(30, 6));
}

}  // namespace
