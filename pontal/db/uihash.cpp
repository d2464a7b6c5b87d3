// The chained hash table of the UI_hash_ functions: pointer-sized keys to
// pointer-sized values (the native-window layer finds a window's record from
// its handle with it). A new node goes to the head of its bucket, so the
// newest node of a key is found first; the bucket array doubles when the load
// passes its limit. The owner keeps the table record; this file owns the
// nodes and the bucket array.
#include <cstdio>

#include "pontal/db/memmgr.h"

namespace {

constexpr uint32_t kDefaultBuckets = 256;
constexpr uint32_t kDefaultFactor = 2;
constexpr uint32_t kDefaultLimit = 4;
constexpr uint32_t kMaxBuckets = 1u << 30;

// The smallest power of two at or above n (n at most kMaxBuckets).
uint32_t PowerOfTwoAtLeast(uint64_t n) {
  uint32_t size = 1;
  while (size < n && size < kMaxBuckets) size <<= 1;
  return size;
}

void ApplyDefaults(UI_hash_table *table) {
  if (table->initial < 8) table->initial = kDefaultBuckets;
  if (table->factor < 2) table->factor = kDefaultFactor;
  if (table->limit < 1) table->limit = kDefaultLimit;
}

// The bucket of a key: the key's low and high 16 bits, each taken as a signed
// 16-bit value, XORed and masked with the bucket count less one.
uint32_t BucketOf(uintptr_t key, uint32_t size) {
  auto low = static_cast<int16_t>(key & 0xffff);
  auto high = static_cast<int16_t>((key >> 16) & 0xffff);
  return static_cast<uint32_t>(static_cast<int32_t>(low) ^ static_cast<int32_t>(high)) & (size - 1);
}

UI_hash_node *FindNode(const UI_hash_table *table, uintptr_t key) {
  if (table->buckets == nullptr) return nullptr;
  for (UI_hash_node *node = table->buckets[BucketOf(key, table->size)]; node != nullptr; node = node->next) {
    if (node->key == key) return node;
  }
  return nullptr;
}

// Moves every node into a bucket array factor times larger; the old buckets
// are visited in order and each node goes to the head of its new bucket. On
// failure the table keeps its present buckets.
void Grow(UI_hash_table *table) {
  uint32_t size = PowerOfTwoAtLeast(static_cast<uint64_t>(table->size) * table->factor);
  if (size <= table->size) return;
  auto **buckets = static_cast<UI_hash_node **>(UI_HeapAlloc(size * sizeof(UI_hash_node *)));
  if (buckets == nullptr) return;
  for (uint32_t index = 0; index < table->size; ++index) {
    for (UI_hash_node *node = table->buckets[index]; node != nullptr;) {
      UI_hash_node *next = node->next;
      uint32_t bucket = BucketOf(node->key, size);
      node->next = buckets[bucket];
      buckets[bucket] = node;
      node = next;
    }
  }
  UI_HeapFree(table->buckets);
  table->buckets = buckets;
  table->size = size;
}

void PrintDashes() { std::printf("-------------------------------------------\n"); }

}  // namespace

void UI_hash_add_value(UI_hash_table *table, uintptr_t key, uintptr_t value) {
  if (table == nullptr) return;
  ApplyDefaults(table);
  if (UI_hash_get_value(table, key) != 0) UI_hash_delete_value(table, key);
  if (table->buckets == nullptr) {
    uint32_t size = PowerOfTwoAtLeast(table->initial);
    table->buckets = static_cast<UI_hash_node **>(UI_HeapAlloc(size * sizeof(UI_hash_node *)));
    if (table->buckets == nullptr) return;
    table->size = size;
  } else if (static_cast<uint64_t>(table->count) > static_cast<uint64_t>(table->limit) * table->size) {
    Grow(table);
  }
  auto *node = static_cast<UI_hash_node *>(UI_HeapAlloc(sizeof(UI_hash_node)));
  if (node == nullptr) return;
  node->key = key;
  node->value = value;
  uint32_t bucket = BucketOf(key, table->size);
  node->next = table->buckets[bucket];
  table->buckets[bucket] = node;
  ++table->count;
}

uintptr_t UI_hash_get_value(UI_hash_table *table, uintptr_t key) {
  if (table == nullptr) return 0;
  UI_hash_node *node = FindNode(table, key);
  return node == nullptr ? 0 : node->value;
}

void UI_hash_delete_value(UI_hash_table *table, uintptr_t key) {
  if (table == nullptr || table->buckets == nullptr) return;
  UI_hash_node **link = &table->buckets[BucketOf(key, table->size)];
  for (; *link != nullptr; link = &(*link)->next) {
    if ((*link)->key != key) continue;
    UI_hash_node *node = *link;
    *link = node->next;
    UI_HeapFree(node);
    --table->count;
    return;
  }
}

void UI_hash_print_stats(UI_hash_table *table, int32_t verbose) {
  if (table == nullptr) return;
  std::printf("Hash Statistics for Table: 0x%8.8lx\n",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(table->buckets)));
  PrintDashes();
  uint32_t total = 0;
  for (uint32_t index = 0; table->buckets != nullptr && index < table->size; ++index) {
    UI_hash_node *node = table->buckets[index];
    if (node == nullptr) continue;
    if (verbose) std::printf("  Hash %4d contains:\n", static_cast<int>(index));
    int nodes = 0;
    for (; node != nullptr; node = node->next, ++nodes) {
      if (verbose) {
        std::printf("    Node %4d: %8ld 0x%8.8lx\n", nodes, static_cast<long>(node->key),
                    static_cast<unsigned long>(node->value));
      }
    }
    if (!verbose) std::printf("  Hash index %8d contains: %4d nodes\n", static_cast<int>(index), nodes);
    total += static_cast<uint32_t>(nodes);
  }
  std::printf("  Hash Table contains: %8d total nodes\n", static_cast<int>(total));
  PrintDashes();
  std::fflush(stdout);
}

void HashTableClear(UI_hash_table *table) {
  if (table == nullptr) return;
  for (uint32_t index = 0; table->buckets != nullptr && index < table->size; ++index) {
    for (UI_hash_node *node = table->buckets[index]; node != nullptr;) {
      UI_hash_node *next = node->next;
      UI_HeapFree(node);
      node = next;
    }
  }
  UI_HeapFree(table->buckets);
  table->buckets = nullptr;
  table->size = 0;
  table->count = 0;
}
