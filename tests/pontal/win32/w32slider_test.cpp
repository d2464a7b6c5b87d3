// Sliders made with their create function on the headless screen: the
// scale's conversion into trackbar positions, the value a moved thumb
// stands for, and limits on scales no trackbar can hold.
#include "pontal/win32/w32slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/commctrl.h"
#include "tests/pontal/win32/w32test.h"

namespace {

using w32test::pump;

class SliderTest : public w32test::W32Test {
 protected:
  void SetUp() override {
    W32Test::SetUp();
    top_ = make(UIP_WI_WINDOW, nullptr, {100, 100, 500, 400});
    const uint32_t data[2] = {0, 1};
    slider_ = UIP_win32_CreateSlider(top_, data, 10, 10, 220, 40, w32test::recording_hook, nullptr, 1);
    ASSERT_NE(slider_, nullptr);
    track_ = UIP_win32_win_info(slider_)->inner;
    ASSERT_NE(track_, nullptr);
  }
  void TearDown() override {
    if (IsWindow(top_)) DestroyWindow(top_);
    pump();
    W32Test::TearDown();
  }
  ScaleInfo Scale() {
    ScaleInfo s{};
    EXPECT_EQ(UIP_win32_GetSliderScaleInfo(slider_, &s), 0);
    return s;
  }
  void SetScale(float minimum, float maximum, float step, float value) {
    ScaleInfo s = Scale();
    s.minimum = minimum;
    s.maximum = maximum;
    s.step = step;
    s.value = value;
    ASSERT_EQ(UIP_win32_SetSliderScaleInfo(slider_, &s), 0);
  }
  LRESULT Ask(UINT message) { return SendMessageA(track_, message, 0, 0); }
  void Report(WORD code, WORD position = 0) {
    SendMessageA(slider_, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(track_));
  }
  HWND top_ = nullptr, slider_ = nullptr, track_ = nullptr;
};

TEST_F(SliderTest, ACreatedSliderCountsAHundredPositionsFromZero) {
  const ScaleInfo s = Scale();
  EXPECT_EQ(s.minimum, 0.0f);
  EXPECT_EQ(s.maximum, 100.0f);
  EXPECT_EQ(s.value, 0.0f);
  EXPECT_STREQ(s.format, "%7.3f");
  EXPECT_EQ(s.hint3, 3);
  EXPECT_EQ(Ask(TBM_GETRANGEMAX), 100);
  Report(TB_THUMBTRACK, 40);
  EXPECT_EQ(Scale().value, 40.0f);
  EXPECT_EQ(Ask(TBM_GETPOS), 40);
}

TEST_F(SliderTest, TheScaleSetsRangeTicksAndThumb) {
  struct Case {
    const char *what;
    float minimum, maximum, step, value;
    LRESULT top, thumb;
  };
  const Case cases[] = {
      {"a scale of 0..100 by 1", 0, 100, 1, 30, 100, 30},
      {"a scale starting at 20 counts from it", 20, 100, 1, 50, 80, 30},
      {"without a step the thumb stays at 0", 0, 100, 0, 30, 100, 0},
      {"a huge maximum without step gives ten positions", 0, 50000, 0, 0, 10, 0},
      {"more positions than the trackbar holds are limited", 0, 1e9f, 1, 5, 32767, 5},
      {"a value beyond the range puts the thumb at 0", 0, 100, 1, 500, 100, 0},
      {"a NaN value puts the thumb at 0", 0, 100, 1, std::numeric_limits<float>::quiet_NaN(), 100, 0},
  };
  for (const Case &c : cases) {
    SetScale(c.minimum, c.maximum, c.step, c.value);
    EXPECT_EQ(Ask(TBM_GETRANGEMIN), 0) << c.what;
    EXPECT_EQ(Ask(TBM_GETRANGEMAX), c.top) << c.what;
    EXPECT_EQ(Ask(TBM_GETPOS), c.thumb) << c.what;
  }
}

TEST_F(SliderTest, AMovedThumbStoresTheValueItStandsForAndTheOneBefore) {
  SetScale(20, 100, 1, 50);
  Report(TB_THUMBPOSITION, 80);
  EXPECT_EQ(Scale().value, 100.0f);
  EXPECT_EQ(Scale().previous, 50.0f);
  Report(TB_PAGEUP);  // a tenth of the range
  EXPECT_EQ(Ask(TBM_GETPOS), 72);
  EXPECT_EQ(Scale().value, 92.0f);
  Report(TB_TOP);
  EXPECT_EQ(Scale().value, 20.0f);
  Report(TB_LINEUP);  // never below the first position
  EXPECT_EQ(Ask(TBM_GETPOS), 0);
}

TEST_F(SliderTest, AHugeMaximumWithoutStepIsTenthsOfIt) {
  SetScale(0, 50000, 0, 0);
  Report(TB_THUMBTRACK, 3);
  EXPECT_EQ(Scale().value, 15000.0f);
}

TEST_F(SliderTest, AnArrowKeyMovesByTheTrackbarsLineAndOnePositionMore) {
  SetScale(0, 100, 1, 30);
  SetFocus(track_);
  SendMessageA(track_, WM_KEYDOWN, VK_RIGHT, 1);
  EXPECT_EQ(Ask(TBM_GETPOS), 30 + Ask(TBM_GETLINESIZE) + 1);
  const LRESULT at = Ask(TBM_GETPOS);
  SendMessageA(track_, WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(Ask(TBM_GETPOS), at);
  EXPECT_FALSE(w32test::phases_of(slider_, WM_KEYDOWN).empty());
}

TEST_F(SliderTest, BadArgumentsChangeNothing) {
  ScaleInfo s{};
  EXPECT_EQ(UIP_win32_SetSliderScaleInfo(slider_, nullptr), -1);
  EXPECT_EQ(UIP_win32_GetSliderScaleInfo(slider_, nullptr), -1);
  EXPECT_EQ(UIP_win32_SetSliderScaleInfo(top_, &s), -1);
  EXPECT_EQ(UIP_win32_GetSliderScaleInfo(nullptr, &s), -1);
  EXPECT_EQ(Scale().maximum, 100.0f);
}

}  // namespace
