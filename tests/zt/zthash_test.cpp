// The hash table, the set and the identity set: buckets, resizing,
// duplicates and equal members, null members, equality, iterators and
// deleting members.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/zt/zttest.h"
#include "zt/ztstore.h"

namespace {

using zttest::Widget;

std::vector<ZTCollectable *> Walked(const ZTHashTable &table) {
  std::vector<ZTCollectable *> out;
  ZTHashTableIterator it(table);
  while (ZTCollectable *m = it.next()) out.push_back(m);
  return out;
}

uint32_t ListsMade(const ZTHashTable &table) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < table.bucketCount(); ++i) n += table.buckets.array[i] ? 1 : 0;
  return n;
}

TEST(ZTHashTables, BucketCountsAndClassIds) {
  EXPECT_EQ(ZTHashTable(0).bucketCount(), 2u);
  EXPECT_EQ(ZTHashTable(7).bucketCount(), 7u);
  const struct {
    ZTCollectable *made;
    uint16_t id;
  } cases[] = {{ZTHashTable(3).newInstance(), 0x805E},
               {ZTSet(3).newInstance(), 0x802B},
               {ZTIdentitySet(3).newInstance(), 0x8025},
               {ZTHashTable::create(), 0x805E},
               {ZTSet::create(), 0x802B},
               {ZTIdentitySet::create(), 0x8025}};
  for (const auto &c : cases) {
    EXPECT_EQ(c.made->classId(), c.id);
    const auto *table = dynamic_cast<ZTHashTable *>(c.made);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->bucketCount(), 64u);
    EXPECT_TRUE(table->isEmpty());
    delete c.made;
  }
}

TEST(ZTHashTables, BucketListsAreMadeOnFirstUse) {
  ZTHashTable table(16);
  EXPECT_EQ(ListsMade(table), 0u);
  Widget w("w");
  table.insert(&w);
  EXPECT_EQ(ListsMade(table), 1u);
  EXPECT_NE(table.buckets.array[w.hash() % 16], nullptr);
  table.remove(&w);
  EXPECT_EQ(ListsMade(table), 1u);
  EXPECT_EQ(Walked(table), std::vector<ZTCollectable *>{});
}

TEST(ZTHashTables, ResizeWithZeroPicksTheCount) {
  const struct { uint32_t members, buckets; } cases[] = {{0, 16}, {11, 16}, {12, 18}, {100, 150}};
  for (const auto &c : cases) {
    std::vector<ZTCollectable> objects(c.members);
    ZTHashTable table(4);
    for (auto &o : objects) table.insert(&o);
    table.resize(0);
    EXPECT_EQ(table.bucketCount(), c.buckets) << c.members;
    EXPECT_EQ(table.entries(), c.members);
    for (auto &o : objects) EXPECT_EQ(table.occurrences(&o), 1u);
  }
}

TEST(ZTHashTables, ResizeKeepsEveryMemberOfEachClass) {
  std::vector<ZTCollectable> objects(40);
  ZTHashTable table(3);
  ZTSet set(3);
  ZTIdentitySet identity(3);
  for (auto &o : objects) {
    table.insert(&o);
    table.insert(&o);
    set.insert(&o);
    identity.insert(&o);
  }
  identity.insert(nullptr);
  for (ZTHashTable *t : {static_cast<ZTHashTable *>(&table), static_cast<ZTHashTable *>(&set),
                         static_cast<ZTHashTable *>(&identity)}) {
    const uint32_t before = t->entries();
    t->resize(97);
    EXPECT_EQ(t->bucketCount(), 97u);
    EXPECT_EQ(t->entries(), before) << t->classId();
  }
  EXPECT_EQ(table.occurrences(&objects[5]), 2u);
  EXPECT_EQ(identity.occurrences(nullptr), 1u);
}

TEST(ZTHashTables, TableKeepsDuplicatesSetKeepsOne) {
  Widget w("w"), other("w");
  ZTHashTable table(8);
  EXPECT_EQ(table.insert(&w), &w);
  EXPECT_EQ(table.insert(&w), &w);
  EXPECT_EQ(table.insert(&other), &other);
  EXPECT_EQ(table.entries(), 3u);
  EXPECT_EQ(table.occurrences(&w), 3u);

  ZTSet set(8);
  EXPECT_EQ(set.insert(&w), &w);
  EXPECT_EQ(set.insert(&w), &w);
  EXPECT_EQ(set.insert(&other), &w);  // equal: the member present answers
  EXPECT_EQ(set.entries(), 1u);
  EXPECT_EQ(set.occurrences(&other), 1u);

  ZTIdentitySet identity(8);
  EXPECT_EQ(identity.insert(&w), &w);
  EXPECT_EQ(identity.insert(&w), &w);
  EXPECT_EQ(identity.insert(&other), &other);
  EXPECT_EQ(identity.entries(), 2u);
  EXPECT_EQ(identity.find(&other), &other);
  Widget third("w");
  EXPECT_EQ(identity.find(&third), nullptr);
  EXPECT_EQ(identity.occurrences(&third), 0u);
}

TEST(ZTHashTables, NullPointersAreSkippedByHashingTablesAndKeptByTheIdentitySet) {
  ZTHashTable table(4);
  ZTSet set(4);
  EXPECT_EQ(table.insert(nullptr), nullptr);
  EXPECT_EQ(set.insert(nullptr), nullptr);
  EXPECT_EQ(table.entries() + set.entries(), 0u);
  EXPECT_EQ(table.find(nullptr), nullptr);
  EXPECT_EQ(set.occurrences(nullptr), 0u);

  ZTCollectable a;
  ZTIdentitySet identity(4);
  identity.insert(nullptr);
  identity.insert(&a);
  identity.insert(nullptr);
  EXPECT_EQ(identity.entries(), 3u);
  // The iterator passes over null members to the ones behind them.
  EXPECT_EQ(Walked(identity), std::vector<ZTCollectable *>{&a});
  EXPECT_EQ(identity.remove(nullptr), nullptr);
  EXPECT_EQ(identity.entries(), 2u);
}

TEST(ZTHashTables, RemoveTakesOneMember) {
  Widget w("w"), probe("w");
  ZTHashTable table(4);
  table.insert(&w);
  table.insert(&w);
  EXPECT_EQ(table.remove(&probe), &w);
  EXPECT_EQ(table.entries(), 1u);
  Widget stranger("s");
  EXPECT_EQ(table.remove(&stranger), nullptr);
  EXPECT_EQ(table.entries(), 1u);

  ZTIdentitySet identity(4);
  identity.insert(&w);
  EXPECT_EQ(identity.remove(&probe), nullptr);
  EXPECT_EQ(identity.remove(&w), &w);
  EXPECT_TRUE(identity.isEmpty());
}

TEST(ZTHashTables, EqualityCountsOccurrencesWhateverTheBucketOrder) {
  Widget a1("a"), a2("a"), b1("b"), b2("b"), c("c");
  ZTHashTable first(2), second(13), different(5), uneven(7);
  for (auto *w : {&a1, &a1, &b1}) first.insert(w);
  for (auto *w : {&b2, &a2, &a1}) second.insert(w);
  for (auto *w : {&a1, &b1, &c}) different.insert(w);
  for (auto *w : {&a1, &b1, &b2}) uneven.insert(w);
  EXPECT_TRUE(first.isEqual(&second));
  EXPECT_TRUE(second.isEqual(&first));
  EXPECT_FALSE(first.isEqual(&different));
  EXPECT_FALSE(first.isEqual(&uneven));

  ZTSet s1(4), s2(9);
  s1.insert(&a1);
  s2.insert(&a2);
  EXPECT_TRUE(s1.isEqual(&s2));
  ZTHashTable t(4);
  t.insert(&a1);
  EXPECT_FALSE(s1.isEqual(&t));
  EXPECT_FALSE(t.isEqual(&s1));

  // Null members of identity sets are counted too.
  ZTIdentitySet i1(4), i2(4);
  i1.insert(nullptr);
  i1.insert(nullptr);
  i1.insert(&a1);
  i2.insert(nullptr);
  i2.insert(&a1);
  i2.insert(&b1);
  EXPECT_FALSE(i1.isEqual(&i2));
}

TEST(ZTHashTables, SetsHoldingThemselvesCompareWithoutEnd) {
  ZTSet one(1), other(1);
  one.insert(&one);
  other.insert(&other);
  EXPECT_TRUE(one.isEqual(&one));
  EXPECT_FALSE(one.isEqual(&other));
}

// Tables holding the same table twice, one bucket each so that every member
// meets every other: each pair of tables is compared once, however many
// paths lead to it.
TEST(ZTHashTables, SharedMembersAreComparedOncePerPair) {
  std::vector<std::unique_ptr<ZTCollectable>> owner;
  zttest::EqualLeaf left, right;
  ZTCollectable plain;
  const auto make = [] { return new ZTHashTable(1); };
  const auto [a, b] = zttest::doublingPair<ZTHashTable>(owner, 40, &left, &right, make);
  zttest::EqualLeaf::asked = 0;
  EXPECT_TRUE(a->isEqual(b));
  EXPECT_LE(zttest::EqualLeaf::asked, 8u);
  const auto [c, d] = zttest::doublingPair<ZTHashTable>(owner, 40, &left, &plain, make);
  EXPECT_FALSE(c->isEqual(d));
  EXPECT_FALSE(d->isEqual(c));
}

TEST(ZTHashTables, IteratorWalksEveryBucketThenStays) {
  std::vector<ZTCollectable> objects(25);
  ZTSet set(7);
  for (auto &o : objects) set.insert(&o);
  ZTSetIterator it(set);
  std::vector<ZTCollectable *> seen;
  while (ZTCollectable *m = it.next()) {
    EXPECT_EQ(it.key(), m);
    seen.push_back(m);
  }
  EXPECT_EQ(it.next(), nullptr);
  EXPECT_EQ(it.key(), nullptr);
  std::sort(seen.begin(), seen.end());
  std::vector<ZTCollectable *> all;
  for (auto &o : objects) all.push_back(&o);
  EXPECT_EQ(seen, all);
  it.reset();
  EXPECT_NE(it.next(), nullptr);
  it.reserved();
}

TEST(ZTHashTables, FindNextFindsEqualMembersAcrossBuckets) {
  Widget a1("a"), a2("a"), b("b"), target("a");
  ZTHashTable table(5);
  for (auto *w : {&a1, &b, &a2}) table.insert(w);
  ZTHashTableIterator it(table);
  std::vector<ZTCollectable *> found;
  while (ZTCollectable *m = it.findNext(&target)) found.push_back(m);
  std::sort(found.begin(), found.end());
  std::vector<ZTCollectable *> expected{&a1, &a2};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

TEST(ZTHashTables, CopiesKeepBucketsAndOrder) {
  Widget a("a"), b("b");
  ZTSet set(5);
  set.insert(&a);
  set.insert(&b);
  ZTCollectable *made = set.copy();
  auto *copy = dynamic_cast<ZTSet *>(made);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->classId(), 0x802B);
  EXPECT_EQ(copy->bucketCount(), 5u);
  EXPECT_EQ(Walked(*copy), Walked(set));
  EXPECT_NE(copy->buckets.array[a.hash() % 5], set.buckets.array[a.hash() % 5]);
  delete made;
}

TEST(ZTHashTables, ClearAndDeleteSparesTheNilObject) {
  ZTSet set(4);
  set.insert(new Widget("a"));
  set.insert(nilObject());
  set.insert(&set);
  set.clearAndDelete();
  EXPECT_TRUE(set.isEmpty());
  EXPECT_EQ(nilObject()->classId(), 0x8007);

  ZTHashTable table(4);
  auto *twice = new ZTCollectable;
  table.insert(twice);
  table.insert(twice);
  table.insert(nilObject());
  table.clearAndDelete();
  EXPECT_TRUE(table.isEmpty());

  ZTIdentitySet identity(4);
  identity.insert(new ZTCollectable);
  identity.insert(nullptr);
  identity.clearAndDelete();
  EXPECT_TRUE(identity.isEmpty());
}

}  // namespace
