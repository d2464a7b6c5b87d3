// The toolkit heap: zero-filled blocks, the out-of-memory report, string
// copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "pontal/db/memmgr.h"
#include "tests/sanitizers.h"

#if defined(PONTAL_TEST_ASAN)
// An impossible request must come back as null, as it does without the
// sanitizer, rather than end the test program.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

const std::string kOutOfMemory = "ERROR: UI_HeapAlloc OUT of MEMORY\n";

// The report is the last line on standard error (a sanitizer may print its
// own warning first).
bool EndsWithReport(const std::string &err) {
  return err.size() >= kOutOfMemory.size() && err.compare(err.size() - kOutOfMemory.size(), std::string::npos,
                                                          kOutOfMemory) == 0 &&
         err.find(kOutOfMemory) == err.size() - kOutOfMemory.size();
}

TEST(Heap, AllocReturnsZeroFilledBlocks) {
  auto *block = static_cast<unsigned char *>(UI_HeapAlloc(16));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0) << i;
  UI_HeapFree(block);
  void *empty = UI_HeapAlloc(0);
  EXPECT_NE(empty, nullptr);
  UI_HeapFree(empty);
  UI_HeapFree(nullptr);
}

TEST(Heap, OutOfMemoryIsReportedOnStandardError) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  void *block = UI_HeapAlloc(SIZE_MAX / 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(EndsWithReport(testing::internal::GetCapturedStderr()));
  EXPECT_EQ(block, nullptr);
}

TEST(Heap, FailedReAllocKeepsTheOldBlock) {
  auto *block = static_cast<char *>(UI_HeapAlloc(8));
  std::strcpy(block, "kept");
  testing::internal::CaptureStderr();
  EXPECT_EQ(UI_HeapReAlloc(block, SIZE_MAX / 2), nullptr);
  EXPECT_TRUE(EndsWithReport(testing::internal::GetCapturedStderr()));
  EXPECT_STREQ(block, "kept");
  auto *grown = static_cast<char *>(UI_HeapReAlloc(block, 4096));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "kept");
  UI_HeapFree(grown);
}

TEST(Heap, StrdupCopiesAndPassesNullOn) {
  char *copy = HeapStrdup("label");
  EXPECT_STREQ(copy, "label");
  UI_HeapFree(copy);
  EXPECT_EQ(HeapStrdup(nullptr), nullptr);
  EXPECT_EQ(HeapStrdupNonEmpty(""), nullptr);
  EXPECT_EQ(HeapStrdupNonEmpty(nullptr), nullptr);
  char *text = HeapStrdupNonEmpty("x");
  HeapFreeText(&text);
  EXPECT_EQ(text, nullptr);
}

}  // namespace
