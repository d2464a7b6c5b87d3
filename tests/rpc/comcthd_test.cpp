// Call-thread pools: calls run on idle threads or wait in queues, reserved
// pools and the default pool share the waiting calls, the reaper frees a
// pool once its threads have ended, and cancels are counted and posted.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rpc/comcthd.h"
#include "rpc/compeer.h"
#include "rpc/peerlimits.h"
#include "rpc/rpcclock.h"
#include "rpc/cominit.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/rpctimer.h"
#include "rpc_test.h"
#include "tests/rpc/failing_new.h"
#include "tests/testfolder.h"

namespace {

// A server call whose executor holds its thread until its gate opens.
struct TestCall {
  rpc_call_rep_t head{};
  /* Atomic itself: a test may move it to another gate while the executor
   * looks at it. */
  std::atomic<std::atomic<bool> *> gate{nullptr};
  std::atomic<bool> started{false};
  std::atomic<bool> ran{false};
  std::atomic<bool> was_queued{false};
  std::atomic<dce_pthread_t> thread{nullptr};
  std::atomic<bool> cancelled{false}; /* a cancel was pending once it ran */
  /* Its protocol was told to give it up (the tests' give_up_test_call). */
  std::atomic<bool> given_up{false};
  /* Once running (and its first gate, when it has one, open), its executor
   * asks to wait on its peer (an answer its client does not take), and
   * keeps the answer. */
  bool comes_to_wait = false;
  std::atomic<bool> *wait_gate = nullptr;
  std::atomic<int> may_wait{-1};
  /* While it waits at its gate, the bytes its peer moves (a test sets
   * them, the executor tells the pools and counts the report); and what
   * the pools said of its last report: 1 it goes on, 0 it was given up.
   * A call given up reports once more as its gate opens. */
  std::atomic<unsigned32> to_move{0};
  /* Once done, its executor lets the call go and reads on, as a datagram
   * executor does (rpc__cthread_begin_taking), until this gate opens. */
  std::atomic<bool> *reads_on = nullptr;
  std::atomic<bool> reading{false};
  std::atomic<int> moves{0};
  std::atomic<int> progress_taken{-1};

  TestCall() { RPC_MUTEX_INIT(head.m); }
  ~TestCall() { RPC_MUTEX_DELETE(head.m); }
};

void executor(pointer_t arg, boolean32 call_was_queued) {
  auto *call = static_cast<TestCall *>(arg);
  RPC_MUTEX_UNLOCK(call->head.m);
  call->thread = dce_pthread_self();
  call->was_queued = call_was_queued != 0;
  call->started = true;
  if (call->wait_gate)
    while (!call->wait_gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (call->comes_to_wait) call->may_wait = rpc__cthread_call_waits(&call->head) ? 1 : 0;
  for (std::atomic<bool> *gate; (gate = call->gate.load()) && !gate->load();) {
    if (unsigned32 bytes = call->to_move.exchange(0)) {
      // Its protocol moves the call's pace, and tells the pools when its
      // peer kept it.
      const bool kept = rpc__peer_pace_moved(&call->head.pace, bytes, rpc__clock_ran()) != 0;
      if (kept) call->progress_taken = rpc__cthread_call_progress(&call->head) ? 1 : 0;
      ++call->moves;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (call->given_up) call->progress_taken = rpc__cthread_call_progress(&call->head) ? 1 : 0;
  if (call->head.cancel_flags & RPC_C_CALL_ACCEPTS_CANCELS)
    call->cancelled = rpc__cthread_cancel_flush(&call->head) != 0;
  call->ran = true;
  if (std::atomic<bool> *reads_on = call->reads_on) {
    (void)rpc__cthread_begin_taking();
    call->reading = true;
    while (!reads_on->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rpc__cthread_end_taking();
  }
}

// Hands the call over as a protocol does: with the call's mutex held;
// marked as waiting on its peer when `waits` says so.
unsigned32 invoke(TestCall *call, unsigned32 opnum = 0, bool waits = false) {
  uuid_t nil = {};
  unsigned32 status;
  RPC_MUTEX_LOCK(call->head.m);
  if (waits) call->head.cthread_flags |= RPC_C_CALL_UNREADY;
  rpc__cthread_invoke(&call->head, &nil, &nil, 0x00010002, opnum, executor, call, &status);
  RPC_MUTEX_UNLOCK(call->head.m);
  return status;
}

// The entries of the per-host tests' hosts whose tests ended, released
// once the pools have stopped: a pool's thread may have read a queued
// call's host under the pools' lock, which the test does not take.
std::vector<rpc_peer_p_t> &ended_hosts() {
  static std::vector<rpc_peer_p_t> hosts;
  return hosts;
}

class Pools : public RpcTest {
 protected:
  // The protocols' routines that give up a call's wait are the tests'
  // own here: the calls are not the protocols'.
  void SetUp() override {
    RpcTest::SetUp();
    if (fake_clock) {
      if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
      dce_time_use_fake(kFakeStart, 0);
    }
    rpc__init();
    std::copy(std::begin(rpc_g_cthread_give_up_wait), std::end(rpc_g_cthread_give_up_wait), protocol_give_up);
    std::fill(std::begin(rpc_g_cthread_give_up_wait), std::end(rpc_g_cthread_give_up_wait), nullptr);
  }
  // The threads stop and the selection routine goes, for the tests after.
  void TearDown() override {
    gate = true;
    unsigned32 status;
    rpc__cthread_stop_all(&status);
    for (rpc_peer_p_t &host : ended_hosts()) rpc__peer_release(&host);
    ended_hosts().clear();
    rpc_server_set_thread_pool_fn(nullptr, &status);
    std::copy(std::begin(protocol_give_up), std::end(protocol_give_up), rpc_g_cthread_give_up_wait);
    if (fake_clock) dce_time_use_real();
  }
  // Moves the fake clock on, and the runtime clock with it (the timer
  // thread reads it only at its next wake-up), as a running server sees
  // time pass.
  static void Advance(unsigned32 ms) { fake_clock_pass(ms); }
  // A window passes: every peer that moved less than the minimum in it has
  // stalled.
  static void Stall() { Advance(rpc_g_peer_stall_seconds * 1000 + 100); }
  // The peers of the calls move the minimum, each told and reporting it.
  static void Move(std::initializer_list<TestCall *> calls) {
    for (TestCall *c : calls) {
      const int before = c->moves;
      c->to_move = rpc_g_peer_min_pace;
      ASSERT_TRUE(eventually([&] { return c->moves > before; }));
    }
  }
  bool fake_clock = false;
  std::atomic<bool> gate{false};
  void (*protocol_give_up[RPC_C_PROTOCOL_ID_MAX])(rpc_call_rep_p_t) = {};
};

TEST_F(Pools, ACallWithNoIdleThreadWaitsAndRunsQueued) {
  unsigned32 status;
  TestCall a, b, c;
  EXPECT_EQ(invoke(&a), rpc_s_cthreads_not_started);
  EXPECT_EQ(rpc__cthread_idle_count(), 0u);
  rpc__cthread_start_all(2, &status);
  ASSERT_EQ(status, rpc_s_ok);
  EXPECT_EQ(rpc__cthread_idle_count(), 2u);
  a.gate = b.gate = &gate;
  EXPECT_EQ(invoke(&a), rpc_s_ok);
  EXPECT_EQ(rpc__cthread_idle_count(), 1u);
  EXPECT_EQ(invoke(&b), rpc_s_ok);
  EXPECT_EQ(rpc__cthread_idle_count(), 0u);
  ASSERT_TRUE(eventually([&] { return a.started && b.started; }));
  EXPECT_EQ(invoke(&c), rpc_s_call_queued);
  EXPECT_TRUE(c.head.cthread_flags & RPC_C_CALL_QUEUED);
  EXPECT_FALSE(c.started);
  gate = true;
  ASSERT_TRUE(eventually([&] { return c.ran.load(); }));
  EXPECT_TRUE(c.was_queued);
  EXPECT_FALSE(a.was_queued);
  EXPECT_FALSE(c.head.cthread_flags & RPC_C_CALL_QUEUED);
  EXPECT_NE(a.thread.load(), b.thread.load());
  // The calls live on this frame: every executor must be done with them,
  // and both threads wait for calls again.
  EXPECT_TRUE(eventually([&] { return a.ran && b.ran; }));
  EXPECT_TRUE(eventually([] { return rpc__cthread_idle_count() == 2; }));
}

TEST_F(Pools, APoolOfOneQueuesEightAndRefusesTheNinth) {
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  TestCall busy;
  busy.gate = &gate;
  ASSERT_EQ(invoke(&busy), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return busy.started.load(); }));
  TestCall waiting[9];
  for (int i = 0; i < 8; i++) EXPECT_EQ(invoke(&waiting[i]), rpc_s_call_queued) << i;
  EXPECT_EQ(invoke(&waiting[8]), rpc_s_cthread_not_found);
  // A queued call taken back does not run.
  EXPECT_TRUE(rpc__cthread_dequeue(&waiting[7].head));
  EXPECT_FALSE(rpc__cthread_dequeue(&waiting[7].head));
  EXPECT_EQ(invoke(&waiting[8]), rpc_s_call_queued);
  gate = true;
  for (int i : {0, 1, 2, 3, 4, 5, 6, 8}) EXPECT_TRUE(eventually([&] { return waiting[i].ran.load(); })) << i;
  EXPECT_FALSE(waiting[7].ran);
}

// Calls whose requests are still arriving take at most all but a quarter
// of the queue (six of a pool of one's eight): a further one is refused,
// and the rest stays for calls that can run at once.
TEST_F(Pools, CallsWhoseRequestsArriveTakeAllButAQuarterOfTheQueue) {
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestCall waiting[8], ready;
  for (TestCall &c : waiting) c.gate = &gate;
  EXPECT_EQ(invoke(&waiting[0], 0, true), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return waiting[0].started.load(); }));
  for (int i = 1; i <= 6; i++) EXPECT_EQ(invoke(&waiting[i], 0, true), rpc_s_call_queued) << i;
  EXPECT_EQ(invoke(&waiting[7], 0, true), rpc_s_cthread_not_found);
  EXPECT_EQ(invoke(&ready), rpc_s_call_queued);
  gate = true;
  for (int i = 0; i <= 6; i++) EXPECT_TRUE(eventually([&] { return waiting[i].ran.load(); })) << i;
  EXPECT_TRUE(eventually([&] { return ready.ran.load(); }));
  EXPECT_FALSE(waiting[7].started);
}

// A client host of the per-host tests: 127.0.0.n, whose entry the test
// holds while its calls name it.
// Its host has shown it is there (as a connection's host has), unless
// made otherwise.
struct TestHost {
  rpc_peer_p_t peer = nullptr;
  unsigned n;
  explicit TestHost(unsigned n, bool shown = true) : n(n) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(0x7f000000u | n);
    rpc_addr_t a{};
    a.len = sizeof sin;
    memcpy(&a.sa, &sin, sizeof a.sa);
    peer = rpc__peer_find(&a);
    if (shown) rpc__peer_show(peer);
  }
  ~TestHost() { ended_hosts().push_back(peer); }
  void Names(std::initializer_list<TestCall *> calls) const {
    for (TestCall *c : calls) c->head.peer = peer;
  }
};

// The hosts of a test, made as first named.
struct TestHosts {
  std::vector<std::unique_ptr<TestHost>> hosts;
  rpc_peer_p_t operator()(unsigned n) {
    for (auto &h : hosts)
      if (h->n == n) return h->peer;
    hosts.push_back(std::make_unique<TestHost>(n));
    return hosts.back()->peer;
  }
};

// Calls of hosts that have not shown they are there (datagram sources
// that only sent requests) take at most all but a quarter of the queue
// (six of a pool of one's eight): a seventh is refused, while a call of a
// host that has shown itself still finds a place, and runs before the
// calls queued ahead of it.
TEST_F(Pools, CallsOfHostsNotShownTakeAllButAQuarterOfTheQueueAndShownHostsGoFirst) {
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  std::atomic<bool> busy_gate{false};
  TestCall busy, unshown[7], from_shown;
  busy.gate = &busy_gate;
  ASSERT_EQ(invoke(&busy), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return busy.started.load(); }));
  std::vector<std::unique_ptr<TestHost>> sources;
  for (int i = 0; i < 7; i++) {
    sources.push_back(std::make_unique<TestHost>(10 + i, false));
    unshown[i].head.peer = sources.back()->peer;
    unshown[i].gate = &gate;
  }
  TestHost shown_host(2);
  from_shown.head.peer = shown_host.peer;
  from_shown.gate = &gate;
  EXPECT_FALSE(rpc__peer_shown(sources[0]->peer));
  for (int i = 0; i < 6; i++) EXPECT_EQ(invoke(&unshown[i]), rpc_s_call_queued) << i;
  EXPECT_EQ(invoke(&unshown[6]), rpc_s_cthread_not_found);
  EXPECT_EQ(invoke(&from_shown), rpc_s_call_queued);
  busy_gate = true;
  ASSERT_TRUE(eventually([&] { return from_shown.started.load(); }));
  for (int i = 0; i < 6; i++) EXPECT_FALSE(unshown[i].started) << i;
  gate = true;
  for (int i = 0; i < 6; i++) EXPECT_TRUE(eventually([&] { return unshown[i].ran.load(); })) << i;
  EXPECT_TRUE(eventually([&] { return from_shown.ran.load(); }));
  EXPECT_FALSE(unshown[6].started);
}

// The tests' protocol gives up a call's wait at once, as the pools ask:
// the call is marked and its executor's gate opens.
std::atomic<bool> g_open_gate{true};
std::atomic<int> g_calls_given_up{0};
void give_up_test_call(rpc_call_rep_p_t head) {
  auto *call = static_cast<TestCall *>(head->executor_arg);
  call->given_up = true;
  call->gate = &g_open_gate;
  ++g_calls_given_up;
}

// The tests' protocol only marks a call given up: it would end it later.
void mark_given_up(rpc_call_rep_p_t head) { static_cast<TestCall *>(head->executor_arg)->given_up = true; }

// Pools whose calls' peers keep a pace on the fake clock: the tests move
// it on, and the peers move data, as they please. The tests' protocol
// gives calls up (give_up_test_call).
class PacedPools : public Pools {
 protected:
  PacedPools() { fake_clock = true; }
  void SetUp() override {
    Pools::SetUp();
    if (IsSkipped()) return;
    g_calls_given_up = 0;
    rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = give_up_test_call;
  }
  // Each test ends with its calls done, whatever failed: the gates open
  // and the pools stop before the calls' frames go.
  void Finish(std::initializer_list<TestCall *> calls) {
    gate = true;
    for (TestCall *c : calls) EXPECT_TRUE(eventually([&] { return c->ran || !c->started; }));
  }
};
static_assert(RPC_C_PROTOCOL_ID_NCACN == 0, "the tests' calls are of protocol 0");

// A call waiting on its peer whose peer keeps moving data runs as any call:
// such calls take every thread (a request arriving or an answer being
// taken), and a crowd of them larger than the pool waits in the queue and
// runs as threads come free; none is given up, for however many windows.
// Once one peer stalls, a call waiting in the queue takes that call's
// thread (the pools' timer finds it), and no other.
TEST_F(PacedPools, CallsWhosePeersMoveRunLikeAnyCallAndOnlyAStalledOneGivesWay) {
  unsigned32 status;
  rpc__cthread_start_all(4, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall running[4], crowd[6];
  for (int i = 0; i < 4; i++) {
    running[i].head.peer = host(2 + i);
    running[i].gate = &gate;
    running[i].comes_to_wait = i % 2 == 1;  // two take their answers
    ASSERT_EQ(invoke(&running[i], 0, i % 2 == 0), rpc_s_ok) << i;
    ASSERT_TRUE(eventually([&] { return running[i].started.load(); }));
  }
  for (int i = 0; i < 6; i++) {
    crowd[i].head.peer = host(10 + i);
    crowd[i].gate = &gate;
    EXPECT_EQ(invoke(&crowd[i], 0, true), rpc_s_call_queued) << i;
  }
  for (int window = 0; window < 4; window++) {
    Move({&running[0], &running[1], &running[2], &running[3]});
    Advance(1000);
  }
  EXPECT_EQ(g_calls_given_up, 0);
  for (TestCall &c : crowd) EXPECT_FALSE(c.started);
  // The fourth peer stops; the others move on. The pools' timer finds it
  // stalled within a second of its window.
  for (int step = 0; step < 8 && !crowd[0].started; step++) {
    Move({&running[0], &running[1], &running[2]});
    Advance(500);
    (void)eventually([&] { return crowd[0].started.load(); }, 200);
  }
  ASSERT_TRUE(eventually([&] { return crowd[0].started.load(); }));
  EXPECT_TRUE(running[3].given_up);
  EXPECT_EQ(running[3].progress_taken, 0) << "its thread was not told";
  EXPECT_EQ(crowd[0].thread.load(), running[3].thread.load()) << "the place went to another call";
  EXPECT_TRUE(crowd[0].was_queued);
  EXPECT_EQ(g_calls_given_up, 1);
  for (int i = 1; i < 6; i++) EXPECT_FALSE(crowd[i].started) << i;
  // The crowd runs as threads come free, late, and none fails.
  gate = true;
  for (TestCall &c : crowd) EXPECT_TRUE(eventually([&] { return c.ran.load(); }));
  for (int i = 0; i < 3; i++) EXPECT_FALSE(running[i].given_up) << i;
  Finish({&running[0], &running[1], &running[2], &running[3]});
}

// Every thread held by calls waiting on their peers, a call that finds no
// thread takes the thread of a stalled call: of the host holding the most
// stalled calls, and more than its own host (its other calls, not itself),
// its longest stalled call first. It runs on that thread as soon as the
// call given up ends, and no other call is given up. A call whose peer
// moves is never given up; nor is a call of a protocol that cannot give it
// up; nor does a host holding as many as every other take one: the call
// then waits in the queue.
TEST_F(PacedPools, AStalledCallOfTheHostHoldingTheMostGivesItsThreadToTheCallThatFindsNone) {
  struct Row {
    const char *name;
    std::vector<unsigned> places;  // the host (127.0.0.n) of each call waiting, the oldest wait first
    std::vector<int> moving;       // the places whose peers keep moving
    unsigned asker;                // the host of the call asking for a thread
    bool can_give_up;              // its protocol has a routine to give a call up
    int given_up;                  // the place given up, or -1
  };
  const Row rows[] = {
      {"the host holding two gives up its older call, though another's is older still", {2, 3, 3, 4, 5, 6}, {}, 9,
       true, 1},
      {"hosts holding one each: the longest stalled call goes", {2, 3, 4, 5, 6, 7}, {}, 9, true, 0},
      {"a call whose peer keeps moving is passed over", {2, 3, 4, 5, 6, 7}, {0}, 9, true, 1},
      {"a host holding as many as every other takes none", {2, 3, 4, 5, 6, 7}, {}, 3, true, -1},
      {"calls of a protocol that cannot give them up keep their threads", {2, 3, 4, 5, 6, 7}, {}, 9, false, -1},
      {"no peer stalled: nothing is given up", {2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5}, 9, true, -1},
  };
  for (const Row &row : rows)
    for (const bool answers : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (answers ? ", answers untaken" : ", requests arriving"));
      rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = row.can_give_up ? give_up_test_call : nullptr;
      g_calls_given_up = 0;
      unsigned32 status;
      rpc__cthread_start_all(8, &status);
      ASSERT_EQ(status, rpc_s_ok);
      TestHosts host;
      std::vector<std::unique_ptr<TestCall>> holders;
      TestCall asker;
      // The row ends with its calls done and its pool stopped, whatever
      // failed.
      struct RowEnd {
        std::atomic<bool> &gate;
        TestCall &asker;
        std::vector<std::unique_ptr<TestCall>> &holders;
        ~RowEnd() {
          const bool dequeued = rpc__cthread_dequeue(&asker.head);
          gate = true;
          EXPECT_TRUE(eventually([&] { return dequeued || asker.ran || !asker.started; }));
          for (auto &c : holders) EXPECT_TRUE(eventually([&] { return c->ran.load(); }));
          unsigned32 st;
          rpc__cthread_stop_all(&st);
          gate = false;
        }
      } row_end{gate, asker, holders};
      // Two threads run calls that do not wait on their peers.
      for (int i = 0; i < 2; i++) {
        holders.push_back(std::make_unique<TestCall>());
        holders.back()->head.peer = host(20);
        holders.back()->gate = &gate;
        ASSERT_EQ(invoke(holders.back().get()), rpc_s_ok);
      }
      std::vector<TestCall *> movers;
      for (size_t i = 0; i < row.places.size(); i++) {
        holders.push_back(std::make_unique<TestCall>());
        TestCall *c = holders.back().get();
        c->head.peer = host(row.places[i]);
        c->gate = &gate;
        c->comes_to_wait = answers;
        ASSERT_EQ(invoke(c, 0, !answers), rpc_s_ok) << i;
        ASSERT_TRUE(eventually([&] { return c->started && (!answers || c->may_wait == 1); })) << i;
        if (std::find(row.moving.begin(), row.moving.end(), static_cast<int>(i)) != row.moving.end())
          movers.push_back(c);
        Advance(100);  // the waits begin one after another
      }
      Advance(1000);
      for (TestCall *c : movers) Move({c});
      Advance(1100);
      asker.head.peer = host(row.asker);
      asker.gate = &gate;
      EXPECT_EQ(invoke(&asker), rpc_s_call_queued);
      if (row.given_up >= 0) {
        TestCall *gone = holders[row.given_up + 2].get();
        EXPECT_TRUE(eventually([&] { return asker.started.load(); }));
        EXPECT_TRUE(gone->given_up);
        EXPECT_TRUE(eventually([&] { return gone->progress_taken.load() == 0; })) << "its thread was not told";
        EXPECT_EQ(asker.thread.load(), gone->thread.load()) << "the place went to another call";
      } else {
        EXPECT_TRUE(asker.head.cthread_flags & RPC_C_CALL_QUEUED);
        EXPECT_FALSE(asker.started);
      }
      EXPECT_EQ(g_calls_given_up.load(), row.given_up >= 0 ? 1 : 0);
      for (size_t i = 0; i < holders.size(); i++)
        if (static_cast<int>(i) != row.given_up + 2) {
          EXPECT_FALSE(holders[i]->given_up) << i;
        }
    }
}

// Eight threads, six held by calls whose peers stalled (one host each), two
// by calls that run, and a queue of one holding an ordinary call: a call
// whose request is still arriving asks for a thread. It is not refused,
// and every call given up gives its thread to a call waiting for one: the
// call queued first, then the call asking. With the queue full and no
// peer stalled, a call asking is refused and no call is given up, however
// often.
TEST_F(PacedPools, ACallIsGivenUpOnlyForACallThatTakesItsThreadAndARefusalCostsNone) {
  unsigned32 status;
  rpc_server_set_thread_pool_qlen(nullptr, 1, &status);
  rpc__cthread_start_all(8, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall stalled[6], running[2], queued, asking, refused[3];
  for (int i = 0; i < 6; i++) {
    stalled[i].head.peer = host(2 + i);
    stalled[i].gate = &gate;
    ASSERT_EQ(invoke(&stalled[i], 0, true), rpc_s_ok);
  }
  for (TestCall *c : {&running[0], &running[1], &queued, &asking}) c->head.peer = host(9);
  for (TestCall *c : {&running[0], &running[1], &queued, &asking}) c->gate = &gate;
  ASSERT_EQ(invoke(&running[0]), rpc_s_ok);
  ASSERT_EQ(invoke(&running[1]), rpc_s_ok);
  for (TestCall &c : stalled) ASSERT_TRUE(eventually([&] { return c.started.load(); }));
  ASSERT_TRUE(eventually([&] { return running[0].started && running[1].started; }));
  ASSERT_EQ(invoke(&queued), rpc_s_call_queued);
  Stall();
  EXPECT_EQ(invoke(&asking, 0, true), rpc_s_call_queued);
  ASSERT_TRUE(eventually([&] { return queued.started && asking.started; }));
  EXPECT_EQ(g_calls_given_up, 2);
  int given_up = 0;
  for (TestCall &c : stalled)
    if (c.given_up) {
      given_up++;
      EXPECT_TRUE(c.thread.load() == queued.thread.load() || c.thread.load() == asking.thread.load());
    }
  EXPECT_EQ(given_up, 2);
  // Now nothing stalls: the four calls left keep moving.
  TestCall full, more[3];
  std::vector<TestCall *> left;
  for (TestCall &c : stalled)
    if (!c.given_up) left.push_back(&c);
  full.gate = &gate;
  full.head.peer = host(9);
  for (TestCall *c : left) Move({c});
  Move({&asking});
  ASSERT_EQ(invoke(&full), rpc_s_call_queued);
  left.push_back(&asking);
  for (int round = 0; round < 3; round++) {
    Advance(1000);
    for (TestCall *c : left) Move({c});
    refused[round].head.peer = host(20 + round);
    EXPECT_EQ(invoke(&refused[round], 0, round % 2 == 0), rpc_s_cthread_not_found) << round;
  }
  EXPECT_EQ(g_calls_given_up, 2) << "a refused call cost another its thread";
  for (TestCall *c : left) EXPECT_FALSE(c->given_up);
  gate = true;
  EXPECT_TRUE(eventually([&] { return full.ran.load(); }));
  Finish({&stalled[0], &stalled[1], &stalled[2], &stalled[3], &stalled[4], &stalled[5], &running[0], &running[1],
          &queued, &asking});
  rpc__cthread_stop_all(&status);
  rpc_server_set_thread_pool_qlen(nullptr, 0, &status);
}

// Calls waiting on one host hold at most a quarter of the pool's threads
// (two of eight): that host's further calls waiting on it then wait apart,
// while its whole requests run, and so do other hosts' calls. A call whose
// peer moves again still holds its host's place (a host moving data on many
// connections at once takes no more); one that ends lets the call held
// back run. A host two of whose calls wait for their answers to be taken
// has all its calls wait.
TEST_F(PacedPools, StalledCallsOfOneHostHoldAQuarterOfThePoolAndItsFurtherCallsWait) {
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = nullptr;
  unsigned32 status;
  rpc__cthread_start_all(8, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall a_wait[3], a_ready, b_wait, c_answer[2], c_ready;
  for (TestCall *t : {&a_wait[0], &a_wait[1], &a_wait[2], &a_ready}) t->head.peer = host(2);
  b_wait.head.peer = host(3);
  for (TestCall *t : {&c_answer[0], &c_answer[1], &c_ready}) t->head.peer = host(4);
  for (TestCall *t : {&a_wait[0], &a_wait[1], &a_wait[2], &a_ready, &b_wait, &c_answer[0], &c_answer[1], &c_ready})
    t->gate = &gate;
  std::atomic<bool> a_ends{false}, c_ends{false};
  a_wait[0].gate = &a_ends;
  c_answer[0].gate = &c_ends;
  ASSERT_EQ(invoke(&a_wait[0], 0, true), rpc_s_ok);
  ASSERT_EQ(invoke(&a_wait[1], 0, true), rpc_s_ok);
  for (TestCall &t : c_answer) {
    t.comes_to_wait = true;
    ASSERT_EQ(invoke(&t), rpc_s_ok);
    ASSERT_TRUE(eventually([&] { return t.may_wait.load() == 1; }));
  }
  ASSERT_TRUE(eventually([&] { return a_wait[0].started && a_wait[1].started; }));
  Stall();
  EXPECT_EQ(invoke(&a_wait[2], 0, true), rpc_s_call_queued);
  EXPECT_TRUE(a_wait[2].head.cthread_flags & RPC_C_CALL_HOST_HELD);
  EXPECT_EQ(invoke(&a_ready), rpc_s_ok);
  EXPECT_EQ(invoke(&b_wait, 0, true), rpc_s_ok);
  EXPECT_EQ(invoke(&c_ready), rpc_s_call_queued);
  EXPECT_TRUE(c_ready.head.cthread_flags & RPC_C_CALL_HOST_HELD);
  ASSERT_TRUE(eventually([&] { return a_ready.started && b_wait.started; }));
  EXPECT_FALSE(a_wait[2].started);
  Move({&a_wait[0]});
  EXPECT_FALSE(eventually([&] { return a_wait[2].started.load(); }, 200)) << "a host moving data took more";
  a_ends = true;
  EXPECT_TRUE(eventually([&] { return a_wait[2].started.load(); }));
  EXPECT_TRUE(a_wait[2].was_queued);
  c_ends = true;
  EXPECT_TRUE(eventually([&] { return c_ready.started.load(); }));
  Finish({&a_wait[0], &a_wait[1], &a_wait[2], &a_ready, &b_wait, &c_answer[0], &c_answer[1], &c_ready});
}

// Six of eight threads run one host's calls, which began to wait for their
// clients to take their answers only once all six ran (past the host's
// quarter, none stalled). Another host's call whose request still arrives
// takes one of the two threads left at once: the host beyond its share
// holds those six, not the places of other hosts' requests. A third host's
// call then takes the last; beside six such hosts' waits, a further call
// arriving waits in the queue, and a whole request still runs.
TEST_F(PacedPools, AHostsAnswersBeyondItsShareKeepNoOtherHostsArrivingRequestFromAThread) {
  unsigned32 status;
  rpc__cthread_start_all(8, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  std::atomic<bool> all_run{false};
  TestCall answers[6], arriving[2];
  for (TestCall &c : answers) {
    c.head.peer = host(2);
    c.gate = &gate;
    c.comes_to_wait = true;
    c.wait_gate = &all_run;
    ASSERT_EQ(invoke(&c), rpc_s_ok);
  }
  for (TestCall &c : answers) ASSERT_TRUE(eventually([&] { return c.started.load(); }));
  all_run = true;
  for (TestCall &c : answers) ASSERT_TRUE(eventually([&] { return c.may_wait.load() == 1; }));
  for (int i = 0; i < 2; i++) {
    arriving[i].head.peer = host(3 + i);
    arriving[i].gate = &gate;
    EXPECT_EQ(invoke(&arriving[i], 0, true), rpc_s_ok) << i;
    EXPECT_TRUE(eventually([&] { return arriving[i].started.load(); })) << i;
  }
  Finish({&answers[0], &answers[1], &answers[2], &answers[3], &answers[4], &answers[5], &arriving[0], &arriving[1]});
  rpc__cthread_stop_all(&status);
  gate = false;
  // The share still holds against hosts within theirs.
  rpc__cthread_start_all(8, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestCall each[6], late, whole;
  for (int i = 0; i < 6; i++) {
    each[i].head.peer = host(10 + i);
    each[i].gate = &gate;
    ASSERT_EQ(invoke(&each[i], 0, true), rpc_s_ok) << i;
  }
  for (TestCall &c : each) ASSERT_TRUE(eventually([&] { return c.started.load(); }));
  late.head.peer = host(20);
  whole.head.peer = host(21);
  late.gate = whole.gate = &gate;
  EXPECT_EQ(invoke(&late, 0, true), rpc_s_call_queued);
  EXPECT_EQ(invoke(&whole), rpc_s_ok);
  EXPECT_TRUE(eventually([&] { return whole.started.load(); }));
  EXPECT_FALSE(late.started);
  Finish({&each[0], &each[1], &each[2], &each[3], &each[4], &each[5], &late, &whole});
}

// A host's calls held back wait apart from the queue: with the only thread
// held by a stalled call of host A and the queue full of host B's calls,
// A's further calls waiting on it still wait (as many as the queue is
// long, beyond its share for such calls), and each host's next one beyond
// is refused, not the other host's.
TEST_F(PacedPools, CallsHeldBackByTheirHostTakeNoPlaceOfTheQueue) {
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = nullptr;
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHost a(2), b(3);
  TestCall a_wait, a_held[9], b_queued[9];
  a.Names({&a_wait});
  for (int i = 0; i < 9; i++) {
    a.Names({&a_held[i]});
    b.Names({&b_queued[i]});
  }
  a_wait.gate = &gate;
  ASSERT_EQ(invoke(&a_wait, 0, true), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return a_wait.started.load(); }));
  Stall();
  for (int i = 0; i < 8; i++) EXPECT_EQ(invoke(&b_queued[i]), rpc_s_call_queued) << i;
  EXPECT_EQ(invoke(&b_queued[8]), rpc_s_cthread_not_found);
  for (int i = 0; i < 8; i++) EXPECT_EQ(invoke(&a_held[i], 0, true), rpc_s_call_queued) << i;
  EXPECT_EQ(invoke(&a_held[8], 0, true), rpc_s_cthread_not_found);
  // A held call taken back makes room for another of its host's.
  EXPECT_TRUE(rpc__cthread_dequeue(&a_held[7].head));
  EXPECT_FALSE(a_held[7].head.cthread_flags & (RPC_C_CALL_QUEUED | RPC_C_CALL_HOST_HELD));
  EXPECT_EQ(invoke(&a_held[8], 0, true), rpc_s_call_queued);
  gate = true;
  for (int i : {0, 1, 2, 3, 4, 5, 6, 8}) EXPECT_TRUE(eventually([&] { return a_held[i].ran.load(); })) << i;
  for (int i = 0; i < 8; i++) EXPECT_TRUE(eventually([&] { return b_queued[i].ran.load(); })) << i;
  EXPECT_FALSE(a_held[7].started);
  EXPECT_FALSE(b_queued[8].started);
}

// The stop runs every call already queued, those its host held back
// among them, before the pool's threads end.
TEST_F(PacedPools, TheStopRunsTheCallsAlreadyQueued) {
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = nullptr;
  unsigned32 status;
  rpc__cthread_start_all(2, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall stalled, busy, queued[2], held;
  stalled.head.peer = held.head.peer = host(2);
  stalled.gate = busy.gate = &gate;
  ASSERT_EQ(invoke(&stalled, 0, true), rpc_s_ok);
  ASSERT_EQ(invoke(&busy), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return stalled.started && busy.started; }));
  Stall();
  for (TestCall &c : queued) EXPECT_EQ(invoke(&c), rpc_s_call_queued);
  EXPECT_EQ(invoke(&held, 0, true), rpc_s_call_queued);
  EXPECT_TRUE(held.head.cthread_flags & RPC_C_CALL_HOST_HELD);
  std::thread stopper([] {
    unsigned32 st;
    rpc__cthread_stop_all(&st);
  });
  gate = true;
  stopper.join();
  for (TestCall *c : {&stalled, &busy, &queued[0], &queued[1], &held}) EXPECT_TRUE(c->ran) << c - &stalled;
}

// A call given up while its request arrived, whose request comes whole
// before its protocol began to end it, is no longer given up: its protocol
// is told so when it asks, and the call keeps its answer (it may wait for
// its client to take it). The call it was given up for is not lost: it
// waits for a thread again and runs.
TEST_F(PacedPools, ACallGivenUpWhoseRequestComesWholeFirstRunsOnAndKeepsItsAnswer) {
  // The protocol marks the call and would end it later.
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = mark_given_up;
  unsigned32 status;
  rpc__cthread_start_all(2, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall arriving, moving, newcomer;
  std::atomic<bool> answers{false};
  arriving.head.peer = host(2);
  moving.head.peer = host(3);
  newcomer.head.peer = host(4);
  arriving.gate = moving.gate = newcomer.gate = &gate;
  arriving.comes_to_wait = true;
  arriving.wait_gate = &answers;
  moving.comes_to_wait = true;  // its client takes its answer
  ASSERT_EQ(invoke(&arriving, 0, true), rpc_s_ok);
  ASSERT_EQ(invoke(&moving), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return arriving.started && moving.may_wait == 1; }));
  Advance(1000);
  Move({&moving});
  Advance(1100);
  EXPECT_EQ(invoke(&newcomer), rpc_s_call_queued);
  ASSERT_TRUE(arriving.given_up);
  // Its request comes whole before its protocol ended it.
  RPC_MUTEX_LOCK(arriving.head.m);
  rpc__cthread_call_ready(&arriving.head);
  RPC_MUTEX_UNLOCK(arriving.head.m);
  EXPECT_FALSE(rpc__cthread_given_up(&arriving.head)) << "its protocol would end it under its manager";
  answers = true;
  ASSERT_TRUE(eventually([&] { return arriving.may_wait.load() >= 0; }));
  EXPECT_EQ(arriving.may_wait.load(), 1) << "its answer was refused";
  std::atomic<bool> open{true};
  moving.gate = &open;
  EXPECT_TRUE(eventually([&] { return newcomer.started.load(); }));
  EXPECT_EQ(newcomer.thread.load(), moving.thread.load());
  Finish({&arriving, &moving, &newcomer});
}

// A thread that lets its call go and reads on (as a datagram executor does
// after its call) no longer runs it: the call given up is not said to be
// given up any more, as its record may serve its client's next call by
// then. The call it was given up for still runs next on that thread.
TEST_F(PacedPools, AGiveUpMarkEndsWhenTheThreadLetsItsCallGo) {
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall stalled, newcomer;
  std::atomic<bool> read_done{false};
  stalled.head.peer = host(2);
  newcomer.head.peer = host(3);
  stalled.gate = newcomer.gate = &gate;
  stalled.reads_on = &read_done;
  ASSERT_EQ(invoke(&stalled, 0, true), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return stalled.started.load(); }));
  Stall();
  EXPECT_EQ(invoke(&newcomer), rpc_s_call_queued);
  ASSERT_TRUE(eventually([&] { return stalled.reading.load(); }));
  EXPECT_EQ(stalled.progress_taken, 0);
  EXPECT_FALSE(rpc__cthread_given_up(&stalled.head)) << "a record let go is still marked given up";
  EXPECT_FALSE(newcomer.started);
  read_done = true;
  EXPECT_TRUE(eventually([&] { return newcomer.started.load(); }));
  EXPECT_EQ(newcomer.thread.load(), stalled.thread.load());
  Finish({&stalled, &newcomer});
}

// A call waiting for the thread of a call given up for it, taken back (its
// connection ended meanwhile), never runs: the thread goes to the calls
// queued once its call ends.
TEST_F(PacedPools, AnHeirTakenBackLeavesItsThreadToTheQueue) {
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = mark_given_up;
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall stalled, heir, queued;
  stalled.head.peer = host(2);
  heir.head.peer = host(3);
  queued.head.peer = host(2);
  stalled.gate = heir.gate = queued.gate = &gate;
  ASSERT_EQ(invoke(&stalled, 0, true), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return stalled.started.load(); }));
  Stall();
  EXPECT_EQ(invoke(&heir), rpc_s_call_queued);
  EXPECT_TRUE(stalled.given_up);
  EXPECT_TRUE(heir.head.cthread_flags & RPC_C_CALL_HEIR);
  EXPECT_TRUE(rpc__cthread_dequeue(&heir.head));
  EXPECT_FALSE(heir.head.cthread_flags & (RPC_C_CALL_QUEUED | RPC_C_CALL_HEIR));
  EXPECT_FALSE(rpc__cthread_dequeue(&heir.head));
  EXPECT_EQ(invoke(&queued), rpc_s_call_queued);
  std::atomic<bool> open{true};
  stalled.gate = &open;
  EXPECT_TRUE(eventually([&] { return queued.started.load(); }));
  EXPECT_EQ(queued.thread.load(), stalled.thread.load());
  EXPECT_FALSE(heir.started);
  Finish({&stalled, &queued});
}

// A call waiting for the thread of a call given up for it, taken out of
// its queue (its call cancelled or ended) before the protocol began to end
// the call given up, takes the give-up back: that call runs on, its
// protocol told it stands no more, and it counts as a stalled call again,
// which the next call that finds no thread takes the place of.
TEST_F(PacedPools, AnHeirTakenBackBeforeItsGiveUpEndsTakesTheGiveUpBack) {
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = mark_given_up;
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall stalled, heir, later;
  stalled.head.peer = host(2);
  heir.head.peer = host(3);
  later.head.peer = host(4);
  stalled.gate = heir.gate = later.gate = &gate;
  ASSERT_EQ(invoke(&stalled, 0, true), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return stalled.started.load(); }));
  Stall();
  EXPECT_EQ(invoke(&heir), rpc_s_call_queued);
  ASSERT_TRUE(heir.head.cthread_flags & RPC_C_CALL_HEIR);
  EXPECT_TRUE(rpc__cthread_dequeue(&heir.head));
  EXPECT_FALSE(rpc__cthread_given_up(&stalled.head)) << "the call stays given up for nothing";
  Move({&stalled});
  EXPECT_EQ(stalled.progress_taken, 1) << "its thread was told it was given up";
  Stall();
  EXPECT_EQ(invoke(&later), rpc_s_call_queued);
  EXPECT_TRUE(later.head.cthread_flags & RPC_C_CALL_HEIR) << "the call taken back counts as stalled no more";
  std::atomic<bool> open{true};
  stalled.gate = &open;
  EXPECT_TRUE(eventually([&] { return later.started.load(); }));
  EXPECT_EQ(later.thread.load(), stalled.thread.load());
  EXPECT_FALSE(heir.started);
  Finish({&stalled, &later});
}

// The same once the protocol began to end the call given up: its thread
// goes at once to the next queued call that may take it, which waits on it
// as the heir did, and no other call is given up for that call meanwhile.
TEST_F(PacedPools, AnHeirTakenBackAfterItsGiveUpBeganToEndLeavesItsPlaceToTheNextQueuedCall) {
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = mark_given_up;
  unsigned32 status;
  rpc__cthread_start_all(4, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall stalled, mover, busy[2], heir, queued, later;
  stalled.head.peer = host(2);
  mover.head.peer = later.head.peer = host(4);
  heir.head.peer = host(3);
  queued.head.peer = host(5);
  busy[0].head.peer = busy[1].head.peer = host(6);
  for (TestCall *c : {&stalled, &mover, &busy[0], &busy[1], &heir, &queued, &later}) c->gate = &gate;
  ASSERT_EQ(invoke(&stalled, 0, true), rpc_s_ok);
  ASSERT_EQ(invoke(&mover, 0, true), rpc_s_ok);
  ASSERT_EQ(invoke(&busy[0]), rpc_s_ok);
  ASSERT_EQ(invoke(&busy[1]), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return stalled.started && mover.started && busy[0].started && busy[1].started; }));
  Advance(1000);
  Move({&mover});
  Advance(1100);
  EXPECT_EQ(invoke(&heir), rpc_s_call_queued);
  ASSERT_TRUE(stalled.given_up);
  EXPECT_TRUE(rpc__cthread_given_up(&stalled.head));
  EXPECT_EQ(invoke(&queued), rpc_s_call_queued);
  EXPECT_FALSE(queued.head.cthread_flags & RPC_C_CALL_HEIR);
  EXPECT_TRUE(rpc__cthread_dequeue(&heir.head));
  EXPECT_TRUE(queued.head.cthread_flags & RPC_C_CALL_HEIR) << "the place was left to whoever comes";
  // The mover stalls now; a call of its host finds no thread, and the
  // calls queued are given the threads of stalled calls first.
  Stall();
  EXPECT_EQ(invoke(&later), rpc_s_call_queued);
  EXPECT_FALSE(later.head.cthread_flags & RPC_C_CALL_HOST_HELD);
  EXPECT_FALSE(mover.given_up) << "another call was given up for the call queued";
  std::atomic<bool> open{true};
  stalled.gate = &open;
  EXPECT_TRUE(eventually([&] { return queued.started.load(); }));
  EXPECT_EQ(queued.thread.load(), stalled.thread.load());
  EXPECT_FALSE(heir.started);
  Finish({&stalled, &mover, &busy[0], &busy[1], &queued, &later});
}

// A call waiting on its entry for the thread of a call given up for it,
// whose request comes whole meanwhile, counts in no queue: the queue's
// share for calls whose requests arrive stays as it was.
TEST_F(PacedPools, AnHeirWhoseRequestComesWholeCountsInNoQueue) {
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall stalled, heir, queued[7];
  stalled.head.peer = host(2);
  heir.head.peer = host(3);
  // The protocol would end the call given up later.
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = mark_given_up;
  stalled.gate = heir.gate = &gate;
  ASSERT_EQ(invoke(&stalled, 0, true), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return stalled.started.load(); }));
  Stall();
  EXPECT_EQ(invoke(&heir, 0, true), rpc_s_call_queued);
  ASSERT_TRUE(heir.head.cthread_flags & RPC_C_CALL_HEIR);
  rpc__cthread_call_ready(&heir.head);
  EXPECT_FALSE(heir.head.cthread_flags & RPC_C_CALL_UNREADY);
  EXPECT_TRUE(heir.head.cthread_flags & RPC_C_CALL_HEIR);
  for (int i = 0; i < 6; i++) {
    queued[i].head.peer = host(10 + i);
    queued[i].gate = &gate;
    EXPECT_EQ(invoke(&queued[i], 0, true), rpc_s_call_queued) << i;
  }
  queued[6].head.peer = host(20);
  EXPECT_EQ(invoke(&queued[6], 0, true), rpc_s_cthread_not_found);
  std::atomic<bool> open{true};
  stalled.gate = &open;
  EXPECT_TRUE(eventually([&] { return heir.started.load(); }));
  EXPECT_EQ(heir.thread.load(), stalled.thread.load());
  gate = true;
  for (int i = 0; i < 6; i++) EXPECT_TRUE(eventually([&] { return queued[i].ran.load(); })) << i;
  Finish({&stalled, &heir});
}

// A call whose request still arrives, given a stalled call's thread, holds
// that place in the share of calls waiting on their peers from the give-up
// on, while its protocol ends the call given up: another such call does
// not take the idle thread meanwhile (the heir would then run beside it,
// every thread held so), and the idle thread stays for a whole request.
TEST_F(PacedPools, AnHeirWaitingForItsThreadHoldsItsPlaceInTheShareOfCallsWaitingOnTheirPeers) {
  // The protocol would end the call given up later.
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = mark_given_up;
  unsigned32 status;
  // Two threads: calls waiting on their peers take one of them.
  rpc__cthread_start_all(2, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall stalled, heir, arriving, whole;
  stalled.head.peer = host(2);
  heir.head.peer = host(3);
  arriving.head.peer = host(4);
  whole.head.peer = host(5);
  stalled.gate = heir.gate = arriving.gate = whole.gate = &gate;
  ASSERT_EQ(invoke(&stalled, 0, true), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return stalled.started.load(); }));
  Stall();
  EXPECT_EQ(invoke(&heir, 0, true), rpc_s_call_queued);
  EXPECT_TRUE(stalled.given_up);
  ASSERT_TRUE(heir.head.cthread_flags & RPC_C_CALL_HEIR);
  EXPECT_EQ(invoke(&arriving, 0, true), rpc_s_call_queued);
  EXPECT_EQ(invoke(&whole), rpc_s_ok);
  EXPECT_TRUE(eventually([&] { return whole.started.load(); }));
  EXPECT_FALSE(arriving.started);
  std::atomic<bool> open{true};
  stalled.gate = &open;
  EXPECT_TRUE(eventually([&] { return heir.started.load(); }));
  EXPECT_EQ(heir.thread.load(), stalled.thread.load());
  EXPECT_FALSE(arriving.started);
  Finish({&stalled, &heir, &arriving, &whole});
}

// What the protocols' ending of the waits on peers does in the test below:
// counted, the first protocol's opens the gate its call waits at (as if it
// ended that call's wait on its peer); the other protocol's is only
// counted.
std::atomic<std::atomic<bool> *> g_end_gate{nullptr};
std::atomic<int> g_ends{0};
std::atomic<int> g_other_ends{0};
void open_end_gate() {
  ++g_ends;
  if (std::atomic<bool> *g = g_end_gate.load()) *g = true;
}
void count_other_end() { ++g_other_ends; }

// A call thread that waits on a peer that never answers does not hold the
// stop: the stop ends every protocol's waits on peers before it waits for
// the pools' threads.
TEST_F(Pools, StoppingEndsEveryProtocolsWaitsOnPeersBeforeItWaitsForThePools) {
  static_assert(RPC_C_PROTOCOL_ID_MAX == 2, "one slot ends the wait, the other only counts");
  void (*protocol_end[RPC_C_PROTOCOL_ID_MAX])(void);
  std::copy(std::begin(rpc_g_cthread_end_peer_waits), std::end(rpc_g_cthread_end_peer_waits), protocol_end);
  rpc_g_cthread_end_peer_waits[RPC_C_PROTOCOL_ID_NCADG] = open_end_gate;
  rpc_g_cthread_end_peer_waits[RPC_C_PROTOCOL_ID_NCACN] = count_other_end;
  g_other_ends = 0;
  std::atomic<bool> peer_answered{false};
  g_end_gate = &peer_answered;
  g_ends = 0;
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  EXPECT_TRUE(rpc__cthread_started());
  TestCall waiting;
  waiting.gate = &peer_answered;
  ASSERT_EQ(invoke(&waiting), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return waiting.started.load(); }));
  EXPECT_EQ(g_ends, 0) << "waits were ended before the stop";
  std::atomic<bool> stopped{false};
  std::thread stopper([&stopped] {
    unsigned32 st;
    rpc__cthread_stop_all(&st);
    stopped = true;
  });
  EXPECT_TRUE(eventually([&] { return stopped.load(); }, 5000)) << "the stop waited for the peer";
  peer_answered = true;  // a stop that waits for it must still end
  stopper.join();
  EXPECT_EQ(g_ends.load(), 1);
  EXPECT_EQ(g_other_ends.load(), 1) << "the other protocol's waits on peers were left to hold the stop";
  EXPECT_FALSE(rpc__cthread_started());
  EXPECT_TRUE(waiting.ran);
  std::copy(std::begin(protocol_end), std::end(protocol_end), rpc_g_cthread_end_peer_waits);
  g_end_gate = nullptr;
}

rpc_thread_pool_handle_t selected_pool = nullptr;
void select_reserved(uuid_t *, rpc_if_id_t *if_id, unsigned32 opnum, rpc_thread_pool_handle_t *pool,
                     unsigned32 *status) {
  *pool = opnum == 1 ? selected_pool : nullptr;
  *status = opnum == 9 ? rpc_s_cthread_not_found : rpc_s_ok;
  EXPECT_EQ(if_id->vers_major, 2);
  EXPECT_EQ(if_id->vers_minor, 1);
}
void other_selection(uuid_t *, rpc_if_id_t *, unsigned32, rpc_thread_pool_handle_t *, unsigned32 *) {}

TEST_F(Pools, ThreadCountsTheCountFieldCannotHoldAreRefused) {
  unsigned32 status;
  rpc_thread_pool_handle_t pool = nullptr;
  // 0x20000000 and up would also overflow the queue length of 8 per thread.
  for (unsigned32 count : {0u, 0x10000u, 0x10001u, 0x20000000u, 0xffffffffu}) {
    rpc_server_create_thread_pool(count, &pool, &status);
    EXPECT_EQ(status, rpc_s_invalid_thread_count) << count;
    EXPECT_EQ(pool, nullptr);
    rpc__cthread_start_all(count, &status);
    EXPECT_EQ(status, rpc_s_invalid_thread_count) << count;
  }
  // A default pool made earlier is not cut to a pool of no threads either.
  rpc__cthread_start_all(2, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc__cthread_stop_all(&status);
  rpc__cthread_start_all(0x10000, &status);
  EXPECT_EQ(status, rpc_s_invalid_thread_count);
  TestCall call;
  EXPECT_EQ(invoke(&call), rpc_s_cthreads_not_started);
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  EXPECT_EQ(invoke(&call), rpc_s_ok);
  EXPECT_TRUE(eventually([&] { return call.ran.load(); }));
}

TEST_F(Pools, ReservedPoolsLendToTheDefaultPoolAndBack) {
  unsigned32 status;
  rpc_server_create_thread_pool(0, &selected_pool, &status);
  EXPECT_EQ(status, rpc_s_invalid_thread_count);
  rpc_server_create_thread_pool(1, &selected_pool, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc_server_set_thread_pool_fn(select_reserved, &status);
  EXPECT_EQ(status, rpc_s_ok);
  rpc_server_set_thread_pool_fn(other_selection, &status);
  EXPECT_EQ(status, 0xffffffffu);
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  // The reserved pool's thread is taken; its next call runs on the default
  // pool's idle thread.
  TestCall a, b, c;
  a.gate = b.gate = &gate;
  EXPECT_EQ(invoke(&a, 1), rpc_s_ok);
  EXPECT_EQ(invoke(&b, 1), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return a.started && b.started; }));
  EXPECT_NE(a.thread.load(), b.thread.load());
  // With both busy, a call for the reserved pool waits in its queue (and in
  // the default pool's); the default pool's thread may take it.
  EXPECT_EQ(invoke(&c, 1), rpc_s_call_queued);
  EXPECT_EQ(selected_pool->n_queued, 1u);
  ASSERT_NE(c.head.qelt, nullptr);
  EXPECT_EQ(invoke(&c, 9), rpc_s_cthread_not_found);  // the selection refused
  std::atomic<bool> release_b{false};
  b.gate = &release_b;
  release_b = true;
  ASSERT_TRUE(eventually([&] { return c.ran.load(); }));
  EXPECT_TRUE(c.was_queued);
  EXPECT_EQ(c.thread.load(), b.thread.load());
  EXPECT_EQ(selected_pool->n_queued, 0u);
  // Its element is back on the reserved pool's free list.
  int free_elts = 0;
  for (auto *e = RPC_LIST_FIRST(selected_pool->free_queue, cthread_queue_elt_t *); e;
       e = RPC_LIST_NEXT(e, cthread_queue_elt_t *))
    free_elts++;
  EXPECT_EQ(free_elts, 8);
  // A longer queue adds elements to a started pool; a shorter one changes
  // nothing.
  rpc_server_set_thread_pool_qlen(selected_pool, 3, &status);
  EXPECT_EQ(selected_pool->max_queued, 8u);
  rpc_server_set_thread_pool_qlen(selected_pool, 10, &status);
  EXPECT_EQ(selected_pool->max_queued, 10u);
  gate = true;
  rpc_server_free_thread_pool(&selected_pool, TRUE, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(selected_pool, nullptr);
}

// A call chosen for a reserved pool whose threads are all taken is given
// the thread of a stalled call of the default pool; that call's request
// comes whole before its protocol ends it, and the give-up is taken back:
// the call it was given up for waits again for a thread of the pool chosen
// for it, and runs on that pool's thread as it comes free.
TEST_F(PacedPools, AnHeirWhoseGiveUpIsTakenBackWaitsForThePoolChosenForIt) {
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = mark_given_up;
  unsigned32 status;
  rpc_server_create_thread_pool(1, &selected_pool, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc_server_set_thread_pool_fn(select_reserved, &status);
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestHosts host;
  TestCall busy, arriving, newcomer;
  std::atomic<bool> busy_ends{false};
  busy.head.peer = host(4);
  arriving.head.peer = host(2);
  newcomer.head.peer = host(3);
  busy.gate = &busy_ends;
  arriving.gate = newcomer.gate = &gate;
  ASSERT_EQ(invoke(&busy, 1), rpc_s_ok);
  ASSERT_EQ(invoke(&arriving, 0, true), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return busy.started && arriving.started; }));
  ASSERT_NE(busy.thread.load(), arriving.thread.load());
  Stall();
  EXPECT_EQ(invoke(&newcomer, 1), rpc_s_call_queued);
  ASSERT_TRUE(arriving.given_up);
  RPC_MUTEX_LOCK(arriving.head.m);
  rpc__cthread_call_ready(&arriving.head);
  RPC_MUTEX_UNLOCK(arriving.head.m);
  EXPECT_FALSE(rpc__cthread_given_up(&arriving.head));
  EXPECT_TRUE(newcomer.head.cthread_flags & RPC_C_CALL_QUEUED);
  EXPECT_NE(newcomer.head.qelt, nullptr) << "queued for the default pool alone";
  busy_ends = true;
  EXPECT_TRUE(eventually([&] { return newcomer.started.load(); })) << "the reserved pool's thread did not take it";
  EXPECT_EQ(newcomer.thread.load(), busy.thread.load());
  Finish({&busy, &arriving, &newcomer});
  rpc__cthread_stop_all(&status);
  rpc_server_free_thread_pool(&selected_pool, TRUE, &status);
}

// A selection routine that, on operation 7, starts a reserved pool and
// hands it two calls while it still holds the call-thread mutex (which is
// re-entrant), so that the pool's new thread has not run yet: the first
// call is given to that thread, the second finds no idle thread and waits.
rpc_thread_pool_handle_t unstarted_pool = nullptr;
TestCall *given_call = nullptr, *waiting_call = nullptr;
void start_pool_and_hand_over(uuid_t *, rpc_if_id_t *, unsigned32 opnum, rpc_thread_pool_handle_t *pool,
                              unsigned32 *status) {
  *pool = unstarted_pool;
  *status = rpc_s_ok;
  if (opnum != 7) return;
  rpc_server_create_thread_pool(1, &unstarted_pool, status);
  ASSERT_EQ(*status, rpc_s_ok);
  // The thread that has not run yet counts as idle, and stops counting when
  // given the call (the count is unsigned: it must not go below 0).
  EXPECT_EQ(unstarted_pool->n_idle, 1);
  EXPECT_EQ(invoke(given_call, 1), rpc_s_ok);
  EXPECT_EQ(unstarted_pool->n_idle, 0);
  EXPECT_EQ(invoke(waiting_call, 1), rpc_s_call_queued);
  *status = rpc_s_cthread_not_found;  // the call that got here is refused
}

TEST_F(Pools, ACallGivenToAThreadBeforeItFirstRunsIsNotLostToAQueuedOne) {
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestCall busy, given, waiting, outer;
  busy.gate = &gate;
  ASSERT_EQ(invoke(&busy), rpc_s_ok);  // the default pool's only thread
  ASSERT_TRUE(eventually([&] { return busy.started.load(); }));
  given_call = &given;
  waiting_call = &waiting;
  rpc_server_set_thread_pool_fn(start_pool_and_hand_over, &status);
  EXPECT_EQ(invoke(&outer, 7), rpc_s_cthread_not_found);
  ASSERT_NE(unstarted_pool, nullptr);
  // The new thread runs the call it was given, then the waiting one.
  EXPECT_TRUE(eventually([&] { return waiting.ran.load(); }));
  EXPECT_TRUE(eventually([&] { return given.ran.load(); }));
  EXPECT_FALSE(given.was_queued);
  EXPECT_TRUE(waiting.was_queued);
  EXPECT_EQ(given.thread.load(), waiting.thread.load());
  gate = true;
  EXPECT_TRUE(eventually([&] { return busy.ran.load(); }));
  rpc_server_free_thread_pool(&unstarted_pool, TRUE, &status);
  EXPECT_EQ(status, rpc_s_ok);
}

// Waits for the call-thread mutex and lets go of it: what runtime threads
// changed under it before can then be read here.
void pass_call_thread_mutex() {
  rpc_call_rep_t probe{};
  EXPECT_FALSE(rpc__cthread_dequeue(&probe));
}

// Stderr into a file the test reads.
class StderrFile {
 public:
  StderrFile() : path_(TestFolder("comcthd") + "/stderr") {
    fflush(stderr);
    saved_ = dup(2);
    int fd = open(path_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrFile() {
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }
  std::string text() const {
    std::ifstream in(path_);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  std::string path_;
  int saved_;
};

// How many pool threads the trace has seen end.
int ThreadsStopped(const StderrFile &trace) {
  std::istringstream lines(trace.text());
  int stopped = 0;
  for (std::string line; std::getline(lines, line);)
    stopped += line.starts_with("(cthread_call_executor) pool ") && line.ends_with(" stopped");
  return stopped;
}

rpc_thread_pool_handle_t stale_pool = nullptr;
void select_stale(uuid_t *, rpc_if_id_t *, unsigned32, rpc_thread_pool_handle_t *pool, unsigned32 *status) {
  *pool = stale_pool;
  *status = rpc_s_ok;
}

// The reaper's timer is driven by the fake clock, on which the timer thread
// waits from the runtime's first start. The clock, the switches and the
// selection routine are put back for the tests after.
class PoolReaper : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
  }
  void TearDown() override {
    unsigned32 status;
    rpc_server_set_thread_pool_fn(nullptr, &status);
    rpc__dbg_clear_switches();
    dce_time_use_real();
  }
};

TEST_F(PoolReaper, FreesAPoolAfterItsThreadsEndedAndLeavesItsQueuedCallsToTheDefaultPool) {
  dce_time_use_fake(kFakeStart, 0);
  rpc__init();
  StderrFile trace;
  rpc__dbg_set_switches("0.5", nullptr);
  unsigned32 status;
  rpc_server_create_thread_pool(2, &stale_pool, &status);
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc_thread_pool_handle_t pool = stale_pool;
  rpc__clock_update();
  const rpc_clock_t armed = rpc__clock_stamp();
  rpc_server_free_thread_pool(&pool, FALSE, &status);
  EXPECT_EQ(pool, nullptr);
  // Each thread traces its end under the call-thread mutex, then marks its
  // entry ended before letting go of it.
  ASSERT_TRUE(eventually([&] { return ThreadsStopped(trace) == 2; }));
  pass_call_thread_mutex();
  for (int i = 0; i < 2; i++) EXPECT_EQ(stale_pool->ctbl[i].thread_state, rpc_c_no_cthread);
  // A selection routine that still hands out the stopped pool queues a
  // call on it while the default pool is busy.
  rpc_server_set_thread_pool_fn(select_stale, &status);
  std::atomic<bool> gate{false};
  TestCall busy, late;
  busy.gate = &gate;
  rpc_server_set_thread_pool_fn(nullptr, &status);
  ASSERT_EQ(invoke(&busy), rpc_s_ok);
  rpc_server_set_thread_pool_fn(select_stale, &status);
  ASSERT_TRUE(eventually([&] { return busy.started.load(); }));
  ASSERT_EQ(invoke(&late), rpc_s_call_queued);
  ASSERT_NE(late.head.qelt, nullptr);
  // The reaper runs 1800 ticks (three minutes) after it was armed, not
  // before; the fake clock moves in steps the runtime clock takes as they
  // come (a larger jump would count as a clock change).
  auto to_tick = [](rpc_clock_t tick) {
    dce_time_fake_set(kFakeStart + (tick - 1) / 10, ((tick - 1) % 10) * 100);
    rpc__clock_update();
  };
  for (rpc_clock_t tick = armed + 100; tick < armed + 1800; tick += 100) to_tick(tick);
  to_tick(armed + 1799);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(trace.text().find("(cthread_reaper) freeing pool"), std::string::npos);
  to_tick(armed + 1800);
  ASSERT_TRUE(eventually([&] { return trace.text().find("(cthread_reaper) freeing pool") != std::string::npos; }));
  // The queued call no longer names an element of the freed pool; the
  // default pool's thread runs it.
  pass_call_thread_mutex();
  EXPECT_EQ(late.head.qelt, nullptr);
  EXPECT_TRUE(late.head.cthread_flags & RPC_C_CALL_QUEUED);
  gate = true;
  EXPECT_TRUE(eventually([&] { return late.ran.load(); }));
  EXPECT_TRUE(late.was_queued);
  rpc__cthread_stop_all(&status);
  cancel_timer_thread();
}

// Runs a pool operation with the thread's allocations failing from its
// first on, then from its second, and so on, until a run succeeds. A run
// that fails says so (no memory, or no thread made) and leaves the pools
// as they were (`unchanged`), the call-thread mutex free. The run that
// succeeds ends it: its timer is then the caller's to show armed.
template <class Op, class Unchanged>
void FailsUntilDone(Op op, Unchanged unchanged) {
  for (long n = 0; n < 200; n++) {
    SCOPED_TRACE(n);
    unsigned32 status = rpc_s_ok;
    const failing_new::Run run = failing_new::run_failing_from(n, [&] { op(&status); });
    ASSERT_FALSE(run.escaped) << "the allocation's failure came out of the operation";
    EXPECT_TRUE(failing_new::another_thread_gets_through(pass_call_thread_mutex))
        << "the call-thread mutex was left held";
    if (status == rpc_s_ok) return;
    EXPECT_TRUE(run.failed) << status;
    EXPECT_TRUE(status == rpc_s_no_memory || status == rpc_s_cthread_create_failed) << status;
    EXPECT_TRUE(unchanged());
  }
  ADD_FAILURE() << "the operation never succeeded";
}

// A pool freed without waiting is left to the reaper: a free that finds no
// memory for the reaper's timer keeps the pool, started and the caller's,
// and the free that follows arms it, the pool freed once its threads end.
TEST_F(PoolReaper, AFreeWithoutMemoryForTheReapersTimerKeepsThePoolAndTheNextFreesIt) {
  if (!failing_new::available()) GTEST_SKIP() << "allocations cannot be made to fail in this build";
  dce_time_use_fake(kFakeStart, 0);
  rpc__init();
  StderrFile trace;
  rpc__dbg_set_switches("0.5", nullptr);
  unsigned32 status;
  rpc_thread_pool_handle_t pool = nullptr;
  rpc_server_create_thread_pool(2, &pool, &status);
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  const rpc_thread_pool_handle_t made = pool;
  rpc__clock_update();
  const rpc_clock_t armed = rpc__clock_stamp();
  FailsUntilDone([&](unsigned32 *st) { rpc_server_free_thread_pool(&pool, FALSE, st); },
                 [&] { return pool == made && !(made->flags & RPC_C_CTHREAD_POOL_STOP); });
  ASSERT_EQ(pool, nullptr);
  // The reaper frees the pool at its first run after both threads ended.
  ASSERT_TRUE(eventually([&] { return ThreadsStopped(trace) == 2; }));
  for (rpc_clock_t tick = armed + 100; tick <= armed + 1800; tick += 100) {
    dce_time_fake_set(kFakeStart + (tick - 1) / 10, ((tick - 1) % 10) * 100);
    rpc__clock_update();
  }
  EXPECT_TRUE(eventually([&] { return trace.text().find("(cthread_reaper) freeing pool") != std::string::npos; }));
  rpc__cthread_stop_all(&status);
  cancel_timer_thread();
}

// Started without memory for the pools' timer, the pools would leave a
// queued call behind a call whose peer stalled: the start says so and
// starts nothing, and the start that follows arms it; the timer then gives
// the stalled call's thread to the queued call. The server listens again:
// what its pools keep from the first time needs no new memory.
TEST_F(PacedPools, AStartWithoutMemoryForThePoolsTimerStartsNothingAndTheNextArmsIt) {
  if (!failing_new::available()) GTEST_SKIP() << "allocations cannot be made to fail in this build";
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc__cthread_stop_all(&status);
  ASSERT_EQ(status, rpc_s_ok);
  FailsUntilDone([](unsigned32 *st) { rpc__cthread_start_all(1, st); },
                 [] {
                   TestCall probe;
                   return invoke(&probe) == rpc_s_cthreads_not_started;
                 });
  TestHosts host;
  TestCall stalls, queued;
  stalls.head.peer = host(2);
  stalls.gate = &gate;
  queued.head.peer = host(3);
  queued.gate = &gate;
  ASSERT_EQ(invoke(&stalls, 0, true), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return stalls.started.load(); }));
  ASSERT_EQ(invoke(&queued, 0, true), rpc_s_call_queued);
  Stall();
  EXPECT_TRUE(eventually([&] { return queued.started.load(); })) << "no timer gave the queued call a thread";
  EXPECT_TRUE(stalls.given_up);
  Finish({&stalls, &queued});
}

// Counts the cancels posted to call threads.
std::atomic<int> posts{0};
int count_post(dce_pthread_t) {
  posts++;
  return 0;
}

TEST_F(Pools, CancelsCountedWhileHeldAreAllPostedLater) {
  posts = 0;
  rpc_g_cthread_post_cancel = count_post;
  TestCall call;
  call.head.executor_thread = dce_pthread_self();
  rpc__cthread_cancel(&call.head);  // not accepting cancels: not even counted
  EXPECT_EQ(call.head.queued_cancels, 0);
  call.head.cancel_flags = RPC_C_CALL_ACCEPTS_CANCELS | RPC_C_CALL_CANCELS_HELD;
  for (int i = 0; i < 3; i++) rpc__cthread_cancel(&call.head);
  EXPECT_EQ(call.head.queued_cancels, 3);
  EXPECT_EQ(posts, 0);
  rpc__cthread_cancel_enable_post(&call.head);
  EXPECT_EQ(posts, 3);
  rpc__cthread_cancel(&call.head);
  EXPECT_EQ(posts, 4);
  // No cancel is pending on this thread: the flush finds none.
  EXPECT_FALSE(rpc__cthread_cancel_flush(&call.head));
  EXPECT_EQ(call.head.queued_cancels, 0);
  EXPECT_FALSE(call.head.cancel_flags & RPC_C_CALL_ACCEPTS_CANCELS);
  // A cancel still pending when tracking ends is caught and reported.
  rpc_g_cthread_post_cancel = dce_pthread_cancel;
  call.head.cancel_flags = RPC_C_CALL_ACCEPTS_CANCELS;
  rpc__cthread_cancel(&call.head);
  int previous = dce_pthread_setcancel(DCE_CANCEL_OFF);
  EXPECT_TRUE(rpc__cthread_cancel_flush(&call.head));
  dce_pthread_setcancel(previous);
  dce_pthread_testcancel();  // nothing left pending
}

// A cancel that arrives while the executor ends cancel tracking is either
// counted before the end (and the end takes it) or not counted at all: none
// may be posted to the executor thread after the end has looked, where it
// would cancel whatever call that thread runs next.
TEST_F(Pools, ACancelRacingTheEndOfTrackingIsNeverLeftPendingOnTheThread) {
  std::atomic<dce_pthread_t> executor{nullptr};
  std::atomic<int> round{0};
  std::atomic<int> canceller_done{0};
  const int kRounds = 20000;
  TestCall call;
  std::thread canceller([&] {
    for (int r = 1; r <= kRounds; r++) {
      while (round.load() < r) std::this_thread::yield();
      rpc__cthread_cancel(&call.head);
      canceller_done = r;
    }
  });
  int leaked = 0;
  std::thread([&] {
    executor = dce_pthread_self();
    dce_pthread_setcancel(DCE_CANCEL_OFF);  // as call threads run
    for (int r = 1; r <= kRounds; r++) {
      call.head.executor_thread = executor;
      call.head.cancel_flags = RPC_C_CALL_ACCEPTS_CANCELS;
      call.head.queued_cancels = 0;
      round = r;
      rpc__cthread_cancel_flush(&call.head);
      while (canceller_done.load() < r) std::this_thread::yield();
      volatile bool pending = false;
      dce_pthread_setcancel(DCE_CANCEL_ON);
      TRY
        dce_pthread_testcancel();
      CATCH_ALL
        pending = true;
      ENDTRY
      dce_pthread_setcancel(DCE_CANCEL_OFF);
      if (pending) leaked++;
    }
  }).join();
  canceller.join();
  EXPECT_EQ(leaked, 0);
}

TEST_F(Pools, CallsHandedOverWhileWakesAreDeferredRunOnceTheyAreWoken) {
  unsigned32 status;
  rpc__cthread_start_all(2, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestCall first, second;
  rpc__cthread_defer_wakes();
  EXPECT_EQ(invoke(&first), rpc_s_ok);
  EXPECT_EQ(invoke(&second), rpc_s_ok);
  rpc__cthread_wake_deferred();
  EXPECT_TRUE(eventually([&] { return first.ran.load() && second.ran.load(); }));
  // A pool stopped by the deferring thread itself wakes what it held back
  // first, so the stop does not wait for itself.
  TestCall held;
  rpc__cthread_defer_wakes();
  const unsigned32 handed = invoke(&held);
  EXPECT_TRUE(handed == rpc_s_ok || handed == rpc_s_call_queued);
  rpc__cthread_stop_all(&status);
  rpc__cthread_wake_deferred();
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_TRUE(held.ran.load() || handed == rpc_s_call_queued);
}

// A call whose executor, its work done, reads on as the datagram
// protocol's does: asks whether it may take the next call, and if so is
// handed `next` (as a dispatch of what it read would hand it).
struct Taker {
  TestCall call;
  TestCall *next = nullptr;
  std::atomic<bool> *hold = nullptr; /* waited for before asking */
  std::atomic<int> began{-1};
  std::atomic<int> took{-1};
  std::atomic<unsigned32> handed{0};
};

void taking_executor(pointer_t arg, boolean32) {
  auto *t = static_cast<Taker *>(arg);
  RPC_MUTEX_UNLOCK(t->call.head.m);
  t->call.thread = dce_pthread_self();
  t->call.started = true;
  while (t->hold && !t->hold->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  t->began = rpc__cthread_begin_taking();
  if (t->began && t->next) {
    t->handed = invoke(t->next);
    t->took = rpc__cthread_took_call();
  }
  rpc__cthread_end_taking();
  t->call.ran = true;
}

unsigned32 invoke(Taker *t) {
  uuid_t nil = {};
  unsigned32 status;
  RPC_MUTEX_LOCK(t->call.head.m);
  rpc__cthread_invoke(&t->call.head, &nil, &nil, 0x00010002, 0, taking_executor, t, &status);
  RPC_MUTEX_UNLOCK(t->call.head.m);
  return status;
}

// The call given to a thread reading after its call runs on that thread
// next, although another thread is idle: nobody is woken for it.
TEST_F(Pools, ACallReadAfterACallRunsNextOnTheThreadThatReadIt) {
  unsigned32 status;
  rpc__cthread_start_all(3, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestCall busy, next;
  busy.gate = &gate;
  ASSERT_EQ(invoke(&busy), rpc_s_ok);
  Taker taker;
  taker.next = &next;
  ASSERT_EQ(invoke(&taker), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return next.ran.load(); }));
  EXPECT_EQ(taker.began.load(), 1);
  EXPECT_EQ(taker.handed.load(), rpc_s_ok);
  EXPECT_EQ(taker.took.load(), 1);
  EXPECT_EQ(next.thread.load(), taker.call.thread.load());
  EXPECT_FALSE(next.was_queued);
  gate = true;
  EXPECT_TRUE(eventually([] { return rpc__cthread_idle_count() == 3; }));
}

// A thread may not read after its call while its call is the pool's only
// one (requests then find the listener waiting), nor while a call waits
// for a thread: that call comes first.
TEST_F(Pools, NoThreadReadsAfterItsCallWhenAloneOrWhileACallWaits) {
  unsigned32 status;
  rpc__cthread_start_all(2, &status);
  ASSERT_EQ(status, rpc_s_ok);
  Taker alone;
  ASSERT_EQ(invoke(&alone), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return alone.call.ran.load(); }));
  EXPECT_EQ(alone.began.load(), 0);
  ASSERT_TRUE(eventually([] { return rpc__cthread_idle_count() == 2; }));

  TestCall busy, waiting;
  busy.gate = &gate;
  ASSERT_EQ(invoke(&busy), rpc_s_ok);
  std::atomic<bool> ask{false};
  Taker behind;
  behind.hold = &ask;
  ASSERT_EQ(invoke(&behind), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return behind.call.started.load(); }));
  ASSERT_EQ(invoke(&waiting), rpc_s_call_queued);
  ask = true;
  ASSERT_TRUE(eventually([&] { return waiting.ran.load(); }));
  EXPECT_EQ(behind.began.load(), 0);
  EXPECT_TRUE(waiting.was_queued);
  EXPECT_EQ(waiting.thread.load(), behind.call.thread.load());
  gate = true;
  EXPECT_TRUE(eventually([] { return rpc__cthread_idle_count() == 2; }));
}

std::atomic<rpc_thread_pool_handle_t> racing_pool{nullptr};
void select_racing(uuid_t *, rpc_if_id_t *, unsigned32, rpc_thread_pool_handle_t *pool, unsigned32 *status) {
  *pool = racing_pool.load();
  *status = rpc_s_ok;
}

// A thread is woken after the call-thread mutex is let go; a pool freed
// with waiting at that moment must not free the thread's entry under the
// wake-up. The calls are handed over without their mutex held, so nothing
// keeps their threads from ending at once.
TEST_F(Pools, APoolFreedWhileItsThreadIsBeingWokenKeepsItsEntryUntilTheWakeUpEnds) {
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc_server_set_thread_pool_fn(select_racing, &status);
  constexpr int kRounds = 200;
  std::vector<TestCall> calls(kRounds);
  std::vector<char> handed(kRounds, 0);
  std::atomic<int> round{0};
  std::atomic<int> invoked{0};
  std::thread invoker([&] {
    uuid_t nil = {};
    for (int r = 1; r <= kRounds; r++) {
      while (round.load() < r) std::this_thread::yield();
      unsigned32 st;
      TestCall &call = calls[static_cast<size_t>(r - 1)];
      rpc__cthread_invoke(&call.head, &nil, &nil, 0x00010002, 0, executor, &call, &st);
      handed[static_cast<size_t>(r - 1)] = st == rpc_s_ok || st == rpc_s_call_queued;
      invoked = r;
    }
  });
  for (int r = 1; r <= kRounds; r++) {
    // The invoker keeps up, a round behind at most: an invoker the machine
    // kept back would otherwise hand the calls of many rounds at once to
    // the default pool's one thread, whose queue of eight refuses the rest,
    // and those rounds would race no free.
    while (invoked.load() < r - 1) std::this_thread::yield();
    rpc_thread_pool_handle_t pool = nullptr;
    rpc_server_create_thread_pool(1, &pool, &status);
    ASSERT_EQ(status, rpc_s_ok);
    racing_pool = pool;
    round = r;
    if (r % 2) std::this_thread::yield();
    // The selection routine stops handing the pool out before it goes.
    racing_pool = nullptr;
    rpc_server_free_thread_pool(&pool, TRUE, &status);
    ASSERT_EQ(status, rpc_s_ok);
  }
  invoker.join();
  // Calls left queued by a freed pool wait for the default pool's thread
  // to end a call: give it one. While that thread is still busy with the
  // queue full (a loaded machine), the sweeper is refused: offer it again.
  rpc_server_set_thread_pool_fn(nullptr, &status);
  TestCall sweeper;
  EXPECT_TRUE(eventually([&] { return invoke(&sweeper) != rpc_s_cthread_not_found; }));
  const bool all_ran = eventually([&] {
    for (size_t i = 0; i < calls.size(); i++)
      if (handed[i] && !calls[i].ran.load()) return false;
    return sweeper.ran.load();
  });
  EXPECT_TRUE(all_ran) << [&] {
    std::string left = sweeper.ran.load() ? "" : "the sweeper; ";
    for (size_t i = 0; i < calls.size(); i++)
      if (handed[i] && !calls[i].ran.load())
        left += "round " + std::to_string(i + 1) + (calls[i].started.load() ? " (started) " : " ");
    return "not run: " + left;
  }();
  EXPECT_GT(std::count(handed.begin(), handed.end(), 1), kRounds / 2);
}

// A reading thread with a role to hand on: it offers the role around the
// dispatch of one call, as the listener does around a select-dispatch. The
// role, run by the thread that takes it over, dispatches a second call the
// same way and then waits to be cancelled.
struct Reader {
  dce_pthread_t holder = nullptr;
  std::atomic<dce_pthread_t> reading_thread{nullptr};
  std::atomic<dce_pthread_t> role_thread{nullptr};
  std::atomic<bool> handed_first{false};
  std::atomic<unsigned32> second_status{0};
  std::atomic<bool> second_handed{true};
  std::atomic<bool> role_cancelled{false};
  TestCall *first = nullptr;
  TestCall *second = nullptr;
};

// Hands the call over offering the role, as the listener does around a
// select-dispatch; whether the role was handed on with it.
boolean32 invoke_offering(const rpc_cthread_role_t &role, TestCall *call, unsigned32 *status) {
  uuid_t nil = {};
  rpc__cthread_offer_role(&role);
  RPC_MUTEX_LOCK(call->head.m);
  rpc__cthread_invoke(&call->head, &nil, &nil, 0x00010002, 0, executor, call, status);
  boolean32 handed = rpc__cthread_withdraw_offer();
  RPC_MUTEX_UNLOCK(call->head.m);
  return handed;
}

// A role with nothing more to read waits to be cancelled; true once it was.
bool await_cancel() {
  volatile bool cancelled = false;
  TRY
    dce_pthread_setcancel(DCE_CANCEL_ON);
    for (;;) {
      dce_pthread_testcancel();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  CATCH_ALL
    cancelled = true;
  ENDTRY
  return cancelled;
}

// Cancels the thread the holder names and joins it.
void cancel_and_join(dce_pthread_t *holder_word) {
  dce_pthread_t holder = __atomic_load_n(holder_word, __ATOMIC_ACQUIRE);
  EXPECT_EQ(dce_pthread_cancel(holder), 0);
  EXPECT_EQ(dce_pthread_join(holder, nullptr), 0);
  EXPECT_EQ(dce_pthread_detach(&holder), 0);
}

boolean32 dispatch_offering(Reader *reader, TestCall *call, unsigned32 *status) {
  rpc_cthread_role_t role{};
  role.arg = reader;
  role.run = [](pointer_t arg) {
    auto *r = static_cast<Reader *>(arg);
    r->role_thread = dce_pthread_self();
    unsigned32 status;
    r->second_handed = dispatch_offering(r, r->second, &status) != 0;
    r->second_status = status;
    r->role_cancelled = await_cancel();
  };
  role.holder = &reader->holder;
  return invoke_offering(role, call, status);
}

// The listener's part: a joinable thread that reads, hands its role on with
// its first call, and runs that call itself; the pool's only thread reads
// on and, with no thread idle, its call queues as always.
TEST_F(Pools, AReadingThreadRunsTheCallItReadAndTheIdleThreadReadsOn) {
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  TestCall first, second;
  std::atomic<bool> release_first{false};
  first.gate = &release_first;
  first.head.cancel_flags = RPC_C_CALL_ACCEPTS_CANCELS;
  Reader reader;
  reader.first = &first;
  reader.second = &second;
  ASSERT_EQ(dce_pthread_create(
                &reader.holder, nullptr,
                [](dce_pthread_addr_t arg) -> dce_pthread_addr_t {
                  auto *r = static_cast<Reader *>(arg);
                  r->reading_thread = dce_pthread_self();
                  unsigned32 status;
                  r->handed_first = dispatch_offering(r, r->first, &status) != 0;
                  rpc__cthread_run_handed();
                  return nullptr;
                },
                &reader),
            0);
  // The first call runs on the thread that read it; the role moved to the
  // pool's thread, and the holder says so.
  ASSERT_TRUE(eventually([&] { return first.started.load() && reader.role_thread.load() != nullptr; }));
  const dce_pthread_t reading_thread = reader.reading_thread;
  EXPECT_TRUE(reader.handed_first);
  EXPECT_EQ(first.thread.load(), reading_thread);
  EXPECT_EQ(first.head.executor_thread, reading_thread);
  EXPECT_NE(reader.role_thread.load(), reading_thread);
  EXPECT_EQ(__atomic_load_n(&reader.holder, __ATOMIC_ACQUIRE), reader.role_thread.load());
  // No thread is idle now: the second call was not run in place but queued.
  ASSERT_TRUE(eventually([&] { return reader.second_status.load() != 0; }));
  EXPECT_EQ(reader.second_status.load(), rpc_s_call_queued);
  EXPECT_FALSE(reader.second_handed);
  EXPECT_FALSE(second.started);
  // The reading thread is a pool thread now: it can no longer be joined.
  EXPECT_EQ(dce_pthread_join(reading_thread, nullptr), -1);
  // A cancel of the first call reaches the thread running it, not the role.
  rpc__cthread_cancel(&first.head);
  release_first = true;
  ASSERT_TRUE(eventually([&] { return first.ran.load(); }));
  EXPECT_TRUE(first.cancelled);
  // The reading thread, serving the pool, takes the queued call.
  ASSERT_TRUE(eventually([&] { return second.ran.load(); }));
  EXPECT_TRUE(second.was_queued);
  EXPECT_EQ(second.thread.load(), reading_thread);
  EXPECT_FALSE(reader.role_cancelled);
  // The pool still has its one thread, idle again.
  TestCall third;
  EXPECT_EQ(invoke(&third), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return third.ran.load(); }));
  EXPECT_EQ(third.thread.load(), reading_thread);
  // A cancel of the holder reaches the role's new thread, which is joined.
  cancel_and_join(&reader.holder);
  EXPECT_TRUE(reader.role_cancelled);
}

// A reading role that, each time a thread takes it, records the thread and
// hands itself on with the next call once the pool's thread is idle, as the
// listener does with each request it reads; with no call left it waits to
// be cancelled.
struct RelayReader {
  dce_pthread_t holder = nullptr;
  std::vector<TestCall *> calls;
  std::atomic<unsigned> taken{0};
  std::atomic<dce_pthread_t> takers[16] = {};
  std::atomic<bool> cancelled{false};
};

void relay_role(pointer_t arg) {
  auto *r = static_cast<RelayReader *>(arg);
  const unsigned turn = r->taken.load();
  r->takers[turn] = dce_pthread_self();
  r->taken = turn + 1;
  if (turn < r->calls.size()) {
    while (rpc__cthread_idle_count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rpc_cthread_role_t role{};
    role.arg = r;
    role.run = relay_role;
    role.holder = &r->holder;
    unsigned32 status;
    if (invoke_offering(role, r->calls[turn], &status)) return;
  }
  r->cancelled = await_cancel();
}

// The thread that ran a call in place of the role it handed on lingers
// after it; the role handed back to it with the next call waits in its
// entry unwoken while the call runs here. A call that runs on without
// waiting for anything must not keep the role from being read for long: its
// thread takes the role on its own, and the role goes on.
TEST_F(Pools, ARoleHandedToALingeringThreadIsTakenWhileTheCallRunsOn) {
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  ASSERT_EQ(status, rpc_s_ok);
  // Calls one at a time, each run by the thread that read it; the last is
  // held (sleeping, not waiting on a condition).
  TestCall calls[10];
  std::atomic<bool> release_last{false};
  TestCall &last = calls[9];
  last.gate = &release_last;
  RelayReader reader;
  for (TestCall &call : calls) reader.calls.push_back(&call);
  ASSERT_EQ(dce_pthread_create(
                &reader.holder, nullptr,
                [](dce_pthread_addr_t arg) -> dce_pthread_addr_t {
                  relay_role(arg);
                  rpc__cthread_run_handed();
                  return nullptr;
                },
                &reader),
            0);
  // The role went back and forth between the reading thread and the
  // pool's, each running the call it read; the thread that ran the one
  // before the held call takes the role up again while that call runs on.
  ASSERT_TRUE(eventually([&] { return reader.taken.load() >= 11; }, 5000));
  EXPECT_TRUE(last.started);
  EXPECT_FALSE(last.ran);
  EXPECT_NE(reader.takers[0].load(), reader.takers[1].load());
  for (unsigned turn = 0; turn < 11; turn++) {
    EXPECT_EQ(reader.takers[turn].load(), reader.takers[turn % 2].load()) << turn;
    if (turn < 10) {
      EXPECT_EQ(calls[turn].thread.load(), reader.takers[turn].load()) << turn;
    }
  }
  EXPECT_EQ(__atomic_load_n(&reader.holder, __ATOMIC_ACQUIRE), reader.takers[10].load());
  // The held call's thread ends it and serves on: a call given to the pool
  // runs, and the pool stops with no wake-up left owed.
  release_last = true;
  ASSERT_TRUE(eventually([&] { return last.ran.load(); }));
  TestCall next;
  EXPECT_EQ(invoke(&next), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return next.ran.load(); }));
  EXPECT_EQ(next.thread.load(), last.thread.load());
  rpc__cthread_stop_all(&status);
  EXPECT_EQ(status, rpc_s_ok);
  cancel_and_join(&reader.holder);
  EXPECT_TRUE(reader.cancelled);
}

}  // namespace
