// Pointer node tables: numbers in first-seen order with the marshalled
// mark, tree growth keeping old numbers, shared hash buckets, the
// unmarshalling side's allocation and marks, and recorded deletions across
// deleted-node blocks.
#include <stdlib.h>

#include <vector>

#include "rpc/ndr/nodetbl.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/rpc_test.h"

namespace {

class NodeTable : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__stub_init_once();
    rpc__stub_node_table_init(&table, &handle);
  }
  void TearDown() override { rpc__stub_mem_free_all(&handle.memory); }

  rpc_stub_mem_handle_t handle = {nullptr, nullptr};
  rpc_node_table_t table = nullptr;
};

pointer_t at(uintptr_t address) { return reinterpret_cast<pointer_t>(address); }

TEST_F(NodeTable, InitTakesTheTableFromTheListAndCoversFiftyNodes) {
  EXPECT_EQ(handle.node_table, table);
  EXPECT_EQ(table->depth, 1u);
  EXPECT_EQ(table->capacity, 50u);
  EXPECT_EQ(table->highest, 0u);
  EXPECT_EQ(rpc__node_table_enable_deletes(table), table);
  EXPECT_EQ(table->record_deletions, 1);
}

TEST_F(NodeTable, AddressesGetNumbersInTheOrderFirstMet) {
  unsigned8 mark = 9;
  EXPECT_EQ(rpc__node_table_register_address(table, nullptr, 1, &mark), 0u);
  EXPECT_EQ(mark, 9);
  EXPECT_EQ(rpc__node_table_register_address(table, at(0x1000), 1, &mark), 1u);
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(rpc__node_table_register_address(table, at(0x2000), 0, &mark), 2u);
  EXPECT_EQ(rpc__node_table_register_address(table, at(0x1000), 1, &mark), 1u);
  EXPECT_EQ(mark, 1);
  // Registered without the mark, the second is not marshalled yet.
  EXPECT_EQ(rpc__node_table_register_address(table, at(0x2000), 1, &mark), 2u);
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(rpc__node_table_lookup_by_number(table, 2), at(0x2000));
  rpc_node_hash_entry_t *entry;
  EXPECT_EQ(rpc__node_table_lookup_by_address(table, at(0x3000), &entry), 0u);
  EXPECT_NE(entry, nullptr);
}

TEST_F(NodeTable, NodeFiftyOneGrowsTheTreeAndKeepsTheOldNumbers) {
  for (unsigned32 n = 1; n <= 51; n++) rpc__node_table_insert(table, n, at(0x10000 + n * 64));
  EXPECT_EQ(table->depth, 2u);
  EXPECT_EQ(table->capacity, 2500u);
  for (unsigned32 n = 1; n <= 51; n++) EXPECT_EQ(rpc__node_table_lookup_by_number(table, n), at(0x10000 + n * 64));
  EXPECT_EQ(rpc__node_table_lookup_by_number(table, 0), nullptr);
  EXPECT_EQ(rpc__node_table_lookup_by_number(table, 52), nullptr);
  EXPECT_EQ(rpc__node_table_lookup_by_number(table, 2501), nullptr);
  // A far number grows several levels at once; every 32-bit number fits.
  rpc__node_table_insert(table, 0xffffffffu, at(0x777000));
  EXPECT_EQ(rpc__node_table_lookup_by_number(table, 0xffffffffu), at(0x777000));
  EXPECT_EQ(rpc__node_table_lookup_by_number(table, 51), at(0x10000 + 51 * 64));
  EXPECT_EQ(table->highest, 0xffffffffu);
}

TEST_F(NodeTable, AddressesInOneBucketChainAfterTheHead) {
  pointer_t a = at(0x1234560), b = at(0x7654560);  // bits 5-12 equal
  unsigned8 mark;
  EXPECT_EQ(rpc__node_table_register_address(table, a, 0, &mark), 1u);
  EXPECT_EQ(rpc__node_table_register_address(table, b, 0, &mark), 2u);
  rpc_node_hash_entry_t *head = &table->hash[(0x1234560 >> 5) % 256];
  EXPECT_EQ(head->address, a);
  ASSERT_NE(head->next, nullptr);
  EXPECT_EQ(head->next->address, b);
  rpc_node_hash_entry_t *entry;
  EXPECT_EQ(rpc__node_table_lookup_by_address(table, a, &entry), 1u);
  EXPECT_EQ(rpc__node_table_lookup_by_address(table, b, &entry), 2u);
}

std::vector<size_t> asked;
pointer_t recording_alloc(size_t size) {
  asked.push_back(size);
  return malloc(size);
}
pointer_t failing_alloc(size_t) { return nullptr; }

TEST_F(NodeTable, UnmarshallingAllocatesOnFirstSightAndMarksTheNode) {
  unsigned8 done = 9, fresh = 9;
  pointer_t p = rpc__node_table_address_for_node(table, 7, 0, recording_alloc, &done, &fresh);
  EXPECT_EQ(fresh, 1);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(asked, std::vector<size_t>{1});  // a size of 0 asks for 1 byte
  EXPECT_EQ(rpc__node_table_address_for_node(table, 7, 0, recording_alloc, &done, &fresh), p);
  EXPECT_EQ(fresh, 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(table->highest, 7u);
  free(p);

  // Server side: stub memory with the size as given.
  pointer_t q = rpc__node_table_address_for_node(table, 8, 0, nullptr, &done, nullptr);
  EXPECT_NE(q, nullptr);
  EXPECT_EQ(rpc__node_table_inq_unmarshalled(table, 8, &done), q);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(rpc__node_table_inq_unmarshalled(table, 9, &done), nullptr);
  EXPECT_EQ(done, 0);
  rpc__node_table_insert(table, 9, at(0x9990));
  EXPECT_EQ(rpc__node_table_inq_unmarshalled(table, 9, &done), at(0x9990));
  EXPECT_EQ(done, 0);
  EXPECT_EQ(rpc__node_table_mark_unmarshalled(table, 9, &done), at(0x9990));
  EXPECT_EQ(done, 0);
  EXPECT_EQ(rpc__node_table_mark_unmarshalled(table, 9, &done), at(0x9990));
  EXPECT_EQ(done, 1);

  volatile unsigned32 status = 0;
  TRY
    rpc__node_table_address_for_node(table, 10, 4, failing_alloc, &done, nullptr);
  CATCH_ALL
    status = THIS_CATCH->value.status;
  ENDTRY
  EXPECT_EQ(status, 0x16c9a012u);
}

TEST_F(NodeTable, FreedMemoryIsForgottenAndRecordedWhenAsked) {
  rpc__stub_enable_allocate();
  rpc_stub_thread_support_t *support = rpc__stub_get_thread_handle();
  rpc_stub_mem_handle_t *mine = support->memory_handle;
  rpc_node_table_t t;
  rpc__stub_node_table_init(&t, mine);
  pointer_t blocks[3];
  unsigned8 mark;
  for (auto &b : blocks) {
    b = rpc__stub_allocate(16);
    rpc__node_table_register_address(t, b, 0, &mark);
  }
  rpc__stub_free(blocks[0]);  // recording off: only forgotten
  EXPECT_EQ(t->deleted, nullptr);
  rpc__node_table_enable_deletes(t);
  rpc__stub_free(blocks[2]);
  ASSERT_NE(t->deleted, nullptr);
  EXPECT_EQ(t->deleted->count, 1u);
  EXPECT_EQ(t->deleted->node_numbers[0], 3u);
  rpc_node_hash_entry_t *entry;
  EXPECT_EQ(rpc__node_table_lookup_by_address(t, blocks[2], &entry), 0u);
  // The tree still names the old address; met again, it is a new node.
  EXPECT_EQ(rpc__node_table_lookup_by_number(t, 3), blocks[2]);
  EXPECT_EQ(rpc__node_table_register_address(t, blocks[2], 0, &mark), 4u);
  rpc__node_table_unregister(t, nullptr);
  rpc__stub_disable_allocate();
}

TEST_F(NodeTable, DeletionsPast2048StartANewestBlock) {
  for (unsigned32 n = 1; n <= 2049; n++) rpc__node_table_record_deletion(table, n);
  rpc_node_deleted_block_t *newest = table->deleted;
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->count, 1u);
  EXPECT_EQ(newest->node_numbers[0], 2049u);
  ASSERT_NE(newest->next, nullptr);
  EXPECT_EQ(newest->next->count, 2048u);
  EXPECT_EQ(newest->next->node_numbers[0], 1u);
  EXPECT_EQ(newest->next->node_numbers[2047], 2048u);
  EXPECT_EQ(newest->next->next, nullptr);
}

}  // namespace
