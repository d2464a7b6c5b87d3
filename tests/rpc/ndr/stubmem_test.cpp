// Stub memory lists and allocation contexts: alignment and list links after
// frees anywhere, the thread's default pair, owned and borrowed contexts,
// what runs without a context, and exhausted memory in both forms.
#include <stdlib.h>
#include <string.h>

#include <thread>
#include <vector>

#include "rpc/exc_handling.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubmem.h"
#include "tests/rpc/rpc_test.h"

namespace {

class StubMem : public RpcTest {};

pointer_t stub_pair_allocate(size_t size) { return malloc(size); }

struct Header {
  rpc_stub_mem_list_t *owner;
  Header *next, *previous;
};
Header *block_of(pointer_t user) {
  Header *h;
  memcpy(&h, static_cast<unsigned8 *>(user) - sizeof(pointer_t), sizeof h);
  return h;
}

// The list from newest to oldest, checking every link on the way.
std::vector<pointer_t> walk(rpc_stub_mem_list_t *head) {
  std::vector<pointer_t> blocks;
  Header *previous = nullptr;
  for (Header *b = static_cast<Header *>(*head); b; previous = b, b = b->next) {
    EXPECT_EQ(b->previous, previous);
    blocks.push_back(b);
  }
  if (*head) {
    EXPECT_EQ(static_cast<Header *>(*head)->owner, head);
  }
  return blocks;
}

unsigned32 raised_status(void (*body)()) {
  volatile unsigned32 status = 0;
  TRY
    body();
  CATCH_ALL
    status = THIS_CATCH->value.status;
  ENDTRY
  return status;
}

// The system's own blocks and those of an allocator put in its place,
// small and large (fresh pages), each filled first where a reused block
// would show old contents.
pointer_t dirty_alloc(size_t size) {
  pointer_t p = malloc(size);
  if (p) memset(p, 0xA5, size);
  return p;
}

TEST_F(StubMem, ZeroedBlocksReadAsZerosAndGoWithTheirList) {
  using Alloc = pointer_t (*)(size_t);
  for (Alloc system : {static_cast<Alloc>(malloc), static_cast<Alloc>(dirty_alloc)}) {
    rpc_g_stub_system_alloc = system;
    rpc_stub_mem_list_t head = nullptr;
    // A block freed first, so the next small one may reuse it.
    pointer_t used = rpc__stub_mem_alloc(&head, 64);
    memset(used, 0xA5, 64);
    rpc__stub_mem_free(&head, used);
    for (unsigned32 size : {1u, 64u, 4096u, 8u << 20}) {
      auto *p = static_cast<unsigned8 *>(rpc__stub_mem_alloc_zeroed(&head, size));
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
      bool zero = true;
      for (unsigned32 i = 0; i < size; i += size > 4096 ? 4093 : 1) zero = zero && p[i] == 0;
      EXPECT_TRUE(zero && p[size - 1] == 0) << size;
    }
    EXPECT_EQ(walk(&head).size(), 4u);
    rpc__stub_mem_free_all(&head);
    EXPECT_EQ(head, nullptr);
    rpc_g_stub_system_alloc = malloc;
  }
}

TEST_F(StubMem, BlocksAreEightAlignedAndHoldTheirSize) {
  rpc_stub_mem_list_t head = nullptr;
  for (unsigned32 size : {0u, 1u, 7u, 8u, 9u, 100u, 4096u}) {
    auto *p = static_cast<unsigned8 *>(rpc__stub_mem_alloc(&head, size));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    auto *start = reinterpret_cast<unsigned8 *>(block_of(p));
    EXPECT_GE(p, start + 3 * sizeof(pointer_t) + sizeof(pointer_t));
    memset(p, 0xab, size);  // the sanitizer sees a write past the block
  }
  EXPECT_EQ(walk(&head).size(), 7u);
  rpc__stub_mem_free_all(&head);
  EXPECT_EQ(head, nullptr);
}

TEST_F(StubMem, FreeingAnyBlockKeepsTheListConsistent) {
  for (int which = 0; which < 3; which++) {
    SCOPED_TRACE(which);
    rpc_stub_mem_list_t head = nullptr;
    pointer_t oldest = rpc__stub_mem_alloc(&head, 16);
    pointer_t middle = rpc__stub_mem_alloc(&head, 16);
    pointer_t newest = rpc__stub_mem_alloc(&head, 16);
    pointer_t order[3] = {newest, middle, oldest};
    rpc__stub_mem_free(&head, order[which]);
    std::vector<pointer_t> left = walk(&head);
    ASSERT_EQ(left.size(), 2u);
    std::vector<pointer_t> expected;
    for (int i = 0; i < 3; i++)
      if (i != which) expected.push_back(block_of(order[i]));
    EXPECT_EQ(left, expected);
    rpc__stub_mem_free_all(&head);
  }
}

TEST_F(StubMem, ItemFreeFindsTheListThroughTheNewestBlock) {
  rpc_stub_mem_list_t head = nullptr;
  pointer_t blocks[4];
  for (auto &b : blocks) b = rpc__stub_mem_alloc(&head, 24);
  rpc__stub_mem_item_free(blocks[0]);  // the oldest
  rpc__stub_mem_item_free(blocks[3]);  // the newest
  EXPECT_EQ(walk(&head), (std::vector<pointer_t>{block_of(blocks[2]), block_of(blocks[1])}));
  rpc__stub_mem_item_free(blocks[2]);
  rpc__stub_mem_item_free(blocks[1]);
  EXPECT_EQ(head, nullptr);
}

TEST_F(StubMem, AThreadWithoutAContextGetsMallocAndFree) {
  rpc_stub_alloc_fn_t old_allocate = nullptr;
  rpc_stub_free_fn_t old_free = nullptr;
  EXPECT_EQ(rpc__stub_get_thread_handle(), nullptr);
  rpc__stub_swap_client_alloc_free(stub_pair_allocate, free, &old_allocate, &old_free);
  EXPECT_EQ(old_allocate, static_cast<rpc_stub_alloc_fn_t>(malloc));
  EXPECT_EQ(old_free, static_cast<rpc_stub_free_fn_t>(free));
  ASSERT_NE(rpc__stub_get_thread_handle(), nullptr);
  EXPECT_EQ(rpc__stub_get_thread_handle()->p_allocate, stub_pair_allocate);
  pointer_t record[8] = {};
  rpc__stub_copy_client_alloc_free(record);
  EXPECT_EQ(record[6], reinterpret_cast<pointer_t>(stub_pair_allocate));
  EXPECT_EQ(record[7], reinterpret_cast<pointer_t>(free));
  rpc_ss_marsh_state_t state = {};
  rpc__stub_get_client_alloc_free(&state);
  EXPECT_EQ(state.p_allocate, stub_pair_allocate);
  EXPECT_EQ(state.p_free, static_cast<rpc_stub_free_fn_t>(free));
  rpc__stub_set_client_alloc_free(malloc, free);
  rpc__stub_client_free(malloc(10));
  rpc__stub_disable_allocate();
  EXPECT_EQ(rpc__stub_get_thread_handle(), nullptr);
}

TEST_F(StubMem, DisableFreesWhatEnableCollected) {
  rpc__stub_enable_allocate();
  rpc_stub_thread_support_t *support;
  rpc__stub_current_support(&support);
  pointer_t a = rpc__stub_allocate(10);
  pointer_t b = rpc__stub_allocate(20);
  pointer_t c = support->p_allocate(30);  // the stub pair goes to the same list
  EXPECT_EQ(walk(&support->memory_handle->memory).size(), 3u);
  rpc__stub_free(b);
  EXPECT_EQ(walk(&support->memory_handle->memory),
            (std::vector<pointer_t>{block_of(c), block_of(a)}));
  rpc__stub_disable_allocate();  // the leak check sees a and c if they stay
  EXPECT_EQ(rpc__stub_get_thread_handle(), nullptr);
  rpc__stub_disable_allocate();
  unsigned32 status = 1;
  rpc__stub_disable_allocate_status(&status);
  EXPECT_EQ(status, 0u);
}

TEST_F(StubMem, HelperThreadsAllocateIntoABorrowedContext) {
  rpc__stub_enable_allocate();
  rpc_stub_thread_support_t *support = rpc__stub_get_thread_handle();
  std::thread helper([support] {
    unsigned32 status = 1;
    rpc__stub_set_thread_handle_status(support, &status);
    EXPECT_EQ(status, 0u);
    EXPECT_NE(rpc__stub_allocate(64), nullptr);
    // Leaving a borrowed context frees only the context record.
    rpc__stub_disable_allocate();
  });
  helper.join();
  EXPECT_EQ(walk(&support->memory_handle->memory).size(), 1u);
  rpc__stub_disable_allocate();
}

TEST_F(StubMem, AServerStubLendsItsRecordAndKeepsItsMemory) {
  rpc_stub_thread_support_t record;
  rpc_stub_mem_handle_t handle = {nullptr, nullptr};
  rpc__stub_server_init();
  rpc__stub_mem_handle_init(&record, &handle);
  pointer_t p = rpc__stub_allocate(40);
  EXPECT_EQ(walk(&handle.memory), (std::vector<pointer_t>{block_of(p)}));
  rpc__stub_mem_handle_release();
  EXPECT_EQ(rpc__stub_get_thread_handle(), nullptr);
  unsigned32 status = 1;
  EXPECT_EQ(rpc__stub_get_thread_handle_status(&status), nullptr);
  EXPECT_EQ(status, 0u);
  rpc__stub_mem_free_all(&handle.memory);
}

TEST_F(StubMem, WithoutAContextAllocateFreeAndCurrentSupportRaiseCodingError) {
  EXPECT_EQ(raised_status([] { rpc__stub_allocate(8); }), 0x16c9a01au);
  EXPECT_EQ(raised_status([] { rpc__stub_free(nullptr); }), 0x16c9a01au);
  EXPECT_EQ(raised_status([] {
              rpc_stub_thread_support_t *s;
              rpc__stub_current_support(&s);
            }),
            0x16c9a01au);
}

pointer_t no_memory(size_t) { return nullptr; }

TEST_F(StubMem, ExhaustedMemoryRaisesOrReportsNoMemory) {
  rpc__stub_enable_allocate();
  rpc_g_stub_system_alloc = no_memory;
  unsigned32 status = 0;
  EXPECT_EQ(rpc__stub_allocate_status(16, &status), nullptr);
  EXPECT_EQ(status, 0x16c9a012u);
  EXPECT_EQ(raised_status([] { rpc__stub_allocate(16); }), 0x16c9a012u);
  rpc_g_stub_system_alloc = malloc;
  EXPECT_NE(rpc__stub_allocate_status(16, &status), nullptr);
  EXPECT_EQ(status, 0u);
  rpc__stub_disable_allocate();

  // A thread that has no context yet cannot get one.
  rpc_g_stub_system_alloc = no_memory;
  rpc__stub_enable_allocate_status(&status);
  EXPECT_EQ(status, 0x16c9a012u);
  rpc_stub_alloc_fn_t a;
  rpc_stub_free_fn_t f;
  rpc__stub_swap_client_alloc_free_status(malloc, free, &a, &f, &status);
  EXPECT_EQ(status, 0x16c9a012u);
  rpc__stub_set_client_alloc_free_status(malloc, free, &status);
  EXPECT_EQ(status, 0x16c9a012u);
  rpc_g_stub_system_alloc = malloc;
  EXPECT_EQ(rpc__stub_get_thread_handle(), nullptr);
}

TEST_F(StubMem, FreeStatusClearsTheStatusThenFrees) {
  rpc__stub_enable_allocate();
  pointer_t p = rpc__stub_allocate(8);
  unsigned32 status = 5;
  rpc__stub_free_status(p, &status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(rpc__stub_get_thread_handle()->memory_handle->memory, nullptr);
  rpc__stub_disable_allocate();
  status = 5;
  rpc__stub_client_free_status(malloc(3), &status);
  EXPECT_EQ(status, 0u);
  rpc__stub_disable_allocate();
}

}  // namespace
