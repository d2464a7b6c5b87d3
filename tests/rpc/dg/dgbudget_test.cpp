// The budgets of packets held for peers: while a budget has room every
// take fits; a full one takes back only stalled holds, from the host
// holding the most (its longest stalled first, then the next host holding
// the most), never from one that would then hold no more than the taker unless
// the taker holds none, and gives nothing up when that cannot make room.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "rpc/comcthd.h"
#include "rpc/dg/dgbudget.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgscall.h"
#include "rpc/dglimits.h"
#include "rpc/peerlimits.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcmutex.h"
#include "tests/rpc/dg/dgtest.h"
#include "tests/rpc/dg/dgloop.h"
#include "tests/rpc/failing_new.h"
#include "tests/rpc/rpc_test.h"

namespace dgbudget_test {
namespace {

constexpr unsigned32 kBudget = 64;

rpc_addr_t host_addr(const char *host) {
  rpc_addr_t a{};
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(4000);
  inet_pton(AF_INET, host, &sin.sin_addr);
  a.len = sizeof sin;
  memcpy(&a.sa, &sin, sizeof sin);
  return a;
}

// A hold of a host before the take: its packets, and how its client
// stands: 'S' stalled, 'R' stalled later than 'S', 'M' moving (it took the
// minimum in its window), 'T' stalled but its call's thread works on its
// packets (they may not go).
struct Held {
  char host;
  unsigned32 pkts;
  char pace;
};

struct Case {
  const char *name;
  std::vector<Held> held;  // oldest first
  char taker;
  unsigned32 n;
  bool taken;
  std::vector<size_t> given_up;  // indices into held
};

// A client's pace (its call's, which the hold is judged by) that stalled
// long ago (or, recently, less long ago).
void stall(rpc_peer_pace_t *pace, bool recently = false) {
  rpc__peer_pace_start(pace, rpc__clock_ran() - RPC_CLOCK_SEC(recently ? 50 : 100));
}

class DgBudget : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    if (rpc__dg_pkt_held(rpc_e_dg_held_gathered) != 0)
      GTEST_SKIP() << "packets held by an earlier test: run this test in a process of its own";
    saved = rpc_g_dg_max_gathered_pkts;
    rpc_g_dg_max_gathered_pkts = kBudget;
    stall(&stalled);
    stall(&recent, true);
    rpc__peer_pace_start(&moving, rpc__clock_ran());
    for (const char *ip : {"10.9.9.1", "10.9.9.2", "10.9.9.3", "10.9.9.4", "10.9.9.5"}) {
      const rpc_addr_t a = host_addr(ip);
      peers.push_back(rpc__peer_find(&a));
    }
  }
  void TearDown() override {
    for (rpc_peer_p_t &p : peers) rpc__peer_release(&p);
    if (saved) rpc_g_dg_max_gathered_pkts = saved;
  }
  // Hosts 'A' to 'D', and 'Q', a quiet one.
  rpc_peer_p_t peer(char host) const { return peers[host == 'Q' ? 4 : host - 'A']; }
  // Takes a hold of the host as `h` says, judged by a stalled client's pace
  // or a moving one's, unless the test gives it its own.
  void hold(rpc_dg_hold_t *hold, const Held &h) {
    if (!hold->pace) hold->pace = h.pace == 'M' ? &moving : h.pace == 'R' ? &recent : &stalled;
    ASSERT_TRUE(rpc__dg_hold_take(hold, rpc_e_dg_held_gathered, peer(h.host), h.pkts));
    rpc__dg_hold_may_go(hold, h.pace != 'T');
  }
  rpc_peer_pace_t stalled{}, recent{}, moving{};
  std::vector<rpc_peer_p_t> peers;
  unsigned32 saved = 0;
};

TEST_F(DgBudget, AFullBudgetTakesFromTheHostHoldingTheMostItsOldestStalledHold) {
  const Case cases[] = {
      {"room in the budget: nothing goes", {{'A', 16, 'S'}, {'A', 16, 'S'}}, 'Q', 16, true, {}},
      {"the host holding the most gives up its oldest stalled hold",
       {{'A', 16, 'S'}, {'A', 16, 'S'}, {'A', 16, 'S'}, {'B', 16, 'S'}},
       'Q', 16, true, {0}},
      {"the host's longest stalled hold goes first, not its oldest",
       {{'A', 16, 'R'}, {'A', 16, 'S'}, {'A', 16, 'S'}, {'B', 16, 'S'}},
       'Q', 16, true, {1}},
      {"a hold whose client keeps moving is never given up",
       {{'A', 16, 'M'}, {'A', 16, 'S'}, {'A', 16, 'S'}, {'B', 16, 'S'}},
       'Q', 16, true, {1}},
      {"nor one whose call's thread works on its packets",
       {{'A', 16, 'T'}, {'A', 16, 'S'}, {'A', 16, 'S'}, {'B', 16, 'S'}},
       'Q', 16, true, {1}},
      {"one large hold goes for a small take", {{'A', 48, 'S'}, {'B', 16, 'S'}}, 'Q', 8, true, {0}},
      {"as many holds go as the take needs",
       {{'A', 8, 'S'}, {'B', 8, 'S'}, {'A', 8, 'S'}, {'A', 8, 'S'}, {'B', 8, 'S'}, {'A', 8, 'S'},
        {'A', 8, 'S'}, {'B', 8, 'S'}},
       'Q', 16, true, {0, 2}},
      {"then the next host holding the most, among equals the one whose hold is oldest",
       {{'A', 4, 'S'}, {'B', 20, 'S'}, {'C', 20, 'S'}, {'A', 20, 'S'}},
       'Q', 8, true, {0, 1}},
      {"among equals, the host whose hold is oldest",
       {{'B', 16, 'S'}, {'A', 16, 'S'}, {'A', 16, 'S'}, {'B', 16, 'S'}},
       'Q', 16, true, {0}},
      {"hosts holding one each give their oldest to a host holding none",
       {{'A', 16, 'S'}, {'B', 16, 'S'}, {'C', 16, 'S'}, {'D', 16, 'S'}},
       'Q', 16, true, {0}},
      {"and to it as many as it takes",
       {{'A', 16, 'S'}, {'B', 16, 'S'}, {'C', 16, 'S'}, {'D', 16, 'S'}},
       'Q', 32, true, {0, 1}},
      {"but never to each other",
       {{'A', 16, 'S'}, {'B', 16, 'S'}, {'C', 16, 'S'}, {'D', 16, 'S'}},
       'D', 16, false, {}},
      {"a host that would then hold no more than the taker keeps its own",
       {{'A', 16, 'S'}, {'A', 16, 'S'}, {'B', 16, 'S'}, {'B', 16, 'S'}},
       'B', 16, false, {}},
      {"a host gives holds up only while it holds more than the taker would",
       {{'A', 16, 'S'}, {'A', 16, 'S'}, {'A', 16, 'S'}, {'B', 8, 'S'}, {'C', 8, 'S'}},
       'C', 32, false, {}},
      {"the taker's own host gives nothing up for it",
       {{'A', 16, 'S'}, {'A', 16, 'S'}, {'A', 16, 'S'}, {'A', 16, 'S'}},
       'A', 16, false, {}},
      {"nothing goes when all that may go is not enough",
       {{'A', 16, 'S'}, {'A', 16, 'M'}, {'A', 16, 'T'}, {'B', 16, 'M'}},
       'Q', 32, false, {}},
      {"never more than the budget", {}, 'Q', kBudget + 1, false, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<rpc_dg_hold_t> holds(c.held.size());
    for (size_t i = 0; i < c.held.size(); i++) hold(&holds[i], c.held[i]);
    rpc_dg_hold_t taker{};
    EXPECT_EQ(rpc__dg_hold_take(&taker, rpc_e_dg_held_gathered, peer(c.taker), c.n), c.taken);
    unsigned32 after = c.taken ? c.n : 0;
    for (size_t i = 0; i < holds.size(); i++) {
      const bool expected = std::find(c.given_up.begin(), c.given_up.end(), i) != c.given_up.end();
      EXPECT_EQ(rpc__dg_hold_given_up(&holds[i]), expected) << "hold " << i;
      EXPECT_EQ(holds[i].pkts, expected ? 0u : c.held[i].pkts) << "hold " << i;
      if (!expected) after += c.held[i].pkts;
    }
    EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_gathered), after);
    EXPECT_LE(after, kBudget);
    // A hold given up takes nothing more until it is ended.
    for (size_t i : c.given_up) EXPECT_FALSE(rpc__dg_hold_take(&holds[i], rpc_e_dg_held_gathered, peer('C'), 1));
    for (rpc_dg_hold_t &h : holds) rpc__dg_hold_end(&h);
    rpc__dg_hold_end(&taker);
    EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_gathered), 0u);
  }
}

// A stalled hold whose client moves the minimum again (its call's pace,
// which the hold reads) is kept, and what its client's progress freed is
// given back; a hold whose call begins a new wait (its pace started again)
// counts as moving when it takes again.
TEST_F(DgBudget, AClientThatMovesAgainKeepsItsHoldAndWhatItFreedIsGivenBack) {
  rpc_dg_hold_t a{}, b{}, taker{};
  rpc_peer_pace_t a_pace{};
  stall(&a_pace);
  a.pace = &a_pace;
  hold(&a, {'A', 32, 'S'});
  hold(&b, {'B', 32, 'S'});
  rpc__peer_pace_moved(&a_pace, rpc_g_peer_min_pace, rpc__clock_ran());
  rpc__dg_hold_give(&a, 8);
  EXPECT_EQ(a.pkts, 24u);
  EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_gathered), 56u);
  // 16 more: B's hold goes, A's (moving) stays.
  EXPECT_TRUE(rpc__dg_hold_take(&taker, rpc_e_dg_held_gathered, peer('Q'), 16));
  EXPECT_FALSE(rpc__dg_hold_given_up(&a));
  EXPECT_TRUE(rpc__dg_hold_given_up(&b));
  // A's client freed the rest, and stalled since; its call's new wait
  // starts the pace again as it takes again.
  rpc__dg_hold_give(&a, 24);
  EXPECT_EQ(a.pkts, 0u);
  stall(&a_pace);
  rpc__peer_pace_start(&a_pace, rpc__clock_ran());
  EXPECT_TRUE(rpc__dg_hold_take(&a, rpc_e_dg_held_gathered, peer('A'), 8));
  rpc_dg_hold_t more{}, late{};
  EXPECT_TRUE(rpc__dg_hold_take(&more, rpc_e_dg_held_gathered, peer('C'), 40));
  EXPECT_FALSE(rpc__dg_hold_take(&late, rpc_e_dg_held_gathered, peer('D'), 8)) << "a hold refilled counted as stalled";
  EXPECT_FALSE(rpc__dg_hold_given_up(&a));
  for (rpc_dg_hold_t *h : {&a, &b, &taker, &more, &late}) rpc__dg_hold_end(h);
  EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_gathered), 0u);
}

// A hold given up is ended before the take returns, under its call's lock:
// a hold whose lock another thread holds is passed over for the next.
TEST_F(DgBudget, AHoldGivenUpIsDroppedUnderItsLockAndABusyOneIsPassedOver) {
  struct Locked {
    rpc_dg_hold_t hold{};
    dce_pthread_mutex_t m = nullptr;
    bool dropped = false;
  };
  Locked held[4];
  for (Locked &l : held) {
    RPC_MUTEX_INIT(l.m);
    l.hold.lock = &l.m;
    l.hold.drop = [](rpc_dg_hold_t *h) {
      Locked *l = reinterpret_cast<Locked *>(h);
      // Its lock is held here, by the taking thread.
      bool free = false;
      std::thread other([&] {
        free = RPC_MUTEX_TRY_LOCK(l->m) == 1;
        if (free) RPC_MUTEX_UNLOCK(l->m);
      });
      other.join();
      EXPECT_FALSE(free) << "dropped without its lock";
      l->dropped = true;
    };
  }
  hold(&held[0].hold, {'A', 16, 'S'});
  hold(&held[1].hold, {'A', 16, 'S'});
  hold(&held[2].hold, {'B', 16, 'S'});
  hold(&held[3].hold, {'C', 16, 'S'});
  std::atomic<int> phase{0};
  std::thread busy([&] {
    RPC_MUTEX_LOCK(held[0].m);
    phase = 1;
    while (phase != 2) std::this_thread::yield();
    RPC_MUTEX_UNLOCK(held[0].m);
  });
  while (phase != 1) std::this_thread::yield();
  rpc_dg_hold_t taker{};
  EXPECT_TRUE(rpc__dg_hold_take(&taker, rpc_e_dg_held_gathered, peer('Q'), 16));
  phase = 2;
  busy.join();
  EXPECT_FALSE(held[0].dropped || rpc__dg_hold_given_up(&held[0].hold)) << "a busy hold was given up";
  EXPECT_TRUE(held[1].dropped && rpc__dg_hold_given_up(&held[1].hold));
  EXPECT_FALSE(held[2].dropped || held[3].dropped);
  // Every lock was let go.
  for (Locked &l : held) {
    EXPECT_EQ(RPC_MUTEX_TRY_LOCK(l.m), 1);
    RPC_MUTEX_UNLOCK(l.m);
  }
  for (Locked &l : held) {
    rpc__dg_hold_end(&l.hold);
    RPC_MUTEX_DELETE(l.m);
  }
  rpc__dg_hold_end(&taker);
}

// A take no memory can be had for (its host's first hold) is refused,
// with the budgets' lock free: whichever of its allocations fails, it
// counts nothing; once memory comes back the same take fits.
TEST_F(DgBudget, ATakeWithoutMemoryIsRefusedAndLeavesTheBudgetsFree) {
  if (!failing_new::available()) GTEST_SKIP() << "allocations cannot be made to fail in this build";
  rpc_dg_hold_t other{}, taker{};
  hold(&other, {'A', 16, 'S'});
  for (long n = 0; n < 100; n++) {
    SCOPED_TRACE(n);
    boolean32 taken = FALSE;
    const failing_new::Run run = failing_new::run_failing_from(
        n, [&] { taken = rpc__dg_hold_take(&taker, rpc_e_dg_held_gathered, peer('Q'), 8); });
    EXPECT_FALSE(run.escaped) << "the allocation's failure came out of the take";
    EXPECT_TRUE(failing_new::another_thread_gets_through([] { (void)rpc__dg_pkt_held(rpc_e_dg_held_gathered); }))
        << "the budgets' lock was left held";
    if (run.escaped) return;
    EXPECT_EQ(taken, run.failed ? FALSE : TRUE);
    EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_gathered), run.failed ? 16u : 24u);
    if (!run.failed) break;
  }
  rpc__dg_hold_end(&taker);
  rpc__dg_hold_end(&other);
  EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_gathered), 0u);
}

// A server under the fake clock whose stubs answer 4 bytes (operation 0)
// or 30 KiB (operation 1, 76 fragments at the size a server starts with),
// and requests sent to it from raw sockets or as from forged addresses.
void stub_small(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  DgLoop::read_all(call, elt, nullptr, status);
  std::vector<uint8_t> out{1, 2, 3, 4};
  if (*status == rpc_s_ok) DgLoop::send_all(call, out, status);
}
void stub_30k(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
              rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  DgLoop::read_all(call, elt, nullptr, status);
  std::vector<uint8_t> out(30 * 1024, 0x30);
  if (*status == rpc_s_ok) DgLoop::send_all(call, out, status);
}
rpc_v2_server_stub_proc_t g_sepv[2] = {stub_small, stub_30k};
void mgr_none() {}
void (*g_mepv[2])() = {mgr_none, mgr_none};

// The packet pool's blocks in use.
unsigned32 packets_in_use() {
  RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  const unsigned32 n = rpc_g_dg_pkt_pool.active_rqes + rpc_g_dg_pkt_pool.active_xqes;
  RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  return n;
}

class DgBudgetServer : public DgLoop {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    call_threads = 4;
    start(true);
    if (IsSkipped()) return;
    ifspec = header_ifspec(2);
    serve(&ifspec, reinterpret_cast<pointer_t>(g_sepv), reinterpret_cast<pointer_t>(g_mepv));
  }
  void TearDown() override {
    DgLoop::TearDown();
    rpc_g_dg_max_answer_pkts = answer_pkts;
  }
  void send(LoopSock &from, const std::vector<uint8_t> &bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    sendto(from.elt.sock, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
  }
  static std::vector<uint8_t> with_body(const HdrFields &h) {
    std::vector<uint8_t> b = h.bytes();
    b.resize(80 + h.len, 0xA5);
    return b;
  }
  // Hands a request to the server as its listener would, as sent from
  // `from` (an address no socket here sends from, where its answers go).
  void inject(const std::vector<uint8_t> &bytes, const rpc_addr_t &from) {
    rpc_dg_recvq_elt_p_t rqe = rpc__dg_pkt_alloc_rqe();
    ASSERT_NE(rqe, nullptr);
    memcpy(rqe->pkt, bytes.data(), bytes.size());
    rqe->pkt_len = static_cast<unsigned16>(bytes.size());
    rqe->from.a = from;
    ASSERT_TRUE(rpc__dg_pkt_check(rqe, rpc__dg_is_local_addr));
    rpc_dg_sock_pool_elt_p_t sp = dg_server_sock();
    ASSERT_NE(sp, nullptr);
    rpc__cthread_defer_wakes();
    if (rpc__dg_dispatch_pkt(sp, rqe) & 1) rpc__dg_pkt_free_rqe(rqe, nullptr);
    rpc__cthread_wake_deferred();
  }
  // Waits (five seconds of real time at most) for the answer to the call
  // of the activity numbered act at `to`.
  static bool answered(LoopSock &to, uint32_t act) {
    return eventually(
        [&] {
          const std::vector<uint8_t> b = to.recv_raw();
          return b.size() >= 80 && b[1] == RPC_C_DG_PT_RESPONSE && le32(&b[40]) == act;
        },
        5000);
  }
  // A normal client's call, answered with the clock standing still (within
  // a minute of real time, a bound that only ends a hang); or, not at_once,
  // answered at all, time going on after five seconds until it is (its
  // client sending its request again), a second at a time once the server
  // has done all that second let it: a clock racing on while the server's
  // threads, behind a flood, had not yet come to the call ran the client's
  // own time-out out first.
  bool served(bool at_once = true) {
    if (!normal) normal = bind();
    std::atomic<bool> done{false};
    unsigned32 st = ~0u;
    std::thread caller([&] {
      std::vector<uint8_t> out;
      st = DgLoop::call(normal, &ifspec, 0, 0, {1, 2, 3}, &out);
      done = true;
    });
    const bool in_time = eventually([&] { return done.load(); }, at_once ? 60000 : 5000);
    for (int s = 0; !done && s < 900; s++)
      advance(1, [&] { EXPECT_TRUE(eventually([&] { return done.load() || settled(); })) << "second " << s; });
    caller.join();
    return (in_time || !at_once) && st == rpc_s_ok;
  }
  // Stops the server: true when it stopped within five seconds of real
  // time (the clock standing still).
  bool stopped_in_time() {
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
      unsigned32 st;
      rpc__server_stop_listening(&st);
      listener.join();
      stopped = true;
    });
    const bool in_time = eventually([&] { return stopped.load(); }, 5000);
    stopper.join();
    return in_time;
  }
  // Whether the server has done all it can while the clock stands still:
  // each call thread idle, or waiting on its client for a call not given
  // up. The idle count is read on both sides of the walk, so that a thread
  // passing between idle and waiting meanwhile is not counted twice.
  bool settled() const {
    const unsigned32 idle = rpc__cthread_idle_count();
    unsigned32 waiting = 0;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc__dg_sct_each_scall(
        [](rpc_dg_scall_p_t scall, pointer_t arg) {
          RPC_DG_CALL_LOCK(&scall->c);
          const unsigned32 on_its_client = RPC_C_DG_SCALL_HELD_BY_EXECUTOR | RPC_C_DG_SCALL_PEER_WAIT;
          if ((scall->flags & on_its_client) == on_its_client && scall->c.status == rpc_s_ok)
            ++*static_cast<unsigned32 *>(arg);
          RPC_DG_CALL_UNLOCK(&scall->c);
        },
        &waiting);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return idle == rpc__cthread_idle_count() && idle + waiting == call_threads;
  }
  rpc_if_rep_t ifspec{};
  rpc_binding_handle_t normal = nullptr;
  const unsigned32 answer_pkts = rpc_g_dg_max_answer_pkts;
};

// The pool's reservations run out (no block may be made any more, and
// calls of nobody hold every reservation the free blocks allow): a call
// thread waits for one, without the global mutex, and once reservations
// come back its call is answered, the global mutex is free, the server
// answers its clients and stops at once.
TEST_F(DgBudgetServer, ACallWaitingForAReservationLeavesTheGlobalMutexFree) {
  std::vector<std::unique_ptr<rpc_dg_call_t>> holders;
  RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  const unsigned32 pkt_count = rpc_g_dg_pkt_pool.pkt_count;
  rpc_g_dg_pkt_pool.pkt_count = 0;
  RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  for (;;) {
    auto holder = std::make_unique<rpc_dg_call_t>();
    holder->c.flags = RPC_C_CALL_IS_SERVER;
    rpc__dg_pkt_make_reservation(holder.get(), false);
    if (!holder->has_pkt_reservation) break;
    holders.push_back(std::move(holder));
  }
  LoopSock client(INADDR_LOOPBACK + 1, 0);
  ASSERT_TRUE(client.bound);
  send(client, with_body(request_hdr(0x7e100001, 1, RPC_C_DG_PF_IDEMPOTENT)));
  const bool waits = eventually([] {
    RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
    const bool w = rpc_g_dg_pkt_pool.rsv_waiters_head != nullptr;
    RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
    return w;
  });
  // The reservations come back.
  RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  rpc_g_dg_pkt_pool.pkt_count = pkt_count;
  RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  for (auto &holder : holders) rpc__dg_pkt_cancel_reservation(holder.get());
  ASSERT_TRUE(waits) << "no call thread waited for a reservation";
  const bool answered = eventually([&] {
    const std::vector<uint8_t> b = client.recv_raw();
    return b.size() >= 80 && b[1] == RPC_C_DG_PT_RESPONSE;
  }, 5000);
  EXPECT_TRUE(answered) << "the call that waited was not answered";
  EXPECT_TRUE(eventually([] {
    if (RPC_MUTEX_TRY_LOCK(rpc_g_global_mutex) != 1) return false;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return true;
  }, 5000)) << "the global mutex was left locked";
  EXPECT_TRUE(served()) << "the server answers no more";
  EXPECT_TRUE(stopped_in_time()) << "the server's stop hangs";
}

// A request whose taking in runs out of memory (for its host's share of
// the table, its call's timer) is dropped whole with every lock let go,
// whichever of its allocations fails; sent again, it is answered. Each
// request comes from a host new to the table, whose per-host entry is
// held here: that table's making of one is not this row's.
TEST_F(DgBudgetServer, ARequestTakenInWithoutMemoryIsDroppedAndAnsweredWhenSentAgain) {
  if (!failing_new::available()) GTEST_SKIP() << "allocations cannot be made to fail in this build";
  bool whole = false;
  for (uint32_t n = 0; n < 100 && !whole; n++) {
    SCOPED_TRACE(n);
    LoopSock client(0x7f000a01 + n, 0);
    ASSERT_TRUE(client.bound);
    rpc_peer_p_t host = rpc__peer_find(&client.addr);
    const uint32_t act = 0x7e600001 + n;
    const std::vector<uint8_t> request = with_body(request_hdr(act, 1, RPC_C_DG_PF_IDEMPOTENT));
    const failing_new::Run run = failing_new::run_failing_from(n, [&] { inject(request, client.addr); });
    EXPECT_FALSE(run.escaped) << "the allocation's failure came out of the listener's dispatch";
    EXPECT_TRUE(failing_new::another_thread_gets_through([] {
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    })) << "the global mutex was left held";
    if (run.escaped) break;
    inject(request, client.addr);
    EXPECT_TRUE(answered(client, act)) << "the request sent again was not answered";
    whole = !run.failed;
    rpc__peer_release(&host);
  }
  EXPECT_TRUE(whole);
}

// Every field of an acknowledgement or a fack is its sender's to choose:
// from a forged address, one naming a call's activity and sequence (boot
// time 0) still ends what it ends (the answer, the fragments it
// acknowledges), but shows nothing of the host, whose calls stay queued
// behind shown hosts'.
TEST_F(DgBudgetServer, AnAckOrAFackFromAForgedAddressEndsWhatItEndsAndShowsNoHost) {
  const struct {
    const char *name;
    const char *host;
    uint32_t act;
    uint8_t ptype;
    unsigned32 freed;  // the answer's packets the packet frees
  } cases[] = {
      {"an acknowledgement of the answer", "127.0.9.1", 0x7e300001, RPC_C_DG_PT_ACK, 76},
      {"a fack of its fragment 0", "127.0.9.2", 0x7e300002, RPC_C_DG_PT_FACK, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    rpc_addr_t from = host_addr(c.host);
    from.rpc_protseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
    // Held here, the host's entry keeps its mark however its calls go.
    rpc_peer_p_t host = rpc__peer_find(&from);
    const unsigned32 before = rpc__dg_pkt_held(rpc_e_dg_held_answers);
    inject(with_body(request_hdr(c.act, 1, RPC_C_DG_PF_IDEMPOTENT, 1)), from);
    ASSERT_TRUE(eventually([&] { return rpc__peer_count(host, rpc_e_peer_answer) == 1; }))
        << "the answer was not left to the queue";
    const unsigned32 held = rpc__dg_pkt_held(rpc_e_dg_held_answers);
    ASSERT_EQ(held, before + 76);
    HdrFields h;
    h.ptype = c.ptype;
    h.act1 = c.act;
    h.seq = 1;
    h.boot = 0;
    h.fragnum = 0;
    inject(with_body(h), from);
    EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_answers), held - c.freed);
    EXPECT_FALSE(rpc__peer_shown(host)) << "a packet any sender could write showed its host";
    rpc__peer_release(&host);
  }
}

// A flood of one-packet requests for answers of 30 KiB, never
// acknowledged, each from an address of its own (forged), with the
// answers' budget lowered to 512 packets: as the budget fills with
// stalled answers, newer ones take the place of the oldest, whose packets
// go at once: the pool's packets in use stay within the budgets and what
// the call threads and their queue hold, whatever the rate, and come back
// once the answers are given up. The flood's calls take the threads in
// the order they came (those beyond the queue's length are dropped), so a
// newer answer is one of a call that waited its turn, and the normal
// client's call beside the flood waits its turn too: it is answered late,
// never refused for good.
TEST_F(DgBudgetServer, AFloodOfAnswersNeverAcknowledgedHoldsNoMoreThanTheBudgetsAndTheCallThreads) {
  rpc_g_dg_max_answer_pkts = 512;
  ASSERT_TRUE(served());
  ASSERT_TRUE(eventually([&] { return rpc__cthread_idle_count() == call_threads; }));
  const unsigned32 before = packets_in_use();
  // A call on a thread holds its receive queue, the fragments its stub
  // queues beyond those sent, those in flight and the one it fills; a
  // queued call its first packet; the listener a batch of reads.
  const unsigned32 per_thread = RPC_C_DG_MAX_RECVQ_LEN + RPC_C_DG_SERVER_XMITQ_AHEAD + RPC_C_DG_MAX_RECVQ_LEN + 1;
  const unsigned32 bound =
      before + rpc_g_dg_max_answer_pkts + call_threads * per_thread + 8 * call_threads + RPC_C_DG_RECV_BATCH;
  unsigned32 most = 0;
  uint32_t act = 0x7e200001, host = 0;
  const auto forged = [](uint32_t n) {
    rpc_addr_t a = host_addr(("127.0." + std::to_string(16 + n / 200) + "." + std::to_string(1 + n % 200)).c_str());
    a.rpc_protseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
    return a;
  };
  // The hosts whose answers were seen left to the queue: the budget holds
  // six such answers at once, so any beyond six took a stalled one's place.
  std::set<uint32_t> left;
  for (int round = 0; round < 12; round++) {
    for (int i = 0; i < 24; i++, act++, host++) {
      inject(with_body(request_hdr(act, 1, RPC_C_DG_PF_IDEMPOTENT, 1)), forged(host));
      if (HasFatalFailure()) return;
      most = std::max(most, packets_in_use());
    }
    // What the threads do with them meanwhile, the clock standing still
    // (nothing is given up but by the takes themselves), until each waits
    // on its client or has no more to do.
    EXPECT_TRUE(eventually([&] {
      most = std::max(most, packets_in_use());
      return settled();
    })) << "round " << round << ": the call threads never settled";
    EXPECT_LE(rpc__dg_pkt_held(rpc_e_dg_held_answers), rpc_g_dg_max_answer_pkts) << "round " << round;
    EXPECT_LE(most, bound) << "round " << round;
    for (uint32_t h = 0; h < host; h++) {
      const rpc_addr_t a = forged(h);
      rpc_peer_p_t peer = rpc__peer_find(&a);
      if (rpc__peer_count(peer, rpc_e_peer_answer) > 0) left.insert(h);
      rpc__peer_release(&peer);
    }
    advance(1);
  }
  std::printf("[ figures  ] at most %u packets in use (bound %u, %u before), answers of %zu hosts left to the queue\n",
              most, bound, before, left.size());
  EXPECT_GT(left.size(), rpc_g_dg_max_answer_pkts / 76) << "no stalled answer gave way to a newer one";
  EXPECT_TRUE(served(false)) << "a normal call beside the flood";
  // Every answer is given up 30 s after it went; its packets go with it.
  for (int s = 0; s < 60 && packets_in_use() > before + 1; s++) advance(1);
  EXPECT_LE(packets_in_use(), before + 1);
  EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_answers), 0u);
}

}  // namespace
}  // namespace dgbudget_test
