// The chained hash table: defaults, bucket choice, growth, replacement, and
// the statistics printout.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pontal/db/memmgr.h"

namespace {

uint32_t NodesInBucketOf(const UI_hash_table &table, uintptr_t key) {
  for (uint32_t index = 0; index < table.size; ++index) {
    for (UI_hash_node *node = table.buckets[index]; node != nullptr; node = node->next) {
      if (node->key != key) continue;
      uint32_t count = 0;
      for (UI_hash_node *n = table.buckets[index]; n != nullptr; n = n->next) ++count;
      return count;
    }
  }
  return 0;
}

uint32_t BucketIndexOf(const UI_hash_table &table, uintptr_t key) {
  for (uint32_t index = 0; index < table.size; ++index) {
    for (UI_hash_node *node = table.buckets[index]; node != nullptr; node = node->next) {
      if (node->key == key) return index;
    }
  }
  return UINT32_MAX;
}

TEST(HashTable, ZeroedTableTakesTheDefaultsOnFirstInsert) {
  UI_hash_table table{};
  EXPECT_EQ(UI_hash_get_value(&table, 1), 0u);  // no buckets yet
  UI_hash_add_value(&table, 1, 11);
  EXPECT_EQ(table.size, 256u);
  EXPECT_EQ(table.initial, 256u);
  EXPECT_EQ(table.factor, 2u);
  EXPECT_EQ(table.limit, 4u);
  EXPECT_EQ(UI_hash_get_value(&table, 1), 11u);
  HashTableClear(&table);
}

TEST(HashTable, PresetTuningFieldsAreKept) {
  UI_hash_table table{};
  table.initial = 16;
  table.factor = 4;
  table.limit = 1;
  for (uintptr_t key = 1; key <= 17; ++key) UI_hash_add_value(&table, key, key);
  EXPECT_EQ(table.size, 16u);
  UI_hash_add_value(&table, 18, 18);  // 17 nodes exceed 1 x 16
  EXPECT_EQ(table.size, 64u);
  for (uintptr_t key = 1; key <= 18; ++key) EXPECT_EQ(UI_hash_get_value(&table, key), key);
  HashTableClear(&table);
}

TEST(HashTable, GrowsFrom256To512BucketsAtThe1026thEntry) {
  UI_hash_table table{};
  for (uintptr_t key = 1; key <= 1025; ++key) UI_hash_add_value(&table, key, key * 3);
  EXPECT_EQ(table.size, 256u);
  UI_hash_add_value(&table, 1026, 1026 * 3);
  EXPECT_EQ(table.size, 512u);
  EXPECT_EQ(table.count, 1026u);
  for (uintptr_t key = 1; key <= 1026; ++key) ASSERT_EQ(UI_hash_get_value(&table, key), key * 3) << key;
  HashTableClear(&table);
}

TEST(HashTable, BucketIsTheXorOfTheKeysSigned16BitHalves) {
  UI_hash_table table{};
  UI_hash_add_value(&table, 65538, 1);   // high 1, low 2
  UI_hash_add_value(&table, 131073, 2);  // high 2, low 1
  EXPECT_EQ(BucketIndexOf(table, 65538), 3u);
  EXPECT_EQ(BucketIndexOf(table, 131073), 3u);
  // Halves are taken as signed: 0xffff ^ 0x0001 is -2, masked to 254.
  UI_hash_add_value(&table, 0x1ffff, 3);
  EXPECT_EQ(BucketIndexOf(table, 0x1ffff), 254u);
  EXPECT_EQ(NodesInBucketOf(table, 65538), 2u);
  HashTableClear(&table);
}

TEST(HashTable, AddingAKeyTwiceReplacesItsValue) {
  UI_hash_table table{};
  UI_hash_add_value(&table, 7, 1);
  UI_hash_add_value(&table, 7, 2);
  EXPECT_EQ(table.count, 1u);
  EXPECT_EQ(UI_hash_get_value(&table, 7), 2u);
  HashTableClear(&table);
}

TEST(HashTable, AZeroValueIsNotReplacedButShadowed) {
  UI_hash_table table{};
  UI_hash_add_value(&table, 7, 0);
  UI_hash_add_value(&table, 7, 5);
  EXPECT_EQ(table.count, 2u);
  EXPECT_EQ(UI_hash_get_value(&table, 7), 5u);
  UI_hash_delete_value(&table, 7);  // the newest goes first
  EXPECT_EQ(table.count, 1u);
  EXPECT_EQ(UI_hash_get_value(&table, 7), 0u);
  UI_hash_delete_value(&table, 7);
  UI_hash_delete_value(&table, 7);  // nothing left: no effect
  EXPECT_EQ(table.count, 0u);
  HashTableClear(&table);
}

TEST(HashTable, ValuesArePointerSized) {
  UI_hash_table table{};
  int target = 0;
  auto key = static_cast<uintptr_t>(0x1234567890ull);
  UI_hash_add_value(&table, key, reinterpret_cast<uintptr_t>(&target));
  EXPECT_EQ(reinterpret_cast<int *>(UI_hash_get_value(&table, key)), &target);
  EXPECT_EQ(UI_hash_get_value(&table, key & 0xffffffffu), 0u);
  HashTableClear(&table);
}

TEST(HashTable, NullTableIsIgnored) {
  UI_hash_add_value(nullptr, 1, 1);
  UI_hash_delete_value(nullptr, 1);
  EXPECT_EQ(UI_hash_get_value(nullptr, 1), 0u);
  testing::internal::CaptureStdout();
  UI_hash_print_stats(nullptr, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

std::string Header(const UI_hash_table &table) {
  char line[64];
  std::snprintf(line, sizeof line, "Hash Statistics for Table: 0x%8.8lx\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(table.buckets)));
  return line;
}

const std::string kDashes = "-------------------------------------------\n";

TEST(HashTable, PrintStatsPerBucket) {
  UI_hash_table table{};
  UI_hash_add_value(&table, 65538, 0x10);
  UI_hash_add_value(&table, 131073, 0x20);
  UI_hash_add_value(&table, 5, 0xabc);
  testing::internal::CaptureStdout();
  UI_hash_print_stats(&table, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), Header(table) + kDashes +
                                                        "  Hash index        3 contains:    2 nodes\n"
                                                        "  Hash index        5 contains:    1 nodes\n"
                                                        "  Hash Table contains:        3 total nodes\n" +
                                                        kDashes);
  testing::internal::CaptureStdout();
  UI_hash_print_stats(&table, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), Header(table) + kDashes +
                                                        "  Hash    3 contains:\n"
                                                        "    Node    0:   131073 0x00000020\n"
                                                        "    Node    1:    65538 0x00000010\n"
                                                        "  Hash    5 contains:\n"
                                                        "    Node    0:        5 0x00000abc\n"
                                                        "  Hash Table contains:        3 total nodes\n" +
                                                        kDashes);
  HashTableClear(&table);
}

}  // namespace
