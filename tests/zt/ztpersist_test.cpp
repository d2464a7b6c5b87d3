// Object-graph persistence: the store's bytes and stream calls written out,
// sizes, round trips of every library class on both media, crafted files,
// the tables' growth and the bounds that hold against hostile input.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/zt/ztmemstream.h"
#include "tests/zt/zttest.h"
#include "zt/ztstore.h"

namespace {

using zttest::bytes;
using zttest::Widget;

std::string SavedToFile(const ZTCollectable *x) {
  return zttest::written([&](ZTBinaryFile &f) { saveObjectGraph(f, x); });
}

std::string SavedToStream(const ZTCollectable *x) {
  ztmem::Output out;
  saveObjectGraph(out, x);
  return out.bytes;
}

ZTCollectable *RestoredFromStream(const std::string &data) {
  ztmem::Input in(data);
  ZTCollectable *p = nullptr;
  restoreObjectGraph(in, p);
  return p;
}

// The message of the error a restore of the bytes raises, "" when none.
template <class Error>
std::string RaisedBy(const std::string &data) {
  ZTCollectable *p = nullptr;
  try {
    p = zttest::restoredFrom(data);
  } catch (const Error &e) {
    return e.why();
  }
  zttest::deleteGraph(p);
  return "";
}

class ZTPersist : public testing::Test {
 protected:
  zttest::WidgetRegistered widget;
};

// A list holding one object twice, then a null pointer.
TEST_F(ZTPersist, ListOfSharedMemberAndNullIsTwentyFourBytes) {
  ZTCollectable member;
  ZTDlistCollectables list;
  list.append(&member);
  list.append(&member);
  list.append(nullptr);
  const std::string expected = bytes(
      {0x88, 0x88, 0, 0, 0x10, 0x80, 3, 0, 0, 0, 0x07, 0x80, 0xFF, 0xFF, 2, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
  EXPECT_EQ(SavedToFile(&list), expected);
  EXPECT_EQ(objectGraphSize(&list), 24u);

  ZTCollectable *back = zttest::restoredFrom(expected);
  auto *restored = dynamic_cast<ZTDlistCollectables *>(back);
  ASSERT_NE(restored, nullptr);
  ASSERT_EQ(restored->entries(), 3u);
  EXPECT_NE(restored->at(0), &member);
  EXPECT_EQ(restored->at(0), restored->at(1));
  EXPECT_EQ(restored->at(2), nullptr);
  delete restored->at(0);
  delete restored;
}

TEST_F(ZTPersist, ListOnAStreamMakesThePartsCalls) {
  ZTCollectable member;
  ZTDlistCollectables list;
  list.append(&member);
  list.append(&member);
  list.append(nullptr);
  zttest::Recorder out;
  saveObjectGraph(out, &list);
  EXPECT_EQ(out.calls,
            (std::vector<std::string>{"putChar :", "putU16 0x8010", "putChar {", "putCount 3",
                                      "putChar :", "putU16 0x8007", "putChar {", "putChar }", "putChar @",
                                      "putU32 2", "putChar @", "putU32 0", "putChar }"}));
}

// Nested collections, shared members, nil and a user-range class: the list
// D = [S, W2, W1, S] with S = [W1, null], W1 "ab" and W2 "c" of class
// Widget. Numbers: nil 0, D 1, S 2, W1 3, "Widget" 4, W2 5.
struct NestedGraph {
  Widget w1{"ab"}, w2{"c"};
  ZTSlistCollectables s;
  ZTDlistCollectables d;
  NestedGraph() {
    s.append(&w1);
    s.append(nullptr);
    d.append(&s);
    d.append(&w2);
    d.append(&w1);
    d.append(&s);
  }
};

TEST_F(ZTPersist, NestedGraphWithUserClassBytes) {
  const NestedGraph g;
  const std::string expected = bytes({
      0x88, 0x88, 0, 0,                                          // magic
      0x10, 0x80, 4, 0, 0,   0,                                  // D, 4 members
      0x33, 0x80, 2, 0, 0,   0,                                  // S, 2 members
      0x8F, 0x88, 6, 0, 0,   0,   'W', 'i', 'd', 'g', 'e', 't',  // W1: string id first met
      2,    0,    0, 0, 'a', 'b',                                //   its name
      0xFF, 0xFF, 0, 0, 0,   0,                                  // null as nil
      0x8E, 0x88, 4, 0, 0,   0,                                  // W2: string id number 4
      1,    0,    0, 0, 'c',                                     //   its name
      0xFF, 0xFF, 3, 0, 0,   0,                                  // W1 again
      0xFF, 0xFF, 2, 0, 0,   0,                                  // S again
  });
  EXPECT_EQ(SavedToFile(&g.d), expected);
  EXPECT_EQ(objectGraphSize(&g.d), expected.size());
}

TEST_F(ZTPersist, NestedGraphStreamCalls) {
  const NestedGraph g;
  zttest::Recorder out;
  saveObjectGraph(out, &g.d);
  EXPECT_EQ(out.calls,
            (std::vector<std::string>{
                "putChar :",   "putU16 0x8010", "putChar {",  "putCount 4",  // D
                "putChar :",   "putU16 0x8033", "putChar {",  "putCount 2",  // S
                "putChar :",   "putU16 0x888F", "putCount 6", "putBytes Widget", "putChar {",  "putCount 2",
                "putBytes ab", "putChar }",                   // W1
                "putChar @",   "putU32 0",      "putChar }",  // null, end of S
                "putChar :",   "putU16 0x888E", "putU32 4",   "putChar {",       "putCount 1", "putBytes c",
                "putChar }",  // W2
                "putChar @",   "putU32 3",      "putChar @",  "putU32 2",        "putChar }"}));
}

TEST_F(ZTPersist, NestedGraphComesBackWithItsSharing) {
  const NestedGraph g;
  for (int medium = 0; medium < 2; ++medium) {
    ZTCollectable *back =
        medium == 0 ? zttest::restoredFrom(SavedToFile(&g.d)) : RestoredFromStream(SavedToStream(&g.d));
    auto *d = dynamic_cast<ZTDlistCollectables *>(back);
    ASSERT_NE(d, nullptr) << medium;
    EXPECT_TRUE(d->isEqual(&g.d)) << medium;
    ASSERT_EQ(d->entries(), 4u);
    auto *s = dynamic_cast<ZTSlistCollectables *>(d->at(0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(d->at(3), s);
    EXPECT_EQ(s->at(0), d->at(2));
    EXPECT_EQ(s->at(1), nullptr);
    EXPECT_EQ(dynamic_cast<Widget *>(d->at(1))->name, ZTCString("c"));
    zttest::deleteGraph(back);
  }
}

// Every class of the library inside one graph, with a cycle: saved,
// restored and compared, on a file and on a stream.
TEST_F(ZTPersist, EveryLibraryClassRoundTripsOnBothMedia) {
  Widget a("a"), b("b");
  ZTCollectable plain;
  ZTDlistCollectables root, dlist;
  ZTSlistCollectables slist;
  ZTHashTable table(5);
  ZTSet set(3);
  ZTIdentitySet identity(7);
  dlist.append(&a);
  dlist.append(&b);
  slist.append(&b);
  slist.append(&dlist);
  table.insert(&a);
  table.insert(&a);
  set.insert(&b);
  set.insert(&slist);
  identity.insert(&plain);
  identity.insert(&a);
  for (ZTCollectable *x :
       std::initializer_list<ZTCollectable *>{&plain, &dlist, &slist, &table, &set, &identity})
    root.append(x);
  root.append(&root);

  for (int medium = 0; medium < 2; ++medium) {
    const std::string saved = medium == 0 ? SavedToFile(&root) : SavedToStream(&root);
    if (medium == 0) {
      EXPECT_EQ(objectGraphSize(&root), saved.size());
    }
    ZTCollectable *back = medium == 0 ? zttest::restoredFrom(saved) : RestoredFromStream(saved);
    auto *r = dynamic_cast<ZTDlistCollectables *>(back);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->entries(), 7u);
    EXPECT_EQ(r->at(6), r);
    const uint16_t ids[] = {0x8007, 0x8010, 0x8033, 0x805E, 0x802B, 0x8025};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(r->at(i)->classId(), ids[i]) << medium << " " << i;
    for (uint32_t i = 1; i < 3; ++i) EXPECT_TRUE(r->at(i)->isEqual(root.at(i))) << medium << " " << i;
    // Tables and sets hold the restored members, with the graph's sharing.
    auto *rd = static_cast<ZTDlistCollectables *>(r->at(1));
    auto *rs = static_cast<ZTSlistCollectables *>(r->at(2));
    auto *rt = static_cast<ZTHashTable *>(r->at(3));
    auto *rset = static_cast<ZTSet *>(r->at(4));
    auto *ri = static_cast<ZTIdentitySet *>(r->at(5));
    EXPECT_EQ(rs->at(1), rd);
    EXPECT_EQ(rt->entries(), 2u);
    EXPECT_EQ(rt->occurrences(rd->at(0)), 2u);
    EXPECT_TRUE(rt->isEqual(&table));
    EXPECT_TRUE(rset->contains(rs->at(0)));
    EXPECT_TRUE(rset->contains(rs));
    EXPECT_EQ(ri->entries(), 2u);
    EXPECT_TRUE(ri->contains(r->at(0)));
    EXPECT_TRUE(ri->contains(rd->at(0)));
    zttest::deleteGraph(back);
  }
}

TEST_F(ZTPersist, SizeOfAnEmptyCollectionAndOfANullMemberInAStore) {
  ZTDlistCollectables empty, holdsNull;
  holdsNull.append(nullptr);
  EXPECT_EQ(empty.storeSize(), 4u);
  // Inside a store the null member is a 6-byte back reference to nil.
  const ZTStoreTableGuard store;
  EXPECT_EQ(holdsNull.storeSize(), 10u);
  EXPECT_EQ(objectGraphSize(&holdsNull), 2u + 10u);
  EXPECT_EQ(objectGraphSize(&holdsNull), 6u);
}

TEST_F(ZTPersist, RootObjectOnItsOwn) {
  ZTCollectable x;
  EXPECT_EQ(SavedToFile(&x), bytes({0x88, 0x88, 0, 0, 0x07, 0x80}));
  EXPECT_EQ(objectGraphSize(&x), 6u);
  EXPECT_EQ(SavedToFile(nullptr), bytes({0x88, 0x88, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(zttest::restoredFrom(SavedToFile(nilObject())), nullptr);
}

TEST_F(ZTPersist, UnregisteredUserClassIsWrittenAsNoIdAndCannotBeRead) {
  struct Stray : ZTCollectable {
    uint16_t classId() const override { return 0xA000; }
  } stray;
  const std::string saved = SavedToFile(&stray);
  EXPECT_EQ(saved, bytes({0x88, 0x88, 0, 0, 0x8F, 0x88, 4, 0, 0, 0, 'N', 'o', 'I', 'D'}));
  EXPECT_EQ(RaisedBy<ZTInternalErr>(saved),
            "[NOCREATE] ZTFactory: no create function for class with ID 34959 (0x888f)");
}

TEST_F(ZTPersist, CraftedFilesRaiseTheirErrors) {
  const std::string magic = bytes({0x88, 0x88, 0, 0});
  const std::string list2 = magic + bytes({0x10, 0x80, 2, 0, 0, 0});
  const std::string list4 = magic + bytes({0x10, 0x80, 4, 0, 0, 0});
  const struct {
    const char *why;
    std::string data;
    std::string text;
  } cases[] = {
      {"magic 1", bytes({1, 0, 0, 0, 0x07, 0x80}), "[MAGIC] Bad magic number: 1 (should be 34952)"},
      {"magic FFFFFFFF", bytes({0xFF, 0xFF, 0xFF, 0xFF}), "[MAGIC] Bad magic number: -1 (should be 34952)"},
      {"back reference 7 of 5", list4 + bytes({0x07, 0x80, 0x07, 0x80, 0x07, 0x80, 0xFF, 0xFF, 7, 0, 0, 0}),
       "[REF] Bad persistence reference"},
      {"back reference at the count", magic + bytes({0xFF, 0xFF, 1, 0, 0, 0}),
       "[REF] Bad persistence reference"},
      {"string-id index past the count", magic + bytes({0x8E, 0x88, 9, 0, 0, 0}),
       "[REF] Bad persistence reference"},
      // Slot 2 holds the widget, slot 3 the class id of its string id.
      {"back reference to a class id", list2 + bytes({0x8F, 0x88, 6, 0, 0, 0,    'W',  'i', 'd', 'g', 'e',
                                                      't',  0,    0, 0, 0, 0xFF, 0xFF, 3,   0,   0,   0}),
       "[REF] Bad persistence reference"},
      {"string-id index naming an object", list2 + bytes({0x07, 0x80, 0x8E, 0x88, 2, 0, 0, 0}),
       "[REF] Bad persistence reference"},
      {"unknown class", magic + bytes({0x34, 0x12}),
       "[NOCREATE] ZTFactory: no create function for class with ID 4660 (0x1234)"},
      {"unknown string id", magic + bytes({0x8F, 0x88, 3, 0, 0, 0, 'F', 'o', 'o'}),
       "[NOCREATE] ZTFactory: no create function for class with ID 34959 (0x888f)"},
      {"string id longer than the file",
       magic + bytes({0x8F, 0x88, 200, 0, 0, 0, 'W', 'i', 'd', 'g', 'e', 't'}),
       "[NOCREATE] ZTFactory: no create function for class with ID 34959 (0x888f)"},
  };
  for (const auto &c : cases) {
    std::string text;
    try {
      ZTCollectable *p = zttest::restoredFrom(c.data);
      zttest::deleteGraph(p);
    } catch (const ZTxmsg &e) {
      text = e.why();
      // The magic number is an external error, the rest internal.
      EXPECT_EQ(dynamic_cast<const ZTExternalErr *>(&e) != nullptr, c.text.starts_with("[MAGIC]")) << c.why;
    }
    EXPECT_EQ(text, c.text) << c.why;
  }
}

TEST_F(ZTPersist, ABackReferenceMustNameTheObjectHandedIn) {
  // A file that holds the root object, then a back reference to it.
  const std::string data = bytes({0x88, 0x88, 0, 0, 0x07, 0x80});
  FILE *f = zttest::fileWith(data + bytes({0xFF, 0xFF, 1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 0, 0}));
  ZTBinaryFile file(f);
  // Both reads share one store, opened here.
  const ZTRestoreTableGuard store;
  uint32_t magic;
  ASSERT_TRUE(file.readU32(magic));
  ZTCollectable *root = nullptr;
  restoreObjectGraph(file, root);
  ASSERT_NE(root, nullptr);
  ZTCollectable *same = root;
  restoreObjectGraph(file, same);
  EXPECT_EQ(same, root);
  ZTCollectable other;
  ZTCollectable *different = &other;
  EXPECT_THROW(restoreObjectGraph(file, different), ZTInternalErr);
  EXPECT_EQ(different, &other);
  std::fclose(f);
  delete root;
}

TEST_F(ZTPersist, EndOfFileStopsQuietlyAndLeavesThePointer) {
  ZTCollectable keep;
  const std::string cuts[] = {"", bytes({0x88, 0x88}), bytes({0x88, 0x88, 0, 0}),
                              bytes({0x88, 0x88, 0, 0, 0x07}), bytes({0x88, 0x88, 0, 0, 0xFF, 0xFF, 0})};
  for (const std::string &cut : cuts) {
    FILE *f = zttest::fileWith(cut);
    ZTBinaryFile file(f);
    ZTCollectable *p = &keep;
    EXPECT_NO_THROW(restoreObjectGraph(file, p)) << cut.size();
    EXPECT_EQ(p, &keep) << cut.size();
    std::fclose(f);
  }
}

TEST_F(ZTPersist, ACutListKeepsWhatWasReadAndANullForTheFailedRead) {
  const std::string data =
      bytes({0x88, 0x88, 0, 0, 0x10, 0x80, 5, 0, 0, 0, 0x07, 0x80, 0xFF, 0xFF, 2, 0, 0, 0, 0x07});
  ZTCollectable *back = zttest::restoredFrom(data);
  auto *list = dynamic_cast<ZTDlistCollectables *>(back);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->entries(), 3u);
  EXPECT_NE(list->at(0), nullptr);
  EXPECT_EQ(list->at(1), list->at(0));
  EXPECT_EQ(list->at(2), nullptr);
  zttest::deleteGraph(back);
}

TEST_F(ZTPersist, AMemberRestoredBeforeAnErrorIsInsertedFirst) {
  // A list whose second member is a list whose member names no slot.
  const std::string data = bytes(
      {0x88, 0x88, 0, 0, 0x10, 0x80, 2, 0, 0, 0, 0x07, 0x80, 0x33, 0x80, 1, 0, 0, 0, 0xFF, 0xFF, 9, 0, 0, 0});
  FILE *f = zttest::fileWith(data);
  ZTBinaryFile file(f);
  ZTCollectable *root = nullptr;
  EXPECT_THROW(restoreObjectGraph(file, root), ZTInternalErr);
  std::fclose(f);
  auto *list = dynamic_cast<ZTDlistCollectables *>(root);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->entries(), 2u);
  EXPECT_EQ(list->at(0)->classId(), 0x8007);
  auto *inner = dynamic_cast<ZTSlistCollectables *>(list->at(1));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->entries(), 1u);
  EXPECT_EQ(inner->at(0), nullptr);
  zttest::deleteGraph(root);
}

// The object is handed to the caller as soon as it is made, so that when the
// restore table then cannot take it the caller still holds it (a collection
// inserts it before the error goes on) instead of losing it.
TEST_F(ZTPersist, AnObjectMadeBeforeTheRestoreTableFailsReachesTheCaller) {
  const ZTRestoreTableGuard store;
  ZTRestoreTable &table = *store.table;
  const uint32_t count = table.count, capacity = table.capacity;
  // Full at the growth rule's limit: the next slot raises before anything
  // is written.
  table.count = table.capacity = 0x40000000;
  FILE *f = zttest::fileWith(bytes({0x07, 0x80}));
  ZTBinaryFile file(f);
  ZTCollectable *p = nullptr;
  EXPECT_THROW(restoreObjectGraph(file, p), ZTBoundsErr);
  table.count = count;
  table.capacity = capacity;
  std::fclose(f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->classId(), 0x8007);
  delete p;
}

TEST_F(ZTPersist, HashingTablesSkipTheNullsARestoreHandsThem) {
  // A set and a hash table, each holding the nil object and a root object;
  // an identity set keeps its null.
  for (const uint8_t id : {0x2B, 0x5E, 0x25}) {
    const std::string data =
        bytes({0x88, 0x88, 0, 0, id, 0x80, 2, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0x07, 0x80});
    ZTCollectable *back = zttest::restoredFrom(data);
    auto *table = dynamic_cast<ZTHashTable *>(back);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->entries(), id == 0x25 ? 2u : 1u) << std::hex << int{id};
    zttest::deleteGraph(back);
  }
}

TEST_F(ZTPersist, AfterAnErrorTheNextRestoreReadsAMagicNumberAgain) {
  EXPECT_EQ(RaisedBy<ZTInternalErr>(bytes({0x88, 0x88, 0, 0, 0xFF, 0xFF, 3, 0, 0, 0})),
            "[REF] Bad persistence reference");
  EXPECT_EQ(ztRestoreTableSlot().current(), nullptr);
  EXPECT_EQ(RaisedBy<ZTExternalErr>(bytes({0x07, 0x80, 0, 0})),
            "[MAGIC] Bad magic number: 32775 (should be 34952)");
  ZTCollectable *ok = zttest::restoredFrom(bytes({0x88, 0x88, 0, 0, 0x07, 0x80}));
  ASSERT_NE(ok, nullptr);
  delete ok;
}

TEST_F(ZTPersist, DeepNestingIsRefusedBeforeTheStackRunsOut) {
  const auto nested = [](uint32_t depth) {
    std::string data = bytes({0x88, 0x88, 0, 0});
    for (uint32_t i = 0; i < depth; ++i) data += bytes({0x33, 0x80, 1, 0, 0, 0});
    return data + bytes({0x07, 0x80});
  };
  // Objects nest up to the bound: the innermost root object is the bound's.
  ZTCollectable *deepest = zttest::restoredFrom(nested(ZT_MAX_RESTORE_DEPTH - 1));
  ASSERT_NE(deepest, nullptr);
  zttest::deleteGraph(deepest);

  ZTCollectable *root = nullptr;
  FILE *f = zttest::fileWith(nested(100000));
  {
    ZTBinaryFile file(f);
    try {
      restoreObjectGraph(file, root);
      ADD_FAILURE() << "no error";
    } catch (const ZTExternalErr &e) {
      EXPECT_STREQ(e.why(), "[STREAM] Bad input stream");
    }
  }
  std::fclose(f);
  zttest::deleteGraph(root);

  const std::string streamed = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += bytes({':', 0x33, 0x80, '{', 1, 0, 0, 0});
    return s;
  }();
  ztmem::Input in(streamed);
  ZTCollectable *p = nullptr;
  EXPECT_THROW(restoreObjectGraph(in, p), ZTExternalErr);
  zttest::deleteGraph(p);
}

// A file can nest shallowly and still chain its objects deeply through back
// references: a list of lists, each holding the one before it. Saving such a
// chain nests as deep as the chain, so a save deeper than a restore accepts
// raises (its store could not be read back) instead of running the stack
// out; a chain at the bound saves and comes back.
TEST_F(ZTPersist, SavingNestsNoDeeperThanRestoringAccepts) {
  const auto u32 = [](uint32_t v) { return bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), 0}); };
  const uint32_t n = ZT_MAX_RESTORE_DEPTH + 500;
  // Numbers: nil 0, the outer list 1, chain link i (from 1) i + 1.
  std::string data = bytes({0x88, 0x88, 0, 0, 0x10, 0x80}) + u32(n) + bytes({0x33, 0x80, 0, 0, 0, 0});
  for (uint32_t i = 2; i <= n; ++i) data += bytes({0x33, 0x80, 1, 0, 0, 0, 0xFF, 0xFF}) + u32(i);
  ZTCollectable *back = zttest::restoredFrom(data);
  auto *outer = dynamic_cast<ZTDlistCollectables *>(back);
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->entries(), n);

  const ZTCollectable *atBound = outer->at(ZT_MAX_RESTORE_DEPTH - 1);
  ZTCollectable *again = zttest::restoredFrom(SavedToFile(atBound));
  EXPECT_TRUE(again && again->isEqual(atBound));
  zttest::deleteGraph(again);

  const ZTCollectable *deeper = outer->at(ZT_MAX_RESTORE_DEPTH);
  const std::function<void()> deepOperations[] = {
      [&] { SavedToFile(deeper); },
      [&] { SavedToStream(deeper); },
      [&] { objectGraphSize(deeper); },
  };
  for (const auto &operation : deepOperations) {
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const ZTExternalErr &e) {
      EXPECT_STREQ(e.why(), "[WRITEERR] Write error");
    }
    EXPECT_EQ(ztNumberTableSlot().current(), nullptr);
  }
  zttest::deleteGraph(back);
}

TEST_F(ZTPersist, ASetHoldingItselfComesBackAndCompares) {
  // A set whose one member is the set itself, and a second such set.
  const std::string one = bytes({0x2B, 0x80, 1, 0, 0, 0, 0xFF, 0xFF, 2, 0, 0, 0});
  const std::string data = bytes({0x88, 0x88, 0, 0, 0x10, 0x80, 2, 0, 0, 0}) + one +
                           bytes({0x2B, 0x80, 1, 0, 0, 0, 0xFF, 0xFF, 3, 0, 0, 0});
  ZTCollectable *back = zttest::restoredFrom(data);
  auto *list = dynamic_cast<ZTDlistCollectables *>(back);
  ASSERT_NE(list, nullptr);
  auto *first = dynamic_cast<ZTSet *>(list->at(0));
  auto *second = dynamic_cast<ZTSet *>(list->at(1));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->contains(first));
  EXPECT_TRUE(first->isEqual(first));
  EXPECT_FALSE(first->isEqual(second));
  zttest::deleteGraph(back);
}

TEST_F(ZTPersist, StreamRestoreFailsOnBadPunctuationAndStopsAtTheEnd) {
  const struct {
    const char *why;
    std::string data;
    bool failBit;
  } cases[] = {
      {"empty", "", false},
      {"unknown punctuation", "#", true},
      {"back reference cut", bytes({'@', 1, 0}), true},
      {"tag cut", bytes({':', 0x07}), true},
      {"no opening brace", bytes({':', 0x07, 0x80, '('}), true},
      {"string id cut", bytes({':', 0x8F, 0x88, 9, 0, 0, 0, 'W'}), true},
      {"string-id number cut", bytes({':', 0x8E, 0x88, 1}), true},
  };
  for (const auto &c : cases) {
    ztmem::Input in(c.data);
    ZTCollectable keep;
    ZTCollectable *p = &keep;
    EXPECT_NO_THROW(restoreObjectGraph(in, p)) << c.why;
    EXPECT_EQ(p, &keep) << c.why;
    EXPECT_EQ((in.rdstate() & ZT_FAILBIT) != 0, c.failBit) << c.why;
  }
  // A stream that is not good is not read at all.
  ztmem::Input bad(bytes({':', 0x07, 0x80, '{', '}'}));
  bad.clear(4);
  ZTCollectable *p = nullptr;
  restoreObjectGraph(bad, p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(bad.position(), 0u);
}

TEST(ZTNextCapacity, GrowthRuleAndItsLimit) {
  const struct {
    uint32_t n, size, next;
  } cases[] = {
      {0, 4, 16},
      {15, 4, 16},
      {16, 4, 32},
      {30, 4, 60},
      {1024, 4, 2048},
      {0x1FFFFFFF, 4, 0x3FFFFFFE},
      {0x20000000, 4, 0x2FFFFFFF},
      {0x3FFFFFFC, 4, 0x3FFFFFFD},
      {0x7FFFFFFF, 1, 0xFFFFFFFE},
      {0x80000000, 1, 0xBFFFFFFF},
  };
  for (const auto &c : cases) EXPECT_EQ(nextCapacity(c.n, c.size), c.next) << std::hex << c.n;
  // No growth left, or past 32 bits: the tables cannot grow.
  for (uint32_t n : {0x3FFFFFFDu, 0x3FFFFFFEu, 0x3FFFFFFFu, 0x40000000u, 0xFFFFFFFFu}) {
    try {
      nextCapacity(n, 4);
      ADD_FAILURE() << std::hex << n;
    } catch (const ZTBoundsErr &e) {
      EXPECT_STREQ(
          e.why(),
          "[OVFLOW] Overflow error -> \"Buffer may not resize larger than\" <- (4294967295 max characters)");
    }
  }
}

TEST(ZTTables, NumberTableNumbersObjectsAndStringIdsInOneSequence) {
  ZTObjectNumberTable table;
  EXPECT_EQ(table.numbered(), 1u);
  EXPECT_EQ(numberObject(table, nilObject()).number, 0u);
  EXPECT_FALSE(numberObject(table, nilObject()).isNew);
  // Past the table's first size, and past each later one: every object
  // keeps its number as the table grows.
  std::vector<ZTCollectable> objects(5000);
  for (uint32_t i = 0; i < 2048; ++i) EXPECT_EQ(numberObject(table, &objects[i]).number, i + 1);
  EXPECT_EQ(numberString(table, ZTCString("id")).number, 2049u);
  EXPECT_FALSE(numberString(table, ZTCString("id")).isNew);
  EXPECT_EQ(numberString(table, ZTCString("")).number, 2050u);
  for (uint32_t i = 2048; i < 5000; ++i) {
    const ZTNumbering first = numberObject(table, &objects[i]);
    EXPECT_TRUE(first.isNew);
    EXPECT_EQ(first.number, i + 3);
  }
  EXPECT_EQ(table.numbered(), 5003u);
  for (uint32_t i = 0; i < 5000; ++i) {
    const ZTNumbering again = numberObject(table, &objects[i]);
    EXPECT_FALSE(again.isNew);
    EXPECT_EQ(again.number, i < 2048 ? i + 1 : i + 3);
  }
  EXPECT_EQ(numberString(table, ZTCString("id")).number, 2049u);
  EXPECT_EQ(numberString(table, ZTCString("", 0)).number, 2050u);
  EXPECT_EQ(table.numbered(), 5003u);
}

TEST(ZTTables, RestoreTableGrowsFromThirtyToSixty) {
  ZTRestoreTable table;
  EXPECT_EQ(table.capacity, 30u);
  EXPECT_EQ(table.count, 1u);
  EXPECT_EQ(table.objectAt(0), nilObject());
  std::vector<ZTCollectable> objects(30);
  for (uint32_t i = 0; i < 29; ++i) table.appendSlot(&objects[i]);
  EXPECT_EQ(table.capacity, 30u);
  table.appendSlot(&objects[29]);
  EXPECT_EQ(table.capacity, 60u);
  EXPECT_EQ(table.count, 31u);
  EXPECT_EQ(table.objectAt(30), &objects[29]);
  table.appendSlot(uint16_t{0x9001});
  EXPECT_EQ(table.classIdAt(31), 0x9001);
  EXPECT_THROW(table.objectAt(31), ZTInternalErr);
  EXPECT_THROW(table.classIdAt(30), ZTInternalErr);
}

TEST(ZTTables, EachThreadHasItsOwnStore) {
  std::vector<std::string> saved(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < saved.size(); ++t)
    threads.emplace_back([&saved, t] {
      ZTDlistCollectables list;
      std::vector<ZTCollectable> objects(200);
      for (auto &o : objects) list.append(&o);
      for (int i = 0; i < 20; ++i) saved[t] = SavedToFile(&list);
    });
  for (auto &t : threads) t.join();
  for (const std::string &s : saved) EXPECT_EQ(s, saved[0]);
  EXPECT_EQ(saved[0].size(), 4u + 6u + 200u * 2u);
}

}  // namespace
