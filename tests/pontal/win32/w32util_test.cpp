// Utilities of the native back end: OS families (one process per family,
// since the version is read once), the font cache and its fallbacks, the
// modifier mask, the timer window, mnemonic marks and backups.
#include "pontal/win32/w32util.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/uievent.h"
#include "pontal/win32/w32font.h"
#include "pontal/win32/w32input.h"
#include "tests/pontal/win32/w32test.h"

namespace {

struct OsCase {
  const char *setting;
  int32_t family;
};

class OsFamilyTest : public ::testing::TestWithParam<OsCase> {};

TEST_P(OsFamilyTest, TheVersionSettingPicksTheFamily) {
  plat_setting_set("OS", GetParam().setting);
  EXPECT_EQ(UIP_win32_GetOS(), GetParam().family);
  plat_setting_set("OS", "nt");
  EXPECT_EQ(UIP_win32_GetOS(), GetParam().family);  // read once per process
}

INSTANTIATE_TEST_SUITE_P(Families, OsFamilyTest,
                         ::testing::Values(OsCase{"nt", 4}, OsCase{"95", 1}, OsCase{"nt351", 2},
                                           OsCase{"win32s", 0}));

// The font maker's calls, and how many of them it refuses before it makes
// a font.
struct MakerCall {
  int height, weight;
  DWORD italic, charset, pitch;
  std::string face;
};
std::vector<MakerCall> g_calls;
int g_refuse = 0;

HFONT recording_maker(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                      DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision, DWORD clipPrecision,
                      DWORD quality, DWORD pitch, LPCSTR face) {
  g_calls.push_back({height, weight, italic, charset, pitch, face});
  if (static_cast<int>(g_calls.size()) <= g_refuse) return nullptr;
  return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charset,
                     outPrecision, clipPrecision, quality, pitch, face);
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    g_calls.clear();
    g_refuse = 0;
    previous_ = UIP_win32_SetFontMaker(recording_maker);
  }
  void TearDown() override { UIP_win32_SetFontMaker(previous_); }
  UIP_FontMaker previous_ = nullptr;
};

TEST_F(FontTest, OneFontForTwoLetterCasesAndTheFirstFontStaysDefault) {
  HFONT first = UIP_win32_CreateFont("Arial", UIP_FONT_BOLD, 16, 0);
  EXPECT_EQ(UIP_win32_CreateFont("ARIAL", UIP_FONT_BOLD, 16, 0), first);
  EXPECT_EQ(g_calls.size(), 1u);
  HFONT other = UIP_win32_GetFont("Courier", UIP_FONT_FIXED, 12, 0, 99);
  EXPECT_NE(other, first);
  char name[32] = "";
  uint32_t style = 0, charset = 9;
  int32_t height = 0;
  EXPECT_EQ(UIP_win32_GetDefaultFont(name, &style, &height, &charset), first);
  EXPECT_STREQ(name, "Arial");
  EXPECT_EQ(style, static_cast<uint32_t>(UIP_FONT_BOLD));
  EXPECT_EQ(height, 16);
  EXPECT_EQ(charset, 0u);
}

TEST_F(FontTest, StyleBitsBecomeWeightItalicAndPitch) {
  UIP_win32_CreateFont("Face", UIP_FONT_BOLD | UIP_FONT_ITALIC, 20, 128);
  UIP_win32_CreateFont("Face", UIP_FONT_FIXED, 20, 0);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].weight, FW_BOLD);
  EXPECT_EQ(g_calls[0].italic, 1u);
  EXPECT_EQ(g_calls[0].pitch, static_cast<DWORD>(VARIABLE_PITCH | FF_SWISS));
  EXPECT_EQ(g_calls[0].charset, 128u);
  EXPECT_EQ(g_calls[0].height, 20);
  EXPECT_EQ(g_calls[1].weight, FW_NORMAL);
  EXPECT_EQ(g_calls[1].italic, 0u);
  EXPECT_EQ(g_calls[1].pitch, static_cast<DWORD>(FIXED_PITCH | FF_MODERN));
}

TEST_F(FontTest, FallbacksDropAttributesThenTheFaceThenTakeTheSystemFont) {
  g_refuse = 10;  // every attempt refused
  HFONT f = UIP_win32_CreateFont("Face", UIP_FONT_BOLD | UIP_FONT_ITALIC | UIP_FONT_FIXED, 14, 2);
  EXPECT_EQ(f, GetStockObject(SYSTEM_FONT));
  ASSERT_EQ(g_calls.size(), 10u);
  const DWORD pitch = FIXED_PITCH | FF_MODERN;
  const std::vector<std::tuple<int, DWORD, DWORD, DWORD>> steps = {
      {FW_BOLD, 1, 2, pitch}, {0, 1, 2, pitch}, {0, 0, 2, pitch}, {0, 0, 2, 0}, {0, 0, 0, 0}};
  for (size_t i = 0; i < 10; ++i) {
    const auto &[weight, italic, charset, p] = steps[i % 5];
    EXPECT_EQ(g_calls[i].weight, weight) << i;
    EXPECT_EQ(g_calls[i].italic, italic) << i;
    EXPECT_EQ(g_calls[i].charset, charset) << i;
    EXPECT_EQ(g_calls[i].pitch, p) << i;
    EXPECT_EQ(g_calls[i].face, i < 5 ? "Face" : "") << i;
    EXPECT_EQ(g_calls[i].height, 14) << i;
  }
  // The stand-in is cached: asked again, nothing is made.
  EXPECT_EQ(UIP_win32_CreateFont("face", UIP_FONT_BOLD | UIP_FONT_ITALIC | UIP_FONT_FIXED, 14, 2), f);
  EXPECT_EQ(g_calls.size(), 10u);
}

TEST_F(FontTest, TheFirstStepThatSucceedsGivesTheFont) {
  g_refuse = 3;
  HFONT f = UIP_win32_CreateFont("Face", UIP_FONT_BOLD, 14, 0);
  EXPECT_NE(f, nullptr);
  EXPECT_NE(f, GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[3].pitch, 0u);
}

TEST(Input, ModifierMaskFollowsInjectedKeysAndButtons) {
  plat_setting_set("SCREEN", "headless");
  w32test::pump();
  EXPECT_EQ(UIP_win32_GetModifierState() & (UI_STATE_SHIFT | UI_STATE_ALT | UI_STATE_CTRL), 0u);
  plat_inject_key(VK_SHIFT, TRUE);
  plat_inject_key(VK_MENU, TRUE);
  w32test::pump();
  const uint32_t state = UIP_win32_GetModifierState();
  EXPECT_EQ(state & (UI_STATE_SHIFT | UI_STATE_ALT | UI_STATE_CTRL), static_cast<uint32_t>(UI_STATE_SHIFT | UI_STATE_ALT));
  EXPECT_EQ(UIP_win32_ToMouseKeyFlags(state), static_cast<uint32_t>(MK_SHIFT));
  plat_inject_key(VK_SHIFT, FALSE);
  plat_inject_key(VK_MENU, FALSE);
  w32test::pump();
  EXPECT_EQ(UIP_win32_GetModifierState() & (UI_STATE_SHIFT | UI_STATE_ALT), 0u);
}

TEST(Input, MouseMessagesMapToButtons) {
  const std::vector<std::tuple<UINT, WPARAM, uint32_t, uint32_t>> cases = {
      {WM_LBUTTONDOWN, 0, 1, 1}, {WM_NCRBUTTONUP, 0, 3, 3}, {WM_MBUTTONDBLCLK, 0, 2, 2},
      {4030, 0, 1, 1},           {WM_MOUSEWHEEL, 0, 0, 0},  {4041, 3, 3, 0},
  };
  for (const auto &[message, wp, logical, physical] : cases) {
    EXPECT_EQ(UIP_win32_MessageToButton(message, wp), logical) << message;
    EXPECT_EQ(UIP_win32_MessageToButtonIndex(message, wp), physical) << message;
  }
}

std::vector<uint32_t> g_fired;

TEST(Timer, FiresTheCallbackWithItsIdUnderTheVirtualClock) {
  plat_setting_set("SCREEN", "headless");
  plat_clock_use_virtual(1000);
  EXPECT_EQ(UIP_win32_StopTimer(5), -1);  // no timer window yet
  ASSERT_EQ(UIP_win32_StartTimer([](uint32_t id) { g_fired.push_back(id); }, 5, 100), 0);
  plat_clock_advance(50);
  w32test::pump();
  EXPECT_TRUE(g_fired.empty());
  plat_clock_advance(60);
  w32test::pump();
  EXPECT_EQ(g_fired, (std::vector<uint32_t>{5}));
  EXPECT_EQ(UIP_win32_StopTimer(5), 0);
  plat_clock_advance(500);
  w32test::pump();
  EXPECT_EQ(g_fired.size(), 1u);
}

TEST(Mnemonic, MarksAreStrippedAndRead) {
  const std::vector<std::tuple<const char *, const char *, char>> cases = {
      {"&File", "File", 'F'},         {"Save (&S)", "Save ", 'S'}, {"A&B&C", "AB&C", 'B'},
      {"Plain", "Plain", 0},          {"(&x", "(x", 'x'},          {"End&", "End", 0},
  };
  for (const auto &[label, stripped, mnemonic] : cases) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", label);
    UIP_win32_StripMnemonic(buffer);
    EXPECT_STREQ(buffer, stripped) << label;
    EXPECT_EQ(UIP_win32_GetMnemonicChar(label), mnemonic) << label;
  }
  EXPECT_EQ(UIP_win32_GetMnemonicChar(nullptr), 0);
}

TEST(Backup, AWriteCutByTheFileSizeLimitFailsAndLeavesNoBackup) {
  const std::string dir = std::string(PONTAL_BINARY_DIR) + "/w32util-backup-" + std::to_string(getpid());
  ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
  const std::string path = dir + "/big.res";
  FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::vector<char> data(200000, 'x');
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
  EXPECT_EQ(UIP_win32_IsFileReadable(path.c_str()), 1);
  EXPECT_EQ(UIP_win32_IsDirectory(dir.c_str()), 1);
  EXPECT_EQ(UIP_win32_IsFileReadable((dir + "/none").c_str()), 0);
  EXPECT_EQ(UIP_win32_BackupFile((dir + "/none").c_str()), -1);
  EXPECT_EQ(UIP_win32_BackupFile(path.c_str()), 0);
  std::remove((path + "~").c_str());
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{100000, 100000};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  EXPECT_EQ(UIP_win32_BackupFile(path.c_str()), -1);
  EXPECT_EQ(access((path + "~").c_str(), F_OK), -1);
}

TEST(Helpers, CopyStringReplacesItsBufferAndFreeRefusesNull) {
  const char *a = UIP_win32_CopyString("one");
  EXPECT_STREQ(a, "one");
  EXPECT_STREQ(UIP_win32_CopyString("two"), "two");
  EXPECT_EQ(UIP_win32_CopyString(nullptr), nullptr);
  EXPECT_EQ(UIP_win32_Free(nullptr), -1);
  EXPECT_EQ(UIP_win32_StrLen(nullptr), 0);
  EXPECT_EQ(UIP_win32_StrLen("abc"), 3);
  EXPECT_EQ(UIP_win32_Identity(77), 77u);
}

}  // namespace
