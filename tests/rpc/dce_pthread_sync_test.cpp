// Mutexes and condition variables: Win32 mutex semantics, attribute
// handles, timed waits under the fake clock, lost signals, destroy with a
// waiter, wake-ups held back until the signaller lets the mutex go, and
// cancellation inside a wait.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/winbase.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread_int.h"
#include "rpc/exc_handling.h"
#include "rpc_test.h"
#include "tests/sanitizers.h"

namespace {

class Sync : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    ASSERT_EQ(dce_pthread_mutex_init(&mutex, nullptr), 0);
    ASSERT_EQ(dce_pthread_cond_init(&cond, nullptr), 0);
  }
  void TearDown() override {
    if (cond) {
      EXPECT_EQ(dce_pthread_cond_destroy(&cond), 0);
    }
    if (mutex) {
      EXPECT_EQ(dce_pthread_mutex_destroy(&mutex), 0);
    }
  }
  // Whether another thread finds the mutex free.
  bool free_for_others() {
    int taken = 0;
    std::thread([&] {
      taken = dce_pthread_mutex_trylock(&mutex);
      if (taken == 1) dce_pthread_mutex_unlock(&mutex);
    }).join();
    return taken == 1;
  }
  // How many threads wait on the condition.
  int queued() {
    int n = 0;
    dce_pthread_mutex_lock(&mutex);
    for (DceLink *l = cond->queue.next; l != &cond->queue; l = l->next) n++;
    dce_pthread_mutex_unlock(&mutex);
    return n;
  }
  // A thread waiting on the condition until the deadline, done set when the
  // wait has ended.
  std::thread timed_waiter(const dce_timespec_t &deadline, std::atomic<bool> *done) {
    return std::thread([this, deadline, done] {
      dce_pthread_mutex_lock(&mutex);
      dce_pthread_cond_timedwait(&cond, &mutex, &deadline);
      *done = true;
      dce_pthread_mutex_unlock(&mutex);
    });
  }
  // Whether a wait of another thread on the condition, bounded by a
  // deadline a second off on the fake clock, ends signalled before the clock
  // moves: a wait that blocks shows on the fake clock, which then moves it
  // past its deadline; one that ended at once never does.
  bool wait_ends_at_once() {
    std::atomic<int> result{1};
    dce_timespec_t deadline = in_ms(1000);
    std::thread waiter([&] {
      dce_pthread_mutex_lock(&mutex);
      result = dce_pthread_cond_timedwait(&cond, &mutex, &deadline);
      dce_pthread_mutex_unlock(&mutex);
    });
    while (result.load() == 1 && dce_time_fake_waiters() == 0) std::this_thread::yield();
    const bool blocked = result.load() == 1;
    if (blocked) dce_time_fake_advance(1000);
    waiter.join();
    return !blocked && result.load() == 0;
  }
  dce_timespec_t in_ms(unsigned32 ms) {
    dce_timeb_t now;
    dce_ftime(&now);
    int64_t at = static_cast<int64_t>(now.time) * 1000 + now.millitm + ms;
    return dce_timespec_t{static_cast<unsigned32>(at / 1000), static_cast<signed32>(at % 1000) * 1000000};
  }
  // n threads waiting on the condition once each: *woken counts those
  // whose wait returned; blocks (if asked for) gets each one's thread
  // block, set under the mutex.
  std::vector<std::thread> cond_waiters(int n, std::atomic<int> *woken,
                                        std::vector<dce_pthread_block *> *blocks = nullptr) {
    if (blocks) blocks->assign(n, nullptr);
    std::vector<std::thread> waiters;
    for (int i = 0; i < n; i++) {
      dce_pthread_block **block = blocks ? &(*blocks)[i] : nullptr;
      waiters.emplace_back([this, block, woken] {
        dce_pthread_mutex_lock(&mutex);
        if (block) *block = dce_pthread_self();
        dce_pthread_cond_wait(&cond, &mutex);
        ++*woken;
        dce_pthread_mutex_unlock(&mutex);
      });
    }
    return waiters;
  }
  // A thread's block flags, read under the block's lock.
  static unsigned32 flags_of(dce_pthread_block *b) {
    dce_thd_lock(b);
    unsigned32 f = b->flags;
    dce_thd_unlock(b);
    return f;
  }
  dce_pthread_mutex_t mutex = nullptr;
  dce_pthread_cond_t cond = nullptr;
};

TEST_F(Sync, OwnerRelocksAndMustUnlockAsOften) {
  ASSERT_EQ(dce_pthread_mutex_lock(&mutex), 0);
  EXPECT_EQ(dce_pthread_mutex_trylock(&mutex), 1);
  EXPECT_FALSE(free_for_others());
  ASSERT_EQ(dce_pthread_mutex_unlock(&mutex), 0);
  EXPECT_FALSE(free_for_others());
  ASSERT_EQ(dce_pthread_mutex_unlock(&mutex), 0);
  EXPECT_TRUE(free_for_others());
}

TEST_F(Sync, UnlockByANonOwnerDoesNothing) {
  ASSERT_EQ(dce_pthread_mutex_lock(&mutex), 0);
  std::thread([&] { EXPECT_EQ(dce_pthread_mutex_unlock(&mutex), 0); }).join();
  EXPECT_FALSE(free_for_others());
  dce_pthread_mutex_unlock(&mutex);
}

// Under the thread sanitizer the mutexes are its to see: two of them taken
// in both orders are reported as a lock-order inversion, with both stacks,
// while taking again one the thread holds, or trying one against the order,
// is no breach. Each case runs in a child process, which the report ends.
struct OrderCase {
  const char *name;
  void (*take)(dce_pthread_mutex_t *a, dce_pthread_mutex_t *b);
  bool reported;
};

void take_pair(dce_pthread_mutex_t *first, dce_pthread_mutex_t *second, bool try_second) {
  dce_pthread_mutex_lock(first);
  if (try_second) {
    if (dce_pthread_mutex_trylock(second) == 1) dce_pthread_mutex_unlock(second);
  } else {
    dce_pthread_mutex_lock(second);
    dce_pthread_mutex_unlock(second);
  }
  dce_pthread_mutex_unlock(first);
}

const OrderCase kOrderCases[] = {
    {"both orders", [](dce_pthread_mutex_t *a, dce_pthread_mutex_t *b) {
       take_pair(a, b, false);
       take_pair(b, a, false);
     }, true},
    {"the second only tried against the order", [](dce_pthread_mutex_t *a, dce_pthread_mutex_t *b) {
       take_pair(a, b, false);
       take_pair(b, a, true);
     }, false},
    {"the first taken again under the second", [](dce_pthread_mutex_t *a, dce_pthread_mutex_t *b) {
       dce_pthread_mutex_lock(a);
       dce_pthread_mutex_lock(b);
       dce_pthread_mutex_lock(a);
       dce_pthread_mutex_unlock(a);
       dce_pthread_mutex_unlock(b);
       dce_pthread_mutex_unlock(a);
     }, false},
};

TEST(SyncOrder, TheThreadSanitizerSeesEveryMutexAndReportsOnlyAnInversion) {
#if !defined(PONTAL_TEST_TSAN)
  GTEST_SKIP() << "only the thread sanitizer's build sees the lock order";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const OrderCase &c : kOrderCases) {
    SCOPED_TRACE(c.name);
    auto run = [&] {
      dce_pthread_init();
      dce_pthread_mutex_t a = nullptr, b = nullptr;
      if (dce_pthread_mutex_init(&a, nullptr) != 0 || dce_pthread_mutex_init(&b, nullptr) != 0) _exit(2);
      c.take(&a, &b);
      dce_pthread_mutex_destroy(&a);
      dce_pthread_mutex_destroy(&b);
      // The sanitizer turns the status of a process it reported in into 66.
      exit(0);
    };
    if (c.reported)
      EXPECT_EXIT(run(), testing::ExitedWithCode(66), "lock-order-inversion");
    else
      EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
  }
#endif
}

// Threads that find the mutex held spin for a while, then sleep until it is
// let go: each holder is alone inside (some holding it twice over), no
// sleeper is left asleep, and what each holder wrote is what the next one
// reads. Some holders keep the mutex long enough that the others stop
// spinning and sleep.
TEST_F(Sync, AContendedMutexHasOneHolderAtATimeAndWakesItsSleepers) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 400;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  long counter = 0;  // guarded by the mutex alone
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; i++) {
        dce_pthread_mutex_lock(&mutex);
        bool twice = (i + t) % 3 == 0;
        if (twice) {
          EXPECT_EQ(dce_pthread_mutex_trylock(&mutex), 1);
        }
        if (inside.fetch_add(1) != 0) overlaps++;
        long seen = counter;
        if (i % 50 == t) std::this_thread::sleep_for(std::chrono::microseconds(300));
        counter = seen + 1;
        inside.fetch_sub(1);
        if (twice) dce_pthread_mutex_unlock(&mutex);
        dce_pthread_mutex_unlock(&mutex);
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
  EXPECT_TRUE(free_for_others());
}

TEST_F(Sync, AttributeDeletesAndDestroyedObjects) {
  dce_pthread_mutexattr_t mattr;
  dce_pthread_condattr_t cattr;
  ASSERT_EQ(dce_pthread_mutexattr_create(&mattr), 0);
  ASSERT_EQ(dce_pthread_condattr_create(&cattr), 0);
  ASSERT_EQ(dce_pthread_mutexattr_delete(&mattr), 0);
  EXPECT_NE(mattr, nullptr);  // the mutex attribute handle stays
  ASSERT_EQ(dce_pthread_condattr_delete(&cattr), 0);
  EXPECT_EQ(cattr, nullptr);  // the condition attribute handle is cleared
  EXPECT_EQ(dce_pthread_mutexattr_delete(&mattr), -1);
  dce_pthread_mutex_t other;
  EXPECT_EQ(dce_pthread_mutex_init(&other, mattr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(DCE_EINVAL));

  ASSERT_EQ(dce_pthread_mutex_destroy(&mutex), 0);
  EXPECT_EQ(mutex, nullptr);
  EXPECT_EQ(dce_pthread_mutex_lock(&mutex), -1);
  ASSERT_EQ(dce_pthread_cond_destroy(&cond), 0);
  EXPECT_EQ(cond, nullptr);
  EXPECT_EQ(dce_pthread_cond_signal(&cond), -1);
}

TEST_F(Sync, NullObjectsAreRefusedAndRaisingFormsRaiseBadParam) {
  const int results[] = {dce_pthread_mutexattr_create(nullptr), dce_pthread_mutexattr_delete(nullptr),
                         dce_pthread_mutex_init(nullptr, nullptr), dce_pthread_mutex_lock(nullptr),
                         dce_pthread_mutex_trylock(nullptr),     dce_pthread_mutex_unlock(nullptr),
                         dce_pthread_mutex_destroy(nullptr),     dce_pthread_condattr_create(nullptr),
                         dce_pthread_cond_init(nullptr, nullptr), dce_pthread_cond_destroy(nullptr),
                         dce_pthread_cond_wait(&cond, nullptr),  dce_pthread_cond_timedwait(&cond, &mutex, nullptr),
                         dce_pthread_cond_broadcast(nullptr)};
  for (int r : results) {
    EXPECT_EQ(r, -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(DCE_EINVAL));
  }
  volatile unsigned32 raised = 0;
  TRY
    dce_pthread_mutex_lock_exc(nullptr);
  CATCH_ALL
    raised = THIS_CATCH->value.status;
  ENDTRY
  EXPECT_EQ(raised, exc_s_badparam);
}

TEST_F(Sync, TimedWaitEndsWhenTheFakeClockPassesTheDeadlineWithTheMutexHeld) {
  if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
  dce_time_use_fake(kFakeStart, 0);
  std::atomic<int> result{1};
  std::atomic<DWORD> error{0};
  std::atomic<bool> held_after{false};
  std::atomic<bool> release{false};
  dce_timespec_t deadline = in_ms(2500);
  std::thread waiter([&] {
    dce_pthread_mutex_lock(&mutex);
    result = dce_pthread_cond_timedwait(&cond, &mutex, &deadline);
    error = GetLastError();
    held_after = true;
    while (!release) std::this_thread::yield();
    dce_pthread_mutex_unlock(&mutex);
  });
  ASSERT_TRUE(eventually([] { return dce_time_fake_waiters() == 1; }));
  dce_time_fake_advance(2499);
  EXPECT_EQ(dce_time_fake_waiters(), 1u);
  EXPECT_EQ(result.load(), 1);
  dce_time_fake_advance(1);
  ASSERT_TRUE(eventually([&] { return held_after.load(); }));
  EXPECT_EQ(result.load(), -1);
  EXPECT_EQ(error.load(), static_cast<DWORD>(DCE_EAGAIN));
  EXPECT_FALSE(free_for_others());
  release = true;
  waiter.join();
}

// The fake clock set back while a wait is under way, as a system clock can
// be: the wait keeps the time it had left (a wait on the real clock measures
// from when it began), whether set back by a second or by years.
TEST_F(Sync, ATimedWaitKeepsTheTimeItHadLeftWhenTheFakeClockIsSetBack) {
  if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
  for (unsigned32 back_s : {1u, 3u * 365 * 86400}) {
    SCOPED_TRACE(back_s);
    dce_time_use_fake(kFakeStart, 0);
    std::atomic<bool> done{false};
    std::thread waiter = timed_waiter(in_ms(2500), &done);
    ASSERT_TRUE(eventually([] { return dce_time_fake_waiters() == 1; }));
    dce_time_fake_advance(1000);
    dce_time_fake_set(kFakeStart + 1 - back_s, 0);
    dce_time_fake_advance(1499);
    EXPECT_EQ(dce_time_fake_waiters(), 1u);
    EXPECT_FALSE(done);
    dce_time_fake_advance(1);
    const bool ended = eventually([&] { return done.load(); });
    if (!ended) dce_time_fake_set(kFakeStart + 3600, 0);  // lets the waiter go
    waiter.join();
    EXPECT_TRUE(ended);
  }
}

// The deadline of a timed wait is a point in time: the fake clock moving on
// while the waiter starts its wait must not carry the deadline along.
TEST_F(Sync, ADeadlineStaysPutWhenTheFakeClockMovesAsTheWaitStarts) {
  dce_time_use_fake(kFakeStart, 0);
  for (int round = 0; round < 300; round++) {
    const dce_timespec_t deadline = in_ms(1000);
    std::atomic<bool> starting{false};
    std::atomic<bool> done{false};
    std::thread waiter([&] {
      dce_pthread_mutex_lock(&mutex);
      starting = true;
      dce_pthread_cond_timedwait(&cond, &mutex, &deadline);
      done = true;
      dce_pthread_mutex_unlock(&mutex);
    });
    while (!starting) std::this_thread::yield();
    for (int ms = 0; ms < 1000; ms++) dce_time_fake_advance(1);
    const bool ended = eventually([&] { return done.load(); });
    if (!ended) dce_time_fake_advance(3600 * 1000);  // lets the waiter go
    waiter.join();
    ASSERT_TRUE(ended) << "round " << round;
  }
}

TEST_F(Sync, DeadlineLaterInTheCurrentSecondIsWaitedFor) {
  if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
  dce_time_use_fake(kFakeStart, 200);
  std::atomic<bool> done{false};
  std::thread waiter = timed_waiter({kFakeStart, 700000000}, &done);
  ASSERT_TRUE(eventually([] { return dce_time_fake_waiters() == 1; }));
  dce_time_fake_advance(499);
  EXPECT_FALSE(done);
  dce_time_fake_advance(1);
  waiter.join();
  EXPECT_TRUE(done);
}

TEST_F(Sync, SignalWithoutWaitersIsLost) {
  if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
  dce_time_use_fake(kFakeStart, 0);
  ASSERT_EQ(dce_pthread_cond_signal(&cond), 0);
  EXPECT_FALSE(wait_ends_at_once());
}

// A kept signal that finds nobody waiting ends the next wait at once, and
// that wait only; one forgotten, or one that found its waiter, ends none
// later.
TEST_F(Sync, AKeptSignalEndsTheNextWaitOnlyAndCanBeForgotten) {
  if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
  dce_time_use_fake(kFakeStart, 0);
  ASSERT_EQ(dce_pthread_cond_signal_kept_np(&cond), 0);
  EXPECT_TRUE(wait_ends_at_once());
  EXPECT_FALSE(wait_ends_at_once()) << "the kept signal ended a second wait";
  ASSERT_EQ(dce_pthread_cond_signal_kept_np(&cond), 0);
  ASSERT_EQ(dce_pthread_cond_forget_kept_np(&cond), 0);
  EXPECT_FALSE(wait_ends_at_once()) << "a forgotten signal ended a wait";

  // A waiter found is woken, and nothing is kept.
  std::atomic<int> woken{1};
  std::thread waiter([&] {
    dce_pthread_mutex_lock(&mutex);
    woken = dce_pthread_cond_wait(&cond, &mutex);
    dce_pthread_mutex_unlock(&mutex);
  });
  ASSERT_TRUE(eventually([&] { return cond->queued.load() == 1; }));
  ASSERT_EQ(dce_pthread_cond_signal_kept_np(&cond), 0);
  waiter.join();
  EXPECT_EQ(woken.load(), 0);
  EXPECT_FALSE(wait_ends_at_once()) << "a signal that found its waiter was kept too";
}

// A waiter that has left the queue, by a time-out or by a signal, is
// counted out once: a signal meant for the waiter queued behind it still
// finds that one (a signal that finds nobody queued is not given at all).
class SyncLeftWaiter : public Sync, public ::testing::WithParamInterface<bool> {};

TEST_P(SyncLeftWaiter, TheWaiterBehindItIsStillSignalled) {
  const bool first_times_out = GetParam();
  dce_time_use_fake(kFakeStart, 0);
  std::atomic<int> first_result{1};
  std::atomic<int> second_result{1};
  std::atomic<bool> second_done{false};
  dce_timespec_t first_deadline = in_ms(100);
  dce_timespec_t second_deadline = in_ms(10000);
  std::thread first([&] {
    dce_pthread_mutex_lock(&mutex);
    first_result = dce_pthread_cond_timedwait(&cond, &mutex, &first_deadline);
    dce_pthread_mutex_unlock(&mutex);
  });
  ASSERT_TRUE(eventually([&] { return queued() == 1; }));
  std::thread second([&] {
    dce_pthread_mutex_lock(&mutex);
    second_result = dce_pthread_cond_timedwait(&cond, &mutex, &second_deadline);
    second_done = true;
    dce_pthread_mutex_unlock(&mutex);
  });
  ASSERT_TRUE(eventually([&] { return queued() == 2; }));
  if (first_times_out) {
    dce_time_fake_advance(100);
  } else {
    dce_pthread_mutex_lock(&mutex);
    dce_pthread_cond_signal(&cond);
    dce_pthread_mutex_unlock(&mutex);
  }
  first.join();
  EXPECT_EQ(first_result.load(), first_times_out ? -1 : 0);
  EXPECT_EQ(queued(), 1);
  dce_pthread_mutex_lock(&mutex);
  dce_pthread_cond_signal(&cond);
  dce_pthread_mutex_unlock(&mutex);
  bool woken = eventually([&] { return second_done.load(); }, 5000);
  // A signal that went nowhere: the deadline ends the wait instead.
  if (!woken) dce_time_fake_advance(10000);
  second.join();
  EXPECT_TRUE(woken);
  EXPECT_EQ(second_result.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sync, SyncLeftWaiter, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? std::string("TimedOut") : std::string("Signalled");
                         });

TEST_F(Sync, DestroyWithAWaiterFailsWithEbusyAndLeavesTheConditionUsable) {
  std::atomic<int> result{1};
  dce_pthread_block *waiter_block = nullptr;
  std::thread waiter([&] {
    dce_pthread_mutex_lock(&mutex);
    waiter_block = dce_pthread_self();
    result = dce_pthread_cond_wait(&cond, &mutex);
    dce_pthread_mutex_unlock(&mutex);
  });
  ASSERT_TRUE(eventually([&] {
    dce_pthread_mutex_lock(&mutex);
    bool queued = cond->queue.next != &cond->queue;
    dce_pthread_mutex_unlock(&mutex);
    return queued;
  }));
  EXPECT_EQ(dce_pthread_cond_destroy(&cond), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(DCE_EBUSY));
  volatile unsigned32 raised = 0;
  TRY
    dce_pthread_cond_destroy_exc(&cond);
  CATCH_ALL
    raised = THIS_CATCH->value.status;
  ENDTRY
  EXPECT_EQ(raised, exc_s_in_use);
  dce_pthread_mutex_lock(&mutex);
  EXPECT_EQ(dce_pthread_cond_signal(&cond), 0);
  dce_pthread_mutex_unlock(&mutex);
  waiter.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(waiter_block->flags & kThdWaiting, 0u);
  EXPECT_EQ(dce_pthread_cond_destroy(&cond), 0);
}

TEST_F(Sync, BroadcastWakesEveryWaiterAndSignalTheFirst) {
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters = cond_waiters(3, &woken);
  ASSERT_TRUE(eventually([&] { return queued() == 3; }));
  dce_pthread_mutex_lock(&mutex);
  dce_pthread_cond_signal(&cond);
  dce_pthread_mutex_unlock(&mutex);
  ASSERT_TRUE(eventually([&] { return woken == 1; }));
  EXPECT_EQ(queued(), 2);
  dce_pthread_mutex_lock(&mutex);
  dce_pthread_cond_broadcast(&cond);
  dce_pthread_mutex_unlock(&mutex);
  for (auto &w : waiters) w.join();
  EXPECT_EQ(woken.load(), 3);
}

// A broadcast wakes every waiter of a queue longer than the batch of
// wake-ups it gives once the condition's lock is let go.
TEST_F(Sync, BroadcastWakesEveryWaiterOfALongQueue) {
  constexpr int kWaiters = 20;
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters = cond_waiters(kWaiters, &woken);
  ASSERT_TRUE(eventually([&] { return queued() == kWaiters; }));
  ASSERT_EQ(dce_pthread_cond_broadcast(&cond), 0);
  for (auto &w : waiters) w.join();
  EXPECT_EQ(woken.load(), kWaiters);
  EXPECT_EQ(queued(), 0);
}

// Two threads hand a turn back and forth through one condition, each
// signal racing the other thread's way into its wait: no wake-up is lost
// (a lost one would leave a wait to its deadline), whether the signal is
// given holding the mutex (held back until it is let go) or after.
TEST_F(Sync, ATurnHandedBackAndForthNeverWaitsForItsDeadline) {
  constexpr int kRounds = 5000;
  for (bool under_mutex : {false, true}) {
    SCOPED_TRACE(under_mutex ? "signalled holding the mutex" : "signalled after letting it go");
    int turn = 0;
    std::atomic<int> timed_out{0};
    // A wait that reaches its deadline ends both players' rounds.
    auto player = [&](int me) {
      for (int round = 0; round < kRounds && !timed_out; round++) {
        dce_pthread_mutex_lock(&mutex);
        while (turn != me && !timed_out) {
          dce_timespec_t deadline = in_ms(2000);
          if (dce_pthread_cond_timedwait(&cond, &mutex, &deadline) != 0) timed_out++;
        }
        turn = 1 - me;
        if (under_mutex) dce_pthread_cond_signal(&cond);
        dce_pthread_mutex_unlock(&mutex);
        if (!under_mutex) dce_pthread_cond_signal(&cond);
      }
    };
    std::thread other(player, 1);
    player(0);
    other.join();
    EXPECT_EQ(timed_out.load(), 0);
  }
}

// Waiters signalled while the signaller holds their mutex are woken as it
// lets the mutex go (the last of a nested hold), not before: four are held
// back with the mutex, any further are woken at once, and all return.
TEST_F(Sync, WaitersSignalledUnderTheirMutexAreWokenAsItIsLetGo) {
  constexpr int kWaiters = 6;
  std::atomic<int> woken{0};
  std::vector<dce_pthread_block *> blocks;
  std::vector<std::thread> waiters = cond_waiters(kWaiters, &woken, &blocks);
  ASSERT_TRUE(eventually([&] { return queued() == kWaiters; }));
  auto held_back = [&] {
    int n = 0;
    for (dce_pthread_block *b : blocks) n += (flags_of(b) & kThdWakeDeferred) != 0;
    return n;
  };
  dce_pthread_mutex_lock(&mutex);
  dce_pthread_mutex_lock(&mutex);
  ASSERT_EQ(dce_pthread_cond_broadcast(&cond), 0);
  EXPECT_EQ(mutex->to_wake_count, 4u);
  EXPECT_EQ(held_back(), 4);
  dce_pthread_mutex_unlock(&mutex);
  EXPECT_EQ(held_back(), 4);
  EXPECT_EQ(woken.load(), 0);
  dce_pthread_mutex_unlock(&mutex);
  for (auto &w : waiters) w.join();
  EXPECT_EQ(woken.load(), kWaiters);
  EXPECT_EQ(held_back(), 0);
  EXPECT_EQ(mutex->to_wake_count, 0u);
}

// A thread holding its wake-ups back wakes nobody until it releases them,
// then everyone it owes one (an odd count, so both the paired and the
// single wake-up are made).
TEST_F(Sync, HeldWakeUpsAreMadeOnlyWhenReleased) {
  constexpr int kWaiters = 3;
  std::atomic<int> woken{0};
  std::vector<dce_pthread_block *> blocks;
  std::vector<std::thread> waiters = cond_waiters(kWaiters, &woken, &blocks);
  ASSERT_TRUE(eventually([&] { return queued() == kWaiters; }));
  ASSERT_TRUE(eventually([&] {
    for (dce_pthread_block *b : blocks)
      if (!b->wake.sleeping.load()) return false;
    return true;
  }));
  // Asleep in the kernel by now, not just about to be.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  dce_pthread_hold_wakes_np();
  dce_pthread_mutex_lock(&mutex);
  EXPECT_EQ(dce_pthread_cond_broadcast(&cond), 0);
  dce_pthread_mutex_unlock(&mutex);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(woken.load(), 0);
  dce_pthread_release_wakes_np();
  for (auto &w : waiters) w.join();
  EXPECT_EQ(woken.load(), kWaiters);
}

// A thread holding a wake-up back that must wait for a mutex makes the
// wake-up first: the mutex's holder may be waiting for the very thread it
// is owed to.
TEST_F(Sync, AThreadHoldingWakeUpsMakesThemBeforeItWaitsForAMutex) {
  dce_pthread_mutex_t outer = nullptr;
  ASSERT_EQ(dce_pthread_mutex_init(&outer, nullptr), 0);
  std::atomic<dce_pthread_block *> block{nullptr};
  std::thread waiter([&] {
    dce_pthread_mutex_lock(&outer);
    dce_pthread_mutex_lock(&mutex);
    block = dce_pthread_self();
    dce_pthread_cond_wait(&cond, &mutex);
    dce_pthread_mutex_unlock(&mutex);
    dce_pthread_mutex_unlock(&outer);
  });
  ASSERT_TRUE(eventually([&] { return block && block.load()->wake.sleeping.load(); }));
  std::atomic<bool> done{false};
  std::thread([&] {
    dce_pthread_hold_wakes_np();
    dce_pthread_mutex_lock(&mutex);
    dce_pthread_cond_signal(&cond);
    dce_pthread_mutex_unlock(&mutex);
    dce_pthread_mutex_lock(&outer);
    dce_pthread_mutex_unlock(&outer);
    dce_pthread_release_wakes_np();
    done = true;
  }).detach();
  if (!eventually([&] { return done.load(); })) {
    waiter.detach();  // both stuck for good
    FAIL() << "the held wake-up was never made";
  }
  waiter.join();
  EXPECT_EQ(dce_pthread_mutex_destroy(&outer), 0);
}

// A timed wait signalled under its mutex whose deadline passes before the
// mutex is let go still reports the signal, and the wake-up held back for it
// does not end the thread's next wait early.
TEST_F(Sync, AWakeUpHeldBackCountsWhenTheDeadlinePassesAndIsNotDeliveredLater) {
  if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
  dce_time_use_fake(kFakeStart, 0);
  std::atomic<int> first{1};
  std::atomic<int> second{1};
  std::atomic<dce_pthread_block *> block{nullptr};
  std::thread waiter([&] {
    dce_pthread_mutex_lock(&mutex);
    block = dce_pthread_self();
    dce_timespec_t deadline = in_ms(1000);
    first = dce_pthread_cond_timedwait(&cond, &mutex, &deadline);
    deadline = in_ms(1000);
    second = dce_pthread_cond_timedwait(&cond, &mutex, &deadline);
    dce_pthread_mutex_unlock(&mutex);
  });
  ASSERT_TRUE(eventually([] { return dce_time_fake_waiters() == 1; }));
  dce_pthread_mutex_lock(&mutex);
  dce_pthread_cond_signal(&cond);
  EXPECT_NE(flags_of(block) & kThdWakeDeferred, 0u);
  dce_time_fake_advance(1000);
  // The waiter leaves its wait on the time-out and blocks on the mutex.
  ASSERT_TRUE(eventually([&] { return (flags_of(block) & kThdWaiting) == 0; }));
  EXPECT_EQ(flags_of(block) & kThdWakeDeferred, 0u);
  dce_pthread_mutex_unlock(&mutex);
  ASSERT_TRUE(eventually([] { return dce_time_fake_waiters() == 1; }));
  EXPECT_EQ(first.load(), 0);
  EXPECT_EQ(second.load(), 1);
  dce_time_fake_advance(1000);
  waiter.join();
  EXPECT_EQ(second.load(), -1);
}

struct CancelCase {
  dce_pthread_mutex_t *mutex;
  dce_pthread_cond_t *cond;
  std::atomic<bool> cancel_first{false};
  std::atomic<bool> posted{false};
  std::atomic<bool> in_wait{false};
  std::atomic<bool> caught{false};
  std::atomic<bool> held{false};
};

// Waits on the condition inside a TRY; reports whether the cancel came out
// of the wait with the mutex held.
dce_pthread_addr_t wait_for_cancel(dce_pthread_addr_t arg) {
  auto *c = static_cast<CancelCase *>(arg);
  if (c->cancel_first) {
    while (!c->posted) std::this_thread::yield();
  }
  dce_pthread_mutex_lock(c->mutex);
  TRY
    c->in_wait = true;
    dce_pthread_cond_wait(c->cond, c->mutex);
  CATCH(exc_e_cancel)
    c->caught = true;
    // Held by this thread: a relock succeeds at once (re-entrant) and the
    // lock count then needs two unlocks.
    c->held = dce_pthread_mutex_trylock(c->mutex) == 1;
    dce_pthread_mutex_unlock(c->mutex);
  ENDTRY
  dce_pthread_mutex_unlock(c->mutex);
  return nullptr;
}

TEST_F(Sync, CancelInAWaitRaisesWithTheMutexHeld) {
  CancelCase c{&mutex, &cond};
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, wait_for_cancel, &c), 0);
  ASSERT_TRUE(eventually([&] {
    dce_pthread_mutex_lock(&mutex);
    bool waiting = (t->flags & kThdWaiting) != 0;
    dce_pthread_mutex_unlock(&mutex);
    return waiting;
  }));
  ASSERT_EQ(dce_pthread_cancel(t), 0);
  ASSERT_EQ(dce_pthread_join(t, nullptr), 0);
  EXPECT_TRUE(c.caught);
  EXPECT_TRUE(c.held);
  EXPECT_TRUE(free_for_others());
}

TEST_F(Sync, CancelPostedJustBeforeAWaitIsNotLost) {
  CancelCase c{&mutex, &cond};
  c.cancel_first = true;
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, wait_for_cancel, &c), 0);
  ASSERT_EQ(dce_pthread_cancel(t), 0);
  c.posted = true;
  ASSERT_EQ(dce_pthread_join(t, nullptr), 0);
  EXPECT_TRUE(c.in_wait);
  EXPECT_TRUE(c.caught);
  EXPECT_TRUE(c.held);
}

}  // namespace
