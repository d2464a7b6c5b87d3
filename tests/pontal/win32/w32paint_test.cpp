// Painting primitives and owner-drawn controls, read back as pixels from
// headless window surfaces and memory bitmaps.
#include "pontal/win32/w32paint.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "pontal/db/statedb.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/draw/lookpref.h"
#include "pontal/win32/w32odraw.h"
#include "tests/pontal/win32/w32test.h"

namespace {

class PaintTest : public w32test::W32Test {};

TEST_F(PaintTest, ShadesOfWhiteAndOfABlue) {
  COLORREF s[4] = {1, 1, 1, 0x123456};
  UIP_win32_Make3DColors(RGB(255, 255, 255), s);
  EXPECT_EQ(s[0], RGB(0, 0, 0));
  EXPECT_EQ(s[1], RGB(0, 0, 0));
  EXPECT_EQ(s[2], RGB(0, 0, 0));
  EXPECT_EQ(s[3], 0x123456u);  // left as it was
  UIP_win32_Make3DColors(RGB(90, 180, 240), s);
  EXPECT_EQ(s[0], RGB(60, 120, 160));
  EXPECT_EQ(s[1], RGB(90, 180, 240));
  EXPECT_EQ(s[2], RGB(120, 240, 255));
  EXPECT_EQ(s[3], RGB(78, 157, 210));
  UIP_win32_Make3DColors(RGB(1, 2, 3), nullptr);
}

TEST(PaletteDisplay, EveryColourMadeCarriesThePaletteRelativeByte) {
  plat_setting_set("SCREEN", "headless");
  plat_setting_set("PALETTE_DISPLAY", "1");
  EXPECT_EQ(UIP_win32_MakeColor(90, 180, 240), 0x02F0B45Au);
  COLORREF s[4];
  UIP_win32_Make3DColors(RGB(90, 180, 240), s);
  for (COLORREF c : s) EXPECT_EQ(c >> 24, 2u);
}

TEST_F(PaintTest, PatternBitsAndPatternFourAlternatingInTwoColours) {
  EXPECT_EQ(UIP_win32_PatternBits(0), nullptr);
  EXPECT_EQ(UIP_win32_PatternBits(8), nullptr);
  EXPECT_EQ(UIP_win32_PatternBits(6)[0], 0x88);
  EXPECT_EQ(UIP_win32_PatternBits(3)[1], 0xff);
  HWND a = make(UIP_WI_TAREA, nullptr, {0, 0, 16, 16});
  HWND b = make(UIP_WI_TAREA, nullptr, {20, 0, 36, 16});
  WinInfo *ia = UIP_win32_win_info(a);
  WinInfo *ib = UIP_win32_win_info(b);
  ia->pattern = ib->pattern = 4;
  ia->fgColor = RGB(255, 0, 0);
  ia->bgColor = RGB(0, 0, 255);
  ib->fgColor = RGB(0, 255, 0);
  ib->bgColor = RGB(0, 0, 0);
  for (int round = 0; round < 2; ++round) {
    for (HWND w : {a, b}) {
      const WinInfo *info = UIP_win32_win_info(w);
      HDC dc = GetDC(w);
      HBRUSH brush = UIP_win32_CreateBackBrush(dc, info);
      RECT r{0, 0, 16, 16};
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      EXPECT_EQ(GetPixel(dc, 3, 0), info->fgColor);  // rows 0, 2 ... set
      EXPECT_EQ(GetPixel(dc, 3, 1), info->bgColor);
      EXPECT_EQ(GetPixel(dc, 5, 10), info->fgColor);
      ReleaseDC(w, dc);
    }
  }
}

TEST_F(PaintTest, APanelTitleWithAFontOfHeightSixteenMovesTheTopLineDownEight) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 300, 200});
  HWND panel = make(UIP_WI_PANEL, top, {0, 0, 200, 100}, 0, "Group");
  WinInfo *info = UIP_win32_win_info(panel);
  info->font = CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  EXPECT_EQ(UIP_win32_GetPanelTitleOffset(panel), 8);
  EXPECT_EQ(UIP_win32_GetPanelTitleOffset(top), 0);
  SetWindowTextA(panel, "");
  EXPECT_EQ(UIP_win32_GetPanelTitleOffset(panel), 0);
}

TEST_F(PaintTest, FrameWidthsByStyle) {
  HWND w = make(UIP_WI_TAREA);
  const int expected[17] = {0, 1, 2, 3, 1, 2, 1, 2, 1, 2, 1, 2, 2, 4, 2, 4, 1};
  for (int style = 0; style <= 16; ++style) {
    UIP_win32_win_info(w)->frameStyle = static_cast<uint8_t>(style);
    EXPECT_EQ(UIP_win32_GetFrameWidth(w), expected[style]) << style;
  }
  HWND plain = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(UIP_win32_GetFrameWidth(plain), 1);
}

// Pixels of a push button painted through WM_DRAWITEM's handler on its own
// surface, as a set of the points that differ between two paints.
std::set<std::pair<int, int>> differing(HWND b, UINT stateA, UINT stateB) {
  auto paint = [b](UINT state) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = b;
    GetClientRect(b, &item.rcItem);
    item.hDC = GetDC(b);
    UIP_win32_DrawItem(&item);
    std::vector<COLORREF> px;
    for (int y = 0; y < item.rcItem.bottom; ++y)
      for (int x = 0; x < item.rcItem.right; ++x) px.push_back(GetPixel(item.hDC, x, y));
    ReleaseDC(b, item.hDC);
    return std::make_pair(px, item.rcItem.right);
  };
  const auto [a, width] = paint(stateA);
  const auto [c, unused] = paint(stateB);
  std::set<std::pair<int, int>> out;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != c[i]) out.insert({static_cast<int>(i) % width, static_cast<int>(i) / width});
  return out;
}

TEST_F(PaintTest, AFocusedDefaultButtonOf80By24HasItsFocusRectangleFrom4To76) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
  HWND b = button(top, "", {10, 10, 90, 34}, BS_OWNERDRAW);  // no label to move
  UIP_win32_win_info(b)->flags |= UIP_WIF_DEFAULT;
  const auto diff = differing(b, 0, ODS_FOCUS);
  ASSERT_FALSE(diff.empty());
  for (const auto &[x, y] : diff) {
    const bool onBorder = ((x == 4 || x == 75) && y >= 4 && y < 20) || ((y == 4 || y == 19) && x >= 4 && x < 76);
    EXPECT_TRUE(onBorder) << x << "," << y;
  }
  EXPECT_TRUE(diff.count({4, 4}) == 1 || diff.count({5, 4}) == 1);
}

TEST_F(PaintTest, TheDefaultOutlineIsLostUnderNoDefaultLookAndWhenDisabled) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
  HWND b = button(top, "", {10, 10, 90, 34}, BS_OWNERDRAW);
  WinInfo *info = UIP_win32_win_info(b);
  const auto paintCorner = [b]() {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = b;
    GetClientRect(b, &item.rcItem);
    item.hDC = GetDC(b);
    UIP_win32_DrawItem(&item);
    const COLORREF c = GetPixel(item.hDC, 2, 12);  // inside a 2-px outline only
    ReleaseDC(b, item.hDC);
    return c;
  };
  const COLORREF plain = paintCorner();
  info->flags |= UIP_WIF_DEFAULT;
  const COLORREF withDefault = paintCorner();
  EXPECT_NE(withDefault, plain);
  info->flags |= UIP_WIF_NODEFLOOK;
  EXPECT_EQ(paintCorner(), plain);
  info->flags &= static_cast<uint8_t>(~UIP_WIF_NODEFLOOK);
  EnableWindow(b, FALSE);
  EXPECT_EQ(paintCorner(), plain);
}

TEST(MenuText, BlanksBeforeTheAcceleratorAreTheLengthModuloEight) {
  StringRecord five{}, eight{}, accel{};
  five.text = const_cast<char *>("Paste");
  eight.text = const_cast<char *>("Open all");
  accel.text = const_cast<char *>("Ctrl+V");
  MenuItemRec item{};
  item.accelLabel = &accel;
  char buffer[64];
  item.label = &five;
  EXPECT_STREQ(UIP_win32_MenuItemText(&item, buffer, sizeof buffer), "Paste     Ctrl+V");
  item.label = &eight;
  EXPECT_STREQ(UIP_win32_MenuItemText(&item, buffer, sizeof buffer), "Open all        Ctrl+V");
  item.hd.flags = 4;  // accelerator text left out
  EXPECT_STREQ(UIP_win32_MenuItemText(&item, buffer, sizeof buffer), "Open all");
  EXPECT_STREQ(UIP_win32_MenuItemText(&item, buffer, 5), "Open");  // cut to the buffer
  item.label = nullptr;
  EXPECT_EQ(UIP_win32_MenuItemText(&item, buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "");
}

TEST_F(PaintTest, MenuOwnerDrawIsLeftToTheSystemWithoutTheFlatLook) {
  HWND w = make(UIP_WI_WINDOW);
  StringRecord label{};
  label.text = const_cast<char *>("Item");
  MenuItemRec item{};
  item.label = &label;
  MEASUREITEMSTRUCT m{};
  m.CtlType = ODT_MENU;
  m.itemData = reinterpret_cast<ULONG_PTR>(&item);
  EXPECT_EQ(UIP_win32_MenuItemOwnerDraw(w, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)), 0);
  LookPreferences prefs{};
  prefs.row[LOOK_ROW_MFCLOOK].rev = 5;
  LookPreferences *previous = SetLookPreferencesForTest(&prefs);
  EXPECT_EQ(UIP_win32_IsLookRevision(5), 1);
  EXPECT_EQ(UIP_win32_MenuItemOwnerDraw(w, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)), 1);
  HDC dc = GetDC(w);
  SIZE s{};
  GetTextExtentPoint32A(dc, "Item", 4, &s);
  ReleaseDC(w, dc);
  EXPECT_EQ(m.itemWidth, static_cast<UINT>(s.cx + 22));
  EXPECT_EQ(m.itemHeight, static_cast<UINT>(s.cy + 6));
  SetLookPreferencesForTest(previous);
}

}  // namespace
