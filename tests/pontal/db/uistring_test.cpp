// The UI_uiapi_ character and string wrappers, null arguments included.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/plat.h"
#include "pontal/uiapi.h"

namespace {

TEST(StringFunctions, CharacterClasses) {
  struct Case {
    int32_t (*test)(int32_t);
    int32_t yes, no;
  } cases[] = {
      {UI_uiapi_Isalpha, 'q', '1'},  {UI_uiapi_Isalnum, '7', '_'}, {UI_uiapi_Isdigit, '0', 'a'},
      {UI_uiapi_Isxdigit, 'F', 'g'}, {UI_uiapi_Isspace, '\t', 'x'}, {UI_uiapi_Iscntrl, 0x7f, 'A'},
  };
  for (const Case &c : cases) {
    EXPECT_NE(c.test(c.yes), 0) << c.yes;
    EXPECT_EQ(c.test(c.no), 0) << c.no;
    EXPECT_EQ(c.test(-1), 0);
    EXPECT_EQ(c.test(0x12345), 0);  // outside the single-byte range: no class, no fault
  }
  EXPECT_EQ(UI_uiapi_Toupper('a'), 'A');
  EXPECT_EQ(UI_uiapi_Tolower('Q'), 'q');
  EXPECT_EQ(UI_uiapi_Toupper(0x1000), 0x1000);
}

TEST(StringFunctions, JapaneseCodePageKnowsShiftJisClasses) {
  plat_setting_set("ACP", "932");
  EXPECT_NE(UI_uiapi_Isalpha(0x8260), 0);  // full-width A
  EXPECT_NE(UI_uiapi_Isalpha(0x829A), 0);  // full-width z
  EXPECT_NE(UI_uiapi_Isalpha(0xB1), 0);    // half-width katakana
  EXPECT_EQ(UI_uiapi_Isalpha(0x824F), 0);
  EXPECT_NE(UI_uiapi_Isdigit(0x824F), 0);  // full-width 0
  EXPECT_NE(UI_uiapi_Isalnum(0x8258), 0);
  EXPECT_NE(UI_uiapi_Isspace(0x8140), 0);  // ideographic space
  EXPECT_EQ(UI_uiapi_Isxdigit(0x8260), 0);
  EXPECT_NE(UI_uiapi_Isalpha('a'), 0);
}

TEST(StringFunctions, WesternCodePageHasNoMultibyteMembers) {
  plat_setting_set("ACP", "1252");
  EXPECT_EQ(UI_uiapi_Isalpha(0x8260), 0);
  EXPECT_EQ(UI_uiapi_Isalpha(0xB1), 0);
  EXPECT_EQ(UI_uiapi_Isspace(0x8140), 0);
}

TEST(StringFunctions, CaseConversionInPlace) {
  char text[] = "MiXed 1";
  EXPECT_EQ(UI_uiapi_Strupr(text), text);
  EXPECT_STREQ(text, "MIXED 1");
  EXPECT_STREQ(UI_uiapi_Strlwr(text), "mixed 1");
  EXPECT_EQ(UI_uiapi_Strupr(nullptr), nullptr);
}

TEST(StringFunctions, CopyWithNullSourceLeavesTheDestinationEmpty) {
  char dest[16] = "old";
  EXPECT_EQ(UI_uiapi_Strcpy(dest, nullptr), dest);
  EXPECT_STREQ(dest, "");
  EXPECT_STREQ(UI_uiapi_Strcpy(dest, "new"), "new");
  EXPECT_STREQ(UI_uiapi_Strcat(dest, "er"), "newer");
  EXPECT_STREQ(UI_uiapi_Strncat(dest, "12345", 2), "newer12");
  std::memset(dest, 'z', sizeof dest);
  UI_uiapi_Strncpy(dest, "ab", 3);
  EXPECT_STREQ(dest, "ab");
  EXPECT_EQ(UI_uiapi_Strcpy(nullptr, "x"), nullptr);
  EXPECT_EQ(UI_uiapi_Strcat(nullptr, "x"), nullptr);
}

TEST(StringFunctions, LengthAndComparisons) {
  EXPECT_EQ(UI_uiapi_Strlen("four"), 4);
  EXPECT_EQ(UI_uiapi_Strlen(nullptr), 0);
  EXPECT_EQ(UI_uiapi_Strcmp("abc", "abc"), 0);
  EXPECT_LT(UI_uiapi_Strcmp("abc", "abd"), 0);
  EXPECT_NE(UI_uiapi_Strcmp("abc", "ABC"), 0);
  EXPECT_EQ(UI_uiapi_Stricmp("abc", "ABC"), 0);
  EXPECT_EQ(UI_uiapi_Strncmp("abcx", "abcy", 3), 0);
  EXPECT_EQ(UI_uiapi_Strnicmp("ABcx", "abCy", 3), 0);
  EXPECT_EQ(UI_uiapi_Strcmp(nullptr, ""), 0);
}

TEST(StringFunctions, Conversions) {
  EXPECT_EQ(UI_uiapi_Atoi(""), 0);
  EXPECT_EQ(UI_uiapi_Atoi(nullptr), 0);
  EXPECT_EQ(UI_uiapi_Atoi("42abc"), 42);
  EXPECT_EQ(UI_uiapi_Atoi("-7"), -7);
  char dest[12];
  EXPECT_STREQ(UI_uiapi_Itoa(-12, dest), "-12");
  EXPECT_STREQ(UI_uiapi_Itoa(-2147483647 - 1, dest), "-2147483648");
  EXPECT_EQ(UI_uiapi_Itoa(1, nullptr), nullptr);
}

TEST(StringFunctions, SearchAndTokens) {
  const char text[] = "one two";
  EXPECT_EQ(UI_uiapi_Strstr(text, "two"), text + 4);
  EXPECT_EQ(UI_uiapi_Strstr(text, "six"), nullptr);
  char line[] = "a,b;;c";
  EXPECT_STREQ(UI_uiapi_Strtok(line, ",;"), "a");
  EXPECT_STREQ(UI_uiapi_Strtok(nullptr, ",;"), "b");
  EXPECT_STREQ(UI_uiapi_Strtok(nullptr, ",;"), "c");
  EXPECT_EQ(UI_uiapi_Strtok(nullptr, ",;"), nullptr);
}

}  // namespace
