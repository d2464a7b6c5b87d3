// Device-independent bitmaps: the exact bytes GetDIBits writes (bottom-up
// rows padded to four bytes, colour tables), round trips through bitmaps
// for 1, 4, 8 and 24 bits, StretchDIBits and SetDIBitsToDevice, DIB
// sections, run-length data, and pictures whose stated sizes disagree with
// their data.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/gdi/canvas.h"

using namespace test_gdi;

namespace {

// A BITMAPINFO with room for 256 colours.
struct Info {
  BITMAPINFOHEADER h{};
  RGBQUAD colors[256]{};
  Info(int w, int h_, int bpp, DWORD compression = BI_RGB) {
    h.biSize = sizeof h;
    h.biWidth = w;
    h.biHeight = h_;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bpp);
    h.biCompression = compression;
  }
  BITMAPINFO *get() { return reinterpret_cast<BITMAPINFO *>(this); }
};

size_t stride(int w, int bpp) { return static_cast<size_t>(((w * bpp + 31) / 32) * 4); }

}  // namespace

TEST(Dib, GetDibitsWritesBottomUpRowsPaddedToFourBytes) {
  Bits bits(3, 2);
  SetPixel(bits.dc(), 0, 0, RGB(1, 2, 3));
  SetPixel(bits.dc(), 2, 0, RGB(4, 5, 6));
  SetPixel(bits.dc(), 1, 1, RGB(7, 8, 9));
  Info info(3, 2, 24);
  uint8_t out[24];
  std::memset(out, 0xEE, sizeof out);
  SelectObject(bits.dc(), GetStockObject(BLACK_PEN));  // any DC state will do
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_EQ(GetDIBits(screen, bits.bitmap(), 0, 2, out, info.get(), DIB_RGB_COLORS), 2);
  const uint8_t expected[24] = {
      0xFF, 0xFF, 0xFF, 9, 8, 7, 0xFF, 0xFF, 0xFF, 0, 0, 0,  // bottom row first, then 3 padding bytes
      3, 2, 1, 0xFF, 0xFF, 0xFF, 6, 5, 4, 0, 0, 0,
  };
  EXPECT_EQ(std::memcmp(out, expected, sizeof expected), 0);
  EXPECT_EQ(info.h.biSizeImage, 24u);
  // A negative height asks for the rows top-down.
  Info top(3, -2, 24);
  ASSERT_EQ(GetDIBits(screen, bits.bitmap(), 0, 2, out, top.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[0], 3);
  DeleteDC(screen);
}

TEST(Dib, GetDibitsWithoutBitsFillsInTheHeader) {
  Bits bits(5, 3);
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  Info info(0, 0, 0);
  ASSERT_NE(GetDIBits(screen, bits.bitmap(), 0, 3, nullptr, info.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(info.h.biWidth, 5);
  EXPECT_EQ(info.h.biHeight, 3);
  EXPECT_EQ(info.h.biBitCount, 32);
  EXPECT_EQ(info.h.biSizeImage, 60u);
  Info eight(0, 0, 8);
  ASSERT_NE(GetDIBits(screen, bits.bitmap(), 0, 3, nullptr, eight.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(eight.h.biSizeImage, 24u);  // rows of 5 bytes padded to 8
  DeleteDC(screen);
}

TEST(Dib, PicturesOfOneFourEightAndTwentyFourBitsSurviveARoundTrip) {
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // An 8-bit picture can only come back with its own colours when the DC's
  // palette holds them.
  std::vector<uint8_t> raw(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto *lp = reinterpret_cast<LOGPALETTE *>(raw.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
  HPALETTE pal = CreatePalette(lp);
  HGDIOBJ old_pal = SelectPalette(screen, pal, FALSE);
  const int w = 13, h = 5;
  for (int bpp : {1, 4, 8, 24}) {
    Info info(w, h, bpp);
    int colours = bpp <= 8 ? 1 << bpp : 0;
    for (int i = 0; i < colours; ++i) {
      RGBQUAD &q = info.colors[i];
      if (bpp == 1) {
        q = i ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0};
      } else if (bpp == 4) {
        static const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                         0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                         0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        q = {static_cast<BYTE>(vga[i]), static_cast<BYTE>(vga[i] >> 8), static_cast<BYTE>(vga[i] >> 16), 0};
      } else {
        q = {lp->palPalEntry[i].peBlue, lp->palPalEntry[i].peGreen, lp->palPalEntry[i].peRed, 0};
      }
    }
    size_t s = stride(w, bpp);
    std::vector<uint8_t> in(s * h, 0);
    for (int y = 0; y < h; ++y)
      for (size_t b = 0; b < (static_cast<size_t>(w) * bpp + 7) / 8; ++b) in[y * s + b] = static_cast<uint8_t>(y * 37 + b * 11 + 5);
    // Keep the bits of the last byte's padding pixels zero, as a writer does.
    for (int y = 0; y < h; ++y) {
      int used = (w * bpp) % 8;
      if (used) in[y * s + (w * bpp) / 8] &= static_cast<uint8_t>(0xFF << (8 - used));
    }
    HBITMAP bm = CreateDIBitmap(screen, &info.h, CBM_INIT, in.data(), info.get(), DIB_RGB_COLORS);
    ASSERT_NE(bm, nullptr) << bpp;
    Info back(w, h, bpp);
    std::vector<uint8_t> out(s * h, 0xAB);
    ASSERT_EQ(GetDIBits(screen, bm, 0, h, out.data(), back.get(), DIB_RGB_COLORS), h) << bpp;
    EXPECT_EQ(out, in) << bpp << " bits";
    EXPECT_EQ(std::memcmp(back.colors, info.colors, sizeof(RGBQUAD) * colours), 0) << bpp;
    DeleteObject(bm);
  }
  SelectPalette(screen, static_cast<HPALETTE>(old_pal), FALSE);
  DeleteObject(pal);
  DeleteDC(screen);
}

TEST(Dib, StretchDibitsCountsSourceRowsFromTheBottomOfTheBottomUpPicture) {
  // A 2x2 picture, bottom row blue, top row red.
  Info info(2, 2, 24);
  uint8_t data[16] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
  Bits bits(4, 4);
  EXPECT_EQ(StretchDIBits(bits.dc(), 0, 0, 4, 4, 0, 0, 2, 2, data, info.get(), DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(bits.art({{kRed, 'r'}, {kBlue, 'b'}}),
            "rrrr\n"
            "rrrr\n"
            "bbbb\n"
            "bbbb\n");
  // Source row 0 from the bottom is the blue one.
  Bits one(2, 1);
  StretchDIBits(one.dc(), 0, 0, 2, 1, 0, 0, 2, 1, data, info.get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(one.at(0, 0), kBlue);
  // Partly outside the picture: only the part inside is drawn.
  Bits part(4, 4);
  StretchDIBits(part.dc(), 0, 0, 2, 2, -1, 0, 2, 2, data, info.get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(part.art({{kRed, 'r'}, {kBlue, 'b'}}),
            ".r..\n"
            ".b..\n"
            "....\n"
            "....\n");
}

TEST(Dib, SetDibitsToDeviceDrawsOnlyTheScansItWasGiven) {
  Info info(2, 4, 24);
  // Scans 1 and 2 (counted from the bottom) only: scan 1 green, scan 2 red.
  uint8_t data[16] = {0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
  Bits bits(2, 4);
  EXPECT_EQ(SetDIBitsToDevice(bits.dc(), 0, 0, 2, 4, 0, 0, 1, 2, data, info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits.art({{kRed, 'r'}, {kGreen, 'g'}}),
            "..\n"
            "rr\n"
            "gg\n"
            "..\n");
}

TEST(Dib, RunLengthPicturesDecodeWithinTheirCodedSize) {
  Info info(4, 2, 8, BI_RLE8);
  info.colors[1] = {0, 0, 255, 0};  // red
  info.colors[2] = {255, 0, 0, 0};  // blue
  // Bottom row: 4 x colour 1, end of line; top row: the three pixels 2, 1, 2
  // (and a padding byte), then 2 x colour 2 of which one still fits; end of
  // the picture.
  const uint8_t data[] = {4, 1, 0, 0, 0, 3, 2, 1, 2, 0, 2, 2, 0, 1};
  info.h.biSizeImage = sizeof data;
  Bits bits(4, 2);
  ASSERT_NE(StretchDIBits(bits.dc(), 0, 0, 4, 2, 0, 0, 4, 2, data, info.get(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(bits.art({{kRed, 'r'}, {kBlue, 'b'}}),
            "brbb\n"
            "rrrr\n");
  // Codes running past the coded size are not followed.
  const uint8_t runaway[] = {0, 200, 1, 1};
  info.h.biSizeImage = sizeof runaway;
  EXPECT_NE(StretchDIBits(bits.dc(), 0, 0, 4, 2, 0, 0, 4, 2, runaway, info.get(), DIB_RGB_COLORS, SRCCOPY), 0);
  info.h.biSizeImage = 0;  // a coded picture must say how long it is
  EXPECT_EQ(StretchDIBits(bits.dc(), 0, 0, 4, 2, 0, 0, 4, 2, runaway, info.get(), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(Dib, PicturesWhoseStatedSizesDisagreeAreRefused) {
  Bits bits(4, 4);
  uint8_t data[64] = {};
  struct Case {
    const char *what;
    void (*spoil)(Info &);
  } cases[] = {
      {"more colours than 8 bits address", [](Info &i) { i.h.biClrUsed = 300; }},
      {"image size smaller than its rows", [](Info &i) { i.h.biSizeImage = 3; }},
      {"zero width", [](Info &i) { i.h.biWidth = 0; }},
      {"negative width", [](Info &i) { i.h.biWidth = -4; }},
      {"huge height", [](Info &i) { i.h.biHeight = 1 << 30; }},
      {"two planes", [](Info &i) { i.h.biPlanes = 2; }},
      {"odd depth", [](Info &i) { i.h.biBitCount = 7; }},
      {"unknown header size", [](Info &i) { i.h.biSize = 20; }},
      {"unknown compression", [](Info &i) { i.h.biCompression = 9; }},
      {"coded 8 bits at depth 4", [](Info &i) { i.h.biBitCount = 4, i.h.biCompression = BI_RLE8; }},
      {"top-down coded picture", [](Info &i) { i.h.biHeight = -2, i.h.biCompression = BI_RLE8, i.h.biSizeImage = 4; }},
  };
  for (const Case &c : cases) {
    Info info(2, 2, 8);
    c.spoil(info);
    SetLastError(0);
    EXPECT_EQ(StretchDIBits(bits.dc(), 0, 0, 2, 2, 0, 0, 2, 2, data, info.get(), DIB_RGB_COLORS, SRCCOPY), 0) << c.what;
    EXPECT_NE(GetLastError(), 0u) << c.what;
    EXPECT_EQ(CreateDIBSection(bits.dc(), info.get(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr) << c.what;
  }
  Info fine(2, 2, 8);
  EXPECT_EQ(StretchDIBits(bits.dc(), 0, 0, 2, 2, 0, 0, 2, 2, nullptr, fine.get(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(bits.dc(), 0, 0, 2, 2, 0, 0, 2, 2, data, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(bits.dc(), 0, 0, 2, 2, 0, 0, 2, 2, data, fine.get(), 7, SRCCOPY), 0);
}

TEST(Dib, DibSectionBitsShowDrawingAndDrawingShowsTheBits) {
  Info info(4, 2, 32);
  void *raw = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &raw, nullptr, 0);
  ASSERT_NE(section, nullptr);
  ASSERT_NE(raw, nullptr);
  auto *px = static_cast<uint32_t *>(raw);
  px[0] = 0x00FF0000;  // bottom-left pixel, red
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, section);
  EXPECT_EQ(GetPixel(mem, 0, 1), kRed);
  SetPixel(mem, 3, 0, kBlue);  // top-right: the last pixel of the bits
  EXPECT_EQ(px[7], 0x000000FFu);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(section, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, raw);
  EXPECT_EQ(ds.dsBmih.biBitCount, 32);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(section);
  // Sections over file mappings do not exist here.
  EXPECT_EQ(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &raw, reinterpret_cast<HANDLE>(1), 0), nullptr);
}

TEST(Dib, PaletteIndexTablesResolveThroughTheDcPalette) {
  LOGPALETTE lp{0x300, 1, {{10, 20, 30, 0}}};
  HPALETTE pal = CreatePalette(&lp);
  Bits bits(2, 1);
  SelectPalette(bits.dc(), pal, FALSE);
  Info info(2, 1, 1);
  reinterpret_cast<WORD *>(info.colors)[0] = 0;
  reinterpret_cast<WORD *>(info.colors)[1] = 0;
  uint8_t data[4] = {0, 0, 0, 0};
  StretchDIBits(bits.dc(), 0, 0, 2, 1, 0, 0, 2, 1, data, info.get(), DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(bits.at(0, 0), RGB(10, 20, 30));
  SelectPalette(bits.dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
}

TEST(Dib, BitmapPictureIsWrittenAsATwentyFourBitBmpFile) {
  Bits bits(2, 2);
  SetPixel(bits.dc(), 0, 0, kRed);
  SetPixel(bits.dc(), 1, 1, kBlue);
  std::string path = std::string(PONTAL_BINARY_DIR) + "/gdi_bitmap_test.bmp";
  ASSERT_TRUE(plat_write_bitmap_bmp(bits.bitmap(), path.c_str()));
  std::FILE *f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  uint8_t b[80] = {};
  size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  std::remove(path.c_str());
  const uint8_t expected[] = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                      // file header
      40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,        // size, width, height, planes, depth, BI_RGB
      16, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // image size, 96 dpi, colours
      0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,                                  // bottom row: white, blue, padding
      0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,                                  // top row: red, white, padding
  };
  ASSERT_EQ(n, sizeof expected);
  EXPECT_EQ(std::memcmp(b, expected, sizeof expected), 0);
  EXPECT_FALSE(plat_write_bitmap_bmp(reinterpret_cast<HBITMAP>(bits.dc()), path.c_str()));
}
