// Product settings (environment first, then the registry keys in their
// order, no key left open, stored terminators and values that fill the
// buffer), the registry base, the status maps and the code-page helpers.
#include "dravik/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/plat.h"
#include "platform/windows.h"
#include "tests/testfolder.h"

namespace {

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", TestFolder("dravik-config").c_str(), 1);
    unsetenv("DEV_QVRESOURCE");
    SetRegistryBase("VelkorSystems\\Velkor");
  }

  // Stores value name under HKEY_LOCAL_MACHINE\key with exactly size bytes.
  static void Store(const char *key, const char *name, const void *data, DWORD size) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS)
        << key;
    ASSERT_EQ(RegSetValueExA(handle, name, 0, REG_SZ, static_cast<const BYTE *>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(handle);
  }
  static void StoreText(const char *key, const char *name, const char *text) {
    Store(key, name, text, static_cast<DWORD>(std::strlen(text) + 1));
  }
};

TEST_F(Settings, EnvironmentOverridesTheRegistry) {
  StoreText("Software\\VelkorSystems\\Velkor", "QVRESOURCE", "/from/registry");
  setenv("DEV_QVRESOURCE", "/from/environment", 1);
  const char *value = GetProductSetting("QVRESOURCE");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "/from/environment");
  value = GetProductSettingOf("QVRESOURCE", "");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "/from/environment");
  EXPECT_EQ(plat_reg_open_keys(), 0u);
}

TEST_F(Settings, EnvironmentValueTooLongForTheBufferCountsAsUnset) {
  StoreText("Software\\VelkorSystems\\Velkor", "QVRESOURCE", "/from/registry");
  setenv("DEV_QVRESOURCE", std::string(1024, 'x').c_str(), 1);
  const char *value = GetProductSetting("QVRESOURCE");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "/from/registry");
  setenv("DEV_QVRESOURCE", std::string(1023, 'y').c_str(), 1);  // fits with its terminator
  value = GetProductSetting("QVRESOURCE");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::string(value), std::string(1023, 'y'));
}

TEST_F(Settings, TheRegistryBaseKeyIsFoundOnTheLastTry) {
  // The program's product name is empty, so the first three keys name no key
  // (they hold an empty component); the base key answers.
  StoreText("Software\\VelkorSystems\\Velkor", "QVRESOURCE", "/base");
  const char *value = GetProductSetting("QVRESOURCE");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "/base");
  EXPECT_EQ(plat_reg_open_keys(), 0u);
}

TEST_F(Settings, KeysAreTriedFromTheLongestWithAProduct) {
  const char *keys[] = {"Software\\VelkorSystems\\Velkor\\Tool\\V5R2M1\\TEST",
                        "Software\\VelkorSystems\\Velkor\\Tool\\V5R2M1",
                        "Software\\VelkorSystems\\Velkor\\Tool",
                        "Software\\VelkorSystems\\Velkor"};
  // Store the value under the keys from `first` on; the longest one answers.
  // With none of the four, the key above them is not asked.
  for (int first = 0; first <= 4; ++first) {
    SCOPED_TRACE(first);
    std::string folder = TestFolder("dravik-config") + "/" + std::to_string(first);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    StoreText("Software\\VelkorSystems", "S", "above");
    for (int k = first; k < 4; ++k) StoreText(keys[k], "S", keys[k]);
    const char *value = GetProductSettingOf("S", "tool");
    if (first == 4) {
      EXPECT_EQ(value, nullptr);
    } else {
      ASSERT_NE(value, nullptr);
      EXPECT_STREQ(value, keys[first]);
    }
  }
  EXPECT_EQ(plat_reg_open_keys(), 0u);
}

TEST_F(Settings, TwinWithoutProductAsksTheBaseKeyFirstThenItsParent) {
  StoreText("Software\\VelkorSystems", "S", "parent");
  const char *value = GetProductSettingOf("S", nullptr);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "parent");
  StoreText("Software\\VelkorSystems\\Velkor", "S", "base");
  value = GetProductSettingOf("S", "");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "base");
  value = GetProductSetting("S");  // the same key, on its fourth try
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "base");
  EXPECT_EQ(plat_reg_open_keys(), 0u);
}

TEST_F(Settings, NothingAnywhereGivesNullAndLeavesNoKeyOpen) {
  StoreText("Software\\VelkorSystems\\Velkor", "Other", "x");
  EXPECT_EQ(GetProductSetting("QVRESOURCE"), nullptr);
  EXPECT_EQ(GetProductSettingOf("QVRESOURCE", ""), nullptr);
  EXPECT_EQ(GetProductSettingOf("QVRESOURCE", "Tool"), nullptr);
  EXPECT_EQ(plat_reg_open_keys(), 0u);
}

TEST_F(Settings, StoredTerminatorsAndValuesFillingTheBuffer) {
  const char *key = "Software\\VelkorSystems\\Velkor";
  Store(key, "Bare", "abc", 3);  // without terminator: one is written after it
  const char *value = GetProductSetting("Bare");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "abc");
  Store(key, "Twice", "abc\0", 5);  // stored with one, plus an extra one
  value = GetProductSetting("Twice");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "abc");

  std::string full(1024, 'f');  // fills the buffer with no room for a terminator
  Store(key, "Full", full.data(), 1024);
  EXPECT_EQ(GetProductSetting("Full"), nullptr);
  std::string ended(1023, 'e');  // fills the buffer, its last byte the terminator
  Store(key, "Ended", ended.c_str(), 1024);
  value = GetProductSetting("Ended");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::string(value), ended);
  Store(key, "Long", std::string(2000, 'l').c_str(), 2001);  // longer than the buffer
  EXPECT_EQ(GetProductSetting("Long"), nullptr);
  EXPECT_EQ(plat_reg_open_keys(), 0u);
}

TEST(RegistryBase, KeepsAtMostFiftyCharacters) {
  EXPECT_STREQ(GetRegistryBase(), "");
  SetRegistryBase("VelkorSystems\\Velkor");
  EXPECT_STREQ(GetRegistryBase(), "VelkorSystems\\Velkor");
  SetRegistryBase(nullptr);
  EXPECT_STREQ(GetRegistryBase(), "VelkorSystems\\Velkor");
  std::string longer(60, 'b');
  CopyRegistryBase(longer.c_str());
  EXPECT_EQ(std::string(GetRegistryBase()), std::string(50, 'b'));
}

TEST(StatusMaps, ErrnoValues) {
  struct Case {
    int code;
    int32_t status;
  } cases[] = {{0, 0},          {EPERM, -103},  {EACCES, -103}, {EROFS, -103}, {ENOENT, -102},
               {EIO, -106},     {ENOMEM, -104}, {ENOSPC, -104}, {EBUSY, -105}, {EEXIST, -108},
               {ENOTDIR, -107}, {EISDIR, -107}, {ENFILE, -109}, {EMFILE, -109}, {EINVAL, -101},
               {EPIPE, -101}};
  for (const Case &c : cases) {
    errno = c.code;
    EXPECT_EQ(MapErrnoToStatus(), c.status) << c.code;
  }
}

TEST(StatusMaps, SystemErrorCodes) {
  struct Case {
    DWORD code;
    int32_t status;
  } cases[] = {{2, -102},  {3, -102},   {15, -102},  {4, -109},      {36, -109},  {5, -103},
               {12, -103}, {16, -103},  {19, -103},  {21, -103},     {26, -103},  {82, -103},
               {8, -3},    {14, -3},    {32, -105},  {33, -105},     {108, -105}, {170, -105},
               {39, -104}, {112, -104}, {80, -108},  {183, -108},    {0, -101},   {87, -101},
               {0x10002, -102}};  // only the low 16 bits count
  for (const Case &c : cases) {
    SetLastError(c.code);
    EXPECT_EQ(MapLastErrorToStatus(), c.status) << c.code;
  }
}

TEST(StatusMaps, LastStatusMapsOnRequest) {
  errno = ENOENT;
  SetLastStatus(-100);
  EXPECT_EQ(GetLastStatus(), -102);
  SetLastError(183);
  SetLastStatus(-6);
  EXPECT_EQ(GetLastStatus(), -108);
  SetLastStatus(-42);
  EXPECT_EQ(GetLastStatus(), -42);
}

TEST(CodePages, LanguageIndexOfTheAnsiCodePage) {
  struct Case {
    const char *acp;
    int32_t index;
  } cases[] = {{"932", 1}, {"950", 2}, {"949", 3}, {"936", 4},
               {"1252", 5}, {"1250", 6}, {"1251", 7}, {"437", 0}, {"65001", 0}};
  for (const Case &c : cases) {
    plat_setting_set("ACP", c.acp);
    int32_t index = -9;
    GetCodePageLanguage(&index);
    EXPECT_EQ(index, c.index) << c.acp;
  }
}

TEST(CodePages, LeadBytesPerLanguage) {
  struct Case {
    int32_t language;
    unsigned char byte;
    int32_t lead;
  } cases[] = {{1, 0x80, 0}, {1, 0x81, 1}, {1, 0x9F, 1}, {1, 0xA0, 0}, {1, 0xDF, 0},
               {1, 0xE0, 1}, {1, 0xFC, 1}, {1, 0xFD, 0}, {2, 0x80, 0}, {2, 0x81, 1},
               {2, 0xFE, 1}, {2, 0xFF, 0}, {3, 0xA0, 1}, {4, 0xA0, 0}, {4, 0xA1, 1},
               {4, 0xFE, 1}, {4, 0xFF, 0}, {5, 0x81, 0}, {0, 0x81, 0}, {7, 0xE0, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(IsLeadByteForLanguage(c.language, c.byte), c.lead) << c.language << " " << +c.byte;
}

TEST(CodePages, IndexIsKeptAfterTheFirstUse) {
  plat_setting_set("ACP", "932");
  EXPECT_EQ(IsLeadByteOfCodePage(0x82), 1);
  plat_setting_set("ACP", "1252");
  EXPECT_EQ(IsLeadByteOfCodePage(0x82), 1);
}

TEST(CodePages, NoLeadBytesUnder1252) {
  plat_setting_set("ACP", "1252");
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_EQ(IsLeadByteOfCodePage(static_cast<unsigned char>(byte)), 0) << byte;
  char text[] = "ab\x82" "a\xE0z";
  EXPECT_STREQ(UpperCaseDbcs(text), "AB\x82" "A\xE0Z");
}

TEST(CodePages, UpperCaseLeavesDoubleByteCharactersAlone) {
  plat_setting_set("ACP", "932");
  struct Case {
    const char *text, *upper;
  } cases[] = {
      {"dravik", "DRAVIK"},
      {"a\x82" "a" "b", "A\x82" "a" "B"},  // the trail byte 0x61 stays
      {"\xE0z" "z", "\xE0z" "Z"},
      {"x\x81", "X\x81"},                  // a lead byte before the end ends the walk
      {"", ""},
      {"\xA0q", "\xA0Q"},                  // half-width katakana are single bytes
  };
  for (const Case &c : cases) {
    char text[32];
    std::snprintf(text, sizeof text, "%s", c.text);
    EXPECT_STREQ(UpperCaseDbcs(text), c.upper) << c.text;
  }
}

}  // namespace
