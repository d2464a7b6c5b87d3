// The window device on a real X server: one drawing of lines, shapes, text
// and an image on a draw area, read back from a private Xvfb as a screenshot,
// must equal pixel for pixel inside the draw area what the headless screen
// shows of the same drawing. The screen is chosen once a process, so the
// headless drawing is made in a child process forked before the X server is
// opened. Both screenshots stay in the build folder for a look
// (draw_x11_screenshot.bmp, draw_headless_screenshot.bmp).
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawtest.h"
#include "platform/plat.h"
#include "platform/windows.h"
#include "pontal/db/database.h"
#include "pontal/uidsp.h"
#include "tests/platform/user/xvfb.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace windowshot_test {
namespace {

namespace {

constexpr int kLeft = 40;
constexpr int kTop = 30;
constexpr int kWidth = 320;
constexpr int kHeight = 200;

enum Colour { kPaper = 0, kRed, kBlue, kGreen, kBlack, kYellow, kColours };
constexpr uint8_t kRgb[kColours][3] = {{250, 250, 240}, {200, 30, 30}, {30, 90, 200},
                                       {20, 150, 60},   {0, 0, 0},     {240, 200, 40}};

DWORD Pixel(Colour c) { return (static_cast<DWORD>(kRgb[c][0]) << 16) | (kRgb[c][1] << 8) | kRgb[c][2]; }

// Draws the drawing on a new draw area through a window packet; true when
// every call succeeded.
bool DrawScene() {
  if (AllocEntDB(1) != 0) {
    return false;
  }
  const drawtest::DrawArea made = drawtest::MakeDrawArea(kLeft, kTop, kWidth, kHeight);
  const intptr_t area = made.area;
  UpdateWindow(made.hwnd);
  AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_MSW, nullptr);
  if (!p) {
    return false;
  }
  for (int i = 0; i < kColours; ++i) {
    UI_uidsp_SetRGBValue(p, i, kRgb[i][0], kRgb[i][1], kRgb[i][2]);
  }
  bool ok = UI_uidsp_OpenDrawingCanvas(area, p) != nullptr;
  auto check = [&](int32_t result) { ok = ok && result == 0; };
  UI_uidsp_SetBgColor(p, kPaper);
  check(UI_uidsp_ClearDrawingCanvas(area, p));

  // Lines: thin, wide, dashed, the packet's own pattern, segments.
  const DSPoint zigzag[5] = {{10, 10}, {40, 60}, {70, 10}, {100, 60}, {130, 10}};
  UI_uidsp_SetColor(p, kRed);
  check(UI_uidsp_DrawDSPolyline(area, p, 5, zigzag));
  UI_uidsp_SetColor(p, kBlue);
  UI_uidsp_SetLineWidth(p, 4);
  const DSPoint wide[3] = {{10, 80}, {80, 70}, {150, 95}};
  check(UI_uidsp_DrawDSPolyline(area, p, 3, wide));
  UI_uidsp_SetLineWidth(p, 1);
  UI_uidsp_SetColor(p, kGreen);
  UI_uidsp_SetLineType(p, 2);
  check(UI_uidsp_DrawDSLine(area, p, 10, 105, 150, 105));
  const uint8_t pattern[4] = {6, 3, 2, 3};
  UI_uidsp_SetLineTypePattern(p, 101, 2, 4, pattern);
  UI_uidsp_SetLineType(p, 101);
  UI_uidsp_SetColor(p, kBlack);
  const DSPoint patterned[3] = {{10, 115}, {150, 115}, {150, 125}};
  check(UI_uidsp_DrawDSPolyline(area, p, 3, patterned));
  UI_uidsp_SetLineType(p, 0);
  UI_uidsp_SetColor(p, kRed);
  const DSPoint segments[4] = {{160, 10}, {160, 60}, {165, 60}, {175, 10}};
  check(UI_uidsp_DrawDSSegments(area, p, 2, segments));

  // Shapes: a filled and a stippled rectangle, a polygon, a circle, an arc,
  // markers.
  UI_uidsp_SetColor(p, kYellow);
  check(UI_uidsp_DrawDSRectangle(area, p, 185, 10, 60, 40));
  UI_uidsp_SetColor(p, kBlue);
  UI_uidsp_SetFillType(p, 1);
  check(UI_uidsp_DrawDSRectangle(area, p, 255, 10, 55, 40));
  UI_uidsp_SetFillType(p, 0);
  UI_uidsp_SetColor(p, kGreen);
  const DSPoint triangle[3] = {{190, 60}, {240, 60}, {215, 95}};
  check(UI_uidsp_DrawDSPolygon(area, p, 3, triangle));
  UI_uidsp_SetColor(p, kBlack);
  check(UI_uidsp_DrawDSCircle(area, p, 40, 160, 28));
  UI_uidsp_SetColor(p, kRed);
  const DSRect arcBox{80, 135, 60, 50};
  check(UI_uidsp_DrawDSArc(area, p, &arcBox, 0.5F, 3.5F));
  UI_uidsp_SetColor(p, kBlue);
  UI_uidsp_SetMarkerSize(p, 4);
  const DSPoint markers[3] = {{260, 70}, {275, 80}, {290, 70}};
  check(UI_uidsp_DrawDSPolymarker(area, p, 3, markers));

  // Text centred in its rectangle.
  UI_uidsp_SetColor(p, kBlack);
  UI_uidsp_SetFontInfo(p, 0, 16);
  const DSRect textBox{160, 100, 150, 24};
  check(UI_uidsp_DrawDSText(area, p, &textBox, "Dravik 313", 10));

  // An image of 8 x 4 colour indexes stretched eightfold.
  std::vector<uint8_t> pixels(32);
  for (int i = 0; i < 32; ++i) {
    pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(1 + (i % 8 + i / 8) % (kColours - 1));
  }
  const DSImage image{8, 4, 0, 1, 0, pixels.data(), 0, 0};
  const DSRect imageBox{180, 140, 64, 32};
  check(UI_uidsp_DrawDSImage(area, p, &imageBox, &image));

  check(UI_uidsp_CloseDrawingCanvas(area, p));
  UI_uidsp_DestroyAttributePacket(p);
  return ok;
}

// A 24-bit bottom-up screenshot as the layer writes it.
struct Shot {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bytes;
  bool Load(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
      return false;
    }
    width = bytes[18] | (bytes[19] << 8);
    height = bytes[22] | (bytes[23] << 8);
    return bytes.size() >= 54 + static_cast<size_t>((width * 3 + 3) & ~3) * height;
  }
  DWORD At(int x, int y) const {
    const size_t row = static_cast<size_t>((width * 3 + 3) & ~3);
    const size_t i = 54 + static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) * 3;
    return (static_cast<DWORD>(bytes[i + 2]) << 16) | (bytes[i + 1] << 8) | bytes[i];
  }
};

std::string ShotPath(const char *name) { return std::string(PONTAL_BINARY_DIR) + "/" + name; }

// The headless screenshot of the drawing, made in a child process: true when
// the child drew and wrote it.
bool HeadlessShot(const std::string &path) {
  const pid_t child = fork();
  if (child < 0) {
    return false;
  }
  if (child == 0) {
    plat_setting_set("SCREEN", "headless");
    const bool ok = DrawScene() && plat_write_screen_bmp(path.c_str());
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class WindowShot : public test_user::X11Test {
 protected:
  void SetUp() override {
    // Before the X server: the child must not inherit a chosen screen.
    headlessMade_ = HeadlessShot(ShotPath("draw_headless_screenshot.bmp"));
    X11Test::SetUp();
  }
  bool headlessMade_ = false;
};

TEST_F(WindowShot, TheXServerShowsTheDrawingAsTheHeadlessScreenDoesInsideTheDrawArea) {
  ASSERT_TRUE(headlessMade_);
  Shot headless;
  ASSERT_TRUE(headless.Load(ShotPath("draw_headless_screenshot.bmp")));

  ASSERT_TRUE(DrawScene());
  // Until the server shows it: the middle of the filled rectangle.
  const int probeX = kLeft + 215;
  const int probeY = kTop + 30;
  EXPECT_TRUE(pump_until([&] { return plat_screen_pixel(probeX, probeY) == Pixel(kYellow); }));
  const std::string path = ShotPath("draw_x11_screenshot.bmp");
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  Shot x11;
  ASSERT_TRUE(x11.Load(path));
  ASSERT_GE(x11.width, kLeft + kWidth);
  ASSERT_GE(x11.height, kTop + kHeight);

  int differing = 0;
  std::string first;
  std::vector<int> seen(kColours, 0);
  for (int y = kTop; y < kTop + kHeight; ++y) {
    for (int x = kLeft; x < kLeft + kWidth; ++x) {
      const DWORD shown = x11.At(x, y);
      if (shown != headless.At(x, y)) {
        if (differing++ == 0) {
          first = std::to_string(x) + "," + std::to_string(y);
        }
      }
      for (int c = 0; c < kColours; ++c) {
        seen[static_cast<size_t>(c)] += shown == Pixel(static_cast<Colour>(c));
      }
    }
  }
  EXPECT_EQ(differing, 0) << "first differing pixel at " << first;
  // The drawing is there, not two empty areas: every colour shows, the paper
  // most.
  for (int c = 0; c < kColours; ++c) {
    EXPECT_GT(seen[static_cast<size_t>(c)], 40) << "colour " << c;
  }
  EXPECT_GT(seen[kPaper], kWidth * kHeight / 2);
  // Where the drawing says: the thin zigzag's start, the circle's leftmost
  // point, a stretched image cell, and the stipple's checkerboard.
  EXPECT_EQ(x11.At(kLeft + 10, kTop + 10), Pixel(kRed));
  EXPECT_EQ(x11.At(kLeft + 12, kTop + 160), Pixel(kBlack));
  EXPECT_EQ(x11.At(kLeft + 183, kTop + 143), Pixel(kRed));
  EXPECT_NE(x11.At(kLeft + 260, kTop + 20), x11.At(kLeft + 261, kTop + 20));
}

}  // namespace

}  // namespace
}  // namespace windowshot_test
