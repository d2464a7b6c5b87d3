// Resource search path and language: effective values and their fallbacks,
// path expansion with language directories and help-topic suffixes, the
// language list and path, and the code-page class with the DBCS helpers.
#include "pontal/db/uilang.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/plat.h"
#include "tests/pontal/db/parse_helpers.h"

namespace {

class SearchPath : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QVAPPLRESPATH");
    unsetenv("QVLANG");
    dir_ = testutil::scratch_dir();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  std::string dir_;
  char buffer_[UIP_PATH_SIZE];
};

TEST_F(SearchPath, DefaultsWhenNothingIsStoredOrSet) {
  char language[UIP_LANG_SIZE];
  EXPECT_STREQ(UIP_GetLanguage(language), "american");
  EXPECT_STREQ(UIP_GetSearchPath(buffer_), ".\\%L;.");
  char stored_path[UIP_PATH_SIZE] = "x", stored_lang[UIP_LANG_SIZE] = "x";
  EXPECT_EQ(UI_uiapi_GetResourceSearchPath(stored_path, stored_lang), 0);
  EXPECT_STREQ(stored_path, "");
  EXPECT_STREQ(stored_lang, "");
  EXPECT_EQ(UI_uiapi_GetResourceSearchPath(nullptr, nullptr), -1);
}

TEST_F(SearchPath, EnvironmentAppliesUntilAValueIsStored) {
  setenv("QVLANG", "german", 1);
  setenv("QVAPPLRESPATH", "a;b", 1);
  char language[UIP_LANG_SIZE];
  EXPECT_STREQ(UIP_GetLanguage(language), "german");
  EXPECT_STREQ(UIP_GetSearchPath(buffer_), "a;b");
  EXPECT_EQ(UI_uiapi_SetResourceSearchPath(nullptr, "japanese"), 0);
  EXPECT_STREQ(UIP_GetLanguage(language), "japanese");
  EXPECT_STREQ(UIP_GetSearchPath(buffer_), "a;b");  // a null path keeps what is stored
  UI_uiapi_SetResourceSearchPath("c", nullptr);
  EXPECT_STREQ(UIP_GetSearchPath(buffer_), "c");
  EXPECT_STREQ(UIP_GetLanguage(language), "japanese");
  UI_uiapi_SetResourceSearchPath("", "");  // empty stored values fall back again
  EXPECT_STREQ(UIP_GetLanguage(language), "german");
}

TEST_F(SearchPath, LanguageDirectoryIsSearchedFirstAndTheBareNameIsTheFallback) {
  testutil::write_file("L_german/demo.res", "x\n");
  std::string path = dir_ + "\\%L;" + dir_;
  EXPECT_STREQ(UIP_ExpandSearchPath(path.c_str(), "german", "demo.res", 0, buffer_),
               (dir_ + "\\L_german\\demo.res").c_str());
  testutil::write_file("only.res", "x\n");
  EXPECT_STREQ(UIP_ExpandSearchPath(path.c_str(), "german", "only.res", 0, buffer_), (dir_ + "\\only.res").c_str());
  EXPECT_STREQ(UIP_ExpandSearchPath(path.c_str(), "german", "missing.res", 0, buffer_), "missing.res");
  EXPECT_STREQ(UIP_ExpandSearchPath(nullptr, "german", "demo.res", 0, buffer_), "demo.res");
  EXPECT_EQ(UIP_ExpandSearchPath(nullptr, "german", "demo.res", 1, buffer_), nullptr);
}

TEST_F(SearchPath, LanguageInTheMiddleOfAnEntryAndEmptyEntries) {
  testutil::write_file("res/L_french/icons/a.icn", "x\n");
  std::string path = ";;" + dir_ + "\\res\\%l\\icons\\;";
  EXPECT_STREQ(UIP_ExpandSearchPath(path.c_str(), "french", "a.icn", 0, buffer_),
               (dir_ + "\\res\\L_french\\icons\\a.icn").c_str());
}

TEST_F(SearchPath, HelpTopicSuffixIsKeptButNotTested) {
  testutil::write_file("help.chm", "x\n");
  EXPECT_STREQ(UIP_ExpandSearchPath(dir_.c_str(), "american", "help.chm::/intro.htm", 0, buffer_),
               (dir_ + "\\help.chm::/intro.htm").c_str());
  EXPECT_STREQ(UIP_ExpandSearchPath(dir_.c_str(), "american", "help.chm>main", 0, buffer_),
               (dir_ + "\\help.chm>main").c_str());
}

TEST_F(SearchPath, FindFileOnPathUsesTheEffectiveValues) {
  testutil::write_file("L_german/f.txt", "x\n");
  UI_uiapi_SetResourceSearchPath((dir_ + "\\%L;.").c_str(), "german");
  EXPECT_STREQ(UIP_FindFileOnPath("f.txt", buffer_), (dir_ + "\\L_german\\f.txt").c_str());
  const char *name = "f.txt";
  EXPECT_EQ(UIP_FindFileOnPath(name, nullptr), name);
}

TEST_F(SearchPath, OverlongNamesAndPathsDoNotOverrunTheBuffer) {
  std::string longname(5000, 'n');
  EXPECT_STREQ(UIP_ExpandSearchPath(dir_.c_str(), "american", longname.c_str(), 0, buffer_), "");
  std::string longdir(3000, 'd');
  EXPECT_STREQ(UIP_ExpandSearchPath(longdir.c_str(), "american", "a", 0, buffer_), "a");
}

TEST_F(SearchPath, LanguageListFollowsTableOrder) {
  std::filesystem::create_directories(dir_ + "/L_german");
  std::filesystem::create_directories(dir_ + "/L_french");
  testutil::write_file("L_klingon/x", "x\n");
  UI_uiapi_SetResourceSearchPath((dir_ + "\\%L").c_str(), "american");
  int32_t count = -1;
  UILanguage **list = nullptr;
  ASSERT_EQ(UI_uiapi_GetLanguageList(&count, &list), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(list[0]->name, "french");
  EXPECT_EQ(list[0]->code, 9u);
  EXPECT_STREQ(list[1]->name, "german");
  EXPECT_EQ(UI_uiapi_FreeLanguageList(&count, &list), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(UI_uiapi_GetLanguageList(nullptr, &list), -1);
}

TEST_F(SearchPath, LanguagePathOfTheFirstEntryWithTheMarker) {
  char out[UIP_PATH_SIZE];
  UI_uiapi_SetResourceSearchPath("C:\\data;C:\\res\\%L", "american");
  EXPECT_EQ(UI_uiapi_GetLanguagePath(out), 0);
  EXPECT_STREQ(out, "C:\\res\\L_american");
  UI_uiapi_SetResourceSearchPath("C:\\data;C:\\res", nullptr);
  UI_uiapi_GetLanguagePath(out);
  EXPECT_STREQ(out, "C:\\data");
  EXPECT_EQ(UI_uiapi_GetLanguagePath(nullptr), -1);
}

TEST(Languages, CodesAreExactMatchesOfTheTable) {
  EXPECT_EQ(UIP_GetLanguageCode("japanese"), 16);
  EXPECT_EQ(UIP_GetLanguageCode("Japanese"), -1);
  EXPECT_EQ(UIP_GetLanguageCode(""), -1);
  EXPECT_EQ(UIP_GetLanguageCode(nullptr), -1);
  const UILangInfo *info = UIP_GetLangInfo();
  for (uint32_t i = 0; i < UIP_LANGUAGE_COUNT; ++i) {
    EXPECT_EQ(info[i].code, i);
    EXPECT_EQ(info[i].string_id, 20000 + i);
    EXPECT_EQ(UIP_GetLanguageCode(info[i].name), static_cast<int32_t>(i));
  }
  EXPECT_STREQ(info[29].name, "turkish");
}

TEST(CodePage, JapaneseLeadBytes) {
  plat_setting_set("ACP", "932");
  EXPECT_EQ(UIP_GetCodePageClass(), 257u);
  EXPECT_EQ(UIP_IsDBCSCodePage(), 1);
  int32_t flag = -1;
  EXPECT_EQ(UIP_IsDBCSLeadByte(0x82, &flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(UIP_IsDBCSLeadByte(0xA0, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(UIP_IsDBCSLeadByte(0xFC, nullptr), 1);
  // The class is computed once for the process.
  plat_setting_set("ACP", "1252");
  EXPECT_EQ(UIP_GetCodePageClass(), 257u);
}

TEST(CodePage, WesternHasNoLeadBytes) {
  plat_setting_set("ACP", "1252");
  EXPECT_EQ(UIP_GetCodePageClass(), 2u);
  EXPECT_EQ(UIP_IsDBCSCodePage(), 0);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(UIP_IsDBCSLeadByte(static_cast<unsigned char>(b), nullptr), 0);
}

TEST(CodePage, ClassTable) {
  struct Row {
    const char *acp;
    uint32_t cls;
  };
  // Each class is cached for the process, so each row runs in a child.
  for (Row row : {Row{"942", 257}, Row{"949", 258}, Row{"950", 259}, Row{"936", 260}, Row{"1250", 3},
                  Row{"1251", 4}, Row{"437", 2}}) {
    EXPECT_EXIT(
        {
          plat_setting_set("ACP", row.acp);
          std::exit(UIP_GetCodePageClass() == row.cls ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << row.acp;
  }
}

TEST(CodePage, StringHelpersLeaveDoubleByteCharactersAlone) {
  plat_setting_set("ACP", "932");
  char text[] = "a&b\x81&c&\x82";  // 0x81 '&' is one character; the text ends in a lone lead byte
  EXPECT_EQ(UIP_StrRemoveChar(text, '&'), 9);
  EXPECT_STREQ(text, "ab\x81&c\x82");
  char upper[] = "ab\x82z\x82";
  UIP_StrUpperDBCS(upper);
  EXPECT_STREQ(upper, "AB\x82z\x82");
}

}  // namespace
