// The resource-file table: slots and id numbers, reuse after unloading,
// look-ups, owned texts and the date.
#include <gtest/gtest.h>

#include <regex>

#include "dbtest.h"
#include "pontal/db/rfiledb.h"

namespace {

using dbtest::Errors;
using dbtest::IsErrorText;

class ResFiles : public dbtest::EnvTest {
 protected:
  ResFileDB *table() { return db()->resfiles; }
  uint16_t Log(const char *name) { return DbLogResFile(1, 0, name, 1, 0, 0, 640, 480, 0, nullptr, nullptr); }
};

TEST_F(ResFiles, FirstTenFilesGetSlotsAndIdNumbersOneToTen) {
  EXPECT_EQ(table()->capacity, 50);
  for (uint16_t i = 1; i <= 10; ++i) {
    EXPECT_EQ(Log("F"), i);
    EXPECT_EQ(table()->idnum[i], i);
  }
}

TEST_F(ResFiles, ReloadTakesTheLastFreedSlotAndTheSmallestIdNumber) {
  uint16_t f1 = Log("F1");
  uint16_t f2 = Log("F2");
  ASSERT_EQ(f1, 1);
  ASSERT_EQ(f2, 2);
  EXPECT_EQ(DbUnlinkResFile(1, f1), 0);
  EXPECT_EQ(DbUnlinkResFile(1, f2), 0);
  uint16_t f3 = Log("F3");
  EXPECT_EQ(f3, 2);
  EXPECT_EQ(table()->idnum[f3], 1u);
  EXPECT_EQ(LookupResFileById(1, 1), 2);
  EXPECT_EQ(LookupResFileByName(1, "F3"), 2);
}

TEST_F(ResFiles, TheFiftiethFileGrowsTheTable) {
  for (int i = 1; i < 50; ++i) Log("F");
  EXPECT_EQ(table()->capacity, 50);
  EXPECT_EQ(Log("G"), 50);
  EXPECT_EQ(table()->capacity, 100);
}

TEST_F(ResFiles, RecordCopiesNameLanguageAndDate) {
  char name[] = "app";
  char lang[] = "japanese";
  ResLanguage language{16, lang};
  uint16_t slot = DbLogResFile(1, 0, name, 1, 9, 77, 1024, 768, 1, &language, "01/02/03");
  name[0] = 'X';
  lang[0] = 'X';
  EXPECT_STREQ(table()->name[slot], "app");
  ASSERT_NE(table()->language[slot], nullptr);
  EXPECT_NE(table()->language[slot], &language);
  EXPECT_EQ(table()->language[slot]->code, 16u);
  EXPECT_STREQ(table()->language[slot]->name, "japanese");
  EXPECT_STREQ(table()->lmd[slot], "01/02/03");
  EXPECT_EQ(table()->hlk[slot], 77u);
  EXPECT_EQ(table()->scw[slot], 1024);
  EXPECT_EQ(table()->sch[slot], 768);
  EXPECT_EQ(table()->lfm[slot], 1u);
  EXPECT_EQ(table()->reserved[slot], 9u);
  uint16_t bare = DbLogResFile(1, 5, "", 0, 0, 0, 0, 0, 0, nullptr, "");
  EXPECT_EQ(table()->name[bare], nullptr);
  EXPECT_EQ(table()->lmd[bare], nullptr);
  EXPECT_EQ(table()->idnum[bare], 5u);
}

TEST_F(ResFiles, LanguageOfALoadedFileIsHandedOut) {
  ResLanguage japanese{16, const_cast<char *>("japanese")};
  uint16_t with = DbLogResFile(1, 0, "app", 1, 0, 0, 0, 0, 0, &japanese, nullptr);
  uint16_t without = Log("plain");
  const ResLanguage *language = UI_uiapi_GetResFileLanguage(with);
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(language->code, 16u);
  EXPECT_STREQ(language->name, "japanese");
  EXPECT_EQ(UI_uiapi_GetResFileLanguage(without), nullptr);
  EXPECT_EQ(UI_uiapi_GetResFileLanguage(0), nullptr);
  EXPECT_EQ(UI_uiapi_GetResFileLanguage(60000), nullptr);
  DbUnlinkResFile(1, with);
  EXPECT_EQ(UI_uiapi_GetResFileLanguage(with), nullptr);
}

TEST_F(ResFiles, UnlinkFreesTextsAndKeepsTheOtherValues) {
  ResLanguage language{0, const_cast<char *>("american")};
  uint16_t slot = DbLogResFile(1, 0, "app", 1, 0, 3, 800, 600, 0, &language, "05/06/07");
  EXPECT_EQ(DbUnlinkResFile(1, slot), 0);
  EXPECT_EQ(table()->name[slot], nullptr);
  EXPECT_EQ(table()->language[slot], nullptr);
  EXPECT_EQ(table()->lmd[slot], nullptr);
  EXPECT_EQ(table()->scw[slot], 800);
  EXPECT_EQ(table()->hlk[slot], 3u);
}

TEST_F(ResFiles, UnlinkRefusesSlotsBelowOneAndFreeSlots) {
  EXPECT_EQ(DbUnlinkResFile(1, 0), -1);
  uint16_t slot = Log("A");
  DbUnlinkResFile(1, slot);
  EXPECT_EQ(DbUnlinkResFile(1, slot), -1);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].first, 2);
  EXPECT_TRUE(IsErrorText(errors[0].second, "rfiledb", "0"));
  EXPECT_TRUE(IsErrorText(errors[1].second, "rfiledb", std::to_string(slot)));
}

TEST_F(ResFiles, LookupMissesRecordNotFound) {
  Log("Main");
  EXPECT_EQ(LookupResFileByName(1, "main"), 0);
  EXPECT_EQ(LookupResFileById(1, 9), 0);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(IsErrorText(errors[0].second, "rfiledb", "main"));
  EXPECT_TRUE(IsErrorText(errors[1].second, "rfiledb", "9"));
}

TEST_F(ResFiles, UnlinkAllAndRestoreEmptyTheTable) {
  Log("A");
  Log("B");
  Log("C");
  EXPECT_EQ(DbUnlinkAllResFiles(1), 0);
  RestoreResFileDB(1);
  EXPECT_EQ(table()->freeHead, 1);
  EXPECT_EQ(Log("D"), 1);
  EXPECT_EQ(Log("E"), 2);
}

TEST_F(ResFiles, SetDateWritesTodayAsMonthDayYear) {
  uint16_t slot = DbLogResFile(1, 0, "app", 1, 0, 0, 0, 0, 0, nullptr, "01/01/90");
  DbSetResFileDate(1, slot);
  ASSERT_NE(table()->lmd[slot], nullptr);
  EXPECT_TRUE(std::regex_match(table()->lmd[slot], std::regex("[01][0-9]/[0-3][0-9]/[0-9][0-9]")));
  EXPECT_STRNE(table()->lmd[slot], "01/01/90");
  DbSetResFileDate(1, 40);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(IsErrorText(errors[0].second, "rfiledb", "40"));
}

}  // namespace
