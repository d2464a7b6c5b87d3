// Global memory: fixed and moveable blocks, lock counts, growing, and
// handles that were never given out or were freed.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/windows.h"

TEST(GlobalMemory, FixedBlockIsItsOwnPointerAndZeroFilledOnRequest) {
  HGLOBAL h = GlobalAlloc(GPTR, 64);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  auto *p = static_cast<unsigned char *>(h);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(GlobalSize(h), 64u);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, MoveableBlockCountsLocksAndKeepsItsHandle) {
  HGLOBAL h = GlobalAlloc(GHND | GMEM_DDESHARE, 10);
  ASSERT_NE(h, nullptr);
  void *p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, h);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_EQ(GlobalFlags(h) & GMEM_DDESHARE, static_cast<UINT>(GMEM_DDESHARE));
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_TRUE(GlobalUnlock(h));
  SetLastError(1234);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, GrowingKeepsContentsAndMovesOnlyWhenAllowed) {
  HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(m), "abc", 4);
  // Locked: it cannot move, so it cannot grow.
  EXPECT_EQ(GlobalReAlloc(m, 4096, GMEM_ZEROINIT), nullptr);
  GlobalUnlock(m);
  ASSERT_EQ(GlobalReAlloc(m, 4096, GMEM_ZEROINIT), m);
  auto *p = static_cast<char *>(GlobalLock(m));
  EXPECT_STREQ(p, "abc");
  EXPECT_EQ(p[4095], 0);
  EXPECT_EQ(GlobalSize(m), 4096u);
  GlobalUnlock(m);
  GlobalFree(m);

  HGLOBAL f = GlobalAlloc(GMEM_FIXED, 4);
  EXPECT_EQ(GlobalReAlloc(f, 8192, 0), nullptr);  // a fixed block moves only with GMEM_MOVEABLE
  HGLOBAL g = GlobalReAlloc(f, 8192, GMEM_MOVEABLE);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GlobalSize(g), 8192u);
  if (g != f) {
    EXPECT_EQ(GlobalSize(f), 0u);  // the old address is gone
  }
  GlobalFree(g);
}

TEST(GlobalMemory, UnknownAndFreedHandlesAreRefused) {
  int on_stack = 0;
  SetLastError(0);
  EXPECT_EQ(GlobalLock(&on_stack), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);  // freeing twice reports the handle back
  EXPECT_EQ(GlobalFlags(h), static_cast<UINT>(GMEM_INVALID_HANDLE));
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, ~SIZE_T{0}), nullptr);
}
