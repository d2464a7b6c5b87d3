// The resource file writer: its text, header and string files compared byte
// for byte with expected texts written out here (today's date computed by
// the test), the values it leaves out and the ones it always writes, the
// definitions header in both forms, backups, files that cannot be written
// (which leave the old files as they were), and read -> write -> read giving
// the same entities.
#include "pontal/db/dbwrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/sets.h"
#include "pontal/db/statedb.h"
#include "pontal/db/travers.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiapi.h"
#include "tests/pontal/db/parse_helpers.h"

namespace {

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Today() {
  char today[16];
  _strdate(today);
  return today;
}

// text with every "@DATE@" replaced by today's date.
std::string Dated(std::string text) {
  for (size_t at = text.find("@DATE@"); at != std::string::npos; at = text.find("@DATE@"))
    text.replace(at, 6, Today());
  return text;
}

std::vector<int32_t> ErrorCodes() {
  uint32_t n = 0;
  UIT_error_QueryErrors(&n);
  ErrorList errors{};
  UIT_error_GetErrors(&errors);
  return std::vector<int32_t>(errors.codes, errors.codes + n);
}

long ErrorCount(int32_t code) {
  const std::vector<int32_t> codes = ErrorCodes();
  return std::count(codes.begin(), codes.end(), code);
}

class Writer : public testutil::LoadingTest {
 protected:
  void SetUp() override { StartLoading(PONTAL_TEST_DATA); }
  std::string Out(const std::string &file) { return dir_ + "/" + file; }
  // Writes resource file id as out.res / out.txt / out.dfn.
  int32_t Write(int32_t env, int32_t id, const std::string &base = "out") {
    return WriteResourceFile(env, static_cast<uint32_t>(id), Out(base + ".res").c_str(), Out(base + ".txt").c_str());
  }
  std::string Res(const std::string &base = "out") { return ReadFile(Out(base + ".res")); }
  std::string Txt(const std::string &base = "out") { return ReadFile(Out(base + ".txt")); }
  std::string Dfn(const std::string &base = "out") { return ReadFile(Out(base + ".dfn")); }
  // Loads a fixture and writes it as out.*: its id, 0 when either failed.
  int32_t LoadAndWrite(const char *fixture) {
    const int32_t id = UI_uiapi_LoadResourceFile(fixture);
    return id > 0 && Write(1, id) == 0 ? id : 0;
  }
  // A resource file of env 1 without entities.
  uint16_t EmptyFile(uint32_t lfm = 0) {
    return DbLogResFile(1, 0, "made", 1, 0, 0, 1024, 768, lfm, nullptr, nullptr);
  }
};

// ---------------------------------------------------------------------------
// Byte for byte.

TEST_F(Writer, ButtonsFileIsWrittenInTheReadersGrammar) {
  const int32_t id = LoadAndWrite("buttons");
  ASSERT_GT(id, 0);
  EXPECT_EQ(Res(), Dated(R"(;; Version 1; File Type 1;
RESFILE (scw=0, sch=0, lmd="@DATE@");
KEY_ELEMENT (nam="KE_RETURN", oid=1, kcd=13);
WINDOW (nam="WN1", oid=1, rbx=10, rby=20, rbw=300, rbh=180, cur="wait", lab=1);
{
   TAB_TRAVERSAL (trv=[3, 2]);
   TEXT_BUTTON (nam="WN1_TB1", oid=2, rbx=10, rby=10, rbw=80, rbh=24, hlk=500, qhl=3, dfc=1, kye=[1], lab=2);
   TEXT_BUTTON (nam="WN1_TB2", oid=3, rbx=100, rby=10, rbw=80, rbh=24, ena=0, lab=3);
}
)"));
  EXPECT_EQ(Txt(), R"(;; Version 1;
id= 1,     lab= "Main window";
id= 2,     lab= "OK";
id= 3,     lab= "Cancel";
)");
  EXPECT_EQ(Dfn(), "#define WN1 1\n#define WN1_TB1 2\n#define WN1_TB2 3\n");
  EXPECT_STREQ(DbEnv(1)->resfiles->lmd[id], Today().c_str());
}

TEST_F(Writer, MenusSubmenusAndSeparatorsAreWrittenInsideTheirBlocks) {
  const int32_t id = LoadAndWrite("menu");
  ASSERT_GT(id, 0);
  EXPECT_EQ(Res(), Dated(R"(;; Version 1; File Type 1;
RESFILE (scw=0, sch=0, lmd="@DATE@");
KEY_ELEMENT (nam="KE_OPEN", oid=1, kcd=79);
WINDOW (nam="WN3", oid=1);
{
   MENU_ROOT (nam="WN3_MR1", oid=2);
   {
      MENU_ITEM (nam="MI1", oid=3, kye=1, akc=79, akm=2, lab=1, alb=5);
      MENU_ITEM (nam="MI2", oid=4, lab=2);
      {
         MENU_ITEM (nam="MI3", oid=5, acc=1, ckm=2, lab=3);
         MENU_SEPARATOR (nam="MS1", oid=6, sty=1);
         MENU_ITEM (nam="MI4", oid=7, lab=4, ico="print");
      }
      MENU_ITEM (nam="MI5", oid=8, lab=1);
   }
}
)"));
  EXPECT_EQ(Dfn(), "#define WN3 1\n#define WN3_MR1 2\n#define MI1 3\n#define MI2 4\n#define MI3 5\n#define MS1 6\n"
                   "#define MI4 7\n#define MI5 8\n");
}

TEST_F(Writer, SheetPagesTabsAndTheirTabOrders) {
  const int32_t id = LoadAndWrite("sheet");
  ASSERT_GT(id, 0);
  EXPECT_EQ(Res(), Dated(R"(;; Version 1; File Type 1;
RESFILE (scw=0, sch=0, lmd="@DATE@");
WINDOW (nam="WN5", oid=1);
{
   TAB_TRAVERSAL (trv=[2]);
   PROPERTYSHEET (nam="WN5_PS1", oid=2, rbx=5, rby=5, rbw=250, rbh=150);
   {
      TAB_TRAVERSAL (trv=[3, 5]);
      PROPERTYPAGE (nam="WN5_PP1", oid=3);
      {
         TAB_TRAVERSAL (trv=[4]);
         PROPERTYPAGETAB (oid=0, lab=1, jus=1);
         TEXT_EDIT (nam="WN5_PP1_TE1", oid=4, str="one");
      }
      PROPERTYPAGE (nam="WN5_PP2", oid=5);
      {
         TAB_TRAVERSAL (trv=[6, 7]);
         PROPERTYPAGETAB (oid=0, ico="star", lab=2);
         TEXT_BUTTON (nam="WN5_PP2_TB1", oid=6, lab=3);
         SLIDER (nam="WN5_PP2_SL1", oid=7, hvo=1, si1=5, ci1=50);
      }
   }
}
)"));
}

TEST_F(Writer, OneWindowAtItsDefaultsWritesOnlyItsNameAndId) {
  const uint16_t id = EmptyFile();
  const StdEnv std = [] {
    StdEnv s{};
    GetDefaultStdEnv(KIND_WINDOW, &s);
    return s;
  }();
  const ResBox box{0, 0, 200, 200};
  const int16_t extent[2] = {100, 100};
  const uint32_t grid[3] = {0, 1, 1};
  const Entno main = DbAddWindow(1, 0, &box, "MAIN", nullptr, 63, 0, extent, grid, 0, 0, nullptr, 0, &std);
  DbRecord(1, main)->objectId = 1;
  DbRecord(1, main)->resFileId = id;
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_EQ(Res(), Dated(";; Version 1; File Type 1;\nRESFILE (scw=1024, sch=768, lmd=\"@DATE@\");\n"
                         "WINDOW (nam=\"MAIN\", oid=1);\n"));
  EXPECT_EQ(Dfn(), "#define MAIN 1\n");
  EXPECT_EQ(Txt(), ";; Version 1;\n");

  // A panel child and a tab order open the window's block.
  const StdEnv pstd = [] {
    StdEnv s{};
    GetDefaultStdEnv(KIND_PANEL, &s);
    return s;
  }();
  const ResBox pbox{0, 0, 200, 200};
  const Entno panel = DbAddPanel(1, main, main, &pbox, "MAIN_PN1", nullptr, 0, 0, 0, &pstd);
  DbRecord(1, panel)->objectId = 2;
  ASSERT_NE(GetTabTraversal(1, main), nullptr);
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_EQ(Res(), Dated(";; Version 1; File Type 1;\nRESFILE (scw=1024, sch=768, lmd=\"@DATE@\");\n"
                         "WINDOW (nam=\"MAIN\", oid=1);\n{\n   TAB_TRAVERSAL (trv=[2]);\n"
                         "   PANEL (nam=\"MAIN_PN1\", oid=2);\n}\n"));
}

// ---------------------------------------------------------------------------
// Definitions headers.

TEST_F(Writer, DefinitionsHeaderInCAndFortranFormWithTheNamedStrings) {
  for (uint32_t lfm : {0u, 1u}) {
    const uint16_t id = EmptyFile(lfm);
    const Entno w = DbAddWindow(1, 0, nullptr, "WN1", nullptr, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, nullptr);
    DbRecord(1, w)->objectId = 4;
    DbLogString(1, "plain", 1, 3, nullptr, id);
    DbLogString(1, "Hello", 1, 5, "GREETING", id);
    DbLogString(1, "skipped", 4, 6, "TYPE_FOUR", id);
    DbLogString(1, "Bye", 1, 2049, "FAREWELL", id);  // the bucket after 5's
    const std::string base = "form" + std::to_string(lfm);
    ASSERT_EQ(Write(1, id, base), 0);
    if (lfm == 0) {
      EXPECT_EQ(Dfn(base), "#define WN1 4\n\n/* User Defined Strings */\n#define FAREWELL 2049\n#define GREETING 5\n");
    } else {
      EXPECT_EQ(Dfn(base),
                "      INTEGER WN1\n      PARAMETER(WN1 = 4)\n\n/* User Defined Strings */\n"
                "      INTEGER FAREWELL\n      PARAMETER(FAREWELL = 2049)\n"
                "      INTEGER GREETING\n      PARAMETER(GREETING = 5)\n");
      EXPECT_NE(Res(base).find(", lfm=1,"), std::string::npos);
    }
    DbUnlinkAllStrings(1, id);
    DbDelAny(1, w);
  }
}

// ---------------------------------------------------------------------------
// What is written and what is left out.

struct Built : Writer {
  uint16_t id = 0;
  Entno w = 0;
  void SetUp() override {
    Writer::SetUp();
    id = EmptyFile();
    const ResBox box{0, 0, 200, 200};
    const int16_t extent[2] = {100, 100};
    const uint32_t grid[3] = {0, 1, 1};
    StdEnv std{};
    GetDefaultStdEnv(KIND_WINDOW, &std);
    w = DbAddWindow(1, 0, &box, "W", nullptr, 63, 0, extent, grid, 0, 0, nullptr, 0, &std);
    DbRecord(1, w)->objectId = 1;
  }
  // The written line of the entity named name (without its indentation).
  std::string Line(const std::string &name) {
    std::istringstream in(Res());
    for (std::string line; std::getline(in, line);)
      if (line.find("nam=\"" + name + "\"") != std::string::npos) return line.substr(line.find_first_not_of(' '));
    return "";
  }
  Entno Button(const char *name, Array *keys) {
    StdEnv std{};
    GetDefaultStdEnv(KIND_TEXTBUTTON, &std);
    const ResBox box{0, 0, 16, 16};
    return DbAddTextButton(1, w, w, &box, name, nullptr, nullptr, 0, keys, 0, 0, &std);
  }
  Entno List(const char *name, std::vector<uint32_t> scl, std::vector<uint32_t> cwd, std::vector<uint32_t> cjs) {
    auto array = [](const std::vector<uint32_t> &v) {
      Array *a = Array_New(nullptr);
      for (uint32_t n : v) Array_Add(a, 0, n);
      return a;
    };
    StdEnv std{};
    GetDefaultStdEnv(KIND_LISTBOX, &std);
    const ResBox box{0, 0, 64, 64};
    const int16_t hexHey[2] = {0, 0};
    return DbAddListBox(1, w, w, &box, name, 0, 0, 0, 1, 0, 0, 2, 0, 0, hexHey, array(scl), array(cwd), array(cjs), 0,
                        0, &std);
  }
};

TEST_F(Built, KeyElementsAreWrittenByTheirIds) {
  const uint16_t k3 = DbLogKyElt(1, 3, "K3", id, 0, 255, 1, 0);
  const uint16_t k4 = DbLogKyElt(1, 4, "K4", id, 2, 9, 1, 7);
  const uint16_t k5 = DbLogKyElt(1, 5, "K5", id, 0, 255, 1, 0);
  Array *keys = Array_New(nullptr);
  Array_Add(keys, 0, k3);
  Array_Add(keys, 0, k4);
  Button("B", keys);
  const Entno root = [&] {
    StdEnv std{};
    GetDefaultStdEnv(KIND_MENUROOT, &std);
    return DbAddMenuRoot(1, w, w, "M", 0, 0, &std);
  }();
  StdEnv sstd{};
  GetDefaultStdEnv(KIND_SET, &sstd);
  const Entno set = DbAddSet(1, w, &sstd, "S", root, 0, 0, 1);
  DbRecOfKind<MenuRootRec>(1, root, KIND_MENUROOT)->set = set;
  StdEnv istd{};
  GetDefaultStdEnv(KIND_MENUITEM, &istd);
  const Entno item = DbAddMenuItem(1, w, set, "I", 0, nullptr, 0, 0, 0, k5, 0, 0, nullptr, nullptr, nullptr, &istd);
  DbReAddSet(1, set, 1, 0, item);
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_EQ(Line("B"), "TEXT_BUTTON (nam=\"B\", oid=0, kye=[3, 4]);");
  EXPECT_EQ(Line("I"), "MENU_ITEM (nam=\"I\", oid=0, kye=5);");
  EXPECT_NE(Res().find("KEY_ELEMENT (nam=\"K4\", oid=4, mmn=2, mmx=9, kch=7);\n"), std::string::npos);
}

TEST_F(Built, KeyElementsWhoseNamesCannotBeWrittenAreLeftOut) {
  // Each would be written with an empty name and read back as no key
  // element at all; the named one is written.
  DbLogKyElt(1, 3, "", id, 0, 255, 1, 0);
  const uint16_t k4 = DbLogKyElt(1, 4, "\x1a", id, 0, 255, 1, 0);
  DbLogKyElt(1, 5, "\x1a\x1a", id, 0, 255, 1, 0);
  const uint16_t k6 = DbLogKyElt(1, 6, "K\x1a", id, 0, 255, 1, 0);
  // Entities name only the key elements that are written: the reader
  // would drop a reference to one that is not.
  Array *keys = Array_New(nullptr);
  Array_Add(keys, 0, k4);
  Array_Add(keys, 0, k6);
  Button("B", keys);
  Array *lost = Array_New(nullptr);
  Array_Add(lost, 0, k4);
  Button("C", lost);
  ASSERT_EQ(Write(1, id), 0);
  const std::string res = Res();
  EXPECT_EQ(res.find("nam=\"\""), std::string::npos) << res;
  for (const char *oid : {"oid=3", "oid=4", "oid=5"}) EXPECT_EQ(res.find(oid), std::string::npos) << oid;
  EXPECT_NE(res.find("KEY_ELEMENT (nam=\"K\", oid=6);\n"), std::string::npos) << res;
  EXPECT_EQ(Line("B"), "TEXT_BUTTON (nam=\"B\", oid=0, kye=[6]);");
  EXPECT_EQ(Line("C"), "TEXT_BUTTON (nam=\"C\", oid=0);");
}

TEST_F(Built, ColumnListsAreWrittenUnlessTheyAreTheOneDefaultColumn) {
  List("ONE", {1}, {50}, {1});
  List("TWO", {1, 2}, {50, 60}, {1, 1});
  List("BAD", {1, 2}, {50}, {1, 1});
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_EQ(Line("ONE"), "LIST_BOX (nam=\"ONE\", oid=0);");
  EXPECT_EQ(Line("TWO"), "LIST_BOX (nam=\"TWO\", oid=0, scl=[1, 2], cwd=[50, 60], cjs=[1, 1]);");
  EXPECT_EQ(Line("BAD"), "LIST_BOX (nam=\"BAD\", oid=0);");
  EXPECT_EQ(ErrorCount(16), 1);
}

TEST_F(Built, VisibilityOfWindowsAndTheDefaultCursorAreNeverWritten) {
  DbRecord(1, w)->std.visibility = 0;
  DbRecord(1, w)->std.cursor = HeapStrdup("This will do");
  const Entno b = Button("B", nullptr);
  DbRecord(1, b)->std.visibility = 1;
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_EQ(Line("W"), "WINDOW (nam=\"W\", oid=1);");
  EXPECT_EQ(Line("B"), "TEXT_BUTTON (nam=\"B\", oid=0, vis=1);");
}

TEST_F(Built, ActivePagesTabIsWrittenLoweredAndKeepsItsRaisedBox) {
  StdEnv std{};
  GetDefaultStdEnv(KIND_PROPERTYSHEET, &std);
  const ResBox box{0, 0, 200, 200};
  const Entno sheet = DbAddPropertySheet(1, w, w, &box, "PS", 0, &std);
  const Entno page = DbAddPropertyPage(1, w, sheet, &box, "PP", 0, 0, &std);
  const ResBox raised{8, 8, 64, 21};
  const Entno tab = DbAddPropertyPageTab(1, w, sheet, &raised, nullptr, nullptr, page, nullptr, 0, 0, 0, &std);
  DbRecOfKind<PropertySheetRec>(1, sheet, KIND_PROPERTYSHEET)->activePage = page;
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_NE(Res().find("PROPERTYPAGETAB (oid=0, rbx=8, rby=10, rbw=64, rbh=19"), std::string::npos) << Res();
  EXPECT_EQ(DbRecord(1, tab)->box.y, 8);
  EXPECT_EQ(DbRecord(1, tab)->box.h, 21);
}

TEST_F(Built, EditorsEnvironmentWritesTheValuesAsRead) {
  ASSERT_EQ(UIP_DbInitialize(2), 0);
  const uint16_t rid = DbLogResFile(2, 0, "resed", 1, 0, 0, 0, 0, 0, nullptr, nullptr);
  StdEnv std{};
  GetDefaultStdEnv(KIND_WINDOW, &std);
  const ResBox box{0, 0, 200, 200};
  const int16_t extent[2] = {100, 100};
  const uint32_t grid[3] = {0, 1, 1};
  const Entno win = DbAddWindow(2, 0, &box, "E", nullptr, 63, 2, extent, grid, 0, 0, nullptr, 0, &std);
  EXPECT_EQ(DbRecOfKind<WindowRec>(2, win, KIND_WINDOW)->mode, 0);
  DbEnv(2)->resComment = HeapStrdup("/* kept */");
  ASSERT_EQ(Write(2, rid, "resed"), 0);
  EXPECT_EQ(Res("resed").rfind("/* kept */\n;; Version 1; File Type 1;\n", 0), 0u) << Res("resed");
  EXPECT_NE(Res("resed").find("WINDOW (nam=\"E\", oid=0, mod=2);\n"), std::string::npos) << Res("resed");
}

TEST_F(Built, TextsWithQuotesAndBackslashesReadBackAsTheyWere) {
  const Entno b = Button("B", nullptr);
  DbRecOfKind<TextButtonRec>(1, b, KIND_TEXTBUTTON)->icon = HeapStrdup("c:\\icons\\\"x\".ico");
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_EQ(Line("B"), "TEXT_BUTTON (nam=\"B\", oid=0, ico=\"c:\\\\icons\\\\\\\"x\\\".ico\");");
  ASSERT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
  UI_uiapi_SetResourceSearchPath(dir_.c_str(), "american");
  const int32_t again = UI_uiapi_LoadResourceFile("out");
  ASSERT_GT(again, 0);
  Entno read = 0;
  for (uint32_t slot = 1; slot <= DbEnv(1)->highest; ++slot)
    if (DbKind(1, slot) == KIND_TEXTBUTTON) read = static_cast<Entno>(slot);
  ASSERT_NE(read, 0);
  EXPECT_STREQ(DbRecOfKind<TextButtonRec>(1, read, KIND_TEXTBUTTON)->icon, "c:\\icons\\\"x\".ico");
}

// A text of nothing a text file can keep reads back as no text, or as the
// default: it is written as neither, so that a file written back from what
// was read is the same file.
TEST_F(Built, TextsThatReadBackAsNoneOrTheDefaultAreLeftOut) {
  struct Case {
    const char *cursor, *icon;
    const char *line;
  };
  const Case cases[] = {
      {"\x1a", "\x1a", "TEXT_BUTTON (nam=\"B\", oid=0);"},
      {"This will do\x1a", "\x1a\x1a", "TEXT_BUTTON (nam=\"B\", oid=0);"},
      {"", "", "TEXT_BUTTON (nam=\"B\", oid=0);"},
      {"x\x1a", "\x1ay", "TEXT_BUTTON (nam=\"B\", oid=0, cur=\"x\", ico=\"y\");"},
  };
  const Entno b = Button("B", nullptr);
  auto *rec = DbRecOfKind<TextButtonRec>(1, b, KIND_TEXTBUTTON);
  for (const Case &c : cases) {
    UI_HeapFree(rec->hd.std.cursor);
    UI_HeapFree(rec->icon);
    rec->hd.std.cursor = HeapStrdup(c.cursor);
    rec->icon = HeapStrdup(c.icon);
    ASSERT_EQ(Write(1, id), 0);
    EXPECT_EQ(Line("B"), c.line) << c.cursor;
  }
}

TEST_F(Built, EntityWithoutANameIsWrittenWithoutOneAndReported) {
  const Entno b = Button(nullptr, nullptr);
  DbRecord(1, b)->objectId = 7;
  // A name of nothing a text file can keep would be written empty and read
  // back as none: it is written as none at once.
  const Entno z = Button("\x1a", nullptr);
  DbRecord(1, z)->objectId = 8;
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_NE(Res().find("   TEXT_BUTTON (, oid=7);\n"), std::string::npos) << Res();
  EXPECT_NE(Res().find("   TEXT_BUTTON (, oid=8);\n"), std::string::npos) << Res();
  EXPECT_EQ(ErrorCount(5), 2);
}

TEST_F(Built, BracesBalanceInTreesDeeperThanTheReadersTwentyLevels) {
  StdEnv std{};
  GetDefaultStdEnv(KIND_PANEL, &std);
  const ResBox box{0, 0, 200, 200};
  Entno parent = w;
  for (int depth = 0; depth < 25; ++depth) {
    const std::string name = "P" + std::to_string(depth);
    parent = DbAddPanel(1, w, parent, &box, name.c_str(), nullptr, 0, 0, 0, &std);
  }
  ASSERT_EQ(Write(1, id), 0);
  const std::string res = Res();
  EXPECT_EQ(std::count(res.begin(), res.end(), '{'), 25);
  EXPECT_EQ(std::count(res.begin(), res.end(), '}'), 25);
  EXPECT_EQ(res.substr(res.size() - 2), "}\n");
}

TEST_F(Built, TabOrdersKeepEntriesWithoutEntityAndAnEmptyOrderReadsBackEmpty) {
  // The order names id 9, which no entity has, then the button, whose id is
  // 0 and cannot stand in a list that a 0 ends.
  const TabElem list[] = {{0, 9}, {0, 0}};
  AttachTabTraversalToParent(1, w, list);
  Button("B", nullptr);
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_NE(Res().find("{\n   TAB_TRAVERSAL (trv=[9]);\n"), std::string::npos) << Res();
  const TabElem none[] = {{0, 0}};
  AttachTabTraversalToParent(1, w, none);
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_NE(Res().find("{\n   TAB_TRAVERSAL (trv=[0]);\n"), std::string::npos) << Res();
}

TEST_F(Built, TextsAreWrittenSoThatTheRestOfTheFileStillReads) {
  // A Ctrl-Z would end the file; CRs before a LF read as the LF alone.
  DbLogString(1, "a\x1a" "b\r\r\nc\rd", 1, 1, nullptr, id);
  const Entno b = Button("B", nullptr);
  DbRecOfKind<TextButtonRec>(1, b, KIND_TEXTBUTTON)->icon = HeapStrdup("i\x1aj");
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_EQ(Txt(), ";; Version 1;\nid= 1,     lab= \"ab\nc\rd\";\n");
  EXPECT_EQ(Line("B"), "TEXT_BUTTON (nam=\"B\", oid=0, ico=\"ij\");");
}

TEST_F(Built, StringsOfOneIdAreWrittenInTheOrderTheyWereRead) {
  // Look-ups find the string read last; after a write and a read they still do.
  DbLogString(1, "first", 1, 3, nullptr, id);
  DbLogString(1, "second", 1, 3, nullptr, id);
  ASSERT_STREQ(UIP_FindStringById(1, id, 3), "second");
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_EQ(Txt(), ";; Version 1;\nid= 3,     lab= \"first\";\nid= 3,     lab= \"second\";\n");
}

// ---------------------------------------------------------------------------
// Files: backups and failures.

TEST_F(Built, BackupsAreMadeOnlyBeforeTheFirstWriteOverExistingFiles) {
  ASSERT_EQ(Write(1, id), 0);  // new files: created, nothing backed up
  EXPECT_FALSE(std::filesystem::exists(Out("out.res~")));
  const std::string first = Res();
  const Entno b = Button("B", nullptr);
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_EQ(IsBackedUp(Out("out.res").c_str()), 1);
  EXPECT_EQ(ReadFile(Out("out.res~")), first);
  EXPECT_EQ(ReadFile(Out("out.txt~")), ";; Version 1;\n");
  EXPECT_EQ(ReadFile(Out("out.dfn~")), "#define W 1\n");
  DbDelAny(1, b);
  ASSERT_EQ(Write(1, id), 0);  // the backup of the first write stays
  EXPECT_EQ(ReadFile(Out("out.res~")), first);
}

TEST_F(Built, FileThatCannotBeOpenedFailsTheWriteAndLeavesEveryOldFile) {
  testutil::write_file("old.res", "old resource\n");
  testutil::write_file("old.txt", "old strings\n");
  std::filesystem::create_directories(Out("old.dfn"));  // a folder cannot be written as a file
  EXPECT_EQ(Write(1, id, "old"), -1);
  EXPECT_EQ(ReadFile(Out("old.res")), "old resource\n");
  EXPECT_EQ(ReadFile(Out("old.txt")), "old strings\n");
  EXPECT_EQ(testutil::last_box(), "Status: File " + Out("old.dfn") + " could not be opened!");

  EXPECT_EQ(WriteResourceFile(1, id, Out("old.res").c_str(), Out("no/such/dir/x.txt").c_str()), -1);
  EXPECT_EQ(testutil::last_box(), "Status: File " + Out("no/such/dir/x.txt") + " could not be created!");
  EXPECT_EQ(ReadFile(Out("old.res")), "old resource\n");
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{13, 17}));
  EXPECT_EQ(WriteResourceFile(1, 99, Out("old.res").c_str(), Out("old.txt").c_str()), -1);
}

// A read-only kernel setting is a file that nobody may write, the
// super-user included (who may write any file that only its mode bits keep
// from others), so the test runs the same for every user.
// With two files loaded, each written file's definitions header takes the
// form of that file, whichever was loaded or written last (the writer writes
// every window of the environment, so each header names both).
TEST_F(Writer, DefinitionsHeaderFormFollowsTheFileWrittenWithTwoLoaded) {
  testutil::write_file("fortran.res",
                       ";; Version 1; File Type 1;\nRESFILE (scw=640, sch=480, lfm=1);\n"
                       "WINDOW (nam=\"WF\", oid=7);\n");
  testutil::write_file("fortran.txt", ";; Version 1;\n");
  testutil::write_file(
      "c.res", ";; Version 1; File Type 1;\nRESFILE (scw=640, sch=480);\nWINDOW (nam=\"WC\", oid=8);\n");
  testutil::write_file("c.txt", ";; Version 1;\n");
  const int32_t fortran = UI_uiapi_LoadResourceFile("fortran");
  const int32_t c = UI_uiapi_LoadResourceFile("c");
  ASSERT_GT(fortran, 0);
  ASSERT_GT(c, 0);
  const std::string fortranDfn =
      "      INTEGER WF\n      PARAMETER(WF = 7)\n      INTEGER WC\n      PARAMETER(WC = 8)\n";
  const std::string cDfn = "#define WF 7\n#define WC 8\n";
  ASSERT_EQ(Write(1, fortran, "f1"), 0);
  EXPECT_EQ(Dfn("f1"), fortranDfn);
  ASSERT_EQ(Write(1, c, "c1"), 0);
  EXPECT_EQ(Dfn("c1"), cDfn);
  ASSERT_EQ(Write(1, fortran, "f2"), 0);
  EXPECT_EQ(Dfn("f2"), fortranDfn);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(fortran), 0);
  ASSERT_EQ(Write(1, c, "c2"), 0);
  EXPECT_EQ(Dfn("c2"), "#define WC 8\n");
}

TEST_F(Writer, FileThatIsNotWritableIsNamed) {
  const char kReadOnly[] = "/proc/sys/kernel/ostype";
  ASSERT_EQ(::access(kReadOnly, R_OK), 0);
  ASSERT_NE(::access(kReadOnly, W_OK), 0);
  const uint16_t id = EmptyFile();
  EXPECT_EQ(WriteResourceFile(1, id, Out("ro.res").c_str(), kReadOnly), -1);
  EXPECT_EQ(testutil::last_box(), std::string("Status: File ") + kReadOnly + " is not writable!");
  EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{16});
  EXPECT_FALSE(std::filesystem::exists(Out("ro.res")));
  EXPECT_FALSE(std::filesystem::exists(Out("ro.dfn")));
}

// ---------------------------------------------------------------------------
// Read -> write -> read.

// Every entity of env 1 as one line naming what it refers to by name, so
// that two reads of the same file compare equal whatever slots they used.
class Dump {
 public:
  std::vector<std::string> lines;
  Dump() {
    for (uint32_t slot = 1; slot <= DbEnv(1)->highest; ++slot)
      if (DbKind(1, slot) != 0) lines.push_back(Entity(static_cast<Entno>(slot)));
    std::sort(lines.begin(), lines.end());
  }

 private:
  static std::string Name(Entno slot) {
    const WgtRecord *hd = DbRecord(1, slot);
    if (hd == nullptr) return slot == 0 ? "-" : "?";
    if (DbKind(1, slot) == KIND_PROPERTYPAGETAB) return "tab of " + Name(KindRecord<PropertyPageTabRec>(const_cast<WgtRecord *>(hd))->page);
    return hd->name != nullptr ? hd->name : "(unnamed)";
  }
  static std::string Text(const StringRecord *s) { return s != nullptr ? std::to_string(s->id) + ":" + s->text : "-"; }
  static std::string Str(const char *s) { return s != nullptr ? s : "-"; }
  static std::string Chain(Entno head) {
    std::string out = "[";
    for (Entno at = head; at != 0; at = DbRecord(1, at)->next) out += Name(at) + " ";
    return out + "]";
  }
  static std::string Numbers(Array *a) {
    std::string out = "[";
    for (int32_t i = 1; i <= Array_GetLen(a); ++i) out += std::to_string(Array_GetElemAt(a, i)) + " ";
    return out + "]";
  }
  static std::string Order(Entno container) {
    const TabTraversal *t = GetTabTraversal(1, container);
    if (t == nullptr) return "no-order";
    std::string out = "order[";
    for (int32_t i = 1; i <= Array_GetLen(t->order); ++i)
      out += Name(static_cast<Entno>(reinterpret_cast<TabElem *>(Array_GetElemAt(t->order, i))->slot)) + " ";
    return out + "]";
  }
  static std::string Members(Entno set) {
    const auto *s = DbRecOfKind<SetRec>(1, set, KIND_SET);
    if (s == nullptr) return "noset";
    std::string out = "set" + std::to_string(s->setKind) + " owner " + Name(s->owner) + " casc " +
                      Name(s->cascadingItem) + " {";
    for (uint16_t i = 0; i < s->memberCount; ++i) out += Name(s->members[i]) + " ";
    return out + "}";
  }
  static std::string KeyId(uint32_t slot) {
    const KyEltDB *k = DbEnv(1)->kyelts;
    return slot != 0 && slot <= k->highest ? std::to_string(k->id[slot]) : "-";
  }
  static std::string Entity(Entno slot) {
    WgtRecord *hd = DbRecord(1, slot);
    const EntType kind = DbKind(1, slot);
    std::ostringstream o;
    o << kind << " " << Name(slot) << " oid " << hd->objectId << " parent " << Name(hd->parent) << " window "
      << Name(hd->window) << " box " << hd->box.x << "," << hd->box.y << "," << hd->box.w << "," << hd->box.h
      << " std " << hd->std.rzFlags << "," << hd->std.fg << "," << hd->std.bg << "," << hd->std.font << ","
      << hd->std.pen << "," << hd->std.pattern << "," << Str(hd->std.cursor) << "," << hd->std.enabled;
    if (kind != KIND_WINDOW) o << " vis " << hd->std.visibility;
    if (hd->help != nullptr) o << " help " << hd->help->helpKey << "," << hd->help->qhStringId;
    switch (kind) {
      case KIND_WINDOW: {
        auto *r = KindRecord<WindowRec>(hd);
        o << " " << Text(r->label) << " " << Str(r->icon) << " " << r->options << " " << r->winParts << " "
          << r->mode << " " << r->minWidth << "," << r->minHeight << " " << r->gda << "," << r->gdx << "," << r->gdy
          << " " << r->cwn << " " << r->userFlags << Chain(r->firstControl) << Chain(r->firstPanel)
          << Chain(r->firstSPanl) << Chain(r->firstPropertySheet) << Chain(r->firstQVMenuArea) << Order(slot);
        break;
      }
      case KIND_PANEL: {
        auto *r = KindRecord<PanelRec>(hd);
        o << " " << int{r->mode} << " " << r->justification << " " << Text(r->label) << Chain(r->firstControl)
          << Chain(r->firstPropertySheet) << Order(slot);
        break;
      }
      case KIND_PROPERTYSHEET: o << Chain(KindRecord<PropertySheetRec>(hd)->firstPage) << Order(slot); break;
      case KIND_PROPERTYPAGE: {
        auto *r = KindRecord<PropertyPageRec>(hd);
        o << Chain(r->firstControl) << Chain(r->firstPanel) << " tab " << Name(r->tab) << Order(slot);
        break;
      }
      case KIND_PROPERTYPAGETAB: {
        auto *r = KindRecord<PropertyPageTabRec>(hd);
        o << " " << Text(r->label) << " " << Str(r->icon) << " " << r->justification;
        break;
      }
      case KIND_TEXTBUTTON: {
        auto *r = KindRecord<TextButtonRec>(hd);
        o << " " << Text(r->label) << " " << Str(r->icon) << " " << r->mode << " " << r->defCancel << " "
          << r->helpFlag << " keys[";
        for (int32_t i = 1; i <= Array_GetLen(r->keyElements); ++i)
          o << KeyId(static_cast<uint32_t>(Array_GetElemAt(r->keyElements, i))) << " ";
        o << "]";
        break;
      }
      case KIND_TEXTAREA: {
        auto *r = KindRecord<TextAreaRec>(hd);
        o << " " << Text(r->label) << " " << r->justification;
        break;
      }
      case KIND_TEXTEDIT: {
        auto *r = KindRecord<TextEditRec>(hd);
        o << " " << r->maxLength << " " << r->scrollFlags << " " << r->options << " " << Str(r->text) << " "
          << r->justification << " " << r->userFlags;
        break;
      }
      case KIND_LISTBOX: {
        auto *r = KindRecord<ListBoxRec>(hd);
        o << " " << Members(r->set) << " " << r->rows << " " << r->columns << " " << r->scrollFlags << " "
          << r->selectionMode << " " << r->type << " " << r->cpn << " " << r->hsl << " " << r->keyboardFocusBox
          << " " << r->hex << "," << r->hey << Numbers(r->scl) << Numbers(r->columnWidths)
          << Numbers(r->columnJustifications) << r->rht << " " << r->userFlags;
        break;
      }
      case KIND_MENUROOT: {
        auto *r = KindRecord<MenuRootRec>(hd);
        o << " " << r->type << " " << Members(r->set);
        break;
      }
      case KIND_CHOICEBOX: {
        auto *r = KindRecord<ChoiceBoxRec>(hd);
        o << " " << Members(r->set) << " " << r->maxEntries << " " << Str(r->text) << " " << r->style << " "
          << r->maxLength << " " << r->type << " " << r->minimum << " " << r->maximum << " " << r->value << " "
          << r->step << " " << r->userFlags << " " << r->listHeight;
        break;
      }
      case KIND_SLIDER: {
        auto *r = KindRecord<SliderRec>(hd);
        o << " " << r->orientation << " " << r->options << " " << r->thc << " " << r->minimum << " " << r->maximum
          << " " << r->step << " " << r->value;
        break;
      }
      case KIND_MENUITEM: {
        auto *r = KindRecord<MenuItemRec>(hd);
        o << " " << Text(r->label) << " sub " << Members(r->submenuSet) << " " << r->checkState << " "
          << r->checkMarkKind << " key " << KeyId(r->keyElement) << " " << r->accelKey << " " << r->accelMods << " "
          << Text(r->accelLabel) << " " << Text(r->achLabel) << " " << Str(r->icon);
        break;
      }
      case KIND_MSEP: o << " " << KindRecord<MSepRec>(hd)->style; break;
      case KIND_QVMENUAREA: {
        auto *r = KindRecord<QVMenuAreaRec>(hd);
        o << " " << int{r->layout} << " " << int{r->mode} << " " << r->itemWidth << " " << r->separation;
        break;
      }
      case KIND_SET: o << " " << Members(slot); break;
      default: break;
    }
    return o.str();
  }
};

std::vector<std::string> KeyElementLines() {
  std::vector<std::string> out;
  const KyEltDB *k = DbEnv(1)->kyelts;
  for (uint32_t slot = 1; slot <= k->highest; ++slot)
    if (k->used[slot] != 0)
      out.push_back(std::to_string(k->id[slot]) + " " + k->name[slot] + " " + std::to_string(k->mmn[slot]) + " " +
                    std::to_string(k->mmx[slot]) + " " + std::to_string(k->kcd[slot]) + " " +
                    std::to_string(k->kch[slot]));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> StringLines() {
  std::vector<std::string> out;
  const StringDB *s = DbEnv(1)->strings;
  for (uint32_t b = 0; b < kStringBuckets; ++b)
    for (const StringRecord *r = s->buckets[b]; r != nullptr; r = r->next)
      out.push_back(std::to_string(r->id) + ":" + (r->name ? r->name : "-") + ":" + r->text);
  std::sort(out.begin(), out.end());
  return out;
}

// A help key is a 32-bit word written unsigned: keys at and above 2^31 read
// and write back as they were, in the file's header and on an entity alike;
// a number past 32 bits keeps its low 32 bits.
TEST_F(Writer, HelpKeysAtAndAbove2To31SurviveReadAndWrite) {
  struct Case {
    const char *written;
    uint32_t key;
    const char *back;  // as written back, "" for none
  };
  const Case cases[] = {{"2147483647", 2147483647u, "2147483647"},
                        {"2147483648", 2147483648u, "2147483648"},
                        {"3000000000", 3000000000u, "3000000000"},
                        {"4294967295", 4294967295u, "4294967295"},
                        {"-1", 4294967295u, "4294967295"},
                        {"4294967297", 1u, "1"},
                        {"4294967296", 0u, ""}};
  for (const Case &c : cases) {
    const std::string hlk = c.written;
    testutil::write_file("hk.res", ";; Version 1; File Type 1;\nRESFILE (scw=640, sch=480, hlk=" + hlk +
                                       ");\nWINDOW (nam=\"W\", oid=1, hlk=" + hlk + ");\n");
    testutil::write_file("hk.txt", ";; Version 1;\n");
    std::string name = "hk";
    for (int pass = 0; pass < 2; ++pass) {
      const int32_t id = UI_uiapi_LoadResourceFile(name.c_str());
      ASSERT_GT(id, 0) << hlk << " pass " << pass;
      EXPECT_EQ(DbEnv(1)->resfiles->hlk[id], c.key) << hlk << " pass " << pass;
      const WgtRecord *window = DbRecord(1, DbEnv(1)->firstWindow);
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(window->help != nullptr ? window->help->helpKey : 0u, c.key) << hlk << " pass " << pass;
      ASSERT_EQ(Write(1, id), 0);
      const std::string res = Res();
      const std::string expected = *c.back != '\0' ? std::string("hlk=") + c.back : "";
      const size_t header = res.find("RESFILE ("), entity = res.find("WINDOW (");
      ASSERT_NE(header, std::string::npos);
      ASSERT_NE(entity, std::string::npos);
      const std::string headerLine = res.substr(header, res.find('\n', header) - header);
      const std::string entityLine = res.substr(entity, res.find('\n', entity) - entity);
      if (expected.empty()) {
        EXPECT_EQ(headerLine.find("hlk="), std::string::npos) << headerLine;
        EXPECT_EQ(entityLine.find("hlk="), std::string::npos) << entityLine;
      } else {
        EXPECT_NE(headerLine.find(", " + expected + ")"), std::string::npos) << headerLine;
        EXPECT_NE(entityLine.find(", " + expected), std::string::npos) << entityLine;
      }
      ASSERT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
      name = "out";  // the second pass reads what the first wrote
    }
  }
}

TEST_F(Writer, WrittenFilesReadBackToTheSameEntities) {
  for (const char *fixture : {"buttons", "menu", "sheet", "panel"}) {
    const int32_t id = UI_uiapi_LoadResourceFile(fixture);
    ASSERT_GT(id, 0) << fixture;
    const Dump before;
    const std::vector<std::string> keys = KeyElementLines(), strings = StringLines();
    ASSERT_EQ(Write(1, id, fixture), 0);
    ASSERT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
    // The written pair is found first: the scratch folder leads the path.
    const int32_t again = UI_uiapi_LoadResourceFile(fixture);
    ASSERT_GT(again, 0);
    EXPECT_EQ(Dump().lines, before.lines) << fixture;
    EXPECT_EQ(KeyElementLines(), keys) << fixture;
    EXPECT_EQ(StringLines(), strings) << fixture;
    ASSERT_EQ(UI_uiapi_UnloadResourceFile(again), 0);
  }
}

TEST_F(Writer, InconsistentColumnListsAreTheOnlyLossOfTheListBoxFile) {
  // Its list box has three scl numbers but two cwd numbers: the writer
  // reports them (error 16) and leaves all three lists out.
  const int32_t id = UI_uiapi_LoadResourceFile("listbox");
  ASSERT_GT(id, 0);
  std::vector<std::string> expected = Dump().lines;
  for (std::string &line : expected) {
    const size_t at = line.find("[1 2 3 ][50 60 ][1 1 ]");
    if (at != std::string::npos) line.replace(at, 22, "[][][]");
  }
  ASSERT_EQ(Write(1, id, "listbox"), 0);
  ASSERT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
  ASSERT_GT(UI_uiapi_LoadResourceFile("listbox"), 0);
  EXPECT_EQ(Dump().lines, expected);
}

TEST_F(Writer, WhatTheTextFormCannotHoldIsLost) {
  // QV function-menu entities are not written, and the file type becomes 1.
  const int32_t id = UI_uiapi_LoadResourceFile("qvmenus");
  ASSERT_GT(id, 0);
  EXPECT_EQ(DbEnv(1)->resfiles->type[id], 2u);
  ASSERT_EQ(Write(1, id), 0);
  EXPECT_EQ(Res(), Dated(";; Version 1; File Type 1;\nRESFILE (scw=0, sch=0, lmd=\"@DATE@\");\n"));
  EXPECT_EQ(Dfn(), "");
}

}  // namespace
