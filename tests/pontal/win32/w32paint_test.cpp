// Painting primitives and owner-drawn controls, read back as pixels from
// headless window surfaces and memory bitmaps.
#include "pontal/win32/w32paint.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "pontal/db/statedb.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/lookpref.h"
#include "pontal/win32/w32odraw.h"
#include "tests/pontal/win32/painttest.h"
#include "tests/pontal/win32/w32test.h"

namespace {

using namespace painttest;

class PaintTest : public w32test::W32Test {};

const Look kLooks[] = {{"95", UIP_OS_WIN95, true}, {"nt351", UIP_OS_NT3, false}};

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

// An edit's frame is shaded from its parent's background, not from the
// colour given.
TEST_F(PaintTest, AnEditsFrameTakesItsShadesFromItsParent) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
  UIP_win32_win_info(top)->bgColor = kBack;
  for (uint32_t kind : {UIP_WI_TEDIT, UIP_WI_RICHEDIT, UIP_WI_INPLACE_EDIT, UIP_WI_TAREA}) {
    SCOPED_TRACE(testing::Message() << std::hex << kind);
    HWND edit = make(kind, top, {0, 0, 40, 30});
    paint_canvas(edit, kCanvas);
    RECT r{0, 0, 40, 30};
    UIP_win32_DrawFrame(edit, nullptr, 0, &r, RGB(30, 60, 90), kFore, 8);
    Expected e(40, 30, kCanvas);
    if (kind == UIP_WI_TAREA) {
      e.run({{0, 29}, {0, 0}, {39, 0}}, RGB(40, 80, 120));
      e.run({{39, 0}, {39, 29}, {0, 29}}, RGB(20, 40, 60));
    } else {
      frame_model(e, 8, true, r, kFore);
    }
    HDC dc = GetDC(edit);
    EXPECT_TRUE(Matches(dc, e));
    ReleaseDC(edit, dc);
    DestroyWindow(edit);
  }
}

class FrameTest : public LookTest {};

// The dashed and dotted styles are checked by where they paint: only on the
// band of their pen, in the fore colour and one gap colour; the one-pixel
// ones show gaps, and a dash runs longer than a dot.
TEST_P(FrameTest, EveryFrameStyleOnOneRectangle) {
  HWND w = make(UIP_WI_TAREA, nullptr, {0, 0, 60, 50});
  const RECT box{5, 6, 45, 36};
  int longestRun[8] = {};
  for (uint32_t style = 0; style <= 16; ++style) {
    SCOPED_TRACE(style);
    paint_canvas(w, kCanvas);
    RECT r = box;
    UIP_win32_DrawFrame(w, nullptr, 0, &r, kBack, kFore, style);
    EXPECT_EQ(r.left, box.left);
    EXPECT_EQ(r.bottom, box.bottom);
    HDC dc = GetDC(w);
    if (style < 4 || style > 7) {
      Expected e(60, 50, kCanvas);
      frame_model(e, style, new_shell(), box, kFore);
      EXPECT_TRUE(Matches(dc, e));
    } else {
      const int width = style == 5 || style == 7 ? 2 : 1;
      Expected band(60, 50, kCanvas);
      band.thick_run({{5, 6}, {44, 6}, {44, 35}, {5, 35}, {5, 6}}, width, kFore);
      std::set<COLORREF> gaps;
      int run = 0;
      bool anyFore = false;
      for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) {
          const COLORREF c = GetPixel(dc, x, y);
          if (band.at(x, y) == kCanvas) {
            EXPECT_EQ(c, kCanvas) << x << "," << y;
          } else if (c == kFore) {
            anyFore = true;
          } else {
            gaps.insert(c);
          }
        }
      for (int x = 5; x <= 44; ++x) {
        run = GetPixel(dc, x, 6) == kFore ? run + 1 : 0;
        longestRun[style] = std::max(longestRun[style], run);
      }
      EXPECT_TRUE(anyFore);
      EXPECT_LE(gaps.size(), 1u);
      if (width == 1) {
        EXPECT_EQ(gaps.size(), 1u);
      }
    }
    ReleaseDC(w, dc);
  }
  EXPECT_GT(longestRun[4], longestRun[6]);
}

INSTANTIATE_TEST_SUITE_P(Looks, FrameTest, ::testing::ValuesIn(kLooks));

// A frame's label over its top edge: not for style 0; for a panel with a
// title the top line moves down by half the title font's height, and the
// title is drawn opaquely on the parent's colour from one mean character
// width inside the left edge, as high as the label in the DC's own font.
TEST_F(PaintTest, AFrameLabelStraddlesThePanelsTopLineAndStyleSixteenDrawsOnlyTheLabel) {
  constexpr COLORREF kParent = RGB(10, 200, 10);
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 300, 200});
  UIP_win32_win_info(top)->bgColor = kParent;
  HWND panel = make(UIP_WI_PANEL, top, {0, 0, 160, 80}, 0, "Group");
  HFONT font = CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  UIP_win32_win_info(panel)->font = font;
  HDC probe = GetDC(panel);
  SIZE own{};
  GetTextExtentPoint32A(probe, "Group", 5, &own);  // the DC's own font, not the panel's
  ReleaseDC(panel, probe);
  const int mean = own.cx / 5;
  for (uint32_t style : {0u, 1u, 16u}) {
    SCOPED_TRACE(style);
    paint_canvas(panel, kCanvas);
    RECT r{0, 0, 160, 80};
    UIP_win32_DrawFrame(panel, "Group", 0, &r, kBack, kFore, style);
    Expected e(160, 80, kCanvas);
    if (style == 0) {
      EXPECT_EQ(r.left, 0);
      EXPECT_EQ(r.bottom, 80);
    } else {
      EXPECT_EQ(r.left, mean);
      EXPECT_EQ(r.right, 160 - mean);
      EXPECT_EQ(r.top, 0);
      EXPECT_EQ(r.bottom, own.cy);
      frame_model(e, style, true, RECT{0, 8, 160, 80}, kFore);
      MemorySurface label(160, 80, kCanvas);
      SelectObject(label.dc(), font);
      SetBkColor(label.dc(), kParent);
      SetBkMode(label.dc(), OPAQUE);
      SetTextColor(label.dc(), kFore);
      RECT lr{mean, 0, 160 - mean, own.cy};
      DrawTextA(label.dc(), "Group", -1, &lr, DT_SINGLELINE | DT_NOPREFIX);
      e.overlay(read_back(label.dc(), 160, 80), kCanvas);
    }
    HDC dc = GetDC(panel);
    EXPECT_TRUE(Matches(dc, e));
    if (style == 1) {
      EXPECT_EQ(GetPixel(dc, 159, 8), kFore);  // the top line, 8 below the top
      EXPECT_EQ(GetPixel(dc, 159, 7), kCanvas);
      EXPECT_EQ(GetPixel(dc, mean, 2), kParent);  // the title's opaque cell
      EXPECT_NE(GetPixel(dc, mean - 1, 2), kParent);
    }
    ReleaseDC(panel, dc);
  }
}

HFONT label_font() { return CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"); }

// A square icon of one opaque colour.
HICON solid_icon(COLORREF colour, int size = 32) {
  HDC screen = GetDC(nullptr);
  HBITMAP bits = CreateCompatibleBitmap(screen, size, size);
  ReleaseDC(nullptr, screen);
  MemorySurface paint(1, 1, 0);
  HGDIOBJ old = SelectObject(paint.dc(), bits);
  RECT all{0, 0, size, size};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(paint.dc(), &all, brush);
  DeleteObject(brush);
  SelectObject(paint.dc(), old);
  const std::vector<uint8_t> zeros(static_cast<size_t>(size) * ((size + 15) / 16) * 2, 0);
  HBITMAP mask = CreateBitmap(size, size, 1, 1, zeros.data());
  ICONINFO ii{TRUE, 0, 0, mask, bits};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(mask);
  DeleteObject(bits);
  return icon;
}

TEST_F(PaintTest, ALabelWithALineFeedIsTwoLinesAsWideAsTheWiderOne) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
  HWND area = make(UIP_WI_TAREA, top, {0, 0, 120, 60});
  HFONT font = label_font();
  UIP_win32_win_info(area)->font = font;
  const char *text = "i\nWW";
  HDC dc = GetDC(area);
  SelectObject(dc, font);
  SIZE whole{}, first{}, second{};
  GetTextExtentPoint32A(dc, text, 4, &whole);
  GetTextExtentPoint32A(dc, "i", 1, &first);
  GetTextExtentPoint32A(dc, "WW", 2, &second);
  ASSERT_GT(second.cx, first.cx);
  const int width = second.cx, height = 2 * whole.cy;
  const RECT box{10, 4, 110, 56};
  struct Case {
    UINT flags;
    RECT expected;
  } cases[] = {
      {DT_CENTER | DT_VCENTER, {(120 - width) / 2, (60 - height) / 2, (120 - width) / 2 + width, (60 - height) / 2 + height}},
      {DT_RIGHT | DT_BOTTOM, {110 - width, 56 - height, 110, 56}},
      {DT_LEFT | DT_TOP, {10, 4, 10 + width, 4 + height}},
  };
  for (const Case &c : cases) {
    RECT out{};
    UIP_win32_CalcLabelRect(area, dc, text, c.flags, &box, &out);
    EXPECT_EQ(out.left, c.expected.left) << c.flags;
    EXPECT_EQ(out.top, c.expected.top) << c.flags;
    EXPECT_EQ(out.right, c.expected.right) << c.flags;
    EXPECT_EQ(out.bottom, c.expected.bottom) << c.flags;
  }
  RECT single{};
  UIP_win32_CalcLabelRect(area, dc, "WW", 0, &box, &single);
  EXPECT_EQ(single.right - single.left, second.cx);
  EXPECT_EQ(single.bottom - single.top, whole.cy);

  // Drawn centred: the block of two lines is centred, each line in it.
  paint_canvas(area, kCanvas);
  RECT r = box;
  UIP_win32_DrawLabel(area, dc, text, nullptr, &r, kFore, kBack, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                      TRANSPARENT, UIP_LABEL_ENABLED);
  MemorySurface ref(120, 60, kCanvas);
  SelectObject(ref.dc(), font);
  SetTextColor(ref.dc(), kFore);
  SetBkMode(ref.dc(), TRANSPARENT);
  const int blockTop = (4 + 56) / 2 - height / 2;
  RECT block{10, blockTop, 110, blockTop + height};
  DrawTextA(ref.dc(), text, -1, &block, DT_CENTER | DT_VCENTER);
  EXPECT_TRUE(Matches(dc, read_back(ref.dc(), 120, 60)));
  int rowsWithText[2] = {0, 0};
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x)
      if (GetPixel(dc, x, y) == kFore) {
        ASSERT_GE(y, blockTop);
        ASSERT_LT(y, blockTop + height);
        ++rowsWithText[(y - blockTop) / whole.cy];
      }
  EXPECT_GT(rowsWithText[0], 0);
  EXPECT_GT(rowsWithText[1], 0);
  ReleaseDC(area, dc);
}

// "&S" shows an underlined S in the three text-button kinds and a literal
// ampersand in any other window with a record, unless the label is drawn
// always enabled; a window without record keeps mnemonic processing.
TEST_F(PaintTest, AnAmpersandIsAMnemonicInAButtonAndLiteralInATextArea) {
  struct Case {
    uint32_t kind;  // 0: a window without record
    int32_t enableMode;
    bool mnemonic;
  } cases[] = {
      {UIP_WI_TBUT, UIP_LABEL_FOLLOW_WINDOW, true}, {UIP_WI_CHECKBOX, UIP_LABEL_DISABLED, true},
      {UIP_WI_RADIO, UIP_LABEL_FOLLOW_WINDOW, true}, {UIP_WI_TAREA, UIP_LABEL_FOLLOW_WINDOW, false},
      {UIP_WI_PANEL, UIP_LABEL_DISABLED, false},     {UIP_WI_TAREA, UIP_LABEL_ENABLED, true},
      {0, UIP_LABEL_FOLLOW_WINDOW, true},
  };
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
  HFONT font = label_font();
  const RECT box{0, 0, 80, 30};
  auto reference = [&](bool mnemonic, COLORREF colour) {
    MemorySurface ref(80, 30, kCanvas);
    SelectObject(ref.dc(), font);
    SetTextColor(ref.dc(), colour);
    SetBkMode(ref.dc(), TRANSPARENT);
    RECT r = box;
    DrawTextA(ref.dc(), "&S", -1, &r, DT_SINGLELINE | DT_VCENTER | (mnemonic ? 0 : DT_NOPREFIX));
    return read_back(ref.dc(), 80, 30);
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.kind << " mode " << c.enableMode);
    HWND w;
    if (c.kind != 0) {
      w = make(c.kind, top, {0, 0, 80, 30});
    } else {
      w = CreateWindowExA(0, "W32Test", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 30, top, nullptr, nullptr, nullptr);
    }
    paint_canvas(w, kCanvas);
    HDC dc = GetDC(w);
    SelectObject(dc, font);  // the record has no font of its own
    RECT r = box;
    UIP_win32_DrawLabel(w, dc, "&S", nullptr, &r, kFore, kBack, DT_VCENTER, TRANSPARENT, c.enableMode);
    const COLORREF colour = c.enableMode == UIP_LABEL_DISABLED ? GetSysColor(COLOR_GRAYTEXT) : kFore;
    EXPECT_TRUE(Matches(dc, reference(c.mnemonic, colour)));
    EXPECT_FALSE(Matches(dc, reference(!c.mnemonic, colour)));
    ReleaseDC(w, dc);
    DestroyWindow(w);
  }
}

class LabelLookTest : public LookTest {};

// Blanks only draw no text, not even an opaque background; the image is
// drawn centred in both directions.
TEST_P(LabelLookTest, ALabelOfBlanksDrawsOnlyItsImageCentred) {
  constexpr COLORREF kIcon = RGB(0, 128, 0);
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
  UIP_win32_win_info(top)->bgColor = RGB(250, 250, 0);
  HWND area = make(UIP_WI_TAREA, top, {0, 0, 100, 60});
  HICON icon = solid_icon(kIcon);
  paint_canvas(area, kCanvas);
  HDC dc = GetDC(area);
  RECT r{0, 0, 100, 60};
  UIP_win32_DrawLabel(area, dc, "   ", icon, &r, kFore, kBack, DT_CENTER | DT_VCENTER, OPAQUE, UIP_LABEL_ENABLED);
  Expected e(100, 60, kCanvas);
  e.fill(RECT{50 - 16, 30 - 16, 50 + 16, 30 + 16}, kIcon);
  EXPECT_TRUE(Matches(dc, e));
  ReleaseDC(area, dc);
  DestroyIcon(icon);
}

// The disabled look: grey text, and an embossed icon in the new-shell look
// or a grey-string one in the old; enableMode 2 forces it on an enabled
// window, 1 follows the window, 0 never shows it.
TEST_P(LabelLookTest, TheDisabledLookGreysTheTextAndTheImage) {
  constexpr COLORREF kIcon = RGB(0, 128, 0);
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 200, 100});
  HWND area = make(UIP_WI_TAREA, top, {0, 0, 100, 60});
  HFONT font = label_font();
  UIP_win32_win_info(area)->font = font;
  HICON icon = solid_icon(kIcon);
  LOGBRUSH dark{};
  GetObjectA(GetStockObject(DKGRAY_BRUSH), sizeof dark, &dark);
  const std::set<COLORREF> disabledIcon =
      new_shell() ? std::set<COLORREF>{kCanvas, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW)}
                  : std::set<COLORREF>{kCanvas, dark.lbColor};
  struct Case {
    int32_t enableMode;
    bool windowEnabled;
    bool disabledLook;
  } cases[] = {{UIP_LABEL_DISABLED, true, true},
               {UIP_LABEL_FOLLOW_WINDOW, false, true},
               {UIP_LABEL_FOLLOW_WINDOW, true, false},
               {UIP_LABEL_ENABLED, false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.enableMode << " enabled " << c.windowEnabled);
    EnableWindow(area, c.windowEnabled ? TRUE : FALSE);
    // The text alone.
    paint_canvas(area, kCanvas);
    HDC dc = GetDC(area);
    RECT r{0, 0, 100, 60};
    UIP_win32_DrawLabel(area, dc, "Ab", nullptr, &r, kFore, kBack, DT_CENTER | DT_VCENTER, TRANSPARENT,
                        c.enableMode);
    MemorySurface ref(100, 60, kCanvas);
    SelectObject(ref.dc(), font);
    SetTextColor(ref.dc(), c.disabledLook ? GetSysColor(COLOR_GRAYTEXT) : kFore);
    SetBkMode(ref.dc(), TRANSPARENT);
    RECT rr{0, 0, 100, 60};
    DrawTextA(ref.dc(), "Ab", -1, &rr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_TRUE(Matches(dc, read_back(ref.dc(), 100, 60)));
    // The image alone.
    paint_canvas(area, kCanvas);
    r = RECT{0, 0, 100, 60};
    UIP_win32_DrawLabel(area, dc, "", icon, &r, kFore, kBack, 0, TRANSPARENT, c.enableMode);
    std::set<COLORREF> seen;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) {
        const COLORREF px = GetPixel(dc, x, y);
        const bool inIcon = x >= 34 && x < 67 && y >= 14 && y < 47;  // one more for the emboss
        if (!inIcon) EXPECT_EQ(px, kCanvas) << x << "," << y;
        else seen.insert(px);
      }
    if (c.disabledLook) {
      EXPECT_EQ(seen.count(kIcon), 0u);
      EXPECT_GT(seen.size(), 1u);
      for (COLORREF px : seen) EXPECT_EQ(disabledIcon.count(px), 1u) << std::hex << px;
    } else {
      EXPECT_EQ(GetPixel(dc, 34, 14), kIcon);
      EXPECT_EQ(GetPixel(dc, 65, 45), kIcon);
      EXPECT_EQ(GetPixel(dc, 66, 46), kCanvas);
    }
    ReleaseDC(area, dc);
  }
  DestroyIcon(icon);
}

INSTANTIATE_TEST_SUITE_P(Looks, LabelLookTest, ::testing::ValuesIn(kLooks));

// Missing pointers and texts change nothing; a window text longer than the
// local buffer is read and drawn whole (its right-aligned end shows), and a
// panel title longer than the title buffer still gives the offset.
TEST_F(PaintTest, BadInputChangesNothingAndLongTextsAreReadWhole) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 300, 200});
  HWND area = make(UIP_WI_TAREA, top, {0, 0, 120, 40});
  HDC dc = GetDC(area);
  const RECT box{0, 0, 120, 40};
  RECT out{1, 2, 3, 4};
  UIP_win32_CalcLabelRect(area, dc, "x", 0, nullptr, &out);
  UIP_win32_CalcLabelRect(area, dc, "x", 0, &box, nullptr);
  UIP_win32_CalcLabelRect(area, dc, nullptr, 0, &box, &out);  // the window text is empty
  UIP_win32_CalcLabelRect(area, dc, "", 0, &box, &out);
  EXPECT_EQ(out.left, 1);
  EXPECT_EQ(out.bottom, 4);
  UIP_win32_PlaceIconAndLabel(area, 10, 10, nullptr, nullptr, &out);
  UIP_win32_PlaceIconAndLabel(area, 10, 10, &box, nullptr, nullptr);
  EXPECT_EQ(out.top, 2);
  paint_canvas(area, kCanvas);
  UIP_win32_DrawLabel(area, dc, "x", nullptr, nullptr, kFore, kBack, 0, OPAQUE, UIP_LABEL_ENABLED);
  UIP_win32_DrawFrame(area, "x", 0, nullptr, kBack, kFore, 1);
  EXPECT_TRUE(Matches(dc, Expected(120, 40, kCanvas)));

  std::string text(5000, 'm');
  text += "XYZ";
  SetWindowTextA(area, text.c_str());
  RECT r = box;
  UIP_win32_DrawLabel(area, dc, nullptr, nullptr, &r, kFore, kBack, DT_RIGHT | DT_VCENTER, TRANSPARENT,
                      UIP_LABEL_ENABLED);
  MemorySurface ref(120, 40, kCanvas);
  SelectObject(ref.dc(), GetCurrentObject(dc, OBJ_FONT));
  SetTextColor(ref.dc(), kFore);
  SetBkMode(ref.dc(), TRANSPARENT);
  RECT rr = box;
  DrawTextA(ref.dc(), text.c_str(), -1, &rr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  EXPECT_TRUE(Matches(dc, read_back(ref.dc(), 120, 40)));
  ReleaseDC(area, dc);

  HWND panel = make(UIP_WI_PANEL, top, {0, 0, 100, 50}, 0, std::string(1000, 'T').c_str());
  UIP_win32_win_info(panel)->font = CreateFontA(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  EXPECT_EQ(UIP_win32_GetPanelTitleOffset(panel), 10);
  HWND plain = CreateWindowExA(0, "W32Test", "Title", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(UIP_win32_GetPanelTitleOffset(plain), 0);
}

TEST_F(PaintTest, IconWidthsOfIconsBitmapsAndNothing) {
  EXPECT_EQ(UIP_win32_GetIconWidth(nullptr), 32);
  for (int size : {16, 32, 48}) {
    HICON icon = solid_icon(RGB(1, 2, 3), size);
    EXPECT_EQ(UIP_win32_GetIconWidth(icon), size);
    DestroyIcon(icon);
  }
  const std::vector<uint8_t> bits(16 * 2, 0);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, bits.data());
  ICONINFO mono{TRUE, 0, 0, mask, nullptr};  // no colour bitmap
  HICON monoIcon = CreateIconIndirect(&mono);
  EXPECT_EQ(UIP_win32_GetIconWidth(monoIcon), 32);
  DestroyIcon(monoIcon);
  EXPECT_EQ(UIP_win32_GetIconWidth(reinterpret_cast<HICON>(mask)), 0);  // a bitmap is no icon
  DeleteObject(mask);
}

}  // namespace
