// The about texts in both columns, with and without the product's items,
// and the product lookup's rules on small tables: later rows overriding,
// the Japanese fallback, the case rule for double-byte keys.
#include "dravik/abouttxt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "dravik/shell.h"
#include "platform/plat.h"

namespace {

const char kJapanesePrefix[] = "\xCA\xDE\xB0\xBC\xDE\xAE\xDD\x8F\xEE\x95\xF1\x20";
const char kNotice[] =
    "Velkor Support Desk\n"
    "Copyright (C) Velkor Systems 1994,2016 All rights reserved.\n"
    "Copyright (C) Halvorn Software 2016 All rights reserved.";

std::string Text(const char *key, int32_t id, int32_t column) {
  gShell.languageColumn = column;
  char out[ABOUT_LABEL_SIZE];
  std::memset(out, '#', sizeof out);
  out[sizeof out - 1] = '\0';
  EXPECT_EQ(GetAboutText(key, id, out, sizeof out), 0);
  return out;
}

TEST(AboutTexts, WithoutAProductItem) {
  struct Case {
    int32_t id, column;
    std::string expected;
  } cases[] = {
      {ABOUT_TITLE, 0, "About "},
      {ABOUT_TITLE, 1, kJapanesePrefix},
      {ABOUT_PRODUCT_LINE, 0, "Velkor Workbench 2016"},
      {ABOUT_RELEASE, 0, "2016-R3 2016- 5-12"},
      {ABOUT_RELEASE, 1, "2016-R3 2016- 5-12"},
      {ABOUT_NOTICE, 0,
       "Velkor Support Desk\n"
       "Copyright (C) Velkor Systems ,2016 All rights reserved.\n"
       "Copyright (C) Halvorn Software 2016 All rights reserved."},
      {ABOUT_LINK_LABEL, 0, ""},
      {ABOUT_SECOND_LABEL, 1, ""},
      {ABOUT_LINK_TARGET, 0, "https://www.example.com/velkor/"},
      {ABOUT_LINK_TARGET, 1, "https://www.example.com/velkor/"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Text("", c.id, c.column), c.expected) << c.id << "/" << c.column;
    EXPECT_EQ(Text("NOSUCHPRODUCT", c.id, c.column), c.expected) << c.id << "/" << c.column;
  }
}

TEST(AboutTexts, WithTheProgramsProductItems) {
  EXPECT_EQ(Text("DRAVIK", ABOUT_TITLE, 0), "About 'Dravik'");
  EXPECT_EQ(Text("dravik", ABOUT_TITLE, 0), "About 'Dravik'");  // keys ignore ASCII case
  EXPECT_EQ(Text("DRAVIK", ABOUT_TITLE, 1),
            std::string(kJapanesePrefix) + "<\x83\x68\x83\x89\x83\x72\x83\x4E>");
  EXPECT_EQ(Text("DRAVIK", ABOUT_RELEASE, 0), "V5R2M1 2016-R3 2016- 5-12");
  // The release item has no Japanese text: the English one serves.
  EXPECT_EQ(Text("DRAVIK", ABOUT_RELEASE, 1), "V5R2M1 2016-R3 2016- 5-12");
  EXPECT_EQ(Text("DRAVIK", ABOUT_NOTICE, 0), kNotice);
  EXPECT_EQ(Text("DRAVIK", ABOUT_PRODUCT_LINE, 0), "Velkor Workbench 2016");
}

TEST(AboutTexts, UnknownIdLeavesTheBufferAlone) {
  char out[8] = "keep";
  EXPECT_EQ(GetAboutText("DRAVIK", 6, out, sizeof out), -1);
  EXPECT_STREQ(out, "keep");
  EXPECT_EQ(GetAboutText("DRAVIK", 998, out, sizeof out), -1);
  EXPECT_STREQ(out, "keep");
}

TEST(AboutTexts, OutputIsBoundedByTheBuffer) {
  char out[12];
  std::memset(out, '#', sizeof out);
  gShell.languageColumn = 0;
  EXPECT_EQ(GetAboutText("DRAVIK", ABOUT_NOTICE, out, 10), 0);
  EXPECT_STREQ(out, "Velkor Su");
  EXPECT_EQ(out[10], '#');
}

TEST(AboutTexts, EveryProductHasItsOwnKeyAndFittingTexts) {
  std::set<std::string> keys;
  for (const AboutProductRow &row : kAboutProducts) {
    ASSERT_NE(row.key, nullptr);
    EXPECT_TRUE(keys.insert(row.key).second) << row.key;
    for (int32_t column : {0, 1}) {
      for (int32_t id : {ABOUT_TITLE, ABOUT_PRODUCT_LINE, ABOUT_RELEASE, ABOUT_NOTICE}) {
        gShell.languageColumn = column;
        char big[2048];
        GetAboutText(row.key, id, big, sizeof big);
        EXPECT_LT(std::strlen(big), static_cast<size_t>(ABOUT_TEXT_SIZE)) << row.key << " " << id;
      }
    }
  }
  EXPECT_EQ(keys.size(), static_cast<size_t>(ABOUT_PRODUCT_COUNT));
}

constexpr AboutItem kNone = {"", ""};
constexpr AboutSubRecord kEmpty = {-1, 0, {kNone, kNone, kNone, kNone, kNone}};

std::string FromTable(const AboutProductRow *rows, size_t count, int32_t column, const char *key,
                      int32_t id) {
  char out[ABOUT_TEXT_SIZE];
  EXPECT_EQ(GetAboutTextFrom(rows, count, column, key, id, out, sizeof out), 0);
  return out;
}

TEST(AboutProductLookup, LaterRowsReplaceEarlierOnesAndFirstSubRecordWins) {
  const AboutProductRow rows[] = {
      {"TOOL",
       {{ABOUT_TITLE, 0, {{"never", ""}, kNone, kNone, kNone, kNone}},  // count 0: skipped
        {ABOUT_TITLE, 2, {{"First", ""}, {"x", ""}, kNone, kNone, kNone}},
        {ABOUT_TITLE, 1, {{"Second", ""}, kNone, kNone, kNone, kNone}},
        {ABOUT_NOTICE, 2, {kNone, {"1990-", ""}, kNone, kNone, kNone}},
        kEmpty}},
      {"OTHER", {{ABOUT_TITLE, 1, {{"Other", ""}, kNone, kNone, kNone, kNone}}, kEmpty, kEmpty,
                 kEmpty, kEmpty}},
      {"tool", {{ABOUT_TITLE, 1, {{"Later", ""}, kNone, kNone, kNone, kNone}}, kEmpty, kEmpty,
                kEmpty, kEmpty}},
  };
  EXPECT_EQ(FromTable(rows, 3, 0, "Tool", ABOUT_TITLE), "About 'Later'");
  EXPECT_EQ(FromTable(rows, 1, 0, "Tool", ABOUT_TITLE), "About 'First'");
  EXPECT_EQ(FromTable(rows, 3, 0, "TOOL", ABOUT_NOTICE),
            "Velkor Support Desk\n"
            "Copyright (C) Velkor Systems 1990-,2016 All rights reserved.\n"
            "Copyright (C) Halvorn Software 2016 All rights reserved.");
  EXPECT_EQ(FromTable(rows, 3, 0, "OTHER", ABOUT_TITLE), "About 'Other'");
}

TEST(AboutProductLookup, JapaneseColumnFallsBackToEnglishPerItem) {
  const AboutProductRow rows[] = {
      {"TOOL", {{ABOUT_TITLE, 1, {{"Tool", "\x83\x63\x81\x5B\x83\x8B"}, kNone, kNone, kNone, kNone}},
                {ABOUT_RELEASE, 1, {{"V1R0M0", ""}, kNone, kNone, kNone, kNone}}, kEmpty, kEmpty,
                kEmpty}},
  };
  EXPECT_EQ(FromTable(rows, 1, 1, "TOOL", ABOUT_TITLE),
            std::string(kJapanesePrefix) + "<\x83\x63\x81\x5B\x83\x8B>");
  EXPECT_EQ(FromTable(rows, 1, 0, "TOOL", ABOUT_TITLE), "About 'Tool'");
  EXPECT_EQ(FromTable(rows, 1, 1, "TOOL", ABOUT_RELEASE), "V1R0M0 2016-R3 2016- 5-12");
}

TEST(AboutProductLookup, DoubleByteKeysKeepTheirCaseUnderCodePage932) {
  plat_setting_set("ACP", "932");
  // Under code page 932 0x82 leads a double-byte character: its trail byte
  // 0x61 is not a letter to upper-case, so the keys differ.
  const AboutProductRow rows[] = {
      {"\x82\x61k", {{ABOUT_TITLE, 1, {{"Wide", ""}, kNone, kNone, kNone, kNone}}, kEmpty, kEmpty,
                     kEmpty, kEmpty}},
  };
  EXPECT_EQ(FromTable(rows, 1, 0, "\x82\x41K", ABOUT_TITLE), "About ");
  EXPECT_EQ(FromTable(rows, 1, 0, "\x82\x61K", ABOUT_TITLE), "About 'Wide'");
}

}  // namespace
