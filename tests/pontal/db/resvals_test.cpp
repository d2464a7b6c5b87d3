// The named value tables: row counts by selector, the rows the rest of the
// toolkit reads by position, and the one-time cursor and font set-up.
#include "pontal/db/resvals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pontal/db/dbnative.h"

namespace {

struct Info {
  ResVal *table = nullptr;
  int32_t count = -1;
};

Info Get(int32_t selector) {
  Info info;
  EXPECT_EQ(UIP_GetResValsInfo(selector, &info.table, &info.count), 0);
  return info;
}

TEST(ResVals, RowCountsBySelector) {
  const std::map<int32_t, int32_t> counts = {
      {1, 70}, {2, 8},  {3, 19}, {4, 12}, {5, 16}, {6, 6},  {8, 3},  {9, 3},  {10, 6}, {11, 5},
      {12, 3}, {13, 3}, {14, 5}, {15, 2}, {16, 6}, {17, 3}, {18, 2}, {19, 2}, {20, 1}, {21, 3},
      {22, 1}, {23, 6}, {24, 2}, {25, 2}, {26, 2}, {27, 2}, {28, 2}, {29, 2}, {30, 7}, {31, 8},
      {32, 2}, {33, 16}, {34, 4}, {35, 2}, {36, 2}, {37, 2}, {38, 1}, {39, 3}, {40, 2}};
  EXPECT_EQ(counts.size(), 39u);
  for (const auto &[selector, rows] : counts) {
    const Info info = Get(selector);
    EXPECT_EQ(info.count, rows) << "selector " << selector;
    EXPECT_NE(info.table, nullptr) << "selector " << selector;
  }
}

TEST(ResVals, SelectorsWithoutTableLeaveThePointerAndCountZero) {
  for (int32_t selector : {0, 7, 41, -1}) {
    ResVal sentinel{};
    ResVal *table = &sentinel;
    int32_t count = 99;
    EXPECT_EQ(UIP_GetResValsInfo(selector, &table, &count), 0);
    EXPECT_EQ(table, &sentinel) << selector;
    EXPECT_EQ(count, 0) << selector;
  }
  ResVal *table = nullptr;
  EXPECT_EQ(UIP_GetResValsInfo(2, &table, nullptr), 0);  // count may be omitted
  EXPECT_NE(table, nullptr);
}

TEST(ResVals, ColourRowsCarryTheirStringIdsAndComponents) {
  const Info c = Get(1);
  ASSERT_EQ(c.count, 70);
  struct Row { int index; uint32_t r, g, b; };
  const Row rows[] = {{0, 0, 0, 0},        {1, 67, 183, 186},  {21, 192, 192, 192}, {44, 21, 5, 103},
                      {52, 255, 0, 0},     {67, 255, 255, 255}, {69, 82, 208, 23}};
  for (const Row &row : rows) {
    const ResVal &v = c.table[row.index];
    EXPECT_EQ(v.strId, 10000u + row.index);
    EXPECT_EQ(v.red, row.r);
    EXPECT_EQ(v.green, row.g);
    EXPECT_EQ(v.blue, row.b);
    EXPECT_EQ(v.value, 0u);
  }
}

TEST(ResVals, KeywordAndValueRows) {
  struct Case {
    int32_t selector, row;
    uint32_t strId;
    const char *keyword;
    uint32_t value;
  };
  const Case cases[] = {
      {5, 3, 10303, nullptr, 0},     {5, 8, 10308, nullptr, 4},     {6, 5, 10405, "KHt", 64},
      {9, 2, 10602, nullptr, 2},     {10, 5, 10705, nullptr, 255},  {12, 2, 10902, nullptr, 2},
      {13, 2, 11002, "MDI", 2},      {14, 4, 11104, "NoSc", 128},   {16, 5, 11305, "VCen", 64},
      {18, 1, 11601, "Vert", 1},     {23, 5, 12105, "Rz", 32},      {29, 1, 12701, "No Show", 1},
      {30, 4, 0, "SelRect", 0},      {30, 6, 0, "SelConfineRow", 4}, {32, 0, 12900, "Vertical", 4},
      {33, 2, 13401, nullptr, 0},    {33, 3, 13402, nullptr, 27},   {33, 15, 13414, nullptr, 123},
      {34, 1, 13501, "Shift", 4},    {37, 0, 13300, nullptr, 1},    {38, 0, 13200, "IgnBl", 1},
      {39, 2, 11502, "Cen", 4},      {40, 1, 10801, nullptr, 1},
  };
  for (const Case &c : cases) {
    const Info info = Get(c.selector);
    ASSERT_LT(c.row, info.count);
    const ResVal &v = info.table[c.row];
    EXPECT_EQ(v.strId, c.strId) << c.selector << "/" << c.row;
    EXPECT_EQ(v.value, c.value) << c.selector << "/" << c.row;
    if (c.keyword == nullptr) {
      EXPECT_EQ(v.keyword, nullptr);
    } else {
      ASSERT_NE(v.keyword, nullptr);
      EXPECT_STREQ(v.keyword, c.keyword);
    }
  }
}

TEST(ResVals, NamedOptionRowsHaveNoStringId) {
  const Info s11 = Get(11);
  EXPECT_STREQ(s11.table[2].name, "Invis. Vert.");
  EXPECT_EQ(s11.table[2].value, 2048u);
  const Info s31 = Get(31);
  EXPECT_STREQ(s31.table[7].name, "Detents");
  EXPECT_STREQ(s31.table[7].keyword, "Det");
  for (int i = 0; i < s31.count; ++i) EXPECT_EQ(s31.table[i].strId, 0u);
}

// The choice-box style table decides which styles have a virtual height.
TEST(ResVals, ChoiceStyleValues) {
  const Info s = Get(RESVALS_CHOICE_STYLES);
  const uint32_t expected[] = {3, 3, 1, 3, 2, 255};
  ASSERT_EQ(s.count, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.table[i].value, expected[i]);
}

TEST(ResVals, CursorAndFontObjectsAreZeroBeforeSetUp) {
  const Info cursors = Get(3);
  EXPECT_EQ(cursors.table[0].name, nullptr);
  EXPECT_STREQ(cursors.table[2].name, "Curs.HourGlass");
  for (int i = 0; i < cursors.count; ++i) EXPECT_EQ(cursors.table[i].object, 0u);
  const Info fonts = Get(4);
  for (int i = 0; i < fonts.count; ++i) {
    EXPECT_EQ(fonts.table[i].object, 0u);
    EXPECT_EQ(fonts.table[i].strId, 13700u + i);
  }
}

// A recording native side: cursors are their Win32 ids, fonts are made from
// a counter, and the preferences set only the Bold font.
std::vector<std::string> gFontCalls;
HCURSOR FakeLoadCursor(HINSTANCE, LPCSTR name) {
  return reinterpret_cast<HCURSOR>(reinterpret_cast<uintptr_t>(name));
}
HGDIOBJ FakeStockObject(int object) { return reinterpret_cast<HGDIOBJ>(uintptr_t(0x5000 + object)); }
HFONT FakeGetFont(const char *face, int32_t style, int32_t height, int32_t charset, int32_t last) {
  gFontCalls.push_back(std::string(face) + "/" + std::to_string(style) + "/" + std::to_string(height) + "/" +
                       std::to_string(charset) + "/" + std::to_string(last));
  return reinterpret_cast<HFONT>(uintptr_t(0x7000 + gFontCalls.size()));
}
int gPrefs;
const void *FakePrefs() { return &gPrefs; }
HFONT FakePrefsFont(const void *, int32_t row) {
  return row == 1 ? reinterpret_cast<HFONT>(uintptr_t(0xB01D)) : nullptr;
}

TEST(ResVals, InitFillsCursorsFromTheSystemAndFontsFromPreferencesThenStockThenTemplates) {
  DbNativeOps ops{};
  ops.LoadCursorA = FakeLoadCursor;
  ops.GetStockObject = FakeStockObject;
  ops.UIP_win32_GetFont = FakeGetFont;
  ops.ReadLookPreferences = FakePrefs;
  ops.LookPreferencesFont = FakePrefsFont;
  const DbNativeOps *previous = DbSetNativeOps(&ops);
  UIP_InitResVals();
  DbSetNativeOps(previous);

  const Info cursors = Get(3);
  const uintptr_t ids[] = {0,     32512, 32514, 32515, 32644, 32644, 32516, 32645, 32515, 32646,
                           32643, 32642, 32642, 32643, 32644, 32645, 32645, 32644, 32648};
  for (int i = 0; i < cursors.count; ++i) EXPECT_EQ(cursors.table[i].object, ids[i]) << i;

  const Info fonts = Get(4);
  EXPECT_STREQ(fonts.table[0].name, "Font.Default");
  EXPECT_STREQ(fonts.table[11].name, "Font.Userdef6");
  EXPECT_EQ(fonts.table[0].object, 0x5000u + 13);  // stock system font
  EXPECT_EQ(fonts.table[1].object, 0xB01Du);       // from the preferences
  ASSERT_EQ(gFontCalls.size(), 10u);               // every other row made from its template
  EXPECT_EQ(gFontCalls[0], "Courier New/8/18/0/0");
  EXPECT_EQ(gFontCalls[1], "Times New Roman/1/18/0/0");
  EXPECT_EQ(gFontCalls[2], "Courier New/4/18/0/0");
  EXPECT_EQ(gFontCalls[9], "Arial/1/18/0/1");  // last row flagged
  EXPECT_EQ(fonts.table[2].object, 0x7001u);
}

}  // namespace
