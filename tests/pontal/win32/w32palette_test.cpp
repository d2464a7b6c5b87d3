// The toolkit palette on the platform's emulated palette display: built by
// the first window, realised when palettes change. Each test runs in a
// process of its own, so the display setting is made before anything is
// drawn.
#include <gtest/gtest.h>

#include "platform/wingdi.h"
#include "pontal/win32/w32window.h"
#include "tests/pontal/win32/w32ents.h"

namespace {

class PaletteTest : public w32ents::EntWinTest {};

TEST_F(PaletteTest, TheFirstWindowOnAPaletteDisplayBuildsThePaletteWithTheStaticColoursStandingForThemselves) {
  plat_setting_set("PALETTE_DISPLAY", "1");
  EXPECT_EQ(UIP_win32_GetToolkitPalette(), nullptr);
  const Entno w = WindowEnt();
  HWND top = ShownWindow(w);
  HPALETTE palette = UIP_win32_GetToolkitPalette();
  ASSERT_NE(palette, nullptr);
  PALETTEENTRY entries[256];
  ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
  for (int i : {0, 9, 246, 255}) {
    EXPECT_EQ(entries[i].peFlags, PC_EXPLICIT) << i;
    EXPECT_EQ(entries[i].peRed, i) << i;
    EXPECT_EQ(entries[i].peGreen, 0) << i;
  }
  for (int i : {10, 128, 245}) EXPECT_EQ(entries[i].peFlags, PC_NOCOLLAPSE) << i;
  // A second window shares it; a drawing device coming later keeps it.
  const Entno second = WindowEnt();
  ShownWindow(second, 500, 100);
  EXPECT_EQ(UIP_win32_GetToolkitPalette(), palette);
  UIP_win32_SetToolkitPalette(nullptr);
  EXPECT_EQ(UIP_win32_GetToolkitPalette(), palette);
  // The change its own realisation caused needs nothing; another's is
  // realised and answered.
  EXPECT_EQ(SendMessageA(top, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(top), 0), 0);
  w32test::hook_log().calls.clear();
  EXPECT_EQ(SendMessageA(top, WM_PALETTECHANGED, 0, 0), 1);
  EXPECT_EQ(SendMessageA(top, WM_QUERYNEWPALETTE, 0, 0), 1);
  // The common handler and the later phases do not run.
  EXPECT_EQ(w32test::phases_of(top, WM_PALETTECHANGED), (std::vector<uint32_t>{0}));
}

TEST_F(PaletteTest, OnATrueColourDisplayNoPaletteIsMade) {
  const Entno w = WindowEnt();
  HWND top = ShownWindow(w);
  EXPECT_EQ(UIP_win32_GetToolkitPalette(), nullptr);
  w32test::hook_log().calls.clear();
  SendMessageA(top, WM_PALETTECHANGED, 0, 0);
  EXPECT_EQ(w32test::phases_of(top, WM_PALETTECHANGED), (std::vector<uint32_t>{0, 1, 2}));
}

}  // namespace
