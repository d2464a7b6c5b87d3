// The packet pool: limits, the free list, reservations and rationing, and
// which waiter a freed packet wakes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/rpc_test.h"

namespace {

rpc_dg_pkt_pool_t &pool = rpc_g_dg_pkt_pool;

class DgPool : public RpcTest {
 protected:
  void TearDown() override {
    for (rpc_dg_recvq_elt_p_t r : rqes) rpc__dg_pkt_free_rqe(r, nullptr);
    rpc__dg_pkt_pool_teardown();
    rpc__dbg_clear_switches();
  }
  // A pool of 2^(level - 1) blocks.
  void small_pool(const char *switches) {
    unsigned32 st;
    rpc__dbg_set_switches(switches, &st);
    rpc__dg_pkt_pool_init();
  }
  void take_rqes(unsigned n) {
    for (unsigned i = 0; i < n; i++) {
      rpc_dg_recvq_elt_p_t r = rpc__dg_pkt_alloc_rqe();
      ASSERT_NE(r, nullptr);
      rqes.push_back(r);
    }
  }
  unsigned32 available() const { return pool.free_count + pool.pkt_count; }
  std::vector<rpc_dg_recvq_elt_p_t> rqes;
};

struct TestCall {
  rpc_dg_call_t c{};
  explicit TestCall(bool server) {
    rpc__dg_call_init(&c);
    c.refcnt = 1;
    if (server) c.c.flags |= RPC_C_CALL_IS_SERVER;
  }
  ~TestCall() {
    RPC_DG_CALL_LOCK(&c);
    rpc__dg_call_free(&c);
  }
};

// Whether a call waits on the pool's list, read under the call's lock (the
// waiter writes it under that lock and leaves the lock while it waits).
bool InPktChain(TestCall *t) {
  RPC_DG_CALL_LOCK(&t->c);
  const bool in = t->c.is_in_pkt_chain != 0;
  RPC_DG_CALL_UNLOCK(&t->c);
  return in;
}

TEST_F(DgPool, StartsWithItsBlocksAndLimits) {
  rpc__dg_pkt_pool_init();
  EXPECT_EQ(pool.max_pkt_count, 100000u);
  EXPECT_EQ(pool.free_count, 32u);
  EXPECT_EQ(pool.pkt_count, 100000u - 32u);
  EXPECT_EQ(pool.reservations, 11u);
  EXPECT_EQ(pool.srv_resv_avail, 5u);
  rpc_dg_recvq_elt_p_t r = rpc__dg_pkt_alloc_rqe();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(r->pkt) % 8, 0u);
  EXPECT_EQ(r->flags, 0u);
  EXPECT_EQ(pool.active_rqes, 1u);
  rpc__dg_pkt_free_rqe(r, nullptr);
  EXPECT_EQ(pool.active_rqes, 0u);
}

TEST_F(DgPool, DebugSwitchBoundsThePool) {
  small_pool("18.5");
  EXPECT_EQ(pool.max_pkt_count, 16u);
  EXPECT_EQ(pool.free_count, 16u);
  EXPECT_EQ(pool.pkt_count, 0u);
  take_rqes(16);
  EXPECT_EQ(rpc__dg_pkt_alloc_rqe(), nullptr);
  EXPECT_EQ(pool.failed_alloc_rqe, 1u);
  // Sixteen blocks are low from the start (at most twice the 11 reserved);
  // from 11 available on the pool rations.
  EXPECT_EQ(rqes[0]->flags, RPC_C_DG_RQE_LOW_ON_PKTS);
  EXPECT_EQ(rqes[4]->flags, RPC_C_DG_RQE_LOW_ON_PKTS);
  EXPECT_EQ(rqes[5]->flags, RPC_C_DG_RQE_RATIONING | RPC_C_DG_RQE_LOW_ON_PKTS);
}

// A batch takes what the pool has, each element marked as a single one
// taken at that point would be, and goes back whole.
TEST_F(DgPool, ABatchTakesWhatThePoolHasAndGoesBackWhole) {
  small_pool("18.5");
  take_rqes(10);
  rpc_dg_recvq_elt_p_t batch[8] = {};
  ASSERT_EQ(rpc__dg_pkt_alloc_rqes(batch, 8), 6u);
  EXPECT_EQ(pool.failed_alloc_rqe, 1u);
  EXPECT_EQ(pool.active_rqes, 16u);
  EXPECT_EQ(batch[6], nullptr);
  // Six blocks were left: below twice the 11 reserved, and rationing from
  // the first on.
  for (unsigned i = 0; i < 6; i++) {
    EXPECT_EQ(batch[i]->flags, RPC_C_DG_RQE_RATIONING | RPC_C_DG_RQE_LOW_ON_PKTS) << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(batch[i]->pkt) % 8, 0u) << i;
    EXPECT_EQ(batch[i]->next, nullptr) << i;
  }
  rpc__dg_pkt_free_rqes(batch, 6);
  EXPECT_EQ(pool.active_rqes, 10u);
  EXPECT_EQ(pool.free_count, 6u);
  rpc__dg_pkt_free_rqes(batch, 0);
  EXPECT_EQ(rpc__dg_pkt_alloc_rqes(batch, 2), 2u);
  EXPECT_EQ(batch[1]->flags, RPC_C_DG_RQE_RATIONING | RPC_C_DG_RQE_LOW_ON_PKTS);
  rpc__dg_pkt_free_rqes(batch, 2);
}

TEST_F(DgPool, FreedBlocksComeBackFirstInFirstOutAndOnlyOnce) {
  small_pool("18.2");
  take_rqes(2);
  rpc_dg_recvq_elt_p_t a = rqes[0], b = rqes[1];
  rqes.clear();
  rpc__dg_pkt_free_rqe(b, nullptr);
  rpc__dg_pkt_free_rqe(a, nullptr);
  rpc__dg_pkt_free_rqe(a, nullptr);  // a second free changes nothing
  EXPECT_EQ(pool.free_count, 2u);
  EXPECT_EQ(pool.active_rqes, 0u);
  take_rqes(2);
  EXPECT_EQ(rqes[0], b);
  EXPECT_EQ(rqes[1], a);
  EXPECT_EQ(rpc__dg_pkt_alloc_rqe(), nullptr);
}

// The blocks a peak made go back once what is in use falls to an eighth of
// the free list (the list keeping 256, and twice what is in use), counted
// as blocks the pool may make again; a swing within that keeps them.
TEST_F(DgPool, BlocksAPeakMadeGoBackOnceWhatIsInUseFalls) {
  rpc__dg_pkt_pool_init();
  take_rqes(4000);
  EXPECT_EQ(pool.free_count, 0u);
  auto give_back = [&](unsigned n) {
    for (unsigned i = 0; i < n; i++) {
      rpc__dg_pkt_free_rqe(rqes.back(), nullptr);
      rqes.pop_back();
    }
  };
  give_back(3000);
  EXPECT_EQ(pool.free_count, 3000u) << "a swing within a factor of eight gave blocks back";
  EXPECT_EQ(available(), 100000u - 1000u);
  // With 100 in use, the list holds between twice that and eight times.
  give_back(900);
  EXPECT_GE(pool.free_count, 200u);
  EXPECT_LT(pool.free_count, 800u);
  EXPECT_EQ(available(), 100000u - 100u);
  give_back(100);
  EXPECT_EQ(pool.free_count, 256u);
  EXPECT_EQ(pool.active_rqes, 0u);
  EXPECT_EQ(available(), 100000u);
  take_rqes(4000);
  EXPECT_EQ(pool.active_rqes, 4000u);
}

// The system is asked for the pages a peak's blocks leave free only once
// the pool's lock is let go: the asking may walk the whole heap, while the
// listener takes that lock for every packet. So whether the blocks come
// back one at a time or in one batch.
TEST_F(DgPool, TheSystemIsAskedForThePagesGivenBackWithThePoolsLockFree) {
  static std::atomic<int> asked, under_lock;
  asked = under_lock = 0;
  struct Restore {
    void (*was)(void) = rpc_g_mem_give_back_pages;
    ~Restore() { rpc_g_mem_give_back_pages = was; }
  } restore;
  rpc_g_mem_give_back_pages = [] {
    asked++;
    bool free = false;
    std::thread other([&] {
      free = RPC_MUTEX_TRY_LOCK(pool.pkt_mutex) == 1;
      if (free) RPC_MUTEX_UNLOCK(pool.pkt_mutex);
    });
    other.join();
    if (!free) under_lock++;
  };
  rpc__dg_pkt_pool_init();
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "in one batch" : "one at a time");
    asked = under_lock = 0;
    take_rqes(4000);
    if (batch) {
      rpc__dg_pkt_free_rqes(rqes.data(), static_cast<unsigned32>(rqes.size()));
    } else {
      for (rpc_dg_recvq_elt_p_t r : rqes) rpc__dg_pkt_free_rqe(r, nullptr);
    }
    rqes.clear();
    EXPECT_EQ(pool.free_count, 256u);
    EXPECT_GT(asked.load(), 0) << "the pool gave its peak's blocks back without asking for the pages";
    EXPECT_EQ(under_lock.load(), 0) << "the system was asked with the pool's lock held";
  }
}

TEST_F(DgPool, OneAboveTheReservationsOnlyServersGetOne) {
  small_pool("18.5");
  take_rqes(4);
  ASSERT_EQ(available(), pool.reservations + 1);
  TestCall client(false), server(true);
  rpc__dg_pkt_make_reservation(&client.c, false);
  EXPECT_FALSE(client.c.has_pkt_reservation);
  rpc__dg_pkt_make_reservation(&server.c, false);
  EXPECT_TRUE(server.c.has_pkt_reservation);
  EXPECT_EQ(pool.srv_resv_avail, 4u);
  EXPECT_EQ(pool.reservations, 11u);
  // With room, a reservation takes two packets; cancelling gives them
  // back and refills the server-only reservations.
  for (rpc_dg_recvq_elt_p_t r : rqes) rpc__dg_pkt_free_rqe(r, nullptr);
  rqes.clear();
  EXPECT_EQ(pool.srv_resv_avail, 5u);  // refilled by the frees
  EXPECT_EQ(pool.reservations, 13u);
  rpc__dg_pkt_make_reservation(&client.c, false);
  EXPECT_TRUE(client.c.has_pkt_reservation);
  EXPECT_EQ(pool.reservations, 15u);
  rpc__dg_pkt_cancel_reservation(&client.c);
  EXPECT_FALSE(client.c.has_pkt_reservation);
  EXPECT_EQ(pool.reservations, 13u);
  // A callback needs no accounting.
  TestCall cbk(false);
  cbk.c.is_cbk = 1;
  rpc__dg_pkt_make_reservation(&cbk.c, false);
  EXPECT_TRUE(cbk.c.has_pkt_reservation);
  EXPECT_EQ(pool.reservations, 13u);
}

TEST_F(DgPool, RationingHoldsBackOnlyCallsWithQueuedData) {
  small_pool("18.5");
  take_rqes(5);
  ASSERT_TRUE(rpc__dg_pkt_is_rationing());
  TestCall x(false), y(false);
  unsigned32 st;
  // An empty queue always gets its first element.
  RPC_DG_CALL_LOCK(&x.c);
  rpc_dg_xmitq_elt_p_t xe = rpc__dg_pkt_alloc_xqe(&x.c, &st);
  RPC_DG_CALL_UNLOCK(&x.c);
  ASSERT_NE(xe, nullptr);
  x.c.xq.head = x.c.xq.tail = xe;
  RPC_DG_CALL_LOCK(&y.c);
  rpc_dg_xmitq_elt_p_t ye = rpc__dg_pkt_alloc_xqe(&y.c, &st);
  RPC_DG_CALL_UNLOCK(&y.c);
  ASSERT_NE(ye, nullptr);
  y.c.xq.head = y.c.xq.tail = ye;

  // Both now wait for a second element.
  std::atomic<rpc_dg_xmitq_elt_p_t> got_x{nullptr}, got_y{nullptr};
  auto waiter = [&](TestCall *t, std::atomic<rpc_dg_xmitq_elt_p_t> *out) {
    RPC_DG_CALL_LOCK(&t->c);
    unsigned32 s;
    rpc_dg_xmitq_elt_p_t e = rpc__dg_pkt_alloc_xqe(&t->c, &s);
    RPC_DG_CALL_UNLOCK(&t->c);
    out->store(e);
  };
  std::thread tx(waiter, &x, &got_x);
  ASSERT_TRUE(eventually([&] { return InPktChain(&x); }));
  std::thread ty(waiter, &y, &got_y);
  ASSERT_TRUE(eventually([&] { return InPktChain(&y); }));
  EXPECT_EQ(pool.blocked_alloc_xqe, 2u);
  EXPECT_EQ(x.c.refcnt, 2);  // the waiter list's reference

  // x's last queued element is acknowledged while the pool rations: x
  // alone is woken.
  RPC_DG_CALL_LOCK(&x.c);
  x.c.xq.head = x.c.xq.tail = nullptr;
  rpc__dg_pkt_free_xqe(xe, &x.c);
  RPC_DG_CALL_UNLOCK(&x.c);
  tx.join();
  EXPECT_NE(got_x.load(), nullptr);
  EXPECT_EQ(x.c.refcnt, 1);
  EXPECT_TRUE(InPktChain(&y));
  EXPECT_EQ(got_y.load(), nullptr);

  // Packets coming back end the rationing: the scanner wakes y.
  for (rpc_dg_recvq_elt_p_t r : rqes) rpc__dg_pkt_free_rqe(r, nullptr);
  rqes.clear();
  ty.join();
  EXPECT_NE(got_y.load(), nullptr);
  EXPECT_FALSE(y.c.is_in_pkt_chain);
  EXPECT_EQ(y.c.refcnt, 1);
  rpc__dg_pkt_free_xqe(got_x.load(), nullptr);
  rpc__dg_pkt_free_xqe(got_y.load(), nullptr);
  rpc__dg_pkt_free_xqe(ye, nullptr);
  y.c.xq.head = y.c.xq.tail = nullptr;
  EXPECT_EQ(pool.active_xqes, 0u);
}

TEST_F(DgPool, AFailedWaitLeavesTheWaiterList) {
  small_pool("18.5");
  take_rqes(5);
  TestCall x(false);
  unsigned32 st;
  RPC_DG_CALL_LOCK(&x.c);
  rpc_dg_xmitq_elt_p_t xe = rpc__dg_pkt_alloc_xqe(&x.c, &st);
  x.c.xq.head = x.c.xq.tail = xe;
  RPC_DG_CALL_UNLOCK(&x.c);
  std::atomic<unsigned32> result{0};
  std::thread t([&] {
    RPC_DG_CALL_LOCK(&x.c);
    unsigned32 s;
    EXPECT_EQ(rpc__dg_pkt_alloc_xqe(&x.c, &s), nullptr);
    result = s;
    RPC_DG_CALL_UNLOCK(&x.c);
  });
  ASSERT_TRUE(eventually([&] { return InPktChain(&x); }));
  RPC_DG_CALL_LOCK(&x.c);
  rpc__dg_call_signal_failure(&x.c, rpc_s_comm_failure);
  RPC_DG_CALL_UNLOCK(&x.c);
  t.join();
  EXPECT_EQ(result.load(), rpc_s_comm_failure);
  EXPECT_FALSE(x.c.is_in_pkt_chain);
  EXPECT_EQ(pool.xqe_waiters_head, nullptr);
  EXPECT_EQ(x.c.refcnt, 1);
  x.c.xq.head = x.c.xq.tail = nullptr;
  rpc__dg_pkt_free_xqe(xe, nullptr);
}

// Two calls wait for a transmit element while the pool rations. Two
// threads, each holding its own call's lock (as the listener holds a call
// whose fack it handles), give back one packet each, which ends the
// rationing: each wakes the other's call, first in the waiter list. Both
// freers return at once and both waiters get their element. Run in a child
// process bound by an alarm, as a deadlock would hang it.
TEST_F(DgPool, TwoFreersEachHoldingItsOwnCallWakeEachOthersWaiter) {
  const int status = bounded_child([this] {
    small_pool("18.5");
    take_rqes(3);
    TestCall p(false), q(false);
    unsigned32 st;
    rpc_dg_xmitq_elt_p_t first[2];
    TestCall *calls[2] = {&p, &q};
    for (int i = 0; i < 2; i++) {
      RPC_DG_CALL_LOCK(&calls[i]->c);
      first[i] = rpc__dg_pkt_alloc_xqe(&calls[i]->c, &st);
      if (!first[i]) _exit(2);
      calls[i]->c.xq.head = calls[i]->c.xq.tail = first[i];
      RPC_DG_CALL_UNLOCK(&calls[i]->c);
    }
    if (!rpc__dg_pkt_is_rationing()) _exit(3);
    std::atomic<rpc_dg_xmitq_elt_p_t> got[2] = {nullptr, nullptr};
    auto waiter = [&](int i) {
      RPC_DG_CALL_LOCK(&calls[i]->c);
      unsigned32 s;
      got[i] = rpc__dg_pkt_alloc_xqe(&calls[i]->c, &s);
      RPC_DG_CALL_UNLOCK(&calls[i]->c);
    };
    std::thread wp(waiter, 0);
    if (!eventually([&] { return InPktChain(&p); })) _exit(4);
    std::thread wq(waiter, 1);
    if (!eventually([&] { return InPktChain(&q); })) _exit(5);

    // Both freers hold their calls before either gives a packet back; q's
    // freer gives first, so that each chooses the other's call.
    std::atomic<int> holding{0}, freed{0};
    auto freer = [&](int i, rpc_dg_recvq_elt_p_t rqe) {
      RPC_DG_CALL_LOCK(&calls[i]->c);
      holding++;
      while (holding.load() < 2) std::this_thread::yield();
      if (i == 0)
        while (freed.load() < 1) std::this_thread::yield();
      rpc__dg_pkt_free_rqe(rqe, &calls[i]->c);
      freed++;
      while (freed.load() < 2) std::this_thread::yield();
      RPC_DG_CALL_UNLOCK(&calls[i]->c);
    };
    std::thread fp(freer, 0, rqes[0]), fq(freer, 1, rqes[1]);
    rqes.erase(rqes.begin(), rqes.begin() + 2);
    fp.join();
    fq.join();
    wp.join();
    wq.join();
    if (!got[0].load() || !got[1].load()) _exit(6);
    for (TestCall *t : calls)
      if (t->c.refcnt != 1 || t->c.is_in_pkt_chain) _exit(7);
    if (pool.xqe_waiters_head) _exit(8);
    for (int i = 0; i < 2; i++) {
      calls[i]->c.xq.head = calls[i]->c.xq.tail = nullptr;
      rpc__dg_pkt_free_xqe(first[i], nullptr);
      rpc__dg_pkt_free_xqe(got[i].load(), nullptr);
    }
  }, 20);
  EXPECT_TRUE(ended_well(status)) << child_end(status);
}

TEST_F(DgPool, AdjustingRaisesTheLimit) {
  rpc__dg_pkt_pool_init();
  unsigned32 st;
  rpc__dg_pkt_adjust_pool(60000, 10000, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(pool.max_pkt_count, 140001u);
  EXPECT_EQ(pool.pkt_count, 140001u - 32u);
  EXPECT_EQ(rpc__dg_pkt_get_max_calls(), 70000u);
}

}  // namespace
