// GDI objects: handles and their types, selection and deletion rules, the
// records GetObjectA reports, stock objects, SaveDC/RestoreDC, and refusal
// of bad handles and sizes.
#include <cstring>

#include "tests/platform/gdi/canvas.h"

using namespace test_gdi;

TEST(Objects, HandlesNameOneObjectOfOneTypeUntilDeleted) {
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kRed);
  HRGN rgn = CreateRectRgn(0, 0, 4, 4);
  HBITMAP bm = CreateBitmap(4, 4, 1, 1, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(GetObjectType(rgn), static_cast<DWORD>(OBJ_REGION));
  EXPECT_EQ(GetObjectType(bm), static_cast<DWORD>(OBJ_BITMAP));
  EXPECT_EQ(GetObjectType(mem), static_cast<DWORD>(OBJ_MEMDC));
  EXPECT_EQ(GetObjectType(GetStockObject(SYSTEM_FONT)), static_cast<DWORD>(OBJ_FONT));
  // Handles are small numbers, not addresses.
  EXPECT_LT(reinterpret_cast<uintptr_t>(pen), uintptr_t{1} << 31);
  ASSERT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(DeleteObject(pen));
  LOGPEN lp;
  EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), 0);
  // A new object never takes over the old handle.
  HPEN again = CreatePen(PS_SOLID, 1, kBlue);
  EXPECT_NE(again, pen);
  EXPECT_EQ(GetObjectType(pen), 0u);
  // Not even after its slot has been reused hundreds of times.
  for (int i = 0; i < 400; ++i) {
    HPEN p = CreatePen(PS_SOLID, 1, kBlue);
    ASSERT_NE(p, pen);
    DeleteObject(p);
  }
  EXPECT_EQ(GetObjectType(pen), 0u);
  // A handle of one type is refused where another is expected.
  EXPECT_EQ(SelectObject(mem, reinterpret_cast<HGDIOBJ>(0x12345678)), nullptr);
  EXPECT_EQ(FillRect(mem, nullptr, reinterpret_cast<HBRUSH>(pen)), 0);
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(brush)));
  DeleteObject(again);
  DeleteObject(brush);
  DeleteObject(rgn);
  DeleteObject(bm);
  DeleteDC(mem);
}

TEST(Objects, DeleteObjectFailsWhileSelectedAndSucceedsAfter) {
  Bits bits(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateHatchBrush(HS_CROSS, kRed);
  HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old_pen = SelectObject(bits.dc(), pen);
  HGDIOBJ old_brush = SelectObject(bits.dc(), brush);
  HGDIOBJ old_font = SelectObject(bits.dc(), font);
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));  // still alive
  // A bitmap selected into one DC cannot be deleted or selected elsewhere.
  EXPECT_FALSE(DeleteObject(bits.bitmap()));
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, bits.bitmap()), nullptr);
  // An object held by a saved state stays undeletable until the state goes.
  int level = SaveDC(bits.dc());
  EXPECT_EQ(SelectObject(bits.dc(), old_pen), pen);
  EXPECT_FALSE(DeleteObject(pen));
  ASSERT_TRUE(RestoreDC(bits.dc(), level));
  EXPECT_EQ(GetCurrentObject(bits.dc(), OBJ_PEN), pen);
  SelectObject(bits.dc(), old_pen);
  SelectObject(bits.dc(), old_brush);
  SelectObject(bits.dc(), old_font);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(font));
  // Deleting a DC lets go of what it held.
  HPEN p2 = CreatePen(PS_DOT, 1, kBlue);
  SelectObject(other, p2);
  EXPECT_FALSE(DeleteObject(p2));
  DeleteDC(other);
  EXPECT_TRUE(DeleteObject(p2));
  // Stock objects are never deleted.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
}

TEST(Objects, GetObjectReportsTheRecordsAndTheirSizes) {
  HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  LOGPEN lp{};
  EXPECT_EQ(GetObjectA(pen, 0, nullptr), static_cast<int>(sizeof(LOGPEN)));
  ASSERT_EQ(GetObjectA(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  EXPECT_EQ(GetObjectA(pen, sizeof lp - 1, &lp), 0);  // too small for the record
  HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, kRed);
  LOGBRUSH lb{};
  ASSERT_EQ(GetObjectA(hatch, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
  EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_BDIAGONAL));
  HBITMAP mono = CreateBitmap(17, 5, 1, 1, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectA(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 17);
  EXPECT_EQ(bm.bmHeight, 5);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidthBytes, 4);  // rows padded to 16 bits
  LOGFONTA lf{};
  ASSERT_GT(GetObjectA(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), 0);
  EXPECT_GT(lf.lfHeight, 0);
  EXPECT_STREQ(lf.lfFaceName, "System");
  LOGPALETTE pal{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE hp = CreatePalette(&pal);
  WORD entries = 0;
  ASSERT_EQ(GetObjectA(hp, sizeof entries, &entries), 2);
  EXPECT_EQ(entries, 1);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(hatch), static_cast<HGDIOBJ>(mono),
                    static_cast<HGDIOBJ>(hp)})
    DeleteObject(o);
}

TEST(Objects, BadSizesAndArgumentsFailWithTheSystemResult) {
  EXPECT_EQ(CreateBitmap(-1, 5, 1, 1, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(5, 5, 2, 1, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(5, 5, 1, 7, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(1 << 20, 1 << 20, 1, 32, nullptr), nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(mem, -3, 3), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 3, 3), nullptr);
  EXPECT_EQ(CreatePen(99, 1, 0), nullptr);
  EXPECT_EQ(CreateHatchBrush(17, 0), nullptr);
  EXPECT_EQ(CreatePatternBrush(reinterpret_cast<HBITMAP>(mem)), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  LOGPALETTE wrong{0x200, 1, {{0, 0, 0, 0}}};
  EXPECT_EQ(CreatePalette(&wrong), nullptr);
  EXPECT_FALSE(Polyline(mem, nullptr, 3));
  POINT one{0, 0};
  EXPECT_FALSE(Polyline(mem, &one, 1));
  EXPECT_FALSE(Polygon(mem, &one, 1));
  EXPECT_FALSE(TextOutA(mem, 0, 0, nullptr, 3));
  EXPECT_FALSE(TextOutA(mem, 0, 0, "abc", -1));
  EXPECT_FALSE(GetTextExtentPoint32A(mem, "a", 1, nullptr));
  EXPECT_EQ(GetDeviceCaps(reinterpret_cast<HDC>(0x777), HORZRES), 0);
  EXPECT_FALSE(LineTo(nullptr, 1, 1));
  EXPECT_FALSE(RestoreDC(mem, 3));
  EXPECT_FALSE(RestoreDC(mem, -1));
  DeleteDC(mem);
}

TEST(Objects, SaveDcAndRestoreDcKeepStatesOnAStack) {
  Bits bits(4, 4);
  HDC dc = bits.dc();
  SetTextColor(dc, kRed);
  SetBkMode(dc, TRANSPARENT);
  int first = SaveDC(dc);
  SetTextColor(dc, kBlue);
  SetROP2(dc, R2_XORPEN);
  IntersectClipRect(dc, 0, 0, 2, 2);
  int second = SaveDC(dc);
  EXPECT_EQ(second, first + 1);
  SetTextColor(dc, kGreen);
  ASSERT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), kBlue);
  ASSERT_TRUE(RestoreDC(dc, first));
  EXPECT_EQ(GetTextColor(dc), kRed);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 4);  // the clip of the later state is gone
  EXPECT_FALSE(RestoreDC(dc, first));  // that level is gone too
}

TEST(Objects, DefaultsOfANewDcAreTheSystemsDefaults) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(GetBkColor(dc), kWhite);
  EXPECT_EQ(GetTextColor(dc), kBlack);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  EXPECT_EQ(SetMapMode(dc, MM_LOMETRIC), 0);  // only the pixel mapping exists
  // A fresh memory DC holds a 1x1 monochrome bitmap, so bitmaps compatible
  // with it are monochrome.
  HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
  BITMAP info{};
  GetObjectA(bm, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  DeleteObject(bm);
  DeleteDC(dc);
}
