// Hostile peers against a datagram server of this runtime: each row is an
// attack sent from plain UDP sockets to a server listening through the
// real listener and call threads under the fake clock. After each, a
// normal client of the runtime must be answered, and the server's resident
// memory, thread count and activity entries must stay within the row's
// bounds while the attack lasts and once its time has passed.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "rpc/comcthd.h"
#include "rpc/compeer.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgquestion.h"
#include "rpc/dg/dgscall.h"
#include "rpc/dg/dgsock.h"
#include "rpc/dg/dgwait.h"
#include "rpc/dglimits.h"
#include "rpc/peerlimits.h"
#include "tests/rpc/dg/dgloop.h"
#include "tests/rpc/dg/dgtest.h"
#include "tests/sanitizers.h"

namespace {

std::atomic<bool> g_hold{false};

// A sound client's answer to the server's question who it is (q, its
// request): the activity's sequence (1), status 0; as fragment `frag` of a
// longer answer when frag >= 0.
std::vector<uint8_t> question_answer(const std::vector<uint8_t> &q, int frag = -1) {
  std::vector<uint8_t> a(q.begin(), q.begin() + 80);
  a[1] = RPC_C_DG_PT_RESPONSE;
  a[2] = frag >= 0 ? RPC_C_DG_PF_FRAG : 0;
  a[3] = 0;
  a[74] = 8;  // body: the sequence, the status
  a[75] = 0;
  if (frag >= 0) {
    a[76] = static_cast<uint8_t>(frag);
    a[77] = static_cast<uint8_t>(frag >> 8);
  }
  a.insert(a.end(), {1, 0, 0, 0, 0, 0, 0, 0});
  return a;
}

void stub_echo(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  std::vector<uint8_t> body;
  DgLoop::read_all(call, elt, &body, status);
  if (*status == rpc_s_ok) DgLoop::send_all(call, body, status);
}
// Answers in eight fragments.
void stub_big(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
              rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  DgLoop::read_all(call, elt, nullptr, status);
  std::vector<uint8_t> out(8 * 408, 0x5A);
  if (*status == rpc_s_ok) DgLoop::send_all(call, out, status);
}
// Holds its call thread while the test holds it (g_holding: the calls
// held so).
std::atomic<unsigned> g_holding{0};
void stub_wait(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  DgLoop::read_all(call, elt, nullptr, status);
  g_holding++;
  while (g_hold) usleep(1000);
  g_holding--;
  std::vector<uint8_t> out{1};
  if (*status == rpc_s_ok) DgLoop::send_all(call, out, status);
}
// Answers 16 KiB: 41 fragments at the size a server starts with.
void stub_16k(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
              rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  DgLoop::read_all(call, elt, nullptr, status);
  std::vector<uint8_t> out(16 * 1024, 0x16);
  if (*status == rpc_s_ok) DgLoop::send_all(call, out, status);
}
// Answers 30 KiB: 76 fragments at the size a server starts with, more than
// a stub may queue beyond those sent.
void stub_30k(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
              rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  DgLoop::read_all(call, elt, nullptr, status);
  std::vector<uint8_t> out(30 * 1024, 0x30);
  if (*status == rpc_s_ok) DgLoop::send_all(call, out, status);
}
// Counts its runs and the bytes of each request, and answers one byte.
std::atomic<unsigned> g_runs{0};
std::atomic<size_t> g_run_bytes{0};
void stub_count(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  std::vector<uint8_t> body;
  DgLoop::read_all(call, elt, &body, status);
  if (*status != rpc_s_ok) return;
  g_runs++;
  g_run_bytes = body.size();
  std::vector<uint8_t> out{1};
  DgLoop::send_all(call, out, status);
}
rpc_v2_server_stub_proc_t g_sepv[6] = {stub_echo, stub_big, stub_wait, stub_16k, stub_count, stub_30k};
void mgr_none() {}
void (*g_mepv[6])() = {mgr_none, mgr_none, mgr_none, mgr_none, mgr_none, mgr_none};
// The operations by what they answer.
constexpr uint16_t kOp16k = 3, kOp30k = 5;

// What the process holds: resident memory, threads, activity entries,
// packet buffers in use, the packet pool's reservations, the packets held
// against the budgets of gathered requests and of answers left to the
// transmit queue, and client host entries.
struct Usage {
  long rss_kib = 0;
  int threads = 0;
  unsigned entries = 0;
  unsigned packets = 0;
  unsigned reservations = 0;
  unsigned gathered = 0, answers = 0;
  unsigned hosts = 0;
};

long status_field(const char *name) {
  std::ifstream in("/proc/self/status");
  std::string key;
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, strlen(name), name) == 0) return std::stol(line.substr(strlen(name)));
  return -1;
}

Usage usage() {
  Usage u;
  u.rss_kib = status_field("VmRSS:");
  u.threads = static_cast<int>(status_field("Threads:"));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  u.entries = rpc__dg_sct_count();
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  u.packets = rpc_g_dg_pkt_pool.active_rqes + rpc_g_dg_pkt_pool.active_xqes;
  u.reservations = rpc_g_dg_pkt_pool.reservations;
  RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  u.gathered = rpc__dg_pkt_held(rpc_e_dg_held_gathered);
  u.answers = rpc__dg_pkt_held(rpc_e_dg_held_answers);
  u.hosts = rpc__peer_entries();
  return u;
}

// A sanitizer keeps state of its own for every thread: megabytes, where a
// thread of the runtime costs its stack's few pages.
#if defined(PONTAL_TEST_ASAN) || defined(PONTAL_TEST_TSAN)
constexpr long kThreadKiB = 2048;
#else
constexpr long kThreadKiB = 0;
#endif
// The thread sanitizer shadows what the process allocates several times
// over: a row that fills a budget of packets grows by as much again.
#if defined(PONTAL_TEST_TSAN)
constexpr long kHeapFactor = 4;
#else
constexpr long kHeapFactor = 1;
#endif

std::string text(const Usage &u) {
  return std::to_string(u.rss_kib) + " KiB, " + std::to_string(u.threads) + " threads, " +
         std::to_string(u.entries) + " activities, " + std::to_string(u.packets) + " packets, " +
         std::to_string(u.reservations) + " reservations, " + std::to_string(u.gathered) + " + " +
         std::to_string(u.answers) + " packets held, " + std::to_string(u.hosts) + " hosts";
}

class DgHostile;

// One attack: what it sends (and how long it lets pass), the simulated
// seconds after which the server must be back within bounds, and the
// most activity entries it may leave meanwhile.
struct Attack {
  const char *name;
  std::function<void(DgHostile &)> run;
  unsigned settle;
  unsigned max_entries_during;
  unsigned max_entries_after;
};

class DgHostile : public DgLoop, public ::testing::WithParamInterface<Attack> {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    call_threads = start_threads;
    start(true);
    if (IsSkipped()) return;
    ifspec = header_ifspec(6);
    serve(&ifspec, reinterpret_cast<pointer_t>(g_sepv), reinterpret_cast<pointer_t>(g_mepv));
  }
  void TearDown() override {
    g_hold = false;
    DgLoop::TearDown();
    release_held_activities();
    rpc_g_dg_max_answer_pkts = answer_pkts;
    rpc_g_dg_max_questions = max_questions;
  }
  // The call threads the server starts with.
  unsigned start_threads = 2;
  // The answers' budget and the bound of questions out, which a row may
  // lower.
  const unsigned32 answer_pkts = rpc_g_dg_max_answer_pkts;
  const unsigned32 max_questions = rpc_g_dg_max_questions;

 public:
  unsigned threads() const { return call_threads; }
  static std::vector<uint8_t> with_body(const HdrFields &h) {
    std::vector<uint8_t> b = h.bytes();
    b.resize(80 + h.len, 0xA5);
    return b;
  }
  // The server's address, for sendto.
  sockaddr_in server() const {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sin.sin_port = htons(static_cast<uint16_t>(port));
    return sin;
  }
  void send(LoopSock &from, const std::vector<uint8_t> &bytes) {
    sockaddr_in to = server();
    sendto(from.elt.sock, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
  }
  // What came to a socket before the sign that all was handled, and from
  // where.
  using Received = std::function<void(const std::vector<uint8_t> &, const sockaddr_in &)>;
  // Waits until the listener has handled everything from the socket: a
  // ping for no call sent last is answered (in order, on one socket). What
  // else comes meanwhile goes to `received`, or is dropped.
  static constexpr uint32_t kSettleActivity = 0x5e771ed0;
  void send_settle_ping(LoopSock &from) {
    HdrFields ping;
    ping.ptype = RPC_C_DG_PT_PING;
    ping.act1 = kSettleActivity;
    ping.boot = 0;
    send(from, ping.bytes());
  }
  void settled(LoopSock &from, const Received &received = nullptr) {
    send_settle_ping(from);
    std::vector<uint8_t> &b = settle_buffer;
    for (;;) {
      ASSERT_TRUE(from.readable(10000)) << "the server stopped answering";
      sockaddr_in sender{};
      socklen_t slen = sizeof sender;
      b.resize(2048);
      ssize_t n = recvfrom(from.elt.sock, b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&sender), &slen);
      b.resize(n > 0 ? static_cast<size_t>(n) : 0);
      if (b.size() >= 80 && b[1] == RPC_C_DG_PT_NOCALL && le32(&b[40]) == kSettleActivity) return;
      if (received) received(b, sender);
    }
  }
  void drain(LoopSock &s) {
    while (s.readable(0)) s.recv_raw();
  }
  // A normal client's call (at most once, as a stub makes it), on the
  // binding the client keeps: its calls after the first are of an
  // activity the server knows.
  // With fragments, a request of that many fragments at the size a
  // client starts with.
  unsigned32 normal_call(unsigned fragments = 0) {
    std::vector<uint8_t> out, in{1, 2, 3};
    if (fragments) {
      in.resize(408 * fragments);
      for (size_t i = 0; i < in.size(); i++) in[i] = static_cast<uint8_t>(i * 7);
    }
    if (!normal) normal = bind();
    unsigned32 st = DgLoop::call(normal, &ifspec, 0, 0, in, &out);
    if (st == rpc_s_ok && out != in) return 1;
    return st;
  }
  void pass(unsigned seconds) { advance(seconds); }
  // Hands a datagram to the server as its listener would, as sent from
  // `from` (an address no socket of this process can send from); false
  // when the receiver's checks drop it. The call's answers go to
  // `answer_to` when given, as if the checks had let that address by. To
  // the socket `to` when given (the server's client socket), else to the
  // server's.
  bool inject(const std::vector<uint8_t> &bytes, const rpc_addr_t &from, const rpc_addr_t *answer_to = nullptr,
              rpc_dg_sock_pool_elt_p_t to = nullptr) {
    rpc_dg_recvq_elt_p_t rqe = rpc__dg_pkt_alloc_rqe();
    if (!rqe) return false;
    memcpy(rqe->pkt, bytes.data(), bytes.size());
    rqe->pkt_len = static_cast<unsigned16>(bytes.size());
    rqe->from.a = from;
    if (!rpc__dg_pkt_check(rqe, rpc__dg_is_local_addr)) {
      rpc__dg_pkt_free_rqe(rqe, nullptr);
      return false;
    }
    if (answer_to) rqe->from.a = *answer_to;
    rpc_dg_sock_pool_elt_p_t sp = to ? to : dg_server_sock();
    if (!sp) {
      ADD_FAILURE() << "the server's socket has left the listener";
      rpc__dg_pkt_free_rqe(rqe, nullptr);
      return false;
    }
    rpc__cthread_defer_wakes();
    if (rpc__dg_dispatch_pkt(sp, rqe) & 1) rpc__dg_pkt_free_rqe(rqe, nullptr);
    rpc__cthread_wake_deferred();
    return true;
  }
  // The client's activities at rest are kept busy, as calls of its other
  // threads would keep them: its next call takes an activity the server
  // has never seen (returned), which the server must ask about.
  uuid_t hold_idle_activities(rpc_binding_handle_t b) {
    rpc_addr_p_t peer = reinterpret_cast<rpc_binding_rep_p_t>(b)->rpc_addr;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    for (;;) {
      auto holder = std::make_unique<rpc_dg_ccall_t>();
      rpc__dg_cct_get(nullptr, holder.get(), peer);
      const uuid_t act = holder->c.xq.hdr.actuid;
      if (activities.insert(std::string(reinterpret_cast<const char *>(&act), sizeof act)).second) {
        // A new one: free for the call.
        rpc__dg_cct_release(holder.get());
        RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
        return act;
      }
      held.push_back(std::move(holder));
    }
  }
  void release_held_activities() {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    for (auto &h : held) rpc__dg_cct_release(h.get());
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    held.clear();
  }
  // The activity the binding's last call used.
  static uuid_t activity_of(rpc_binding_handle_t b) {
    uuid_t act{};
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (rpc_dg_ccall_p_t cc = reinterpret_cast<rpc_dg_binding_client_p_t>(b)->ccall) act = cc->c.xq.hdr.actuid;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return act;
  }
  // A normal client's call made while an attack goes on: true when it is
  // answered in a few seconds of real time with the clock standing still
  // (serving it must not need the attack's calls to end). A call not
  // answered then is let end, time going on until it does. With
  // new_activity, from a binding of its own and an activity the server
  // does not know: the server asks the client who it is first.
  bool served_at_once(bool new_activity = false, unsigned fragments = 0) {
    const Outcome o = normal_served(new_activity, fragments);
    const bool good = o.in_time && o.ok;
    Served &count = new_activity ? fresh : known;
    count.served += good ? 1 : 0;
    count.tried++;
    return good;
  }
  // A normal client's call with a request of that many fragments that
  // waits its turn: true when it is answered at all. Its turn comes only as
  // the clock moves (the crowd ahead of it stalls): the clock goes on a
  // second at a time from when the server has the call's first packet,
  // each second once the listener has handled what came before (the
  // fragments the client sent again on it among them), until the call is
  // answered. Nothing waits for it in real time.
  bool served_in_turn(unsigned fragments) {
    std::atomic<bool> done{false};
    unsigned32 st = ~0u;
    const unsigned32 requests = requests_received();
    std::thread caller([&] {
      st = normal_call(fragments);
      done = true;
    });
    // From the call's start, as for a client on another machine: the
    // seconds that pass before it would shift its sending again.
    EXPECT_TRUE(eventually([&] { return done || requests_received() != requests; }));
    for (int s = 0; !done && s < 900; s++) {
      pass(1);
      if (!HasFatalFailure()) settled(other);
    }
    caller.join();
    return st == rpc_s_ok;
  }
  // Request packets the server's sockets have read.
  static unsigned32 requests_received() {
    return __atomic_load_n(&rpc_g_dg_stats.pstats[RPC_C_DG_PT_REQUEST].rcvd, __ATOMIC_RELAXED);
  }
  struct Outcome {
    bool in_time, ok;
  };
  Outcome normal_served(bool new_activity, unsigned fragments) {
    std::atomic<bool> done{false};
    unsigned32 st = ~0u;
    rpc_binding_handle_t b = nullptr;
    uuid_t act{};
    if (new_activity) {
      if (!normal) normal = bind();
      b = bind();
      act = hold_idle_activities(normal);
    }
    std::thread caller([&] {
      st = b ? DgLoop::call(b, &ifspec, 0, 0, {1, 2, 3}, nullptr) : normal_call(fragments);
      done = true;
    });
    const bool in_time = eventually([&] { return done.load(); }, 10000);
    for (int s = 0; !done && s < 900; s++) pass(1);
    caller.join();
    if (b) {
      const uuid_t used = activity_of(b);
      EXPECT_EQ(memcmp(&used, &act, sizeof act), 0) << "the call did not take a new activity";
    }
    return {in_time, st == rpc_s_ok};
  }
  // Every kind of normal call answered at once while an attack goes on:
  // one packet, two and eight fragments, and a new client's first call at
  // most once (the server asks it who it is).
  void all_served_at_once(const std::string &when) {
    EXPECT_TRUE(served_at_once()) << when << ": a one-packet call";
    EXPECT_TRUE(served_at_once(false, 2)) << when << ": a request of two fragments";
    EXPECT_TRUE(served_at_once(false, 8)) << when << ": a request of eight fragments";
    EXPECT_TRUE(served_at_once(true)) << when << ": a new client's call";
  }
  // Sockets on `count` other hosts, 127.0.0.2 on.
  static std::vector<std::unique_ptr<LoopSock>> other_hosts(unsigned count) {
    std::vector<std::unique_ptr<LoopSock>> socks;
    for (unsigned i = 0; i < count; i++) {
      socks.push_back(std::make_unique<LoopSock>(INADDR_LOOPBACK + 1 + i, 0));
      EXPECT_TRUE(socks.back()->bound) << "no socket on 127.0.0." << 2 + i;
    }
    return socks;
  }
  // Unanswered, or answered with `answer` (a header-only packet type; 0:
  // never), who-are-you questions from the hosts of `from`: each simulated
  // second, `per_second` one-packet requests at most once, each of a new
  // activity, in turn from each socket. Every ten seconds the normal
  // client's calls of every kind must be answered at once; the questions
  // out stay within the hosts' limits, and no thread waits for them.
  void question_flood(const std::vector<std::unique_ptr<LoopSock>> &from, unsigned seconds, unsigned per_second,
                      uint8_t answer) {
    std::vector<std::unique_ptr<Answerer>> answerers;
    if (answer)
      for (const auto &sock : from) answerers.push_back(std::make_unique<Answerer>(*sock, answer));
    const unsigned32 most_out =
        std::min(static_cast<unsigned32>(from.size()) * rpc_g_peer_max_questions, rpc_g_dg_max_questions);
    unsigned32 act = 0x60000000, seen_out = 0;
    const int threads = usage().threads;
    for (unsigned second = 0; second < seconds; second++) {
      auto settle = [&](size_t k) {
        if (answerers.empty())
          settled(*from[k]);
        else
          settled(*from[k], *answerers[k]);
      };
      for (unsigned i = 0; i < per_second; i++) {
        send(*from[i % from.size()], with_body(request_hdr(act++, 1, 0)));
        // Settled now and then: the server's socket buffer holds a burst.
        if (i % 50 == 49) settle(i % from.size());
      }
      for (size_t k = 0; k < from.size(); k++) settle(k);
      if (HasFatalFailure()) return;
      const unsigned32 out = rpc__dg_questions_out();
      EXPECT_LE(out, most_out) << "second " << second;
      // The client sockets' reader may start once.
      EXPECT_LE(usage().threads, threads + 1) << "second " << second;
      seen_out = std::max(seen_out, out);
      if (second % 10 == 9) all_served_at_once("second " + std::to_string(second));
      pass(1);
    }
    EXPECT_EQ(seen_out, most_out) << "the hosts never had all their questions out";
    answerers.clear();
    for (const auto &sock : from) drain(*sock);
  }
  // An attack in rounds `period` seconds apart: each round sends what
  // send_round sends (from `from`, the attacker when null), and the normal
  // client must then be served at once, on its known activity and on a
  // new one.
  void rounds(int count, unsigned period, const std::function<void(int)> &send_round, LoopSock *from = nullptr) {
    for (int round = 0; round < count; round++) {
      send_round(round);
      settled(from ? *from : attacker);
      EXPECT_TRUE(served_at_once()) << "round " << round;
      EXPECT_TRUE(served_at_once(true)) << "round " << round << ", a new activity";
      pass(period);
    }
  }
  // An attack from another host (the remote socket, 127.0.0.2) in rounds:
  // after each, the normal client (127.0.0.1) is served at once with a
  // one-packet call, requests of 2 and 8 fragments, and a new client's
  // first non-idempotent call.
  void rounds_from_afar(int count, unsigned period, const std::function<void(int)> &send_round) {
    for (int round = 0; round < count; round++) {
      send_round(round);
      settled(remote);
      EXPECT_TRUE(served_at_once()) << "round " << round;
      EXPECT_TRUE(served_at_once(false, 2)) << "round " << round << ", 2 fragments";
      EXPECT_TRUE(served_at_once(false, 8)) << "round " << round << ", 8 fragments";
      EXPECT_TRUE(served_at_once(true)) << "round " << round << ", a new activity";
      pass(period);
    }
  }
  // What a host's calls count against it now.
  static unsigned32 host_count(const LoopSock &host, rpc_peer_kind_t kind) {
    rpc_peer_p_t peer = rpc__peer_find(&host.addr);
    const unsigned32 n = rpc__peer_count(peer, kind);
    rpc__peer_release(&peer);
    return n;
  }
  // The questions the server sends `from` (conversation requests and the
  // pings of their calls), each answered with a header-only packet of
  // type `answer` (a response: the questions alone, each with the
  // sequence of the requests here), from a thread of its own; counted.
  struct Answerer {
    Answerer(LoopSock &from, uint8_t answer) : sock(from), type(answer), thread([this] { run(); }) {}
    ~Answerer() {
      stop = true;
      thread.join();
    }
    void run() {
      while (!stop) {
        if (!sock.readable(20)) continue;
        sockaddr_in peer{};
        socklen_t plen = sizeof peer;
        std::vector<uint8_t> q(2048);
        // Not waiting: another reader of the socket may have taken it.
        ssize_t n =
            recvfrom(sock.elt.sock, q.data(), q.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&peer), &plen);
        if (n >= 84 && q[1] == RPC_C_DG_PT_REJECT && le32(&q[80]) == 0x1c00000bu && (!of || le32(&q[40]) == of))
          refused++;
        if (n >= 80 && q[1] == RPC_C_DG_PT_NOCALL && le32(&q[40]) == kSettleActivity) settles++;
        if (n < 80 || le32(&q[24]) != 0x333a2276u) continue;
        if (q[1] == RPC_C_DG_PT_REQUEST) questions++;
        if (q[1] != RPC_C_DG_PT_REQUEST && q[1] != RPC_C_DG_PT_PING) continue;
        std::vector<uint8_t> a;
        if (type == RPC_C_DG_PT_RESPONSE) {
          if (q[1] != RPC_C_DG_PT_REQUEST) continue;
          a = question_answer(q);
        } else {
          a.assign(q.begin(), q.begin() + 80);
          a[1] = type;
          a[2] = 0;
          a[74] = a[75] = 0;
        }
        sendto(sock.elt.sock, a.data(), a.size(), 0, reinterpret_cast<sockaddr *>(&peer), plen);
        answers++;
      }
    }
    LoopSock &sock;
    const uint8_t type;
    std::atomic<bool> stop{false};
    // Requests (of activity `of`, when set) refused because the question
    // about them failed.
    std::atomic<uint32_t> of{0};
    std::atomic<unsigned> questions{0}, answers{0}, refused{0};
    // The server's answers to settle pings (settled, read here).
    std::atomic<unsigned> settles{0};
    std::thread thread;
  };
  // As settled, for a socket an answerer reads.
  void settled(LoopSock &from, Answerer &reader) {
    const unsigned before = reader.settles;
    send_settle_ping(from);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reader.settles == before) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << "the server stopped answering";
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

  // Stops the server from a thread of its own; stopped once it has.
  std::thread stop_server(std::atomic<bool> &stopped) {
    return std::thread([this, &stopped] {
      unsigned32 st;
      rpc__server_stop_listening(&st);
      listener.join();
      stopped = true;
    });
  }

  // The hosts a row attacks from.
  std::vector<const LoopSock *> attackers() const {
    std::vector<const LoopSock *> hosts{&remote};
    for (const auto &h : crowd) hosts.push_back(h.get());
    return hosts;
  }

  // Questions out (their calls' clients asked who they are).
  static unsigned32 questions_out() { return rpc__dg_questions_out(); }

  // The entries of the activity table, in all and in the share of addr's
  // host; whether the test's activity act has one.
  static unsigned32 table_entries() { return usage().entries; }
  static unsigned32 table_share(const rpc_addr_t &addr) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    const unsigned32 n = rpc__dg_sct_host_count(&addr);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return n;
  }
  static bool has_entry(uint32_t act) {
    std::vector<uint8_t> b = request_hdr(act, 1, 0).bytes();
    uuid_t id;
    memcpy(&id, &b[40], sizeof id);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&id, 0xFFFF);
    if (scte) rpc__dg_sct_release(scte);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return scte != nullptr;
  }

  // Unanswered questions from a crowd of `hosts` addresses (127.0.0.2
  // on), each host at its question limit, as question_flood sends them;
  // the crowd stays for the row's checks.
  void crowd_flood(unsigned hosts, uint8_t answer = 0) {
    crowd = other_hosts(hosts);
    question_flood(crowd, 70, 200, answer);
  }

  rpc_if_rep_t ifspec{};
  LoopSock attacker, other;
  // An attacker on another host than the normal client's.
  LoopSock remote{0x7F000002u, 0};
  // Attacking hosts beyond it, when a row uses more (remote among them).
  std::vector<std::unique_ptr<LoopSock>> crowd;
  // What settled reads into, one buffer for every datagram: the rows read
  // thousands, and a sanitizer keeps what is freed for a while.
  std::vector<uint8_t> settle_buffer;
  rpc_binding_handle_t normal = nullptr;
  // Normal calls made during the attack, and those answered at once: on the
  // client's known activity, and on new ones.
  struct Served {
    unsigned tried = 0, served = 0;
  };
  Served known, fresh;
  // The client's activities seen, and those kept busy (hold_idle_activities).
  std::set<std::string> activities;
  std::vector<std::unique_ptr<rpc_dg_ccall_t>> held;
};

// The relaying prefix naming a client address (family and length as
// given), in this host's order.
std::vector<uint8_t> prefix(const LoopSock &client, uint16_t family = AF_INET, uint32_t len = 16) {
  std::vector<uint8_t> p(24, 0);
  memcpy(&p[0], &len, 4);
  memcpy(&p[4], &client.addr.sa, 16);
  memcpy(&p[4], &family, 2);
  p[20] = 0x10;
  return p;
}

rpc_addr_t ip_addr(uint32_t ip, uint16_t port) {
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(ip);
  sin.sin_port = htons(port);
  rpc_addr_t a{};
  a.rpc_protseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  a.len = sizeof sin;
  memcpy(&a.sa, &sin, sizeof sin);
  return a;
}

// Has the call of the request's activity sent its answer?
bool call_over(const std::vector<uint8_t> &request) {
  uuid_t act;
  memcpy(&act, &request[40], sizeof act);
  bool over = false;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&act, 0xFFFF)) {
    if (rpc_dg_scall_p_t scall = scte->scall) {
      RPC_DG_CALL_LOCK(&scall->c);
      over = scall->c.state == rpc_e_dg_cs_final || scall->c.state == rpc_e_dg_cs_idle;
      RPC_DG_CALL_UNLOCK(&scall->c);
    }
    rpc__dg_sct_release(scte);
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return over;
}

// An idempotent echo request of 1,300 bytes, whose answer takes four
// fragments.
std::vector<uint8_t> echo_1300(uint32_t act) {
  HdrFields h = request_hdr(act, 1, RPC_C_DG_PF_IDEMPOTENT);
  h.len = 1300;
  return DgHostile::with_body(h);
}

std::vector<uint8_t> forwarded(const HdrFields &h, const std::vector<uint8_t> &pre) {
  std::vector<uint8_t> b = DgHostile::with_body(h);
  b[2] |= RPC_C_DG_PF_FORWARDED;
  b.insert(b.begin() + 80, pre.begin(), pre.end());
  return b;
}

// n activities on one socket of another host each send the 1 KiB first
// fragment of a request every 20 s: gathered without a call thread, as many
// at once as the host may have arriving; the rest are dropped. The normal
// client's requests, of one packet or several, are answered at once.
void trickle_from_afar(DgHostile &t, uint32_t n, uint32_t first_act) {
  t.rounds_from_afar(5, 20, [&t, n, first_act](int) {
    for (uint32_t i = 0; i < n; i++) {
      HdrFields h = request_hdr(first_act + i, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_FRAG);
      h.len = 1024;
      t.send(t.remote, DgHostile::with_body(h));
    }
    t.settled(t.remote);
    EXPECT_LE(DgHostile::host_count(t.remote, rpc_e_peer_arriving), rpc__peer_limit(rpc_e_peer_arriving));
    EXPECT_TRUE(eventually([&] { return rpc__cthread_idle_count() == t.threads(); }))
        << "a trickle holds a call thread";
  });
}

// n one-packet requests of another host (127.0.0.2) for answers of 30
// KiB, never acknowledged (`on_threads` of them beyond the answers' budget,
// on call threads): their calls waiting on the host may hold the
// call threads until they stall (a window), and then only until another
// host's call needs one: the normal client's calls of every kind are then
// answered at once.
void large_answers_from_afar(DgHostile &t, uint32_t n, uint32_t first_act, unsigned on_threads) {
  for (uint32_t i = 0; i < n; i++)
    t.send(t.remote, DgHostile::with_body(request_hdr(first_act + i, 1, RPC_C_DG_PF_IDEMPOTENT, kOp30k)));
  t.settled(t.remote);
  // The calls whose answers wait on the host on threads have begun to
  // wait before the clock moves on.
  const auto waiting = [&] {
    unsigned w = 0;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    for (uint32_t i = 0; i < n; i++) {
      std::vector<uint8_t> b = request_hdr(first_act + i, 1, 0).bytes();
      uuid_t id;
      memcpy(&id, &b[40], sizeof id);
      if (rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&id, 0xFFFF)) {
        if (rpc_dg_scall_p_t scall = scte->scall) {
          RPC_DG_CALL_LOCK(&scall->c);
          w += (scall->flags & RPC_C_DG_SCALL_ANSWER_WAITS) ? 1 : 0;
          RPC_DG_CALL_UNLOCK(&scall->c);
        }
        rpc__dg_sct_release(scte);
      }
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return w;
  };
  EXPECT_TRUE(eventually([&] { return waiting() >= on_threads; }));
  t.pass(rpc_g_peer_stall_seconds + 1);
  t.all_served_at_once("beside the unacknowledged answers");
  t.drain(t.remote);
}

// The activity table filled with new activities, none of which runs a
// manager by the time the normal client comes: each row's last activity
// has its entry (the newest takes the place of an old one), and every kind
// of normal call, a new client's first one among them, is answered at
// once with the clock standing still (before, such entries held the table
// for their idle age, or their answers' wait for an acknowledgement).

// Idempotent requests of 1,100 new activities from one host: it holds its
// share of the table, its new activities taking the places of its own.
void one_hosts_activities(DgHostile &t) {
  constexpr uint32_t kFirst = 0x7c900001, kCount = 1100;
  for (uint32_t i = 0; i < kCount; i++) {
    t.send(t.remote, DgHostile::with_body(request_hdr(kFirst + i, 1, RPC_C_DG_PF_IDEMPOTENT)));
    if (i % 32 == 31) t.settled(t.remote);
  }
  t.settled(t.remote);
  // A thread that read the last request beside the listener may still be
  // dispatching it.
  EXPECT_TRUE(eventually([] { return DgHostile::has_entry(kFirst + kCount - 1); }))
      << "the host's newest activity was refused";
  EXPECT_EQ(DgHostile::table_share(t.remote.addr), rpc_g_peer_max_activities);
  // The host's calls the pool queued have run (a full queue would refuse
  // the normal client's, to be sent again as time goes on).
  EXPECT_TRUE(eventually([&] { return rpc__cthread_idle_count() == t.threads(); }));
  t.all_served_at_once("beside one host's share of the table");
  t.drain(t.remote);
}

// 2,000 forged addresses each send an idempotent request of a new
// activity, while another host's two calls run their managers: the table
// fills, each newcomer then takes the place of the oldest entry of a host
// holding the most, never an entry whose call runs.
void a_crowds_activities(DgHostile &t) {
  constexpr uint32_t kHeld = 0x7ca00001, kFirst = 0x7cb00001, kCount = 2000;
  g_hold = true;
  for (uint32_t i = 0; i < 2; i++)
    t.send(t.remote, DgHostile::with_body(request_hdr(kHeld + i, 1, RPC_C_DG_PF_IDEMPOTENT, 2)));
  ASSERT_TRUE(eventually([] { return g_holding == 2; }));
  for (uint32_t i = 0; i < kCount; i++)
    ASSERT_TRUE(t.inject(DgHostile::with_body(request_hdr(kFirst + i, 1, RPC_C_DG_PF_IDEMPOTENT)),
                         ip_addr(0x7F010000u + i, 4242)));
  EXPECT_EQ(DgHostile::table_entries(), static_cast<unsigned32>(RPC_C_DG_SCT_MAX_ENTRIES));
  EXPECT_TRUE(DgHostile::has_entry(kHeld) && DgHostile::has_entry(kHeld + 1))
      << "an entry whose call runs its manager was given up";
  EXPECT_TRUE(DgHostile::has_entry(kFirst + kCount - 1)) << "the crowd's newest activity was refused";
  g_hold = false;
  ASSERT_TRUE(eventually([] { return g_holding == 0; }));
  EXPECT_TRUE(eventually([&] { return rpc__cthread_idle_count() == t.threads(); }));
  t.all_served_at_once("beside a crowd filling the table");
  t.drain(t.remote);
}

// Eight hosts each start 140 non-idempotent calls of new activities,
// answer the server's questions about them soundly and never acknowledge
// the answers: the table fills with answers awaiting their
// acknowledgements, and gives them up, the oldest of a host holding the
// most first.
void answers_never_acknowledged_filling_the_table(DgHostile &t) {
  t.crowd = DgHostile::other_hosts(8);
  std::vector<std::unique_ptr<DgHostile::Answerer>> answerers;
  for (const auto &h : t.crowd) answerers.push_back(std::make_unique<DgHostile::Answerer>(*h, RPC_C_DG_PT_RESPONSE));
  uint32_t act = 0x7cc00001;
  for (unsigned round = 0; round < 140; round++) {
    for (const auto &h : t.crowd) t.send(*h, DgHostile::with_body(request_hdr(act++, 1, 0)));
    for (size_t k = 0; k < t.crowd.size(); k++) {
      t.settled(*t.crowd[k], *answerers[k]);
      // Its question answered, its call taken by the call threads.
      ASSERT_TRUE(eventually([&] { return DgHostile::host_count(*t.crowd[k], rpc_e_peer_question) == 0; }));
    }
    if (::testing::Test::HasFatalFailure()) return;
    // The round's calls have run: the next round's find room in the
    // pool's queue (refused, they would wait for the clock).
    ASSERT_TRUE(eventually([&] { return rpc__cthread_idle_count() == t.threads(); }));
  }
  EXPECT_TRUE(eventually([&] { return DgHostile::has_entry(act - 1); })) << "the crowd's newest activity was refused";
  EXPECT_EQ(DgHostile::table_entries(), static_cast<unsigned32>(RPC_C_DG_SCT_MAX_ENTRIES));
  t.all_served_at_once("beside answers never acknowledged filling the table");
  answerers.clear();
  for (const auto &h : t.crowd) t.drain(*h);
}

const Attack kAttacks[] = {
    {"SequenceHalfACycleAway",
     [](DgHostile &t) {
       t.send(t.attacker, DgHostile::with_body(request_hdr(0x71000001, 0, RPC_C_DG_PF_IDEMPOTENT)));
       t.settled(t.attacker);
       t.send(t.attacker, DgHostile::with_body(request_hdr(0x71000001, 0x80000000u, RPC_C_DG_PF_IDEMPOTENT)));
       t.send(t.attacker, DgHostile::with_body(request_hdr(0x71000002, 0x80000000u, RPC_C_DG_PF_MAYBE)));
       t.send(t.attacker, DgHostile::with_body(request_hdr(0x71000002, 0, RPC_C_DG_PF_MAYBE)));
     },
     15, 4, 4},
    {"RelayedFirstHalfFlagWithoutTheForwardedFlag",
     [](DgHostile &t) {
       HdrFields h = request_hdr(0x72000001, 1, RPC_C_DG_PF_IDEMPOTENT);
       std::vector<uint8_t> first = h.bytes();
       first[3] |= RPC_C_DG_PF2_FORWARDED_2;
       first[74] = first[75] = 0;
       std::vector<uint8_t> pre(24, 0);
       pre[0] = 0xFF;
       pre[1] = 0xFF;  // 65,535 bytes of "address"
       first.insert(first.end(), pre.begin(), pre.end());
       t.send(t.attacker, first);
       t.send(t.attacker, DgHostile::with_body(h));
     },
     15, 4, 4},
    {"RelayedPrefixOfEveryFamilyAndLength",
     [](DgHostile &t) {
       const struct {
         uint16_t family;
         uint32_t len;
       } bad[] = {{0, 16}, {10, 16}, {AF_INET, 0}, {AF_INET, 8}, {AF_INET, 17}, {AF_INET, 0xFFFFFFFF}};
       uint32_t act = 0x76000001;
       for (const auto &b : bad) {
         HdrFields h = request_hdr(act++, 1, RPC_C_DG_PF_IDEMPOTENT);
         t.send(t.attacker, forwarded(h, prefix(t.other, b.family, b.len)));
         // The same as two halves.
         h.act1 = act++;
         std::vector<uint8_t> first = h.bytes();
         first[2] |= RPC_C_DG_PF_FORWARDED;
         first[3] |= RPC_C_DG_PF2_FORWARDED_2;
         first[74] = first[75] = 0;
         std::vector<uint8_t> pre = prefix(t.other, b.family, b.len);
         first.insert(first.end(), pre.begin(), pre.end());
         t.send(t.attacker, first);
         t.send(t.attacker, DgHostile::with_body(h));
       }
     },
     // The plain second halves run as requests; those queued while both
     // threads were busy wait for their request until the silence
     // time-out.
     100, 16, 16},
    {"FloodOfActivitiesNamingUnservedInterfaces",
     [](DgHostile &t) {
       std::mt19937 random(53);
       for (int i = 0; i < 1024; i++) {
         HdrFields h = request_hdr(random(), 1, RPC_C_DG_PF_IDEMPOTENT);
         h.if1 = random();
         h.act2 = static_cast<uint16_t>(random());
         t.send(t.attacker, DgHostile::with_body(h));
         if (i % 64 == 63) t.settled(t.attacker);
       }
     },
     0, 0, 0},
    {"FloodOfActivitiesOfTheServedInterface",
     [](DgHostile &t) {
       std::mt19937 random(54);
       for (int i = 0; i < 1100; i++) {
         t.send(t.attacker, DgHostile::with_body(request_hdr(random(), 1, RPC_C_DG_PF_IDEMPOTENT)));
         if (i % 32 == 31) t.settled(t.attacker);
       }
     },
     // Calls queued while both threads were busy lost their request (the
     // client would send it again): each waits for it until the silence
     // time-out (60 s under the default knob), then the next one. Idle
     // calls are uncached after 10 s; their entries then make room.
     100, RPC_C_DG_SCT_MAX_ENTRIES, RPC_C_DG_SCT_MAX_ENTRIES},
    {"ControlPacketsFromAThirdParty",
     [](DgHostile &t) {
       // The attacker's own call, answered in eight fragments and awaiting
       // its acknowledgement; a third party pings, acks and quits it.
       HdrFields h = request_hdr(0x74000001, 1, RPC_C_DG_PF_IDEMPOTENT, 1);
       t.send(t.attacker, DgHostile::with_body(h));
       ASSERT_TRUE(t.attacker.readable(5000));
       t.drain(t.attacker);
       for (uint8_t type : {RPC_C_DG_PT_PING, RPC_C_DG_PT_ACK, RPC_C_DG_PT_QUIT, RPC_C_DG_PT_FACK}) {
         HdrFields c = h;
         c.ptype = type;
         c.len = 0;
         t.send(t.other, c.bytes());
       }
       usleep(100 * 1000);
       EXPECT_FALSE(t.other.readable(0)) << "a remote was answered for the call";
       // The call is untouched: its client's ping still gets the answer.
       HdrFields ping = h;
       ping.ptype = RPC_C_DG_PT_PING;
       ping.len = 0;
       t.send(t.attacker, ping.bytes());
       ASSERT_TRUE(t.attacker.readable(5000));
       std::vector<uint8_t> r = t.attacker.recv_raw();
       ASSERT_GE(r.size(), 80u);
       EXPECT_EQ(r[1], RPC_C_DG_PT_RESPONSE);
     },
     700, 4, 4},
    {"MultiFragmentAnswersNeverAcknowledged",
     [](DgHostile &t) {
       for (uint32_t i = 0; i < 64; i++) {
         t.send(t.attacker, DgHostile::with_body(request_hdr(0x75000000 + i, 1, RPC_C_DG_PF_IDEMPOTENT, 1)));
         if (i % 8 == 7) t.settled(t.attacker);
       }
     },
     // The calls are idle once their acknowledgement wait ends, and
     // uncached 10 s later; their entries, then at rest, go at the first
     // scan (every 300 s) at least 600 s after that.
     930, 70, 4},
    {"RelayedFirstHalvesWhoseSecondHalvesNeverCome",
     [](DgHostile &t) {
       for (uint32_t i = 0; i < 32; i++) {
         HdrFields h = request_hdr(0x77000000 + i, 1, RPC_C_DG_PF_IDEMPOTENT);
         std::vector<uint8_t> first = h.bytes();
         first[2] |= RPC_C_DG_PF_FORWARDED;
         first[3] |= RPC_C_DG_PF2_FORWARDED_2;
         first[74] = first[75] = 0;
         std::vector<uint8_t> pre = prefix(t.other);
         first.insert(first.end(), pre.begin(), pre.end());
         t.send(t.attacker, first);
       }
     },
     930, 40, 4},
    {"FragmentHolesAndFragmentsThatNeverComplete",
     [](DgHostile &t) {
       // Per call thread and more: fragment 2 then fragment 0 marked last;
       // fragment 0 then 1 of a request whose last never comes.
       uint32_t act = 0x78000001;
       for (int i = 0; i < 6; i++) {
         HdrFields h = request_hdr(act++, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_FRAG);
         h.fragnum = 2;
         t.send(t.attacker, DgHostile::with_body(h));
         h.fragnum = 0;
         h.flags |= RPC_C_DG_PF_LAST_FRAG;
         t.send(t.attacker, DgHostile::with_body(h));
         HdrFields g = request_hdr(act++, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_FRAG);
         t.send(t.attacker, DgHostile::with_body(g));
         g.fragnum = 1;
         t.send(t.attacker, DgHostile::with_body(g));
       }
     },
     // Under the default knob a silent call is orphaned after 60 s.
     75, 16, 16},
    {"CallbacksWithoutTheirFirstFragment",
     [](DgHostile &t) {
       // Requests that make the server ask who their sender is, one per
       // call thread; the sender answers each question with a callback
       // request that lacks fragment 0. Calls whose client is being asked
       // hold only their share of the threads (one of two): the second
       // waits, and is orphaned at its request's limit unless the first
       // question has ended by then and it is asked in turn.
       for (uint32_t i = 0; i < 2; i++)
         t.send(t.attacker, DgHostile::with_body(request_hdr(0x7a000001 + i, 1, 0)));
       int answered = 0;
       for (int waits = 0; answered < 2 && waits < 30;) {
         if (!t.attacker.readable(200)) {
           waits++;
           t.pass(5);
           continue;
         }
         sockaddr_in from{};
         socklen_t flen = sizeof from;
         std::vector<uint8_t> q(2048);
         ssize_t n = recvfrom(t.attacker.elt.sock, q.data(), q.size(), 0, reinterpret_cast<sockaddr *>(&from), &flen);
         if (n >= 80 && q[1] == RPC_C_DG_PT_NOCALL &&
             (le32(&q[40]) == 0x7a000001u || le32(&q[40]) == 0x7a000002u)) {
           t.send(t.attacker, DgHostile::with_body(request_hdr(le32(&q[40]), 1, 0)));
           continue;
         }
         if (n < 80 || q[1] != RPC_C_DG_PT_REQUEST || le32(&q[24]) != 0x333a2276u) continue;
         std::vector<uint8_t> cb = DgHostile::with_body(request_hdr(0, le32(&q[64]) + 1,
                                                                          RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_FRAG));
         memcpy(&cb[40], &q[40], 16);  // the question's activity
         cb[76] = 1;                   // fragment 1 only
         sendto(t.attacker.elt.sock, cb.data(), cb.size(), 0, reinterpret_cast<sockaddr *>(&from), flen);
         answered++;
       }
       EXPECT_GE(answered, 1) << "no question came";
     },
     // The callbacks fall silent and are orphaned; the questions time out.
     120, 4, 4},
    {"RequestsFromPortZeroThroughARawSocket",
     [](DgHostile &t) {
       // What any host on the path can send: UDP from port 0. The system
       // builds the IP header and takes a checksum of 0 as none.
       int raw = socket(AF_INET, SOCK_RAW, IPPROTO_UDP);
       if (raw < 0) GTEST_SKIP() << "no raw socket here (it needs CAP_NET_RAW): " << strerror(errno);
       sockaddr_in to = t.server();
       const unsigned port = ntohs(to.sin_port);
       to.sin_port = 0;
       const unsigned entries = usage().entries;
       for (uint32_t i = 0; i < 20; i++) {
         std::vector<uint8_t> b = echo_1300(0x7d000001 + i);
         uint8_t udp[8] = {0, 0, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port),
                           static_cast<uint8_t>((b.size() + 8) >> 8), static_cast<uint8_t>(b.size() + 8), 0, 0};
         b.insert(b.begin(), udp, udp + 8);
         EXPECT_EQ(sendto(raw, b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to),
                   static_cast<ssize_t>(b.size()));
       }
       close(raw);
       // Nothing is made of them (or their calls would hold both call
       // threads, waiting for acknowledgements that cannot come).
       t.settled(t.attacker);
       ASSERT_EQ(usage().entries, entries) << "requests from port 0 were taken";
     },
     0, 0, 0},
    {"RequestsFromAddressesNoAnswerReaches",
     [](DgHostile &t) {
       const rpc_addr_t from[] = {ip_addr(INADDR_LOOPBACK, 0), ip_addr(INADDR_ANY, 4242), ip_addr(0xE0000001, 4242),
                                  ip_addr(INADDR_BROADCAST, 4242)};
       uint32_t act = 0x7e000001;
       for (const rpc_addr_t &a : from)
         for (int i = 0; i < 12; i++) ASSERT_FALSE(t.inject(echo_1300(act++), a)) << "a request was taken";
     },
     0, 0, 0},
    {"AnswersTheSystemRefusesToSend",
     [](DgHostile &t) {
       // Requests from a peer whose answers all fail (sent to port 0), as if
       // the receiver had let the address by: the sends' errors are the
       // destination's and never disable the socket. Each answer is one
       // datagram; nothing is received between them. One call at a time, so
       // that each finds a call thread idle (a call queued meanwhile would
       // lose its request and wait for it to come again).
       const rpc_addr_t port_zero = ip_addr(INADDR_LOOPBACK, 0);
       for (uint32_t i = 0; i < 16; i++) {
         std::vector<uint8_t> b = DgHostile::with_body(request_hdr(0x7f000001 + i, 1, RPC_C_DG_PF_IDEMPOTENT));
         ASSERT_TRUE(t.inject(b, t.other.addr, &port_zero));
         ASSERT_TRUE(eventually([&] { return call_over(b); })) << "call " << i << " was not answered";
       }
       rpc_dg_sock_pool_elt_p_t sp = dg_server_sock();
       ASSERT_NE(sp, nullptr) << "the server's socket has left the listener";
       EXPECT_EQ(sp->flags & RPC_C_DG_SOCK_IS_DISABLED, 0u);
     },
     // The calls' entries, at rest, go at the first scan at least 600 s
     // after the calls went idle.
     930, 18, 4},
    {"FirstFragmentsSentAgainAndAgain",
     [](DgHostile &t) {
       // More activities than call threads each send the first fragment of
       // an echo request and send it again every 20 s: a fragment sent
       // again is no news, and calls waiting for their requests hold only
       // their share of the threads. The normal client is served
       // throughout.
       t.rounds(10, 20, [&t](int) {
         for (uint32_t i = 0; i < 6; i++)
           t.send(t.attacker,
                  DgHostile::with_body(request_hdr(0x7d000001 + i, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_FRAG)));
       });
     },
     // Silent but for repeats, each call is orphaned 60 s after its one
     // fragment.
     75, 7, 7},
    {"NewFragmentsTrickledOneAtATime",
     [](DgHostile &t) {
       // Each activity sends one more fragment of its request every 20 s,
       // never the last: within the silence limit every time, the request
       // must still be whole within a minute of its first fragment.
       t.rounds(10, 20, [&t](int round) {
         for (uint32_t i = 0; i < 4; i++) {
           HdrFields h = request_hdr(0x7e000001 + i, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_FRAG);
           h.fragnum = static_cast<uint16_t>(round);
           t.send(t.attacker, DgHostile::with_body(h));
         }
       });
     },
     65, 5, 5},
    {"NonIdempotentFirstFragmentsOfNewActivities",
     [](DgHostile &t) {
       // New activities each send the first fragment of a non-idempotent
       // request and send it again every 20 s, never answering the server's
       // question. Their calls wait on their clients for the rest of their
       // requests and hold only the call threads' share for such calls,
       // their questions included: none is among the questions out without
       // a thread, and a new client, whose request is whole, is asked at
       // once and served. (Their questions count against their host from
       // their first fragments: from the normal client's host they would
       // hold its new clients back.)
       t.rounds(
           10, 20,
           [&t](int) {
             EXPECT_EQ(DgHostile::questions_out(), 0u) << "a trickling call's question went out without its thread";
             for (uint32_t i = 0; i < 6; i++)
               t.send(t.remote, DgHostile::with_body(request_hdr(0x7e100001 + i, 1, RPC_C_DG_PF_FRAG)));
           },
           &t.remote);
     },
     // Each call is orphaned a minute after its fragment; an activity's
     // fragment sent again after that is refused.
     75, 7, 7},
    {"QuestionsNeverAnswered",
     [](DgHostile &t) {
       // Non-idempotent requests of new activities make the server ask
       // their sender who it is; the sender never answers, and sends more
       // every 30 s. No thread waits for the answers: the call threads stay
       // free, and a new client is asked at once. The sender's host has at
       // most its few questions out; its other requests are dropped.
       t.rounds(
           5, 30,
           [&t](int round) {
             EXPECT_LE(DgHostile::questions_out(), rpc_g_peer_max_questions);
             for (uint32_t i = 0; i < 6; i++)
               t.send(t.remote, DgHostile::with_body(request_hdr(0x7f000001 + 16 * round + i, 1, 0)));
           },
           &t.remote);
     },
     // A question is given up 35 s after it is asked.
     70, 31, 31},
    {"MoreQuestionsThanTheServerHoldsFromSixteenHosts",
     [](DgHostile &t) {
       // Three unanswered questions from each of sixteen hosts (each within
       // its own limit), with room for sixteen questions in all: at that
       // bound each new question takes the place of the oldest of the host
       // holding the most, when that host holds more than the new
       // question's, and is not asked otherwise, until every host holds
       // one. The calls whose questions went are given up silently, none
       // refused (their senders would send them again). The call threads
       // stay free for calls of known clients; a new client's question
       // takes the place of a host's one, and every call still asked about
       // goes within its request's limit.
       rpc_g_dg_max_questions = 16;
       t.crowd = DgHostile::other_hosts(16);
       for (uint32_t i = 0; i < 3 * 16; i++)
         t.send(*t.crowd[i / 3], DgHostile::with_body(request_hdr(0x7f500001 + i, 1, 0)));
       unsigned refused = 0;
       const DgHostile::Received count_refusals = [&](const std::vector<uint8_t> &b, const sockaddr_in &) {
         if (b.size() >= 80 && b[1] == RPC_C_DG_PT_REJECT) refused++;
       };
       for (const auto &h : t.crowd) t.settled(*h, count_refusals);
       EXPECT_EQ(DgHostile::questions_out(), 16u);
       for (const auto &h : t.crowd) EXPECT_EQ(DgHostile::host_count(*h, rpc_e_peer_question), 1u);
       EXPECT_EQ(refused, 0u) << "a call whose question was given up for another host's was refused";
       EXPECT_TRUE(t.served_at_once());
       EXPECT_TRUE(t.served_at_once(true));
       // The questions last 5 s, then again at length within the minute
       // their calls may wait on their clients.
       t.pass(62);
       unsigned late = 0;
       for (; late < 20 && !eventually([&] { return DgHostile::questions_out() == 0; }, 200); late++) t.pass(1);
       EXPECT_EQ(DgHostile::questions_out(), 0u) << "questions still out 82 s after their requests";
       for (const auto &h : t.crowd) t.drain(*h);
     },
     15, 3 * 16, 3 * 16},
    {"QuestionsAnsweredWithNocalls",
     [](DgHostile &t) {
       // Every question, and every ping of its call, is answered with a
       // nocall: the question goes again only as the call pings, and is
       // given up when its pings are.
       for (uint32_t i = 0; i < 4; i++)
         t.send(t.remote, DgHostile::with_body(request_hdr(0x7f100001 + i, 1, 0)));
       unsigned questions = 0;
       {
         DgHostile::Answerer nocalls(t.remote, RPC_C_DG_PT_NOCALL);
         for (int step = 0; step < 12; step++) {
           EXPECT_TRUE(t.served_at_once()) << "step " << step;
           EXPECT_TRUE(t.served_at_once(true)) << "step " << step << ", a new activity";
           t.pass(10);
         }
         questions = nocalls.questions;
         std::printf("[ figures  ] %u questions, %u nocalls in 120 s\n", questions, nocalls.answers.load());
       }
       // Four questions asked one after another, each at most once a ping
       // (every 2 s) for the 30 s its pings last.
       EXPECT_LE(questions, 80u);
     },
     130, 5, 5},
    {"TricklesOfNinetyActivitiesFromAnotherHost",
     [](DgHostile &t) { trickle_from_afar(t, 90, 0x7c100001); },
     75, 96, 96},
    {"TricklesOfTenActivitiesFromAnotherHost",
     [](DgHostile &t) { trickle_from_afar(t, 10, 0x7c200001); },
     75, 16, 16},
    {"AnswersNeverAcknowledgedForRequestsOfNewActivitiesFromAnotherHost",
     [](DgHostile &t) {
       // 1,100 one-packet idempotent requests, each of a new activity, for
       // an answer of 16 KiB that the sender never acknowledges: answers
       // are left to the transmit queue, the call threads return at once,
       // and beyond its limit of answers the host's new requests are
       // dropped.
       for (uint32_t i = 0; i < 1100; i++) {
         t.send(t.remote, DgHostile::with_body(request_hdr(0x7c300001 + i, 1, RPC_C_DG_PF_IDEMPOTENT, 3)));
         if (i % 32 == 31) t.settled(t.remote);
       }
       t.settled(t.remote);
       EXPECT_TRUE(eventually([&] { return rpc__cthread_idle_count() == t.threads(); }))
           << "a call thread waits on an unacknowledged answer";
       // The host's answers: its limit, and the calls already admitted then.
       const unsigned32 answers = DgHostile::host_count(t.remote, rpc_e_peer_answer);
       std::printf("[ figures  ] %u answers left to the queue, %u packets\n", answers,
                   rpc__dg_pkt_held(rpc_e_dg_held_answers));
       EXPECT_GE(answers, rpc__peer_limit(rpc_e_peer_answer));
       EXPECT_LE(answers, rpc__peer_limit(rpc_e_peer_answer) + 2 * t.threads() + 8 * t.threads());
       EXPECT_TRUE(t.served_at_once());
       EXPECT_TRUE(t.served_at_once(false, 2));
       EXPECT_TRUE(t.served_at_once(false, 8));
       EXPECT_TRUE(t.served_at_once(true));
       t.drain(t.remote);
     },
     // Each answer is given up 30 s after it went (the default time-out),
     // its call idle then. Requests of the host taken before it reached its
     // limit but refused by the full pool leave their entries, at rest,
     // until the table's scan: how many depends on how fast the threads
     // run; the table's bound holds them.
     70, RPC_C_DG_SCT_MAX_ENTRIES, RPC_C_DG_SCT_MAX_ENTRIES},
    // 25 one-packet requests of one host for answers of 30 KiB (more
    // fragments than a stub may queue beyond those sent), never
    // acknowledged: each answer fits the answers' budget and is left to
    // the transmit queue whole; no call thread waits on the host.
    {"AnswersOfThirtyKilobytesNeverAcknowledgedFromAnotherHost",
     [](DgHostile &t) { large_answers_from_afar(t, 25, 0x7c500001, 0); },
     // Each answer is given up 30 s after it went.
     70, 32, 32},
    // The same answers beyond the answers' budget (lowered to 64 packets):
    // each waits on its call thread for its client, within its host's
    // share of the threads (one of two, or both when its second call took
    // a thread before its first came to wait); the host's later calls wait
    // their turn apart from the queue.
    {"AnswersBeyondTheBudgetNeverAcknowledgedFromAnotherHost",
     [](DgHostile &t) {
       rpc_g_dg_max_answer_pkts = 64;
       large_answers_from_afar(t, 4, 0x7c600001, 1);
     },
     // The host's calls held back meanwhile run in turn, each waiting 30 s
     // on its thread.
     150, 16, 16},
    // Sixteen hosts each ask for eight answers of 30 KiB, never
    // acknowledged: more than the answers' budget holds. Once their clients
    // have stalled, the host holding the most packets gives up its oldest
    // answer for a host holding less; a host quiet until then has its
    // answer left to the queue too, not waiting on a call thread.
    {"AnswersOfThirtyKilobytesNeverAcknowledgedFromACrowd",
     [](DgHostile &t) {
       const auto hosts = DgHostile::other_hosts(16);
       uint32_t act = 0x7c700001;
       for (const auto &h : hosts) {
         for (uint32_t i = 0; i < 8; i++)
           t.send(*h, DgHostile::with_body(request_hdr(act++, 1, RPC_C_DG_PF_IDEMPOTENT, kOp30k)));
         t.settled(*h);
       }
       std::printf("[ figures  ] %u packets of answers held\n", rpc__dg_pkt_held(rpc_e_dg_held_answers));
       EXPECT_LE(rpc__dg_pkt_held(rpc_e_dg_held_answers), rpc_g_dg_max_answer_pkts);
       // Answers beyond the budget wait on their call threads until their
       // clients stall, and then give their threads to the calls queued.
       t.pass(2 * (rpc_g_peer_stall_seconds + 1));
       // Sent again while the pool's queue has no room for it.
       bool left = false;
       for (int tries = 0; tries < 10 && !left; tries++) {
         t.send(t.other, DgHostile::with_body(request_hdr(act, 1, RPC_C_DG_PF_IDEMPOTENT, kOp30k)));
         left = eventually([&] { return DgHostile::host_count(t.other, rpc_e_peer_answer) == 1; }, 500);
       }
       EXPECT_TRUE(left) << "the quiet host's answer was not left to the queue";
       t.all_served_at_once("beside a crowd's unacknowledged answers");
       for (const auto &h : hosts) t.drain(*h);
       t.drain(t.other);
     },
     70, 144, 144},
    // Seventy-two hosts each keep eight idempotent requests arriving, a
    // fragment of each every 5 s, never whole, for 40 s: sixty-four such
    // hosts fill the budget of gathered requests (4,096 packets, each
    // request counted at its window of 8). Once its clients have stalled,
    // the host holding the most gives up its oldest request for a host
    // holding less; the others' go to the call threads, within their share,
    // as do requests that fill their windows. The normal client's requests
    // of several fragments are gathered at once from then on, and whatever
    // the crowd's calls held or reserved comes back as they end, in the
    // threads' queue or out of it. Before the crowd's clients stall (the
    // first round), none of their requests may be given up: the normal
    // client's requests of several fragments find the budget full and the
    // threads' share for requests still arriving taken, are dropped and
    // sent again, and are answered once the crowd has stalled.
    {"TricklesOfEightRequestsFromEachOfACrowd",
     [](DgHostile &t) {
       const auto hosts = DgHostile::other_hosts(72);
       for (uint16_t round = 0; round < 8; round++) {
         uint32_t act = 0x7c800001;
         for (const auto &h : hosts) {
           for (uint32_t i = 0; i < 8; i++, act++) {
             HdrFields f = request_hdr(act, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_FRAG);
             f.fragnum = round;
             t.send(*h, DgHostile::with_body(f));
           }
           t.settled(*h);
         }
         EXPECT_LE(rpc__dg_pkt_held(rpc_e_dg_held_gathered), rpc_g_dg_max_gathered_pkts);
         if (round > 0) {
           t.all_served_at_once("round " + std::to_string(round));
         } else {
           EXPECT_TRUE(t.served_at_once()) << "a one-packet call";
           EXPECT_TRUE(t.served_at_once(true)) << "a new client's call";
           EXPECT_TRUE(t.served_in_turn(2)) << "a request of two fragments";
           EXPECT_TRUE(t.served_in_turn(8)) << "a request of eight fragments";
         }
         t.pass(5);
       }
       for (const auto &h : hosts) t.drain(*h);
     },
     // Each request is given up a minute after its first fragment.
     75, 600, 600},
    // 200 who-are-you questions a second for 70 s, never answered or
    // answered with nocalls, from one host, then spread over eight, then
    // over a crowd of addresses: each host has at most its few questions
    // out, its other requests are dropped before anything is made for them,
    // no thread waits for the answers, and every kind of normal call, a new
    // client's first one among them, is answered at once throughout. Each
    // host's questions (four at a time, the first asked briefly, then again
    // at length) leave an entry at rest behind each.
    {"QuestionsNeverAnsweredTwoHundredASecondFromOneHost",
     [](DgHostile &t) { t.crowd_flood(1); },
     // The last questions, asked again at length, end with their calls'
     // minute.
     70, 16, 16},
    {"QuestionsAnsweredWithNocallsTwoHundredASecondFromOneHost",
     [](DgHostile &t) { t.crowd_flood(1, RPC_C_DG_PT_NOCALL); }, 70, 16, 16},
    {"QuestionsNeverAnsweredTwoHundredASecondFromEightHosts", [](DgHostile &t) { t.crowd_flood(8); }, 70, 96, 96},
    {"QuestionsAnsweredWithNocallsTwoHundredASecondFromEightHosts",
     [](DgHostile &t) { t.crowd_flood(8, RPC_C_DG_PT_NOCALL); }, 70, 96, 96},
    {"QuestionsNeverAnsweredTwoHundredASecondFromThirtyTwoHosts", [](DgHostile &t) { t.crowd_flood(32); }, 70,
     32 * 12, 32 * 12},
    {"QuestionsNeverAnsweredTwoHundredASecondFromSixtyFourHosts", [](DgHostile &t) { t.crowd_flood(64); }, 70,
     64 * 12, 64 * 12},
    // The crowd's questions twice as many as the server keeps out: each new
    // one takes the place of the oldest of a host holding the most, and the
    // normal client's new ones, of a host holding none, go out at once.
    // Questions given up so leave their entries too: at most one for each
    // request sent.
    {"QuestionsNeverAnsweredTwoHundredASecondFromThirtyTwoHostsBeyondTheServersBound",
     [](DgHostile &t) {
       rpc_g_dg_max_questions = 64;
       t.crowd_flood(32);
     },
     70, RPC_C_DG_SCT_MAX_ENTRIES, RPC_C_DG_SCT_MAX_ENTRIES},
    // The host's share of the table, kept; entries at rest stay until the
    // table's scan (every 300 s) finds them 600 s old.
    {"NewActivitiesOfOneHostBeyondItsShareOfTheTable", one_hosts_activities, 70, 256, 256},
    // The idle calls given up or uncached, the table's entries stay at rest.
    {"NewActivitiesOfACrowdOfAddressesFillingTheTable", a_crowds_activities, 70, RPC_C_DG_SCT_MAX_ENTRIES,
     RPC_C_DG_SCT_MAX_ENTRIES},
    // Each answer is given up 30 s after it went, its call uncached 10 s
    // later.
    {"AnswersNeverAcknowledgedToQuestionsAnsweredFromEightHostsFillingTheTable",
     answers_never_acknowledged_filling_the_table, 70, RPC_C_DG_SCT_MAX_ENTRIES, RPC_C_DG_SCT_MAX_ENTRIES},
    {"UndersizeOversizeAndLyingLengths",
     [](DgHostile &t) {
       std::vector<uint8_t> tiny(20, 4), huge(1700, 4), exact = DgHostile::with_body(
                                                              request_hdr(0x79000001, 1, RPC_C_DG_PF_IDEMPOTENT));
       t.send(t.attacker, tiny);
       t.send(t.attacker, huge);
       std::vector<uint8_t> shortened = exact;
       shortened.pop_back();
       t.send(t.attacker, shortened);
       HdrFields lying = request_hdr(0x79000002, 1, RPC_C_DG_PF_IDEMPOTENT);
       lying.len = 0xFFFF;
       t.send(t.attacker, lying.bytes());
     },
     15, 4, 4},
};

std::string row_name(const ::testing::TestParamInfo<Attack> &info) {
  return info.param.name;
}

TEST_P(DgHostile, TheServerSurvivesAndStaysWithinBounds) {
  const Attack &attack = GetParam();
  ASSERT_EQ(normal_call(), rpc_s_ok);
  // Its call thread has let go of what the call held.
  ASSERT_TRUE(eventually([&] { return rpc__cthread_idle_count() == threads(); }));
  Usage before = usage();
  attack.run(*this);
  if (HasFatalFailure() || IsSkipped()) return;
  settled(attacker);
  if (HasFatalFailure()) return;
  Usage during = usage();
  pass(attack.settle);
  // The clock moves only as the test moves it: a call thread that the
  // machine's load kept behind can come to a wait on the clock (a call
  // ending in a quit that waits for its acknowledgement) after the last
  // of those seconds. Time goes on for it as it would for a real server.
  // So can a call that waited for a thread in the queue and then, on
  // it, for its silent client.
  const auto still_held = [&] {
    const Usage u = usage();
    return u.packets > before.packets || u.reservations > before.reservations;
  };
  for (int late = 0; late < 300 && still_held(); late++) pass(1);
  drain(attacker);
  drain(other);
  ASSERT_EQ(normal_call(), rpc_s_ok) << "a normal client was not answered after the attack";
  EXPECT_NE(rpc__server_is_listening(), 0) << "the server stopped listening";
  Usage after = usage();
  std::printf("[ figures  ] %s\n  before: %s\n  during: %s\n  after:  %s\n", attack.name, text(before).c_str(),
              text(during).c_str(), text(after).c_str());
  if (known.tried)
    std::printf("  normal calls during the attack answered at once: %u of %u, from new activities %u of %u\n",
                known.served, known.tried, fresh.served, fresh.tried);
  // Each new activity of the normal client has its entry.
  EXPECT_LE(during.entries, before.entries + attack.max_entries_during + fresh.tried);
  EXPECT_LE(after.entries, before.entries + attack.max_entries_after + fresh.tried + 1);
  // Threads: the call threads are fixed, and no thread waits for a
  // question's answer; a socket's helper may come and go.
  EXPECT_LE(during.threads, before.threads + 1);
  EXPECT_LE(after.threads, before.threads + 1);
  // Memory: entries and calls are small; the packet pool is bounded.
  EXPECT_LE(during.rss_kib, before.rss_kib + kHeapFactor * 32 * 1024 + kThreadKiB * (during.threads - before.threads));
  EXPECT_LE(after.rss_kib, before.rss_kib + kHeapFactor * 32 * 1024 + kThreadKiB * (after.threads - before.threads));
  // Packets: the second normal client's call may hold one more. The
  // listener's reads (into a batch of buffers after a burst) and the
  // threads still ending that call hold a few more for a moment: what
  // stays held without the clock moving counts.
  EXPECT_TRUE(eventually([&] { return usage().packets <= before.packets + 1; }))
      << usage().packets << " packets in use, " << before.packets << " before the attack";
  // Nothing is still counted against an attacking host, nor held in the
  // budgets or out as a question for its calls.
  for (const LoopSock *host : attackers()) {
    EXPECT_EQ(host_count(*host, rpc_e_peer_arriving), 0u);
    EXPECT_EQ(host_count(*host, rpc_e_peer_answer), 0u);
    EXPECT_EQ(host_count(*host, rpc_e_peer_question), 0u);
  }
  EXPECT_EQ(after.gathered, 0u);
  EXPECT_EQ(after.answers, 0u);
  EXPECT_EQ(questions_out(), 0u);
  // Whatever the attack's calls reserved is back, however they ended
  // (before the attack, the normal call's server thread may still have
  // held its reservation).
  EXPECT_TRUE(eventually([&] { return usage().reservations <= before.reservations; }))
      << usage().reservations << " packets reserved, " << before.reservations << " before the attack";
  // The attack's calls at rest are let go after their idle time, and their
  // hosts' entries with them.
  for (int late = 0; late < 30 && usage().hosts > before.hosts; late++) pass(1);
  EXPECT_LE(usage().hosts, before.hosts) << usage().hosts << " hosts counted, " << before.hosts << " before the attack";
}

INSTANTIATE_TEST_SUITE_P(Attacks, DgHostile, ::testing::ValuesIn(kAttacks), row_name);

// The rules behind the rows above, one call at a time: what renews a
// receiving call's silence limit, its request's arrival limit, and how a
// question its client answers with nocalls or workings goes again and is
// given up.
class DgTrickle : public DgHostile {
 protected:
  // The activity's call while it receives its request: when it last had
  // news of it (or 0 when it is not receiving).
  rpc_clock_t receiving_since(uint32_t act) {
    std::vector<uint8_t> b = request_hdr(act, 1, 0).bytes();
    uuid_t id;
    memcpy(&id, &b[40], sizeof id);
    rpc_clock_t since = 0;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&id, 0xFFFF)) {
      if (rpc_dg_scall_p_t scall = scte->scall) {
        RPC_DG_CALL_LOCK(&scall->c);
        if (scall->c.state == rpc_e_dg_cs_recv) since = scall->c.last_rcv_timestamp;
        RPC_DG_CALL_UNLOCK(&scall->c);
      }
      rpc__dg_sct_release(scte);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return since;
  }
  bool receiving(uint32_t act) { return receiving_since(act) != 0; }
  // The activity of the test's requests numbered act.
  static uuid_t act_id(uint32_t act) {
    std::vector<uint8_t> b = request_hdr(act, 1, 0).bytes();
    uuid_t id;
    memcpy(&id, &b[40], sizeof id);
    return id;
  }
  // The activity's call parked (refused a thread with its request): the
  // packets it holds and its receive window.
  struct Parked {
    bool parked = false;
    unsigned packets = 0, window = 0, flags = 0, state = ~0u;
  };
  static Parked parked(const uuid_t &act) {
    Parked p;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&act, 0xFFFF)) {
      if (rpc_dg_scall_p_t scall = scte->scall) {
        RPC_DG_CALL_LOCK(&scall->c);
        p.parked = (scall->flags & RPC_C_DG_SCALL_PARKED) != 0;
        p.packets = scall->c.rq.queue_len;
        p.window = scall->c.rq.window_size;
        p.flags = scall->flags;
        p.state = scall->c.state;
        RPC_DG_CALL_UNLOCK(&scall->c);
      }
      rpc__dg_sct_release(scte);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return p;
  }
  // Seconds (at most `limit`) until the activity's call stops receiving.
  unsigned seconds_until_gone(uint32_t act, unsigned limit) {
    unsigned s = 0;
    while (s < limit && receiving(act)) {
      pass(1);
      s++;
    }
    return s;
  }
  // Both call threads held in their managers (calls of the host `from`,
  // made earlier ones gone), then the pool's queue (eight calls a thread)
  // filled behind them, and a few more refused: a thread still ending a
  // call would otherwise take one of the queue's.
  void hold_threads_and_fill_queue(LoopSock &from) {
    const auto fill = [&](unsigned calls) {
      for (uint32_t i = 0; i < calls; i++)
        send(from, with_body(request_hdr(filler++, 1, RPC_C_DG_PF_IDEMPOTENT, 2)));
      settled(from);
    };
    ASSERT_TRUE(eventually([&] { return rpc__cthread_idle_count() == call_threads; }));
    g_hold = true;
    fill(call_threads);
    ASSERT_TRUE(eventually([&] { return g_holding == call_threads; }));
    // The fillers' host has shown it is there, as a client that answered
    // the server's question has: its calls may fill the whole queue.
    rpc_peer_p_t host = rpc__peer_find(&from.addr);
    rpc__peer_show(host);
    rpc__peer_release(&host);
    fill(8 * call_threads + 2);
  }
  // Fillers' activities, new to the server in every test of the process.
  static inline uint32_t filler = 0x7f700001;
  void send_fragment(uint32_t act, uint16_t fragnum) {
    HdrFields h = request_hdr(act, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_FRAG);
    h.fragnum = fragnum;
    send(attacker, with_body(h));
    settled(attacker);
  }
  // Is the datagram the server's question who the client is (about the
  // activity `about`, when given)?
  static bool is_question(const std::vector<uint8_t> &q, uint32_t about = 0) {
    return q.size() >= 100 && q[1] == RPC_C_DG_PT_REQUEST && le32(&q[24]) == 0x333a2276u &&
           (!about || le32(&q[80]) == about);
  }
  // The attacker's socket answers the question as a sound client does:
  // the activity's sequence (1), status 0.
  void answer_question(const std::vector<uint8_t> &q, const sockaddr_in &to) {
    const std::vector<uint8_t> r = question_answer(q);
    sendto(attacker.elt.sock, r.data(), r.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
  }
  // What waits at the attacker's socket now, each to `received`.
  void read_waiting(const Received &received) {
    while (attacker.readable(0)) {
      sockaddr_in from{};
      socklen_t flen = sizeof from;
      std::vector<uint8_t> &q = settle_buffer;
      q.resize(2048);
      ssize_t n = recvfrom(attacker.elt.sock, q.data(), q.size(), 0, reinterpret_cast<sockaddr *>(&from), &flen);
      q.resize(n > 0 ? static_cast<size_t>(n) : 0);
      received(q, from);
    }
  }
};

TEST_F(DgTrickle, AFragmentSentAgainIsNoNewsOfItsRequestAndANewOneIs) {
  send_fragment(0x7f200001, 0);
  const rpc_clock_t first = receiving_since(0x7f200001);
  ASSERT_NE(first, 0u);
  pass(10);
  send_fragment(0x7f200001, 0);
  EXPECT_EQ(receiving_since(0x7f200001), first) << "a repeat renewed the silence limit";
  pass(10);
  send_fragment(0x7f200001, 1);
  EXPECT_EQ(receiving_since(0x7f200001), first + rpc__dg_scaled_seconds(20));
  send_fragment(0x7f200001, 1);
  EXPECT_EQ(receiving_since(0x7f200001), first + rpc__dg_scaled_seconds(20));
}

TEST_F(DgTrickle, ARequestMustBeWholeWithinItsLimitOfItsFirstFragment) {
  // A new fragment every 20 s, each within the 60 s silence limit of the
  // default knob: the request still ends 60 s after its first fragment, as
  // one whose client fell silent after it would.
  for (uint16_t frag = 0; frag < 3; frag++) {
    send_fragment(0x7f300001, frag);
    ASSERT_TRUE(receiving(0x7f300001)) << "fragment " << frag;
    pass(frag < 2 ? 20 : 10);
  }
  // 50 s have passed.
  ASSERT_TRUE(receiving(0x7f300001));
  send_fragment(0x7f300001, 3);
  EXPECT_LE(seconds_until_gone(0x7f300001, 30), 12u) << "the new fragments renewed the arrival limit";
}

// A slow client whose request waited for a thread: 40 fragments, the first
// 20 sent one a second, then 41 s in the queue while both call threads run
// long calls (the client sending its last fragment again meanwhile), then
// the other 20, one a second: 81 s from its first fragment, 40 of them its
// own. The time in the queue was the server's: the request is answered,
// and its stub runs once, idempotent or not.
TEST_F(DgTrickle, ARequestsArrivalLimitLeavesOutItsTimeWaitingForAThread) {
  struct Case {
    const char *name;
    uint8_t flags;
  };
  const Case cases[] = {{"idempotent", RPC_C_DG_PF_IDEMPOTENT}, {"non-idempotent", 0}};
  uint32_t act = 0x7f600001;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    g_runs = 0;
    g_hold = true;
    for (uint32_t i = 0; i < call_threads; i++)
      send(other, with_body(request_hdr(0x7f6a0001 + 16 * act + i, 1, RPC_C_DG_PF_IDEMPOTENT, 2)));
    ASSERT_TRUE(eventually([&] { return rpc__cthread_idle_count() == 0; }));
    const uint32_t a = act++;
    auto fragment = [&](uint16_t n) {
      HdrFields h = request_hdr(a, 1, static_cast<uint8_t>(k.flags | RPC_C_DG_PF_FRAG), 4);
      h.fragnum = n;
      h.len = 400;
      if (n == 39) h.flags |= RPC_C_DG_PF_LAST_FRAG;
      send(attacker, with_body(h));
    };
    // The server's answers: its who-are-you questions are answered with
    // the activity's sequence; its answer to the request is counted.
    unsigned answers = 0;
    const Received serve_questions = [&](const std::vector<uint8_t> &q, const sockaddr_in &from) {
      if (is_question(q))
        answer_question(q, from);
      else if (q.size() >= 80 && q[1] == RPC_C_DG_PT_RESPONSE && le32(&q[40]) == a)
        answers++;
    };
    auto read_server = [&] { read_waiting(serve_questions); };
    for (uint16_t n = 0; n < 20; n++) {
      fragment(n);
      settled(attacker, serve_questions);
      read_server();
      pass(1);
    }
    for (int s = 0; s < 41; s++) {
      if (s % 10 == 9) {
        fragment(19);
        settled(attacker, serve_questions);
      }
      read_server();
      pass(1);
    }
    ASSERT_TRUE(receiving(a)) << "the call was orphaned while it waited for a thread";
    g_hold = false;
    ASSERT_TRUE(eventually([&] { return rpc__cthread_idle_count() > 0 || g_runs > 0; }));
    for (uint16_t n = 20; n < 40; n++) {
      fragment(n);
      settled(attacker, serve_questions);
      read_server();
      pass(1);
    }
    EXPECT_TRUE(eventually([&] {
      read_server();
      return answers > 0;
    })) << "the request was not answered";
    pass(10);
    read_server();
    EXPECT_EQ(g_runs.load(), 1u);
    EXPECT_EQ(g_run_bytes.load(), 40u * 400u);
    drain(other);
  }
}

// A slow client whose request trickles below the minimum pace (400 bytes
// every 3 s) until it fills its receive window, then waits for a thread
// (both call threads running long calls): in the queue, its client then
// silent, or parked (the queue full too), its client trickling on once a
// thread takes the call. The time it waits counts neither for the client
// nor against it: once a thread takes the call, the request ends when its
// client has kept below the minimum for its limit (a minute at the
// default) of its own time, the wait left out, and its reservation comes
// back then, not a whole limit after the thread took it.
TEST_F(DgTrickle, ARequestTricklingBelowTheMinimumThatWaitedForAThreadEndsWithinItsLimitOfItsOwnTime) {
  constexpr unsigned kLimit = 60, kWaits = 20, kEvery = 3;
  struct Case {
    const char *name;
    bool queue_full;  // parked, else queued
    bool trickles_on;
  };
  const Case cases[] = {{"queued, then silent", false, false}, {"parked, trickling on", true, true}};
  uint32_t a = 0x7f680001;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(eventually([&] { return rpc__cthread_idle_count() == call_threads; }));
    const unsigned reservations = usage().reservations;
    if (k.queue_full) {
      hold_threads_and_fill_queue(remote);
      if (HasFatalFailure()) return;
    } else {
      g_hold = true;
      for (uint32_t i = 0; i < call_threads; i++)
        send(other, with_body(request_hdr(0x7f6b0001 + 16 * a + i, 1, RPC_C_DG_PF_IDEMPOTENT, 2)));
      ASSERT_TRUE(eventually([&] { return g_holding == call_threads; }));
    }
    const uint32_t act = a++;
    const auto flags = [&] { return parked(act_id(act)).flags; };
    const unsigned32 waits = k.queue_full ? RPC_C_DG_SCALL_PARKED : RPC_C_DG_SCALL_QUEUED;
    uint16_t next = 0;
    const auto fragment = [&] {
      HdrFields h = request_hdr(act, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_FRAG);
      h.fragnum = next++;
      h.len = 400;
      send(attacker, with_body(h));
      settled(attacker);
    };
    // Seconds since the request's first fragment.
    unsigned s = 0;
    for (fragment(); next < 40 && !(flags() & waits); fragment()) {
      pass(kEvery);
      s += kEvery;
    }
    ASSERT_TRUE(flags() & waits) << "the request did not wait for a thread";
    const unsigned trickled = s;
    pass(kWaits);
    s += kWaits;
    ASSERT_TRUE(receiving(act)) << "the call ended while it waited for a thread";
    // The long calls end, and those queued behind them run.
    g_hold = false;
    ASSERT_TRUE(eventually([&] {
      return !(flags() & RPC_C_DG_SCALL_QUEUED) &&
             (!(flags() & RPC_C_DG_SCALL_PARKED) || rpc__cthread_idle_count() == call_threads);
    }));
    // A parked call is offered to the threads again at its next second.
    for (; (flags() & RPC_C_DG_SCALL_PARKED) && s < trickled + kLimit; s++) {
      pass(1);
      ASSERT_TRUE(eventually([&] { return !(flags() & RPC_C_DG_SCALL_QUEUED); }));
    }
    ASSERT_TRUE(receiving(act) && (flags() & RPC_C_DG_SCALL_HELD_BY_EXECUTOR)) << "no thread took the call";
    const unsigned waited = s - trickled;
    for (unsigned t = 0; t < 2 * kLimit && receiving(act); t++, s++) {
      if (k.trickles_on && t % kEvery == 0) fragment();
      pass(1);
    }
    std::printf("[ figures  ] %s: trickled %u s, waited %u s, ended %u s after its first fragment\n", k.name,
                trickled, waited, s);
    EXPECT_LE(s, kLimit + waited + 2) << "the request outlived its limit: its wait began again on its thread";
    EXPECT_GE(s, kLimit + waited - 2) << "the request ended before its limit: its time waiting counted";
    EXPECT_TRUE(eventually([&] { return usage().reservations == reservations; }))
        << "its reservation did not come back as it ended";
    drain(other);
    drain(remote);
  }
}

TEST_F(DgTrickle, AQuestionAnsweredWithNocallsOrWorkingsIsAskedBrieflyThenAgainAsTheCallPingsAndIsGivenUp) {
  struct Case {
    uint8_t answer;
    bool refused;          // the request is refused (else orphaned, silently)
    unsigned given_up_by;  // simulated seconds until its question is out no more
  };
  // The question is asked briefly (5 s), then again at length. Nocalls:
  // the second question's pings (each 2 s) run out 30 s after it was sent,
  // and the request is refused. Workings keep the pings going: the call
  // ends at its request's limit, 60 s, as the question does.
  const Case cases[] = {{RPC_C_DG_PT_NOCALL, true, 44}, {RPC_C_DG_PT_WORKING, false, 66}};
  uint32_t act = 0x7f400001;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer == RPC_C_DG_PT_NOCALL ? "nocalls" : "workings");
    Answerer answerer(attacker, c.answer);
    answerer.of = act;
    send(attacker, with_body(request_hdr(act++, 1, 0)));
    ASSERT_TRUE(eventually([&] { return answerer.questions > 0; }));
    // Time stands still: answered at once, the question is not asked again
    // at once.
    usleep(300 * 1000);
    EXPECT_LE(answerer.questions.load(), 1u);
    // No thread waits for the answer: the call threads stay free all along.
    EXPECT_EQ(rpc__cthread_idle_count(), call_threads);
    unsigned s = 0;
    while (s < 90 && questions_out() > 0) {
      pass(1);
      s++;
      eventually([&] { return questions_out() == 0; }, 20);
    }
    // The reject goes out as the question ends; it may still be on its
    // way.
    if (c.refused)
      EXPECT_TRUE(eventually([&] { return answerer.refused > 0; }));
    else
      EXPECT_FALSE(eventually([&] { return answerer.refused > 0; }, 300));
    std::printf("[ figures  ] %s: %u questions, %u answers, the question over after %u s\n",
                c.answer == RPC_C_DG_PT_NOCALL ? "nocalls" : "workings", answerer.questions.load(),
                answerer.answers.load(), s);
    EXPECT_LE(s, c.given_up_by);
    EXPECT_LE(answerer.questions.load(), s / 2 + 2);
    // A nocall to a ping has the question sent again, as for any call.
    if (c.answer == RPC_C_DG_PT_NOCALL) {
      EXPECT_GE(answerer.questions.load(), s / 4) << "the question did not go again at its call's pings";
    }
  }
}

// A who-are-you answer is one packet: an answer in fragments (a client's
// confusion, or a peer filling the server's receive queues) fails the
// question at its first fragment, which is not kept, and the call is
// refused at once.
TEST_F(DgTrickle, AQuestionAnsweredInFragmentsFailsAtTheFirstAndHoldsNothing) {
  const unsigned packets = usage().packets;
  const uint32_t act = 0x7f750001;
  send(attacker, with_body(request_hdr(act, 1, 0)));
  bool refused = false, asked = false;
  const Received client = [&](const std::vector<uint8_t> &q, const sockaddr_in &from) {
    refused = refused || (q.size() >= 84 && q[1] == RPC_C_DG_PT_REJECT && le32(&q[40]) == act);
    if (!is_question(q, act) || asked) return;
    asked = true;
    // Fragments 1 to 20 of the answer, out of order, fragment 0 never.
    for (int frag = 1; frag <= 20; frag++) {
      const std::vector<uint8_t> r = question_answer(q, frag);
      sendto(attacker.elt.sock, r.data(), r.size(), 0, reinterpret_cast<const sockaddr *>(&from), sizeof from);
    }
  };
  // Time stands still: the refusal comes of the answer alone.
  ASSERT_TRUE(eventually([&] {
    read_waiting(client);
    return refused;
  })) << (asked ? "the call was not refused" : "no question came");
  EXPECT_EQ(questions_out(), 0u);
  EXPECT_EQ(host_count(attacker, rpc_e_peer_question), 0u);
  // Its packets went, and its question's at its next second (the
  // refusal's, sent, waits for its acknowledgement).
  pass(1);
  EXPECT_TRUE(eventually([&] { return usage().packets <= packets + 1; })) << usage().packets << " packets in use";
}

// More new clients of one host at once than its questions may be out,
// each making its first call at most once, of two fragments: the host's
// questions go four at a time, the other calls' first fragments are
// dropped before anything of them is acknowledged, and their clients send
// them again. Every call is answered; none is lost (a request dropped
// after its fragments were acknowledged could never come whole again).
TEST_F(DgTrickle, MoreNewClientsOfOneHostThanItsQuestionsAreAllServed) {
  constexpr unsigned kClients = 3 * 4;
  std::vector<rpc_binding_handle_t> bindings(kClients);
  for (rpc_binding_handle_t &b : bindings) b = bind();
  std::vector<uint8_t> in(2 * 408);
  for (size_t i = 0; i < in.size(); i++) in[i] = static_cast<uint8_t>(i * 5);
  std::atomic<unsigned> done{0}, good{0};
  std::vector<std::thread> clients;
  for (rpc_binding_handle_t b : bindings)
    clients.emplace_back([&, b] {
      std::vector<uint8_t> out;
      if (DgLoop::call(b, &ifspec, 0, 0, in, &out) == rpc_s_ok && out == in) good++;
      done++;
    });
  for (unsigned s = 0; s < 300 && done < kClients; s++) {
    eventually([&] { return done == kClients; }, 20);
    pass(1);
  }
  for (std::thread &c : clients) c.join();
  EXPECT_EQ(good.load(), kClients);
  EXPECT_TRUE(eventually([] { return questions_out() == 0; }));
  rpc_peer_p_t host = rpc__peer_find(&attacker.addr);
  EXPECT_EQ(rpc__peer_count(host, rpc_e_peer_question), 0u);
  rpc__peer_release(&host);
}

// A normal client's request of several fragments becomes whole (or fills
// its receive window) while no thread can take its call: the call threads
// busy and the pool's queue full. Its fragments were acknowledged as they
// came,
// and its client let go of them: the call waits parked with its request
// (no more than its window of it), and once the server has room it runs,
// once, and is answered. Meanwhile it counts against its host and the
// budget of gathered packets, and lets go of both at the end.
TEST_F(DgTrickle, ARequestAcknowledgedWhileNoThreadCanTakeItIsAnsweredOnceOnceThereIsRoom) {
  struct Case {
    const char *name;
    unsigned fragments;
  };
  const Case cases[] = {
      {"the pool's queue full", 4},
      // Parked once it fills its window: the rest comes once a thread
      // reads on.
      {"the pool's queue full, a request larger than its window", 40},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<uint8_t> in(k.fragments * 408);
    for (size_t i = 0; i < in.size(); i++) in[i] = static_cast<uint8_t>(i * 3);
    if (!normal) normal = bind();
    ASSERT_EQ(DgLoop::call(normal, &ifspec, 4, 0, {1}, nullptr), rpc_s_ok);  // an activity the server knows
    rpc_binding_handle_t b = normal;
    uuid_t act = activity_of(normal);
    hold_threads_and_fill_queue(remote);
    if (HasFatalFailure()) return;
    g_runs = 0;
    std::atomic<bool> done{false};
    unsigned32 st = ~0u;
    std::vector<uint8_t> out;
    std::thread caller([&] {
      st = DgLoop::call(b, &ifspec, 4, 0, in, &out);
      done = true;
    });
    // Time goes on until the call ends (its thread joined, whatever
    // failed).
    const auto end_call = [&] {
      for (int s = 0; s < 120 && !done; s++) {
        pass(1);
        eventually([&] { return done.load(); }, 50);
      }
      caller.join();
    };
    if (!eventually([&] { return parked(act).parked; })) {
      const Parked q = parked(act);
      ADD_FAILURE() << "the request was not refused a thread: call state " << q.state << ", flags 0x" << std::hex
                    << q.flags;
      g_hold = false;
      end_call();
      return;
    }
    // What its client sends on meanwhile goes: the call holds its window
    // at most, counted.
    const Parked p = parked(act);
    EXPECT_EQ(p.packets, std::min<unsigned>(k.fragments, p.window));
    EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_gathered), p.window)
        << "a parked request's packets left the budget";
    EXPECT_EQ(host_count(attacker, rpc_e_peer_arriving), 1u);
    EXPECT_EQ(host_count(attacker, rpc_e_peer_question), 0u);
    // The held calls end and the queue drains. A packet of the parked
    // call's client may hand it to a thread at once, where it may then
    // wait on the clock for the rest of its request: the time passed
    // below.
    g_hold = false;
    end_call();
    EXPECT_EQ(st, rpc_s_ok);
    EXPECT_EQ(out, std::vector<uint8_t>{1});
    pass(5);
    EXPECT_EQ(g_runs.load(), 1u) << "the call ran more than once, or never";
    EXPECT_EQ(g_run_bytes.load(), in.size());
    EXPECT_TRUE(eventually([&] { return host_count(attacker, rpc_e_peer_arriving) == 0; }));
    EXPECT_EQ(host_count(attacker, rpc_e_peer_question), 0u);
    EXPECT_TRUE(eventually([] { return rpc__dg_pkt_held(rpc_e_dg_held_gathered) == 0; }));
    drain(remote);
  }
}

// A new client's request of several fragments, its first come while the
// server had room for its question, its last once the questions out were
// at their bound, no host holding more of them than the client's own: its
// fragments were acknowledged as they came, and the call waits parked
// with its request, its question counted, until a place comes free. Then
// its client is asked, answers, and the call runs once and is answered.
TEST_F(DgTrickle, ARequestWholeWhileTheQuestionsAreAtTheirBoundIsAskedOnceAPlaceComesFree) {
  rpc_g_dg_max_questions = 2;
  // Another host's client that never answers holds one place.
  send(remote, with_body(request_hdr(0x7f730001, 1, 0)));
  settled(remote);
  const uint32_t act = 0x7f730002;
  auto fragment = [&](uint16_t n) {
    HdrFields h = request_hdr(act, 1, RPC_C_DG_PF_FRAG, 4);
    h.fragnum = n;
    h.len = 400;
    if (n == 3) h.flags |= RPC_C_DG_PF_LAST_FRAG;
    send(attacker, with_body(h));
  };
  // The client's side: the server's questions about the request are
  // answered with its sequence, and its answer to the request counted.
  unsigned questions = 0, answers = 0;
  const Received client = [&](const std::vector<uint8_t> &q, const sockaddr_in &from) {
    if (!is_question(q, act)) return;
    questions++;
    answer_question(q, from);
  };
  const Received client_answered = [&](const std::vector<uint8_t> &q, const sockaddr_in &from) {
    if (q.size() >= 80 && q[1] == RPC_C_DG_PT_RESPONSE && le32(&q[40]) == act) answers++;
    client(q, from);
  };
  fragment(0);
  settled(attacker, client);
  ASSERT_TRUE(receiving(act));
  // A client of the same host that never answers takes the last place.
  send(other, with_body(request_hdr(0x7f730003, 1, 0)));
  settled(other);
  ASSERT_EQ(questions_out(), 2u);
  for (uint16_t n = 1; n < 4; n++) {
    fragment(n);
    settled(attacker, client);
  }
  ASSERT_TRUE(eventually([&] { return parked(act_id(act)).parked; })) << "the request was not refused a question";
  EXPECT_EQ(questions, 0u);
  EXPECT_EQ(host_count(attacker, rpc_e_peer_question), 2u);
  EXPECT_EQ(host_count(attacker, rpc_e_peer_arriving), 1u);
  g_runs = 0;
  rpc_g_dg_max_questions = max_questions;
  // The parked call is offered again at its next second.
  pass(1);
  EXPECT_TRUE(eventually([&] {
    read_waiting(client_answered);
    return answers > 0;
  })) << "the request was not answered";
  EXPECT_EQ(questions, 1u);
  EXPECT_EQ(g_runs.load(), 1u);
  EXPECT_EQ(g_run_bytes.load(), 4u * 400u);
  EXPECT_EQ(host_count(attacker, rpc_e_peer_arriving), 0u);
  // The silent clients' questions end in their calls' minute.
  for (int s = 0; s < 90 && questions_out() > 0; s++) pass(1);
  EXPECT_EQ(host_count(attacker, rpc_e_peer_question), 0u);
  EXPECT_EQ(host_count(remote, rpc_e_peer_question), 0u);
  EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_gathered), 0u);
  drain(remote);
  drain(other);
  drain(attacker);
}

// A parked request that no thread takes is given up: at its arrival limit
// (counted from its first packet, its time parked included) while the
// pool never has room, and at once when the server stops. It never runs,
// and what it counted against its host and the budget of gathered packets
// goes back.
TEST_F(DgTrickle, AParkedRequestNoThreadTakesIsGivenUpAndLetsGoOfWhatItHeld) {
  const Usage before = usage();
  const std::function<void(uint32_t)> arrival_passes = [&](uint32_t act) {
    for (int s = 0; s < 90 && parked(act_id(act)).parked; s++) pass(1);
  };
  const std::function<void(uint32_t)> server_stops = [&](uint32_t act) {
    std::atomic<bool> stopped{false};
    std::thread stopper = stop_server(stopped);
    EXPECT_TRUE(eventually([] { return !rpc__cthread_started(); }));
    // The call's next second, the held calls still running.
    pass(1);
    EXPECT_TRUE(eventually([&] { return !parked(act_id(act)).parked; })) << "the stop left the call parked";
    g_hold = false;
    for (int s = 0; !eventually([&] { return stopped.load(); }, 100) && s < 60; s++) pass(1);
    stopper.join();
  };
  struct Case {
    const char *name;
    uint32_t act;
    std::function<void(uint32_t)> give_up;
  };
  // The stop last: the server serves no more after it.
  const Case cases[] = {{"its arrival limit passes", 0x7f720001, arrival_passes},
                        {"the server stops", 0x7f720002, server_stops}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    g_runs = 0;
    hold_threads_and_fill_queue(remote);
    if (HasFatalFailure()) return;
    HdrFields f = request_hdr(k.act, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_FRAG, 4);
    for (f.fragnum = 0; f.fragnum < 4; f.fragnum++) {
      if (f.fragnum == 3) f.flags |= RPC_C_DG_PF_LAST_FRAG;
      send(attacker, with_body(f));
    }
    settled(attacker);
    ASSERT_TRUE(eventually([&] { return parked(act_id(k.act)).parked; })) << "the request was not refused a thread";
    EXPECT_EQ(host_count(attacker, rpc_e_peer_arriving), 1u);
    k.give_up(k.act);
    EXPECT_FALSE(parked(act_id(k.act)).parked) << "the call was never given up";
    g_hold = false;
    EXPECT_TRUE(eventually([&] { return host_count(attacker, rpc_e_peer_arriving) == 0; }));
    EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_gathered), 0u);
    EXPECT_EQ(g_runs.load(), 0u) << "a call given up ran";
    drain(attacker);
    drain(remote);
  }
  // Its packets went too (the fillers' answers are acknowledged by nobody:
  // their calls were idempotent, and their answers go at once).
  EXPECT_TRUE(eventually([&] { return usage().packets <= before.packets; }))
      << usage().packets << " packets in use, " << before.packets << " before";
}

// At the bound of questions out, a new client's question takes the place
// of the oldest question of the host holding the most; a host holding
// fewer keeps its own. The call whose question went is given up silently,
// and its client's request sent again makes a new call, asked in turn.
TEST_F(DgTrickle, AtTheBoundTheOldestQuestionOfTheHostHoldingTheMostGivesWay) {
  rpc_g_dg_max_questions = 4;
  crowd = other_hosts(2);
  LoopSock &most = *crowd[0], &few = *crowd[1];
  const uint32_t acts[] = {0x7f740001, 0x7f740002, 0x7f740003};
  for (uint32_t act : acts) {
    send(most, with_body(request_hdr(act, 1, 0)));
    settled(most);
    pass(1);
  }
  send(few, with_body(request_hdr(0x7f740004, 1, 0)));
  settled(few);
  ASSERT_EQ(questions_out(), 4u);
  EXPECT_TRUE(served_at_once(true)) << "the new client's question did not go out at once";
  EXPECT_FALSE(receiving(acts[0])) << "the oldest question of the host holding the most was kept";
  EXPECT_TRUE(receiving(acts[1]));
  EXPECT_TRUE(receiving(acts[2]));
  EXPECT_TRUE(receiving(0x7f740004)) << "the question of a host holding fewer was given up";
  EXPECT_EQ(host_count(most, rpc_e_peer_question), 2u);
  EXPECT_EQ(host_count(few, rpc_e_peer_question), 1u);
  bool refused = false;
  settled(most, [&](const std::vector<uint8_t> &b, const sockaddr_in &) {
    refused = refused || (b.size() >= 80 && b[1] == RPC_C_DG_PT_REJECT);
  });
  EXPECT_FALSE(refused) << "the call whose question went was refused";
  // Its client sends its request again: a new call, asked about again.
  send(most, with_body(request_hdr(acts[0], 1, 0)));
  settled(most);
  EXPECT_TRUE(receiving(acts[0]));
  EXPECT_EQ(questions_out(), 4u);
  EXPECT_EQ(host_count(most, rpc_e_peer_question), 3u);
  // The silent clients' questions end in their calls' minute.
  for (int s = 0; s < 90 && questions_out() > 0; s++) pass(1);
  drain(most);
  drain(few);
}

// At the bound, a host holding two questions out keeps them for a host
// holding one, which would then hold as many: the new question is not
// asked, and its call is dropped (its client sends it again).
TEST_F(DgTrickle, AtTheBoundAHostHoldingTwoQuestionsKeepsThemForAHostHoldingOne) {
  rpc_g_dg_max_questions = 3;
  crowd = other_hosts(2);
  LoopSock &two = *crowd[0], &one = *crowd[1];
  const uint32_t acts[] = {0x7f750001, 0x7f750002, 0x7f750003, 0x7f750004};
  for (int i = 0; i < 2; i++) {
    send(two, with_body(request_hdr(acts[i], 1, 0)));
    settled(two);
    pass(1);
  }
  for (int i = 2; i < 4; i++) {
    send(one, with_body(request_hdr(acts[i], 1, 0)));
    settled(one);
  }
  EXPECT_EQ(questions_out(), 3u);
  EXPECT_TRUE(receiving(acts[0]) && receiving(acts[1])) << "a host holding two gave way to one holding one";
  EXPECT_TRUE(receiving(acts[2]));
  EXPECT_FALSE(receiving(acts[3]));
  EXPECT_EQ(host_count(two, rpc_e_peer_question), 2u);
  EXPECT_EQ(host_count(one, rpc_e_peer_question), 1u);
  // The silent clients' questions end in their calls' minute.
  for (int s = 0; s < 90 && questions_out() > 0; s++) pass(1);
  drain(two);
  drain(one);
}

// A question is its client's alone: its answer counts only from the
// address and port asked. Host A answers its own question soundly, and so
// learns an activity and a sequence of the server's questions; then, from
// its own address, it answers for the question asked of host V: on the
// next sequences of the activity it was asked on, or, as a peer that
// learnt it on the way, on V's question's own activity. Saying V's
// sequence is 1 must not run V's call; saying it is far ahead must not keep
// V's call from running, nor make V's later calls look old. What A sends
// ends nothing: V's question stays out, V answers it soundly, and V's call
// runs once, then its next call too.
TEST_F(DgTrickle, AQuestionIsAnsweredOnlyFromTheAddressAndPortAsked) {
  struct Case {
    const char *what;
    bool on_vs_activity;  // else on the activity A was asked on, its next sequences
    uint32_t says;        // the sequence A's answers give for V's activity
    bool as_v;            // sent as from V's address and port (forged)
  };
  const Case cases[] = {
      {"the next sequences of A's question's activity, saying 1", false, 1, false},
      {"the next sequences of A's question's activity, saying far ahead", false, 1000, false},
      {"V's question's own activity, saying 1", true, 1, false},
      {"V's question's own activity, saying far ahead", true, 1000, false},
      {"the next sequences of A's question's activity from V's address, saying 1", false, 1, true},
      {"the next sequences of A's question's activity from V's address, saying far ahead", false, 1000, true},
  };
  // The socket that asks (the server's client socket), which the pool
  // keeps.
  rpc_dg_sock_pool_elt_p_t asking = rpc__dg_network_client_sock(RPC_C_PROTSEQ_ID_NCADG_IP_UDP);
  ASSERT_NE(asking, nullptr);
  rpc_dg_sock_pool_elt_p_t ours = asking;
  rpc__dg_network_sock_release(&ours);
  crowd = other_hosts(2);
  LoopSock &a = *crowd[0], &v = *crowd[1];
  // The server's question about `about` at the host's socket, and where it
  // came from.
  const auto question_at = [](LoopSock &host, uint32_t about, std::vector<uint8_t> *q, sockaddr_in *from) {
    return eventually([&] {
      while (host.readable(0)) {
        socklen_t flen = sizeof *from;
        q->resize(2048);
        ssize_t n = recvfrom(host.elt.sock, q->data(), q->size(), 0, reinterpret_cast<sockaddr *>(from), &flen);
        q->resize(n > 0 ? static_cast<size_t>(n) : 0);
        if (is_question(*q, about)) return true;
      }
      return false;
    });
  };
  const auto send_from = [](LoopSock &host, const std::vector<uint8_t> &b, const sockaddr_in &to) {
    sendto(host.elt.sock, b.data(), b.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
  };
  uint32_t act = 0x7f780001;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t a_act = act++, v_act = act++;
    g_runs = 0;
    std::vector<uint8_t> qa, qv;
    sockaddr_in qa_from{}, qv_from{};
    send(a, with_body(request_hdr(a_act, 1, 0, 4)));
    ASSERT_TRUE(question_at(a, a_act, &qa, &qa_from)) << "A was not asked";
    send_from(a, question_answer(qa), qa_from);
    ASSERT_TRUE(eventually([] { return g_runs == 1; })) << "A's call did not run";
    send(v, with_body(request_hdr(v_act, 1, 0, 4)));
    ASSERT_TRUE(question_at(v, v_act, &qv, &qv_from)) << "V was not asked";
    const std::vector<uint8_t> &base = c.on_vs_activity ? qv : qa;
    for (uint32_t k = 0; k < 4; k++) {
      std::vector<uint8_t> forged = question_answer(base);
      const uint32_t seq = le32(&base[64]) + (c.on_vs_activity ? 0 : 1 + k);
      memcpy(&forged[64], &seq, 4);
      memcpy(&forged[80], &c.says, 4);
      if (c.as_v)
        EXPECT_TRUE(inject(forged, v.addr, nullptr, asking));
      else
        send_from(a, forged, qv_from);
    }
    // The socket that asked has read them once it answers A's
    // conversation request sent after them.
    const uint8_t probe[16] = {0x7f, 0x78, 0xff, 0xff, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    send_from(a, conv_request(probe, 0, 0), qv_from);
    ASSERT_TRUE(eventually([&] {
      for (std::vector<uint8_t> r; !(r = a.recv_raw()).empty();)
        if (r.size() >= 80 && r[1] == RPC_C_DG_PT_RESPONSE && std::equal(probe, probe + 16, r.begin() + 40))
          return true;
      return false;
    })) << "the asking socket stopped answering";
    EXPECT_EQ(g_runs.load(), 1u) << "V's call ran on another host's answer";
    EXPECT_EQ(questions_out(), 1u) << "V's question ended on another host's answer";
    send_from(v, question_answer(qv), qv_from);
    EXPECT_TRUE(eventually([] { return g_runs == 2; })) << "V's call did not run on V's own answer";
    // V's next call, knowing the server's boot time now: not old.
    HdrFields next = request_hdr(v_act, 2, 0, 4);
    next.boot = rpc_g_dg_server_boot_time;
    send(v, with_body(next));
    EXPECT_TRUE(eventually([] { return g_runs == 3; })) << "V's next call looked old";
    drain(a);
    drain(v);
  }
}

// A host's entry whose answer waits on its client goes for another
// activity only once its client has stalled in taking it
// (rpc_g_peer_stall_seconds, rpc_g_peer_min_pace): a client that keeps
// taking its answer, however slowly within the pace, keeps its entry. A
// host whose share is two entries asks for two answers of 30 KiB, left to
// the queue: it takes the first twelve fragments a second, the second
// never; each second it starts a new activity, which takes the place of an
// entry of its own that may go, or is dropped when none may.
TEST_F(DgTrickle, AnAnswerItsClientKeepsTakingIsNeverGivenUpForANewActivity) {
  struct Knobs {
    const unsigned32 share = rpc_g_peer_max_activities, pace = rpc_g_peer_min_pace;
    ~Knobs() {
      rpc_g_peer_max_activities = share;
      rpc_g_peer_min_pace = pace;
    }
  } knobs;
  rpc_g_peer_max_activities = 2;
  rpc_g_peer_min_pace = 4096;  // twelve fragments of 408 bytes a second keep up
  const uint32_t taken = 0x7f7b0001, left = 0x7f7b0002;
  const std::vector<uint8_t> taken_request = with_body(request_hdr(taken, 1, RPC_C_DG_PF_IDEMPOTENT, kOp30k));
  const std::vector<uint8_t> left_request = with_body(request_hdr(left, 1, RPC_C_DG_PF_IDEMPOTENT, kOp30k));
  send(remote, taken_request);
  send(remote, left_request);
  ASSERT_TRUE(eventually([&] { return call_over(taken_request) && call_over(left_request); }));
  std::set<unsigned> received;  // fragments of the taken answer
  std::vector<uint8_t> header;  // one of them, for the facks
  unsigned in_order = 0;
  uint32_t act = 0x7f7b0101;
  // The first fragment of the taken answer not yet acknowledged at the
  // server (its facks handled there, within the second they were sent).
  const auto server_head = [&] {
    const uuid_t id = act_id(taken);
    unsigned head = 0;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&id, 0xFFFF)) {
      if (rpc_dg_scall_p_t scall = scte->scall) {
        RPC_DG_CALL_LOCK(&scall->c);
        head = scall->c.xq.head ? scall->c.xq.head->fragnum : scall->c.xq.next_fragnum;
        RPC_DG_CALL_UNLOCK(&scall->c);
      }
      rpc__dg_sct_release(scte);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return head;
  };
  for (unsigned second = 0; second < 5; second++) {
    SCOPED_TRACE("second " + std::to_string(second));
    const unsigned upto = 12 * (second + 1);
    ASSERT_TRUE(eventually([&] {
      for (std::vector<uint8_t> b; !(b = remote.recv_raw()).empty();) {
        if (b.size() < 80 || b[1] != RPC_C_DG_PT_RESPONSE || le32(&b[40]) != taken) continue;
        received.insert(le16(&b[76]));
        header.assign(b.begin(), b.begin() + 80);
      }
      const unsigned before = in_order;
      while (in_order < upto && received.count(in_order)) in_order++;
      if (in_order > before) {
        // A fack of the fragments in order so far: the server sends on.
        std::vector<uint8_t> fack = header;
        fack[1] = RPC_C_DG_PT_FACK;
        fack[2] = 0;
        fack[74] = fack[75] = 0;
        fack[76] = static_cast<uint8_t>(in_order - 1);
        fack[77] = static_cast<uint8_t>((in_order - 1) >> 8);
        send(remote, fack);
      }
      return in_order == upto;
    })) << "the answer did not come on";
    ASSERT_TRUE(eventually([&] { return server_head() >= upto; })) << "the facks were not taken";
    // The host's new activity (its answer comes to the same socket).
    const std::vector<uint8_t> request = with_body(request_hdr(act++, 1, RPC_C_DG_PF_IDEMPOTENT));
    ASSERT_TRUE(inject(request, remote.addr));
    const bool stalled = second >= rpc_g_peer_stall_seconds;
    EXPECT_TRUE(has_entry(taken)) << "an answer its client keeps taking was given up";
    EXPECT_EQ(has_entry(left), !stalled) << "the answer never taken went before its client stalled, or stayed after";
    EXPECT_EQ(has_entry(act - 1), stalled) << "the new activity took a place that was not to be had, or none";
    EXPECT_EQ(table_share(remote.addr), 2u);
    // Its call ends (idle, its entry may go for the next).
    if (stalled) {
      EXPECT_TRUE(eventually([&] { return call_over(request); }));
    }
    pass(1);
  }
  drain(remote);
}

// The listener never waits on a send. The server's client socket, through
// which its questions go, has no room: a stream socket whose send buffer is
// full stands in for it (a send to it fails as one to a full datagram
// socket does). A new client's request needs a question: the listener
// answers the next packet at once, the question's packet left to its
// retransmission; once the socket takes packets again, the client is asked
// and its call runs.
TEST_F(DgTrickle, TheListenerNeverWaitsOnASendToAFullSocket) {
  rpc_dg_sock_pool_elt_p_t sp = rpc__dg_network_client_sock(RPC_C_PROTSEQ_ID_NCADG_IP_UDP);
  ASSERT_NE(sp, nullptr);
  const int fd = sp->sock;
  rpc__dg_network_sock_release(&sp);
  int lsn = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t alen = sizeof at;
  ASSERT_EQ(::bind(lsn, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
  ASSERT_EQ(listen(lsn, 1), 0);
  ASSERT_EQ(getsockname(lsn, reinterpret_cast<sockaddr *>(&at), &alen), 0);
  int full = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int small = 4096;
  setsockopt(full, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(lsn, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_EQ(connect(full, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
  int peer_end = accept(lsn, nullptr, nullptr);
  ASSERT_GE(peer_end, 0);
  ASSERT_EQ(fcntl(full, F_SETFL, fcntl(full, F_GETFL) | O_NONBLOCK), 0);
  // Filled until the peer's window and the send buffer stay full (the
  // peer never reads).
  std::vector<uint8_t> chunk(4096, 0x5a);
  for (bool took = true; took;) {
    took = false;
    while (::send(full, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) took = true;
    ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
    usleep(20 * 1000);
  }
  pollfd room = {full, POLLOUT, 0};
  ASSERT_EQ(poll(&room, 1, 0), 0) << "the stream socket has room";
  const int saved = dup(fd);
  ASSERT_EQ(dup2(full, fd), fd);
  const uint32_t act = 0x7f790001;
  g_runs = 0;
  send(attacker, with_body(request_hdr(act, 1, 0, 4)));
  send_settle_ping(attacker);
  bool answered = false;
  while (!answered && attacker.readable(5000)) {
    std::vector<uint8_t> b = attacker.recv_raw();
    answered = b.size() >= 80 && b[1] == RPC_C_DG_PT_NOCALL && le32(&b[40]) == kSettleActivity;
  }
  EXPECT_TRUE(answered) << "the listener waits for room in the full socket";
  // The socket takes packets again (a listener still waiting for room in
  // the stream socket finds it).
  dup2(saved, fd);
  close(saved);
  fcntl(peer_end, F_SETFL, O_NONBLOCK);
  while (recv(peer_end, chunk.data(), chunk.size(), 0) > 0) {
  }
  close(full);
  close(peer_end);
  close(lsn);
  const Received client = [&](const std::vector<uint8_t> &q, const sockaddr_in &from) {
    if (is_question(q, act)) answer_question(q, from);
  };
  for (int s = 0; s < 30 && g_runs == 0; s++) {
    pass(1);
    eventually([&] {
      read_waiting(client);
      return g_runs > 0;
    }, 50);
  }
  EXPECT_EQ(g_runs.load(), 1u) << "the call asked about did not run once the socket took packets again";
  drain(attacker);
}

// A server that stops gives up every question it has out at once, with
// the clock standing still: two asked without a thread (their requests
// whole), and one asked from a call thread (its request outgrew its
// receive window before it was whole); their client never answers. The
// calls are given up, not refused, and their host's count of questions is
// back to nothing.
TEST_F(DgTrickle, TheStopGivesUpEveryQuestionOutAtOnce) {
  send(remote, with_body(request_hdr(0x7f600001, 1, 0)));
  send(remote, with_body(request_hdr(0x7f600002, 1, 0)));
  HdrFields f = request_hdr(0x7f600003, 1, RPC_C_DG_PF_FRAG);
  for (f.fragnum = 0; f.fragnum < 16; f.fragnum++) send(remote, with_body(f));
  // The questions about each.
  std::set<uint32_t> asked;
  bool refused = false;
  auto read_remote = [&] {
    for (std::vector<uint8_t> q; !(q = remote.recv_raw()).empty();) {
      if (is_question(q)) asked.insert(le32(&q[80]));
      if (q.size() >= 84 && q[1] == RPC_C_DG_PT_REJECT) refused = true;
    }
  };
  ASSERT_TRUE(eventually([&] {
    read_remote();
    return asked.size() == 3;
  }));
  EXPECT_EQ(questions_out(), 2u);
  std::atomic<bool> stopped{false};
  std::thread stopper = stop_server(stopped);
  const bool at_once = eventually([&] { return stopped.load(); }, 5000);
  EXPECT_TRUE(at_once) << "the stop waited for the questions";
  // Let time go on for a stop that waits, or the test would hang.
  for (int s = 0; !stopped && s < 300; s++) pass(1);
  stopper.join();
  EXPECT_EQ(listen_status, rpc_s_ok);
  EXPECT_EQ(questions_out(), 0u);
  usleep(100 * 1000);
  read_remote();
  EXPECT_FALSE(refused) << "a call the stop gave up was refused";
  rpc_peer_p_t host = rpc__peer_find(&remote.addr);
  EXPECT_EQ(rpc__peer_count(host, rpc_e_peer_question), 0u);
  rpc__peer_release(&host);
}

// Calls whose threads wait on their clients: for the rest of a request
// larger than its receive window, or for the client to take an answer
// larger than the answers' budget (lowered to 64 packets). Four call
// threads: such calls of three hosts fit the places the pool has for them.
class DgPeerWaits : public DgTrickle {
 protected:
  DgPeerWaits() { start_threads = 4; }
  void SetUp() override {
    DgTrickle::SetUp();
    rpc_g_dg_max_answer_pkts = 64;
  }
  // 18 of the 24 fragments of the activity's request (idempotent or not)
  // from `from`: more than its window of 16, so a call thread takes it and
  // waits there for the rest.
  void half_request(LoopSock &from, uint32_t act, uint8_t flags) {
    HdrFields f = request_hdr(act, 1, static_cast<uint8_t>(flags | RPC_C_DG_PF_FRAG));
    for (f.fragnum = 0; f.fragnum < 18; f.fragnum++) send(from, with_body(f));
  }
  // Does the activity's call wait on its client on a call thread: for the
  // rest of its request, its stub reading it, or to send its answer?
  static bool waits(uint32_t act) {
    bool w = false;
    const uuid_t id = act_id(act);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&id, 0xFFFF)) {
      if (rpc_dg_scall_p_t scall = scte->scall) {
        RPC_DG_CALL_LOCK(&scall->c);
        const rpc_dg_call_t &c = scall->c;
        w = (c.state == rpc_e_dg_cs_recv && c.rq.exec_started && !c.rq.all_pkts_recvd) ||
            c.state == rpc_e_dg_cs_xmit;
        RPC_DG_CALL_UNLOCK(&scall->c);
      }
      rpc__dg_sct_release(scte);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return w;
  }
  // The activity's call (only to name it: it may end any time), or null.
  static rpc_call_rep_p_t call_of(uint32_t act) {
    rpc_call_rep_p_t call = nullptr;
    const uuid_t id = act_id(act);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&id, 0xFFFF)) {
      if (scte->scall) call = &scte->scall->c.c;
      rpc__dg_sct_release(scte);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return call;
  }
};

// One call's wait on its client given up (as the pools do when a host
// holds the most of their places for such calls): its thread is free at
// once, with the clock standing still, and the call is over, its client
// told nothing more. Calls that do not wait on their clients on a thread
// are left alone: a request gathered without one, a manager that runs.
TEST_F(DgPeerWaits, GivingUpOneCallsWaitOnItsClientFreesItsThreadAtOnce) {
  const auto hosts = other_hosts(2);
  struct Case {
    const char *name;
    std::function<void(uint32_t)> begin;
    bool given_up;
  };
  const Case cases[] = {
      {"the rest of its request",
       [&](uint32_t act) {
         half_request(*hosts[0], act, RPC_C_DG_PF_IDEMPOTENT);
         settled(*hosts[0]);
         ASSERT_TRUE(eventually([&] { return waits(act); }));
       },
       true},
      {"its client's answer to the question who it is, on its thread",
       [&](uint32_t act) {
         bool asked = false;
         const Received question = [&](const std::vector<uint8_t> &q, const sockaddr_in &) {
           asked = asked || is_question(q);
         };
         half_request(*hosts[1], act, 0);
         settled(*hosts[1], question);
         ASSERT_TRUE(eventually([&] {
           question(hosts[1]->recv_raw(), {});
           return asked;
         })) << "no question came";
       },
       true},
      {"its client's acknowledgements",
       [&](uint32_t act) {
         send(*hosts[0], with_body(request_hdr(act, 1, RPC_C_DG_PF_IDEMPOTENT, kOp30k)));
         settled(*hosts[0]);
         ASSERT_TRUE(eventually([&] { return waits(act); }));
       },
       true},
      {"a request gathered without a thread",
       [&](uint32_t act) {
         HdrFields f = request_hdr(act, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_FRAG);
         send(*hosts[0], with_body(f));
         settled(*hosts[0]);
       },
       false},
      {"a manager that runs",
       [&](uint32_t act) {
         g_hold = true;
         send(*hosts[0], with_body(request_hdr(act, 1, RPC_C_DG_PF_IDEMPOTENT, 2)));
         ASSERT_TRUE(eventually([] { return g_holding == 1; }));
       },
       false},
  };
  uint32_t act = 0x7f810001;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(eventually([&] { return rpc__cthread_idle_count() == call_threads; }));
    k.begin(act);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(receiving(act) || waits(act));
    const unsigned idle = rpc__cthread_idle_count();
    rpc__dg_scall_give_up_wait(call_of(act));
    if (k.given_up) {
      EXPECT_TRUE(eventually([&] { return !receiving(act) && !waits(act); })) << "the call still waits";
      EXPECT_TRUE(eventually([&] { return rpc__cthread_idle_count() == idle + 1; }))
          << "its thread was not freed";
    } else {
      usleep(100 * 1000);
      EXPECT_TRUE(receiving(act)) << "a call not waiting on its client on a thread was given up";
      EXPECT_EQ(rpc__cthread_idle_count(), idle);
    }
    g_hold = false;
    act++;
  }
  // What they counted against their hosts goes as they end.
  for (int s = 0; s < 90 && host_count(*hosts[0], rpc_e_peer_arriving) > 0; s++) pass(1);
  EXPECT_EQ(host_count(*hosts[0], rpc_e_peer_arriving), 0u);
  EXPECT_EQ(host_count(*hosts[1], rpc_e_peer_arriving), 0u);
  EXPECT_EQ(host_count(*hosts[1], rpc_e_peer_question), 0u);
}

// Every call thread (four) held by answers of four hosts that never
// acknowledge them: a fifth host's call waits in the queue while those
// calls are new. Once they stall, it takes the thread of one of them,
// which is given up (its thread runs the call waiting, its client is told
// nothing more); the others wait on.
TEST_F(DgPeerWaits, AStalledAnswerGivesItsThreadToTheCallWaitingWhenThePoolIsFull) {
  const auto hosts = other_hosts(5);
  const uint32_t acts[] = {0x7f820001, 0x7f820002, 0x7f820003, 0x7f820004, 0x7f820005};
  for (int i = 0; i < 4; i++) {
    send(*hosts[i], with_body(request_hdr(acts[i], 1, RPC_C_DG_PF_IDEMPOTENT, kOp30k)));
    settled(*hosts[i]);
    ASSERT_TRUE(eventually([&] { return waits(acts[i]); })) << "answer " << i << " does not wait";
  }
  EXPECT_EQ(rpc__cthread_idle_count(), 0u);
  send(*hosts[4], with_body(request_hdr(acts[4], 1, RPC_C_DG_PF_IDEMPOTENT, kOp30k)));
  settled(*hosts[4]);
  EXPECT_FALSE(waits(acts[4]));
  auto waiting = [&] { return std::count_if(std::begin(acts), std::begin(acts) + 4, waits); };
  EXPECT_EQ(waiting(), 4) << "a call was given up before it stalled";
  pass(rpc_g_peer_stall_seconds + 1);
  EXPECT_TRUE(eventually([&] { return waits(acts[4]); })) << "the call waiting did not take a stalled call's thread";
  EXPECT_EQ(waiting(), 3) << "not one call was given up for it";
  for (const auto &h : hosts) drain(*h);
}

// A server that stops gives up at once, with the clock standing still,
// every call whose thread waits on its client: for the rest of a request
// (idempotent, or not and its question answered), or for the client to
// take an answer. It waits for a manager that runs, and then ends at once.
TEST_F(DgPeerWaits, TheStopGivesUpEveryWaitOnAPeerAtOnceAndWaitsForTheManagersThatRun) {
  const auto hosts = other_hosts(3);
  Answerer questions(*hosts[1], RPC_C_DG_PT_RESPONSE);
  half_request(*hosts[0], 0x7f800001, RPC_C_DG_PF_IDEMPOTENT);
  half_request(*hosts[1], 0x7f800002, 0);
  settled(*hosts[0]);
  settled(*hosts[1], questions);
  send(*hosts[2], with_body(request_hdr(0x7f800003, 1, RPC_C_DG_PF_IDEMPOTENT, kOp30k)));
  g_hold = true;
  send(attacker, with_body(request_hdr(0x7f800004, 1, RPC_C_DG_PF_IDEMPOTENT, 2)));
  const uint32_t waiting[] = {0x7f800001, 0x7f800002, 0x7f800003};
  ASSERT_TRUE(eventually([&] {
    return std::all_of(std::begin(waiting), std::end(waiting), waits) && g_holding == 1;
  })) << "the calls did not come to wait";
  EXPECT_EQ(rpc__cthread_idle_count(), 0u);
  std::atomic<bool> stopped{false};
  std::thread stopper = stop_server(stopped);
  EXPECT_TRUE(eventually([&] { return std::none_of(std::begin(waiting), std::end(waiting), waits); }, 5000))
      << "the stop left a call waiting on its client";
  // A stop that did not wait for the manager would return within moments.
  usleep(200 * 1000);
  EXPECT_FALSE(stopped) << "the stop did not wait for the manager that runs";
  g_hold = false;
  EXPECT_TRUE(eventually([&] { return stopped.load(); }, 5000)) << "the stop waited for a client";
  // Let time go on for a stop that waits, or the test would hang.
  for (int s = 0; !stopped && s < 300; s++) pass(1);
  stopper.join();
  EXPECT_EQ(listen_status, rpc_s_ok);
  EXPECT_EQ(host_count(*hosts[0], rpc_e_peer_arriving), 0u);
  EXPECT_EQ(host_count(*hosts[1], rpc_e_peer_arriving), 0u);
  EXPECT_EQ(host_count(*hosts[1], rpc_e_peer_question), 0u);
  EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_answers), 0u);
}

}  // namespace

namespace {

// A server socket whose sends fail while the listener dispatches: the call
// thread that counts the tenth failure holds its call's lock, and the
// listener, holding the global mutex, waits for that lock to hand the call
// a ping. Disabling the socket must not wait for the listener.
class DgHostileSocket : public DgLoop {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    call_threads = 2;
    start();
    ifspec = header_ifspec(3);
    serve(&ifspec, reinterpret_cast<pointer_t>(g_sepv), reinterpret_cast<pointer_t>(g_mepv));
  }
  void TearDown() override {
    g_hold = false;
    DgLoop::TearDown();
  }
  rpc_if_rep_t ifspec{};
};

TEST_F(DgHostileSocket, SendErrorsUnderACallsLockDisableTheSocketWhileTheListenerWaitsForThatLock) {
  g_hold = true;
  LoopSock client;
  HdrFields h = request_hdr(0x7c000001, 1, RPC_C_DG_PF_IDEMPOTENT, 2);
  std::vector<uint8_t> b = DgHostile::with_body(h);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  sendto(client.elt.sock, b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
  uuid_t act;
  memcpy(&act, &b[40], sizeof act);
  // The call, held in its manager.
  rpc_dg_scall_p_t scall = nullptr;
  ASSERT_TRUE(eventually([&] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&act, 0xFFFF)) {
      scall = scte->scall;
      rpc__dg_sct_release(scte);
    }
    bool held = false;
    if (scall) {
      RPC_DG_CALL_LOCK(&scall->c);
      held = (scall->flags & RPC_C_DG_SCALL_HELD_BY_EXECUTOR) != 0;
      RPC_DG_CALL_UNLOCK(&scall->c);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return held;
  }));
  rpc_dg_sock_pool_elt_p_t sp = scall->c.sock_ref;
  const int fd = sp->sock;
  std::atomic<bool> locked{false}, counted{false}, release{false};
  std::thread sender([&] {
    RPC_DG_CALL_LOCK(&scall->c);
    locked = true;
    // Wait until the listener holds the global mutex (waiting for this
    // lock to dispatch the ping below).
    int held_for = 0;
    while (held_for < 50) {
      if (RPC_MUTEX_TRY_LOCK(rpc_g_global_mutex) == 1) {
        RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
        held_for = 0;
      } else {
        held_for++;
      }
      usleep(1000);
    }
    for (int i = 0; i < 10; i++) rpc__dg_sock_count_send_error(sp, RPC_C_SOCKET_EBADF);
    counted = true;
    while (!release) usleep(1000);
    RPC_DG_CALL_UNLOCK(&scall->c);
  });
  ASSERT_TRUE(eventually([&] { return locked.load(); }));
  HdrFields ping = h;
  ping.ptype = RPC_C_DG_PT_PING;
  ping.len = 0;
  std::vector<uint8_t> p = ping.bytes();
  sendto(client.elt.sock, p.data(), p.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
  bool done = eventually([&] { return counted.load(); }, 20000);
  if (!done) {
    std::fprintf(stderr, "disabling the socket waited for the listener: deadlock\n");
    std::abort();
  }
  EXPECT_NE(sp->flags & RPC_C_DG_SOCK_IS_DISABLED, 0u);
  release = true;
  sender.join();
  // Once the listener has the call's lock again, the socket leaves it.
  EXPECT_TRUE(eventually([&] {
    pointer_t priv;
    unsigned32 st;
    rpc__network_inq_priv_info(fd, &priv, &st);
    return st == rpc_s_desc_not_registered;
  }));
  g_hold = false;
}

}  // namespace
