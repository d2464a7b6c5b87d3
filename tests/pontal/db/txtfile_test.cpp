// The text string file: reading lines into the string table, the status box
// for a file that cannot be opened, and writing the table back byte for byte.
#include "pontal/db/txtfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/db/resbuild.h"
#include "pontal/db/statedb.h"
#include "pontal/db/uimisc.h"
#include "tests/pontal/db/parse_helpers.h"

namespace {

class StringFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(UIP_DbInitialize(1), 0); }

  std::string written() {
    std::string path = testutil::scratch_dir() + "/out.txt";
    FILE *f = std::fopen(path.c_str(), "wb");
    WriteStringFile(1, f);
    std::fclose(f);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(StringFile, UnnamedAndNamedLinesReadBack) {
  std::string path = testutil::write_file("s.txt",
                                          ";; Version 1;\n"
                                          "id= 5,     lab= \"Hello\";\n"
                                          "\n/* User defined strings */\n"
                                          "id= 7, nam= \"GREETING\"  lab= \"Hi\";\n");
  UIP_SetCurrentResFileId(3);
  ASSERT_EQ(ReadStringFile(1, 1, path.c_str()), 0);
  StringRecord *s5 = LookupStringById(1, 3, 5, nullptr, 0);
  ASSERT_NE(s5, nullptr);
  EXPECT_STREQ(s5->text, "Hello");
  EXPECT_EQ(s5->name, nullptr);
  EXPECT_EQ(s5->type, 1u);
  EXPECT_EQ(s5->resFileId, 3u);
  StringRecord *s7 = LookupStringById(1, 3, 7, nullptr, 0);
  ASSERT_NE(s7, nullptr);
  EXPECT_STREQ(s7->text, "Hi");
  EXPECT_STREQ(s7->name, "GREETING");
}

TEST_F(StringFile, TwoLabsAfterOneIdMakeTwoStringsAndALabWithoutIdGetsAFreeId) {
  std::string path = testutil::write_file("s.txt", "lab= \"first\";\nid= 4, lab= \"a\"; lab= \"b\";\n");
  UIP_SetCurrentResFileId(1);
  ASSERT_EQ(ReadStringFile(1, 1, path.c_str()), 0);
  EXPECT_EQ(DbEnv(1)->strings->count, 3u);
  StringRecord *first = LookupStringById(1, 1, 1, nullptr, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->text, "first");
}

TEST_F(StringFile, MissingFileShowsTheStatusBoxWithoutExtension) {
  UINT before = plat_message_box_count();
  std::string missing = testutil::scratch_dir() + "/nothere.txt";
  EXPECT_EQ(ReadStringFile(1, 1, missing.c_str()), -1);
  ASSERT_EQ(plat_message_box_count(), before + 1);
  const char *caption = nullptr;
  const char *text = nullptr;
  UINT type = 99;
  ASSERT_TRUE(plat_message_box_last(&caption, &text, &type));
  EXPECT_STREQ(caption, "Status");
  EXPECT_EQ(type, static_cast<UINT>(MB_OK));
  EXPECT_EQ(std::string(text), "Text file (" + testutil::scratch_dir() + "/nothere) could not be opened!");
}

TEST_F(StringFile, WriterOrdersByIdAndGroupsNamedStrings) {
  DbLogString(1, "nine", 1, 9, nullptr, 1);
  DbLogString(1, "three", 1, 3, nullptr, 1);
  DbLogString(1, "five", 1, 5, "FIVE", 1);
  DbLogString(1, "editor", 5, 2, nullptr, 1);  // the resource editor's own: not written
  EXPECT_EQ(written(),
            ";; Version 1;\n"
            "id= 3,     lab= \"three\";\n"
            "id= 9,     lab= \"nine\";\n"
            "\n/* User defined strings */\n"
            "id= 5, nam= \"FIVE\"  lab= \"five\";\n");
}

TEST_F(StringFile, NegativeIdsAreWrittenBeforeThePositiveOnes) {
  DbLogString(1, "two", 1, 2, nullptr, 1);
  DbLogString(1, "minus one", 1, -1, nullptr, 1);
  DbLogString(1, "named two", 1, 2, "N2", 1);
  DbLogString(1, "named minus", 1, -7, "NM", 1);
  EXPECT_EQ(written(),
            ";; Version 1;\n"
            "id= -1,     lab= \"minus one\";\n"
            "id= 2,     lab= \"two\";\n"
            "\n/* User defined strings */\n"
            "id= -7, nam= \"NM\"  lab= \"named minus\";\n"
            "id= 2, nam= \"N2\"  lab= \"named two\";\n");
}

TEST_F(StringFile, ANameThatCannotBeWrittenIsWrittenAsNone) {
  // A Ctrl-Z cannot stand in a text file: the name would be written empty,
  // which reads back as no name, so the string goes with the unnamed ones.
  DbLogString(1, "odd", 1, 4, "\x1a", 1);
  DbLogString(1, "kept", 1, 6, "K\x1a", 1);
  EXPECT_EQ(written(),
            ";; Version 1;\n"
            "id= 4,     lab= \"odd\";\n"
            "\n/* User defined strings */\n"
            "id= 6, nam= \"K\"  lab= \"kept\";\n");
}

TEST(QuoteResourceText, LeavesOutWhatATextFileCannotHold) {
  const struct {
    const char *text;
    const char *quoted;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"a\x1a" "b", "\"ab\""},                 // a Ctrl-Z would end the file
      {"a\r\r\nb", "\"a\nb\""},                // CRs before a LF read as the LF
      {"a\r\x1a\r\nb", "\"a\nb\""},           // also with a Ctrl-Z among them
      {"a\rb\r", "\"a\rb\r\""},                // other CRs stay
      {"", "\"\""},
  };
  for (const auto &c : cases) EXPECT_EQ(QuoteResourceText(c.text), c.quoted) << c.text;
}

TEST(QuoteResourceText, TakesADoubleByteCharacterWhole) {
  plat_setting_set("ACP", "932");
  const struct {
    const char *text;
    const char *quoted;
  } cases[] = {
      {"\x82\xa0\\", "\"\x82\xa0\\\\\""},       // a second byte is not escaped; a lone backslash is
      {"a\x82", "\"a\""},                         // a lead byte without its second byte
      {"a\xf0\x1a" "b", "\"ab\""},                 // a character whose second byte is a Ctrl-Z
      {"a\xf0\rb", "\"a\xf0\rb\""},               // a second byte CR not before a LF stays
      {"a\r\r\xf0\r\r\nb", "\"a\nb\""},          // one before a LF goes, and the CRs before it
  };
  for (const auto &c : cases) EXPECT_EQ(QuoteResourceText(c.text), c.quoted) << c.text;
  plat_setting_set("ACP", nullptr);
}

TEST_F(StringFile, QuotesAndBackslashesSurviveAWriteAndRead) {
  DbLogString(1, "say \"hi\" c:\\dir", 1, 1, nullptr, 1);
  std::string text = written();
  EXPECT_NE(text.find("lab= \"say \\\"hi\\\" c:\\\\dir\";"), std::string::npos);
  std::string path = testutil::write_file("rt.txt", text);
  UIP_SetCurrentResFileId(2);
  ASSERT_EQ(ReadStringFile(1, 1, path.c_str()), 0);
  StringRecord *back = LookupStringById(1, 2, 1, nullptr, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->text, "say \"hi\" c:\\dir");
}

TEST_F(StringFile, LeadingCommentIsKeptOnlyInDesignMode) {
  std::string path = testutil::write_file("c.txt", "/* header */\n;; Version 1;\nid= 1, lab= \"x\";\n");
  ASSERT_EQ(ReadStringFile(1, 1, path.c_str()), 0);
  EXPECT_EQ(DbEnv(1)->strComment, nullptr);
  DbEnv(1)->appMode = 0;
  ASSERT_EQ(ReadStringFile(1, 1, path.c_str()), 0);
  ASSERT_NE(DbEnv(1)->strComment, nullptr);
  EXPECT_STREQ(DbEnv(1)->strComment, "/* header */");
  EXPECT_EQ(written().rfind("/* header */\n;; Version 1;\n", 0), 0u);
}

TEST(SortTable, ComparesKeysAsSignedIdsWithoutOverflow) {
  // {first key, second key, sign of the result}: keys are ids, so a key with
  // the top bit set is a negative id; the last rows would overflow a plain
  // difference.
  const struct {
    uint32_t a, b;
    int sign;
  } cases[] = {
      {3, 9, -1},
      {9, 3, 1},
      {5, 5, 0},
      {0xFFFFFFFFu, 1, -1},           // -1 before 1
      {0, 0x90000000u, 1},            // 0 after -1879048192
      {0x7FFFFFFFu, 0x80000000u, 1},  // the largest id after the smallest
      {0x80000000u, 0x7FFFFFFFu, -1},
  };
  for (const auto &c : cases) {
    const SortEntry a{c.a, 0}, b{c.b, 0};
    const int32_t r = CompareSortEntries(&a, &b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
  }
}

TEST(RemoveSuffixTest, CutsOnlyTheLastComponentsExtension) {
  char a[] = "dir.x\\name.res";
  EXPECT_STREQ(RemoveSuffix(a), "res");
  EXPECT_STREQ(a, "dir.x\\name");
  char b[] = "dir.x/name";
  EXPECT_EQ(RemoveSuffix(b), nullptr);
  EXPECT_STREQ(b, "dir.x/name");
  char c[] = ".profile";
  EXPECT_STREQ(RemoveSuffix(c), "profile");
  EXPECT_STREQ(c, "");
}

}  // namespace
