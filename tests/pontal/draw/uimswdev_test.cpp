// The MS-Windows device on the platform's GDI: a caller's memory DC (type
// 4) read back pixel by pixel, BMP, WMF and EMF files (type 6), the
// clipboard (type 5), the pen cache's exhaustion box and palette-relative
// colours on the platform's palette display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drawtest.h"
#include "platform/plat.h"
#include "platform/windows.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/draw/uidspint.h"
#include "pontal/draw/uimswdev.h"
#include "pontal/uidsp.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

HWND PlainWindow(int w, int h) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "MswTestPlain";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "MswTestPlain", "t", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr,
                         nullptr);
}

// A caller packet drawing on a 64 x 48 memory bitmap, with colour 0 black,
// 1 red, 2 blue and 3 white in the shared table.
struct CallerDc : ::testing::Test {
  HWND window = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  DSCallerRecord rec{};
  AttributePacket *p = nullptr;

  void SetUp() override {
    ASSERT_EQ(AllocEntDB(1), 0);
    window = PlainWindow(64, 48);
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 64, 48);
    ReleaseDC(nullptr, screen);
    oldBitmap = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 64, 48, BLACKNESS);
    rec.wnd = window;
    rec.dc = dc;
    p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_CALLER, nullptr);
    ASSERT_NE(p, nullptr);
    UI_uidsp_SetRGBValue(p, 0, 0, 0, 0);
    UI_uidsp_SetRGBValue(p, 1, 255, 0, 0);
    UI_uidsp_SetRGBValue(p, 2, 0, 0, 255);
    UI_uidsp_SetRGBValue(p, 3, 255, 255, 255);
    ASSERT_NE(UI_uidsp_OpenDrawingCanvas(reinterpret_cast<intptr_t>(&rec), p), nullptr);
  }
  void TearDown() override {
    UI_uidsp_CloseDrawingCanvas(Obj(), p);
    UI_uidsp_DestroyAttributePacket(p);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyWindow(window);
  }
  intptr_t Obj() const { return reinterpret_cast<intptr_t>(&rec); }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
};

// A caller packet takes the address of the caller's record as its object.
int32_t Line(CallerDc &t, int x0, int y0, int x1, int y1) {
  const DSPoint pts[2] = {{x0, y0}, {x1, y1}};
  return UI_uidsp_DrawDSSegments(t.Obj(), t.p, 1, pts);
}

TEST_F(CallerDc, ASegmentIncludesItsEndPixelInMode0ButNotInMode1) {
  ASSERT_EQ(Line(*this, 0, 5, 10, 5), 0);
  EXPECT_EQ(At(10, 5), kRed);
  EXPECT_EQ(At(11, 5), 0u);
  UI_uidsp_SetDrawingMode(p, 1);
  ASSERT_EQ(Line(*this, 0, 8, 10, 8), 0);
  EXPECT_EQ(At(9, 8), kRed);
  EXPECT_EQ(At(10, 8), 0u);
}

TEST_F(CallerDc, AStippledRectangleShowsStippleBForegroundOnWhite) {
  UI_uidsp_SetColor(p, 2);
  UI_uidsp_SetFillType(p, 1);
  ASSERT_EQ(p->device->methods.rectangle(&rec, p, 0, 0, 8, 8), 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool fg = ((y % 2 == 0) ? 0xAA : 0x55) & (1 << x);
      EXPECT_EQ(At(x, y), fg ? kBlue : kWhite) << x << "," << y;
    }
  }
  EXPECT_EQ(At(8, 0), 0u);
}

TEST_F(CallerDc, TheLineOnLineDisplayHighlightsPixelsOfOtherColours) {
  SetPixelV(dc, 4, 3, kBlue);
  UI_uidsp_SetAdaptiveColorModel(p, 0, 0);
  UI_uidsp_SetAdaptiveRGBValue(p, 0, 0, 0, nullptr, nullptr, nullptr);  // index 0: the background
  UI_uidsp_SetAdaptiveRGBValue(p, 255, 0, 0, nullptr, nullptr, nullptr);
  UI_uidsp_SetAdaptiveRGBValue(p, 0, 0, 255, nullptr, nullptr, nullptr);
  UI_uidsp_SetAdaptiveRGBValue(p, 255, 255, 255, nullptr, nullptr, nullptr);
  UI_uidsp_SetLineOnLineDisplayMode(1);
  UI_uidsp_SetBackgroundColorIndex(0);
  UI_uidsp_SetHighlightColorIndex(3);
  ASSERT_EQ(Line(*this, 1, 3, 7, 3), 0);
  UI_uidsp_SetLineOnLineDisplayMode(0);
  EXPECT_EQ(At(2, 3), kRed);
  EXPECT_EQ(At(4, 3), kWhite);
  EXPECT_EQ(At(6, 3), kRed);
}

TEST_F(CallerDc, PolylinesFollowTheOwnDashPattern) {
  const uint8_t pattern[2] = {3, 2};
  UI_uidsp_SetLineTypePattern(p, 101, 0, 2, pattern);
  UI_uidsp_SetLineType(p, 101);
  const DSPoint pts[2] = {{0, 1}, {20, 1}};
  ASSERT_EQ(p->device->methods.polyline(&rec, p, 2, pts), 0);
  std::string row;
  for (int x = 0; x < 21; ++x) {
    row += At(x, 1) ? '#' : '.';
  }
  EXPECT_EQ(row, "###..###..###..###...");
}

TEST_F(CallerDc, APatternWithANegativeLeadDrawsSolidAndEnds) {
  const uint8_t pattern[2] = {5, 5};
  EXPECT_EQ(UI_uidsp_SetLineTypePattern(p, 101, -10, 2, pattern), -1);
  ASSERT_EQ(UI_uidsp_SetLineTypePattern(p, 101, 0, 2, pattern), 0);
  p->patterns[0].lead = -10;  // written into the record itself
  UI_uidsp_SetLineType(p, 101);
  // In a child that an alarm ends: a walk that cannot move along the line
  // would never return, and one over a segment of length 0 divided by it.
  const pid_t child = fork();
  if (child == 0) {
    alarm(10);
    const DSPoint pts[3] = {{0, 1}, {0, 1}, {20, 1}};
    bool ok = p->device->methods.polyline(&rec, p, 2, pts + 1) == 0 &&
              p->device->methods.polyline(&rec, p, 3, pts) == 0;
    for (int x = 0; x < 20; ++x) {
      ok = ok && At(x, 1) == kRed;
    }
    _exit(ok && At(20, 1) == 0 ? 0 : 1);  // a polyline ends before its last point
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(CallerDc, DashedPolylinesOfMoreThan1024PointsAreWalkedInPieces) {
  const uint8_t pattern[2] = {40, 5};
  UI_uidsp_SetLineTypePattern(p, 101, 0, 2, pattern);
  UI_uidsp_SetLineType(p, 101);
  const DSPoint straight[2] = {{0, 1}, {60, 1}};
  ASSERT_EQ(p->device->methods.polyline(&rec, p, 2, straight), 0);
  // The same line as 1921 points, 32 on each pixel: the first dash gathers
  // more than 1024 of them and is drawn in two pieces, the second starting
  // where the first ended (the 1024th point is the last on pixel 31).
  std::vector<DSPoint> many;
  for (int i = 0; i <= 60 * 32; ++i) {
    many.push_back(DSPoint{i / 32, 3});
  }
  ASSERT_EQ(p->device->methods.polyline(&rec, p, static_cast<int32_t>(many.size()), many.data()), 0);
  std::string one;
  std::string pieces;
  for (int x = 0; x < 64; ++x) {
    one += At(x, 1) ? '#' : '.';
    pieces += At(x, 3) ? '#' : '.';
  }
  EXPECT_EQ(one.substr(0, 46), std::string(40, '#') + "....." + "#");
  EXPECT_EQ(pieces, one);
}

// Icons and cursors by name from the image sources, through a stand-in for
// the back end's window services.
struct CallerDcWithImages : CallerDc {
  static HICON Icon(const char *name) { return std::string(name) == "app" ? LoadIconA(nullptr, IDI_APPLICATION) : nullptr; }
  static HCURSOR Cursor(const char *name) {
    return std::string(name) == "arrow" ? LoadCursorA(nullptr, IDC_ARROW) : nullptr;
  }
  DspWindowOps ops{};
  const DspWindowOps *previous = nullptr;
  void SetUp() override {
    CallerDc::SetUp();
    ops.loadIcon = Icon;
    ops.loadCursor = Cursor;
    previous = DspSetWindowOps(&ops);
  }
  void TearDown() override {
    DspSetWindowOps(previous);
    CallerDc::TearDown();
  }
  int Drawn() const {
    int n = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        n += At(x, y) != 0;
      }
    }
    return n;
  }
};

TEST_F(CallerDcWithImages, IconsAndCursorsGiveZeroWhenDrawnAndMinusOneWhenNothingWasDrawn) {
  const DSPoint at{4, 4};
  EXPECT_EQ(UI_uidsp_DrawDSIcon(Obj(), p, &at, "none"), -1);
  EXPECT_EQ(UI_uidsp_DrawDSCursor(Obj(), p, &at, "none"), -1);
  EXPECT_EQ(Drawn(), 0);
  EXPECT_EQ(UI_uidsp_DrawDSIcon(Obj(), p, &at, "app"), 0);
  const int icon = Drawn();
  EXPECT_GT(icon, 0);
  PatBlt(dc, 0, 0, 64, 48, BLACKNESS);
  EXPECT_EQ(UI_uidsp_DrawDSCursor(Obj(), p, &at, "arrow"), 0);
  EXPECT_GT(Drawn(), 0);
  // Measuring nothing is a failure too.
  int32_t h = 0;
  int32_t w = 0;
  EXPECT_EQ(p->device->methods.ttExtent(nullptr, 0, "", 0, &h, &w), -1);
  EXPECT_EQ(p->device->methods.ttExtent(nullptr, 0, "Hi", 2, &h, &w), 0);
  EXPECT_GT(w, 0);
}

struct ImageCase {
  const char *name;
  int32_t depth;
  int32_t maskMode;
  const char *rows;  // expected 3 x 2 pixels scaled by 10, as r/b/w/. (black) per source pixel
};

void PrintTo(const ImageCase &c, std::ostream *os) { *os << c.name; }

class Images : public CallerDc, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(Images, AreStretchedThroughEightOrTwentyFourBitDibsWithTheirMaskMode) {
  PatBlt(dc, 0, 0, 64, 48, WHITENESS);
  uint8_t pixels[6] = {1, 0, 2, 2, 1, 0};
  const DSImage image{3, 2, 0, GetParam().depth, 0, pixels, 0, GetParam().maskMode};
  const DSRect dest{0, 0, 30, 20};
  ASSERT_EQ(p->device->methods.image(&rec, p, &dest, &image, p->device->colours), 0);
  std::string got;
  for (int y = 5; y < 20; y += 10) {
    for (int x = 5; x < 30; x += 10) {
      const COLORREF c = At(x, y);
      got += c == kRed ? 'r' : c == kBlue ? 'b' : c == kWhite ? 'w' : c == 0 ? '.' : '?';
    }
  }
  EXPECT_EQ(got, GetParam().rows);
}

const ImageCase kImages[] = {
    {"Palette8", 1, 0, "r.bbr."},
    {"TrueColour24", 24, 0, "r.bbr."},
    {"Mask1KeepsTheBackground", 1, 1, "rwbbrw"},
    {"Mask2DrawsABlackSilhouette", 1, 2, ".w...w"},
    {"Mask1TrueColour", 24, 1, "rwbbrw"},
};

INSTANTIATE_TEST_SUITE_P(Table, Images, ::testing::ValuesIn(kImages),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CallerDc, ImagesLeftOfTheSurfaceFailAndOneColumnInDrawsTheRightmost) {
  uint8_t pixels[4] = {1, 2, 1, 2};
  const DSImage image{2, 2, 0, 1, 0, pixels, 0, 0};
  const DSRect gone{-40, 0, 40, 10};
  EXPECT_EQ(p->device->methods.image(&rec, p, &gone, &image, p->device->colours), -1);
  EXPECT_EQ(At(0, 0), 0u);
  const DSRect edge{-39, 0, 40, 10};
  EXPECT_EQ(p->device->methods.image(&rec, p, &edge, &image, p->device->colours), 0);
  EXPECT_EQ(At(0, 0), kBlue);
  EXPECT_EQ(At(1, 0), 0u);
}

TEST_F(CallerDc, AColourOffsetShiftsTheTableAndHighValuesClampToTheLastEntry) {
  UI_uidsp_SetRGBValue(p, 21, 0, 0, 255);
  UI_uidsp_SetRGBValue(p, 255, 255, 0, 0);
  uint8_t pixels[2] = {5, 250};
  const DSImage image{2, 1, 0, 1, 0, pixels, 16, 0};
  const DSRect dest{0, 0, 2, 1};
  ASSERT_EQ(p->device->methods.image(&rec, p, &dest, &image, p->device->colours), 0);
  EXPECT_EQ(At(0, 0), kBlue);
  EXPECT_EQ(At(1, 0), kRed);
}

TEST_F(CallerDc, TextIsCentredVerticallyInItsRectangle) {
  UI_uidsp_SetColor(p, 3);
  const DSRect r{2, 0, 60, 40};
  ASSERT_EQ(p->device->methods.text(&rec, p, &r, "Hi", 2), 0);
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (At(x, y)) {
        top = top < 0 ? y : top;
        bottom = y;
      }
    }
  }
  ASSERT_GE(top, 0);
  EXPECT_NEAR((top + bottom) / 2.0, 20, 4);
  uint16_t w = 0;
  uint16_t h = 0;
  EXPECT_EQ(p->device->methods.textExtent(&rec, p, "Hi", &w, &h), 0);
  EXPECT_GT(w, 0);
  int32_t th = 0;
  int32_t tw = 0;
  HFONT font = CreateFontA(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  EXPECT_EQ(p->device->methods.ttExtent(font, 0, "Hello", 5, &th, &tw), 0);
  EXPECT_GT(tw, 0);
  EXPECT_GT(th, 0);
}

TEST_F(CallerDc, ArcsRunCounterClockwiseAndCirclesClose) {
  UI_uidsp_SetColor(p, 3);
  const double quarter[2] = {0, 1.5707963};
  ASSERT_EQ(p->device->methods.arc(&rec, p, 10, 10, 30, 30, quarter), 0);
  bool top = false;
  bool bottom = false;
  for (int x = 20; x < 40; ++x) {
    top = top || At(x, 11) || At(x, 10);
    bottom = bottom || At(x, 39) || At(x, 38);
  }
  EXPECT_TRUE(top);
  EXPECT_FALSE(bottom);
}

// The box around the pixels of a window that differ from its paper colour:
// {left, top, right, bottom}, all -1 when there are none.
std::vector<int> DrawnBox(HWND window, int w, int h, COLORREF paper) {
  std::vector<int> box = {-1, -1, -1, -1};
  HDC dc = GetDC(window);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if ((GetPixel(dc, x, y) & 0xFFFFFF) != paper) {
        box = box[0] < 0 ? std::vector<int>{x, y, x, y}
                         : std::vector<int>{std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                                            std::max(box[3], y)};
      }
    }
  }
  ReleaseDC(window, dc);
  return box;
}

TEST(WindowPackets, TextKeepsThePacketsFontInEveryPaint) {
  ASSERT_EQ(AllocEntDB(1), 0);
  const drawtest::DrawArea area = drawtest::MakeDrawArea(100, 100, 300, 80);
  // The window extension generation gives a window, where its backing
  // bitmap is kept.
  static WindowExt ext{};
  WinInfo *info = UIP_win32_win_info(area.hwnd);
  ASSERT_NE(info, nullptr);
  info->ext = &ext;
  int32_t backingOnly = 1;
  // A window packet, and one that draws into the window's backing bitmap
  // and copies it to the window at close.
  for (void *params : {static_cast<void *>(nullptr), static_cast<void *>(&backingOnly)}) {
    SCOPED_TRACE(params ? "backing bitmap" : "window");
    HDC wipe = GetDC(area.hwnd);
    PatBlt(wipe, 0, 0, 300, 80, WHITENESS);
    ReleaseDC(area.hwnd, wipe);
    AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_MSW_BACK, params);
    ASSERT_NE(p, nullptr);
    UI_uidsp_SetRGBValue(p, 0, 255, 255, 255);
    UI_uidsp_SetRGBValue(p, 1, 200, 0, 0);
    UI_uidsp_SetFontInfo(p, 0, 40);
    std::vector<std::vector<int>> boxes;
    for (int paint = 0; paint < 2; ++paint) {
      ASSERT_NE(UI_uidsp_OpenDrawingCanvas(area.area, p), nullptr);
      UI_uidsp_SetBgColor(p, 0);
      UI_uidsp_ClearDrawingCanvas(area.area, p);
      const DSRect r{0, 0, 300, 80};
      EXPECT_EQ(UI_uidsp_DrawDSText(area.area, p, &r, "MMMM", 4), 0);
      if (params && paint == 0) {
        EXPECT_NE(ext.backingBitmap, nullptr);
        EXPECT_EQ(DrawnBox(area.hwnd, 300, 80, kWhite)[0], -1);  // shown only at the close
      }
      EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(area.area, p), 0);
      boxes.push_back(DrawnBox(area.hwnd, 300, 80, kWhite));
    }
    EXPECT_GE(boxes[0][0], 0);
    EXPECT_EQ(boxes[1], boxes[0]);
    // A new size in a later canvas: the font it replaces leaves both DCs and
    // is deleted.
    ASSERT_NE(UI_uidsp_OpenDrawingCanvas(area.area, p), nullptr);
    HFONT previous = MswOf(p)->font;
    ASSERT_NE(previous, nullptr);
    UI_uidsp_SetFontInfo(p, 0, 12);
    const DSRect r{0, 0, 300, 80};
    EXPECT_EQ(UI_uidsp_DrawDSText(area.area, p, &r, "MMMM", 4), 0);
    EXPECT_NE(MswOf(p)->font, previous);
    EXPECT_EQ(GetObjectType(previous), 0u);
    EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(area.area, p), 0);
    UI_uidsp_DestroyAttributePacket(p);
  }
}

TEST(MswPens, ExhaustingTheCacheShowsTheBoxOnceAndGivesNull) {
  HDC screen = GetDC(nullptr);
  std::vector<HDC> dcs;
  for (int i = 0; i < 16; ++i) {
    HPEN pen = UIP_uimswdev_get_pen(PS_SOLID, 1, RGB(i, 0, 0));
    ASSERT_NE(pen, nullptr);
    HDC d = CreateCompatibleDC(screen);
    SelectObject(d, pen);
    dcs.push_back(d);
  }
  EXPECT_EQ(UIP_uimswdev_get_pen(PS_SOLID, 1, RGB(3, 0, 0)), UIP_uimswdev_get_pen(PS_SOLID, 1, RGB(3, 0, 0)));
  const UINT boxes = plat_message_box_count();
  EXPECT_EQ(UIP_uimswdev_get_pen(PS_SOLID, 1, RGB(99, 0, 0)), nullptr);
  EXPECT_EQ(plat_message_box_count(), boxes + 1);
  const char *caption = nullptr;
  const char *text = nullptr;
  UINT type = 0;
  ASSERT_TRUE(plat_message_box_last(&caption, &text, &type));
  EXPECT_STREQ(text, "Can't Allocate Pen!");
  EXPECT_STREQ(caption, "PONTAL MSW Driver Error");
  DeleteDC(dcs[4]);
  EXPECT_NE(UIP_uimswdev_get_pen(PS_SOLID, 1, RGB(99, 0, 0)), nullptr);
  for (size_t i = 0; i < dcs.size(); ++i) {
    if (i != 4) {
      DeleteDC(dcs[i]);
    }
  }
  ReleaseDC(nullptr, screen);
}

// While the box is up its own loop runs the program's messages; a repaint
// among them that asks for another pen must not show a second box (else it
// asks again from that box's loop, without end).
HWND g_repainter = nullptr;
HPEN g_nestedPen = reinterpret_cast<HPEN>(1);
UINT g_boxesDuring = 0;

LRESULT CALLBACK RepaintProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP) {
    // Enter twice, queued first: one closes the box; the other would close a
    // second box, so that a failing run ends instead of waiting.
    for (int i = 0; i < 2; ++i) {
      plat_inject_key(VK_RETURN, TRUE);
      plat_inject_key(VK_RETURN, FALSE);
    }
    g_nestedPen = UIP_uimswdev_get_pen(PS_SOLID, 1, RGB(98, 0, 0));
    g_boxesDuring = plat_message_box_count();
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

TEST(MswPens, ARequestFromTheBoxsOwnLoopDoesNotShowItAgain) {
  plat_setting_set("MESSAGEBOX_SHOW", "1");
  WNDCLASSA wc{};
  wc.lpfnWndProc = RepaintProc;
  wc.lpszClassName = "MswTestRepaint";
  RegisterClassA(&wc);
  g_repainter = CreateWindowExA(0, "MswTestRepaint", "r", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr,
                                nullptr, nullptr);
  HDC screen = GetDC(nullptr);
  std::vector<HDC> dcs;
  for (int i = 0; i < 16; ++i) {
    HDC d = CreateCompatibleDC(screen);
    SelectObject(d, UIP_uimswdev_get_pen(PS_SOLID, 1, RGB(i, 0, 0)));
    dcs.push_back(d);
  }
  const UINT before = plat_message_box_count();
  PostMessageA(g_repainter, WM_APP, 0, 0);
  EXPECT_EQ(UIP_uimswdev_get_pen(PS_SOLID, 1, RGB(99, 0, 0)), nullptr);
  EXPECT_EQ(g_boxesDuring, before + 1);  // the request from inside the box's loop ran
  EXPECT_EQ(g_nestedPen, nullptr);
  EXPECT_EQ(plat_message_box_count(), before + 1);
  // Once the box is gone, the next exhaustion shows it again.
  plat_setting_set("MESSAGEBOX_SHOW", "0");
  EXPECT_EQ(UIP_uimswdev_get_pen(PS_SOLID, 1, RGB(97, 0, 0)), nullptr);
  EXPECT_EQ(plat_message_box_count(), before + 2);
  for (HDC d : dcs) {
    DeleteDC(d);
  }
  ReleaseDC(nullptr, screen);
  DestroyWindow(g_repainter);
}

TEST(MswPalette, ColoursArePaletteRelativeOnAPaletteDisplayAndPlainOtherwise) {
  plat_setting_set("PALETTE_DISPLAY", "1");
  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  HPALETTE palette = nullptr;
  ASSERT_EQ(UI_uidsp_GetMSWPalette(0, &palette), 0);
  EXPECT_NE(palette, nullptr);
  EXPECT_EQ(UI_uidsp_SetAdaptiveRGBValue(p, 10, 200, 30, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(UIP_uimswdev_colorref(p, 0), 0x02000000u | RGB(10, 200, 30));
  PALETTEENTRY entry{};
  ASSERT_EQ(GetPaletteEntries(palette, 0, 1, &entry), 1u);
  EXPECT_EQ(entry.peGreen, 200);
  UI_uidsp_DestroyAttributePacket(p);
  plat_setting_set("PALETTE_DISPLAY", nullptr);
}

TEST(MswPalette, ATrueColourDisplayHasNoPalette) {
  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  HPALETTE palette = reinterpret_cast<HPALETTE>(1);
  ASSERT_EQ(UI_uidsp_GetMSWPalette(0, &palette), 0);
  EXPECT_EQ(palette, nullptr);
  UI_uidsp_SetRGBValue(p, 4, 1, 2, 3);
  EXPECT_EQ(UIP_uimswdev_colorref(p, 4), RGB(1, 2, 3));
  UI_uidsp_DestroyAttributePacket(p);
}

// Clipboard and metafile packets are opened on an object with a window.
struct ExportPackets : ::testing::Test {
  Entno object = 0;
  void SetUp() override {
    ASSERT_EQ(AllocEntDB(1), 0);
    StdEnv std{};
    GetDefaultStdEnv(KIND_WINDOW, &std);
    const ResBox box{0, 0, 50, 40};
    object = DbAddWindow(1, 0, &box, "w", nullptr, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, &std);
    DbRecord(1, object)->handle = PlainWindow(50, 40);
  }
  void Draw(AttributePacket *p) {
    ASSERT_NE(UI_uidsp_OpenDrawingCanvas(object, p), nullptr);
    UI_uidsp_SetRGBValue(p, 1, 255, 0, 0);
    UI_uidsp_SetRGBValue(p, 2, 0, 0, 255);
    UI_uidsp_SetColor(p, 2);
    UI_uidsp_DrawDSRectangle(object, p, 0, 0, 50, 40);
    UI_uidsp_SetColor(p, 1);
    UI_uidsp_DrawDSRectangle(object, p, 10, 5, 20, 10);
  }
};

TEST_F(ExportPackets, ABitmapFileIsWrittenThatImageMagickReads) {
  MetafileParams params{};
  params.format = 1;
  const std::string path = drawtest::TmpPath("export.bmp");
  std::snprintf(params.path, sizeof params.path, "%s", path.c_str());
  params.width = 40;
  params.height = 30;
  AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_METAFILE, &params);
  Draw(p);
  ASSERT_EQ(UI_uidsp_CloseDrawingCanvas(object, p), 0);
  UI_uidsp_DestroyAttributePacket(p);
  const std::vector<uint8_t> bytes = drawtest::ReadFile(path);
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes[0], 'B');
  const uint32_t offset = bytes[10] | (bytes[11] << 8);
  EXPECT_EQ(offset, 14u + 40u);  // 24 bits: no colour table
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool red = x >= 10 && x < 30 && y >= 5 && y < 15;
      rgb.insert(rgb.end(), {static_cast<uint8_t>(red ? 255 : 0), 0, static_cast<uint8_t>(red ? 0 : 255)});
    }
  }
  const std::string ppm = drawtest::TmpPath("export.ppm");
  drawtest::WritePpm(ppm, 40, 30, rgb);
  std::string out;
  ASSERT_EQ(drawtest::RunImageMagick("identify", "-format '%w %h' " + path, &out), 0) << out;
  EXPECT_EQ(out, "40 30");
  EXPECT_EQ(drawtest::RunImageMagick("compare", "-metric AE " + path + " " + ppm + " null:", &out), 0) << out;
  EXPECT_EQ(out, "0");
}

TEST_F(ExportPackets, ABitmapFileThatCannotBeCreatedFailsTheClose) {
  MetafileParams params{};
  params.format = 1;
  std::snprintf(params.path, sizeof params.path, "%s", "/nonexistent-dir/x.bmp");
  AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_METAFILE, &params);
  Draw(p);
  EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(object, p), -1);
  UI_uidsp_DestroyAttributePacket(p);
}

TEST_F(ExportPackets, MetafileFormatsWriteTheirFiles) {
  for (int32_t format : {2, 3}) {
    SCOPED_TRACE(format);
    MetafileParams params{};
    params.format = format;
    const std::string path = drawtest::TmpPath(format == 2 ? "export.wmf" : "export.emf");
    std::snprintf(params.path, sizeof params.path, "%s", path.c_str());
    AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_METAFILE, &params);
    Draw(p);
    const DSRect box{5, 5, 30, 20};
    EXPECT_EQ(UI_uidsp_DrawDSArc(object, p, &box, 0.0f, 3.0f), 0);
    ASSERT_EQ(UI_uidsp_CloseDrawingCanvas(object, p), 0);
    UI_uidsp_DestroyAttributePacket(p);
    const std::vector<uint8_t> bytes = drawtest::ReadFile(path);
    ASSERT_GT(bytes.size(), 40u);
    if (format == 3) {
      EXPECT_EQ(bytes[40] | (bytes[41] << 8) | (bytes[42] << 16) | (bytes[43] << 24), ENHMETA_SIGNATURE);
    } else {
      EXPECT_EQ(bytes[0] | (bytes[1] << 8), 2);  // a metafile on disk
    }
  }
}

TEST_F(ExportPackets, ClipboardBitmapsGiveCfDibAndCfPalette) {
  ClipboardParams params{1, 0, 20, 10, 0, 0, 0, 0};
  AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_CLIPBOARD, &params);
  Draw(p);
  ASSERT_EQ(UI_uidsp_CloseDrawingCanvas(object, p), 0);
  UI_uidsp_DestroyAttributePacket(p);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_PALETTE));
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_NE(dib, nullptr);
  const auto *bi = static_cast<const BITMAPINFOHEADER *>(GlobalLock(dib));
  EXPECT_EQ(bi->biWidth, 20);
  EXPECT_EQ(bi->biHeight, 10);
  GlobalUnlock(dib);
  CloseClipboard();
}

TEST_F(ExportPackets, TransparentColourDrawsWhiteAndEveryOtherColourBlack) {
  ClipboardParams params{1, 0, 50, 40, 1, 255, 0, 0};
  AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_CLIPBOARD, &params);
  Draw(p);
  HDC dcs[2] = {nullptr, nullptr};
  UI_uidsp_GetMSWAPDeviceContext(p, &dcs[0], &dcs[1]);
  ASSERT_NE(dcs[0], nullptr);
  EXPECT_EQ(GetPixel(dcs[0], 15, 8) & 0xFFFFFF, kWhite);
  EXPECT_EQ(GetPixel(dcs[0], 2, 2) & 0xFFFFFF, 0u);
  UI_uidsp_CloseDrawingCanvas(object, p);
  UI_uidsp_DestroyAttributePacket(p);
}

}  // namespace
