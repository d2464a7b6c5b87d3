// Threads of the threads layer: creation defaults, attributes, exit
// statuses, join and detach, cancellation, keys, once, priorities, and the
// refusals of null objects.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/winbase.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread_int.h"
#include "rpc/exc_handling.h"
#include "rpc_test.h"

namespace {

// How far a test's thread got, and whether the test has posted its cancel.
std::atomic<int> step{0};
std::atomic<bool> cancel_posted{false};

// Each test starts with its thread's steps at zero and no cancel posted,
// and leaves the tests after it the real clock.
class Threads : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    step = 0;
    cancel_posted = false;
  }
  void TearDown() override { dce_time_use_real(); }
};

dce_pthread_addr_t return_seven(dce_pthread_addr_t) { return reinterpret_cast<dce_pthread_addr_t>(7); }

dce_pthread_addr_t delay_forever(dce_pthread_addr_t) {
  dce_timespec_t interval = {1000000, 0};
  step = 1;
  dce_pthread_delay_np(&interval);
  step = 2;  // never reached: the cancel raises out of the delay
  return nullptr;
}

TEST_F(Threads, CreateWithNullAttributeUsesStack32768AndPriority8) {
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, return_seven, nullptr), 0);
  EXPECT_EQ(dce_pthread_getprio(t), 8);
  EXPECT_EQ(dce_pthread_attr_getstacksize(t->attr), 32768);
  EXPECT_EQ(dce_pthread_attr_getprio(t->attr), 8);
  EXPECT_EQ(dce_pthread_join(t, nullptr), 0);
}

TEST_F(Threads, DeletedAttributeIsRefusedWithEinvalAndAMessage) {
  dce_pthread_attr_t attr;
  ASSERT_EQ(dce_pthread_attr_create(&attr), 0);
  ASSERT_EQ(dce_pthread_attr_delete(&attr), 0);
  EXPECT_NE(attr, nullptr);  // the record stays
  EXPECT_EQ(dce_pthread_attr_delete(&attr), -1);
  testing::internal::CaptureStdout();
  dce_pthread_t t = nullptr;
  EXPECT_EQ(dce_pthread_create(&t, attr, return_seven, nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "pthread_create: invalid attributes\n");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(DCE_EINVAL));
}

TEST_F(Threads, StackSizesRoundUpTo4096AndStopAtTheLimit) {
  dce_pthread_attr_t attr;
  ASSERT_EQ(dce_pthread_attr_create(&attr), 0);
  struct Case {
    long size;
    long result;
  };
  const Case cases[] = {{1, 4096}, {4096, 4096}, {4097, 8192}, {64000, 65536},
                        {2147463168L, 2147463168L}, {2147463169L, -1}, {-1, -1}};
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_EQ(dce_pthread_attr_setstacksize(&attr, c.size), c.result) << c.size;
    if (c.result < 0) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(DCE_EINVAL));
    }
  }
  EXPECT_EQ(dce_pthread_attr_getstacksize(attr), 2147463168L);
}

dce_pthread_addr_t report_stack_size(dce_pthread_addr_t) {
  pthread_attr_t attr;
  size_t size = 0;
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  return reinterpret_cast<dce_pthread_addr_t>(size / 4096);
}

TEST_F(Threads, RealStackNeverGoesBelowTheFloor) {
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, report_stack_size, nullptr), 0);
  unsigned32 pages = 0;
  ASSERT_EQ(dce_pthread_join(t, &pages), 0);
  EXPECT_GE(pages * 4096u, 1024u * 1024u);
}

TEST_F(Threads, ExitStatusIsTheStartRoutinesResultOrAllOnesWhenCancelled) {
  dce_pthread_t t;
  unsigned32 status = 0;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, return_seven, nullptr), 0);
  ASSERT_EQ(dce_pthread_join(t, &status), 0);
  EXPECT_EQ(status, 7u);

  if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
  dce_time_use_fake(kFakeStart, 0);  // the delay never ends by itself
  ASSERT_EQ(dce_pthread_create(&t, nullptr, delay_forever, nullptr), 0);
  ASSERT_TRUE(eventually([&] { return dce_time_fake_waiters() == 1; }));
  ASSERT_EQ(dce_pthread_cancel(t), 0);
  ASSERT_EQ(dce_pthread_join(t, &status), 0);
  EXPECT_EQ(status, 0xFFFFFFFFu);
  EXPECT_EQ(step.load(), 1);
}

TEST_F(Threads, JoinOnItselfFailsAndAJoinLeavesTheJoinerNotWaiting) {
  dce_pthread_t self = dce_pthread_self();
  EXPECT_EQ(dce_pthread_join(self, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(DCE_EDEADLK));
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, return_seven, nullptr), 0);
  ASSERT_EQ(dce_pthread_join(t, nullptr), 0);
  EXPECT_EQ(self->flags & kThdWaiting, 0u);
  EXPECT_NE(self->flags & kThdInUse, 0u);
  EXPECT_NE(t->flags & kThdEnded, 0u);
  // Joining does not detach: the block is recycled only after the detach,
  // and the next thread takes the most recently freed block.
  EXPECT_EQ(t->flags & kThdOnFreeList, 0u);
  dce_pthread_t joined = t;
  ASSERT_EQ(dce_pthread_detach(&t), 0);
  EXPECT_EQ(t, nullptr);
  EXPECT_NE(joined->flags & kThdOnFreeList, 0u);
  dce_pthread_t next;
  ASSERT_EQ(dce_pthread_create(&next, nullptr, return_seven, nullptr), 0);
  EXPECT_EQ(next, joined);
  EXPECT_EQ(dce_pthread_join(next, nullptr), 0);
}

TEST_F(Threads, DetachedThreadsCannotBeJoinedOrDetachedAgain) {
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, return_seven, nullptr), 0);
  dce_pthread_t copy = t;
  ASSERT_EQ(dce_pthread_detach(&t), 0);
  EXPECT_EQ(dce_pthread_join(copy, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(DCE_ESRCH));
  EXPECT_EQ(dce_pthread_detach(&copy), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(DCE_ESRCH));
}

dce_pthread_addr_t hold_cancel(dce_pthread_addr_t) {
  dce_pthread_setcancel(DCE_CANCEL_OFF);
  step = 1;
  while (!cancel_posted) std::this_thread::yield();
  // Cancelability off: neither a test nor a delay acts on the cancel.
  dce_pthread_testcancel();
  dce_timespec_t none = {0, 0};
  dce_pthread_delay_np(&none);
  step = 2;
  dce_pthread_setcancel(DCE_CANCEL_ON);
  step = 3;
  dce_pthread_testcancel();
  step = 4;
  return nullptr;
}

TEST_F(Threads, CancelWithCancelabilityOffIsHeldUntilTheNextCancellationPoint) {
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, hold_cancel, nullptr), 0);
  ASSERT_TRUE(eventually([] { return step == 1; }));
  ASSERT_EQ(dce_pthread_cancel(t), 0);
  EXPECT_EQ(t->cancel_pending, 1u);
  cancel_posted = true;
  unsigned32 status = 0;
  ASSERT_EQ(dce_pthread_join(t, &status), 0);
  EXPECT_EQ(step.load(), 3);
  EXPECT_EQ(status, 0xFFFFFFFFu);
}

dce_pthread_addr_t async_until_test(dce_pthread_addr_t) {
  dce_pthread_setasynccancel(DCE_CANCEL_ON);
  step = 1;
  while (!cancel_posted) std::this_thread::yield();
  step = 2;  // the cancel waits for a cancellation point
  dce_pthread_testcancel();
  step = 3;
  return nullptr;
}

TEST_F(Threads, AsynchronousCancelTakesEffectAtTheNextCancellationPoint) {
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, async_until_test, nullptr), 0);
  ASSERT_TRUE(eventually([] { return step == 1; }));
  ASSERT_EQ(dce_pthread_cancel(t), 0);
  cancel_posted = true;
  unsigned32 status = 0;
  ASSERT_EQ(dce_pthread_join(t, &status), 0);
  EXPECT_EQ(step.load(), 2);
  EXPECT_EQ(status, 0xFFFFFFFFu);
}

TEST_F(Threads, SelfCancelWithAsynchronousCancelabilityRaisesAtOnce) {
  volatile bool caught = false;
  dce_pthread_setasynccancel(DCE_CANCEL_ON);
  TRY
    dce_pthread_cancel(dce_pthread_self());
  CATCH(exc_e_cancel)
    caught = true;
  ENDTRY
  EXPECT_TRUE(caught);
  EXPECT_EQ(dce_pthread_setasynccancel(DCE_CANCEL_OFF), DCE_CANCEL_OFF);  // delivery switched it off
}

dce_pthread_addr_t join_target(dce_pthread_addr_t arg) {
  auto *target = static_cast<dce_pthread_t *>(arg);
  while (!cancel_posted) std::this_thread::yield();
  dce_pthread_join(*target, nullptr);  // the pending cancel ends it at once
  step = 9;
  return nullptr;
}

TEST_F(Threads, CancelPostedBeforeAJoinIsNotLost) {
  dce_time_use_fake(kFakeStart, 0);
  dce_pthread_t sleeper, joiner;
  ASSERT_EQ(dce_pthread_create(&sleeper, nullptr, delay_forever, nullptr), 0);
  ASSERT_EQ(dce_pthread_create(&joiner, nullptr, join_target, &sleeper), 0);
  ASSERT_EQ(dce_pthread_cancel(joiner), 0);
  cancel_posted = true;
  unsigned32 status = 0;
  ASSERT_EQ(dce_pthread_join(joiner, &status), 0);
  EXPECT_EQ(status, 0xFFFFFFFFu);
  EXPECT_NE(step.load(), 9);
  EXPECT_EQ(sleeper->joiner_count, 0u);
  dce_pthread_cancel(sleeper);
  EXPECT_EQ(dce_pthread_join(sleeper, nullptr), 0);
}

std::atomic<int> once_runs{0};
void raising_once() {
  once_runs++;
  exc_raise_status(exc_s_badparam);
}

TEST_F(Threads, OnceRoutineThatRaisesGivesEnosysAndDoesNotRunAgain) {
  once_runs = 0;
  dce_pthread_once_t once = dce_pthread_once_init;
  EXPECT_EQ(dce_pthread_once(&once, raising_once), -1);
  EXPECT_EQ(GetLastError(), 40u);
  EXPECT_EQ(once, 1u);
  EXPECT_EQ(dce_pthread_once(&once, raising_once), 0);
  EXPECT_EQ(once_runs.load(), 1);
}

dce_pthread_addr_t read_key(dce_pthread_addr_t arg) {
  dce_pthread_addr_t value = reinterpret_cast<dce_pthread_addr_t>(1);
  dce_pthread_getspecific(*static_cast<dce_pthread_key_t *>(arg), &value);
  return value;
}

// Keys are never deleted: the key tests count on the process's table as it
// starts, with only the layer's own two keys, or on a free key at least.
bool key_exists(dce_pthread_key_t key) {
  dce_pthread_addr_t value;
  return dce_pthread_getspecific(key, &value) == 0;
}
constexpr const char *kKeysTaken = "keys were created before this test: run it in a process of its own";

TEST_F(Threads, The3073rdKeyFailsAndUnsetValuesReadAsZero) {
  if (key_exists(2)) GTEST_SKIP() << kKeysTaken;
  dce_pthread_key_t key = 0, first = 0;
  int created = 0;
  while (dce_pthread_keycreate(&key, nullptr) == 0) {
    if (created++ == 0) first = key;
  }
  EXPECT_EQ(created, DCE_PTHREAD_KEYS_MAX - 2);  // keys 0 and 1 belong to the layer
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(DCE_ENOMEM));
  volatile unsigned32 raised = 0;
  TRY
    dce_pthread_keycreate_exc(&key, nullptr);
  CATCH_ALL
    raised = THIS_CATCH->value.status;
  ENDTRY
  EXPECT_EQ(raised, exc_s_insfmem);

  ASSERT_EQ(dce_pthread_setspecific(first, reinterpret_cast<dce_pthread_addr_t>(0x1234)), 0);
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, read_key, &first), 0);
  unsigned32 other = 1;
  ASSERT_EQ(dce_pthread_join(t, &other), 0);
  EXPECT_EQ(other, 0u);
  dce_pthread_addr_t mine = nullptr;
  ASSERT_EQ(dce_pthread_getspecific(first, &mine), 0);
  EXPECT_EQ(mine, reinterpret_cast<dce_pthread_addr_t>(0x1234));
}

TEST_F(Threads, KeysNotCreatedAreRefused) {
  if (key_exists(2)) GTEST_SKIP() << kKeysTaken;
  dce_pthread_addr_t value;
  EXPECT_EQ(dce_pthread_getspecific(2, &value), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(DCE_EINVAL));
  EXPECT_EQ(dce_pthread_setspecific(3071, nullptr), -1);
  EXPECT_EQ(dce_pthread_setspecific(5000, nullptr), -1);
  EXPECT_EQ(dce_pthread_keycreate(nullptr, nullptr), -1);
  volatile unsigned32 raised = 0;
  TRY
    dce_pthread_getspecific_exc(2, &value);
  CATCH_ALL
    raised = THIS_CATCH->value.status;
  ENDTRY
  EXPECT_EQ(raised, exc_s_badparam);
}

std::atomic<int> destructor_calls{0};
std::atomic<uintptr_t> destroyed_value{0};
void count_destructor(dce_pthread_addr_t value) {
  destructor_calls++;
  destroyed_value = reinterpret_cast<uintptr_t>(value);
}
dce_pthread_addr_t store_value(dce_pthread_addr_t arg) {
  dce_pthread_setspecific(*static_cast<dce_pthread_key_t *>(arg), reinterpret_cast<dce_pthread_addr_t>(0x55));
  return nullptr;
}

TEST_F(Threads, KeyDestructorsRunWithTheValueWhenTheThreadEnds) {
  if (key_exists(DCE_PTHREAD_KEYS_MAX - 2)) GTEST_SKIP() << kKeysTaken;
  destructor_calls = 0;
  destroyed_value = 0;
  dce_pthread_key_t key, unset;
  ASSERT_EQ(dce_pthread_keycreate(&key, count_destructor), 0);
  ASSERT_EQ(dce_pthread_keycreate(&unset, count_destructor), 0);
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, store_value, &key), 0);
  ASSERT_EQ(dce_pthread_join(t, nullptr), 0);
  EXPECT_EQ(destructor_calls.load(), 1);
  EXPECT_EQ(destroyed_value.load(), 0x55u);
}

TEST_F(Threads, ExpirationNormalisesTheIntervalFirst) {
  dce_time_use_fake(kFakeStart, 250);
  dce_timespec_t interval = {0, 1500000000};
  dce_timespec_t when;
  ASSERT_EQ(dce_pthread_get_expiration_np(&interval, &when), 0);
  EXPECT_EQ(interval.tv_sec, 1u);
  EXPECT_EQ(interval.tv_nsec, 500000000);
  EXPECT_EQ(when.tv_sec, kFakeStart + 1);
  EXPECT_EQ(when.tv_nsec, 750000000);
  dce_timespec_t carry = {0, 800000000};
  ASSERT_EQ(dce_pthread_get_expiration_np(&carry, &when), 0);
  EXPECT_EQ(when.tv_sec, kFakeStart + 1);
  EXPECT_EQ(when.tv_nsec, 50000000);
}

TEST_F(Threads, DelayEndsWhenTheFakeClockPassesIt) {
  if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
  dce_time_use_fake(kFakeStart, 0);
  std::atomic<bool> done{false};
  std::thread sleeper([&] {
    dce_timespec_t interval = {2, 500000000};
    dce_pthread_delay_np(&interval);
    done = true;
  });
  ASSERT_TRUE(eventually([] { return dce_time_fake_waiters() == 1; }));
  dce_time_fake_advance(2499);
  EXPECT_EQ(dce_time_fake_waiters(), 1u);
  EXPECT_FALSE(done);
  dce_time_fake_advance(1);
  sleeper.join();
  EXPECT_TRUE(done);
}

TEST_F(Threads, PrioritiesAreStoredAndReported) {
  dce_pthread_t self = dce_pthread_self();
  EXPECT_EQ(dce_pthread_setprio(self, 15), 8);
  EXPECT_EQ(dce_pthread_getprio(self), 15);
  EXPECT_EQ(dce_pthread_setprio(self, 16), -1);
  EXPECT_EQ(dce_pthread_setprio(self, 0), -1);
  EXPECT_EQ(dce_pthread_setprio(self, 8), 15);  // the default again, for the tests after on this thread
  dce_pthread_attr_t attr;
  ASSERT_EQ(dce_pthread_attr_create(&attr), 0);
  EXPECT_EQ(dce_pthread_attr_setprio(&attr, 1), 0);
  EXPECT_EQ(dce_pthread_attr_getprio(attr), 1);
  EXPECT_EQ(dce_pthread_attr_setprio(&attr, 16), -1);
}

TEST_F(Threads, AdoptedThreadsGetTheirOwnBlockAndSystemId) {
  dce_pthread_t main_block = dce_pthread_self();
  EXPECT_EQ(dce_pthread_self(), main_block);
  dce_pthread_t other = nullptr;
  long other_id = 0, tid = 0;
  std::thread([&] {
    other = dce_pthread_self();
    other_id = dce_pthread_getunique_np(&other);
    tid = syscall(SYS_gettid);
  }).join();
  EXPECT_NE(other, main_block);
  EXPECT_EQ(other_id, tid);
  EXPECT_EQ(dce_pthread_getunique_np(&main_block), syscall(SYS_gettid));
}

TEST_F(Threads, NullObjectsAndBadValuesAreRefusedWithEinval) {
  dce_pthread_t none = nullptr;
  dce_pthread_attr_t no_attr = nullptr;
  const int results[] = {
      dce_pthread_join(nullptr, nullptr),       dce_pthread_detach(nullptr),
      dce_pthread_detach(&none),                dce_pthread_cancel(nullptr),
      dce_pthread_setcancel(2),                 dce_pthread_setasynccancel(-1),
      dce_pthread_delay_np(nullptr),            dce_pthread_get_expiration_np(nullptr, nullptr),
      static_cast<int>(dce_pthread_getunique_np(nullptr)), dce_pthread_setprio(nullptr, 8),
      dce_pthread_getprio(nullptr),             dce_pthread_attr_create(nullptr),
      dce_pthread_attr_delete(&no_attr),        dce_pthread_attr_setprio(&no_attr, 8),
      dce_pthread_attr_getprio(nullptr),        static_cast<int>(dce_pthread_attr_setstacksize(&no_attr, 1)),
      static_cast<int>(dce_pthread_attr_getstacksize(nullptr)), dce_pthread_once(nullptr, nullptr),
      dce_pthread_create(nullptr, nullptr, return_seven, nullptr)};
  for (int r : results) EXPECT_EQ(r, -1);
}

TEST_F(Threads, UnsupportedEntryPointsGiveEnosys) {
  const int results[] = {dce_pthread_getscheduler(nullptr),           dce_pthread_setscheduler(nullptr, 1, 2),
                         dce_pthread_attr_getinheritsched(nullptr),   dce_pthread_attr_setinheritsched(nullptr, 1),
                         dce_pthread_attr_setsched(nullptr, 1),       dce_pthread_attr_getsched(nullptr)};
  for (int r : results) {
    EXPECT_EQ(r, -1);
    EXPECT_EQ(GetLastError(), 40u);
  }
}

std::atomic<int> cleanup_order{0};
void cleanup_a(dce_pthread_addr_t) { cleanup_order = cleanup_order * 10 + 1; }
void cleanup_b(dce_pthread_addr_t) { cleanup_order = cleanup_order * 10 + 2; }
dce_pthread_addr_t push_two(dce_pthread_addr_t) {
  dce_pthread_cleanup_push(cleanup_a, nullptr);
  dce_pthread_cleanup_push(cleanup_b, nullptr);
  dce_pthread_exit(3);
}

TEST_F(Threads, CleanupHandlersRunTopFirstAtExit) {
  cleanup_order = 0;
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, push_two, nullptr), 0);
  unsigned32 status = 0;
  ASSERT_EQ(dce_pthread_join(t, &status), 0);
  EXPECT_EQ(status, 3u);
  EXPECT_EQ(cleanup_order.load(), 21);
}

// A detached thread waiting for work, as a pool's idle thread does; once
// told to go it looks for a pending cancel.
struct IdleThread {
  dce_pthread_t thread = nullptr;
  std::atomic<bool> go{false};
  std::atomic<bool> cancel_found{false};
  std::atomic<bool> left{false};  // its last touch of this record
};

dce_pthread_addr_t idle_then_test_cancel(dce_pthread_addr_t arg) {
  auto *idle = static_cast<IdleThread *>(arg);
  while (!idle->go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  TRY
    dce_pthread_testcancel();
  CATCH_ALL
    idle->cancel_found = true;
  ENDTRY
  idle->left = true;
  return nullptr;
}

struct Trader {
  IdleThread *small = nullptr, *large = nullptr;
  std::atomic<bool> wait_for_joiner{false};
  std::vector<std::pair<int, unsigned32>> refusals; /* result, last error */
  int traded = -1;
  std::atomic<bool> cancel_left{false};
  std::atomic<bool> done{false};
  std::atomic<bool> finish{false};
  std::atomic<bool> left{false};  // its last touch of this record
};

int trade_error(dce_pthread_t other, unsigned32 *error) {
  int result = dce_pthread_trade_places_np(other);
  *error = result == 0 ? 0 : GetLastError();
  return result;
}

// Trading places moves who can join, and a pending cancel, to the other
// thread; it is refused where the work could not move safely: with itself,
// with a thread whose stack is larger, and while a thread joins the caller.
TEST_F(Threads, TradingPlacesMovesJoinabilityAndPendingCancelsOrIsRefused) {
  IdleThread small, large;
  ASSERT_EQ(dce_pthread_create(&small.thread, nullptr, idle_then_test_cancel, &small), 0);
  dce_pthread_attr_t big;
  ASSERT_EQ(dce_pthread_attr_create(&big), 0);
  ASSERT_GT(dce_pthread_attr_setstacksize(&big, 8 * 1024 * 1024), 0);
  ASSERT_EQ(dce_pthread_create(&large.thread, big, idle_then_test_cancel, &large), 0);
  for (dce_pthread_t t : {small.thread, large.thread}) EXPECT_EQ(dce_pthread_detach(&t), 0);
  auto trade = [](dce_pthread_addr_t arg) -> dce_pthread_addr_t {
    auto *t = static_cast<Trader *>(arg);
    dce_pthread_block *self = dce_pthread_self();
    unsigned32 error;
    if (t->wait_for_joiner) {
      for (;;) {
        dce_thd_lock(self);
        bool joined = self->joiner_count > 0;
        dce_thd_unlock(self);
        if (joined) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      int result = trade_error(t->small->thread, &error);
      t->refusals.push_back({result, error});
      return nullptr;
    }
    for (dce_pthread_t other : {self, static_cast<dce_pthread_t>(nullptr), t->large->thread}) {
      int result = trade_error(other, &error);
      t->refusals.push_back({result, error});
    }
    dce_pthread_setcancel(DCE_CANCEL_OFF);
    dce_pthread_cancel(self);
    t->traded = dce_pthread_trade_places_np(t->small->thread);
    dce_pthread_setcancel(DCE_CANCEL_ON);
    TRY
      dce_pthread_testcancel();
    CATCH_ALL
      t->cancel_left = true;
    ENDTRY
    t->done = true;
    while (!t->finish) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    t->left = true;
    return nullptr;
  };
  // Being joined: the caller stays where it is.
  Trader joined;
  joined.small = &small;
  joined.wait_for_joiner = true;
  dce_pthread_t joined_thread;
  ASSERT_EQ(dce_pthread_create(&joined_thread, nullptr, trade, &joined), 0);
  EXPECT_EQ(dce_pthread_join(joined_thread, nullptr), 0);
  EXPECT_EQ(dce_pthread_detach(&joined_thread), 0);
  // The refusals, then a trade with the small-stacked thread.
  Trader trader;
  trader.small = &small;
  trader.large = &large;
  dce_pthread_t trader_thread;
  ASSERT_EQ(dce_pthread_create(&trader_thread, nullptr, trade, &trader), 0);
  ASSERT_TRUE(eventually([&] { return trader.done.load(); }));
  const std::vector<std::pair<int, unsigned32>> expected = {
      {-1, DCE_EBUSY}, {-1, DCE_EINVAL}, {-1, DCE_EINVAL}, {-1, DCE_EAGAIN}};
  std::vector<std::pair<int, unsigned32>> refusals = joined.refusals;
  refusals.insert(refusals.end(), trader.refusals.begin(), trader.refusals.end());
  EXPECT_EQ(refusals, expected);
  EXPECT_EQ(trader.traded, 0);
  EXPECT_FALSE(trader.cancel_left);
  // The trader is detached now; the idle thread is joined, with the cancel.
  EXPECT_EQ(dce_pthread_join(trader_thread, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(DCE_ESRCH));
  trader.finish = true;
  // The detached threads read their records, on this test's stack, until
  // they leave.
  EXPECT_TRUE(eventually([&] { return trader.left.load(); }));
  small.go = true;
  EXPECT_EQ(dce_pthread_join(small.thread, nullptr), 0);
  EXPECT_TRUE(small.cancel_found);
  EXPECT_EQ(dce_pthread_detach(&small.thread), 0);
  large.go = true;
  EXPECT_TRUE(eventually([&] { return large.left.load(); }));
  dce_pthread_attr_delete(&big);
}

}  // namespace
