// The binary resource and string files, from bytes written out here: string
// records plain and named, the header, records and their value kinds, the
// end rule, records cut at every offset of the reader's 2048-byte chunks, and
// bad files, each of which fails the load and leaves nothing behind.
#include "pontal/db/binfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/wgtutil.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/statedb.h"
#include "pontal/uiapi.h"
#include "pontal/uierror.h"
#include "tests/pontal/db/parse_helpers.h"

namespace {

// Bytes of a binary file, big-endian.
struct Bytes {
  std::string b;
  Bytes &raw(const std::string &s) {
    b += s;
    return *this;
  }
  Bytes &u16(uint32_t v) {
    b += static_cast<char>((v >> 8) & 0xFF);
    b += static_cast<char>(v & 0xFF);
    return *this;
  }
  Bytes &u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
  Bytes &sz(const std::string &s) {  // a text and its NUL
    b += s;
    b += '\0';
    return *this;
  }
  Bytes &add(const Bytes &other) {
    b += other.b;
    return *this;
  }
};

constexpr uint32_t kOpen = 400, kClose = 401, kKeyElement = 650, kResFile = 627;
constexpr uint32_t kWindow = 600, kTextButton = 611, kListBox = 614, kMenuRoot = 616, kMenuItem = 621;
constexpr uint32_t kRbx = 12, kRbw = 14, kLab = 18, kScl = 41, kKye = 45;
constexpr uint32_t kNam = 1, kOid = 2, kHlk = 70, kMmn = 95, kMmx = 96, kKcd = 97, kKch = 98;
constexpr uint32_t kScw = 107, kSch = 108, kLmd = 112, kLfm = 114;

Bytes Version() { return Bytes().raw("VERS").u16(1); }
Bytes Header(uint32_t type) { return Version().raw("TYPE").u16(type); }

// A string record; named when name is not empty.
Bytes StringRecord(uint32_t id, const std::string &text, const std::string &name = "") {
  Bytes r;
  r.raw("ID").u16(id);
  if (!name.empty()) r.raw("NM").sz(name);
  return r.raw("LB").sz(text);
}

// A KEY_ELEMENT record: name, id and its four numbers.
Bytes KeyElement(const std::string &name, uint32_t id, uint32_t mmn = 1, uint32_t mmx = 9, uint32_t kcd = 3,
                 uint32_t kch = 65) {
  return Bytes()
      .u16(kKeyElement)
      .u16(kNam)
      .sz(name)
      .u16(kOid)
      .u16(id)
      .u16(kMmn)
      .u16(mmn)
      .u16(kMmx)
      .u16(mmx)
      .u16(kKcd)
      .u16(kcd)
      .u16(kKch)
      .u16(kch);
}

// A record of a token without a kind carrying a text of n bytes: read and
// dropped, it moves what follows by any number of bytes.
Bytes Filler(size_t n) { return Bytes().u16(633).u16(kNam).sz(std::string(n, 'f')); }

using testutil::last_box;

class Binary : public testutil::LoadingTest {
 protected:
  void SetUp() override { StartLoading(""); }
  // Writes name.rsb and name.txb and loads them.
  int32_t Load(const Bytes &rsb, const Bytes &txb, const std::string &name = "bin") {
    testutil::write_file(name + ".rsb", rsb.b);
    testutil::write_file(name + ".txb", txb.b);
    return UI_uiapi_LoadResourceFile(name.c_str());
  }
  // A file found along the search path, as the loader names it.
  std::string Path(const std::string &file) { return dir_ + "\\" + file; }
  ResFileDB *rf() { return DbEnv(1)->resfiles; }
  // Every string of the environment as "id:name:text", sorted.
  std::vector<std::string> Strings() {
    std::vector<std::string> out;
    const StringDB *s = DbEnv(1)->strings;
    for (uint32_t b = 0; b < kStringBuckets; ++b)
      for (const ::StringRecord *r = s->buckets[b]; r != nullptr; r = r->next)
        out.push_back(std::to_string(r->id) + ":" + (r->name ? r->name : "-") + ":" + r->text);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Every key element as "id name mmn mmx kcd kch".
  std::vector<std::string> KeyElements() {
    std::vector<std::string> out;
    const KyEltDB *k = DbEnv(1)->kyelts;
    for (uint32_t slot = 1; slot <= k->highest; ++slot) {
      if (k->used[slot] == 0 || k->name[slot] == nullptr) continue;
      out.push_back(std::to_string(k->id[slot]) + " " + k->name[slot] + " " + std::to_string(k->mmn[slot]) + " " +
                    std::to_string(k->mmx[slot]) + " " + std::to_string(k->kcd[slot]) + " " +
                    std::to_string(k->kch[slot]));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The entity with the whole name, 0 when none.
  Entno Named(const char *name) {
    for (uint32_t slot = 1; slot <= DbEnv(1)->highest; ++slot) {
      const WgtRecord *hd = DbRecord(1, static_cast<Entno>(slot));
      if (hd != nullptr && hd->name != nullptr && std::strcmp(hd->name, name) == 0) return static_cast<Entno>(slot);
    }
    return 0;
  }
  static std::vector<uint32_t> Numbers(Array *array) {
    std::vector<uint32_t> out;
    for (int32_t i = 1; i <= Array_GetLen(array); ++i) out.push_back(static_cast<uint32_t>(Array_GetElemAt(array, i)));
    return out;
  }
  // Nothing of any file is left in the environment.
  void ExpectNothingLeft() {
    EXPECT_EQ(Strings(), std::vector<std::string>{});
    EXPECT_EQ(KeyElements(), std::vector<std::string>{});
    for (uint32_t slot = 1; slot <= DbEnv(1)->highest; ++slot) EXPECT_EQ(DbKind(1, slot), 0) << slot;
    for (uint32_t id = 1; id <= rf()->highest; ++id) EXPECT_EQ(rf()->used[id], 0) << id;
  }
};

using Strs = std::vector<std::string>;

TEST_F(Binary, StringRecordsPlainAndNamed) {
  const Bytes txb = Version().add(StringRecord(5, "Hello")).add(StringRecord(6, "Hello", "GREETING"));
  const int32_t id = Load(Header(1), txb);
  ASSERT_EQ(id, 1);
  EXPECT_EQ(Strings(), (Strs{"5:-:Hello", "6:GREETING:Hello"}));
  EXPECT_STREQ(UI_uiapi_FindStringById(id, 5), "Hello");
}

TEST_F(Binary, StringFileWithoutVersionStartsWithItsFirstRecord) {
  ASSERT_EQ(Load(Header(1), StringRecord(1, "a").add(StringRecord(2, "b", "B"))), 1);
  EXPECT_EQ(Strings(), (Strs{"1:-:a", "2:B:b"}));
}

TEST_F(Binary, IncompleteLastStringRecordIsDropped) {
  Bytes txb = Version().add(StringRecord(1, "kept"));
  txb.raw("ID").u16(2).raw("LB").raw("no end");
  ASSERT_EQ(Load(Header(1), txb), 1);
  EXPECT_EQ(Strings(), (Strs{"1:-:kept"}));
}

TEST_F(Binary, HeaderSetsTheFileTypeOneWhenOnlyTheVersionIsThere) {
  EXPECT_EQ(Load(Header(3), Version(), "three"), 1);
  EXPECT_EQ(rf()->type[1], 3u);
  EXPECT_EQ(Load(Version(), Version(), "one"), 2);
  EXPECT_EQ(rf()->type[2], 1u);
}

TEST_F(Binary, FileWithoutVersionLeavesTheFileTypeAsItWas) {
  ASSERT_EQ(Load(KeyElement("K", 1), Bytes()), 1);
  EXPECT_EQ(rf()->type[1], 0u);  // as logged
  EXPECT_EQ(KeyElements(), (Strs{"1 K 1 9 3 65"}));
  EXPECT_EQ(DbEnv(1)->tabTravFlag, 1u);
}

TEST_F(Binary, RecordEndsAtTheFirstValueThatIsNoCodeAndTheLastAtTheFileEnd) {
  // The first key element ends at the next record's token, the second at a
  // block token, the last at the end of the file.
  const Bytes rsb = Header(1).add(KeyElement("A", 1)).add(KeyElement("B", 2)).u16(kClose).add(KeyElement("C", 3));
  ASSERT_EQ(Load(rsb, Version()), 1);
  EXPECT_EQ(KeyElements(), (Strs{"1 A 1 9 3 65", "2 B 1 9 3 65", "3 C 1 9 3 65"}));
}

TEST_F(Binary, ValueKindsDecodeSignedUnsignedAndWide) {
  // mmn is signed: 0xFFFE is -2; oid is unsigned: 0xFFFE is 65534.
  const Bytes rsb = Header(1).add(KeyElement("S", 0xFFFE, 0xFFFE, 0x8000));
  ASSERT_EQ(Load(rsb, Version()), 1);
  EXPECT_EQ(KeyElements(), (Strs{"65534 S -2 -32768 3 65"}));
}

TEST_F(Binary, ResFileRecordGivesTheFileItsDesignSizeDateHelpKeyAndHeaderForm) {
  Bytes rsb = Header(1);
  rsb.u16(kResFile).u16(kScw).u16(1280).u16(kSch).u16(1024).u16(kLfm).u16(1).u16(kLmd).sz("01/02/03");
  rsb.u16(kHlk).u32(0x12345678);
  ASSERT_EQ(Load(rsb, Version()), 1);
  EXPECT_EQ(rf()->scw[1], 1280u);
  EXPECT_EQ(rf()->sch[1], 1024u);
  EXPECT_EQ(rf()->lfm[1], 1u);
  EXPECT_EQ(rf()->hlk[1], 0x12345678u);
  EXPECT_STREQ(rf()->lmd[1], "01/02/03");
}

TEST_F(Binary, WindowHoldingATextButtonThatEndsTheFile) {
  // The button's record ends the file: the reader completes it with the two
  // bytes 0xFF 0xFF; a final 401 would end it as well.
  const Bytes window = Header(3).u16(kWindow).u16(kNam).sz("W").u16(kOid).u16(7).u16(kOpen).u16(kTextButton);
  for (const Bytes &rsb : {window, Bytes(window).u16(kClose)}) {
    const int32_t id = Load(rsb, Version());
    ASSERT_GT(id, 0);
    EXPECT_EQ(rf()->type[id], 3u);
    const Entno w = Named("W");
    ASSERT_NE(w, 0);
    EXPECT_EQ(DbRecord(1, w)->objectId, 7u);
    const auto *wr = DbRecOfKind<WindowRec>(1, w, KIND_WINDOW);
    ASSERT_NE(wr->firstControl, 0);
    EXPECT_EQ(DbKind(1, wr->firstControl), KIND_TEXTBUTTON);
    EXPECT_EQ(DbRecord(1, wr->firstControl)->next, 0);
    EXPECT_EQ(DbRecord(1, wr->firstControl)->parent, w);
    ASSERT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
  }
}

TEST_F(Binary, ListValueReadsAsTheSameListInATextFile) {
  const Bytes rsb = Header(1)
                        .u16(kWindow).u16(kNam).sz("W").u16(kOid).u16(1).u16(kOpen)
                        .u16(kListBox).u16(kNam).sz("L").u16(kOid).u16(2).u16(kScl).u16(3).u16(1).u16(2).u16(3)
                        .u16(kClose);
  ASSERT_GT(Load(rsb, Version()), 0);
  const std::vector<uint32_t> binary = Numbers(DbRecOfKind<ListBoxRec>(1, Named("L"), KIND_LISTBOX)->scl);
  testutil::write_file("text.res", ";; Version 1; File Type 1;\nWINDOW (nam=\"T\", oid=1);\n{\n"
                                   "LIST_BOX (nam=\"TL\", oid=2, scl=[1, 2, 3]);\n}\n");
  testutil::write_file("text.txt", ";; Version 1;\n");
  ASSERT_GT(UI_uiapi_LoadResourceFile("text"), 0);
  EXPECT_EQ(binary, Numbers(DbRecOfKind<ListBoxRec>(1, Named("TL"), KIND_LISTBOX)->scl));
  EXPECT_EQ(binary, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(Binary, KeyElementsGivenWithTheirValueKind) {
  // kye's value kind is given in the file: a list (4) for a text button,
  // one number (3) for a menu item.
  const Bytes rsb = Header(1)
                        .add(KeyElement("K3", 3)).add(KeyElement("K4", 4)).add(KeyElement("K5", 5))
                        .u16(kWindow).u16(kNam).sz("W").u16(kOid).u16(1).u16(kOpen)
                        .u16(kTextButton).u16(kNam).sz("B").u16(kOid).u16(2).u16(kKye).u16(4).u16(2).u16(3).u16(4)
                        .u16(kMenuRoot).u16(kNam).sz("M").u16(kOid).u16(3).u16(kOpen)
                        .u16(kMenuItem).u16(kNam).sz("I").u16(kOid).u16(4).u16(kKye).u16(3).u16(5)
                        .u16(kClose).u16(kClose);
  const int32_t id = Load(rsb, Version());
  ASSERT_GT(id, 0);
  const auto *button = DbRecOfKind<TextButtonRec>(1, Named("B"), KIND_TEXTBUTTON);
  ASSERT_NE(button, nullptr);
  const auto rfid = static_cast<uint32_t>(id);
  EXPECT_EQ(Numbers(button->keyElements),
            (std::vector<uint32_t>{LookupKyEltById(1, rfid, 3), LookupKyEltById(1, rfid, 4)}));
  const auto *item = DbRecOfKind<MenuItemRec>(1, Named("I"), KIND_MENUITEM);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->keyElement, LookupKyEltById(1, rfid, 5));
}

TEST_F(Binary, LabelsComeFromTheStringFileReadFirst) {
  const Bytes rsb =
      Header(1).u16(kWindow).u16(kNam).sz("W").u16(kOid).u16(1).u16(kLab).u16(5).u16(kRbx).u16(0xFFF6).u16(kRbw).u16(300);
  ASSERT_GT(Load(rsb, Version().add(StringRecord(5, "Title"))), 0);
  const auto *w = DbRecOfKind<WindowRec>(1, Named("W"), KIND_WINDOW);
  ASSERT_NE(w->label, nullptr);
  EXPECT_STREQ(w->label->text, "Title");
  EXPECT_EQ(w->hd.box.x, -10);
  EXPECT_EQ(w->hd.box.w, 300);
}

// Strings and records placed so that what follows the fillers starts at
// every offset before the end of the first 2048-byte chunk: each record is
// cut by the chunk at every one of its bytes.
TEST_F(Binary, RecordsCutAtEveryOffsetOfTheChunkReadTheSame) {
  const Bytes strings = StringRecord(7, "across the boundary", "CROSS").add(StringRecord(1, "after"));
  const Bytes records = KeyElement("CROSSING", 42, 4, 5, 6, 7)
                            .u16(kWindow).u16(kNam).sz("WIN").u16(kOid).u16(9).u16(kRbw).u16(321).u16(kOpen)
                            .u16(kTextButton).u16(kNam).sz("BUTTON").u16(kOid).u16(2).u16(kLab).u16(1)
                            .u16(kClose)
                            .add(KeyElement("NEXT", 43));
  ASSERT_GT(records.b.size(), 90u);
  for (size_t shift = 0; shift <= records.b.size() + 2; ++shift) {
    // The string file: filler strings up to 2048 - shift, then the records.
    Bytes txb = Version();
    uint32_t id = 100;
    while (txb.b.size() + 80 < 2048 - shift) txb.add(StringRecord(id++, std::string(30, 's')));
    txb.add(StringRecord(id++, std::string(2048 - shift - txb.b.size() - 7, 'p')));
    ASSERT_EQ(txb.b.size(), 2048 - shift);
    txb.add(strings);
    // The resource file: fillers up to 2048 - shift, then the records.
    Bytes rsb = Header(1);
    while (rsb.b.size() + 80 < 2048 - shift) rsb.add(Filler(60));
    rsb.add(Filler(2048 - shift - rsb.b.size() - 5));
    ASSERT_EQ(rsb.b.size(), 2048 - shift);
    rsb.add(records);
    const int32_t rfid = Load(rsb, txb, "cut" + std::to_string(shift));
    ASSERT_GT(rfid, 0) << shift;
    EXPECT_STREQ(UI_uiapi_FindStringById(rfid, 7), "across the boundary") << shift;
    EXPECT_EQ(LookupStringByName(1, static_cast<uint32_t>(rfid), "CROSS"), LookupStringById(1, rfid, 7, nullptr, 0));
    EXPECT_EQ(KeyElements(), (Strs{"42 CROSSING 4 5 6 7", "43 NEXT 1 9 3 65"})) << shift;
    const Entno window = Named("WIN");
    ASSERT_NE(window, 0) << shift;
    EXPECT_EQ(DbRecord(1, window)->objectId, 9u);
    EXPECT_EQ(DbRecord(1, window)->box.w, 321);
    const Entno button = DbRecOfKind<WindowRec>(1, window, KIND_WINDOW)->firstControl;
    ASSERT_NE(button, 0) << shift;
    EXPECT_STREQ(DbRecord(1, button)->name, "BUTTON");
    EXPECT_STREQ(DbRecOfKind<TextButtonRec>(1, button, KIND_TEXTBUTTON)->label->text, "after") << shift;
    ASSERT_EQ(UI_uiapi_UnloadResourceFile(rfid), 0);
  }
}

// Bad files: each fails the load with the format error, and the load leaves
// nothing of the file behind, not even what was read before the fault.
struct BadCase {
  const char *what;
  bool inStrings;
  Bytes bytes;
};

TEST_F(Binary, BadFilesFailTheLoadWithTheFormatErrorAndLeaveNothing) {
  const Bytes good = Header(1).add(KeyElement("K", 1));
  Bytes longList = Bytes(good).u16(611).u16(41).u16(1100);
  for (int i = 0; i < 1100; ++i) longList.u16(1);
  Bytes longRecord = Header(1).u16(633);
  for (int i = 0; i < 600; ++i) longRecord.u16(kOid).u16(1);
  std::vector<BadCase> cases = {
      {"string record not tagged ID", true, Version().add(StringRecord(1, "a")).raw("XX").u16(1).raw("LB").sz("b")},
      {"string tag neither LB nor NM", true, Version().raw("ID").u16(1).raw("XX").sz("b")},
      {"named string without LB", true, Version().raw("ID").u16(1).raw("NM").sz("N").raw("XX").sz("b")},
      {"token that is no block or record", false, Bytes(good).u16(1)},
      {"code without a keyword row", false, Bytes(good).u16(kKeyElement).u16(116).u16(1)},
      {"text of 256 bytes", false, Bytes(good).u16(kKeyElement).u16(kNam).sz(std::string(256, 'x')).u16(kOid).u16(2)},
      {"list longer than a chunk", false, longList},
      {"value kind given as 0", false, Bytes(good).u16(611).u16(45).u16(0).u16(3)},
      {"negative value kind", false, Bytes(good).u16(611).u16(45).u16(0xFFFF).u16(3)},
      {"record longer than a chunk", false, longRecord},
      {"file ends inside a value", false, Bytes(good).u16(kKeyElement).u16(kNam).raw("unended")},
      {"file ends inside a list", false, Bytes(good).u16(611).u16(41).u16(3).u16(1)},
  };
  int n = 0;
  for (const BadCase &c : cases) {
    const std::string name = "bad" + std::to_string(n++);
    const Bytes txb = c.inStrings ? c.bytes : Version().add(StringRecord(1, "read before"));
    const Bytes rsb = c.inStrings ? good : c.bytes;
    EXPECT_EQ(Load(rsb, txb, name), -1) << c.what;
    EXPECT_EQ(last_box(), "Status: format error reading file `" + Path(name + (c.inStrings ? ".txb'" : ".rsb'")))
        << c.what;
    ExpectNothingLeft();
  }
}

// One damaged file, a window whose button record is cut short, in both
// encodings: either way the load fails and everything read is undone.
TEST_F(Binary, FileCutInsideItsLastRecordFailsInBothEncodings) {
  const Bytes head = Header(1).u16(kWindow).u16(kNam).sz("W").u16(kOid).u16(1).u16(kOpen);
  const Bytes button = Bytes(head).u16(kTextButton).u16(kNam).sz("B").u16(kOid).u16(2);
  const Bytes strings = Version().add(StringRecord(1, "read before"));
  struct Cut {
    const char *what;
    Bytes rsb;
  };
  const Cut binary[] = {
      {"half a code", Bytes(button).raw(std::string(1, '\0'))},
      {"a code without its value", Bytes(button).u16(kRbx)},
      {"half a value", Bytes(button).u16(kRbx).raw(std::string(1, '\0'))},
      {"a text without its end", Bytes(button).u16(kNam).raw("unended")},
      {"half a record token", Bytes(head).raw(std::string(1, '\x02'))},
  };
  int n = 0;
  for (const Cut &c : binary) {
    EXPECT_EQ(Load(c.rsb, strings, "cut" + std::to_string(n++)), -1) << c.what;
    ExpectNothingLeft();
  }
  const char *text[] = {
      "WINDOW (nam=\"W\", oid=1)\n{\nTEXT_BUTTON (nam=\"B\", oid=2, rbx=",
      "WINDOW (nam=\"W\", oid=1)\n{\nTEXT_BUTTON (nam=\"B\", oid=2, rbx=5",
      "WINDOW (nam=\"W\", oid=1)\n{\nTEXT_BUTTON (nam=\"B\", oid=2, nam=\"unended",
  };
  for (const char *body : text) {
    const std::string name = "cut" + std::to_string(n++);
    testutil::write_file(name + ".res", std::string(";; Version 1; File Type 1;\n") + body);
    testutil::write_file(name + ".txt", ";; Version 1;\nid= 1, lab= \"read before\";\n");
    EXPECT_EQ(UI_uiapi_LoadResourceFile(name.c_str()), -1) << body;
    ExpectNothingLeft();
  }
  // The same file whole loads both ways.
  EXPECT_GT(Load(Bytes(button).u16(kRbx).u16(5), strings, "whole"), 0);
}

// A binary file without its type record loads, and unloads like an
// application file.
TEST_F(Binary, FileWithoutItsTypeUnloadsToAnEmptyDatabase) {
  const Bytes rsb = Bytes()
                        .u16(kWindow)
                        .u16(kNam)
                        .sz("W")
                        .u16(kOid)
                        .u16(1)
                        .u16(kLab)
                        .u16(1)
                        .u16(kOpen)
                        .u16(kTextButton)
                        .u16(kNam)
                        .sz("B")
                        .u16(kOid)
                        .u16(2)
                        .u16(kClose)
                        .add(KeyElement("K", 4));
  const int32_t id = Load(rsb, Version().add(StringRecord(1, "Window")));
  ASSERT_GT(id, 0);
  EXPECT_NE(Named("B"), 0);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
  ExpectNothingLeft();
}

TEST_F(Binary, FilesThatCannotBeOpenedAreNamedInAStatusBox) {
  EXPECT_EQ(ReadStringFileBinary(1, 1, "/nonexistent/a.txb", 0), -1);
  EXPECT_EQ(last_box(), "Status: File /nonexistent/a.txb could not be opened!");
  EXPECT_EQ(ReadResourceBinary(1, "/nonexistent/a.rsb"), -1);
  EXPECT_EQ(last_box(), "Status: File /nonexistent/a.rsb could not be opened!");
}

TEST_F(Binary, MissingStringFileFallsBackToTheTextPair) {
  testutil::write_file("only.rsb", Header(1).b);
  EXPECT_EQ(UI_uiapi_LoadResourceFile("only"), -1);
  EXPECT_EQ(last_box(), "Status: Text file (only) could not be opened!");
}

}  // namespace
