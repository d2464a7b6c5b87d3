// QV menu layout on the headless screen: groups mapped into a row and a
// column of QV menu areas, framed radio menus, toggle pairs, a second group
// continuing after the first, unmapping and the second box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/api/uiqvmenu.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uierror.h"
#include "pontal/uimenu.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/wgtgen.h"
#include "pontal/win32/wininfo.h"
#include "tests/pontal/db/dbtest.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace uiqvmenu_test {
namespace {

namespace {

constexpr int32_t kEnv = 1;

class QVLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    // The list of mapped groups lives as long as the process.
    if (Array *groups = GetMappedGroups())
      for (int32_t g = 1; g <= Array_GetLen(groups); ++g)
        reinterpret_cast<MappedGroup *>(Array_GetElemAt(groups, g))->mapped = 0;
    UI_uiapi_UpdateQVMenus();
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    app_ = UI_uiapi_LoadResourceFile("qvlay");
    ASSERT_GT(app_, 0);
    ASSERT_GT(UI_uiapi_LoadResourceFile("qvgroups"), 0);
    win_ = static_cast<Entno>(UI_uiapi_FindWinById(app_, 1));
    ASSERT_EQ(UI_uiapi_InitWindow(win_), 0);
    row_ = static_cast<Entno>(UI_uiapi_FindObjectByWin(win_, 2));
    column_ = static_cast<Entno>(UI_uiapi_FindObjectByWin(win_, 3));
    ASSERT_EQ(DbKind(kEnv, row_), KIND_QVMENUAREA);
    UIT_error_StartRecordingErrors();
    UIT_error_ClearErrors();
  }
  void TearDown() override {
    if (HWND w = static_cast<HWND>(DbRecord(kEnv, win_)->handle); w != nullptr && IsWindow(w)) DestroyWindow(w);
  }

  static Entno Named(const char *name) {
    for (uint32_t s = 1; s <= DbEnv(kEnv)->highest; ++s) {
      const WgtRecord *rec = DbRecord(kEnv, static_cast<Entno>(s));
      if (rec != nullptr && rec->name != nullptr && std::strcmp(rec->name, name) == 0) return static_cast<Entno>(s);
    }
    return 0;
  }
  // The group's QV data record.
  static std::vector<uintptr_t> Data(Entno group) {
    std::vector<uintptr_t> data(UI_QV_GROUP_WORDS + 3 * UI_QV_MENU_WORDS, 0);
    EXPECT_EQ(GetQVMenuMessageData(group, data.data()), 0);
    return data;
  }
  static int32_t Map(Entno area, const char *group) {
    const Entno g = Named(group);
    return UI_uiapi_MapMenuGroup(area, g, Data(g).data());
  }
  static ResBox Box(const char *name) { return DbRecord(kEnv, Named(name))->box; }
  // The box the native window was given (pending while it is hidden).
  static ResBox Native(const char *name) {
    int32_t b[4] = {-1, -1, -1, -1};
    UIP_win32_GetResBox(static_cast<HWND>(DbRecord(kEnv, Named(name))->handle), b);
    return ResBox{static_cast<int16_t>(b[0]), static_cast<int16_t>(b[1]), static_cast<int16_t>(b[2]),
                  static_cast<int16_t>(b[3])};
  }
  static bool Shown(const char *name) { return DbRecord(kEnv, Named(name))->std.visibility == 0; }
  static HWND Parent(const char *name) { return GetParent(static_cast<HWND>(DbRecord(kEnv, Named(name))->handle)); }
  static HWND Handle(Entno slot) { return static_cast<HWND>(DbRecord(kEnv, slot)->handle); }
  // The label's width in the item's own font.
  static int32_t TextWidth(const char *name, const char *text) {
    HWND w = static_cast<HWND>(DbRecord(kEnv, Named(name))->handle);
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, UIP_win32_win_info(w)->font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return size.cx;
  }

  int32_t app_ = 0;
  Entno win_ = 0, row_ = 0, column_ = 0;
};

TEST_F(QVLayout, ARowPacksStartMenusFromSixAndTheEndMenuSixBeforeTheEdge) {
  ASSERT_EQ(Map(row_, "G1"), 0);
  EXPECT_TRUE(dbtest::Errors(kEnv).empty());
  const ResBox i1 = Box("I1"), i2 = Box("I2"), i3 = Box("I3"), i4 = Box("I4"), i5 = Box("I5"), i6 = Box("I6"),
               i7 = Box("I7");
  EXPECT_EQ(i1.w, TextWidth("I1", "One") + 12);
  EXPECT_EQ(i3.w, TextWidth("I3", "Three") + 12);
  const int32_t gap = 10;
  // x: the first item at 6, items 2 apart, the next menu a separation and 2
  // after; the end menu's last item ends 6 before the right edge (420).
  const struct {
    const char *name;
    ResBox box;
    int32_t x;
  } kRow[] = {{"I1", i1, 6},
              {"I2", i2, i1.x + i1.w + 2},
              {"I3", i3, i2.x + i2.w + 2},
              {"I4", i4, i3.x + i3.w + gap + 2},
              {"I5", i5, i4.x + i4.w + 2},
              {"I7", i7, 420 - 6 - i7.w},
              {"I6", i6, i7.x - 2 - i6.w}};
  for (const auto &k : kRow) {
    EXPECT_EQ(k.box.x, k.x) << k.name;
    EXPECT_EQ(k.box.y, 40 / 2 - k.box.h / 2) << k.name;
    EXPECT_EQ(k.box.h, i1.h) << k.name;  // one height for every item of a row
    const ResBox n = Native(k.name);
    EXPECT_EQ(n.x, k.box.x) << k.name;
    EXPECT_EQ(n.w, k.box.w) << k.name;
    EXPECT_TRUE(Shown(k.name)) << k.name;
    EXPECT_EQ(Parent(k.name), Handle(row_)) << k.name;
    EXPECT_EQ(DbRecOfKind<QVMenuItemRec>(kEnv, Named(k.name), KIND_QVMENUITEM)->areaLink, row_) << k.name;
    EXPECT_EQ(DbRecord(kEnv, Named(k.name))->window, win_) << k.name;
  }
  // M1 selects its item of value dit's (index 1): pressed.
  EXPECT_EQ(DbRecord(kEnv, Named("I2"))->flags & 1, 1);
  EXPECT_EQ(DbRecord(kEnv, Named("I1"))->flags & 1, 0);
  // The area's item order: start menus, then end menus, each in list order.
  const auto *area = DbRecOfKind<QVMenuAreaRec>(kEnv, row_, KIND_QVMENUAREA);
  std::vector<Entno> order;
  for (int32_t p = 1; p <= Array_GetLen(area->itemOrder); ++p)
    order.push_back(static_cast<Entno>(Array_GetElemAt(area->itemOrder, p)));
  std::vector<Entno> expected;
  for (const char *n : {"I1", "I2", "I3", "I4", "I5", "I6", "I7"}) expected.push_back(Named(n));
  EXPECT_EQ(order, expected);
  // The group's cursors as fractions of the layout box.
  Array *groups = GetMappedGroups();
  const auto *entry = reinterpret_cast<MappedGroup *>(Array_GetElemAt(groups, Array_GetLen(groups)));
  EXPECT_EQ(entry->group, Named("G1"));
  EXPECT_EQ(entry->mapped, 1);
  EXPECT_FLOAT_EQ(entry->startX, static_cast<float>(i5.x + i5.w + gap) / 420.0f);
  EXPECT_FLOAT_EQ(entry->endX, static_cast<float>(i6.x) / 420.0f);
}

TEST_F(QVLayout, ASecondGroupContinuesWithAFramedRadioMenuAndATogglePair) {
  ASSERT_EQ(Map(row_, "G1"), 0);
  const ResBox i5 = Box("I5"), i6 = Box("I6");
  ASSERT_EQ(Map(row_, "G2"), 0);
  EXPECT_TRUE(dbtest::Errors(kEnv).empty());
  // M4 (mode 1) got a framing panel with pen 18 in the area.
  const auto *m4 = DbRecOfKind<QVMenuRec>(kEnv, Named("M4"), KIND_QVMENU);
  ASSERT_NE(m4->firstPanel, 0);
  const WgtRecord *panel = DbRecord(kEnv, m4->firstPanel);
  EXPECT_EQ(panel->std.pen, 18);
  EXPECT_EQ(panel->std.visibility, 0);
  EXPECT_EQ(GetParent(static_cast<HWND>(panel->handle)), Handle(row_));
  const ResBox p = panel->box, i8 = Box("I8"), i9 = Box("I9");
  // Framed items are 8 less high, radio items 17 wider than their text.
  EXPECT_EQ(i8.h, i5.h - 8);
  EXPECT_EQ(i8.w, TextWidth("I8", "Lines") + 17);
  const int32_t gap = 10;
  const struct {
    const char *what;
    int32_t got, want;
  } kFrame[] = {
      // The start cursor was i5's end + a separation; M4 adds one more.
      {"panel x", p.x, i5.x + i5.w + gap + gap},
      {"panel height", p.h, i8.h + 8},
      {"panel y", p.y, 40 / 2 - p.h / 2},
      {"first item x in the panel", i8.x, 6},
      {"first item y in the panel", i8.y, p.h / 2 - i8.h / 2},
      {"second item x", i9.x, i8.x + i8.w + 2},
      {"panel width", p.w, i9.x + i9.w + 6},
  };
  for (const auto &k : kFrame) EXPECT_EQ(k.got, k.want) << k.what;
  EXPECT_EQ(Parent("I8"), static_cast<HWND>(panel->handle));
  EXPECT_EQ(SendMessageA(static_cast<HWND>(DbRecord(kEnv, Named("I9"))->handle), BM_GETCHECK, 0, 0), BST_CHECKED);
  // M5 (mode 2): both items on one spot a separation and 2 before G1's end
  // menu; only the one of the selected value (index 1) shows.
  const ResBox i10 = Box("I10"), i11 = Box("I11");
  EXPECT_EQ(i11.x, i6.x - gap - i11.w - 2);
  EXPECT_EQ(i10.x, i11.x);
  EXPECT_EQ(i10.y, i11.y);
  EXPECT_FALSE(Shown("I10"));
  EXPECT_TRUE(Shown("I11"));
  // The pair shows the first item's label: checked on the first, clear on
  // the second.
  char text[32] = "";
  GetWindowTextA(static_cast<HWND>(DbRecord(kEnv, Named("I11"))->handle), text, sizeof text);
  EXPECT_STREQ(text, "Grid on");
  EXPECT_EQ(SendMessageA(static_cast<HWND>(DbRecord(kEnv, Named("I11"))->handle), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(static_cast<HWND>(DbRecord(kEnv, Named("I10"))->handle), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_NE(GetWindowLongA(static_cast<HWND>(DbRecord(kEnv, Named("I11"))->handle), GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(GetWindowLongA(static_cast<HWND>(DbRecord(kEnv, Named("I10"))->handle), GWL_STYLE) & WS_VISIBLE, 0);

  // Unmapped, G1 stays until the next update hides it and drops its entry.
  const int32_t before = Array_GetLen(GetMappedGroups());
  ASSERT_EQ(UI_uiapi_UnmapMenuGroup(row_, Named("G1")), 0);
  EXPECT_TRUE(Shown("I1"));
  ASSERT_EQ(UI_uiapi_UpdateQVMenus(), 0);
  for (const char *n : {"I1", "I3", "I5", "I7"}) EXPECT_FALSE(Shown(n)) << n;
  EXPECT_TRUE(Shown("I8"));
  EXPECT_EQ(Array_GetLen(GetMappedGroups()), before - 1);
  // Unmapping G2 hides its panel too.
  ASSERT_EQ(UI_uiapi_UnmapMenuGroup(row_, Named("G2")), 0);
  ASSERT_EQ(UI_uiapi_UpdateQVMenus(), 0);
  EXPECT_NE(DbRecord(kEnv, m4->firstPanel)->std.visibility, 0);
}

TEST_F(QVLayout, AColumnStacksItemsFromSixAndTheEndMenuSixAboveTheBottom) {
  ASSERT_EQ(Map(column_, "G3"), 0);
  const ResBox i12 = Box("I12"), i13 = Box("I13"), i14 = Box("I14");
  const struct {
    const char *name;
    ResBox box;
    int32_t y;
  } kColumn[] = {{"I12", i12, 6}, {"I13", i13, i12.y + i12.h + 2}, {"I14", i14, 160 - i14.h - 6}};
  for (const auto &k : kColumn) {
    EXPECT_EQ(k.box.w, 80) << k.name;  // the area's item width
    EXPECT_EQ(k.box.x, 100 / 2 - 80 / 2) << k.name;
    EXPECT_EQ(k.box.y, k.y) << k.name;
    EXPECT_TRUE(Shown(k.name)) << k.name;
  }
}

TEST_F(QVLayout, AColumnDrawnForARowGetsASecondBox) {
  auto *area = DbRecOfKind<QVMenuAreaRec>(kEnv, row_, KIND_QVMENUAREA);
  area->layout = 1;
  ASSERT_EQ(Map(row_, "G3"), 0);
  area = DbRecOfKind<QVMenuAreaRec>(kEnv, row_, KIND_QVMENUAREA);
  // Height trunc((W - X) * 0.75) - y, the native width and place.
  EXPECT_EQ(area->box2.x, 0);
  EXPECT_EQ(area->box2.y, 0);
  EXPECT_EQ(area->box2.w, 420);
  EXPECT_EQ(area->box2.h, 315);
  EXPECT_EQ(Box("I14").y, 315 - Box("I14").h - 6);
}

TEST_F(QVLayout, AZeroSizedLayoutBoxRemembersNoCursor) {
  auto *area = DbRecOfKind<QVMenuAreaRec>(kEnv, row_, KIND_QVMENUAREA);
  area->hd.box.w = 0;
  area->hd.box.h = 0;
  ASSERT_EQ(Map(row_, "G1"), 0);
  Array *groups = GetMappedGroups();
  const auto *entry = reinterpret_cast<MappedGroup *>(Array_GetElemAt(groups, Array_GetLen(groups)));
  EXPECT_EQ(entry->startX, 0.0f);
  EXPECT_EQ(entry->startY, 0.0f);
  EXPECT_EQ(entry->endX, 0.0f);
  EXPECT_EQ(entry->endY, 0.0f);
}

TEST_F(QVLayout, BadAreasAndGroupsAreRefused) {
  const Entno group = Named("G1");
  const Entno panelLike = Named("M1");
  const struct {
    int32_t area, group, bad;
  } kBad[] = {{0, group, 0}, {static_cast<int32_t>(win_), group, static_cast<int32_t>(win_)},
              {row_, static_cast<int32_t>(panelLike), static_cast<int32_t>(panelLike)}, {row_, 70000, 70000}};
  for (const auto &k : kBad) {
    for (int unmap = 0; unmap <= 1; ++unmap) {
      UIT_error_ClearErrors();
      EXPECT_EQ(unmap ? UI_uiapi_UnmapMenuGroup(k.area, k.group) : UI_uiapi_MapMenuGroup(k.area, k.group, nullptr),
                -1);
      const auto errors = dbtest::Errors(kEnv);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].first, 2);
      EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "mapgroup", std::to_string(k.bad).c_str()))
          << errors[0].second;
    }
  }
  EXPECT_EQ(Handle(Named("I1")), nullptr);  // nothing was made
  EXPECT_EQ(UpdateMappedGroups(3, group), -1);
  // An item mapped nowhere has no window to be made in.
  UIT_error_ClearErrors();
  DbGenQVMenuItem(kEnv, Named("I1"));
  EXPECT_EQ(Handle(Named("I1")), nullptr);
  EXPECT_EQ(dbtest::Errors(kEnv).size(), 1u);
}

}  // namespace

}  // namespace
}  // namespace uiqvmenu_test
