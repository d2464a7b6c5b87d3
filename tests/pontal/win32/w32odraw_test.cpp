// Owner-drawn push buttons, property-page tabs and shift buttons, toolbar
// faces and menu items, read back as pixels from headless window surfaces
// and memory bitmaps and compared with what their drawing rules give.
#include "pontal/win32/w32odraw.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pontal/db/statedb.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/lookpref.h"
#include "pontal/win32/w32rsrc.h"
#include "pontal/win32/w32paint.h"
#include "tests/pontal/db/dbtest.h"
#include "tests/pontal/win32/painttest.h"
#include "tests/pontal/win32/w32test.h"

namespace {

using namespace painttest;

class OwnerDrawTest : public w32test::W32Test {};

const Look kLooks[] = {{"nt", UIP_OS_NT4, true}, {"win32s", UIP_OS_WIN32S, false}};

constexpr COLORREF kParent = RGB(10, 200, 10);

// A WM_DRAWITEM record for a button-like control over its whole client
// area, on a DC of its own; the DC is released by finish().
DRAWITEMSTRUCT item_of(HWND w, UINT action, UINT state, RECT rect) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.itemAction = action;
  item.itemState = state;
  item.hwndItem = w;
  item.rcItem = rect;
  item.hDC = GetDC(w);
  return item;
}

void finish(DRAWITEMSTRUCT &item) { ReleaseDC(item.hwndItem, item.hDC); }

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

// A focused default button of 80x24 has its focus rectangle from (4, 4) to
// (76, 20), any other button from (3, 3) to (77, 21): every other pixel of
// its one-pixel ring, counted from the corner, is inverted.
TEST_F(OwnerDrawTest, TheFocusRectangleLiesThreePixelsInsideOrFourForADefaultButton) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
  HWND b = button(top, "", {10, 10, 90, 34}, BS_OWNERDRAW);  // no label to move
  for (const bool isDefault : {true, false}) {
    SCOPED_TRACE(isDefault);
    UIP_win32_win_info(b)->flags = isDefault ? UIP_WIF_DEFAULT : 0;
    const int i = isDefault ? 4 : 3;
    const RECT focus{i, i, 80 - i, 24 - i};
    std::set<std::pair<int, int>> dots;
    for (int y = focus.top; y < focus.bottom; ++y)
      for (int x = focus.left; x < focus.right; ++x) {
        const bool onRing = x == focus.left || x == focus.right - 1 || y == focus.top || y == focus.bottom - 1;
        if (onRing && (x - focus.left + y - focus.top) % 2 == 0) dots.insert({x, y});
      }
    EXPECT_EQ(differing(b, 0, ODS_FOCUS), dots);
  }
}

TEST_F(OwnerDrawTest, TheDefaultOutlineIsLostUnderNoDefaultLookAndWhenDisabled) {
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

TEST_F(OwnerDrawTest, MenuOwnerDrawIsLeftToTheSystemWithoutTheFlatLook) {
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

class PushButtonTest : public LookTest {
 protected:
  // A 40x20 owner-drawn push button in kBack and kFore on a parent of
  // kParent, without label.
  void SetUp() override {
    LookTest::SetUp();
    top_ = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
    UIP_win32_win_info(top_)->bgColor = kParent;
    button_ = button(top_, "", {10, 10, 50, 30}, BS_OWNERDRAW);
    info_ = UIP_win32_win_info(button_);
    info_->bgColor = kBack;
    info_->fgColor = kFore;
  }

  // The face: filled and outlined by a black pen (2 pixels for a default
  // button), the frame of style inside it, the black ring of the item, and
  // in the new-shell look the parent's colour over the outer line at the
  // top and left (up) or bottom and right (down).
  Expected model(uint32_t style, bool down, bool isDefault, bool overPaint) const {
    Expected e(40, 20, kCanvas);
    e.rectangle({1, 1, 39, 19}, isDefault ? 2 : 1, kBlack, kBack);
    const RECT r = isDefault ? RECT{2, 2, 38, 18} : RECT{1, 1, 39, 19};
    frame_model(e, style, new_shell(), r, kFore);
    e.ring({0, 0, 40, 20}, kBlack);
    if (overPaint) {
      if (!down)
        e.thick_run({{0, 20}, {0, 0}, {40, 0}}, 2, kParent);
      else
        e.thick_run({{0, 20}, {40, 20}, {40, 0}}, 2, kParent);
    }
    return e;
  }

  HWND top_ = nullptr;
  HWND button_ = nullptr;
  WinInfo *info_ = nullptr;
};

// Style 0 (and any style outside the pairs) is drawn raised as 9 and down
// as 11; a latched button (UIP_WIF_ON) or one held pressed is down without
// a selected state; the pairs 8/10, 9/11, 12/14 and 13/15 swap when down.
// The default button's 2-pixel outline is lost under UIP_WIF_NODEFLOOK and
// when it is disabled.
TEST_P(PushButtonTest, FaceFrameAndOuterLinesByStateStyleAndDefault) {
  struct Case {
    uint8_t frameStyle;
    uint8_t flags;
    UINT state;
    bool enabled;
    uint32_t drawn;
    bool down;
    bool thickOutline;
  } cases[] = {
      {0, 0, 0, true, 9, false, false},
      {0, 0, ODS_SELECTED, true, 11, true, false},
      {0, UIP_WIF_ON, 0, true, 11, true, false},
      {0, UIP_WIF_PRESSED, 0, true, 11, true, false},
      {3, 0, ODS_SELECTED, true, 11, true, false},
      {16, 0, 0, true, 9, false, false},
      {12, 0, 0, true, 12, false, false},
      {12, UIP_WIF_ON, 0, true, 14, true, false},
      {14, 0, ODS_SELECTED, true, 12, true, false},
      {8, UIP_WIF_ON, 0, true, 10, true, false},
      {10, 0, 0, true, 10, false, false},
      {13, UIP_WIF_PRESSED, 0, true, 15, true, false},
      {15, 0, 0, true, 15, false, false},
      {11, 0, ODS_SELECTED, true, 9, true, false},
      {0, UIP_WIF_DEFAULT, 0, true, 9, false, true},
      {0, UIP_WIF_DEFAULT, ODS_SELECTED, true, 11, true, true},
      {0, UIP_WIF_DEFAULT | UIP_WIF_NODEFLOOK, 0, true, 9, false, false},
      {0, UIP_WIF_DEFAULT, ODS_DISABLED, false, 9, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << int{c.frameStyle} << " flags " << int{c.flags} << " state "
                                    << c.state);
    info_->frameStyle = c.frameStyle;
    info_->flags = c.flags;
    EnableWindow(button_, c.enabled ? TRUE : FALSE);
    paint_canvas(button_, kCanvas);
    DRAWITEMSTRUCT item = item_of(button_, ODA_DRAWENTIRE, c.state, {0, 0, 40, 20});
    UIP_win32_DrawItem(&item);
    EXPECT_TRUE(Matches(item.hDC, model(c.drawn, c.down, c.thickOutline, new_shell())));
    finish(item);
  }
}

TEST_P(PushButtonTest, APressedButtonStaysDownUntilReleased) {
  paint_canvas(button_, kCanvas);
  UIP_win32_DrawButtonPressed(button_, 1);
  EXPECT_NE(info_->flags & UIP_WIF_PRESSED, 0);
  HDC dc = GetDC(button_);
  EXPECT_TRUE(Matches(dc, model(11, true, false, new_shell())));
  // A later full paint without a selected state still draws it down.
  DRAWITEMSTRUCT item = item_of(button_, ODA_DRAWENTIRE, 0, {0, 0, 40, 20});
  UIP_win32_DrawItem(&item);
  finish(item);
  EXPECT_TRUE(Matches(dc, model(11, true, false, new_shell())));
  UIP_win32_DrawButtonPressed(button_, 0);
  EXPECT_EQ(info_->flags & UIP_WIF_PRESSED, 0);
  EXPECT_TRUE(Matches(dc, model(9, false, false, new_shell())));
  ReleaseDC(button_, dc);
}

// The parent's colour goes over the outer line only when the parent has a
// record to take it from.
TEST_P(PushButtonTest, NoOverPaintUnderAParentWithoutRecord) {
  HWND plain = CreateWindowExA(0, "W32Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr, nullptr,
                               nullptr);
  HWND b = button(plain, "", {0, 0, 40, 20}, BS_OWNERDRAW);
  WinInfo *info = UIP_win32_win_info(b);
  info->bgColor = kBack;
  info->fgColor = kFore;
  DRAWITEMSTRUCT item = item_of(b, ODA_DRAWENTIRE, 0, {0, 0, 40, 20});
  UIP_win32_DrawItem(&item);
  EXPECT_TRUE(Matches(item.hDC, model(9, false, false, false)));
  finish(item);
}

INSTANTIATE_TEST_SUITE_P(Looks, PushButtonTest, ::testing::ValuesIn(kLooks));

// A property sheet with one page, and a tab or a shift button in it, as
// records of environment 1 behind windows of the test class.
class SheetTest : public w32test::W32Test {
 protected:
  void SetUp() override {
    W32Test::SetUp();
    sheet_ = dbtest::Add(1, KIND_PROPERTYSHEET);
    const Entno page = dbtest::Add(1, KIND_PROPERTYPAGE, sheet_);
    dbtest::Rec_<PropertySheetRec>(1, sheet_)->firstPage = page;
    top_ = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
  }

  HWND control(uint32_t kind, Entno slot, RECT box) {
    HWND w = make(kind, top_, box);
    WinInfo *info = UIP_win32_win_info(w);
    info->slot = slot;
    info->env = 1;
    info->bgColor = kBack;
    info->fgColor = kFore;
    paint_canvas(w, kCanvas);
    return w;
  }

  Entno sheet_ = 0;
  HWND top_ = nullptr;
};

// The corners of a cut-off tab's right edge below T+3, from the top: it
// steps one pixel left and right as it goes down three rows at a time,
// between R'-3 and R', and ends one row below the item.
std::vector<POINT> zigzag(int rightMost, int bottomMost) {
  static const int kOffsets[6] = {-1, -2, -3, -2, -1, 0};
  std::vector<POINT> corners;
  int i = 0;
  for (int y = 3; y < bottomMost - 2; y += 3, ++i) corners.push_back({rightMost + kOffsets[i % 6], y + 3});
  corners.push_back({rightMost + kOffsets[i % 6], bottomMost + 1});
  return corners;
}

// A tab cut off because the row is full: its polygon has the five fixed
// points, the zig-zag corners and the closing one: 12 points for 24 pixels,
// 24 for 60 (more than a list of 20 could hold).
TEST_F(SheetTest, ACutOffTabEndsInAZigZagEdgeOfAllItsPoints) {
  for (int height : {24, 60}) {
    SCOPED_TRACE(height);
    const Entno tab = dbtest::Add(1, KIND_PROPERTYPAGETAB, sheet_);
    dbtest::Rec_<PropertyPageTabRec>(1, tab)->clipped = 1;
    HWND w = control(UIP_WI_PTAB, tab, {0, 0, 50, 70});
    DRAWITEMSTRUCT item = item_of(w, ODA_DRAWENTIRE, 0, {0, 0, 40, height});
    UIP_win32_DrawItem(&item);
    const int R1 = 39, B1 = height - 1;
    const std::vector<POINT> corners = zigzag(R1, B1);
    EXPECT_EQ(5 + corners.size(), height == 24 ? 12u : 24u);
    HDC dc = item.hDC;
    // From (R'-2, T) straight down to the first corner at T+3.
    for (int y = 0; y <= 3; ++y) EXPECT_EQ(GetPixel(dc, R1 - 2, y), kShadow) << y;
    POINT from{R1 - 2, 3};
    for (const POINT &to : corners) {
      const int lo = std::min(from.x, to.x), hi = std::max(from.x, to.x);
      for (int y = from.y; y < to.y && y < B1; ++y) {
        int right = -1;
        for (int x = 49; x >= 0 && right < 0; --x)
          if (GetPixel(dc, x, y) != kCanvas) right = x;
        EXPECT_GE(right, lo) << "row " << y;
        EXPECT_LE(right, hi) << "row " << y;
        EXPECT_EQ(GetPixel(dc, right, y), kShadow) << "row " << y;
      }
      if (to.y < B1) {
        EXPECT_EQ(GetPixel(dc, to.x, to.y), kShadow) << to.x << "," << to.y;
      }
      from = to;
    }
    EXPECT_EQ(GetPixel(dc, from.x, B1 + 1), kShadow);  // the last point, a row below the item
    EXPECT_EQ(GetPixel(dc, 0, 2), kHighlight);
    EXPECT_EQ(GetPixel(dc, 0, B1), kHighlight);
    EXPECT_EQ(GetPixel(dc, 20, 0), kHighlight);
    EXPECT_EQ(GetPixel(dc, 20, B1), kFace);  // the bottom edge merges with the page
    EXPECT_EQ(GetPixel(dc, 20, height / 2), kBack);
    finish(item);
  }
}

TEST_F(SheetTest, AWholeTabHasAStraightShadowedRightEdge) {
  const Entno tab = dbtest::Add(1, KIND_PROPERTYPAGETAB, sheet_);
  HWND w = control(UIP_WI_PTAB, tab, {0, 0, 50, 30});
  DRAWITEMSTRUCT item = item_of(w, ODA_DRAWENTIRE, 0, {0, 0, 40, 24});
  UIP_win32_DrawItem(&item);
  HDC dc = item.hDC;
  for (int y = 2; y < 23; ++y) EXPECT_EQ(GetPixel(dc, 39, y), kBlack) << y;  // the DC's own pen
  for (int y = 3; y <= 23; ++y) EXPECT_EQ(GetPixel(dc, 38, y), kShadow) << y;
  for (int y = 0; y < 30; ++y)
    for (int x = 40; x < 50; ++x) EXPECT_EQ(GetPixel(dc, x, y), kCanvas);
  for (int y = 24; y < 30; ++y) EXPECT_EQ(GetPixel(dc, 20, y), kCanvas);
  EXPECT_EQ(GetPixel(dc, 20, 23), kFace);
  EXPECT_EQ(GetPixel(dc, 0, 12), kHighlight);
  EXPECT_EQ(GetPixel(dc, 20, 12), kBack);
  finish(item);
  // A request for the focus alone paints nothing.
  paint_canvas(w, kCanvas);
  item = item_of(w, ODA_FOCUS, ODS_FOCUS, {0, 0, 40, 24});
  UIP_win32_DrawItem(&item);
  EXPECT_TRUE(Matches(item.hDC, Expected(50, 30, kCanvas)));
  finish(item);
}

// A tab with an icon: the icon at the left edge of the label rectangle
// (the item inset by 3), centred vertically, the text 3 pixels right of it,
// left-aligned and centred vertically in the property sheet's font.
TEST_F(SheetTest, ATabLabelSitsRightOfItsIconInTheSheetsFont) {
  constexpr COLORREF kIcon = RGB(0, 128, 0);
  HWND sheetWindow = make(UIP_WI_PANEL, top_, {0, 0, 150, 80});
  HFONT font = CreateFontA(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  UIP_win32_win_info(sheetWindow)->font = font;
  DbRecord(1, sheet_)->handle = sheetWindow;
  const Entno tab = dbtest::Add(1, KIND_PROPERTYPAGETAB, sheet_);
  HWND w = control(UIP_WI_PTAB, tab, {0, 0, 80, 30});
  SetWindowTextA(w, "T&ab");
  WinInfo *info = UIP_win32_win_info(w);
  info->justify = DT_CENTER;  // set aside for a tab with an icon
  HDC screen = GetDC(nullptr);
  HBITMAP bits = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  {
    MemorySurface painter(1, 1, 0);
    HGDIOBJ old = SelectObject(painter.dc(), bits);
    RECT all{0, 0, 16, 16};
    HBRUSH brush = CreateSolidBrush(kIcon);
    FillRect(painter.dc(), &all, brush);
    DeleteObject(brush);
    SelectObject(painter.dc(), old);
  }
  const std::vector<uint8_t> zeros(32, 0);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, zeros.data());
  ICONINFO ii{TRUE, 0, 0, mask, bits};
  info->icon = CreateIconIndirect(&ii);
  DRAWITEMSTRUCT item = item_of(w, ODA_DRAWENTIRE, 0, {0, 0, 80, 30});
  UIP_win32_DrawItem(&item);
  MemorySurface ref(80, 30, kBack);
  RECT iconBox{3, (3 + 27 - 16) / 2, 3 + 16, (3 + 27 - 16) / 2 + 16};
  HBRUSH green = CreateSolidBrush(kIcon);
  FillRect(ref.dc(), &iconBox, green);
  DeleteObject(green);
  SelectObject(ref.dc(), font);
  SetTextColor(ref.dc(), kFore);
  SetBkMode(ref.dc(), TRANSPARENT);
  RECT text{3 + 16 + 3, 3, 80 - 3 - 1, 27};
  DrawTextA(ref.dc(), "T&ab", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  EXPECT_TRUE(Matches(item.hDC, read_back(ref.dc(), 80, 30), RECT{3, 3, 76, 27}));
  finish(item);
  DestroyIcon(info->icon);
  DeleteObject(mask);
  DeleteObject(bits);
}

// Shift buttons: a black outline two pixels thick on the face colour, edges
// raised or sunk with the corner pixels in the top-left colour, and a black
// arrow of four columns (shadow, with a highlight stroke, when disabled)
// that does not move when the button is down.
TEST_F(SheetTest, ShiftArrowsByDirectionPressAndDisabledState) {
  struct Case {
    uint32_t direction;
    UINT state;
  } cases[] = {{2, 0}, {2, ODS_SELECTED}, {2, ODS_DISABLED}, {1, 0}, {1, ODS_SELECTED}, {1, ODS_DISABLED}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << " state " << c.state);
    const Entno shift = dbtest::Add(1, KIND_PROPERTYPAGESHIFT, sheet_);
    dbtest::Rec_<PropertyPageShiftRec>(1, shift)->direction = c.direction;
    HWND w = control(UIP_WI_PSHIFT, shift, {0, 0, 20, 20});
    DRAWITEMSTRUCT item = item_of(w, ODA_DRAWENTIRE, c.state, {0, 0, 16, 16});
    UIP_win32_DrawItem(&item);
    const bool down = (c.state & ODS_SELECTED) != 0, disabled = (c.state & ODS_DISABLED) != 0;
    Expected e(20, 20, kCanvas);
    e.rectangle({0, 0, 16, 16}, 1, kBlack, kFace);
    e.rectangle({1, 1, 15, 15}, 1, kBlack, kFace);
    const int l = 1, t = 1, r = 15, b = 15;
    const COLORREF corner = down ? kShadow : kHighlight, far = down ? kHighlight : kShadow;
    e.line_with_end({l, b - 1}, {l, t}, corner, corner);
    e.line_with_end({l, t}, {r - 1, t}, corner, corner);
    e.line_with_end({r - 1, t}, {r - 1, b - 1}, far, corner);
    e.line_with_end({r - 1, b - 1}, {l, b - 1}, far, corner);
    const COLORREF arrow = disabled ? kShadow : kBlack;
    struct Column {
      int dx, dy, length;
    };
    const Column right[4] = {{5, 3, 7}, {6, 4, 5}, {7, 5, 3}, {8, 6, 1}};
    const Column left[4] = {{4, 6, 1}, {5, 5, 3}, {6, 4, 5}, {7, 3, 7}};
    for (const Column &k : c.direction == 1 ? left : right)
      e.line_with_end({l + k.dx, t + k.dy}, {l + k.dx, t + k.dy + k.length}, arrow, arrow);
    if (disabled) {
      if (c.direction == 1)
        e.line_with_end({l + 8, t + 4}, {l + 8, t + 9}, kHighlight, kHighlight);
      else
        e.line_with_end({l + 8, t + 7}, {l + 5, t + 10}, kHighlight, kHighlight);
    }
    EXPECT_TRUE(Matches(item.hDC, e));
    finish(item);
  }
  // A sheet without pages shows no shift button at all.
  dbtest::Rec_<PropertySheetRec>(1, sheet_)->firstPage = 0;
  const Entno shift = dbtest::Add(1, KIND_PROPERTYPAGESHIFT, sheet_);
  HWND w = control(UIP_WI_PSHIFT, shift, {0, 0, 20, 20});
  DRAWITEMSTRUCT item = item_of(w, ODA_DRAWENTIRE, 0, {0, 0, 16, 16});
  UIP_win32_DrawItem(&item);
  EXPECT_TRUE(Matches(item.hDC, Expected(20, 20, kCanvas)));
  finish(item);
}

class ToolbarFaceTest : public LookTest {};

// A flat toolbar button (style 0) grows by one pixel, has no outline and is
// filled darker (the shadow of its background) while pressed; a framed one
// is outlined in black (inset by one in the old look), framed with its
// style swapped while pressed, and ringed in black in the old look.
TEST_P(ToolbarFaceTest, FlatAndFramedFacesUpAndPressed) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
  HWND w = make(UIP_WI_TOOLBAR, top, {0, 0, 60, 40});
  WinInfo *info = UIP_win32_win_info(w);
  info->bgColor = kBack;
  info->fgColor = kFore;
  const RECT face{10, 10, 40, 30};
  struct Case {
    uint32_t frameStyle;
    int32_t pressed;
    uint32_t drawn;
  } cases[] = {{0, 0, 0}, {0, 1, 0}, {9, 0, 9}, {9, 1, 11}, {12, 1, 14}, {15, 1, 13}, {3, 1, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.frameStyle << " pressed " << c.pressed);
    paint_canvas(w, kCanvas);
    HDC dc = GetDC(w);
    EXPECT_EQ(UIP_win32_DrawButtonFace(w, dc, "", nullptr, 0, &face, kBack, kFore, 0, c.frameStyle, 1, c.pressed),
              0);
    EXPECT_EQ(info->bgColor, kBack);  // the darker fill borrowed it only for the call
    Expected e(60, 40, kCanvas);
    if (c.frameStyle == 0) {
      e.fill({9, 9, 40, 30}, c.pressed != 0 ? kShadow : kBack);
    } else {
      const RECT copy = new_shell() ? face : RECT{11, 11, 39, 29};
      e.rectangle(copy, 1, kBlack, kBack);
      frame_model(e, c.drawn, new_shell(), copy, kFore);
      if (!new_shell()) e.ring(face, kBlack);
    }
    EXPECT_TRUE(Matches(dc, e));
    ReleaseDC(w, dc);
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, ToolbarFaceTest, ::testing::ValuesIn(kLooks));

// The flat look on for the length of a test.
class FlatLook {
 public:
  FlatLook() {
    prefs_.row[LOOK_ROW_MFCLOOK].rev = 5;
    previous_ = SetLookPreferencesForTest(&prefs_);
  }
  ~FlatLook() { SetLookPreferencesForTest(previous_); }
  FlatLook(const FlatLook &) = delete;
  FlatLook &operator=(const FlatLook &) = delete;

 private:
  LookPreferences prefs_{};
  LookPreferences *previous_;
};

// A menu item drawn on a memory bitmap: the text 22 pixels right of the
// item's left edge, centred vertically, on the menu colour (the highlight
// colours when selected); a check item's mark in the 12-pixel box 5 pixels
// in; a disabled item's text embossed without a fill.
TEST_F(OwnerDrawTest, MenuItemsAreDrawnFromTwentyTwoPixelsInUnderTheFlatLook) {
  HWND w = make(UIP_WI_WINDOW);
  StringRecord label{};
  label.text = const_cast<char *>("Item");
  MenuItemRec item{};
  item.label = &label;
  const RECT rc{0, 0, 120, 20};
  auto draw = [&](UINT state, HDC dc) {
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_MENU;
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = state;
    d.hDC = dc;
    d.rcItem = rc;
    d.itemData = reinterpret_cast<ULONG_PTR>(&item);
    return UIP_win32_DrawItem(&d);
  };
  {
    MemorySurface off(130, 30, kCanvas);
    EXPECT_EQ(draw(0, off.dc()), 0);  // the flat look is off: left to the system
    EXPECT_TRUE(Matches(off.dc(), Expected(130, 30, kCanvas)));
  }
  FlatLook flat;
  // An icon that no image source holds leaves its box to be drawn empty.
  char missing[] = "NoSuchIcon";
  struct Case {
    uint16_t style;  // row of the menu-item style table: 0 plain, 1 radio, 2 check
    UINT state;
    char *icon;
  } cases[] = {{0, 0, nullptr},           {0, ODS_SELECTED, nullptr}, {2, ODS_CHECKED, nullptr},
               {1, ODS_DISABLED, nullptr}, {0, ODS_DISABLED, nullptr}, {0, 0, missing},
               {0, ODS_SELECTED, missing}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " state " << c.state << " icon " << (c.icon != nullptr));
    item.checkMarkKind = c.style;
    item.icon = c.icon;
    MemorySurface got(130, 30, kCanvas);
    const COLORREF textBefore = GetTextColor(got.dc());
    const int32_t sizeBefore = UIP_win32_SetIconSize(24);
    EXPECT_EQ(draw(c.state, got.dc()), 1);
    EXPECT_EQ(UIP_win32_SetIconSize(sizeBefore), 24);  // the 16-pixel mode was only borrowed
    EXPECT_EQ(GetTextColor(got.dc()), textBefore);
    MemorySurface ref(130, 30, kCanvas);
    const bool selected = (c.state & ODS_SELECTED) != 0;
    const int textLeft = c.style != 0 || c.icon != nullptr ? 22 : 0;
    if (c.style != 0) {
      RECT mark{5, 5, 17, 17};
      DrawFrameControl(ref.dc(), &mark, DFC_BUTTON,
                       (c.style == 2 ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO) |
                           ((c.state & ODS_CHECKED) != 0 ? DFCS_CHECKED : 0) |
                           ((c.state & ODS_DISABLED) != 0 ? DFCS_INACTIVE : 0));
    } else if (c.icon != nullptr) {
      RECT mark{0, 0, 22, 22};
      if (selected) {
        DrawFrameControl(ref.dc(), &mark, DFC_BUTTON, DFCS_BUTTONPUSH);
      } else {
        RECT grown{-1, -1, 23, 23};
        FillRect(ref.dc(), &grown, GetSysColorBrush(COLOR_MENU));
      }
    }
    if ((c.state & ODS_DISABLED) != 0) {
      DrawStateA(ref.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>("Item"), 4, 22, 3, 120 - textLeft, 20,
                 DST_TEXT | DSS_DISABLED);
    } else {
      RECT fill{textLeft, 0, 120, 21};
      FillRect(ref.dc(), &fill, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
      if (selected) {
        SetTextColor(ref.dc(), GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(ref.dc(), GetSysColor(COLOR_HIGHLIGHT));
      }
      RECT text{22, 0, 120, 20};
      DrawTextA(ref.dc(), "Item", -1, &text, DT_SINGLELINE | DT_VCENTER);
    }
    EXPECT_TRUE(Matches(got.dc(), read_back(ref.dc(), 130, 30)));
  }
  // No record, or no label text: handled, nothing drawn.
  MemorySurface none(130, 30, kCanvas);
  DRAWITEMSTRUCT d{};
  d.CtlType = ODT_MENU;
  d.hDC = none.dc();
  d.rcItem = rc;
  EXPECT_EQ(UIP_win32_MenuItemOwnerDraw(w, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d)), 1);
  label.text = const_cast<char *>("");
  d.itemData = reinterpret_cast<ULONG_PTR>(&item);
  EXPECT_EQ(UIP_win32_MenuItemOwnerDraw(w, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d)), 1);
  EXPECT_TRUE(Matches(none.dc(), Expected(130, 30, kCanvas)));
}

// Handles without record, missing records and pointers, requests that are
// not for these painters, and long texts.
TEST_F(OwnerDrawTest, BadInputPaintsNothingAndLongTextsStayInBounds) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
  HWND bare = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 40, 20, top, nullptr,
                              nullptr, nullptr);
  HWND inner = button(top, "", {50, 0, 90, 20}, BS_OWNERDRAW);
  UIP_win32_win_info(inner)->inner = bare;
  EXPECT_EQ(UIP_win32_DrawItem(nullptr), 0);
  UIP_win32_DrawPTab(nullptr);
  UIP_win32_DrawPShift(nullptr);
  UIP_win32_DrawButtonPressed(nullptr, 1);
  for (HWND w : {bare, inner}) {  // no record; a record whose control is painted by its inner child
    paint_canvas(w, kCanvas);
    DRAWITEMSTRUCT item = item_of(w, ODA_DRAWENTIRE, ODS_FOCUS, {0, 0, 40, 20});
    UIP_win32_DrawItem(&item);
    UIP_win32_DrawButtonPressed(w, 1);
    EXPECT_TRUE(Matches(item.hDC, Expected(40, 20, kCanvas)));
    finish(item);
  }
  HDC dc = GetDC(bare);
  RECT face{0, 0, 40, 20};
  EXPECT_EQ(UIP_win32_DrawButtonFace(bare, dc, "x", nullptr, 0, &face, kBack, kFore, 0, 9, 1, 1), -1);
  EXPECT_TRUE(Matches(dc, Expected(40, 20, kCanvas)));
  ReleaseDC(bare, dc);
  EXPECT_EQ(UIP_win32_DrawButtonFace(inner, nullptr, "", nullptr, 0, nullptr, kBack, kFore, 0, 0, 1, 0), -1);

  FlatLook flat;
  MEASUREITEMSTRUCT m{};
  m.CtlType = ODT_BUTTON;
  EXPECT_EQ(UIP_win32_MenuItemOwnerDraw(top, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)), 0);
  EXPECT_EQ(UIP_win32_MenuItemOwnerDraw(top, WM_MEASUREITEM, 0, 0), 0);
  EXPECT_EQ(UIP_win32_MenuItemOwnerDraw(top, WM_PAINT, 0, reinterpret_cast<LPARAM>(&m)), 0);
  // A label far longer than any buffer is measured as far as it is kept.
  const std::string longText(5000, 'W');
  StringRecord label{}, accel{};
  label.text = const_cast<char *>(longText.c_str());
  accel.text = const_cast<char *>("Ctrl+W");
  MenuItemRec item{};
  item.label = &label;
  item.accelLabel = &accel;
  m.CtlType = ODT_MENU;
  m.itemData = reinterpret_cast<ULONG_PTR>(&item);
  EXPECT_EQ(UIP_win32_MenuItemOwnerDraw(top, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)), 1);
  EXPECT_GT(m.itemWidth, 22u);
  MemorySurface surface(130, 30, kCanvas);
  DRAWITEMSTRUCT d{};
  d.CtlType = ODT_MENU;
  d.hDC = surface.dc();
  d.rcItem = RECT{0, 0, 120, 20};
  d.itemData = m.itemData;
  EXPECT_EQ(UIP_win32_MenuItemOwnerDraw(top, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d)), 1);
  char small[8];
  EXPECT_STREQ(UIP_win32_MenuItemText(&item, small, sizeof small), "WWWWWWW");
}

}  // namespace
