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
            "[NOCREATES] ZTFactory: no create function for class with StringID NoID.");
}

// A class a store names by string id and this program does not know: the
// message names the string id, its bytes shown safely and cut after 64.
TEST_F(ZTPersist, AnUnknownStringIdIsNamedInTheError) {
  const auto stringId = [](const std::string &id) {
    const auto n = static_cast<uint32_t>(id.size());
    return bytes({0x8F, 0x88, int(n & 0xFF), int(n >> 8 & 0xFF), 0, 0}) + id;
  };
  const std::string text = "[NOCREATES] ZTFactory: no create function for class with StringID ";
  const struct {
    const char *why;
    std::string id;
    std::string shown;
  } cases[] = {
      {"a name", "Gadget", "Gadget"},
      {"empty", "", ""},
      {"bytes that do not print", bytes({'a', 0, '\n', '\\', 0xFF, '%', 's'}), "a\\x00\\x0A\\x5C\\xFF%s"},
      {"longer than shown", std::string(100, 'z'), std::string(64, 'z') + "..."},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(RaisedBy<ZTInternalErr>(bytes({0x88, 0x88, 0, 0}) + stringId(c.id)), text + c.shown + ".")
        << c.why;
    // The stream form asks the factory once the record's data begins.
    ztmem::Input in(bytes({':'}) + stringId(c.id) + "{");
    ZTCollectable *p = nullptr;
    try {
      restoreObjectGraph(in, p);
      ADD_FAILURE() << c.why;
    } catch (const ZTInternalErr &e) {
      EXPECT_EQ(e.why(), text + c.shown + ".") << c.why;
    }
    EXPECT_EQ(p, nullptr);
  }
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
       "[NOCREATES] ZTFactory: no create function for class with StringID Foo."},
      {"string id longer than the file",
       magic + bytes({0x8F, 0x88, 200, 0, 0, 0, 'W', 'i', 'd', 'g', 'e', 't'}), "[EOF] EOF on input"},
  };
  for (const auto &c : cases) {
    std::string text;
    try {
      ZTCollectable *p = zttest::restoredFrom(c.data);
      zttest::deleteGraph(p);
    } catch (const ZTxmsg &e) {
      text = e.why();
      // The medium's faults are external errors, the rest internal.
      EXPECT_EQ(dynamic_cast<const ZTExternalErr *>(&e) != nullptr,
                c.text.starts_with("[MAGIC]") || c.text.starts_with("[EOF]"))
          << c.why;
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

// ---- media cut short ----

// What one restore did: raised (the error's text, and whether it was a
// ZTExternalErr) or returned, with the pointer it left.
struct Restored {
  bool raised = false;
  bool external = false;
  std::string text;
  ZTCollectable *p = nullptr;
};

template <class Medium>
Restored RestoreInto(Medium &medium, ZTCollectable *handedIn) {
  Restored r;
  r.p = handedIn;
  try {
    restoreObjectGraph(medium, r.p);
  } catch (const ZTxmsg &e) {
    r.raised = true;
    r.external = dynamic_cast<const ZTExternalErr *>(&e) != nullptr;
    r.text = e.why();
  }
  return r;
}

Restored RestoreFile(const std::string &data, ZTCollectable *handedIn) {
  FILE *f = zttest::fileWith(data);
  ZTBinaryFile file(f);
  Restored r = RestoreInto(file, handedIn);
  std::fclose(f);
  return r;
}

// Small graphs, each saved whole and then read back from every shorter
// prefix of its image, on a file and on a stream (characters through
// getBytes and through getChars). Only the empty prefix holds nothing where
// the record begins: the restore returns, the pointer as it was handed in.
// Every other prefix ends inside a record and raises the medium's error,
// hands back the pointer as it was and leaves no widget made. The whole
// image restores a graph that saves to the same image again.
TEST_F(ZTPersist, EveryCutOfASavedGraphRaisesAndTheWholeComesBackEqual) {
  ZTCollectable plain;
  Widget a("a"), bc("bc");
  ZTDlistCollectables sharedTwice, emptyList, outer;
  sharedTwice.append(&plain);
  sharedTwice.append(&plain);
  // Tables of the size a restore makes them, so that members come back in
  // the same order.
  ZTSet set(64);
  set.insert(&a);
  set.insert(&bc);
  ZTHashTable table(64);
  table.insert(&a);
  table.insert(&a);
  table.insert(&bc);
  ZTSlistCollectables inner;
  inner.append(&set);
  inner.append(&a);
  outer.append(&inner);
  outer.append(&emptyList);
  outer.append(&inner);
  const NestedGraph nested;
  const Widget alone("a string of its own");
  const struct {
    const char *why;
    const ZTCollectable *root;
  } graphs[] = {
      {"a list whose second member is a back reference", &sharedTwice},
      {"a set of two widgets", &set},
      {"a hash table holding a widget twice", &table},
      {"lists nesting a set, an empty list and a list met twice", &outer},
      {"widgets by string id and by its number, a null member", &nested.d},
      {"a widget's string alone", &alone},
  };
  ZTCollectable keep;
  for (const auto &g : graphs) {
    const std::string images[] = {SavedToFile(g.root), SavedToStream(g.root)};
    for (int form = 0; form < 3; ++form) {
      const std::string &image = images[form == 0 ? 0 : 1];
      for (size_t size = 0; size <= image.size(); ++size) {
        const std::string cut = image.substr(0, size);
        const int widgets = Widget::live;
        ztmem::Input stream(cut, form == 2 ? 1 : 0);
        const Restored r = form == 0 ? RestoreFile(cut, &keep) : RestoreInto(stream, &keep);
        const std::string where = std::string(g.why) + ", form " + std::to_string(form) + ", " +
                                  std::to_string(size) + " of " + std::to_string(image.size()) + " bytes";
        EXPECT_EQ(ztRestoreTableSlot().current(), nullptr) << where;
        if (size == 0) {
          EXPECT_FALSE(r.raised) << where << ": " << r.text;
          EXPECT_EQ(r.p, &keep) << where;
          EXPECT_EQ(stream.rdstate() & ZT_FAILBIT, 0u) << where;
        } else if (size < image.size()) {
          EXPECT_TRUE(r.raised && r.external) << where;
          // A stream that knows its length refuses a string longer than
          // what it holds before reading it: a bad stream, not its end.
          if (form == 0 || r.text != "[STREAM] Bad input stream") {
            EXPECT_EQ(r.text, "[EOF] EOF on input") << where;
          }
          EXPECT_EQ(r.p, &keep) << where;
          EXPECT_EQ(Widget::live, widgets) << where;
        } else {
          ASSERT_FALSE(r.raised) << where << ": " << r.text;
          ASSERT_NE(r.p, &keep) << where;
          EXPECT_EQ(form == 0 ? SavedToFile(r.p) : SavedToStream(r.p), image) << where;
          zttest::deleteGraph(r.p);
        }
      }
    }
  }
}

// A file may hold several stores one after another, read until a restore
// finds nothing more; so may a stream hold records. Inside a store opened by
// the caller, each record is read the same way.
TEST_F(ZTPersist, OnlyAMediumWithNothingWhereARecordBeginsEndsQuietly) {
  const Widget first("first"), second("second");
  ZTCollectable keep;
  const std::string files[] = {SavedToFile(&first) + SavedToFile(&second),
                               SavedToStream(&first) + SavedToStream(&second)};
  for (int form = 0; form < 2; ++form) {
    FILE *f = zttest::fileWith(files[0]);
    ZTBinaryFile file(f);
    ztmem::Input stream(files[1]);
    std::vector<std::string> names;
    for (;;) {
      const Restored r = form == 0 ? RestoreInto(file, &keep) : RestoreInto(stream, &keep);
      ASSERT_FALSE(r.raised) << form << ": " << r.text;
      if (r.p == &keep) break;
      names.emplace_back(static_cast<Widget *>(r.p)->name.data());
      delete r.p;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"})) << form;
    std::fclose(f);
  }

  // In a store of the caller's: at a record's start the file may end, one
  // byte into the record it may not.
  const ZTRestoreTableGuard store;
  const Restored atStart = RestoreFile("", &keep);
  EXPECT_FALSE(atStart.raised);
  EXPECT_EQ(atStart.p, &keep);
  const Restored oneByte = RestoreFile(bytes({0x07}), &keep);
  EXPECT_EQ(oneByte.text, "[EOF] EOF on input");
  EXPECT_EQ(oneByte.p, &keep);
}

// Whatever raises once objects are made, the restore hands back the pointer
// as it was and destroys every object it made (the widgets show it; the
// sanitizer build sees the lists too), and the next restore starts afresh.
TEST_F(ZTPersist, AFailedRestoreHandsBackNothingAndDestroysWhatItMade) {
  const std::string magic = bytes({0x88, 0x88, 0, 0});
  const std::string widget = bytes({0x8F, 0x88, 6, 0, 0, 0, 'W', 'i', 'd', 'g', 'e', 't', 1, 0, 0, 0, 'w'});
  const std::string sameClass = bytes({0x8E, 0x88, 3, 0, 0, 0, 1, 0, 0, 0, 'v'});
  // A list of three: a widget, a list of two (a widget of the same class,
  // then the record given), then the first widget again.
  const auto around = [&](const std::string &record) {
    return magic + bytes({0x10, 0x80, 3, 0, 0, 0}) + widget + bytes({0x33, 0x80, 2, 0, 0, 0}) + sameClass +
           record + bytes({0xFF, 0xFF, 2, 0, 0, 0});
  };
  // A list of a widget and lists nested one level deeper than a store may.
  std::string tooDeep = magic + bytes({0x10, 0x80, 2, 0, 0, 0}) + widget;
  for (uint32_t i = 0; i < ZT_MAX_RESTORE_DEPTH; ++i) tooDeep += bytes({0x10, 0x80, 1, 0, 0, 0});
  const struct {
    const char *why;
    std::string data;
    std::string text;
  } cases[] = {
      {"a back reference to no slot", around(bytes({0xFF, 0xFF, 40, 0, 0, 0})),
       "[REF] Bad persistence reference"},
      {"an unknown class", around(bytes({0x34, 0x12})),
       "[NOCREATE] ZTFactory: no create function for class with ID 4660 (0x1234)"},
      {"the file ends before the last member", around(""), "[EOF] EOF on input"},
      {"a member count the file cannot hold", magic + bytes({0x10, 0x80, 9, 0, 0, 0}) + widget,
       "[EOF] EOF on input"},
      {"nesting too deep", tooDeep, "[STREAM] Bad input stream"},
  };
  ZTCollectable keep;
  for (const auto &c : cases) {
    const Restored r = RestoreFile(c.data, &keep);
    EXPECT_EQ(r.text, c.text) << c.why;
    EXPECT_EQ(r.p, &keep) << c.why;
    EXPECT_EQ(Widget::live, 0) << c.why;
    EXPECT_EQ(ztRestoreTableSlot().current(), nullptr) << c.why;
  }
  // The same list whole.
  const Restored whole = RestoreFile(around(bytes({0x07, 0x80})), nullptr);
  ASSERT_FALSE(whole.raised) << whole.text;
  EXPECT_EQ(Widget::live, 2);
  zttest::deleteGraph(whole.p);
  EXPECT_EQ(Widget::live, 0);
}

// In a store the caller opened, a restore that fails destroys what it made
// and forgets its slots, so a later back reference cannot reach a destroyed
// object; what earlier restores of the store made stays.
TEST_F(ZTPersist, AFailedRestoreInTheCallersStoreUndoesOnlyItsOwnObjects) {
  const ZTRestoreTableGuard store;
  // Slot 1 the widget, 2 its class id.
  const Restored kept =
      RestoreFile(bytes({0x8F, 0x88, 6, 0, 0, 0, 'W', 'i', 'd', 'g', 'e', 't', 1, 0, 0, 0, 'k'}), nullptr);
  ASSERT_FALSE(kept.raised) << kept.text;
  // Slot 3 a list, 4 a widget; the file ends before the list's second member.
  const Restored cut =
      RestoreFile(bytes({0x10, 0x80, 2, 0, 0, 0, 0x8E, 0x88, 2, 0, 0, 0, 1, 0, 0, 0, 'c'}), nullptr);
  EXPECT_EQ(cut.text, "[EOF] EOF on input");
  EXPECT_EQ(cut.p, nullptr);
  EXPECT_EQ(Widget::live, 1);
  EXPECT_EQ(store.table->count, 3u);
  EXPECT_EQ(RestoreFile(bytes({0xFF, 0xFF, 3, 0, 0, 0}), nullptr).text, "[REF] Bad persistence reference");
  EXPECT_EQ(RestoreFile(bytes({0xFF, 0xFF, 1, 0, 0, 0}), nullptr).p, kept.p);
  delete kept.p;
}

// An object the restore table cannot take is destroyed at once, and the
// pointer handed in stays.
TEST_F(ZTPersist, AnObjectTheRestoreTableCannotTakeIsDestroyed) {
  const ZTRestoreTableGuard store;
  ZTRestoreTable &table = *store.table;
  const uint32_t count = table.count, capacity = table.capacity;
  // Full at the growth rule's limit: the next slot raises before anything
  // is written.
  table.count = table.capacity = 0x40000000;
  const Restored r =
      RestoreFile(bytes({0x8F, 0x88, 6, 0, 0, 0, 'W', 'i', 'd', 'g', 'e', 't', 1, 0, 0, 0, 'x'}), nullptr);
  table.count = count;
  table.capacity = capacity;
  EXPECT_TRUE(r.text.starts_with("[OVFLOW]")) << r.text;
  EXPECT_EQ(r.p, nullptr);
  EXPECT_EQ(Widget::live, 0);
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
  // The lists made up to the bound are destroyed, nothing handed back.
  EXPECT_EQ(root, nullptr);

  const std::string streamed = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += bytes({':', 0x33, 0x80, '{', 1, 0, 0, 0});
    return s;
  }();
  ztmem::Input in(streamed);
  ZTCollectable *p = nullptr;
  EXPECT_THROW(restoreObjectGraph(in, p), ZTExternalErr);
  EXPECT_EQ(p, nullptr);
}

// A file can nest shallowly and still chain its objects deeply through back
// references: a list of lists, each holding the one before it. Saving such a
// chain nests as deep as the chain, so a save deeper than a restore accepts
// raises (its store could not be read back) instead of running the stack
// out; a chain at the bound saves and comes back.
TEST_F(ZTPersist, SavingNestsNoDeeperThanRestoringAccepts) {
  const auto u32 = [](uint32_t v) {
    return bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), 0});
  };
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

// A stream record whose punctuation is wrong raises the fail bit and leaves
// the pointer; inside a collection the collection's record raises. A stream
// that ends inside a record raises.
TEST_F(ZTPersist, StreamRecordsFailOnBadPunctuationAndRaiseWhenCutShort) {
  enum Outcome { kQuiet, kFailBit, kEof, kStream };
  const struct {
    const char *why;
    std::string data;
    Outcome outcome;
  } cases[] = {
      {"empty", "", kQuiet},
      {"unknown punctuation", "#", kFailBit},
      {"no opening brace", bytes({':', 0x07, 0x80, '('}), kFailBit},
      {"back reference cut", bytes({'@', 1, 0}), kEof},
      {"tag cut", bytes({':', 0x07}), kEof},
      {"no closing brace", bytes({':', 0x07, 0x80, '{'}), kEof},
      {"string id longer than the stream", bytes({':', 0x8F, 0x88, 9, 0, 0, 0, 'W'}), kStream},
      {"string-id number cut", bytes({':', 0x8E, 0x88, 1}), kEof},
      {"a member with unknown punctuation", bytes({':', 0x10, 0x80, '{', 1, 0, 0, 0, '#'}), kStream},
      {"a member missing", bytes({':', 0x10, 0x80, '{', 1, 0, 0, 0}), kEof},
  };
  for (const auto &c : cases) {
    ztmem::Input in(c.data);
    ZTCollectable keep;
    const Restored r = RestoreInto(in, &keep);
    EXPECT_EQ(r.p, &keep) << c.why;
    EXPECT_EQ(r.text, c.outcome == kEof      ? "[EOF] EOF on input"
                      : c.outcome == kStream ? "[STREAM] Bad input stream"
                                             : "")
        << c.why;
    EXPECT_EQ((in.rdstate() & ZT_FAILBIT) != 0, c.outcome == kFailBit || (c.outcome != kQuiet && !in.eof()))
        << c.why;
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
