// The STATIC class: labels drawn on the parent's brush, clicks that go
// through unless SS_NOTIFY asks for them.
#include "tests/platform/ctl/fixture.h"

using namespace test_ctl;

TEST_F(CtlTest, StaticLabelIsDrawnOnTheParentsBrushAndLetsClicksThrough) {
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  on(parent_, WM_CTLCOLORSTATIC, [&](HWND, WPARAM, LPARAM, LRESULT *r) {
    *r = reinterpret_cast<LRESULT>(yellow);
    return true;
  });
  HWND label = make("Static", "Name:", SS_LEFT, 10, 10, 100, 20, 1);
  UpdateWindow(label);
  EXPECT_EQ(pixel(label, 95, 10), RGB(255, 255, 0));
  int text = 0;
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 20; ++y) text += pixel(label, x, y) == RGB(0, 0, 0);
  EXPECT_GT(text, 20);
  int parent_clicks = 0;
  on(parent_, WM_LBUTTONDOWN, [&](HWND, WPARAM, LPARAM, LRESULT *) {
    ++parent_clicks;
    return true;
  });
  click(label, 5, 5);
  EXPECT_EQ(parent_clicks, 1);
  EXPECT_TRUE(commands().empty());
  HWND notifying = make("Static", "Go", SS_NOTIFY, 10, 40, 100, 20, 2);
  click(notifying, 5, 5);
  EXPECT_EQ(parent_clicks, 1);
  EXPECT_EQ(commands(), (std::vector<UINT>{STN_CLICKED}));
  DestroyWindow(label);
  DeleteObject(yellow);
}
