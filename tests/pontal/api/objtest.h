// Set-up of the attribute and object tests: a headless screen, environment
// 1 started as an application starts it, the fixture resource file
// "objects" (and "qv") loaded from the test data, error recording on, and
// objects found by their object numbers. Objects are generated here as the
// back end's create functions make their native windows, each handle stored
// in its entity as generation stores it. The steps stand alone too, for
// tests with fixtures of their own: another fixture file loaded, an
// object's native window, the messages pumped.
#ifndef TESTS_PONTAL_API_OBJTEST_H
#define TESTS_PONTAL_API_OBJTEST_H

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiapi.h"
#include "pontal/uierror.h"
#include "pontal/win32/w32panel.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/w32window.h"
#include "tests/pontal/db/dbtest.h"

namespace objtest {

// Destroys every native window of environment 1's entities: the windows and
// their back-end records go with the test that made them.
inline void DestroyNativeWindows() {
  const EntDB *db = DbEnv(1);
  for (uint32_t s = 1; db != nullptr && s <= db->highest; ++s) {
    const EntType kind = DbKind(1, static_cast<Entno>(s));
    const WgtRecord *rec = DbRecord(1, static_cast<Entno>(s));
    if (rec == nullptr || rec->handle == nullptr || kind == KIND_MENUITEM || kind == KIND_MSEP ||
        kind == KIND_MENUROOT || kind == KIND_SET)
      continue;
    HWND window = static_cast<HWND>(rec->handle);
    if (IsWindow(window)) DestroyWindow(window);
  }
}

// Starts environment 1 as an application starts it, with the fixture
// resource file name loaded from the test data into *rf, error recording
// on and no error kept.
inline void LoadFixture(const char *name, int32_t *rf) {
  unsetenv("QVAPPLRESPATH");
  unsetenv("QVLANG");
  ASSERT_EQ(UI_uiapi_InitEnv(), 0);
  UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
  *rf = UI_uiapi_LoadResourceFile(name);
  ASSERT_GT(*rf, 0);
  UIT_error_StartRecordingErrors();
  UIT_error_ClearErrors();
}

// The native window of an object of environment 1; null when it has none.
inline HWND Native(int32_t object) {
  const WgtRecord *rec = DbRecord(1, static_cast<Entno>(object));
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

// Every message waiting, translated and dispatched as an application's
// message loop does.
inline void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

using Box = std::array<int32_t, 4>;

class ObjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    LoadFixture("objects", &rf_);
  }

  // Native windows go with the test, taking their back-end records along.
  void TearDown() override { DestroyNativeWindows(); }

  int32_t LoadQV() {
    const int32_t rf = UI_uiapi_LoadResourceFile("qv");
    UIT_error_ClearErrors();
    return rf;
  }

  // Window number n of the fixture file and object number n of window 1.
  int32_t Win(int32_t n = 1) const { return UI_uiapi_FindWinById(rf_, n); }
  int32_t Obj(int32_t n) const { return UI_uiapi_FindObjectByWin(Win(1), n); }
  // Menu entry number n of window 1's menu bar.
  int32_t Entry(int32_t n) const {
    const int32_t root = Obj(20);
    return UIP_FindWgtBySet(1, KindRecord<MenuRootRec>(DbRecord(1, static_cast<Entno>(root)))->set,
                            static_cast<uint32_t>(n));
  }

  static WgtRecord *Rec(int32_t object) { return DbRecord(1, static_cast<Entno>(object)); }
  template <class R>
  static R *As(int32_t object) {
    return reinterpret_cast<R *>(Rec(object));
  }
  static HWND Native(int32_t object) { return static_cast<HWND>(Rec(object)->handle); }

  static HWND Generated(int32_t object, HWND window) {
    WgtRecord *rec = Rec(object);
    rec->handle = window;
    rec->genState = GEN_GENERATED;
    return window;
  }

  // A native window for a window entity: type 0 top-level, 1 owned by parent
  // (modal for mode 1 or 2).
  static HWND GenerateWindow(int32_t window, Box box, int32_t type = 0, HWND parent = nullptr, int32_t mode = 0) {
    const uint32_t data[2] = {static_cast<uint32_t>(window), 1};
    return Generated(window, UIP_win32_CreateWindow(parent, data, box[0], box[1], box[2], box[3], nullptr, "W",
                                                    type, 0, 0, mode, nullptr));
  }

  static HWND GenerateButton(int32_t button, HWND parent, Box box, int32_t style = UIP_TBUT_PUSH) {
    const uint32_t data[2] = {static_cast<uint32_t>(button), 1};
    return Generated(button, UIP_win32_CreateTButton(parent, data, box[0], box[1], box[2], box[3], nullptr, "B",
                                                     style));
  }

  static HWND GenerateTArea(int32_t area, HWND parent, Box box) {
    const uint32_t data[2] = {static_cast<uint32_t>(area), 1};
    return Generated(area, UIP_win32_CreateTArea(parent, data, box[0], box[1], box[2], box[3], nullptr, "T"));
  }

  static HWND GenerateTextEdit(int32_t edit, HWND parent, Box box, const char *text, uint32_t style = 0) {
    const uint32_t data[2] = {static_cast<uint32_t>(edit), 1};
    return Generated(edit, UIP_win32_CreateTextEdit(parent, data, box[0], box[1], box[2], box[3], nullptr, text,
                                                    style));
  }

  static dbtest::ErrorEntries Errors() { return dbtest::Errors(1); }
  static void Clear() { UIT_error_ClearErrors(); }

  int32_t rf_ = 0;
};

}  // namespace objtest

#endif
