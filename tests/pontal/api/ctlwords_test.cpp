// Scroll bars, sliders and spin boxes generated into their windows and
// seen through the attribute and notify layers: the slider's and spin
// box's attribute ids read back what was set, the words a handler gets
// after a thumb drag, a click on a scroll bar arrow and spin arrows, and
// the object operations on a spin box's field.
#include <gtest/gtest.h>

#include "platform/commctrl.h"
#include "pontal/uiattr.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32sbut.h"
#include "pontal/win32/wgtkinds.h"
#include "tests/pontal/api/nfytest.h"

namespace {

using nfytest::CallsOf;
using nfytest::kEnv;
using nfytest::log;
using nfytest::Pump;

class CtlWords : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    NfyTest::SetUp();
    win_ = WindowEnt();
    MakeWindow(win_, {100, 100, 500, 400});
  }
  Entno Generate(EntType kind, ResBox box, void (*gen)(int32_t, Entno)) {
    const Entno slot = Control(kind, win_, win_);
    Rec(slot)->box = box;
    Rec(slot)->std.enabled = 1;
    gen(kEnv, slot);
    EXPECT_NE(Rec(slot)->handle, nullptr);
    return slot;
  }
  Entno Spin() {
    const Entno slot = Control(KIND_CHOICEBOX, win_, win_);
    KindRecord<ChoiceBoxRec>(Rec(slot))->style = 5;  // the spin style
    Rec(slot)->box = ResBox{10, 10, 120, 30};
    Rec(slot)->std.enabled = 1;
    DbGenChoiceBox(kEnv, slot);
    EXPECT_NE(Rec(slot)->handle, nullptr);
    return slot;
  }
  static POINT Centre(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  Entno win_ = 0;
};

TEST_F(CtlWords, SliderIdsReadBackAndAThumbDragReportsItsWords) {
  // Orientation 0 stands for a vertical trackbar.
  const Entno slider = Generate(KIND_SLIDER, ResBox{10, 10, 40, 220}, DbGenSlider);
  ASSERT_EQ(UI_uiapi_VaSetValues(slider, UI_ATTR_SLIDER_MIN, 20, UI_ATTR_SLIDER_MAX, 100, UI_ATTR_SLIDER_STEP, 5,
                                 UI_ATTR_SLIDER_VALUE, 50, 0),
            0);
  int32_t maximum = 0, minimum = 0, step = 0, value = 0;
  ASSERT_EQ(UI_uiapi_VaGetValues(slider, UI_ATTR_SLIDER_MAX, &maximum, UI_ATTR_SLIDER_MIN, &minimum,
                                 UI_ATTR_SLIDER_STEP, &step, UI_ATTR_SLIDER_VALUE, &value, 0),
            0);
  EXPECT_EQ(maximum, 100);
  EXPECT_EQ(minimum, 20);
  EXPECT_EQ(step, 1);  // a set step is kept as 1
  EXPECT_EQ(value, 50);
  HWND track = UIP_win32_win_info(Native(slider))->inner;
  EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 30);
  Listen(slider, 1);
  RECT thumb{};
  SendMessageA(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  POINT p{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  ClientToScreen(track, &p);
  RECT whole;
  GetWindowRect(track, &whole);
  plat_inject_mouse_move(p.x, p.y);
  Pump();
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  Pump();
  plat_inject_mouse_move(p.x, whole.bottom + 40);
  Pump();

  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  Pump();
  const auto calls = CallsOf(1, slider);
  ASSERT_FALSE(calls.empty());
  const nfytest::Call &last = calls.back();
  EXPECT_EQ(last.w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_SLIDER));
  EXPECT_EQ(last.i(UI_EVW_SLIDER), 2);
  EXPECT_EQ(last.i(UI_EVW_SLIDER + 2), 100);  // the value at the end
  EXPECT_EQ(last.i(UI_EVW_SLIDER + 3), 20);
  EXPECT_EQ(last.i(UI_EVW_SLIDER + 4), 100);
  // The trackbar moves before it reports, so the value "before" a thumb
  // report is where the thumb already stands.
  EXPECT_EQ(last.i(UI_EVW_SLIDER + 1), 100);
  ASSERT_EQ(UI_uiapi_VaGetValues(slider, UI_ATTR_SLIDER_VALUE, &value, 0), 0);
  EXPECT_EQ(value, 100);
}

TEST_F(CtlWords, AScrollBarArrowClickReportsTheSteppedPosition) {
  const Entno bar = Generate(KIND_SCROLLBAR, ResBox{250, 10, 20, 200}, DbGenScrollBar);
  HWND h = Native(bar);
  ASSERT_EQ(UIP_win32_SBarSetInfo(h, 0, 100, 40, 10), 0);
  Listen(bar, 16);
  POINT p{10, 195};
  ClientToScreen(h, &p);
  plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
  Pump();
  const auto calls = CallsOf(16, bar);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().i(UI_EVW_SCROLL + 2), 50);
  EXPECT_EQ(calls.front().i(UI_EVW_SCROLL + 6), 100);
}

TEST_F(CtlWords, SpinIdsReadBackAndTheArrowsReportTheirReasons) {
  const Entno spin = Spin();
  int32_t style = 0;
  ASSERT_EQ(UI_uiapi_VaGetValues(spin, UI_ATTR_CHOICE_STYLE, &style, 0), 0);
  EXPECT_EQ(style, 4);
  ASSERT_EQ(UI_uiapi_VaSetValues(spin, UI_ATTR_SPIN_NUMERIC, 1, UI_ATTR_SPIN_MIN, 0, UI_ATTR_SPIN_MAX, 10,
                                 UI_ATTR_SPIN_STEP, 3, UI_ATTR_SPIN_VALUE, 4, 0),
            0);
  int32_t s[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(UI_uiapi_VaGetValues(spin, UI_ATTR_SPIN_NUMERIC, &s[0], UI_ATTR_SPIN_MIN, &s[1], UI_ATTR_SPIN_MAX,
                                 &s[2], UI_ATTR_SPIN_STEP, &s[3], UI_ATTR_SPIN_VALUE, &s[4], UI_ATTR_SPIN_VALID,
                                 &s[5], 0),
            0);
  EXPECT_EQ(std::vector<int32_t>(s, s + 6), (std::vector<int32_t>{1, 0, 10, 3, 4, 1}));
  Listen(spin, 1);
  const auto *ext = static_cast<const SpinExt *>(UIP_win32_win_info(Native(spin))->ext);
  // A press released at its first step: one step up, then the release.
  log().actions[{spin, 1}] = [](EventRecord *) { plat_inject_button(PLAT_BUTTON_LEFT, FALSE); };
  const POINT up = Centre(ext->up);
  plat_inject_mouse_move(up.x, up.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  Pump();
  log().actions.clear();
  const auto calls = CallsOf(1, spin);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].w(UI_EVW_CHOICE_REASON), 14u);
  EXPECT_EQ(calls[1].w(UI_EVW_CHOICE_REASON), 15u);
  ASSERT_EQ(UI_uiapi_VaGetValues(spin, UI_ATTR_SPIN_VALUE, &s[4], 0), 0);
  EXPECT_EQ(s[4], 7);
}

TEST_F(CtlWords, TextSelectExtendedOperationsAndUpdateReachTheSpinField) {
  const Entno spin = Spin();
  HWND edit = UIP_win32_win_info(Native(spin))->inner;
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "12345");
  ASSERT_EQ(UI_uiapi_TextSelect(spin, 3, 1, 3), 0);
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  ASSERT_EQ(UI_uiapi_ObjectExtendedOpt(spin, 3), 0);  // clear the selection
  char text[16] = "";
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "145");
  EXPECT_EQ(UI_uiapi_ObjectExtendedOpt(spin, 9), -2);
  InvalidateRect(edit, nullptr, TRUE);
  ASSERT_EQ(UI_uiapi_UpdateObject(spin), 0);
  RECT left{};
  EXPECT_FALSE(GetUpdateRect(edit, &left, FALSE));
}

}  // namespace
