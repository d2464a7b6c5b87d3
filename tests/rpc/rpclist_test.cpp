// Typed memory and lookaside lists: zero-filled blocks, the memory trace,
// reuse order of kept elements, and the fatal ends of a damaged list and of
// an alloc routine that raises.
#include <string.h>

#include <vector>

#include "rpc/cominit.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpclist.h"
#include "rpc/rpcmem.h"
#include "rpc_test.h"

namespace {

class Memory : public RpcTest {};

struct Element {
  rpc_list_t links;
  int payload;
  int allocs;
};

std::vector<pointer_t> freed_by_routine;
void on_alloc(pointer_t e) { static_cast<Element *>(e)->allocs++; }
void on_free(pointer_t e) { freed_by_routine.push_back(e); }
void raising_alloc(pointer_t) { exc_raise_status(exc_s_insfmem); }
// The runtime's timer thread writes the lock-trace cell as it takes the
// global mutex: the cell is read as the runtime writes it, atomically.
unsigned16 LastLockCode() { return __atomic_load_n(rpc__dbg_lock_trace_cell(), __ATOMIC_RELAXED); }

TEST_F(Memory, BlocksAreZeroFilledAndReallocKeepsTheContent) {
  auto *p = static_cast<unsigned char *>(rpc__mem_alloc(64, RPC_C_MEM_STRING));
  for (int i = 0; i < 64; i++) ASSERT_EQ(p[i], 0);
  memset(p, 7, 64);
  p = static_cast<unsigned char *>(rpc__mem_realloc(p, 4096, RPC_C_MEM_STRING));
  for (int i = 0; i < 64; i++) ASSERT_EQ(p[i], 7);
  rpc__mem_free(p, RPC_C_MEM_STRING);
  EXPECT_EQ(LastLockCode(), 887);
}

TEST_F(Memory, TraceFollowsSwitches20And21) {
  unsigned32 status;
  rpc__dbg_set_switches("0,20.255", &status);
  testing::internal::CaptureStderr();
  void *p = rpc__mem_alloc(16, 52);
  rpc__mem_free(p, 52);
  std::string all = testing::internal::GetCapturedStderr();
  EXPECT_NE(all.find("(rpc__mem_alloc) type 34 - 10 @ "), std::string::npos) << all;
  EXPECT_NE(all.find("(rpc__mem_free) type 34 @ "), std::string::npos) << all;

  rpc__dbg_set_switches("20.10,21.57", &status);  // only type 57
  testing::internal::CaptureStderr();
  p = rpc__mem_alloc(16, 52);
  rpc__mem_free(p, 52);
  p = rpc__mem_alloc(16, 57);
  rpc__mem_free(p, 57);
  all = testing::internal::GetCapturedStderr();
  EXPECT_EQ(all.find("type 34"), std::string::npos) << all;
  EXPECT_NE(all.find("(rpc__mem_alloc) type 39 - 10 @ "), std::string::npos) << all;

  rpc__dbg_set_switches("0.0", &status);  // nothing without switch 0
  testing::internal::CaptureStderr();
  p = rpc__mem_alloc(16, 57);
  rpc__mem_free(p, 57);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Memory, KeptElementsComeBackInTheOrderTheyWereFreed) {
  freed_by_routine.clear();
  dce_pthread_mutex_t own = nullptr;
  ASSERT_EQ(dce_pthread_mutex_init(&own, nullptr), 0);
  rpc_list_desc_t list;
  rpc__list_desc_init(&list, 2, sizeof(Element), 99, on_alloc, on_free, &own, nullptr);
  EXPECT_EQ(list.use_global_mutex, 0u);
  auto *a = static_cast<Element *>(rpc__list_element_alloc(&list, TRUE));
  auto *b = static_cast<Element *>(rpc__list_element_alloc(&list, TRUE));
  auto *c = static_cast<Element *>(rpc__list_element_alloc(&list, TRUE));
  EXPECT_EQ(a->allocs + b->allocs + c->allocs, 3);
  a->payload = 1;
  b->payload = 2;
  rpc__list_element_free(&list, a);
  rpc__list_element_free(&list, b);
  rpc__list_element_free(&list, c);  // over the maximum: the free routine, then memory
  ASSERT_EQ(freed_by_routine.size(), 1u);
  EXPECT_EQ(freed_by_routine[0], c);
  EXPECT_EQ(list.cur_size, 2u);
  EXPECT_EQ(rpc__list_element_alloc(&list, TRUE), a);
  EXPECT_EQ(a->payload, 1);  // handed out unchanged, the alloc routine not called
  EXPECT_EQ(a->allocs, 1);
  EXPECT_EQ(rpc__list_element_alloc(&list, TRUE), b);
  auto *fresh = static_cast<Element *>(rpc__list_element_alloc(&list, TRUE));
  EXPECT_EQ(fresh->payload, 0);
  EXPECT_EQ(fresh->allocs, 1);
  rpc__mem_free(a, 99);
  rpc__mem_free(b, 99);
  rpc__mem_free(fresh, 99);
  dce_pthread_mutex_destroy(&own);
}

TEST_F(Memory, ManyElementsAtOnceAreTheKeptOnesInOrderThenFreshOnes) {
  dce_pthread_mutex_t own = nullptr;
  ASSERT_EQ(dce_pthread_mutex_init(&own, nullptr), 0);
  rpc_list_desc_t list;
  rpc__list_desc_init(&list, 4, sizeof(Element), 99, on_alloc, nullptr, &own, nullptr);
  void *first[2] = {};
  rpc__list_elements_alloc(&list, first, 2);  // an empty list: both fresh
  ASSERT_NE(first[0], nullptr);
  ASSERT_NE(first[1], nullptr);
  EXPECT_NE(first[0], first[1]);
  rpc__list_element_free(&list, first[1]);
  rpc__list_element_free(&list, first[0]);
  void *got[4] = {};
  rpc__list_elements_alloc(&list, got, 4);
  EXPECT_EQ(got[0], first[1]);
  EXPECT_EQ(got[1], first[0]);
  EXPECT_EQ(list.cur_size, 0u);
  for (int i = 2; i < 4; i++) {
    ASSERT_NE(got[i], nullptr);
    EXPECT_NE(got[i], first[0]);
    EXPECT_NE(got[i], first[1]);
    EXPECT_EQ(static_cast<Element *>(got[i])->allocs, 1);  // the alloc routine ran for each fresh one
  }
  EXPECT_NE(got[2], got[3]);
  EXPECT_EQ(static_cast<Element *>(got[0])->allocs, 1);  // and not again for the kept ones
  for (void *e : got) rpc__mem_free(e, 99);
  dce_pthread_mutex_destroy(&own);
}

TEST_F(Memory, ListsWithoutOwnMutexUseTheGlobalOne) {
  // The element's alloc is to be the runtime's first start, its timer
  // thread the one waiter on the fake clock.
  if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
  rpc_list_desc_t list;
  rpc__list_desc_init(&list, 4, sizeof(Element), 99, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(list.use_global_mutex, 1u);
  dce_time_use_fake(kFakeStart, 0);  // keeps the timer thread asleep
  void *e = rpc__list_element_alloc(&list, FALSE);  // starts the runtime for its mutex
  ASSERT_TRUE(eventually([] { return dce_time_fake_waiters() == 1; }));
  rpc__list_element_free(&list, e);
  EXPECT_EQ(LastLockCode(), 865);
  EXPECT_EQ(rpc__list_element_alloc(&list, FALSE), e);
  rpc__mem_free(e, 99);
}

TEST_F(Memory, AKeptCountWithAnEmptyListIsFatal) {
  rpc_list_desc_t list;
  rpc__list_desc_init(&list, 4, sizeof(Element), 99, nullptr, nullptr, nullptr, nullptr);
  list.cur_size = 1;
  EXPECT_DEATH(rpc__list_element_alloc(&list, TRUE), "FATAL ERROR \"lookaside list is corrupted\" at rpclist");
}

TEST_F(Memory, AnAllocRoutineThatRaisesIsFatal) {
  dce_pthread_mutex_t own = nullptr;
  ASSERT_EQ(dce_pthread_mutex_init(&own, nullptr), 0);
  rpc_list_desc_t list;
  rpc__list_desc_init(&list, 4, sizeof(Element), 99, raising_alloc, nullptr, &own, nullptr);
  EXPECT_DEATH(rpc__list_element_alloc(&list, TRUE),
               "\\(rpc__list_element_alloc\\) \\(\\*list_desc->alloc_rtn\\) \\(element\\) call failed");
  dce_pthread_mutex_destroy(&own);
}

}  // namespace
