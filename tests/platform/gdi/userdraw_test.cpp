// The window system's drawing calls and icons: DrawEdge's colours and
// adjustment, DrawFrameControl, DrawStateA's disabled look, GrayStringA,
// icons and cursors made from masks, drawn, copied and destroyed, and the
// standard ones.
#include "tests/platform/gdi/canvas.h"

using namespace test_gdi;

namespace {

COLORREF sys(int index) { return GetSysColor(index); }

}  // namespace

TEST(UserDraw, DrawEdgePaintsTheOuterAndInnerBordersInTheirSystemColours) {
  Bits bits(6, 6, kGreen);
  RECT r{0, 0, 6, 6};
  ASSERT_TRUE(DrawEdge(bits.dc(), &r, EDGE_RAISED, BF_RECT | BF_ADJUST));
  EXPECT_EQ(bits.at(0, 0), sys(COLOR_3DLIGHT));
  EXPECT_EQ(bits.at(0, 4), sys(COLOR_3DLIGHT));
  EXPECT_EQ(bits.at(5, 0), sys(COLOR_3DDKSHADOW));  // the far corners take the dark colour
  EXPECT_EQ(bits.at(0, 5), sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(bits.at(5, 5), sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(bits.at(1, 1), sys(COLOR_3DHILIGHT));
  EXPECT_EQ(bits.at(4, 4), sys(COLOR_3DSHADOW));
  EXPECT_EQ(bits.at(2, 2), kGreen);  // no middle asked for
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 4);
  RECT s{0, 0, 6, 6};
  DrawEdge(bits.dc(), &s, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  EXPECT_EQ(bits.at(0, 0), sys(COLOR_3DSHADOW));
  EXPECT_EQ(bits.at(5, 5), sys(COLOR_3DHILIGHT));
  EXPECT_EQ(bits.at(1, 1), sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(bits.at(2, 2), sys(COLOR_3DFACE));
  // Only the sides asked for.
  Bits top(4, 4, kGreen);
  RECT t{0, 0, 4, 4};
  DrawEdge(top.dc(), &t, BDR_RAISEDOUTER, BF_TOP);
  EXPECT_EQ(top.count(kGreen), 12);
}

TEST(UserDraw, FrameControlsDrawTheirStates) {
  Bits off(13, 13, kGreen), on(13, 13, kGreen);
  RECT r{0, 0, 13, 13};
  ASSERT_TRUE(DrawFrameControl(off.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK));
  ASSERT_TRUE(DrawFrameControl(on.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
  EXPECT_EQ(off.at(0, 0), sys(COLOR_3DSHADOW));
  // Inside the sunken box: only the window colour, or the check mark.
  int marks = 0;
  for (int y = 2; y < 11; ++y)
    for (int x = 2; x < 11; ++x) {
      EXPECT_EQ(off.at(x, y), sys(COLOR_WINDOW));
      marks += on.at(x, y) == sys(COLOR_WINDOWTEXT);
    }
  EXPECT_GT(marks, 6);
  Bits radio(13, 13, kGreen);
  DrawFrameControl(radio.dc(), &r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
  EXPECT_EQ(radio.at(6, 6), sys(COLOR_WINDOWTEXT));
  EXPECT_EQ(radio.at(0, 0), kGreen);  // round: the corners stay
  Bits push(10, 8, kGreen), pushed(10, 8, kGreen);
  RECT p{0, 0, 10, 8};
  DrawFrameControl(push.dc(), &p, DFC_BUTTON, DFCS_BUTTONPUSH);
  DrawFrameControl(pushed.dc(), &p, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  EXPECT_EQ(push.at(9, 7), sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(pushed.at(0, 0), sys(COLOR_3DSHADOW));
  EXPECT_EQ(push.at(5, 4), sys(COLOR_3DFACE));
  Bits close(16, 14, kGreen);
  RECT c{0, 0, 16, 14};
  DrawFrameControl(close.dc(), &c, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_ADJUSTRECT);
  EXPECT_EQ(close.at(7, 6), sys(COLOR_BTNTEXT));  // the middle of the cross
  EXPECT_EQ(c.left, 2);
  EXPECT_FALSE(DrawFrameControl(close.dc(), &c, 77, 0));
}

TEST(UserDraw, DisabledStateEmbossesTheImageInShadowAndHighlight) {
  Bits normal(60, 20, sys(COLOR_3DFACE)), disabled(60, 20, sys(COLOR_3DFACE));
  HFONT f = CreateFontA(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(normal.dc(), f);
  SelectObject(disabled.dc(), f);
  SetBkMode(normal.dc(), TRANSPARENT);
  const char *text = "Off";
  ASSERT_TRUE(DrawStateA(normal.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 2, 2, 0, 0, DST_TEXT));
  ASSERT_TRUE(DrawStateA(disabled.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 2, 2, 0, 0,
                         DST_TEXT | DSS_DISABLED));
  int ink = normal.count(kBlack);
  EXPECT_GT(ink, 10);
  EXPECT_EQ(disabled.count(kBlack), 0);
  EXPECT_EQ(disabled.count(sys(COLOR_3DSHADOW)), ink);  // the shape itself, in shadow
  EXPECT_GT(disabled.count(sys(COLOR_3DHILIGHT)), 0);   // and its highlight below right
  RECT a = normal.ink(sys(COLOR_3DFACE)), b = disabled.ink(sys(COLOR_3DFACE));
  EXPECT_EQ(b.left, a.left);
  EXPECT_EQ(b.right, a.right + 1);
  SelectObject(normal.dc(), GetStockObject(SYSTEM_FONT));
  SelectObject(disabled.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(UserDraw, ComplexStateCallsTheOutputProcedureAtTheGivenPlace) {
  Bits bits(20, 20, kGreen);
  static POINT seen;
  BOOL ok = DrawStateA(bits.dc(), nullptr,
                       [](HDC dc, LPARAM, WPARAM, int cx, int cy) -> BOOL {
                         seen = {cx, cy};
                         RECT r{0, 0, cx, cy};
                         FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                         return TRUE;
                       },
                       0, 0, 5, 6, 4, 3, DST_COMPLEX);
  ASSERT_TRUE(ok);
  EXPECT_EQ(seen.x, 4);
  EXPECT_EQ(seen.y, 3);
  RECT ink = bits.ink(kGreen);
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.top, 6);
  EXPECT_EQ(ink.right, 9);
  EXPECT_EQ(ink.bottom, 9);
}

TEST(UserDraw, GrayStringPaintsHalfTheOutputPixelsWithTheBrush) {
  Bits bits(60, 20);
  HBRUSH gray = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
  ASSERT_TRUE(GrayStringA(bits.dc(), gray, nullptr, reinterpret_cast<LPARAM>("Grey"), 0, 0, 0, 0, 0));
  const COLORREF dk = RGB(64, 64, 64);
  int painted = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      if (bits.at(x, y) == dk) {
        ++painted;
        EXPECT_EQ((x + y) % 2, 0);
      }
  EXPECT_GT(painted, 5);
  EXPECT_EQ(bits.count(kBlack), 0);
}

TEST(UserDraw, IconsKeepWhatTheirMaskLetsThroughAndShowTheirImageElsewhere) {
  // A 4x2 icon: the left half opaque red, the right half transparent.
  const BYTE mask_bits[4] = {0x30, 0, 0x30, 0};
  HBITMAP mask = CreateBitmap(4, 2, 1, 1, mask_bits);
  Bits colour(4, 2, kRed);
  SetPixel(colour.dc(), 2, 0, kBlack);
  SetPixel(colour.dc(), 3, 0, kBlack);
  SetPixel(colour.dc(), 2, 1, kBlack);
  SetPixel(colour.dc(), 3, 1, kBlack);
  ICONINFO info{TRUE, 0, 0, mask, colour.bitmap()};
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  DeleteObject(mask);  // the icon keeps its own copies
  Bits bits(8, 4, kGreen);
  ASSERT_TRUE(DrawIconEx(bits.dc(), 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(bits.art(0, 0, 8, 4, {{kRed, 'r'}, {kGreen, 'g'}}),
            "gggggggg\n"
            "grrggggg\n"
            "grrggggg\n"
            "gggggggg\n");
  // Stretched to twice its size.
  Bits big(8, 4, kGreen);
  DrawIconEx(big.dc(), 0, 0, icon, 8, 4, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(big.count(kRed), 16);
  ICONINFO back{};
  ASSERT_TRUE(GetIconInfo(icon, &back));
  BITMAP bm{};
  GetObjectA(back.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 4);
  GetObjectA(back.hbmMask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(back.hbmColor);
  DeleteObject(back.hbmMask);
  HICON copy = CopyIcon(icon);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_TRUE(DrawIconEx(bits.dc(), 0, 0, copy, 0, 0, 0, nullptr, DI_NORMAL));
  DestroyIcon(copy);
}

TEST(UserDraw, MonochromeCursorMasksGiveTransparentBlackWhiteAndInverted) {
  // AND 1100, XOR 1010: transparent, inverted, black, white.
  const BYTE and_bits[2] = {0xC0, 0};
  const BYTE xor_bits[2] = {0xA0, 0};
  HCURSOR cursor = CreateCursor(nullptr, 1, 0, 4, 1, and_bits, xor_bits);
  ASSERT_NE(cursor, nullptr);
  Bits bits(4, 1, RGB(10, 20, 30));
  DrawIconEx(bits.dc(), 0, 0, cursor, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(bits.at(0, 0), RGB(245, 235, 225));
  EXPECT_EQ(bits.at(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(bits.at(2, 0), kWhite);
  EXPECT_EQ(bits.at(3, 0), kBlack);
  ICONINFO info{};
  GetIconInfo(cursor, &info);
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 1u);
  EXPECT_EQ(info.hbmColor, nullptr);
  BITMAP bm{};
  GetObjectA(info.hbmMask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmHeight, 2);  // AND above XOR
  DeleteObject(info.hbmMask);
  EXPECT_TRUE(DestroyCursor(cursor));
  EXPECT_EQ(CreateCursor(nullptr, 0, 0, -4, 1, and_bits, xor_bits), nullptr);
  EXPECT_EQ(CreateCursor(nullptr, 0, 0, 4, 1, nullptr, xor_bits), nullptr);
}

TEST(UserDraw, StandardIconsAndCursorsAreSharedAndDrawn) {
  HICON app = LoadIconA(nullptr, IDI_APPLICATION);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), app);
  EXPECT_TRUE(DestroyIcon(app));  // shared: destroying does nothing
  Bits bits(40, 40, kGreen);
  ASSERT_TRUE(DrawIcon(bits.dc(), 4, 4, app));
  RECT ink = bits.ink(kGreen);
  EXPECT_GE(ink.left, 4);
  EXPECT_LE(ink.right, 36);
  EXPECT_GT(bits.count(kBlack), 20);
  for (LPCSTR id : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE,
                    IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING, IDC_HELP}) {
    HCURSOR c = LoadCursorA(nullptr, id);
    ASSERT_NE(c, nullptr) << reinterpret_cast<uintptr_t>(id);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(c, &info));
    EXPECT_FALSE(info.fIcon);
    DeleteObject(info.hbmMask);
  }
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  Bits cur(32, 32, kGreen);
  DrawIconEx(cur.dc(), 0, 0, arrow, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(cur.at(0, 0), kBlack);  // the tip, at the hot spot
  EXPECT_GT(cur.count(kWhite), 20);
  EXPECT_EQ(cur.at(31, 31), kGreen);
  SetLastError(0);
  EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(1), IDC_ARROW), nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, "ARROW"), nullptr);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_NE(GetLastError(), 0u);
}

TEST(UserDraw, IconFromDisagreeingBitmapsIsRefused) {
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
  Bits wide(8, 4);
  ICONINFO info{TRUE, 0, 0, mask, wide.bitmap()};
  EXPECT_EQ(CreateIconIndirect(&info), nullptr);
  info.hbmMask = nullptr;
  EXPECT_EQ(CreateIconIndirect(&info), nullptr);
  EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
  HBITMAP odd = CreateBitmap(4, 0, 1, 1, nullptr);
  ICONINFO mono{FALSE, 0, 0, odd, nullptr};
  EXPECT_EQ(CreateIconIndirect(&mono), nullptr);
  EXPECT_FALSE(DrawIconEx(wide.dc(), 0, 0, reinterpret_cast<HICON>(mask), 0, 0, 0, nullptr, DI_NORMAL));
  DeleteObject(mask);
}

TEST(UserDraw, CaptionGlyphsKeepWholeStrokesAtTheCaptionBoxSize) {
  // A 16 x 14 caption box: the nine-pixel glyph sits inside the raised
  // edges, outlines hollow, every stroke at least a pixel.
  struct Case {
    UINT glyph;
    const char *art;
  };
  const Case cases[] = {
      {DFCS_CAPTIONMIN,
       "         \n         \n         \n         \n         \n         \n ######  \n ######  \n         \n"},
      {DFCS_CAPTIONMAX,
       "#########\n#########\n#       #\n#       #\n#       #\n#       #\n#       #\n#       #\n#########\n"},
      {DFCS_CAPTIONRESTORE,
       "   ######\n   ######\n   #    #\n######  #\n######  #\n#    ####\n#    #   \n#    #   \n######   \n"},
  };
  for (const Case &c : cases) {
    Bits box(16, 14, kGreen);
    RECT r{0, 0, 16, 14};
    ASSERT_TRUE(DrawFrameControl(box.dc(), &r, DFC_CAPTION, c.glyph));
    EXPECT_EQ(box.art(3, 2, 12, 11, {{sys(COLOR_3DFACE), ' '}}), c.art) << c.glyph;
  }
}
