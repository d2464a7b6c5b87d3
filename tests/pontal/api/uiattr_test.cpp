// The id-list attribute interface: which ids have a row and what the
// refused direction of a one-way id does, for every id from 0 to 4000 in
// both modes (written from the interface's description of its ids, not from
// the toolkit's table), and the value forms as one table of cases.
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pontal/db/statedb.h"
#include "tests/pontal/api/objtest.h"

namespace {

using objtest::Box;
using objtest::ObjTest;

// The ids the description gives a row, table by table.
std::set<uint32_t> DescribedRows() {
  std::set<uint32_t> rows = {2, 560, 769, 1025, 1281, 1282, 1799, 2306, 3073, 3585, 3586};
  auto range = [&rows](uint32_t from, uint32_t to) {
    for (uint32_t id = from; id <= to; ++id) rows.insert(id);
  };
  range(513, 537);    // identity, common state, geometry, windows, buttons
  range(544, 553);    // crosshair, help button, colours by value, font, menu flag, tab, screen rect
  range(772, 775);    // user flags, window state, mode, options
  range(1537, 1542);  // scroll bars and their user flags
  range(1793, 1796);  // text, caret, user flags, maximum length
  range(2049, 2052);  // sliders
  range(2308, 2312);  // list boxes
  range(2561, 2565);  // QV data
  range(2817, 2820);  // QV areas, expert mode, MDI state
  range(3329, 3335);  // choice style, spin boxes
  return rows;
}

// The ids the description lists as having no row.
bool ListedWithoutRow(uint32_t id) {
  const std::pair<uint32_t, uint32_t> ranges[] = {
      {538, 543},   {554, 559},   {561, 768},   {770, 771},   {776, 1024},  {1026, 1280}, {1283, 1536},
      {1543, 1792}, {1797, 1798}, {1800, 2048}, {2053, 2305}, {2307, 2307}, {2313, 2560}, {2566, 2816},
      {2821, 3072}, {3074, 3328}, {3336, 3584}};
  for (const auto &r : ranges)
    if (id >= r.first && id <= r.second) return true;
  return id > 3586 || (id < 513 && id != 2);
}

struct OneWay {
  uint32_t id;
  int32_t mode;
  int32_t result;
  int32_t error;  // 0: nothing recorded
  const char *value;
};

// The refused direction of every one-way id.
const OneWay kOneWay[] = {
    {2, 1, -1, 2, "1"},     {521, 1, -1, 2, "1"},  {529, 1, -1, 2, "1"}, {530, 1, -1, 2, "1"},
    {534, 1, -1, 2, "1"},   {773, 1, -1, 2, "1"},  {533, 1, -1, 0, ""},  {553, 1, -1, 0, ""},
    {2312, 1, -1, 0, ""},   {3329, 1, -1, 0, ""},  {2561, 1, 0, 0, ""},  {2562, 1, 0, 0, ""},
    {2563, 1, 0, 0, ""},    {2564, 1, 0, 0, ""},   {2565, 1, 0, 0, ""},  {3073, 2, -2, 20, "0"}};

// A zeroed block that every pair of the sweep points at: as a receiving
// address it holds any value form, as a set value it is an empty text, a
// zero box, an empty column list.
alignas(16) uint8_t gScratch[8192];

int32_t Switch(int32_t object, int32_t mode, uint32_t id) {
  std::memset(gScratch, 0, sizeof gScratch);
  AttributeArg arg{};
  UI_uiapi_SetArg(&arg, id, reinterpret_cast<uintptr_t>(gScratch));
  return UIP_AttributeSwitch(static_cast<uint32_t>(object), mode, &arg);
}

class AttrTable : public ObjTest {};

TEST_F(AttrTable, TheDescribedRowsAndTheListOfIdsWithoutRowPartitionEveryId) {
  const std::set<uint32_t> rows = DescribedRows();
  for (uint32_t id = 0; id <= 4000; ++id)
    EXPECT_NE(rows.count(id) == 1, ListedWithoutRow(id)) << id;
}

TEST_F(AttrTable, EveryIdHasARowOrIsRefusedWithError20InBothModes) {
  const std::set<uint32_t> rows = DescribedRows();
  // A text button and a window, neither generated.
  for (int32_t object : {Obj(2), Win(2)}) {
    for (int32_t mode : {1, 2}) {
      for (uint32_t id = 0; id <= 4000; ++id) {
        Clear();
        const int32_t result = Switch(object, mode, id);
        const auto errors = Errors();
        bool refused20 = false;
        for (const auto &e : errors) refused20 = refused20 || e.first == 20;
        const bool oneWay20 = id == 3073 && mode == 2;
        if (rows.count(id) == 0 || oneWay20) {
          EXPECT_EQ(result, -2) << "id " << id << " mode " << mode;
          ASSERT_EQ(errors.size(), 1u) << "id " << id << " mode " << mode;
          EXPECT_EQ(errors[0].first, 20);
          EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "uiattr", "0")) << errors[0].second;
        } else {
          EXPECT_NE(result, -2) << "id " << id << " mode " << mode;
          EXPECT_FALSE(refused20) << "id " << id << " mode " << mode;
        }
      }
    }
  }
}

TEST_F(AttrTable, TheRefusedDirectionOfOneWayIds) {
  for (int32_t object : {Obj(2), Win(1)}) {
    for (const OneWay &c : kOneWay) {
      Clear();
      EXPECT_EQ(Switch(object, c.mode, c.id), c.result) << c.id;
      const auto errors = Errors();
      if (c.error == 0) {
        EXPECT_TRUE(errors.empty()) << c.id;
      } else {
        ASSERT_EQ(errors.size(), 1u) << c.id;
        EXPECT_EQ(errors[0].first, c.error) << c.id;
        EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "uiattr", c.value)) << c.id << ": " << errors[0].second;
      }
    }
  }
}

TEST_F(AttrTable, ObjectZeroAFreeSlotAndAnIdPastTheHighestSlotRecordError2) {
  const uint32_t past = DbEnv(1)->highest + 1;
  const int32_t freed = Obj(9);
  ASSERT_EQ(UI_uiapi_DeleteObject(freed), 0);
  Clear();
  for (uint32_t object : {0u, static_cast<uint32_t>(freed), past, 0x10000u + static_cast<uint32_t>(Win(1))}) {
    AttributeArg arg{516, 1};
    Clear();
    EXPECT_EQ(UIP_AttributeSwitch(object, 1, &arg), -1) << object;
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, 2);
    EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "uiattr", std::to_string(static_cast<int32_t>(object))));
  }
  // A mode other than set (1) and get (2) is refused.
  AttributeArg arg{UI_ATTR_ENABLED, 0};
  Clear();
  EXPECT_EQ(UIP_AttributeSwitch(static_cast<uint32_t>(Win(1)), 3, &arg), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(dbtest::IsErrorText(Errors()[0].second, "uiattr", "3"));
  // The window kept its enabled word: no pair reached it.
  int32_t enabled = -1;
  EXPECT_EQ(UI_uiapi_VaGetValues(Win(1), UI_ATTR_ENABLED, &enabled, 0), 0);
  EXPECT_EQ(enabled, 1);
}

// ---- Value forms ----

class AttrForms : public ObjTest {};

TEST_F(AttrForms, ListsPairCountsAndIntsInVariableArguments) {
  const int32_t button = Obj(2);
  struct Case {
    const char *what;
    int32_t result;
    int32_t error;  // recorded error code, 0 none
  };
  // An empty list, object 0, then a pair without row before a good one.
  const Case cases[] = {{"empty list", -1, 2}, {"object 0", -1, 2}, {"9999 then 516", 0, 20}};
  int32_t results[3];
  std::vector<dbtest::ErrorEntries> errors;
  Clear();
  results[0] = UI_uiapi_VaSetValues(button, 0);
  errors.push_back(Errors());
  Clear();
  results[1] = UI_uiapi_VaSetValues(0, UI_ATTR_ENABLED, 1, 0);
  errors.push_back(Errors());
  Clear();
  results[2] = UI_uiapi_VaSetValues(button, 9999, 1, UI_ATTR_ENABLED, 0, 0);
  errors.push_back(Errors());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(results[i], cases[i].result) << cases[i].what;
    ASSERT_EQ(errors[i].size(), 1u) << cases[i].what;
    EXPECT_EQ(errors[i][0].first, cases[i].error) << cases[i].what;
    EXPECT_TRUE(dbtest::IsErrorText(errors[i][0].second, "uiattr", "0")) << errors[i][0].second;
  }
  EXPECT_EQ(Rec(button)->std.enabled, 0);

  // A negative pair count applies nothing and records nothing.
  AttributeArg pair{UI_ATTR_ENABLED, 1};
  Clear();
  EXPECT_EQ(UI_uiapi_SetValues(static_cast<uint32_t>(button), -3, &pair), -1);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Rec(button)->std.enabled, 0);

  // Plain ints, a negative one among them, take the low 32 bits.
  EXPECT_EQ(UI_uiapi_VaSetValues(button, UI_ATTR_OID, -7, UI_ATTR_ENABLED, 1, 0), 0);
  int32_t oid = 0, enabled = 0;
  EXPECT_EQ(UI_uiapi_VaGetValues(button, UI_ATTR_OID, &oid, UI_ATTR_ENABLED, &enabled, 0), 0);
  EXPECT_EQ(oid, -7);
  EXPECT_EQ(enabled, 1);
}

// 300 pairs: the first 256 are read, the rest (a pair without row among
// them) never are.
#define P4(a, b, c, d) UI_ATTR_PEN, a, UI_ATTR_PEN, b, UI_ATTR_PEN, c, UI_ATTR_PEN, d
#define P16(v) P4(v, v, v, v), P4(v, v, v, v), P4(v, v, v, v), P4(v, v, v, v)
TEST_F(AttrForms, AVariableListReadsAtMost256Pairs) {
  const int32_t button = Obj(2);
  Clear();
  const int32_t result = UI_uiapi_VaSetValues(
      button, P16(1), P16(1), P16(1), P16(1), P16(1), P16(1), P16(1), P16(1), P16(1), P16(1), P16(1), P16(1),
      P16(1), P16(1), P16(1), P4(1, 1, 1, 1), P4(1, 1, 1, 1), P4(1, 1, 1, 1), P4(1, 1, 1, 5),  // pair 256: pen 5
      9999, 1, P16(7), P16(7), UI_ATTR_PEN, 7, UI_ATTR_PEN, 7, UI_ATTR_PEN, 7, 0);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Rec(button)->std.pen, 5);
}
#undef P16
#undef P4

TEST_F(AttrForms, StoredBoxesAreSignExtendedAndRgbValuesPacked) {
  // A box stored with x = -5 reads back sign-extended, by both ids, before
  // generation.
  const int32_t area = Obj(9);
  Box box{}, stored{};
  EXPECT_EQ(UI_uiapi_VaGetValues(area, UI_ATTR_GEOMETRY, box.data(), UI_ATTR_STORED_GEOMETRY, stored.data(), 0), 0);
  EXPECT_EQ(box, (Box{-5, 7, 40, 30}));
  EXPECT_EQ(stored, (Box{-5, 7, 40, 30}));

  const int32_t window = Win(2);
  objtest::ObjTest::GenerateWindow(window, {100, 100, 200, 120});
  // x above 32767 keeps its low 16 bits, read as a signed number.
  const int32_t far[4] = {40000, 50, 210, 130};
  EXPECT_EQ(UI_uiapi_VaSetValues(window, UI_ATTR_GEOMETRY, far, 0), 0);
  EXPECT_EQ(UI_uiapi_VaGetValues(window, UI_ATTR_GEOMETRY, box.data(), 0), 0);
  EXPECT_EQ(box[0], 40000 - 65536);
  // The stored box does not follow the native window.
  EXPECT_EQ(UI_uiapi_VaGetValues(window, UI_ATTR_STORED_GEOMETRY, stored.data(), 0), 0);
  EXPECT_EQ(stored, (Box{0, 0, 200, 100}));

  // rgb3 uses the low byte of each word; rgb4 packs red, green, blue and the
  // flag (read as 0) into one word.
  const uint32_t red300[3] = {300, 0, 0};
  const uint8_t blue[4] = {1, 2, 3, 9};
  EXPECT_EQ(UI_uiapi_VaSetValues(window, UI_ATTR_FOREGROUND_RGB, red300, UI_ATTR_BACKGROUND_RGBX, blue, 0), 0);
  uint32_t rgb[3] = {};
  uint32_t packed = 0xFFFFFFFF;
  EXPECT_EQ(UI_uiapi_VaGetValues(window, UI_ATTR_FOREGROUND_RGB, rgb, UI_ATTR_BACKGROUND_RGBX, &packed, 0), 0);
  EXPECT_EQ(rgb[0], 44u);
  EXPECT_EQ(packed, 0x00030201u);
}

TEST_F(AttrForms, AGetThatFailsLeavesTheCallersVariable) {
  const int32_t button = Obj(2);
  int32_t flags = 1234;
  // Resize flags come from the native window, which the button lacks.
  Clear();
  EXPECT_EQ(UI_uiapi_VaGetValues(button, UI_ATTR_RESIZE_FLAGS, &flags, 0), -1);
  EXPECT_EQ(flags, 1234);
  // 521 writes its 0 even though it fails: a QV system block stands in no
  // window.
  int32_t holder = -1;
  EXPECT_EQ(UI_uiapi_VaGetValues(button, UI_ATTR_WINDOW, &holder, 0), 0);
  EXPECT_EQ(holder, Win(1));
  const int32_t block = UI_uiapi_FindBlockById(LoadQV(), 0);
  ASSERT_GT(block, 0);
  Clear();
  EXPECT_EQ(UI_uiapi_VaGetValues(block, UI_ATTR_WINDOW, &holder, 0), -1);
  EXPECT_EQ(holder, 0);
  // The look-up reports its miss (error 1), the interface error 2.
  const auto errors = Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().first, 2);
  EXPECT_TRUE(dbtest::IsErrorText(errors.back().second, "uiattr", "0"));
}

TEST_F(AttrForms, IdentityTextsAndHelpThroughTheIdList) {
  const int32_t button = Obj(2);
  const char *name = nullptr;
  int32_t parent = 0, file = 0, state = 0;
  char label[UI_ATTR_TEXT_MAX] = "x";
  EXPECT_EQ(UI_uiapi_VaGetValues(button, UI_ATTR_NAME, &name, UI_ATTR_PARENT, &parent, UI_ATTR_RESOURCE_FILE, &file,
                                 UI_ATTR_WINDOW_STATE, &state, UI_ATTR_LABEL, label, 0),
            0);
  EXPECT_STREQ(name, "WN1_TB1");
  EXPECT_EQ(parent, Win(1));
  EXPECT_EQ(file, rf_);
  EXPECT_EQ(state, 3);
  EXPECT_STREQ(label, "OK");

  // A label is re-logged under the string id of the one it replaces.
  EXPECT_EQ(UI_uiapi_VaSetValues(Win(1), UI_ATTR_LABEL, "About", 0), 0);
  EXPECT_STREQ(UI_uiapi_FindStringById(static_cast<uint32_t>(rf_), 7), "About");

  // Help key and quick help: an empty text removes the quick help, and a
  // get then leaves the caller's buffer alone.
  EXPECT_EQ(UI_uiapi_VaSetValues(button, UI_ATTR_HELP_ID, 4711, UI_ATTR_QUICK_HELP, "Press me", 0), 0);
  int32_t key = 0;
  char tip[UI_ATTR_TEXT_MAX] = {};
  EXPECT_EQ(UI_uiapi_VaGetValues(button, UI_ATTR_HELP_ID, &key, UI_ATTR_QUICK_HELP, tip, 0), 0);
  EXPECT_EQ(key, 4711);
  EXPECT_STREQ(tip, "Press me");
  const uint32_t strings = DbEnv(1)->strings->count;
  EXPECT_EQ(UI_uiapi_VaSetValues(button, UI_ATTR_QUICK_HELP, "", 0), 0);
  EXPECT_EQ(DbEnv(1)->strings->count, strings - 1);
  std::strcpy(tip, "untouched");
  EXPECT_EQ(UI_uiapi_VaGetValues(button, UI_ATTR_QUICK_HELP, tip, UI_ATTR_HELP_ID, &key, 0), 0);
  EXPECT_STREQ(tip, "untouched");
  EXPECT_EQ(key, 4711);

  // A text edit has no label: set records error 4 and gives 0, get is empty.
  Clear();
  std::strcpy(label, "x");
  EXPECT_EQ(UI_uiapi_VaSetValues(Obj(6), UI_ATTR_LABEL, "no", 0), 0);
  EXPECT_EQ(UI_uiapi_VaGetValues(Obj(6), UI_ATTR_LABEL, label, 0), 0);
  EXPECT_STREQ(label, "");
  const auto errors = Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].first, 4);
}

TEST_F(AttrForms, KindRestrictedIdsGiveMinusOneAndWriteNothingOnOtherKinds) {
  const int32_t button = Obj(2);
  const uint32_t ids[] = {UI_ATTR_PARTS_REBUILD, UI_ATTR_WINDOW_PARTS, UI_ATTR_CHOICE_STYLE, UI_ATTR_SLIDER_VALUE,
                          UI_ATTR_SPIN_VALUE,    UI_ATTR_MENU_FLAG,    UI_ATTR_LIST_USER_FLAGS, UI_ATTR_INSERT_MODE};
  for (uint32_t id : ids) {
    int32_t value = 77;
    Clear();
    AttributeArg get{id, reinterpret_cast<uintptr_t>(&value)};
    EXPECT_EQ(UIP_AttributeSwitch(static_cast<uint32_t>(button), 2, &get), -1) << id;
    EXPECT_EQ(value, 77) << id;
    EXPECT_TRUE(Errors().empty()) << id;
  }
  // Justification on a kind without one: nothing, 0, no value.
  int32_t justif = 77;
  EXPECT_EQ(UI_uiapi_VaGetValues(button, UI_ATTR_JUSTIFICATION, &justif, 0), 0);
  EXPECT_EQ(justif, 77);
  EXPECT_EQ(UI_uiapi_VaGetValues(Obj(5), UI_ATTR_JUSTIFICATION, &justif, 0), 0);
  EXPECT_EQ(justif, 2);
}

TEST_F(AttrForms, RecordsTextsAndAFailingPairAmongOthers) {
  // Column widths and QV data travel as caller records.
  const int32_t list = Obj(7);
  uint32_t scl[2] = {7, 8}, widths[2] = {11, 12}, justs[2] = {2, 4};
  LBoxColWidths in{2, scl, widths, justs}, out{};
  EXPECT_EQ(UI_uiapi_VaSetValues(list, UI_ATTR_COLUMN_WIDTHS, &in, 0), 0);
  EXPECT_EQ(UI_uiapi_VaGetValues(list, UI_ATTR_COLUMN_WIDTHS, &out, 0), 0);
  ASSERT_EQ(out.count, 2);
  EXPECT_EQ(out.justifications[1], 4u);
  const int32_t qv = LoadQV();
  std::vector<uintptr_t> record(UI_QV_MESSAGE_WORDS, 0);
  const int32_t message = UI_uiapi_FindObjectByBlock(UI_uiapi_FindBlockById(qv, 10), 11);
  EXPECT_EQ(UI_uiapi_VaGetValues(message, 2563, record.data(), 0), 0);
  EXPECT_EQ(record[0], 11u);

  // A text out is cut to 1023 characters and a NUL, never past the buffer.
  const std::string longText(3000, 'q');
  EXPECT_EQ(UI_uiapi_VaSetValues(Obj(2), UI_ATTR_LABEL, longText.c_str(), 0), 0);
  std::vector<char> buffer(UI_ATTR_TEXT_MAX + 8, '#');
  EXPECT_EQ(UI_uiapi_VaGetValues(Obj(2), UI_ATTR_LABEL, buffer.data(), 0), 0);
  EXPECT_EQ(std::strlen(buffer.data()), 1023u);
  EXPECT_EQ(buffer[UI_ATTR_TEXT_MAX], '#');

  // A failing pair does not stop the ones after it; the result is the last.
  int32_t pen = -1, flags = 99;
  Clear();
  EXPECT_EQ(UI_uiapi_VaGetValues(Obj(2), UI_ATTR_RESIZE_FLAGS, &flags, UI_ATTR_PEN, &pen, 0), 0);
  EXPECT_EQ(flags, 99);
  EXPECT_EQ(pen, Rec(Obj(2))->std.pen);
  EXPECT_EQ(Errors().size(), 1u);
  // A missing receiving address fails the pair with error 40.
  Clear();
  AttributeArg nowhere{UI_ATTR_PEN, 0};
  EXPECT_EQ(UI_uiapi_GetValues(static_cast<uint32_t>(Obj(2)), 1, &nowhere), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].first, 40);
}

TEST_F(AttrForms, TextWidthNeedsANativeWindow) {
  EXPECT_EQ(UI_uiapi_GetTextWidth(Obj(2)), -1);
  EXPECT_EQ(UI_uiapi_GetTextWidth(0), -1);
  objtest::ObjTest::GenerateWindow(Win(3), {10, 10, 100, 80});
  EXPECT_GT(UI_uiapi_GetTextWidth(Win(3)), 0);
}

}  // namespace
