// The string table: automatic ids per resource file, buckets, the newest of
// two records first, look-ups with and without errors, bulk removal and the
// debug dump.
#include <gtest/gtest.h>

#include "dbtest.h"
#include "pontal/db/statedb.h"
#include "pontal/uiapi.h"

namespace {

using dbtest::Errors;
using dbtest::IsErrorText;

class StringTable : public dbtest::EnvTest {};

TEST_F(StringTable, AutomaticIdsTakeTheSmallestFreeIdOfTheFile) {
  StringRecord *first = DbLogString(1, "one", 1, 0, nullptr, 3);
  StringRecord *second = DbLogString(1, "two", 1, 0, nullptr, 3);
  EXPECT_EQ(first->id, 1);
  EXPECT_EQ(second->id, 2);
  DbUnlinkString(1, first);
  EXPECT_EQ(DbLogString(1, "again", 1, 0, nullptr, 3)->id, 1);
  EXPECT_EQ(DbLogString(1, "three", 1, 0, nullptr, 3)->id, 3);
  EXPECT_TRUE(Errors().empty());  // probing records nothing
}

TEST_F(StringTable, IdsAreSharedAcrossResourceFilesWithoutClashing) {
  DbLogString(1, "file one", 1, 7, nullptr, 1);
  DbLogString(1, "file two", 1, 7, nullptr, 2);
  EXPECT_STREQ(UIP_FindStringById(1, 1, 7), "file one");
  EXPECT_STREQ(UIP_FindStringById(1, 2, 7), "file two");
  // Each file numbers its own automatic ids from 1.
  EXPECT_EQ(DbLogString(1, "a", 1, 0, nullptr, 1)->id, 1);
  EXPECT_EQ(DbLogString(1, "b", 1, 0, nullptr, 2)->id, 1);
  DbUnlinkAllStrings(1, 1);
  EXPECT_EQ(UIP_FindStringById(1, 1, 7), nullptr);
  EXPECT_STREQ(UIP_FindStringById(1, 2, 7), "file two");
}

TEST_F(StringTable, IdsOfOneBucketAreBothFound) {
  DbLogString(1, "five", 1, 5, nullptr, 1);
  DbLogString(1, "far", 1, 2053, nullptr, 1);
  StringDB *strings = db()->strings;
  int in_bucket = 0;
  for (StringRecord *r = strings->buckets[5]; r != nullptr; r = r->next) ++in_bucket;
  EXPECT_EQ(in_bucket, 2);
  EXPECT_EQ(strings->highest, 5u);
  EXPECT_STREQ(UIP_FindStringById(1, 1, 5), "five");
  EXPECT_STREQ(UIP_FindStringById(1, 1, 2053), "far");
}

TEST_F(StringTable, TheNewerOfTwoRecordsWithOneKeyIsFound) {
  DbLogString(1, "older", 1, 9, nullptr, 1);
  StringRecord *newer = DbLogString(1, "newer", 1, 9, nullptr, 1);
  EXPECT_EQ(LookupStringById(1, 1, 9, nullptr, 0), newer);
  EXPECT_EQ(db()->strings->count, 2u);
}

TEST_F(StringTable, FindStringByIdOfZeroIsNullWithoutAnError) {
  UIT_error_StartRecordingErrors();
  EXPECT_EQ(UI_uiapi_FindStringById(0, 7), nullptr);
  EXPECT_EQ(UI_uiapi_FindStringById(7, 0), nullptr);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(StringTable, MissingIdRecordsOneNotFoundError) {
  DbLogString(1, "present", 1, 1, nullptr, 1);
  EXPECT_STREQ(UI_uiapi_FindStringById(1, 1), "present");
  EXPECT_EQ(UI_uiapi_FindStringById(1, 99), nullptr);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, 1);
  EXPECT_TRUE(IsErrorText(errors[0].second, "statedb", "99")) << errors[0].second;
}

TEST_F(StringTable, LookupWithABufferCopiesTheTextOrEmptiesIt) {
  DbLogString(1, "a rather long text", 1, 4, nullptr, 1);
  char buffer[8] = "junk";
  EXPECT_NE(LookupStringById(1, 1, 4, buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "a rathe");  // cut to fit
  EXPECT_EQ(LookupStringById(1, 1, 5, buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_EQ(LookupStringById(1, 1, 5, nullptr, 0), nullptr);  // silent without a buffer
  EXPECT_EQ(LookupStringById(1, 1, -4, nullptr, 0), nullptr);
  EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(StringTable, LookupByNameIsCaseSensitiveAndPerFile) {
  StringRecord *named = DbLogString(1, "text", 1, 3, "TITLE", 1);
  DbLogString(1, "other", 1, 4, "TITLE", 2);
  EXPECT_EQ(LookupStringByName(1, 1, "TITLE"), named);
  EXPECT_EQ(LookupStringByName(1, 1, "title"), nullptr);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(IsErrorText(errors[0].second, "statedb", "title"));
  EXPECT_EQ(DbLogString(1, "x", 1, 0, "", 1)->name, nullptr);  // an empty name is none
}

TEST_F(StringTable, UnlinkAllUserStringsKeepsUnnamedAndEditorStrings) {
  DbLogString(1, "unnamed", 1, 1, nullptr, 1);
  DbLogString(1, "named", 1, 2, "N", 1);
  DbLogString(1, "editor", 5, 3, "E", 1);
  DbLogString(1, "other file", 1, 4, "O", 2);
  DbUnlinkAllUserStrings(1, 1);
  EXPECT_NE(LookupStringById(1, 1, 1, nullptr, 0), nullptr);
  EXPECT_EQ(LookupStringById(1, 1, 2, nullptr, 0), nullptr);
  EXPECT_NE(LookupStringById(1, 1, 3, nullptr, 0), nullptr);
  EXPECT_NE(LookupStringById(1, 2, 4, nullptr, 0), nullptr);
  EXPECT_EQ(db()->strings->count, 3u);
}

TEST_F(StringTable, ReLogGivesTheSmallestFreeIdOfTheFile) {
  DbLogString(1, "one", 1, 1, nullptr, 1);
  StringRecord *moved = DbLogString(1, "moved", 1, 40, nullptr, 1);
  DbReLogString(1, moved);
  EXPECT_EQ(moved->id, 2);
  EXPECT_EQ(LookupStringById(1, 1, 2, nullptr, 0), moved);
  EXPECT_EQ(LookupStringById(1, 1, 40, nullptr, 0), nullptr);
  EXPECT_EQ(db()->strings->count, 2u);
}

TEST_F(StringTable, UnlinkRefusesNullAndForeignRecords) {
  DbUnlinkString(1, nullptr);
  StringRecord stranger{};
  stranger.id = 12;
  DbUnlinkString(1, &stranger);  // not in the table: not freed
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].first, 2);
  EXPECT_TRUE(IsErrorText(errors[0].second, "statedb", "0"));
  EXPECT_TRUE(IsErrorText(errors[1].second, "statedb", "12"));
}

TEST_F(StringTable, DumpListsRecordsBucketByBucket) {
  DbLogString(1, "second", 1, 2049, nullptr, 3);
  DbLogString(1, "first", 1, 1, nullptr, 3);
  DbLogString(1, "tenth", 5, 10, "N", 12);
  testing::internal::CaptureStdout();
  DbPrtStringDB(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Stringdb Dump.....................\n"
            "size= 3 used= 10\n\n"
            "hash= 1    id= 1    type= 1  rfileid= 3  text= first\n"
            "hash= 1    id= 2049 type= 1  rfileid= 3  text= second\n"
            "hash= 10   id= 10   type= 5  rfileid= 12 text= tenth\n");
}

}  // namespace
