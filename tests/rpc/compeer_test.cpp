// Per-host accounting: one entry per host whatever the port, each kind
// bounded by its knob, a wait at the limit ended by a give, its deadline
// or the stop, and entries gone with their last reference; a peer's pace;
// and the one rule of who gives way.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rpc/compeer.h"
#include "rpc/peerlimits.h"
#include "rpc_test.h"

namespace {

rpc_addr_t IpAddr(const char *host, unsigned16 port) {
  rpc_addr_t a{};
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(port);
  inet_pton(AF_INET, host, &sin.sin_addr);
  a.rpc_protseq_id = 0;
  a.len = sizeof(sin);
  memcpy(&a.sa, &sin, sizeof(a.sa));
  return a;
}

class Peer : public RpcTest {
 protected:
  void TearDown() override {
    rpc_g_peer_max_arriving = 8;
    rpc_g_peer_max_answers = 8;
    rpc_g_peer_max_questions = 4;
    rpc_g_peer_stall_seconds = 2;
    rpc_g_peer_min_pace = 16384;
  }
};

TEST_F(Peer, OneEntryPerHostWhateverThePortAndGoneWithItsLastReference) {
  const unsigned32 before = rpc__peer_entries();
  rpc_addr_t a1 = IpAddr("127.0.0.2", 1000), a2 = IpAddr("127.0.0.2", 2000), b = IpAddr("127.0.0.3", 1000);
  rpc_peer_p_t p1 = rpc__peer_find(&a1), p2 = rpc__peer_find(&a2), q = rpc__peer_find(&b);
  EXPECT_EQ(p1, p2);
  EXPECT_NE(p1, q);
  EXPECT_TRUE(rpc__peer_same_host(&a1, &a2));
  EXPECT_FALSE(rpc__peer_same_host(&a1, &b));
  // The bytes that name a host, for tables that count hosts without
  // entries: the family, then the address, never the port.
  unsigned8 k1[RPC_C_PEER_HOST_BYTES], k2[RPC_C_PEER_HOST_BYTES], kb[RPC_C_PEER_HOST_BYTES];
  const unsigned8 named[] = {AF_INET, 0, 127, 0, 0, 2};
  ASSERT_EQ(rpc__peer_host_bytes(&a1, k1), sizeof named);
  EXPECT_EQ(memcmp(k1, named, sizeof named), 0);
  ASSERT_EQ(rpc__peer_host_bytes(&a2, k2), sizeof named);
  EXPECT_EQ(memcmp(k2, named, sizeof named), 0);
  ASSERT_EQ(rpc__peer_host_bytes(&b, kb), sizeof named);
  EXPECT_NE(memcmp(kb, named, sizeof named), 0);
  EXPECT_EQ(rpc__peer_entries(), before + 2);
  rpc__peer_release(&p1);
  EXPECT_EQ(p1, nullptr);
  EXPECT_EQ(rpc__peer_entries(), before + 2);
  rpc__peer_release(&p2);
  rpc__peer_release(&q);
  EXPECT_EQ(rpc__peer_entries(), before);
  EXPECT_EQ(rpc__peer_find(nullptr), nullptr);
}

TEST_F(Peer, EachKindStopsAtItsOwnLimitForItsHostAlone) {
  rpc_g_peer_max_arriving = 3;
  rpc_g_peer_max_questions = 0;  // counts as 1
  rpc_addr_t a = IpAddr("127.0.0.2", 1), b = IpAddr("127.0.0.1", 1);
  rpc_peer_p_t pa = rpc__peer_find(&a), pb = rpc__peer_find(&b);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(rpc__peer_take(pa, rpc_e_peer_arriving));
  EXPECT_FALSE(rpc__peer_take(pa, rpc_e_peer_arriving));
  EXPECT_EQ(rpc__peer_count(pa, rpc_e_peer_arriving), 3u);
  EXPECT_TRUE(rpc__peer_take(pb, rpc_e_peer_arriving));  // another host
  EXPECT_TRUE(rpc__peer_take(pa, rpc_e_peer_answer));    // another kind
  EXPECT_TRUE(rpc__peer_take(pa, rpc_e_peer_question));
  EXPECT_FALSE(rpc__peer_take(pa, rpc_e_peer_question));
  rpc__peer_give(pa, rpc_e_peer_arriving);
  EXPECT_TRUE(rpc__peer_take(pa, rpc_e_peer_arriving));
  EXPECT_TRUE(rpc__peer_take(nullptr, rpc_e_peer_arriving));
  for (int i = 0; i < 3; ++i) rpc__peer_give(pa, rpc_e_peer_arriving);
  rpc__peer_give(pa, rpc_e_peer_answer);
  rpc__peer_give(pa, rpc_e_peer_question);
  rpc__peer_give(pb, rpc_e_peer_arriving);
  rpc__peer_release(&pa);
  rpc__peer_release(&pb);
}

TEST_F(Peer, WorkCountedBeyondTheLimitKeepsTheHostFullUntilGivenBelowIt) {
  rpc_g_peer_max_answers = 2;
  rpc_addr_t a = IpAddr("127.0.0.2", 7), a2 = IpAddr("127.0.0.2", 9), b = IpAddr("127.0.0.1", 7),
             unknown = IpAddr("127.0.0.9", 7);
  rpc_peer_p_t pa = rpc__peer_find(&a), pb = rpc__peer_find(&b);
  EXPECT_FALSE(rpc__peer_addr_full(&a, rpc_e_peer_answer));
  EXPECT_TRUE(rpc__peer_take(pa, rpc_e_peer_answer));
  EXPECT_FALSE(rpc__peer_addr_full(&a, rpc_e_peer_answer));
  rpc__peer_add(pa, rpc_e_peer_answer);
  rpc__peer_add(pa, rpc_e_peer_answer);  // beyond the limit
  EXPECT_EQ(rpc__peer_count(pa, rpc_e_peer_answer), 3u);
  EXPECT_FALSE(rpc__peer_take(pa, rpc_e_peer_answer));
  // Full for every port of the host, for that kind alone, and for no other
  // host (known or not).
  EXPECT_TRUE(rpc__peer_addr_full(&a2, rpc_e_peer_answer));
  EXPECT_FALSE(rpc__peer_addr_full(&a, rpc_e_peer_arriving));
  EXPECT_FALSE(rpc__peer_addr_full(&b, rpc_e_peer_answer));
  const unsigned32 entries = rpc__peer_entries();
  EXPECT_FALSE(rpc__peer_addr_full(&unknown, rpc_e_peer_answer));
  EXPECT_EQ(rpc__peer_entries(), entries) << "asking made an entry";
  rpc__peer_give(pa, rpc_e_peer_answer);
  EXPECT_TRUE(rpc__peer_addr_full(&a, rpc_e_peer_answer));
  rpc__peer_give(pa, rpc_e_peer_answer);
  EXPECT_FALSE(rpc__peer_addr_full(&a, rpc_e_peer_answer));
  rpc__peer_give(pa, rpc_e_peer_answer);
  rpc__peer_release(&pa);
  rpc__peer_release(&pb);
}

TEST_F(Peer, AWaitAtTheLimitEndsWithAGiveItsDeadlineOrTheStop) {
  rpc_g_peer_max_answers = 1;
  dce_time_use_fake(1000, 0);
  rpc_addr_t a = IpAddr("127.0.0.2", 1);
  rpc_peer_p_t p = rpc__peer_find(&a);
  ASSERT_TRUE(rpc__peer_take(p, rpc_e_peer_answer));

  std::atomic<int> result{-1};
  std::thread given([&] { result = rpc__peer_take_wait(p, rpc_e_peer_answer, nullptr); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  rpc__peer_give(p, rpc_e_peer_answer);  // before or after it waits: taken either way
  given.join();
  EXPECT_EQ(result, 1);

  const dce_timespec_t deadline{1005, 0};
  result = -1;
  std::thread timed([&] { result = rpc__peer_take_wait(p, rpc_e_peer_answer, &deadline); });
  while (dce_time_fake_waiters() == 0) std::this_thread::yield();
  dce_time_fake_advance(6000);
  timed.join();
  EXPECT_EQ(result, 0);

  result = -1;
  std::thread stopped([&] { result = rpc__peer_take_wait(p, rpc_e_peer_answer, nullptr); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  rpc__peer_wake_all();
  stopped.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(rpc__peer_take_wait(p, rpc_e_peer_answer, nullptr));
  rpc__peer_unblock();

  rpc__peer_give(p, rpc_e_peer_answer);
  EXPECT_EQ(rpc__peer_count(p, rpc_e_peer_answer), 0u);
  rpc__peer_release(&p);
  dce_time_use_real();
}

// A peer's pace: (ticks of a tenth of a second, bytes moved) in turn after
// a wait begun at tick 1000, with a window of 2 s and a minimum of 16 KiB;
// then whether it is stalled at `at`, and since when.
struct PaceCase {
  const char *what;
  std::vector<std::pair<rpc_clock_t, unsigned32>> moves;
  rpc_clock_t at;
  bool stalled;
  rpc_clock_t good;
  rpc_clock_t lull = 0;
};

TEST_F(Peer, APeerStallsOnlyWhenItMovesLessThanTheMinimumInAWindow) {
  const PaceCase cases[] = {
      {"a new wait has a whole window", {}, 1019, false, 1000},
      {"nothing moved for a window", {}, 1020, true, 1000},
      {"steady 64 KiB a second never stalls",
       {{1005, 32768}, {1010, 32768}, {1015, 32768}, {1020, 32768}, {1025, 32768}, {1030, 32768}}, 1045, false, 1030},
      {"an unread answer stalls from its last good window", {{1005, 20000}}, 1030, true, 1005},
      {"a trickle of a few bytes often stalls", {{1003, 10}, {1006, 10}, {1009, 10}, {1012, 10}, {1015, 10}, {1018, 10}},
       1020, true, 1000},
      {"the minimum over a window counts", {{1005, 8192}, {1015, 8192}}, 1030, false, 1015},
      {"half a minimum in each window does not add up",
       {{1005, 8192}, {1026, 8192}, {1047, 8192}, {1068, 8192}}, 1070, true, 1000},
      {"a burst after a stall ends it", {{1030, 16384}}, 1040, false, 1030},
      {"a lull lengthens the window", {}, 1099, false, 1000, 80},
      {"silent past the window and its lull", {}, 1100, true, 1000, 80},
      {"half a minimum in each window with its lull does not add up", {{1005, 8192}, {1106, 8192}}, 1110, true, 1000,
       80},
      {"the lull lengthens the silence, not the window the minimum must move in",
       {{1005, 8192}, {1095, 8192}}, 1180, true, 1000, 80},
      {"a sixth of the minimum a second with a lull stalls", {{1060, 16384 / 6}, {1070, 16384 / 6}, {1080, 16384 / 6},
       {1090, 16384 / 6}}, 1100, true, 1000, 80},
      {"the minimum within a window after a silence within the lull counts", {{1090, 16384}}, 1185, false, 1090, 80},
  };
  for (const PaceCase &c : cases) {
    SCOPED_TRACE(c.what);
    rpc_peer_pace_t pace;
    rpc__peer_pace_start_lull(&pace, 1000, c.lull);
    // A move says when it renewed the pace.
    for (const auto &m : c.moves) {
      const bool renewed = rpc__peer_pace_moved(&pace, m.second, m.first) != 0;
      EXPECT_EQ(renewed, pace.good == m.first);
    }
    EXPECT_EQ(rpc__peer_pace_stalled(&pace, c.at) != 0, c.stalled);
    EXPECT_EQ(pace.good, c.good);
  }
}

TEST_F(Peer, ThePaceFollowsItsKnobs) {
  rpc_g_peer_stall_seconds = 0;  // counts as 1
  rpc_g_peer_min_pace = 100;
  rpc_peer_pace_t pace;
  rpc__peer_pace_start(&pace, 50);
  EXPECT_FALSE(rpc__peer_pace_stalled(&pace, 59));
  EXPECT_TRUE(rpc__peer_pace_stalled(&pace, 60));
  rpc__peer_pace_moved(&pace, 100, 61);
  EXPECT_FALSE(rpc__peer_pace_stalled(&pace, 70));
  EXPECT_TRUE(rpc__peer_pace_stalled(&pace, 71));
  // A window meant as "never", however large, does not wrap to a few
  // seconds when made ticks of the clock.
  for (unsigned32 never : {429496730u, 0xffffffffu}) {
    SCOPED_TRACE(never);
    rpc_g_peer_stall_seconds = never;
    rpc__peer_pace_start(&pace, 50);
    EXPECT_FALSE(rpc__peer_pace_stalled(&pace, 50 + RPC_CLOCK_SEC(3600 * 24 * 365)));
  }
}

// Each judge of a wait reads the one pace: from the later of the pace's
// last good move and the judge's own start, whether and how long it has
// stalled, and how long the peer has been below the minimum (what a
// deadline for slowness counts).
TEST_F(Peer, AJudgeCountsTheOnePaceFromItsOwnStartAtTheEarliest) {
  rpc_peer_pace_t pace;
  rpc__peer_pace_start_lull(&pace, 1000, 30);
  EXPECT_FALSE(rpc__peer_pace_stalled_from(&pace, 900, 1049));
  EXPECT_TRUE(rpc__peer_pace_stalled_from(&pace, 900, 1050));
  EXPECT_EQ(rpc__peer_pace_stalled_for(&pace, 900, 1060), 10u);
  EXPECT_EQ(rpc__peer_pace_stalled_for(&pace, 0, 1060), 10u);
  // A judge that began later (a thread that took the call off a queue,
  // where its peer could not move) gives the peer a whole window from then.
  EXPECT_FALSE(rpc__peer_pace_stalled_from(&pace, 1100, 1149));
  EXPECT_EQ(rpc__peer_pace_stalled_for(&pace, 1100, 1149), 0u);
  EXPECT_TRUE(rpc__peer_pace_stalled_from(&pace, 1100, 1150));
  EXPECT_EQ(rpc__peer_pace_stalled_for(&pace, 1100, 1170), 20u);
  // Below the minimum, the quiet grows with time; a good window ends it.
  rpc__peer_pace_moved(&pace, 1000, 1010);
  EXPECT_EQ(rpc__peer_pace_quiet(&pace, 1400), 400u);
  rpc__peer_pace_moved(&pace, 16384, 1400);
  EXPECT_EQ(rpc__peer_pace_quiet(&pace, 1401), 1u);
  // A clock behind the pace (a judge's stale read) counts no quiet.
  EXPECT_EQ(rpc__peer_pace_quiet(&pace, 1300), 0u);
  // Time this side held the peer back counts neither way: the quiet, and
  // the window's bytes, stand where they stood.
  rpc__peer_pace_moved(&pace, 10, 1410);
  rpc__peer_pace_held(&pace, 1415, 1515);
  EXPECT_EQ(rpc__peer_pace_quiet(&pace, 1515), 15u);
  EXPECT_FALSE(rpc__peer_pace_moved(&pace, 16373, 1515));
  EXPECT_TRUE(rpc__peer_pace_moved(&pace, 1, 1516));
  // A wait begun within the time held gains no time beyond now.
  rpc__peer_pace_start(&pace, 1600);
  rpc__peer_pace_held(&pace, 1500, 1620);
  EXPECT_EQ(rpc__peer_pace_quiet(&pace, 1620), 0u);
  EXPECT_FALSE(rpc__peer_pace_stalled(&pace, 1620));
}

// Who gives way: hosts 'A'.. holding what the row says (hosts of the first
// kind among them), their candidates (host, how long stalled, what each is
// worth of its host's holdings), and a taker of a host holding what the row
// gives it; the candidates chosen in turn, each taken, until none is.
struct Candidate {
  char host;
  unsigned32 age;
  unsigned32 weight = 1;
};
struct RankCase {
  const char *what;
  unsigned options;
  std::vector<std::pair<char, unsigned32>> held;
  std::string first;
  std::vector<Candidate> candidates;
  char taker;
  unsigned32 takes;
  std::vector<int> chosen;
};

const char kHosts[26] = {};
const void *HostKey(char host) { return &kHosts[host - 'A']; }

TEST_F(Peer, TheHostHoldingTheMostGivesWayOnlyToAHostThatWouldThenHoldLess) {
  const unsigned unweighed = rpc_c_peer_rank_taker_unweighed, first = rpc_c_peer_rank_first_kind;
  const RankCase cases[] = {
      {"hosts holding one each never give way to each other", 0, {{'A', 1}, {'B', 1}, {'C', 1}}, "",
       {{'A', 5}, {'B', 6}}, 'C', 1, {}},
      {"they give way to a host holding none, the longest stalled first", 0, {{'A', 1}, {'B', 1}}, "",
       {{'A', 5}, {'B', 6}}, 'Q', 1, {1, 0}},
      {"three give way to one taking one, as long as they hold more than two", 0, {{'A', 3}, {'B', 1}}, "",
       {{'A', 1}, {'A', 2}, {'A', 3}, {'B', 9}}, 'B', 1, {2}},
      {"two do not give way to one taking one", 0, {{'A', 2}, {'B', 1}}, "", {{'A', 5}, {'A', 6}, {'B', 1}}, 'B', 1,
       {}},
      {"a large take weighs what the taker would then hold", 0, {{'A', 48}, {'B', 16}, {'C', 8}}, "",
       {{'A', 1, 24}, {'A', 2, 24}, {'B', 3, 16}}, 'C', 16, {1}},
      {"between hosts holding as many and within a host, the longest stalled first", 0, {{'A', 2}, {'B', 2}}, "",
       {{'A', 4}, {'A', 9}, {'B', 7}, {'B', 3}}, 'Q', 1, {1, 2, 0, 3}},
      {"stalled as long: the candidate counted first", 0, {{'A', 1}, {'B', 1}}, "", {{'B', 5}, {'A', 5}}, 'Q', 1,
       {0, 1}},
      {"a host never gives way to itself, not even of the first kind", first, {{'A', 1}, {'B', 3}}, "A",
       {{'A', 9}, {'B', 1}}, 'A', 1, {1}},
      {"the taker not weighed: the host holding the most, the taker's own among them", unweighed,
       {{'A', 2}, {'B', 3}}, "", {{'A', 5}, {'A', 6}, {'B', 1}, {'B', 2}, {'B', 3}}, 'A', 1, {4, 1, 3, 0, 2}},
      {"hosts of the first kind first, whatever they and the taker hold", first, {{'A', 1}, {'B', 4}, {'C', 3}},
       "A", {{'A', 1}, {'B', 5}, {'C', 9}}, 'C', 1, {0}},
      {"nothing to give", 0, {{'A', 5}}, "", {}, 'Q', 1, {}},
  };
  rpc_peer_ranking_t ranking;
  ASSERT_TRUE(ranking.reserve(4, 8));
  for (const RankCase &c : cases) {
    SCOPED_TRACE(c.what);
    ranking.clear(c.options);
    for (const auto &[host, held] : c.held)
      ASSERT_TRUE(ranking.hold(HostKey(host), held, c.first.find(host) != std::string::npos));
    for (size_t i = 0; i < c.candidates.size(); i++) {
      const Candidate &cand = c.candidates[i];
      ASSERT_TRUE(ranking.add(HostKey(cand.host), cand.age, const_cast<Candidate *>(&cand), cand.weight,
                              static_cast<unsigned32>(i)));
    }
    ranking.rank();
    const unsigned32 holds = ranking.held(HostKey(c.taker));
    std::vector<int> chosen;
    for (int pick; chosen.size() <= c.candidates.size() && (pick = ranking.choose(HostKey(c.taker), holds, c.takes)) >= 0;) {
      chosen.push_back(static_cast<int>(static_cast<const Candidate *>(ranking.item(pick)) - c.candidates.data()));
      ranking.taken(pick);
    }
    EXPECT_EQ(chosen, c.chosen);
  }
}

// A candidate passed over (it cannot go now) leaves its host holding as
// much: the host's next candidate, or another host's, comes next. Beyond
// the room reserved nothing more is counted.
TEST_F(Peer, ACandidatePassedOverLeavesItsHostHoldingAsMuch) {
  rpc_peer_ranking_t ranking;
  ASSERT_TRUE(ranking.reserve(2, 3));
  ranking.clear();
  int a1 = 1, a2 = 2, b1 = 3;
  ASSERT_TRUE(ranking.hold(HostKey('A'), 2));
  ASSERT_TRUE(ranking.hold(HostKey('B'), 2));
  EXPECT_FALSE(ranking.hold(HostKey('C'), 1)) << "a host beyond the room";
  ASSERT_TRUE(ranking.add(HostKey('A'), 9, &a1, 1, 0));
  ASSERT_TRUE(ranking.add(HostKey('A'), 5, &a2, 1, 1));
  ASSERT_TRUE(ranking.add(HostKey('B'), 7, &b1, 1, 2));
  EXPECT_FALSE(ranking.add(HostKey('B'), 1, &b1, 1, 3)) << "a candidate beyond the room";
  ranking.rank();
  int pick = ranking.choose(HostKey('Q'), 0, 1);
  ASSERT_GE(pick, 0);
  EXPECT_EQ(ranking.item(pick), &a1);
  ranking.passed(pick);
  EXPECT_EQ(ranking.held(HostKey('A')), 2u);
  pick = ranking.choose(HostKey('Q'), 0, 1);
  ASSERT_GE(pick, 0);
  EXPECT_EQ(ranking.item(pick), &b1) << "a host passed over kept its rank";
  ranking.taken(pick);
  EXPECT_EQ(ranking.held(HostKey('B')), 1u);
  pick = ranking.choose(HostKey('Q'), 0, 1);
  ASSERT_GE(pick, 0);
  EXPECT_EQ(ranking.item(pick), &a2);
  ranking.taken(pick);
  EXPECT_EQ(ranking.choose(HostKey('Q'), 0, 1), -1);
  EXPECT_EQ(ranking.index(HostKey('A')), 0);
  EXPECT_EQ(ranking.index(HostKey('Q')), -1);
}

// A judge that read its clock (1005) before the writer, who need not hold
// the judge's lock, moved the pace on (1006, the minimum moved after a
// start at 1000) reads a peer that has just moved, whatever it counts
// from: not stalled, stalled for no time, and so ranked after a peer
// stalled since 920, never ahead of it as one stalled about 2^32 ticks.
TEST_F(Peer, APaceMovedOnAfterTheJudgesClockWasReadHasJustMoved) {
  rpc_peer_pace_t moved, stalled;
  rpc__peer_pace_start(&moved, 1000);
  ASSERT_TRUE(rpc__peer_pace_moved(&moved, rpc_g_peer_min_pace, 1006));
  rpc__peer_pace_start(&stalled, 900);  // stalled since 920
  constexpr rpc_clock_t kNow = 1005;
  struct JudgeCase {
    const char *what;
    rpc_clock_t since;  // the judge's own start (0: from the pace alone)
  };
  const JudgeCase cases[] = {
      {"from the pace alone (a budget)", 0},
      {"from a start before the move (a pool's thread that took the call)", 1002},
      {"from a start after the judge's clock was read", 1008},
  };
  rpc_peer_ranking_t ranking;
  ASSERT_TRUE(ranking.reserve(2, 2));
  for (const JudgeCase &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.since ? rpc__peer_pace_stalled_from(&moved, c.since, kNow)
                         : rpc__peer_pace_stalled(&moved, kNow));
    EXPECT_EQ(rpc__peer_pace_stalled_for(&moved, c.since, kNow), 0u);
    ranking.clear();
    ASSERT_TRUE(ranking.hold(HostKey('A'), 1));
    ASSERT_TRUE(ranking.hold(HostKey('B'), 1));
    ASSERT_TRUE(ranking.add(HostKey('A'), rpc__peer_pace_stalled_for(&moved, c.since, kNow), &moved, 1, 0));
    ASSERT_TRUE(ranking.add(HostKey('B'), rpc__peer_pace_stalled_for(&stalled, 0, kNow), &stalled, 1, 1));
    ranking.rank();
    const int pick = ranking.choose(HostKey('Q'), 0, 1);
    ASSERT_GE(pick, 0);
    EXPECT_EQ(ranking.item(pick), &stalled) << "the peer that just moved gave way first";
  }
  EXPECT_EQ(rpc__peer_pace_stalled_for(&stalled, 0, kNow), 85u);
}

}  // namespace
