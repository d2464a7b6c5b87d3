// The generation fixture on the screen: its resource file, its image file
// and a preferences file are loaded as an application loads them, window 1
// is generated (hidden) and mapped, and the screen is read back, on the
// headless screen and on a private X server. The screenshots (BMP, kept in
// the build folder as gen_fixture_<screen>.bmp) must show the exact client
// size, the preference colours, the panel titles and labels, the icon's
// pixels and the edit's lines.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiapi.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/wgtgen.h"
#include "pontal/win32/wininfo.h"
#include "tests/platform/user/shot.h"
#include "tests/platform/user/xvfb.h"
#include "tests/testfolder.h"

namespace {

using test_user::Shot;

using Bytes = std::vector<uint8_t>;

void be32(Bytes &b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}
void le16(Bytes &b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void le32(Bytes &b, uint32_t v) {
  le16(b, v & 0xFFFF);
  le16(b, v >> 16);
}

// The logo's four quadrants.
constexpr COLORREF kQuadrant[4] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 200, 0)};

COLORREF LogoAt(int x, int y) { return kQuadrant[(y < 16 ? 0 : 2) + (x < 16 ? 0 : 1)]; }

// The image file: one icon "Fixture.Logo" of 32 x 32 pixels at 24 bits,
// opaque, red, green, blue and yellow quadrants (top left, top right,
// bottom left, bottom right).
Bytes FixtureArchive() {
  Bytes image;
  le32(image, 40);
  le32(image, 32);
  le32(image, 64);  // colour and mask rows
  le16(image, 1);
  le16(image, 24);
  for (int i = 0; i < 6; ++i) le32(image, 0);
  for (int y = 31; y >= 0; --y)
    for (int x = 0; x < 32; ++x) {
      const COLORREF c = LogoAt(x, y);
      image.push_back(GetBValue(c));
      image.push_back(GetGValue(c));
      image.push_back(GetRValue(c));
    }
  image.insert(image.end(), 32 * 4, 0);  // mask rows of 4 bytes: opaque
  Bytes icon;
  le16(icon, 0);
  le16(icon, 1);
  le16(icon, 1);
  icon.insert(icon.end(), {32, 32, 0, 0});
  le16(icon, 1);
  le16(icon, 24);
  le32(icon, static_cast<uint32_t>(image.size()));
  le32(icon, 6 + 16);
  icon.insert(icon.end(), image.begin(), image.end());
  Bytes archive{0x0F, 0x0E, 0x0D, 0x0C};
  be32(archive, 1);
  archive.push_back('I');
  const std::string name = "Fixture.Logo";
  archive.insert(archive.end(), name.begin(), name.end());
  archive.push_back(0);
  be32(archive, static_cast<uint32_t>(icon.size()));
  archive.insert(archive.end(), icon.begin(), icon.end());
  return archive;
}

constexpr COLORREF kWindowBg = RGB(230, 230, 210);
constexpr COLORREF kPanelBg = RGB(210, 230, 250);
constexpr COLORREF kPanelFg = RGB(0, 0, 128);
constexpr COLORREF kButtonBg = RGB(250, 220, 180);
constexpr COLORREF kAreaFg = RGB(128, 0, 0);

const char kPreferences[] =
    "/* The fixture's look. */\n"
    "WINDOW: (BGC=\"230,230,210\");\n"
    "PANEL: (BGC=\"210,230,250\", FGC=\"0,0,128\");\n"
    "TEXT_BUTTON: (BGC=\"250,220,180\");\n"
    "TEXT_AREA: (FGC=\"128,0,0\");\n";

void Write(const std::string &path, const void *data, size_t size) {
  std::ofstream f(path, std::ios::binary);
  f.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
}

void Copy(const std::string &from, const std::string &to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

RECT ClientOnScreen(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&r, origin.x, origin.y);
  return r;
}

HWND NativeOf(int32_t object) { return static_cast<HWND>(DbRecord(1, static_cast<Entno>(object))->handle); }

// Loads the fixture, generates window 1 and checks it hidden; maps it, lets
// pump paint it, writes the screenshot and checks what it shows.
template <typename Pump>
void GenerateAndPhotograph(const std::string &screen, Pump pump) {
  const std::string folder = TestFolder("genshot");
  Copy(std::string(PONTAL_TEST_DATA) + "/gen.res", folder + "/gen.res");
  Copy(std::string(PONTAL_TEST_DATA) + "/gen.txt", folder + "/gen.txt");
  const Bytes icn = FixtureArchive();
  Write(folder + "/gen.icn", icn.data(), icn.size());
  Write(folder + "/pontal.ini", kPreferences, sizeof kPreferences - 1);
  unsetenv("QVAPPLRESPATH");
  unsetenv("QVLANG");
  ASSERT_EQ(UI_uiapi_InitEnv(), 0);
  UI_uiapi_SetResourceSearchPath(folder.c_str(), "american");
  const int32_t rf = UI_uiapi_LoadResourceFile("gen");
  ASSERT_GT(rf, 0);
  const int32_t w = UI_uiapi_FindWinById(rf, 1);
  ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
  HWND window = NativeOf(w);
  ASSERT_NE(window, nullptr);
  // The window, its children and their records go with the test.
  struct Closer {
    HWND window;
    int32_t rf;
    ~Closer() {
      DestroyWindow(window);
      UI_uiapi_UnloadResourceFile(rf);
    }
  } closer{window, rf};
  pump([] { return true; });
  RECT outer;
  GetWindowRect(window, &outer);
  const std::string hiddenPath = std::string(PONTAL_BINARY_DIR) + "/gen_fixture_" + screen + "_hidden.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(hiddenPath.c_str()));
  Shot hidden;
  ASSERT_TRUE(hidden.load(hiddenPath));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(hidden.count(kWindowBg, outer), 0);

  ASSERT_EQ(UI_uiapi_MapObject(w), 0);
  const RECT client = ClientOnScreen(window);
  // Painted when the corner below the edit shows the window's colour and
  // the edit its text.
  EXPECT_TRUE(pump([&] { return plat_screen_pixel(client.right - 4, client.bottom - 4) == 0xE6E6D2u; }));
  const std::string path = std::string(PONTAL_BINARY_DIR) + "/gen_fixture_" + screen + ".bmp";
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  Shot shot;
  ASSERT_TRUE(shot.load(path));

  // The client area is exactly 420 x 330, in the window's preference colour.
  EXPECT_EQ(client.right - client.left, 420);
  EXPECT_EQ(client.bottom - client.top, 330);
  EXPECT_EQ(shot.at(client.left, client.top), kWindowBg);
  EXPECT_EQ(shot.at(client.right - 1, client.bottom - 1), kWindowBg);
  EXPECT_EQ(shot.at(client.left, client.bottom - 1), kWindowBg);
  EXPECT_NE(shot.at(client.right, client.bottom - 1), kWindowBg);
  EXPECT_NE(shot.at(client.right - 1, client.bottom), kWindowBg);
  EXPECT_NE(shot.at(client.left - 1, client.top), kWindowBg);

  // Panels in their preference colour, each titled in its foreground
  // colour on its top line.
  for (int32_t object : {2, 7}) {
    SCOPED_TRACE(object);
    const RECT p = ClientOnScreen(NativeOf(UI_uiapi_FindObjectByWin(w, object)));
    EXPECT_EQ(shot.at(p.right - 8, p.bottom - 8), kPanelBg);
    EXPECT_GT(shot.count(kPanelFg, RECT{p.left, p.top, p.left + 80, p.top + 20}), 15);
    EXPECT_EQ(shot.count(kPanelFg, RECT{p.left + 120, p.top, p.right, p.bottom}), 0);
  }
  // Buttons in theirs, with their labels.
  for (int32_t object : {4, 5}) {
    SCOPED_TRACE(object);
    const RECT b = ClientOnScreen(NativeOf(UI_uiapi_FindObjectByWin(w, object)));
    const RECT face{b.left + 5, b.top + 5, b.right - 5, b.bottom - 5};
    EXPECT_GT(shot.count(kButtonBg, face), 200);
    EXPECT_GT(shot.count(RGB(0, 0, 0), face), 15);
  }
  // The text area's label in its colour.
  const RECT area = ClientOnScreen(NativeOf(UI_uiapi_FindObjectByWin(w, 3)));
  EXPECT_GT(shot.count(kAreaFg, area), 15);
  // The icon's 32 x 32 pixels, quadrant by quadrant, inside the icon area.
  const RECT icon = ClientOnScreen(NativeOf(UI_uiapi_FindObjectByWin(w, 9)));
  int left = -1, top = -1;
  for (int y = icon.top; y < icon.bottom && top < 0; ++y)
    for (int x = icon.left; x < icon.right && left < 0; ++x)
      if (shot.at(x, y) == kQuadrant[0]) left = x, top = y;
  ASSERT_GE(left, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(shot.at(left + x, top + y), LogoAt(x, y)) << x << "," << y;
  for (COLORREF c : kQuadrant) EXPECT_EQ(shot.count(c, icon), 256);
  // The edit's three lines.
  HWND edit = NativeOf(UI_uiapi_FindObjectByWin(w, 10));
  const RECT inside = ClientOnScreen(UIP_win32_win_info(edit)->inner);
  EXPECT_EQ(shot.darkBands(RECT{inside.left, inside.top, inside.right - 20, inside.bottom}), 3);
}

TEST(GenFixtureShot, HeadlessScreenShowsTheGeneratedWindow) {
  plat_setting_set("SCREEN", "headless");
  plat_clock_use_virtual(0);
  UIP_win32_HashInit();
  GenerateAndPhotograph("headless", [](auto pred) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    return pred();
  });
}

class GenFixtureX11 : public test_user::X11Test {};

TEST_F(GenFixtureX11, PrivateXServerShowsTheGeneratedWindow) {
  GenerateAndPhotograph("x11", [this](auto pred) { return pump_until(pred); });
}

}  // namespace
