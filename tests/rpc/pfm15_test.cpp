// The version-1.5 cleanup handlers: statuses through the jump, the inhibit
// count, per-thread stacks, the exits without a record, and how their jumps
// and the TRY frames leave each other's stacks.
#include <setjmp.h>

#include <atomic>
#include <thread>

#include "rpc/exc_handling.h"
#include "rpc/pfm15.h"
#include "rpc_test.h"

namespace {

// Establishes a handler, signals status (or not, for 0xFFFFFFFE) and gives
// what pfm_$cleanup returned the second time and the inhibit count there.
struct Seen {
  unsigned32 first, second, inhibit;
};
Seen SignalUnder(unsigned32 status) {
  pfm_$cleanup_rec_t rec;
  static thread_local Seen seen;
  seen = {0, 0, 0};
  unsigned32 st = pfm_$cleanup(setjmp(rec.buf), &rec);
  if (st != pfm_$cleanup_set) {
    seen.second = st;
    seen.inhibit = pfm__inhibit_count();
    pfm_$enable();
    return seen;
  }
  seen.first = st;
  pfm_$signal(status);
}

TEST(Pfm15, StatusesThroughTheJump) {
  const struct {
    const char *what;
    unsigned32 status, returned;
  } cases[] = {
      {"a status comes back as signalled", 0x1c010003u, 0x1c010003u},
      {"0 arrives as 0", 0, 0},
      {"all bits set", 0xFFFFFFFFu, 0xFFFFFFFFu},
  };
  for (const auto &c : cases) {
    const Seen s = SignalUnder(c.status);
    EXPECT_EQ(s.first, pfm_$cleanup_set) << c.what;
    EXPECT_EQ(s.second, c.returned) << c.what;
    EXPECT_EQ(s.inhibit, 1u) << c.what << ": the handler runs inhibited";
    EXPECT_EQ(pfm__inhibit_count(), 0u) << c.what;
  }
  pfm_$inhibit();
  pfm_$inhibit();
  EXPECT_EQ(SignalUnder(1).inhibit, 3u) << "saved count + 1";
  pfm_$enable();
  pfm_$enable();
  EXPECT_EQ(pfm__inhibit_count(), 0u);
  pfm_$enable();
  EXPECT_EQ(pfm__inhibit_count(), 0u) << "never below 0";
}

TEST(Pfm15, ReleaseOnlyTheTopRecord) {
  pfm_$cleanup_rec_t outer, inner;
  unsigned32 st;
  ASSERT_EQ(pfm_$cleanup(0, &outer), pfm_$cleanup_set);
  ASSERT_EQ(pfm_$cleanup(0, &inner), pfm_$cleanup_set);
  pfm_$rls_cleanup(&outer, &st);
  EXPECT_EQ(st, pfm_$cleanup_not_found);
  pfm_$rls_cleanup(&inner, &st);
  EXPECT_EQ(st, 0u);
  pfm_$reset_cleanup(&inner, &st);
  EXPECT_EQ(st, 0u);
  pfm_$rls_cleanup(&inner, &st);
  EXPECT_EQ(st, 0u);
  pfm_$rls_cleanup(&outer, &st);
  EXPECT_EQ(st, 0u);
  pfm_$rls_cleanup(&outer, &st);
  EXPECT_EQ(st, pfm_$cleanup_not_found) << "empty stack";
}

TEST(Pfm15DeathTest, SignalWithoutRecordEndsTheProcess) {
  EXPECT_EXIT(pfm_$signal(0), ::testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(pfm_$signal_ok(), ::testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(pfm_$signal(0x1c010003u), ::testing::ExitedWithCode(255),
              "^\\*\\*\\* Exiting: exception caught by PFM system cleanup handler\n\\*\\*\\* status 1c010003\n$");
}

std::atomic<int> g_ready{0};
constexpr int kThreads = 4;

// Each thread signals its own status once all have a handler.
unsigned32 SignalOwnStatus(unsigned32 status) {
  pfm_$cleanup_rec_t rec;
  unsigned32 st = pfm_$cleanup(setjmp(rec.buf), &rec);
  if (st != pfm_$cleanup_set) {
    pfm_$enable();
    return st;
  }
  g_ready++;
  while (g_ready.load() < kThreads) std::this_thread::yield();
  pfm_$signal(status);
}

TEST(Pfm15, ThreadsSignallingAtOnceReachTheirOwnHandlers) {
  unsigned32 got[kThreads] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; i++)
    threads.emplace_back([&got, i] { got[i] = SignalOwnStatus(0x1c010000u + static_cast<unsigned32>(i)); });
  for (auto &t : threads) t.join();
  for (int i = 0; i < kThreads; i++) EXPECT_EQ(got[i], 0x1c010000u + static_cast<unsigned32>(i));
}

// A record pushed, then a TRY opened and left by a signal: the TRY is gone.
unsigned32 SignalAcrossTry() {
  pfm_$cleanup_rec_t rec;
  unsigned32 st = pfm_$cleanup(setjmp(rec.buf), &rec);
  if (st != pfm_$cleanup_set) {
    pfm_$enable();
    return st;
  }
  TRY
    pfm_$signal(0x1c010005u);
  CATCH_ALL
    st = 1;
  ENDTRY
  return st;
}

// A record pushed inside a TRY that an exception leaves; then a signal must
// reach the record pushed before the TRY.
unsigned32 RaiseAcrossRecordThenSignal() {
  pfm_$cleanup_rec_t outer, inner;
  volatile unsigned32 caught = 0;
  unsigned32 st = pfm_$cleanup(setjmp(outer.buf), &outer);
  if (st != pfm_$cleanup_set) {
    pfm_$enable();
    return caught == 0x16c9a01au ? st : 0;
  }
  TRY
    if (pfm_$cleanup(setjmp(inner.buf), &inner) == pfm_$cleanup_set)
      exc_raise_status(0x16c9a01au);
    else
      caught = 99;  // the signal came back through the dropped record
  CATCH_ALL
    caught = THIS_CATCH->value.status;
  ENDTRY
  pfm_$signal(0x1c010007u);
}

TEST(Pfm15, JumpsOfBothKindsLeaveEachOthersStacksSound) {
  dce_pthread_init();
  EXPECT_EQ(SignalAcrossTry(), 0x1c010005u);
  EXPECT_EQ(exc__top_ctx(), nullptr) << "the TRY the signal left is closed";
  volatile unsigned32 seen = 0;
  TRY
    exc_raise_status(0x16c9a012u);
  CATCH_ALL
    seen = THIS_CATCH->value.status;
  ENDTRY
  EXPECT_EQ(seen, 0x16c9a012u) << "TRY frames still work";

  EXPECT_EQ(RaiseAcrossRecordThenSignal(), 0x1c010007u);
  pfm_$cleanup_rec_t rec;
  unsigned32 st;
  ASSERT_EQ(pfm_$cleanup(0, &rec), pfm_$cleanup_set);
  pfm_$rls_cleanup(&rec, &st);
  EXPECT_EQ(st, 0u) << "no stale record left below";
}

}  // namespace
