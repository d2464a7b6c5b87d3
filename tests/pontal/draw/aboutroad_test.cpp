// The about box's road on the headless screen: a BMP read, its palette mapped
// to adaptive colours of a window packet, a canvas opened on a draw area
// whose window carries a window record, and the image drawn scaled.
#include <gtest/gtest.h>

#include <vector>

#include "drawtest.h"
#include "platform/plat.h"
#include "platform/windows.h"
#include "pontal/db/database.h"
#include "pontal/uidsp.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32hash.h"

namespace {

TEST(AboutRoad, TheLogoShowsTheFilesColoursScaledNearestNeighbour) {
  ASSERT_EQ(AllocEntDB(1), 0);
  // A 4 x 2 logo of depth 4: top row 0 1 2 3, bottom row 3 2 1 0.
  std::vector<uint8_t> file = {'B', 'M'};
  drawtest::Put32(file, 0);
  drawtest::Put32(file, 0);
  drawtest::Put32(file, 54 + 64);
  for (uint32_t v : {40u, 4u, 2u}) {
    drawtest::Put32(file, v);
  }
  drawtest::Put16(file, 1);
  drawtest::Put16(file, 4);
  for (int i = 0; i < 6; ++i) {
    drawtest::Put32(file, 0);
  }
  const uint8_t colours[4][3] = {{250, 0, 0}, {0, 200, 0}, {0, 0, 150}, {90, 90, 10}};
  for (int i = 0; i < 16; ++i) {
    const uint8_t *c = colours[i % 4];
    file.insert(file.end(), {c[2], c[1], c[0], 0});
  }
  file.insert(file.end(), {0x32, 0x10, 0x01, 0x23});
  const std::string path = drawtest::TmpPath("ostrine.bmp");
  drawtest::WriteFile(path, file);
  MSBMPImage logo{};
  ASSERT_EQ(UI_uidsp_Read_MSBMP_File(path.c_str(), &logo), 0);

  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  ASSERT_NE(p, nullptr);
  UI_uidsp_SetAdaptiveColorModel(p, 0, 0);
  UI_uidsp_SetAdaptiveRGBValue(p, 255, 255, 255, nullptr, nullptr, nullptr);  // the program's own colours first
  int32_t map[16];
  for (int i = 0; i < 16; ++i) {
    map[i] = UI_uidsp_SetAdaptiveRGBValue(p, static_cast<int32_t>(logo.palette[i][0]),
                                          static_cast<int32_t>(logo.palette[i][1]),
                                          static_cast<int32_t>(logo.palette[i][2]), nullptr, nullptr, nullptr);
  }
  for (int i = 0; i < logo.width * logo.height; ++i) {
    logo.pixels[i] = static_cast<uint8_t>(map[logo.pixels[i]]);
  }

  const drawtest::DrawArea made = drawtest::MakeDrawArea(100, 100, 40, 20);
  const Entno area = made.area;
  ASSERT_NE(UIP_win32_win_info(made.hwnd), nullptr);

  const DrawingCanvas *canvas = UI_uidsp_OpenDrawingCanvas(area, p);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->width, 40);
  EXPECT_EQ(canvas->height, 20);
  const DSImage image{logo.width, logo.height, 0, 1, 0, logo.pixels, 0, 0};
  const DSRect whole{0, 0, canvas->width, canvas->height};
  EXPECT_EQ(UI_uidsp_DrawDSImage(area, p, &whole, &image), 0);
  EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(area, p), 0);
  UpdateWindow(made.hwnd);
  const uint8_t want[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 4; ++col) {
      for (int dy : {0, 9}) {
        for (int dx : {0, 9}) {
          const uint8_t *c = colours[want[row][col]];
          EXPECT_EQ(plat_screen_pixel(100 + col * 10 + dx, 100 + row * 10 + dy),
                    (static_cast<DWORD>(c[0]) << 16) | (c[1] << 8) | c[2])
              << col << "," << row;
        }
      }
    }
  }

  // Wholly left of the canvas: nothing; one column in: the rightmost column.
  ASSERT_NE(UI_uidsp_OpenDrawingCanvas(area, p), nullptr);
  const DSRect gone{-40, 0, 40, 20};
  EXPECT_EQ(UI_uidsp_DrawDSImage(area, p, &gone, &image), -1);
  UI_uidsp_SetRGBValue(p, 9, 1, 1, 1);
  UI_uidsp_SetColor(p, 9);
  UI_uidsp_DrawDSRectangle(area, p, 0, 0, 40, 20);
  const DSRect edge{-39, 0, 40, 20};
  EXPECT_EQ(UI_uidsp_DrawDSImage(area, p, &edge, &image), 0);
  UI_uidsp_CloseDrawingCanvas(area, p);
  EXPECT_EQ(plat_screen_pixel(100, 100), (90u << 16) | (90u << 8) | 10u);
  EXPECT_EQ(plat_screen_pixel(100, 115), 250u << 16);
  EXPECT_EQ(plat_screen_pixel(101, 100), 0x010101u);
  UI_uidsp_DestroyAttributePacket(p);
  UI_HeapFree(logo.pixels);
}

}  // namespace
