// The about box's road on the headless screen: a BMP read, its palette mapped
// to adaptive colours of a window packet, a canvas opened on a draw area
// whose window carries a window record, and the image drawn scaled; once on
// a back-end window made by hand and once on a generated draw area, drawn by
// its expose handler. Also the backing bitmap of a generated draw area.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "drawtest.h"
#include "platform/plat.h"
#include "platform/windows.h"
#include "pontal/api/uievent.h"
#include "pontal/db/database.h"
#include "pontal/uiapi.h"
#include "pontal/uidsp.h"
#include "pontal/uievent.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32hash.h"

namespace {

// The logo: a 4 x 2 file of depth 4, top row 0 1 2 3, bottom row 3 2 1 0,
// read and its pixels mapped to the adaptive colours of a type-1 packet.
const uint8_t kColours[4][3] = {{250, 0, 0}, {0, 200, 0}, {0, 0, 150}, {90, 90, 10}};

struct Logo {
  MSBMPImage bmp{};
  AttributePacket *packet = nullptr;
  DSImage image{};
};

void ReadLogo(Logo *logo) {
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
  for (int i = 0; i < 16; ++i) {
    const uint8_t *c = kColours[i % 4];
    file.insert(file.end(), {c[2], c[1], c[0], 0});
  }
  file.insert(file.end(), {0x32, 0x10, 0x01, 0x23});
  const std::string path = drawtest::TmpPath("ostrine.bmp");
  drawtest::WriteFile(path, file);
  ASSERT_EQ(UI_uidsp_Read_MSBMP_File(path.c_str(), &logo->bmp), 0);

  logo->packet = UI_uidsp_CreateAttributePacket();
  ASSERT_NE(logo->packet, nullptr);
  AttributePacket *p = logo->packet;
  UI_uidsp_SetAdaptiveColorModel(p, 0, 0);
  UI_uidsp_SetAdaptiveRGBValue(p, 255, 255, 255, nullptr, nullptr, nullptr);  // the program's own colours first
  int32_t map[16];
  for (int i = 0; i < 16; ++i) {
    map[i] = UI_uidsp_SetAdaptiveRGBValue(p, static_cast<int32_t>(logo->bmp.palette[i][0]),
                                          static_cast<int32_t>(logo->bmp.palette[i][1]),
                                          static_cast<int32_t>(logo->bmp.palette[i][2]), nullptr, nullptr, nullptr);
  }
  for (int i = 0; i < logo->bmp.width * logo->bmp.height; ++i) {
    logo->bmp.pixels[i] = static_cast<uint8_t>(map[logo->bmp.pixels[i]]);
  }
  logo->image = DSImage{logo->bmp.width, logo->bmp.height, 0, 1, 0, logo->bmp.pixels, 0, 0};
}

void FreeLogo(Logo *logo) {
  UI_uidsp_DestroyAttributePacket(logo->packet);
  UI_HeapFree(logo->bmp.pixels);
}

DWORD Rgb(const uint8_t *c) { return (static_cast<DWORD>(c[0]) << 16) | (c[1] << 8) | c[2]; }

// The 40 x 20 logo at screen point origin: every file pixel a 10 x 10 block
// of its own colour, its corners checked.
void ExpectLogoAt(POINT origin) {
  const uint8_t want[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 4; ++col) {
      for (int dy : {0, 9}) {
        for (int dx : {0, 9}) {
          EXPECT_EQ(plat_screen_pixel(origin.x + col * 10 + dx, origin.y + row * 10 + dy),
                    Rgb(kColours[want[row][col]]))
              << col << "," << row;
        }
      }
    }
  }
}

// Wholly left of the canvas: nothing; one column in: the rightmost column.
void ExpectEdges(int32_t area, Logo *logo, POINT origin) {
  AttributePacket *p = logo->packet;
  ASSERT_NE(UI_uidsp_OpenDrawingCanvas(area, p), nullptr);
  const DSRect gone{-40, 0, 40, 20};
  EXPECT_EQ(UI_uidsp_DrawDSImage(area, p, &gone, &logo->image), -1);
  UI_uidsp_SetRGBValue(p, 9, 1, 1, 1);
  UI_uidsp_SetColor(p, 9);
  UI_uidsp_DrawDSRectangle(area, p, 0, 0, 40, 20);
  const DSRect edge{-39, 0, 40, 20};
  EXPECT_EQ(UI_uidsp_DrawDSImage(area, p, &edge, &logo->image), 0);
  UI_uidsp_CloseDrawingCanvas(area, p);
  EXPECT_EQ(plat_screen_pixel(origin.x, origin.y), Rgb(kColours[3]));
  EXPECT_EQ(plat_screen_pixel(origin.x, origin.y + 15), Rgb(kColours[0]));
  EXPECT_EQ(plat_screen_pixel(origin.x + 1, origin.y), 0x010101u);
}

TEST(AboutRoad, TheLogoShowsTheFilesColoursScaledNearestNeighbour) {
  ASSERT_EQ(AllocEntDB(1), 0);
  Logo logo;
  ReadLogo(&logo);
  const drawtest::DrawArea made = drawtest::MakeDrawArea(100, 100, 40, 20);
  const Entno area = made.area;
  ASSERT_NE(UIP_win32_win_info(made.hwnd), nullptr);

  const DrawingCanvas *canvas = UI_uidsp_OpenDrawingCanvas(area, logo.packet);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->width, 40);
  EXPECT_EQ(canvas->height, 20);
  const DSRect whole{0, 0, canvas->width, canvas->height};
  EXPECT_EQ(UI_uidsp_DrawDSImage(area, logo.packet, &whole, &logo.image), 0);
  EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(area, logo.packet), 0);
  UpdateWindow(made.hwnd);
  ExpectLogoAt({100, 100});
  ExpectEdges(area, &logo, {100, 100});
  FreeLogo(&logo);
}

// ---- Generated draw areas

class GeneratedAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
    unsetenv("QVAPPLRESPATH");
    unsetenv("QVLANG");
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    const int32_t rf = UI_uiapi_LoadResourceFile("about");
    ASSERT_GT(rf, 0);
    window_ = UI_uiapi_FindWinById(rf, 1);
    logo_ = UI_uiapi_FindObjectByWin(window_, 2);
    framed_ = UI_uiapi_FindObjectByWin(window_, 3);
    ASSERT_GT(logo_, 0);
    ASSERT_GT(framed_, 0);
  }

  void TearDown() override {
    if (window_ > 0) UI_uiapi_UninitWindow(window_);
  }

  void Show() {
    ASSERT_EQ(UI_uiapi_InitWindow(window_), 0);
    ASSERT_EQ(UI_uiapi_MapObject(window_), 0);
    Pump();
  }

  static void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) UIP_dispatch_message(&m);
  }

  static HWND Native(int32_t object) { return static_cast<HWND>(DbRecord(1, static_cast<Entno>(object))->handle); }

  static POINT Origin(int32_t object) {
    POINT at{0, 0};
    ClientToScreen(Native(object), &at);
    return at;
  }

  int32_t window_ = 0, logo_ = 0, framed_ = 0;
};

// What the about box's expose handler does: open a canvas on the logo's
// area, draw the logo over the whole canvas, close, also after a failed open.
struct ExposeLog {
  Logo *logo = nullptr;
  int calls = 0;
  int width = 0, height = 0;
};

int32_t DrawLogoOnExpose(uint32_t object, EventRecord *, uintptr_t data) {
  auto *log = reinterpret_cast<ExposeLog *>(data);
  ++log->calls;
  AttributePacket *p = log->logo->packet;
  const DrawingCanvas *canvas = UI_uidsp_OpenDrawingCanvas(object, p);
  if (canvas != nullptr) {
    log->width = canvas->width;
    log->height = canvas->height;
    const DSRect whole{0, 0, canvas->width, canvas->height};
    UI_uidsp_DrawDSImage(object, p, &whole, &log->logo->image);
  }
  UI_uidsp_CloseDrawingCanvas(object, p);
  return 0;
}

TEST_F(GeneratedAreas, TheLogoShowsOnAGeneratedDrawAreaThroughItsExposeHandler) {
  Logo logo;
  ReadLogo(&logo);
  ExposeLog log{&logo};
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(logo_, UI_CB_EXPOSE, DrawLogoOnExpose, reinterpret_cast<uintptr_t>(&log)),
            0);
  Show();
  ASSERT_GE(log.calls, 1);
  EXPECT_EQ(log.width, 40);
  EXPECT_EQ(log.height, 20);
  const POINT origin = Origin(logo_);
  ExpectLogoAt(origin);
  ExpectEdges(logo_, &logo, origin);
  // A forced repaint goes through the handler again and shows the whole logo.
  const int before = log.calls;
  EXPECT_EQ(UI_uidsp_ForceUpdate(logo_), 0);
  Pump();
  EXPECT_GT(log.calls, before);
  ExpectLogoAt(origin);
  FreeLogo(&logo);
}

// A backing-only packet on a generated draw area with a 3-pixel frame: the
// drawing stays in the backing bitmap until the close copies it, inside the
// frame.
TEST_F(GeneratedAreas, ABackingOnlyPacketReachesTheAreaAtTheCloseInsideItsFrame) {
  Show();
  const POINT at = Origin(framed_);
  const DWORD frameBefore = plat_screen_pixel(at.x, at.y);
  const DWORD insideBefore = plat_screen_pixel(at.x + 30, at.y + 20);
  int32_t backingOnly = 1;
  AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_MSW_BACK, &backingOnly);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(UI_uidsp_OpenDrawingCanvas(framed_, p), nullptr);
  UI_uidsp_SetRGBValue(p, 9, 10, 200, 30);
  UI_uidsp_SetColor(p, 9);
  EXPECT_EQ(UI_uidsp_DrawDSRectangle(framed_, p, 0, 0, 60, 40), 0);
  EXPECT_EQ(plat_screen_pixel(at.x + 30, at.y + 20), insideBefore);  // nothing on the screen yet
  EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(framed_, p), 0);
  for (POINT q : {POINT{3, 3}, POINT{30, 20}, POINT{56, 36}}) {
    EXPECT_EQ(plat_screen_pixel(at.x + q.x, at.y + q.y), 0x0AC81Eu) << q.x << "," << q.y;
  }
  EXPECT_EQ(plat_screen_pixel(at.x, at.y), frameBefore);
  EXPECT_EQ(plat_screen_pixel(at.x + 59, at.y + 39), plat_screen_pixel(at.x + 59, at.y + 20));
  EXPECT_NE(plat_screen_pixel(at.x + 2, at.y + 20), 0x0AC81Eu);
  EXPECT_NE(plat_screen_pixel(at.x + 57, at.y + 20), 0x0AC81Eu);
  UI_uidsp_DestroyAttributePacket(p);
}

}  // namespace
