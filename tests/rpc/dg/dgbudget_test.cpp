// The budgets of packets held for peers: while a budget has room every
// take fits; a full one takes back only stalled holds, from the host
// holding the most (its oldest first, then the next host holding the
// most), never from one that would then hold no more than the taker unless
// the taker holds none, and gives nothing up when that cannot make room.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "rpc/dg/dgbudget.h"
#include "rpc/dglimits.h"
#include "rpc/peerlimits.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcmutex.h"
#include "tests/rpc/rpc_test.h"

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
// stands: 'S' stalled, 'M' moving (it took the minimum in its window), 'T'
// stalled but its call's thread works on its packets (they may not go).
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

// A hold's client stalled long ago.
void stall(rpc_dg_hold_t *hold) {
  rpc__peer_pace_start(&hold->pace, rpc__clock_stamp() - RPC_CLOCK_SEC(100));
}

class DgBudget : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    if (rpc__dg_pkt_held(rpc_e_dg_held_gathered) != 0)
      GTEST_SKIP() << "packets held by an earlier test: run this test in a process of its own";
    saved = rpc_g_dg_max_gathered_pkts;
    rpc_g_dg_max_gathered_pkts = kBudget;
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
  // Takes a hold of the host as `h` says.
  void hold(rpc_dg_hold_t *hold, const Held &h) {
    ASSERT_TRUE(rpc__dg_hold_take(hold, rpc_e_dg_held_gathered, peer(h.host), h.pkts));
    rpc__dg_hold_may_go(hold, h.pace != 'T');
    if (h.pace != 'M') stall(hold);
  }
  std::vector<rpc_peer_p_t> peers;
  unsigned32 saved = 0;
};

TEST_F(DgBudget, AFullBudgetTakesFromTheHostHoldingTheMostItsOldestStalledHold) {
  const Case cases[] = {
      {"room in the budget: nothing goes", {{'A', 16, 'S'}, {'A', 16, 'S'}}, 'Q', 16, true, {}},
      {"the host holding the most gives up its oldest stalled hold",
       {{'A', 16, 'S'}, {'A', 16, 'S'}, {'A', 16, 'S'}, {'B', 16, 'S'}},
       'Q', 16, true, {0}},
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

// A stalled hold whose client moves the minimum again is kept, and what
// its client's progress freed is given back; one that holds nothing now
// starts its pace afresh when it takes again.
TEST_F(DgBudget, AClientThatMovesAgainKeepsItsHoldAndWhatItFreedIsGivenBack) {
  rpc_dg_hold_t a{}, b{}, taker{};
  hold(&a, {'A', 32, 'S'});
  hold(&b, {'B', 32, 'S'});
  rpc__dg_hold_moved(&a, rpc_g_peer_min_pace, 8);
  EXPECT_EQ(a.pkts, 24u);
  EXPECT_EQ(rpc__dg_pkt_held(rpc_e_dg_held_gathered), 56u);
  // 16 more: B's hold goes, A's (moving) stays.
  EXPECT_TRUE(rpc__dg_hold_take(&taker, rpc_e_dg_held_gathered, peer('Q'), 16));
  EXPECT_FALSE(rpc__dg_hold_given_up(&a));
  EXPECT_TRUE(rpc__dg_hold_given_up(&b));
  // A's client freed the rest, and stalled since: taking again, the hold
  // counts its client's pace from now.
  rpc__dg_hold_moved(&a, 0, 24);
  EXPECT_EQ(a.pkts, 0u);
  stall(&a);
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
  for (Locked &l : held) rpc__dg_hold_end(&l.hold);
  rpc__dg_hold_end(&taker);
}

}  // namespace
