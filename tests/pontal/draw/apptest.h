// Set-up of the toolbar-layout and toolbar-dialog tests: the headless screen
// on the virtual clock, environment 1 with the application window of
// data/layout.res generated and shown, its menu tree and the draw area that
// owns the dock servers; toolbars made from chains of that menu.
#ifndef TESTS_PONTAL_DRAW_APPTEST_H
#define TESTS_PONTAL_DRAW_APPTEST_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/plat.h"
#include "pontal/draw/persist.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uihmenu.h"
#include "pontal/uiobject.h"
#include "pontal/uitbar.h"

namespace apptest {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
    plat_clock_use_virtual(100000);
    UIP_PersistReset();
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    rf_ = UI_uiapi_LoadResourceFile("layout");
    ASSERT_GT(rf_, 0);
    window_ = UI_uiapi_FindWinById(rf_, 1);
    ASSERT_GT(window_, 0);
    ASSERT_EQ(UI_uiapi_InitWindow(window_), 0);
    ASSERT_EQ(UI_uiapi_MapObject(window_), 0);
    area_ = UI_uiapi_FindObjectByWin(window_, 100);
    UI_uiapi_GetHMenuData(window_, &menu_);
    ASSERT_NE(menu_, nullptr);
    UI_uiapi_EventUpdate();
  }
  void TearDown() override {
    UIP_PersistReset();
    UI_uiapi_DestroyHMenuData(&menu_);
    plat_clock_use_real();
  }

  // The menu's nodes: Edit (Cut, Copy, Paste) and View (Zoom).
  HMenuItem *Edit() const { return menu_; }
  HMenuItem *View() const { return menu_->next; }

  // A toolbar of a copy of the chain from first (a lone node when alone).
  static int32_t Make(int32_t parent, const HMenuItem *first, uint32_t style, const char *name, int16_t x = 0,
                      int16_t y = 0, bool alone = false) {
    HMenuItem *chain = UI_uiapi_CopyHMenuData(first, nullptr);
    if (alone && chain->next != nullptr) {
      HMenuItem *rest = chain->next;
      rest->previous = nullptr;
      chain->next = nullptr;
      UI_uiapi_DestroyHMenuData(&rest);
    }
    const ToolbarData data{style, name, 24, 24, chain};
    const int32_t id = UI_uiapi_CreateToolbar(parent, x, y, 0, 0, &data);
    UI_uiapi_DestroyHMenuData(&chain);
    UI_uiapi_EventUpdate();
    return id;
  }

  static std::string Shape(const HMenuItem *n) {
    std::string out;
    for (; n != nullptr; n = n->next) {
      out += n->type == 3 ? std::string("-") : std::string(n->label);
      if (n->firstChild != nullptr) out += "(" + Shape(n->firstChild) + ")";
      if (n->next != nullptr) out += " ";
    }
    return out;
  }

  int32_t rf_ = 0;
  int32_t window_ = 0;
  int32_t area_ = 0;
  HMenuItem *menu_ = nullptr;
};

}  // namespace apptest

#endif
