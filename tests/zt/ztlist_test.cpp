// Both list classes over their engines: positions and their bounds errors,
// membership by equality, iterators, equality, copies, and deleting members.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/zt/zttest.h"
#include "zt/ztstore.h"

namespace {

template <class List>
std::vector<ZTCollectable *> Members(const List &list) {
  std::vector<ZTCollectable *> out;
  list.apply([](ZTCollectable *m, void *u) { static_cast<std::vector<ZTCollectable *> *>(u)->push_back(m); },
             &out);
  return out;
}

template <class List>
class ZTLists : public testing::Test {
 protected:
  ZTCollectable a, b, c, d;
};

using ListTypes = testing::Types<ZTDlistCollectables, ZTSlistCollectables>;
TYPED_TEST_SUITE(ZTLists, ListTypes);

template <class List>
using IteratorOf = std::conditional_t<std::is_same_v<List, ZTDlistCollectables>, ZTDlistCollectablesIterator,
                                      ZTSlistCollectablesIterator>;

TYPED_TEST(ZTLists, PositionalOperationsPlaceMembers) {
  using V = std::vector<ZTCollectable *>;
  ZTCollectable *a = &this->a, *b = &this->b, *c = &this->c, *d = &this->d;
  const struct {
    const char *what;
    std::function<ZTCollectable *(TypeParam &)> op;
    V expected;
  } cases[] = {
      {"append", [&](TypeParam &l) { return l.append(d); }, V{a, b, c, d}},
      {"insert", [&](TypeParam &l) { return l.insert(d); }, V{a, b, c, d}},
      {"prepend", [&](TypeParam &l) { return l.prepend(d); }, V{d, a, b, c}},
      {"insertAt 0", [&](TypeParam &l) { return l.insertAt(0, d); }, V{d, a, b, c}},
      {"insertAt 1", [&](TypeParam &l) { return l.insertAt(1, d); }, V{a, d, b, c}},
      {"insertAt entries appends", [&](TypeParam &l) { return l.insertAt(3, d); }, V{a, b, c, d}},
      {"insertAfter 0", [&](TypeParam &l) { return l.insertAfter(0, d); }, V{a, d, b, c}},
      {"insertAfter last", [&](TypeParam &l) { return l.insertAfter(2, d); }, V{a, b, c, d}},
  };
  for (const auto &k : cases) {
    TypeParam list;
    list.append(a);
    list.append(b);
    list.append(c);
    EXPECT_EQ(k.op(list), d) << k.what;
    EXPECT_EQ(Members(list), k.expected) << k.what;
    EXPECT_EQ(list.entries(), 4u) << k.what;
    EXPECT_EQ(list.first(), k.expected.front()) << k.what;
    EXPECT_EQ(list.last(), k.expected.back()) << k.what;
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(list.at(i), k.expected[i]) << k.what << " at " << i;
  }
}

TYPED_TEST(ZTLists, BadIndexesRaiseAndChangeNothing) {
  TypeParam list;
  list.append(&this->a);
  list.append(&this->b);
  list.append(&this->c);
  const struct {
    const char *what;
    std::function<void()> op;
    const char *text;
  } cases[] = {
      {"at entries", [&] { list.at(3); },
       "[INDEXERR] Illegal Index (3) for collection or string with 3 elements"},
      {"at 5", [&] { list.at(5); }, "[INDEXERR] Illegal Index (5) for collection or string with 3 elements"},
      {"slotAt entries", [&] { list.slotAt(3); },
       "[INDEXERR] Illegal Index (3) for collection or string with 3 elements"},
      {"insertAt past entries", [&] { list.insertAt(4, &this->d); },
       "[INDEXERR] Illegal Index (4) for collection or string with 3 elements"},
      {"insertAfter entries", [&] { list.insertAfter(3, &this->d); },
       "[INDEXERR] Illegal Index (3) for collection or string with 3 elements"},
      {"at NPOS", [&] { list.at(ZT_NPOS); }, "[NPOSINDEX] The value ZT_NPOS cannot be used as an index."},
      {"insertAt NPOS", [&] { list.insertAt(ZT_NPOS, &this->d); },
       "[NPOSINDEX] The value ZT_NPOS cannot be used as an index."},
      {"insertAfter NPOS", [&] { list.insertAfter(ZT_NPOS, &this->d); },
       "[NPOSINDEX] The value ZT_NPOS cannot be used as an index."},
  };
  for (const auto &k : cases) {
    try {
      k.op();
      ADD_FAILURE() << k.what << " did not raise";
    } catch (const ZTBoundsErr &e) {
      EXPECT_STREQ(e.why(), k.text) << k.what;
    }
    EXPECT_EQ(Members(list), (std::vector<ZTCollectable *>{&this->a, &this->b, &this->c})) << k.what;
  }
  TypeParam empty;
  EXPECT_THROW(empty.at(0), ZTBoundsErr);
  EXPECT_EQ(empty.first(), nullptr);
  EXPECT_EQ(empty.last(), nullptr);
}

TYPED_TEST(ZTLists, SlotAtReplacesTheMemberInPlace) {
  TypeParam list;
  list.append(&this->a);
  list.append(&this->b);
  list.slotAt(1) = &this->c;
  EXPECT_EQ(list.at(1), &this->c);
  EXPECT_EQ(list.last(), &this->c);
}

TYPED_TEST(ZTLists, MembershipGoesByTheMembersEquality) {
  zttest::Widget x1("x"), x2("x"), y("y");
  TypeParam list;
  list.append(&y);
  list.append(&x1);
  list.append(nullptr);
  list.append(&x1);
  EXPECT_EQ(list.find(&x2), &x1);
  EXPECT_TRUE(list.contains(&x2));
  EXPECT_EQ(list.index(&x2), 1u);
  EXPECT_EQ(list.occurrences(&x2), 2u);
  EXPECT_EQ(list.index(nullptr), 2u);
  EXPECT_EQ(list.occurrences(nullptr), 1u);
  EXPECT_EQ(list.index(&this->a), ZT_NPOS);
  EXPECT_FALSE(list.contains(&this->a));
  EXPECT_EQ(list.remove(&x2), &x1);
  EXPECT_EQ(Members(list), (std::vector<ZTCollectable *>{&y, nullptr, &x1}));
  EXPECT_EQ(list.remove(&this->a), nullptr);
  EXPECT_EQ(list.entries(), 3u);
}

TYPED_TEST(ZTLists, RemovingTheLastMemberMovesTheEnd) {
  TypeParam list;
  list.append(&this->a);
  list.append(&this->b);
  EXPECT_EQ(list.remove(&this->b), &this->b);
  EXPECT_EQ(list.last(), &this->a);
  list.append(&this->c);
  EXPECT_EQ(Members(list), (std::vector<ZTCollectable *>{&this->a, &this->c}));
  list.remove(&this->a);
  list.remove(&this->c);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.last(), nullptr);
  list.append(&this->d);
  EXPECT_EQ(list.first(), &this->d);
  EXPECT_EQ(list.last(), &this->d);
}

TYPED_TEST(ZTLists, IteratorsWalkOnceAndStayAtTheEnd) {
  TypeParam list;
  list.append(&this->a);
  list.append(&this->b);
  IteratorOf<TypeParam> it(list);
  EXPECT_EQ(it.key(), nullptr);
  EXPECT_EQ(it.next(), &this->a);
  EXPECT_EQ(it.key(), &this->a);
  EXPECT_EQ(it.next(), &this->b);
  EXPECT_EQ(it.next(), nullptr);
  EXPECT_EQ(it.key(), nullptr);
  EXPECT_EQ(it.next(), nullptr);
  it.reset();
  EXPECT_EQ(it.next(), &this->a);
}

TYPED_TEST(ZTLists, FindNextPassesOverNullMembers) {
  zttest::Widget x1("x"), x2("x"), target("x");
  TypeParam list;
  list.append(&x1);
  list.append(nullptr);
  list.append(&this->a);
  list.append(&x2);
  IteratorOf<TypeParam> it(list);
  EXPECT_EQ(it.findNext(&target), &x1);
  EXPECT_EQ(it.findNext(&target), &x2);
  EXPECT_EQ(it.findNext(&target), nullptr);
}

TYPED_TEST(ZTLists, EqualityIsOrderedAndWithinOneClass) {
  zttest::Widget x1("x"), x2("x"), y1("y"), y2("y");
  TypeParam first, same, reversed, shorter;
  for (auto *w : {&x1, &y1}) first.append(w);
  for (auto *w : {&x2, &y2}) same.append(w);
  for (auto *w : {&y2, &x2}) reversed.append(w);
  shorter.append(&x2);
  EXPECT_TRUE(first.isEqual(&same));
  EXPECT_FALSE(first.isEqual(&reversed));
  EXPECT_FALSE(first.isEqual(&shorter));
  EXPECT_FALSE(first.isEqual(nullptr));
  ZTDlistCollectables d;
  ZTSlistCollectables s;
  EXPECT_FALSE(d.isEqual(&s));
  EXPECT_FALSE(s.isEqual(&d));
  // Null members compare as themselves, wherever they stand.
  TypeParam nullFirst, nullFirstToo, xFirst;
  nullFirst.append(nullptr);
  nullFirst.append(&x1);
  nullFirstToo.append(nullptr);
  nullFirstToo.append(&x2);
  xFirst.append(&x2);
  xFirst.append(nullptr);
  EXPECT_TRUE(nullFirst.isEqual(&nullFirstToo));
  EXPECT_FALSE(nullFirst.isEqual(&xFirst));
}

TYPED_TEST(ZTLists, ListsHoldingThemselvesCompareWithoutEnd) {
  TypeParam one, other;
  one.append(&one);
  other.append(&other);
  EXPECT_TRUE(one.isEqual(&one));
  EXPECT_FALSE(one.isEqual(&other));
}

// Members shared within a list (a restored graph can share anything) are
// compared once per pair of lists, not once per path to them.
TYPED_TEST(ZTLists, SharedMembersAreComparedOncePerPair) {
  std::vector<std::unique_ptr<ZTCollectable>> owner;
  zttest::EqualLeaf left, right;
  ZTCollectable plain;
  const auto make = [] { return new TypeParam; };
  const auto [a, b] = zttest::doublingPair<TypeParam>(owner, 40, &left, &right, make);
  zttest::EqualLeaf::asked = 0;
  EXPECT_TRUE(a->isEqual(b));
  EXPECT_TRUE(b->isEqual(a));
  EXPECT_LE(zttest::EqualLeaf::asked, 8u);
  // A difference at the bottom is still found.
  const auto [c, d] = zttest::doublingPair<TypeParam>(owner, 40, &left, &plain, make);
  EXPECT_FALSE(c->isEqual(d));
  EXPECT_FALSE(a->isEqual(d));
}

TYPED_TEST(ZTLists, CopiesShareMembers) {
  auto *shared = new zttest::Widget("w");
  TypeParam list;
  list.append(shared);
  list.append(nilObject());
  ZTCollectable *made = list.copy();
  auto *copy = dynamic_cast<TypeParam *>(made);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Members(*copy), Members(list));
  auto *fresh = list.newInstance();
  EXPECT_EQ(fresh->classId(), list.classId());
  EXPECT_TRUE(static_cast<TypeParam *>(fresh)->isEmpty());
  delete fresh;
  // Deleting through the copy destroys what the first list still points to.
  copy->clearAndDelete();
  EXPECT_TRUE(copy->isEmpty());
  EXPECT_EQ(list.entries(), 2u);
  EXPECT_EQ(nilObject()->classId(), 0x8007);
  delete copy;
}

TYPED_TEST(ZTLists, ClearAndDeleteDeletesEachMemberOnce) {
  TypeParam list;
  auto *twice = new ZTCollectable;
  list.append(twice);
  list.append(new ZTDlistCollectables);
  list.append(twice);
  list.append(nullptr);
  list.append(nilObject());
  list.append(&list);  // not deleted under its own feet
  list.clearAndDelete();
  EXPECT_TRUE(list.isEmpty());
}

TYPED_TEST(ZTLists, RemoveAndDeleteDeletesOnlyAMember) {
  TypeParam list;
  list.append(new zttest::Widget("w"));
  list.append(nilObject());
  zttest::Widget probe("w"), stranger("s");
  list.removeAndDelete(&stranger);
  EXPECT_EQ(list.entries(), 2u);
  list.removeAndDelete(&probe);
  EXPECT_EQ(list.entries(), 1u);
  list.removeAndDelete(nilObject());
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(nilObject()->classId(), 0x8007);
}

TEST(ZTListEngines, EmptyEnginesLinkTheirDummies) {
  ZTDlist d;
  EXPECT_EQ(d.head.next, &d.tail);
  EXPECT_EQ(d.head.previous, &d.head);
  EXPECT_EQ(d.tail.next, &d.tail);
  EXPECT_EQ(d.tail.previous, &d.head);
  ZTSlist s;
  EXPECT_EQ(s.head.next, &s.tail);
  EXPECT_EQ(s.tail.next, &s.tail);
  EXPECT_EQ(s.last, &s.head);
  ZTCollectable a;
  s.append(&a);
  s.removeReference(&a);
  EXPECT_EQ(s.last, &s.head);
  EXPECT_EQ(s.count, 0u);
}

TEST(ZTListEngines, ClassIds) {
  EXPECT_EQ(ZTDlistCollectables().classId(), 0x8010);
  EXPECT_EQ(ZTSlistCollectables().classId(), 0x8033);
}

}  // namespace
