// Allocation failure inside the exported reader, writer and loader: the
// test program's operator new fails on the nth allocation once armed, and
// every call must then fail (or succeed) and return, never let the failure
// out through its C interface, and leave nothing of a failed load behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "pontal/db/database.h"
#include "pontal/db/dbwrite.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/statedb.h"
#include "pontal/uiapi.h"
#include "tests/pontal/db/parse_helpers.h"

namespace {
// Allocations left before operator new fails; negative: never fails.
long g_allocationsLeft = -1;
}  // namespace

void *operator new(std::size_t size) {
  if (g_allocationsLeft == 0) throw std::bad_alloc();
  if (g_allocationsLeft > 0) --g_allocationsLeft;
  if (void *p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
#include "tests/new_forms.h"

namespace {

// Runs call with operator new failing after n allocations; its result, or
// -2 when the failure came out of the call (which the call must not let).
template <class Call>
int32_t FailingAfter(long n, Call call) {
  g_allocationsLeft = n;
  int32_t result = -2;
  try {
    result = call();
  } catch (const std::bad_alloc &) {
    g_allocationsLeft = -1;
    ADD_FAILURE() << "the allocation failure came out of the call, failing at allocation " << n;
  }
  g_allocationsLeft = -1;
  return result;
}

class AllocationFailure : public testutil::LoadingTest {
 protected:
  void SetUp() override {
    StartLoading("");
    std::string res = ";; Version 1; File Type 1;\nRESFILE (scw=640, sch=480);\n";
    std::string txt = ";; Version 1;\n";
    res += "WINDOW (nam=\"W\", oid=1, lab=1)\n{\n";
    for (int b = 2; b < 40; ++b) {
      res += "TEXT_BUTTON (nam=\"B" + std::to_string(b) + "\", oid=" + std::to_string(b) +
             ", lab=" + std::to_string(b) + ");\n";
      txt += "id= " + std::to_string(b) + ", lab= \"Button " + std::to_string(b) + "\";\n";
    }
    res += "}\n";
    txt += "id= 1, lab= \"Window\";\n";
    testutil::write_file("many.res", res);
    testutil::write_file("many.txt", txt);
    // The first load's set-up (cursors and fonts from the platform) is done
    // once, before any allocation is made to fail.
    const int32_t id = UI_uiapi_LoadResourceFile("many");
    ASSERT_GT(id, 0);
    ASSERT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
  }
  // The process's open file descriptors.
  static size_t OpenFiles() {
    size_t n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  }
  static bool Empty() {
    for (uint32_t slot = 1; slot <= DbEnv(1)->highest; ++slot)
      if (DbKind(1, slot) != 0) return false;
    return DbEnv(1)->strings->count == 0;
  }
};

TEST_F(AllocationFailure, LoadFailsWholeOrSucceedsAtEveryFailingAllocation) {
  int failed = 0, loaded = 0;
  for (long n = 0; n < 400; n += 3) {
    const int32_t id = FailingAfter(n, [] { return UI_uiapi_LoadResourceFile("many"); });
    if (id > 0) {
      ++loaded;
      EXPECT_EQ(UI_uiapi_UnloadResourceFile(id), 0) << n;
    } else {
      ++failed;
    }
    EXPECT_TRUE(Empty()) << "after failing at allocation " << n;
  }
  // Both outcomes happened: the failures were met, and loading needs few.
  EXPECT_GT(failed, 0);
  EXPECT_GT(loaded, 0);
}

TEST_F(AllocationFailure, WriteFailsAndKeepsNothingOpenAtEveryFailingAllocation) {
  const int32_t id = UI_uiapi_LoadResourceFile("many");
  ASSERT_GT(id, 0);
  const std::string res = dir_ + "/out.res", txt = dir_ + "/out.txt";
  const size_t open = OpenFiles();
  int failed = 0, written = 0;
  for (long n = 0; n < 100000; n = n < 40 ? n + 1 : n * 5 / 4) {
    const int32_t result = FailingAfter(n, [&] { return WriteResourceFile(1, id, res.c_str(), txt.c_str()); });
    (result == 0 ? written : failed) += 1;
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(written, 0);
  EXPECT_EQ(OpenFiles(), open);
  EXPECT_EQ(WriteResourceFile(1, id, res.c_str(), txt.c_str()), 0);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
}

}  // namespace
