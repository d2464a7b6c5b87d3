// Diagnostics: switch lists, trace prefixes and their order, the cut of long
// lines, the lock trace under RPC_LOG, and the fatal report.
#include <stdlib.h>

#include <regex>
#include <string>
#include <thread>

#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpctimer.h"
#include "rpc_test.h"

namespace {

// The switches, the printing of lock codes and the clock are the
// process's: each test starts with the switches off, and leaves the tests
// after it with them off, no codes printed and the real clock.
class Diagnostics : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__dbg_clear_switches();
  }
  void TearDown() override {
    rpc__dbg_clear_switches();
    rpc__dbg_set_lock_trace_print(FALSE);
    unsetenv("RPC_LOG");
    dce_time_use_real();
  }
};

// A cell given for all threads takes the codes of the runtime's threads
// too, once it was started.
constexpr const char *kRuntimeThreadsLock =
    "the runtime was started before this test and its threads lock too: run it in a process of its own";

TEST_F(Diagnostics, SwitchListsSetLevels) {
  struct Case {
    const char *list;
    std::vector<std::pair<int, int>> levels;  // switch, level
  };
  const Case cases[] = {
      {"0.1,1.1,2.7,23.7,24.5", {{0, 1}, {1, 1}, {2, 7}, {23, 7}, {24, 5}, {3, 0}}},
      {"1-3.4", {{0, 0}, {1, 4}, {2, 4}, {3, 4}, {4, 0}}},
      {"45", {{39, 1}, {38, 0}}},
      {"5-2", {{2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {"3.300", {{3, 44}}},
      {"7,", {{7, 1}}},
      {"10-50.2", {{9, 0}, {10, 2}, {39, 2}}},
  };
  for (const Case &c : cases) {
    rpc__dbg_clear_switches();
    unsigned32 status = 1;
    rpc__dbg_set_switches(c.list, &status);
    EXPECT_EQ(status, 0u);
    for (const auto &l : c.levels) EXPECT_EQ(rpc__dbg_level(l.first), l.second) << c.list << " switch " << l.first;
  }
  EXPECT_EQ(rpc__dbg_level(40), 0);
}

TEST_F(Diagnostics, PrefixesComeInPidTimeThreadOrder) {
  unsigned32 status;
  rpc__dbg_set_switches("23,24,27", &status);
  testing::internal::CaptureStderr();
  rpc__printf("hello %d\n", 5);
  std::string line = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(
      line, std::regex("\\[pid: [0-9]{6,}\\] \\[time: [0-9]{6,} fact: -?[0-9]+\\] \\[thread: [0-9a-f]{8}\\] hello 5\n")))
      << line;
  rpc__dbg_set_switches("24.0,27.0", &status);
  testing::internal::CaptureStderr();
  rpc__printf("x\n");
  line = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(line, std::regex("\\[thread: [0-9a-f]{8}\\] x\n"))) << line;
}

TEST_F(Diagnostics, LongTraceLinesAreCut) {
  std::string text(500, 'a');
  testing::internal::CaptureStderr();
  rpc__printf("%s\n", text.c_str());
  std::string line = testing::internal::GetCapturedStderr();
  EXPECT_EQ(line, std::string(RPC_C_DBG_LINE_MAX - 1, 'a'));
}

TEST_F(Diagnostics, SourceTrailerOnlyWithSwitch17) {
  testing::internal::CaptureStderr();
  rpc__print_source("rpcmem", 42);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  unsigned32 status;
  rpc__dbg_set_switches("17", &status);
  testing::internal::CaptureStderr();
  rpc__print_source("rpcmem", 42);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "    [file: rpcmem, line: 42]\n");
}

TEST_F(Diagnostics, RpcLogPrintsTheCodesAroundARuntimeLock) {
  // The runtime reads RPC_LOG, and creates its global mutex, at its first
  // start only.
  if (rpc__is_initialized())
    GTEST_SKIP() << "the runtime was started before this test: run it in a process of its own";
  setenv("RPC_LOG", "1", 1);
  dce_time_use_fake(kFakeStart, 0);  // the timer thread then sleeps until told
  testing::internal::CaptureStdout();
  rpc__init();
  ASSERT_TRUE(eventually([] { return dce_time_fake_waiters() == 1; }));
  std::string startup = testing::internal::GetCapturedStdout();
  EXPECT_EQ(startup.substr(0, 8), "856\n857\n");  // the global mutex is created first
  testing::internal::CaptureStdout();
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "860\n861\n864\n865\n");
  // The timer thread writes the cell too, should it wake.
  EXPECT_EQ(__atomic_load_n(rpc__dbg_lock_trace_cell(), __ATOMIC_RELAXED), 865);
}

TEST_F(Diagnostics, LockTraceCellCanBeReplaced) {
  if (rpc__is_initialized()) GTEST_SKIP() << kRuntimeThreadsLock;
  unsigned16 other = 0;
  rpc__dbg_set_lock_trace_cell(&other);
  dce_pthread_mutex_t m = nullptr;
  RPC_MUTEX_INIT(m);
  EXPECT_EQ(other, 857);
  dce_pthread_cond_t none = nullptr;
  RPC_COND_SIGNAL(none);
  EXPECT_EQ(other, 879);  // a refused operation still leaves its codes
  RPC_MUTEX_DELETE(m);
  rpc__dbg_set_lock_trace_cell(nullptr);
}

// Each thread has a cell of its own until one is given for all: another
// thread's lock operations leave this thread's last code where it was,
// and a replacement cell takes every thread's codes.
TEST_F(Diagnostics, EachThreadLeavesItsCodesInItsOwnCellUntilOneIsGivenForAll) {
  if (rpc__is_initialized()) GTEST_SKIP() << kRuntimeThreadsLock;
  dce_pthread_mutex_t m = nullptr;
  RPC_MUTEX_INIT(m);
  unsigned16 *mine = rpc__dbg_lock_trace_cell();
  ASSERT_EQ(*mine, 857);
  unsigned16 *theirs = nullptr;
  std::thread([&] {
    RPC_MUTEX_LOCK(m);
    RPC_MUTEX_UNLOCK(m);
    theirs = rpc__dbg_lock_trace_cell();
  }).join();
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(*mine, 857);
  unsigned16 shared = 0;
  rpc__dbg_set_lock_trace_cell(&shared);
  std::thread([&] {
    RPC_MUTEX_LOCK(m);
    RPC_MUTEX_UNLOCK(m);
  }).join();
  EXPECT_EQ(shared, 865);
  EXPECT_EQ(rpc__dbg_lock_trace_cell(), &shared);
  rpc__dbg_set_lock_trace_cell(nullptr);
  RPC_MUTEX_DELETE(m);
  EXPECT_EQ(rpc__dbg_lock_trace_cell(), mine);
  EXPECT_EQ(*mine, 859);
}

TEST_F(Diagnostics, FatalReportNamesTheBaseNameAndAborts) {
  EXPECT_DEATH(rpc__fatal_error("lookaside list is corrupted", "/src/dce/rpc/rpclist.c", 88),
               "^\\(rpc\\) \\*\\*\\* FATAL ERROR \"lookaside list is corrupted\" at rpclist\\.c\\\\88 \\*\\*\\*\n");
  EXPECT_DEATH(rpc__fatal_error("x", "rpclist", 1), "at rpclist\\\\1 \\*\\*\\*");
}

}  // namespace
