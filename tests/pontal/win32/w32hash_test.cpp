// The window-information hash: buckets shared by handles 1027 apart, removal
// from the middle of a chain, the dump's texts and records after destruction.
#include "pontal/win32/w32hash.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/pontal/win32/w32test.h"

namespace {

HWND handle(uintptr_t value) { return reinterpret_cast<HWND>(value); }

class HashTest : public ::testing::Test {
 protected:
  void SetUp() override { UIP_win32_HashInit(); }
  void TearDown() override { UIP_win32_HashFree(); }
};

TEST_F(HashTest, HandlesSharingABucketAreBothFoundAndMidChainRemovalKeepsTheRest) {
  WinInfo a{}, b{}, c{};
  const uintptr_t base = (3u << 16) | 5u;
  ASSERT_EQ(UIP_win32_HashAdd(handle(base), &a), 1);
  ASSERT_EQ(UIP_win32_HashAdd(handle(base + 1027), &b), 1);
  ASSERT_EQ(UIP_win32_HashAdd(handle(base + 2 * 1027), &c), 1);
  EXPECT_EQ(UIP_win32_HashFind(handle(base)), &a);
  EXPECT_EQ(UIP_win32_HashFind(handle(base + 1027)), &b);
  UIP_win32_HashRemove(handle(base + 1027));  // the middle of c -> b -> a
  EXPECT_EQ(UIP_win32_HashFind(handle(base + 1027)), nullptr);
  EXPECT_EQ(UIP_win32_HashFind(handle(base)), &a);
  EXPECT_EQ(UIP_win32_HashFind(handle(base + 2 * 1027)), &c);
  EXPECT_EQ(UIP_win32_HashFind(nullptr), nullptr);
  UIP_win32_HashRemove(handle(base + 1027));  // not there: nothing happens
  EXPECT_EQ(UIP_win32_HashFind(handle(base)), &a);
}

TEST_F(HashTest, ANewerRecordShadowsTheOlderUntilRemoved) {
  WinInfo older{}, newer{};
  UIP_win32_HashAdd(handle(77), &older);
  UIP_win32_HashAdd(handle(77), &newer);
  EXPECT_EQ(UIP_win32_HashFind(handle(77)), &newer);
  UIP_win32_HashRemove(handle(77));
  EXPECT_EQ(UIP_win32_HashFind(handle(77)), &older);
}

TEST_F(HashTest, DumpPrintsBucketsInIndexOrderWithPointerWideRecords) {
  WinInfo a{}, b{}, c{};
  UIP_win32_HashAdd(handle(5), &a);
  UIP_win32_HashAdd(handle(5 + 1027), &b);
  UIP_win32_HashAdd(handle(3), &c);
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "***** LIST at index 3 *****\n   entry - win 3, wi %" PRIxPTR "\n   # entries: 1\n"
                "***** LIST at index 5 *****\n   entry - win 408, wi %" PRIxPTR "\n"
                "   entry - win 5, wi %" PRIxPTR "\n   # entries: 2\n",
                reinterpret_cast<uintptr_t>(&c), reinterpret_cast<uintptr_t>(&b), reinterpret_cast<uintptr_t>(&a));
  testing::internal::CaptureStdout();
  UIP_win32_HashDump(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
  testing::internal::CaptureStdout();
  UIP_win32_HashDump(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "***** LIST at index 3 *****\n   # entries: 1\n***** LIST at index 5 *****\n   # entries: 2\n");
}

class RecordTest : public w32test::W32Test {};

TEST_F(RecordTest, ClientDataAndOwnerOfToolkitAndOtherWindows) {
  HWND top = make(UIP_WI_WINDOW);
  HWND embedded = make(UIP_WI_WINDOW, top);
  HWND control = make(UIP_WI_TAREA, embedded);
  WinInfo *info = UIP_win32_win_info(control);
  info->slot = 42;
  info->env = 1;
  uint32_t *pair = UIP_win32_GetClientData(control);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair[0], 42u);
  EXPECT_EQ(pair[1], 1u);
  EXPECT_EQ(UIP_win32_GetOwnerWindow(top), top);
  EXPECT_EQ(UIP_win32_GetOwnerWindow(control), top);  // past the embedded window
  HWND plain = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(UIP_win32_GetClientData(plain), nullptr);
  EXPECT_EQ(UIP_win32_GetOwnerWindow(plain), nullptr);
  EXPECT_EQ(UIP_win32_GetOwnerMenu(plain), nullptr);
}

TEST_F(RecordTest, NoRecordAfterDestructionEvenWhenTheHandleSlotIsReused) {
  HWND w = make(UIP_WI_TAREA);
  ASSERT_NE(UIP_win32_win_info(w), nullptr);
  // The platform reuses a freed slot once more than 64 wait.
  std::vector<HWND> others;
  for (int i = 0; i < 66; ++i)
    others.push_back(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  DestroyWindow(w);
  for (HWND o : others) DestroyWindow(o);
  EXPECT_EQ(UIP_win32_win_info(w), nullptr);
  // The slot comes back under a new generation: neither the old handle nor
  // the new window, which the toolkit did not make, has a record.
  HWND reused = nullptr;
  for (int i = 0; i < 1000 && reused == nullptr; ++i) {
    HWND h = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if ((reinterpret_cast<uintptr_t>(h) & 0xFFFF) == (reinterpret_cast<uintptr_t>(w) & 0xFFFF)) reused = h;
  }
  ASSERT_NE(reused, nullptr);
  EXPECT_NE(reused, w);
  EXPECT_EQ(UIP_win32_win_info(w), nullptr);
  EXPECT_EQ(UIP_win32_win_info(reused), nullptr);
}

}  // namespace
