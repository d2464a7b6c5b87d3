// Set-up of the generation tests: a headless screen, environment 1 started
// as an application starts it, the fixture resource file "gen" loaded from
// the test data with error recording on, windows and objects found by their
// object numbers, and every native window destroyed with the test.
#ifndef TESTS_PONTAL_WIN32_GENTEST_H
#define TESTS_PONTAL_WIN32_GENTEST_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiapi.h"
#include "pontal/uierror.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/wgtgen.h"
#include "pontal/win32/wininfo.h"
#include "tests/pontal/db/dbtest.h"

namespace gentest {

constexpr int32_t kEnv = 1;

class GenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
    unsetenv("QVAPPLRESPATH");
    unsetenv("QVLANG");
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    rf_ = UI_uiapi_LoadResourceFile("gen");
    ASSERT_GT(rf_, 0);
    UIT_error_StartRecordingErrors();
    UIT_error_ClearErrors();
  }

  void TearDown() override {
    const EntDB *db = DbEnv(kEnv);
    for (uint32_t s = 1; db != nullptr && s <= db->highest; ++s) {
      const EntType kind = DbKind(kEnv, static_cast<Entno>(s));
      const WgtRecord *rec = DbRecord(kEnv, static_cast<Entno>(s));
      if (rec == nullptr || rec->handle == nullptr || kind == KIND_MENUITEM || kind == KIND_MSEP ||
          kind == KIND_MENUROOT || kind == KIND_SET)
        continue;
      HWND window = static_cast<HWND>(rec->handle);
      if (IsWindow(window)) DestroyWindow(window);
    }
  }

  // Window n of the fixture file, and object n of window w.
  Entno Win(int32_t n) const { return static_cast<Entno>(UI_uiapi_FindWinById(rf_, n)); }
  static Entno Obj(Entno w, int32_t n) { return static_cast<Entno>(UI_uiapi_FindObjectByWin(w, n)); }

  static WgtRecord *Rec(Entno slot) { return DbRecord(kEnv, slot); }
  template <class R>
  static R *As(Entno slot) {
    return reinterpret_cast<R *>(Rec(slot));
  }
  static HWND Native(Entno slot) { return static_cast<HWND>(Rec(slot)->handle); }

  // Window w generated as the object interface generates it.
  HWND Generate(int32_t n) {
    const Entno w = Win(n);
    DbGenWindow(kEnv, w);
    return Native(w);
  }

  static RECT Client(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
  }

  // The codes of the errors recorded so far.
  static std::vector<int32_t> ErrorCodes() {
    std::vector<int32_t> codes;
    for (const auto &[code, text] : dbtest::Errors(kEnv)) codes.push_back(code);
    return codes;
  }

  int32_t rf_ = 0;
};

}  // namespace gentest

#endif
