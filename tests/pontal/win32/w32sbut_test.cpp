// Spin boxes made with their create function on the headless screen under
// the virtual clock: stepping within the range, a field without a number,
// the repeat of a held arrow and its end, the height fitted to the font,
// Tab going to the container, the text accessors, and a hook destroying
// the box in the middle of a repeat.
#include "pontal/win32/w32sbut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/winbase.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32msgs.h"
#include "tests/pontal/win32/w32test.h"

namespace {

using w32test::hook_log;
using w32test::pump;

class SButTest : public w32test::W32Test {
 protected:
  void SetUp() override {
    W32Test::SetUp();
    top_ = make(UIP_WI_WINDOW, nullptr, {100, 100, 500, 400});
    const uint32_t data[2] = {0, 1};
    spin_ = UIP_win32_CreateSBut(top_, data, 10, 10, 120, 40, w32test::recording_hook, "");
    ASSERT_NE(spin_, nullptr);
    ext_ = static_cast<SpinExt *>(UIP_win32_win_info(spin_)->ext);
    ASSERT_NE(ext_, nullptr);
  }
  void TearDown() override {
    if (IsWindow(top_)) DestroyWindow(top_);
    pump();
    W32Test::TearDown();
  }
  std::string Text() {
    char buffer[64] = "";
    UIP_win32_SButGetText(UIP_win32_win_info(spin_), sizeof buffer, buffer);
    return buffer;
  }
  void SetText(const char *text) { UIP_win32_SButSetText(UIP_win32_win_info(spin_), text); }
  std::pair<DWORD, DWORD> Selection() {
    DWORD start = 0, end = 0;
    SendMessageA(ext_->edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  void PressAt(HWND arrow) {
    RECT r;
    GetWindowRect(arrow, &r);
    plat_inject_mouse_move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
    pump();
  }
  // The hook's sightings of the step message: {time, wParam, lParam}.
  struct Step {
    DWORD at;
    WPARAM up;
    LPARAM released;
  };
  std::vector<Step> &steps() { return steps_; }
  HWND top_ = nullptr, spin_ = nullptr;
  SpinExt *ext_ = nullptr;
  std::vector<Step> steps_;
};

TEST_F(SButTest, ArrowsStepWithinTheRangeAndStopShortOfIt) {
  struct Case {
    const char *what;
    const char *text;
    int32_t up;
    const char *after;
  };
  const Case cases[] = {
      {"up from 9 would pass 10", "9", 1, "9"},       {"up from 7 reaches 10", "7", 1, "10"},
      {"down from 2 would pass 0", "2", 0, "2"},      {"down from 5", "5", 0, "2"},
      {"blanks and a sign are read", " +4", 1, "7"},  {"a number past 32 bits is no number", "99999999999", 1, "6"},
  };
  ASSERT_EQ(UIP_win32_SButSetRange(spin_, 1, 0, 10, 3, 6), 0);
  for (const Case &c : cases) {
    SetText(c.text);
    ASSERT_EQ(UIP_win32_SButStep(ext_->up, ext_, c.up), 0);
    EXPECT_EQ(Text(), c.after) << c.what;
    ASSERT_EQ(UIP_win32_SButSetValue(spin_, 6, 0), 0);
  }
}

TEST_F(SButTest, ExtremeStepsDoNotWrapAround) {
  ASSERT_EQ(UIP_win32_SButSetRange(spin_, 1, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX - 1), 0);
  ASSERT_EQ(UIP_win32_SButStep(ext_->up, ext_, 1), 0);
  EXPECT_EQ(Text(), std::to_string(INT32_MAX - 1));
  SetText(std::to_string(INT32_MIN + 1).c_str());
  ASSERT_EQ(UIP_win32_SButStep(ext_->down, ext_, 0), 0);
  EXPECT_EQ(Text(), std::to_string(INT32_MIN + 1));
}

TEST_F(SButTest, LettersInNumericModeReadInvalidAndAnArrowPutsTheValueBack) {
  ASSERT_EQ(UIP_win32_SButSetRange(spin_, 1, 0, 10, 3, 4), 0);
  SetText("abc");
  int32_t value = -1, valid = -1;
  ASSERT_EQ(UIP_win32_SButGetValue(spin_, &value, &valid), 0);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(valid, 0);
  SetText("11");  // a number out of range is no valid value either
  ASSERT_EQ(UIP_win32_SButGetValue(spin_, &value, &valid), 0);
  EXPECT_EQ(valid, 0);
  SetText("8");
  ASSERT_EQ(UIP_win32_SButGetValue(spin_, &value, &valid), 0);
  EXPECT_EQ(value, 8);
  EXPECT_EQ(valid, 1);
  SetText("x");
  ASSERT_EQ(UIP_win32_SButStep(ext_->up, ext_, 1), 0);
  EXPECT_EQ(Text(), "8");
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 1}));
  // In text mode anything is valid and the arrows change nothing.
  ASSERT_EQ(UIP_win32_SButSetRange(spin_, 0, 0, 10, 3, 2), 0);
  SetText("abc");
  ASSERT_EQ(UIP_win32_SButGetValue(spin_, &value, &valid), 0);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(valid, 1);
}

TEST_F(SButTest, AHeldArrowStepsAtOnceAfter150AndThenEvery100UntilReleased) {
  ASSERT_EQ(UIP_win32_SButSetRange(spin_, 1, 0, 100, 1, 0), 0);
  hook_log().act = [this](const w32test::HookCall &c, uint32_t *) -> uint32_t {
    if (c.window != spin_ || c.phase != 0 || c.message != UIP_WM_SPIN_STEP) return 0;
    steps().push_back({GetTickCount(), c.wParam, c.lParam});
    if (steps().size() == 4) plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
    return 0;
  };
  PressAt(ext_->up);
  ASSERT_EQ(steps_.size(), 5u);
  EXPECT_EQ(steps_[1].at - steps_[0].at, 150u);
  EXPECT_EQ(steps_[2].at - steps_[1].at, 100u);
  EXPECT_EQ(steps_[3].at - steps_[2].at, 100u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(steps_[i].up, 1u);
  EXPECT_EQ(steps_[4].up, 0u);
  EXPECT_EQ(steps_[4].released, 1);
  EXPECT_EQ(Text(), "4");
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 1}));
  EXPECT_EQ(UIP_win32_SButTracking(), 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SButTest, AHookDestroyingTheBoxInTheMiddleOfARepeatEndsIt) {
  ASSERT_EQ(UIP_win32_SButSetRange(spin_, 1, 0, 100, 1, 0), 0);
  hook_log().act = [this](const w32test::HookCall &c, uint32_t *) -> uint32_t {
    if (c.window != spin_ || c.phase != 0 || c.message != UIP_WM_SPIN_STEP) return 0;
    steps().push_back({GetTickCount(), c.wParam, c.lParam});
    if (steps().size() == 2) DestroyWindow(spin_);
    return 0;
  };
  PressAt(ext_->down);
  EXPECT_FALSE(IsWindow(spin_));
  EXPECT_EQ(steps_.size(), 2u);
  EXPECT_EQ(UIP_win32_SButTracking(), 0);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump();
}

TEST_F(SButTest, TheHeightFollowsTheFontAndTheBoxStaysCentred) {
  ASSERT_EQ(UIP_win32_SetFrameStyle(spin_, 2), 0);
  HFONT font = CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  ASSERT_EQ(UIP_win32_SetControlFont(spin_, font), 0);
  RECT r;
  GetWindowRect(spin_, &r);
  POINT origin{r.left, r.top};
  ScreenToClient(top_, &origin);
  EXPECT_EQ(r.bottom - r.top, 26);
  EXPECT_EQ(origin.y, 10 + (40 - 26) / 2);
  EXPECT_EQ(UIP_win32_win_info(spin_)->h, 26);
  // Field and arrows inside the frame of 2: arrows 12 wide, 11 high each.
  RECT up, down, field;
  GetWindowRect(ext_->up, &up);
  GetWindowRect(ext_->down, &down);
  GetWindowRect(ext_->edit, &field);
  EXPECT_EQ(up.right - up.left, 12);
  EXPECT_EQ(up.bottom - up.top, 11);
  EXPECT_EQ(down.top, up.bottom);
  EXPECT_EQ(field.right - field.left, 120 - 4 - 12 - 2);
  EXPECT_EQ(up.left, field.right + 1);
  DeleteObject(font);
}

TEST_F(SButTest, TabInTheFieldGoesToTheContainerNotIntoTheText) {
  SetText("ab");
  hook_log().calls.clear();
  SendMessageA(ext_->edit, WM_CHAR, VK_TAB, 1);
  SendMessageA(ext_->edit, WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(Text(), "ab");
  EXPECT_FALSE(w32test::phases_of(spin_, WM_KEYDOWN).empty());
  EXPECT_FALSE(w32test::phases_of(spin_, WM_CHAR).empty());
}

TEST_F(SButTest, TextAccessorsSelectionAndClipboardWorkOnTheField) {
  WinInfo *info = UIP_win32_win_info(spin_);
  ASSERT_EQ(UIP_win32_SButSetText(info, "hello"), 1);
  EXPECT_EQ(UIP_win32_SButTextLength(info), 5);
  ASSERT_EQ(UIP_win32_SButSetCursorPos(info, 3), 0);
  EXPECT_EQ(UIP_win32_SButGetCursorPos(info), 3);
  ASSERT_EQ(UIP_win32_SButTextSelect(spin_, 3, 1, 4), 0);
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{1, 4}));
  EXPECT_EQ(UIP_win32_SButExtendedOpt(spin_, 1), 1);  // cut "ell"
  EXPECT_EQ(Text(), "ho");
  EXPECT_EQ(UIP_win32_SButExtendedOpt(spin_, 4), 1);  // paste it back
  EXPECT_EQ(Text(), "hello");
  EXPECT_EQ(UIP_win32_SButExtendedOpt(spin_, 6), 0);
  ASSERT_EQ(UIP_win32_SButSetMaxLength(spin_, 2), 0);
  // A window that is no spin box answers as for a null record.
  WinInfo *other = UIP_win32_win_info(top_);
  EXPECT_EQ(UIP_win32_SButTextLength(other), 0);
  EXPECT_EQ(UIP_win32_SButSetText(other, "x"), 0);
  EXPECT_EQ(UIP_win32_SButSetCursorPos(other, 0), -1);
  EXPECT_EQ(UIP_win32_SButTextSelect(top_, 1, 0, 0), -1);
  EXPECT_EQ(UIP_win32_SButSetMaxLength(top_, 3), -1);
  EXPECT_EQ(UIP_win32_SButUpdate(top_), -1);
  EXPECT_EQ(UIP_win32_SButUpdate(spin_), 0);
  int32_t v = 0;
  EXPECT_EQ(UIP_win32_SButGetValue(spin_, &v, nullptr), -1);
  EXPECT_EQ(UIP_win32_SButSetRange(top_, 1, 0, 1, 1, 0), -1);
  EXPECT_EQ(UIP_win32_GetOrigProc(spin_), UIP_win32_SButEditClassProc());
}

}  // namespace
