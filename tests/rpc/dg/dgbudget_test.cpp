// The budgets of packets held for peers without a call thread: while a
// budget has room every take fits; a full one makes room from the host
// holding the most (its oldest hold that may go first, then the next host
// holding the most), never from one that would then hold no more than the
// taker, and gives nothing up when that cannot make room.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "rpc/dg/dgbudget.h"
#include "rpc/dglimits.h"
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

// A hold of a host before the take: its packets, and whether it may go
// (no thread works on its call).
struct Held {
  char host;
  unsigned32 pkts;
  bool may_go;
};

struct Case {
  const char *name;
  std::vector<Held> held;  // oldest first
  char taker;
  unsigned32 n;
  bool taken;
  std::vector<size_t> given_up;  // indices into held
};

class DgBudget : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    if (rpc__dg_pkt_held(rpc_e_dg_held_gathered) != 0)
      GTEST_SKIP() << "packets held by an earlier test: run this test in a process of its own";
    saved = rpc_g_dg_max_gathered_pkts;
    rpc_g_dg_max_gathered_pkts = kBudget;
    for (const char *ip : {"10.9.9.1", "10.9.9.2", "10.9.9.3", "10.9.9.4"}) {
      const rpc_addr_t a = host_addr(ip);
      peers.push_back(rpc__peer_find(&a));
    }
  }
  void TearDown() override {
    for (rpc_peer_p_t &p : peers) rpc__peer_release(&p);
    if (saved) rpc_g_dg_max_gathered_pkts = saved;
  }
  // Hosts 'A' to 'C', and 'Q', a quiet one.
  rpc_peer_p_t peer(char host) const { return peers[host == 'Q' ? 3 : host - 'A']; }
  std::vector<rpc_peer_p_t> peers;
  unsigned32 saved = 0;
};

TEST_F(DgBudget, AFullBudgetTakesFromTheHostHoldingTheMostItsOldestHoldThatMayGo) {
  const Case cases[] = {
      {"room in the budget: nothing goes", {{'A', 16, true}, {'A', 16, true}}, 'Q', 16, true, {}},
      {"the host holding the most gives up its oldest",
       {{'A', 16, true}, {'A', 16, true}, {'A', 16, true}, {'B', 16, true}},
       'Q', 16, true, {0}},
      {"its oldest that may go: one its call's thread works on stays",
       {{'A', 16, false}, {'A', 16, true}, {'A', 16, true}, {'B', 16, true}},
       'Q', 16, true, {1}},
      {"one large hold goes for a small take", {{'A', 48, true}, {'B', 16, true}}, 'Q', 8, true, {0}},
      {"as many holds go as the take needs",
       {{'A', 8, true}, {'B', 8, true}, {'A', 8, true}, {'A', 8, true}, {'B', 8, true}, {'A', 8, true},
        {'A', 8, true}, {'B', 8, true}},
       'Q', 16, true, {0, 2}},
      {"then the next host holding the most, among equals the one whose hold is oldest",
       {{'A', 4, true}, {'B', 20, true}, {'C', 20, true}, {'A', 20, true}},
       'Q', 8, true, {0, 1}},
      {"among equals, the host whose hold is oldest",
       {{'B', 16, true}, {'A', 16, true}, {'A', 16, true}, {'B', 16, true}},
       'Q', 16, true, {0}},
      {"a host that would then hold no more than the taker keeps its own",
       {{'A', 16, true}, {'A', 16, true}, {'B', 16, true}, {'B', 16, true}},
       'B', 16, false, {}},
      {"a host gives holds up only while it holds more than the taker would",
       {{'A', 16, true}, {'A', 16, true}, {'A', 16, true}, {'B', 8, true}, {'B', 8, true}},
       'Q', 32, false, {}},
      {"the taker's own host gives nothing up for it",
       {{'A', 16, true}, {'A', 16, true}, {'A', 16, true}, {'A', 16, true}},
       'A', 16, false, {}},
      {"nothing goes when all that may go is not enough",
       {{'A', 16, true}, {'A', 16, false}, {'A', 16, false}, {'B', 16, true}},
       'Q', 32, false, {}},
      {"never more than the budget", {}, 'Q', kBudget + 1, false, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<rpc_dg_hold_t> holds(c.held.size());
    for (size_t i = 0; i < c.held.size(); i++) {
      ASSERT_TRUE(rpc__dg_hold_take(&holds[i], rpc_e_dg_held_gathered, peer(c.held[i].host), c.held[i].pkts));
      rpc__dg_hold_may_go(&holds[i], c.held[i].may_go);
    }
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

}  // namespace
