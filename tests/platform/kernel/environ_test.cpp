// Environment variables, code pages, settings and the runtime date helper.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "platform/windows.h"
#include "platform/plat.h"

TEST(Environment, GetReportsLengthOrNeededSizeOrMissing) {
  ASSERT_TRUE(SetEnvironmentVariableA("PLAT_TEST_VAR", "hello"));
  char buffer[16];
  EXPECT_EQ(GetEnvironmentVariableA("PLAT_TEST_VAR", buffer, sizeof buffer), 5u);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(GetEnvironmentVariableA("PLAT_TEST_VAR", buffer, 5), 6u);  // needs the terminator
  ASSERT_TRUE(SetEnvironmentVariableA("PLAT_TEST_VAR", nullptr));
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableA("PLAT_TEST_VAR", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
}

// The locale changes through the layer, as the code pages are read again
// only after such a change.
void clear_locale() {
  SetEnvironmentVariableA("LC_ALL", nullptr);
  SetEnvironmentVariableA("LC_CTYPE", nullptr);
  SetEnvironmentVariableA("LANG", nullptr);
}

TEST(CodePages, DefaultsAndSettings) {
  clear_locale();
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  plat_setting_set("ACP", "932");
  plat_setting_set("OEMCP", "932");
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(GetOEMCP(), 932u);
  plat_setting_set("ACP", nullptr);
  EXPECT_EQ(GetACP(), 1252u);
}

TEST(CodePages, FollowTheFirstSetLocaleVariable) {
  struct Case {
    const char *lc_all, *lc_ctype, *lang;
    UINT acp, oemcp;
  } cases[] = {
      {nullptr, nullptr, nullptr, 1252, 437},
      {nullptr, nullptr, "ja_JP.UTF-8", 932, 932},
      {nullptr, nullptr, "ja", 932, 932},
      {nullptr, nullptr, "ja.SJIS", 932, 932},
      {nullptr, nullptr, "ja@euro", 932, 932},
      {nullptr, nullptr, "jam", 1252, 437},
      {nullptr, nullptr, "en_US.UTF-8", 1252, 437},
      {nullptr, "ja_JP", "en_US", 932, 932},
      {"C", "ja_JP", "ja_JP", 1252, 437},
      {"", "", "ja_JP", 932, 932},  // empty counts as unset
      {"ja_JP.eucJP", "en_GB", nullptr, 932, 932},
  };
  for (const Case &c : cases) {
    clear_locale();
    if (c.lc_all != nullptr) SetEnvironmentVariableA("LC_ALL", c.lc_all);
    if (c.lc_ctype != nullptr) SetEnvironmentVariableA("LC_CTYPE", c.lc_ctype);
    if (c.lang != nullptr) SetEnvironmentVariableA("LANG", c.lang);
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + "/" + (c.lc_ctype ? c.lc_ctype : "-") +
                 "/" + (c.lang ? c.lang : "-"));
    EXPECT_EQ(GetACP(), c.acp);
    EXPECT_EQ(GetOEMCP(), c.oemcp);
  }
}

TEST(CodePages, SettingsOverrideTheLocale) {
  clear_locale();
  SetEnvironmentVariableA("LANG", "ja_JP.UTF-8");
  plat_setting_set("ACP", "1252");
  plat_setting_set("OEMCP", "850");
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 850u);
  SetEnvironmentVariableA("LANG", nullptr);
  plat_setting_set("ACP", "932");
  plat_setting_set("OEMCP", "932");
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(GetOEMCP(), 932u);
}

TEST(Settings, EnvironmentIsTheFallback) {
  setenv("PLATFORM_SCREEN_WIDTH", "800", 1);
  EXPECT_EQ(plat_setting_int("SCREEN_WIDTH", 640), 800);
  plat_setting_set("SCREEN_WIDTH", "1024");
  EXPECT_EQ(plat_setting_int("SCREEN_WIDTH", 640), 1024);
  plat_setting_set("SCREEN_WIDTH", "wide");
  EXPECT_EQ(plat_setting_int("SCREEN_WIDTH", 640), 640);
}

TEST(Runtime, StrdateIsMonthDayYear) {
  char buffer[9];
  ASSERT_EQ(_strdate(buffer), buffer);
  EXPECT_TRUE(std::regex_match(buffer, std::regex("[01][0-9]/[0-3][0-9]/[0-9][0-9]"))) << buffer;
}
