// Environment variables, code pages, settings and the runtime date helper.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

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

TEST(CodePages, DefaultsAndSettings) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  plat_setting_set("ACP", "932");
  plat_setting_set("OEMCP", "932");
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(GetOEMCP(), 932u);
  plat_setting_set("ACP", nullptr);
  EXPECT_EQ(GetACP(), 1252u);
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
