// Fragment buffers: sizes, alignment, release through the buffer's own
// routine to its own list, and at most eight kept of each kind.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cn_fixture.h"
#include "rpc/cn/cnfbuf.h"
#include "rpc/rpcmutex.h"

namespace {

class CnFbuf : public cntest::CnTest {
 protected:
  // Small buffers are taken and released under the global mutex.
  void SetUp() override {
    cntest::CnTest::SetUp();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
  }
  void TearDown() override { RPC_MUTEX_UNLOCK(rpc_g_global_mutex); }
};

TEST_F(CnFbuf, FreshBuffersAreEmptyAlignedAndHoldTheirCapacity) {
  struct Kind {
    boolean32 large;
    unsigned32 capacity;
    rpc_cn_fragbuf_dealloc_fn_t release;
    unsigned32 block;
  } kinds[] = {{TRUE, 4096, rpc__cn_fragbuf_free_large, rpc_g_cn_lg_fbuf_lookaside_list.element_size},
               {FALSE, 256, rpc__cn_fragbuf_free_small, rpc_g_cn_sm_fbuf_lookaside_list.element_size}};
  for (const Kind &k : kinds) {
    rpc_cn_fragbuf_p_t fb = rpc__cn_fragbuf_alloc(k.large);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->data_size, 0u);
    EXPECT_EQ(fb->max_data_size, k.capacity);
    EXPECT_EQ(fb->fragbuf_dealloc, k.release);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fb->data_p) % 8, 0u);
    EXPECT_GE(fb->data_p, reinterpret_cast<unsigned8 *>(fb + 1));
    EXPECT_LE(fb->data_p + k.capacity, reinterpret_cast<unsigned8 *>(fb) + k.block);
    memset(fb->data_p, 0x5a, k.capacity);  // the whole area is writable
    fb->fragbuf_dealloc(fb);
  }
}

TEST_F(CnFbuf, EachKindGoesBackToItsOwnListAndIsNotZeroed) {
  cntest::SetAsideKept set_aside(&rpc_g_cn_lg_fbuf_lookaside_list, true);
  rpc_cn_fragbuf_p_t large = rpc__cn_fragbuf_alloc(TRUE);
  rpc_cn_fragbuf_p_t small = rpc__cn_fragbuf_alloc(FALSE);
  unsigned32 large_kept = rpc_g_cn_lg_fbuf_lookaside_list.cur_size;
  unsigned32 small_kept = rpc_g_cn_sm_fbuf_lookaside_list.cur_size;
  large->data_p[0] = 0xab;
  large->data_size = 100;
  RPC_CN_FRAGBUF_RELEASE(large);
  EXPECT_EQ(rpc_g_cn_lg_fbuf_lookaside_list.cur_size, large_kept + 1);
  EXPECT_EQ(rpc_g_cn_sm_fbuf_lookaside_list.cur_size, small_kept);
  RPC_CN_FRAGBUF_RELEASE(small);
  EXPECT_EQ(rpc_g_cn_sm_fbuf_lookaside_list.cur_size, small_kept + 1);
  // The kept buffer comes back with its bytes but an empty size.
  rpc_cn_fragbuf_p_t again = rpc__cn_fragbuf_alloc(TRUE);
  EXPECT_EQ(again, large);
  EXPECT_EQ(again->data_p[0], 0xab);
  EXPECT_EQ(again->data_size, 0u);
  RPC_CN_FRAGBUF_RELEASE(again);
}

TEST_F(CnFbuf, ManyLargeBuffersAtOnceAreTheKeptOnesThenFreshOnesEachReady) {
  cntest::SetAsideKept set_aside(&rpc_g_cn_lg_fbuf_lookaside_list, true);
  // More than one batch of the list: 40 buffers, the first from the list.
  std::vector<rpc_cn_fragbuf_p_t> held(3);
  for (auto &fb : held) fb = rpc__cn_fragbuf_alloc(TRUE);
  for (auto *fb : held) RPC_CN_FRAGBUF_RELEASE(fb);
  unsigned32 kept = rpc_g_cn_lg_fbuf_lookaside_list.cur_size;
  ASSERT_GE(kept, 3u);
  std::vector<rpc_cn_fragbuf_p_t> many(40);
  rpc__cn_fragbuf_alloc_large_n(many.data(), 40);
  EXPECT_EQ(rpc_g_cn_lg_fbuf_lookaside_list.cur_size, kept > 40 ? kept - 40 : 0u);
  for (size_t i = 0; i < many.size(); i++) {
    rpc_cn_fragbuf_p_t fb = many[i];
    ASSERT_NE(fb, nullptr) << i;
    EXPECT_EQ(fb->data_size, 0u) << i;
    EXPECT_EQ(fb->max_data_size, 4096u) << i;
    EXPECT_EQ(fb->fragbuf_dealloc, rpc__cn_fragbuf_free_large) << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fb->data_p) % 8, 0u) << i;
    for (size_t j = 0; j < i; j++) EXPECT_NE(many[j], fb) << j << " and " << i;
  }
  EXPECT_EQ(many[0], held[0]);  // kept buffers first, oldest freed first
  for (auto *fb : many) RPC_CN_FRAGBUF_RELEASE(fb);
}

TEST_F(CnFbuf, ABufferReleasedToAFullListIsFreed) {
  // The large list keeps a bulk transfer's stream of buffers, the small
  // one eight.
  const std::pair<boolean32, unsigned32> kinds[] = {{TRUE, RPC_C_CN_LG_FRAGBUF_KEPT}, {FALSE, RPC_C_CN_FRAGBUF_KEPT}};
  for (const auto &[large, kept] : kinds) {
    rpc_list_desc_t &list = large ? rpc_g_cn_lg_fbuf_lookaside_list : rpc_g_cn_sm_fbuf_lookaside_list;
    std::vector<rpc_cn_fragbuf_p_t> held;
    for (unsigned32 i = 0; i <= kept; i++) held.push_back(rpc__cn_fragbuf_alloc(large));
    EXPECT_EQ(list.cur_size, 0u);
    for (rpc_cn_fragbuf_p_t fb : held) RPC_CN_FRAGBUF_RELEASE(fb);
    EXPECT_EQ(list.cur_size, kept);
  }
}

}  // namespace
