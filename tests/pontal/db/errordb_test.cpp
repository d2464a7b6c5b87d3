// Error recording: on and off, growth, the capacity limit, the UIT_error_
// calls of environment 1.
#include <gtest/gtest.h>

#include <iterator>

#include "dbtest.h"
#include "pontal/uierror.h"

namespace {

using dbtest::Errors;

TEST(ErrorDB, NewEnvironmentRecordsNothingUntilSwitchedOn) {
  ASSERT_EQ(AllocEntDB(1), 0);
  ErrorDB *errors = DbEnv(1)->errors;
  ASSERT_NE(errors, nullptr);
  EXPECT_EQ(errors->capacity, 10);
  EXPECT_EQ(errors->recording, 0);
  AddErrors(1, 1, "statedb 10 7");
  uint32_t count = 99;
  UIT_error_QueryErrors(&count);
  EXPECT_EQ(count, 0u);
}

TEST(ErrorDB, RecordsCodeAndTextWhileOn) {
  ASSERT_EQ(AllocEntDB(1), 0);
  UIT_error_StartRecordingErrors();
  RecordError(1, UIT_ERR_BAD_ARGUMENT, "database", 42, 226);
  RecordErrorName(1, UIT_ERR_NOT_FOUND, "kyeltdb", 7, "KEY1");
  UIT_error_EndRecordingErrors();
  RecordError(1, UIT_ERR_BAD_ARGUMENT, "database", 43, 1);  // off again: dropped
  uint32_t count = 0;
  UIT_error_QueryErrors(&count);
  ASSERT_EQ(count, 2u);
  ErrorList list{};
  UIT_error_GetErrors(&list);
  EXPECT_EQ(list.codes[0], 2);
  EXPECT_STREQ(list.texts[0], "database 42 226");
  EXPECT_EQ(list.codes[1], 1);
  EXPECT_STREQ(list.texts[1], "kyeltdb 7 KEY1");
}

TEST(ErrorDB, ValuesReadAsTheSigned32BitNumberOfTheirBits) {
  struct Case {
    int64_t value;
    const char *text;
  } cases[] = {
      {226, "uiattr 9 226"},
      {-1, "uiattr 9 -1"},
      {0xffffffffLL, "uiattr 9 -1"},
      {0x80000000LL, "uiattr 9 -2147483648"},
      {0x7fffffffLL, "uiattr 9 2147483647"},
      {0xffffLL, "uiattr 9 65535"},
      {0x100000000LL, "uiattr 9 4294967296"},
  };
  ASSERT_EQ(AllocEntDB(1), 0);
  UIT_error_StartRecordingErrors();
  for (const Case &c : cases) RecordError(1, UIT_ERR_BAD_ARGUMENT, "uiattr", 9, c.value);
  ErrorList list{};
  UIT_error_GetErrors(&list);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_STREQ(list.texts[i], cases[i].text) << cases[i].value;
}

TEST(ErrorDB, ElevenErrorsGrowTheListToTwentyInOrder) {
  ASSERT_EQ(AllocEntDB(1), 0);
  StartRecordingErrors(1);
  for (int i = 0; i < 11; ++i) RecordError(1, 1, "statedb", 1, i);
  EXPECT_EQ(DbEnv(1)->errors->capacity, 20);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 11u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(errors[i].second, "statedb 1 " + std::to_string(i));
}

TEST(ErrorDB, ClearKeepsRecordingOnAndEmptiesTheList) {
  ASSERT_EQ(AllocEntDB(1), 0);
  UIT_error_StartRecordingErrors();
  RecordError(1, 1, "x", 1, 1);
  UIT_error_ClearErrors();
  EXPECT_TRUE(Errors().empty());
  RecordError(1, 2, "x", 2, 2);
  EXPECT_EQ(Errors().size(), 1u);
}

TEST(ErrorDB, AtTheCapacityLimitTheNewestErrorReplacesTheLast) {
  ASSERT_EQ(AllocEntDB(1), 0);
  StartRecordingErrors(1);
  for (int i = 0; i < kErrorCapacityLimit; ++i) AddErrors(1, 1, "old");
  ErrorDB *errors = DbEnv(1)->errors;
  EXPECT_EQ(errors->capacity, kErrorCapacityLimit);
  EXPECT_EQ(errors->count, kErrorCapacityLimit);
  AddErrors(1, 33, "newest");
  EXPECT_EQ(errors->count, kErrorCapacityLimit);
  EXPECT_EQ(errors->codes[kErrorCapacityLimit - 1], 33);
  EXPECT_STREQ(errors->texts[kErrorCapacityLimit - 1], "newest");
  EXPECT_STREQ(errors->texts[kErrorCapacityLimit - 2], "old");
}

TEST(ErrorDB, WithoutAnEnvironmentTheCallsAnswerEmpty) {
  uint32_t count = 5;
  UIT_error_QueryErrors(&count);
  EXPECT_EQ(count, 0u);
  ErrorList list{reinterpret_cast<int32_t *>(1), nullptr};
  UIT_error_GetErrors(&list);
  EXPECT_EQ(list.codes, nullptr);
  UIT_error_StartRecordingErrors();
  UIT_error_QueryErrors(nullptr);
  UIT_error_GetErrors(nullptr);
  AddErrors(7, 1, "no such environment");
}

}  // namespace
