// Timers and the runtime clock, driven by the fake clock: first runs and
// re-arming, order of equal triggers, self-clearing, adjusting, setting a
// timer whose routine runs, the timer thread's idle wake-ups, jumps of the
// system clock, the stop, and the time the runtime ran and its readings.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "rpc/cominit.h"
#include "rpc/comprot.h"
#include "rpc/rpctimer.h"
#include "rpc_test.h"
#include "tests/rpc/failing_new.h"

namespace {

struct Record {
  rpc_timer_t timer = {};
  int id = 0;
  std::atomic<int> runs{0};
  std::atomic<rpc_clock_t> ran_at{0};
  bool clear_self = false;
};

std::mutex order_lock;
std::vector<int> order;

void note_run(pointer_t arg) {
  auto *r = static_cast<Record *>(arg);
  r->ran_at = rpc__clock_stamp();
  {
    std::lock_guard<std::mutex> hold(order_lock);
    order.push_back(r->id);
  }
  if (r->clear_self) rpc__timer_clear(&r->timer);
  r->runs++;
}

// Needs a process of its own (as CTest runs every test): the runtime clock
// starts at its first tick when the runtime starts, once in a process.
class Timers : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    if (rpc__is_initialized())
      GTEST_SKIP() << "the runtime was started before this test: run it in a process of its own";
  }
  void start(const char *factor = nullptr) {
    if (factor)
      setenv("TIMEOUT_FACTOR", factor, 1);
    else
      unsetenv("TIMEOUT_FACTOR");
    dce_time_use_fake(kFakeStart, 0);
    // The connection protocol arms timers of its own at start-up.
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = nullptr;
    rpc__init();
    ASSERT_EQ(rpc__clock_stamp(), 1u);
    ASSERT_TRUE(asleep_until(1 + rpc__clock_longest_sleep()));
  }
  // Moves the fake clock to the time at which the runtime clock reads tick.
  void to_tick(rpc_clock_t tick) { dce_time_fake_set(kFakeStart + (tick - 1) / 10, ((tick - 1) % 10) * 100); }
  // The timer thread has gone back to sleep until the given tick.
  bool asleep_until(rpc_clock_t wakeup) {
    return eventually([&] { return rpc__timer_wakeup() == wakeup && dce_time_fake_waiters() == 1; });
  }
};

TEST_F(Timers, Period20SetAt100RunsAt120AndIsRearmedFromThere) {
  start();
  to_tick(100);
  rpc__clock_update();
  ASSERT_EQ(rpc__clock_stamp(), 100u);
  Record r;
  rpc__timer_set(&r.timer, note_run, &r, 20);
  EXPECT_EQ(r.timer.trigger, 120u);
  ASSERT_TRUE(asleep_until(120));
  to_tick(119);
  EXPECT_TRUE(asleep_until(120));
  EXPECT_EQ(r.runs.load(), 0);
  to_tick(120);
  ASSERT_TRUE(asleep_until(140));
  EXPECT_EQ(r.runs.load(), 1);
  EXPECT_EQ(r.ran_at.load(), 120u);
  EXPECT_EQ(r.timer.trigger, 140u);
  rpc__timer_clear(&r.timer);
}

TEST_F(Timers, EqualTriggersRunInTheOrderTheyWereSet) {
  start();
  Record a, b, c;
  a.id = 1, b.id = 2, c.id = 3;
  rpc__timer_set(&a.timer, note_run, &a, 30);
  rpc__timer_set(&b.timer, note_run, &b, 30);
  rpc__timer_set(&c.timer, note_run, &c, 10);
  to_tick(31);
  ASSERT_TRUE(asleep_until(41));
  const std::vector<int> expected = {3, 1, 2};
  EXPECT_EQ(order, expected);
  rpc__timer_clear(&a.timer);
  rpc__timer_clear(&b.timer);
  rpc__timer_clear(&c.timer);
}

// Records set with periods in any order run in the order of their
// triggers (equal ones as set), one cleared from the middle of the list
// never runs, and clearing or setting a record whose links hold what other
// use of its memory left there (pointing into the list) changes nothing
// else.
TEST_F(Timers, RecordsRunByTriggerAndStaleLinksLeaveTheListAlone) {
  start();
  const rpc_clock_t periods[] = {50, 10, 30, 10, 40, 20};
  Record r[6];
  for (int i = 0; i < 6; i++) {
    r[i].id = i;
    rpc__timer_set(&r[i].timer, note_run, &r[i], periods[i]);
  }
  rpc__timer_clear(&r[4].timer);
  Record stale;
  stale.id = 9;
  stale.timer.next = &r[0].timer;
  stale.timer.prev = &r[2].timer;
  rpc__timer_clear(&stale.timer);
  stale.timer.next = &r[5].timer;
  stale.timer.prev = &r[1].timer;
  rpc__timer_set(&stale.timer, note_run, &stale, 25);
  to_tick(51);
  ASSERT_TRUE(asleep_until(61));
  const std::vector<int> expected = {1, 3, 5, 9, 2, 0};
  {
    std::lock_guard<std::mutex> hold(order_lock);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + std::min<size_t>(order.size(), 6)), expected);
  }
  EXPECT_EQ(r[4].runs.load(), 0);
  for (Record &x : r) rpc__timer_clear(&x.timer);
  rpc__timer_clear(&stale.timer);
}

TEST_F(Timers, ARoutineThatClearsItsOwnTimerRunsOnce) {
  start();
  Record r;
  r.clear_self = true;
  rpc__timer_set(&r.timer, note_run, &r, 10);
  to_tick(11);
  ASSERT_TRUE(asleep_until(11 + 500));
  to_tick(21);
  EXPECT_TRUE(asleep_until(11 + 500));
  EXPECT_EQ(r.runs.load(), 1);
}

TEST_F(Timers, AdjustMakesAPendingTimerRunOneNewPeriodFromNow) {
  start();
  to_tick(100);
  rpc__clock_update();
  Record r;
  rpc__timer_set(&r.timer, note_run, &r, 50);
  ASSERT_TRUE(asleep_until(150));
  rpc__timer_adjust(&r.timer, 10);
  EXPECT_EQ(r.timer.trigger, 110u);
  ASSERT_TRUE(asleep_until(110));
  to_tick(110);
  ASSERT_TRUE(asleep_until(120));
  EXPECT_EQ(r.ran_at.load(), 110u);
  rpc__timer_clear(&r.timer);
}

TEST_F(Timers, SettingAnArmedTimerRearmsIt) {
  start();
  Record r;
  rpc__timer_set(&r.timer, note_run, &r, 40);
  rpc__timer_set(&r.timer, note_run, &r, 20);
  to_tick(21);
  ASSERT_TRUE(asleep_until(41));
  EXPECT_EQ(r.runs.load(), 1);
  rpc__timer_clear(&r.timer);
  ASSERT_TRUE(asleep_until(41));
  to_tick(41);
  EXPECT_TRUE(asleep_until(41 + 500));
  EXPECT_EQ(r.runs.load(), 1);  // linked once, cleared once
}

// A timer no memory can be had for is left disarmed, with the timer lock
// free: whichever of its allocations fails, the set says so, other timers
// are set and run on, and once memory comes back the same record arms and
// runs.
TEST_F(Timers, ATimerSetWithoutMemoryIsLeftDisarmedAndTheOthersRunOn) {
  if (!failing_new::available()) GTEST_SKIP() << "allocations cannot be made to fail in this build";
  start();
  Record steady, r;
  rpc__timer_set(&steady.timer, note_run, &steady, 10);
  for (long n = 0; n < 100; n++) {
    SCOPED_TRACE(n);
    boolean32 armed = FALSE;
    const failing_new::Run run =
        failing_new::run_failing_from(n, [&] { armed = rpc__timer_set(&r.timer, note_run, &r, 10); });
    EXPECT_FALSE(run.escaped) << "the allocation's failure came out of the set";
    EXPECT_TRUE(failing_new::another_thread_gets_through([] {
      Record other;
      rpc__timer_set(&other.timer, note_run, &other, 10);
      rpc__timer_clear(&other.timer);
    })) << "the timer lock was left held";
    if (run.escaped) return;
    EXPECT_EQ(armed, run.failed ? FALSE : TRUE);
    if (!run.failed) break;
  }
  to_tick(11);
  ASSERT_TRUE(asleep_until(21));
  EXPECT_EQ(steady.runs.load(), 1);
  EXPECT_EQ(r.runs.load(), 1);
  rpc__timer_clear(&steady.timer);
  rpc__timer_clear(&r.timer);
}

TEST_F(Timers, IdleThreadWakesEvery500TicksWithTheDefaultFactor) {
  start();
  EXPECT_EQ(rpc__timeout_factor(), 1000u);
  EXPECT_EQ(rpc__timer_wakeup(), 501u);
  to_tick(501);
  EXPECT_TRUE(asleep_until(1001));
}

TEST_F(Timers, IdleThreadWakesEvery50TicksWithFactor100) {
  start("100");
  EXPECT_EQ(rpc__timer_wakeup(), 51u);
  to_tick(51);
  EXPECT_TRUE(asleep_until(101));
  EXPECT_EQ(rpc__clock_jump_limit(), 60u);
}

TEST_F(Timers, CallersUpdateTheClockWhileTheThreadSleepsLong) {
  start();
  to_tick(31);
  EXPECT_EQ(rpc__clock_stamp(), 31u);
}

// The clock moves on while a routine runs (another thread reading it, as
// callers update it while the timer thread sleeps long): the thread wakes
// for the next trigger as the pass placed it, not that much later.
TEST_F(Timers, TheClockMovedOnWhileARoutineRunsLeavesTheNextTriggerWhereThePassPutIt) {
  start();
  struct Mover {
    rpc_timer_t timer = {};
    std::atomic<int> runs{0};
  } mover;
  rpc__timer_set(
      &mover.timer,
      [](pointer_t arg) {
        auto *m = static_cast<Mover *>(arg);
        if (m->runs++ == 0) {
          dce_time_fake_advance(500);
          rpc__clock_update();
        }
      },
      &mover, 10);
  to_tick(11);
  EXPECT_TRUE(asleep_until(21)) << "woke for " << rpc__timer_wakeup();
  to_tick(21);
  EXPECT_TRUE(eventually([&] { return mover.runs == 2; }));
  if (mover.runs != 2) to_tick(40);  // lets the thread go
  rpc__timer_clear(&mover.timer);
}

// A timer routine runs between the timer thread's reading of the clock and
// its wait: the clock set back meanwhile (there, or by another thread) must
// not leave the thread asleep until the old time comes round again.
TEST_F(Timers, TheClockSetBackWhileTheThreadRunsARoutineKeepsTheNextTimerDue) {
  start();
  Record steady;
  rpc__timer_set(&steady.timer, note_run, &steady, 10);
  struct SetBack {
    rpc_timer_t timer = {};
    std::atomic<int> runs{0};
  } back;
  rpc__timer_set(
      &back.timer,
      [](pointer_t arg) {
        auto *b = static_cast<SetBack *>(arg);
        rpc__timer_clear(&b->timer);
        dce_time_fake_set(kFakeStart + 1 - 3600, 0);
        b->runs++;
      },
      &back, 10);
  to_tick(11);
  ASSERT_TRUE(eventually([&] { return back.runs == 1 && dce_time_fake_waiters() == 1; }));
  // The steady timer is due a second later on the clock as it now stands.
  const int runs = steady.runs;
  dce_time_fake_advance(1000);
  const bool ran = eventually([&] { return steady.runs == runs + 1; });
  if (!ran) dce_time_fake_set(kFakeStart + 3600, 0);  // lets the thread go
  EXPECT_TRUE(ran);
  rpc__timer_clear(&steady.timer);
}

// A timer set again with another routine and argument while its routine
// runs, and again once it ran, each time as another thread adjusts its
// period: every run calls a routine with its own argument, and the run
// after a set is the one set, whole. The routine, the adjuster and the test
// see each other only through relaxed flags: nothing but the timer's own
// locking orders a set against the timer thread's reading of the record,
// or against the adjuster's.
TEST_F(Timers, ATimerSetAgainWhileItsRoutineRunsRunsWhatWasSetWhole) {
  start();
  struct Pair {
    int id;
  };
  static Pair pairs[2] = {{0}, {1}};
  static std::atomic<int> ran{-1};
  static std::atomic<int> mismatched{0};
  static std::atomic<bool> running{false}, go{false};
  static constexpr auto kRelaxed = std::memory_order_relaxed;
  // Notes its run and waits until the test lets it go (bounded: a test
  // that failed lets it go anyway).
  static void (*const note)(int, pointer_t) = [](int id, pointer_t arg) {
    if (static_cast<Pair *>(arg)->id != id) mismatched++;
    ran.store(id, kRelaxed);
    running.store(true, kRelaxed);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!go.load(kRelaxed) && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
    go.store(false, kRelaxed);
    running.store(false, kRelaxed);
  };
  static const rpc_timer_proc_p_t routines[2] = {[](pointer_t arg) { note(0, arg); },
                                                 [](pointer_t arg) { note(1, arg); }};
  static rpc_timer_t timer = {};
  rpc__timer_set(&timer, routines[0], &pairs[0], 1);
  std::atomic<bool> done{false};
  std::atomic<int> adjusts{0};
  std::thread adjuster([&] {
    while (!done.load(kRelaxed)) {
      if (adjusts.load(kRelaxed) == 0) {
        std::this_thread::yield();
        continue;
      }
      rpc__timer_adjust(&timer, 1);
      adjusts.fetch_sub(1, kRelaxed);
    }
  });
  int set = 0;
  // Sets the other routine as the adjuster adjusts the timer.
  auto set_other = [&] {
    set = 1 - set;
    adjusts.fetch_add(1, kRelaxed);
    rpc__timer_set(&timer, routines[set], &pairs[set], 1);
    return eventually([&] { return adjusts.load(kRelaxed) == 0; });
  };
  bool kept_up = true;
  for (int round = 0; round < 200 && kept_up; round++) {
    dce_time_fake_advance(100);
    kept_up = eventually([] { return running.load(kRelaxed); });
    EXPECT_EQ(ran.load(kRelaxed), set) << "round " << round << ": not the routine set last";
    kept_up = set_other() && kept_up;
    go.store(true, kRelaxed);
    kept_up = eventually([] { return !running.load(kRelaxed) && !go.load(kRelaxed); }) && kept_up;
    // Pending again.
    kept_up = set_other() && kept_up;
  }
  done = true;
  adjuster.join();
  rpc__timer_clear(&timer);
  go.store(true, kRelaxed);
  EXPECT_TRUE(kept_up);
  EXPECT_EQ(mismatched.load(), 0);
}

TEST_F(Timers, StopSetsTheFlagWakesAndJoinsTheThread) {
  start();
  Record r;
  rpc__timer_set(&r.timer, note_run, &r, 10);
  cancel_timer_thread();
  EXPECT_EQ(dce_time_fake_waiters(), 0u);
  to_tick(100);
  EXPECT_EQ(r.runs.load(), 0);
}

class Clock : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    dce_time_use_fake(kFakeStart, 0);
    rpc__clock_reset();
    rpc__clock_update();
  }
  rpc_clock_t after_seconds(int64_t seconds) {
    int64_t ms = (static_cast<int64_t>(kFakeStart) + 100) * 1000 + seconds * 1000;
    dce_time_fake_set(static_cast<unsigned32>(ms / 1000), static_cast<unsigned32>(ms % 1000));
    rpc__clock_update();
    return rpc__clock_stamp();
  }
  // Moves the fake clock to the start of the next tick and `into_ms`
  // milliseconds into it (the clock's ticks begin at whole tenths of a
  // second of the fake clock, which starts at a whole second).
  static void to_next_tick(unsigned32 into_ms) {
    dce_timeb_t now;
    dce_ftime(&now);
    dce_time_fake_advance(100 - now.millitm % 100 + into_ms);
  }
};

TEST_F(Clock, JumpsOfTheSystemClock) {
  EXPECT_EQ(rpc__clock_stamp(), 1u);
  rpc_clock_t at100 = after_seconds(-100 + 10 - 1);  // clock reads (10 s - 0.1 s) * 10 + 1
  EXPECT_EQ(at100, 91u);
  // Back by an hour: one second on.
  EXPECT_EQ(after_seconds(-100 - 3600), 101u);
  // Then time runs on normally from the new point.
  EXPECT_EQ(after_seconds(-100 - 3600 + 5), 151u);
  // Forward by 61 seconds (over the 60-second limit): one second on.
  EXPECT_EQ(after_seconds(-100 - 3600 + 5 + 61), 161u);
  // Forward by 59 seconds: taken over.
  EXPECT_EQ(after_seconds(-100 - 3600 + 5 + 61 + 59), 751u);
}

// The timer thread and callers of rpc__clock_stamp update the clock at the
// same time: an update that read the time earlier must neither store its
// older reading over a newer one nor take the difference for a clock change.
TEST_F(Clock, ConcurrentUpdatesNeitherGoBackNorCountAsJumps) {
  std::atomic<bool> done{false};
  std::atomic<int> went_back{0};
  std::vector<std::thread> updaters;
  for (int i = 0; i < 4; i++)
    updaters.emplace_back([&] {
      rpc_clock_t seen = 0;
      while (!done) {
        rpc__clock_update();
        rpc_clock_t now = rpc__clock_stamp();
        if (now < seen) went_back++;
        seen = now;
      }
    });
  // The time runs ahead of the clock by less than the jump limit.
  const int kTicks = 20000;
  bool kept_up = true;
  for (int i = 1; i <= kTicks && kept_up; i++) {
    dce_time_fake_advance(100);
    kept_up = eventually([&] { return rpc__clock_stamp() + 300 >= 1u + i; });
  }
  done = true;
  for (std::thread &t : updaters) t.join();
  EXPECT_TRUE(kept_up);
  rpc__clock_update();
  EXPECT_EQ(went_back.load(), 0);
  EXPECT_EQ(rpc__clock_stamp(), 1u + kTicks);
}

TEST_F(Clock, AgedAndSecondsReached) {
  dce_time_fake_set(kFakeStart + 9, 800);  // tick 99
  rpc__clock_update();
  ASSERT_EQ(rpc__clock_stamp(), 99u);
  EXPECT_FALSE(rpc__clock_aged(90, 10));
  dce_time_fake_set(kFakeStart + 9, 900);
  rpc__clock_update();
  EXPECT_EQ(rpc__clock_stamp(), 100u);
  EXPECT_TRUE(rpc__clock_aged(90, 10));
  EXPECT_TRUE(rpc__clock_seconds_reached(kFakeStart + 9));
  EXPECT_FALSE(rpc__clock_seconds_reached(kFakeStart + 10));
}

// The time the runtime ran: an update that finds the clock more than a
// step past both its last reading and the timer thread's pass due is the
// runtime's own absence from that pass on. The clock takes the whole
// stretch; the time ran, in ticks and in milliseconds, only what came
// before the pass. A stretch longer than the jump limit, and the system
// clock set back, are jumps: the clock and the time ran move one second,
// in milliseconds too. Each reading in milliseconds is the time ran's
// ticks and the milliseconds into the tick.
TEST_F(Clock, AStretchFarPastTheTimersPassDueIsTheRuntimesAbsence) {
  const struct {
    const char *what;
    bool due;          // a pass due (a timer armed)
    rpc_clock_t in;    // ticks from the clock to the pass due
    unsigned32 steps;  // updates, each `by` ticks on
    signed32 by;
    rpc_clock_t clock;  // ticks the clock moves
    rpc_clock_t ran;    // ticks the time ran moves
    bool reading;       // each update is a reading of the time ran in milliseconds
  } rows[] = {
      {"eleven seconds in one go past a pass due in two ticks: ran up to the pass", true, 2, 1, 110, 110, 2,
       false},
      {"a step and the ticks to the pass due: time ran", true, 2, 1, 12, 12, 12, false},
      {"eleven seconds a second at a time, the pass never made (a late timer thread): time ran", true, 2, 11,
       10, 110, 110, false},
      {"eleven seconds in one go with nothing due: time ran", false, 0, 1, 110, 110, 110, false},
      {"eleven seconds in one go within a long sleep: time ran", true, 200, 1, 110, 110, 110, false},
      {"sixty-five seconds in one go past a pass due, longer than the jump limit: one second", true, 2, 1,
       650, 10, 10, false},
      {"the system clock an hour back: one second", true, 2, 1, -36000, 10, 10, false},
      {"half a second, first seen by a reading in milliseconds: time ran", true, 2, 1, 5, 5, 5, true},
      {"eleven seconds past a pass due, first seen by a reading in milliseconds: ran up to the pass", true, 2,
       1, 110, 110, 2, true},
      {"sixty-five seconds in one go, first seen by a reading in milliseconds: one second", true, 2, 1, 650,
       10, 10, true},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    const rpc_clock_t clock = rpc__clock_stamp(), ran = rpc__clock_ran(), absent = rpc__clock_absent();
    const long long ran_ms = rpc__clock_ran_ms();
    rpc__clock_pass_due(row.due, clock + row.in);
    for (unsigned32 i = 0; i < row.steps; i++) {
      dce_timeb_t now;
      dce_ftime(&now);
      const int64_t ms = static_cast<int64_t>(now.time) * 1000 + now.millitm + int64_t{row.by} * 100;
      dce_time_fake_set(static_cast<unsigned32>(ms / 1000), static_cast<unsigned32>(ms % 1000));
      if (row.reading)
        (void)rpc__clock_ran_ms();
      else
        rpc__clock_update();
    }
    EXPECT_EQ(rpc__clock_stamp(), clock + row.clock);
    EXPECT_EQ(rpc__clock_ran(), ran + row.ran);
    EXPECT_EQ(rpc__clock_absent(), absent + row.clock - row.ran);
    EXPECT_EQ(rpc__clock_ran_ms(), ran_ms + row.ran * 100);
    EXPECT_EQ(rpc__clock_ran_ms(), static_cast<long long>(rpc__clock_ran()) * 100);
  }
  rpc__clock_pass_due(FALSE, 0);
}

// No reading of the time ran in milliseconds is earlier than one given
// before. The process stops between a reader's look at the clock and the
// absences it takes from it, while another thread counts the stop as an
// absence: the reader's reading is of after the stop, not the reading of
// before less the absence. A reading late in a tick, then a stop that the
// absence counts from the tick's start and that ends early in its own tick:
// the time ran stands still until it passes the reading given.
TEST_F(Clock, AReadingOfTheTimeRanIsNeverEarlierThanOneGivenBefore) {
  static std::atomic<bool> stop_here{false};
  static std::atomic<unsigned32> stop_ms{0};
  static std::thread counter;
  static std::atomic<bool> counted{false};
  const struct {
    const char *what;
    unsigned32 into_tick_ms;  // of the reading before the stop
    rpc_clock_t due_in;       // ticks from the clock to the pass due
    unsigned32 stop_ms;
    bool as_read;  // the stop comes as the reader has looked at the clock
    long long moved_ms;
  } rows[] = {
      {"a stop counted by another thread as the reader reads: the time ran up to the pass", 0, 2, 3000, true,
       200},
      {"a reading late in a tick, a stop counted from the tick's start ending early in its own: none", 90, 0,
       2950, false, 0},
  };
  dce_time_fake_on_read([] {
    if (!stop_here.exchange(false)) return;
    dce_time_fake_advance(stop_ms);
    counter = std::thread([] {
      rpc__clock_update();
      counted = true;
    });
    (void)eventually([] { return counted.load(); });
  });
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    to_next_tick(0);
    rpc__clock_update();
    const rpc_clock_t clock = rpc__clock_stamp();
    dce_time_fake_advance(row.into_tick_ms);
    rpc__clock_pass_due(TRUE, clock + row.due_in);
    const long long before = rpc__clock_ran_ms();
    const rpc_clock_t ran_before = rpc__clock_ran();
    counted = false;
    if (row.as_read) {
      stop_ms = row.stop_ms;
      stop_here = true;
    } else {
      dce_time_fake_advance(row.stop_ms);
    }
    const long long across = rpc__clock_ran_ms();
    if (counter.joinable()) counter.join();
    EXPECT_EQ(across - before, row.moved_ms);
    EXPECT_EQ(rpc__clock_ran_ms(), across);
    EXPECT_GE(rpc__clock_ran(), ran_before);
    EXPECT_EQ(across / 100, static_cast<long long>(rpc__clock_ran()));
  }
  dce_time_fake_on_read(nullptr);
  rpc__clock_pass_due(FALSE, 0);
}

// Threads reading the time ran, in ticks and in milliseconds, while the
// process stops again and again (each stop counted as an absence from the
// start of a tick in which every thread read late, and ending early in its
// own), and once for longer than the jump limit: no thread sees either go
// back.
TEST_F(Clock, ThreadsReadingTheTimeRanAcrossStopsNeverSeeItGoBack) {
  constexpr int kReaders = 4;
  std::atomic<bool> done{false};
  std::atomic<int> went_back{0};
  std::atomic<unsigned> reads[kReaders] = {};
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; i++)
    readers.emplace_back([&, i] {
      long long seen_ms = 0;
      rpc_clock_t seen = 0;
      while (!done) {
        const long long ms = rpc__clock_ran_ms();
        const rpc_clock_t ticks = rpc__clock_ran();
        if (ms < seen_ms || static_cast<signed32>(ticks - seen) < 0) went_back++;
        seen_ms = ms;
        seen = ticks;
        reads[i]++;
      }
    });
  // Every reader has read twice since (the second reading began after the
  // clock was moved).
  auto all_read = [&] {
    unsigned from[kReaders];
    for (int i = 0; i < kReaders; i++) from[i] = reads[i];
    return eventually([&] {
      for (int i = 0; i < kReaders; i++)
        if (reads[i] < from[i] + 2) return false;
      return true;
    });
  };
  bool kept_up = true;
  for (int stop = 0; stop < 20 && kept_up; stop++) {
    to_next_tick(90);
    rpc__clock_update();
    rpc__clock_pass_due(TRUE, rpc__clock_stamp());
    kept_up = all_read();
    dce_time_fake_advance(stop == 10 ? 65000 : 2950);
    kept_up = kept_up && all_read();
  }
  done = true;
  for (std::thread &t : readers) t.join();
  EXPECT_TRUE(kept_up);
  EXPECT_EQ(went_back.load(), 0);
  rpc__clock_pass_due(FALSE, 0);
}

// The ticks from a time stamp to a reading of the clock: a stamp taken
// after the reading (by a thread that read the clock later) is not yet,
// never about 2^32 ticks ago; across the clock's wrap, the ticks between.
TEST_F(Clock, ElapsedReadsAStampAheadOfTheClockAsNoTime) {
  EXPECT_EQ(rpc__clock_elapsed(1000, 1005), 5u);
  EXPECT_EQ(rpc__clock_elapsed(1005, 1005), 0u);
  EXPECT_EQ(rpc__clock_elapsed(1006, 1005), 0u);
  EXPECT_EQ(rpc__clock_elapsed(0xfffffffbu, 5), 10u);
}

// The system clock going back, within the time the clock has run or past
// its start (where a tick lies before the base): a tick still reads as the
// system time it stands for, so that a timed wait ends when it should.
TEST_F(Clock, TimespecFollowsTheSystemClockBack) {
  const struct {
    const char *what;
    unsigned32 run, back;  // seconds
  } cases[] = {
      {"an hour back, after two hours", 7200, 3600},
      {"an hour back, ten seconds after the start", 10, 3600},
      {"three years back", 10, 3 * 365 * 86400},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    dce_time_fake_set(kFakeStart, 0);
    rpc__clock_reset();
    rpc__clock_update();
    dce_time_fake_set(kFakeStart + c.run, 0);
    rpc__clock_update();
    const unsigned32 now = kFakeStart + c.run - c.back;
    dce_time_fake_set(now, 0);
    rpc__clock_update();
    const rpc_clock_t stamp = rpc__clock_stamp();
    dce_timespec_t t;
    rpc__clock_timespec(stamp, &t);
    EXPECT_EQ(t.tv_sec, now);
    EXPECT_EQ(t.tv_nsec, 0);
    rpc__clock_timespec(stamp + 25, &t);
    EXPECT_EQ(t.tv_sec, now + 2);
    EXPECT_EQ(t.tv_nsec, 500000000);
  }
}

TEST_F(Clock, TimespecOfATickIsItsSystemTime) {
  dce_timespec_t t;
  rpc__clock_timespec(1, &t);
  EXPECT_EQ(t.tv_sec, kFakeStart);
  EXPECT_EQ(t.tv_nsec, 0);
  rpc__clock_timespec(126, &t);
  EXPECT_EQ(t.tv_sec, kFakeStart + 12);
  EXPECT_EQ(t.tv_nsec, 500000000);
}

}  // namespace
