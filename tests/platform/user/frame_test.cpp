// The frame as the window layer draws it on the headless screen: edges and
// borders by style, the caption band in the active and inactive colours, the
// title in it, the caption boxes (greyed by style, pushed while pressed),
// the menu bar's place, and minimised windows.
#include "tests/platform/user/fixture.h"
#include "tests/platform/user/pixels.h"

using namespace test_user;

namespace {

bool empty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

TEST_F(UserTest, ActiveFrameHasRaisedEdgeSizingBorderCaptionBandAndTitle) {
  const char *title = "Frame title";
  HWND w = top(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  pump();
  ASSERT_EQ(GetActiveWindow(), w);
  WindowPixels p = read_window(w);
  // The raised edge: light and highlight above and left, dark shadow and
  // shadow below and right; then the sizing border.
  EXPECT_EQ(p.at(0, 0), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(p.at(1, 1), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(p.at(299, 199), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(p.at(298, 198), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(p.at(2, 100), GetSysColor(COLOR_ACTIVEBORDER));
  EXPECT_EQ(p.at(3, 100), GetSysColor(COLOR_ACTIVEBORDER));
  // The caption band in the active colour from the frame to the frame, and
  // the face-coloured line under it.
  RECT band = caption_band(w);
  EXPECT_EQ(p.at(band.left, band.top), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(p.at(band.right - 1, band.bottom - 1), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(p.at(150, band.bottom), GetSysColor(COLOR_BTNFACE));
  RECT area = title_area(w);
  ASSERT_FALSE(empty(area));
  EXPECT_GT(p.count(GetSysColor(COLOR_ACTIVECAPTION), area), (area.right - area.left) * (area.bottom - area.top) / 2);
  // The title in the caption text colour, right after the icon, as wide as
  // the text in the caption font.
  RECT text = p.box_of(GetSysColor(COLOR_CAPTIONTEXT), area);
  ASSERT_FALSE(empty(text));
  EXPECT_LE(text.left - area.left, 4);
  EXPECT_NEAR(text.right - text.left, caption_text_width(title), 2);
  EXPECT_GE(text.top, band.top);
  EXPECT_LE(text.bottom, band.bottom);
}

TEST_F(UserTest, InactiveFrameUsesTheInactiveColoursAndTitleChangesRepaint) {
  HWND w = top("First", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  top("Second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 450, 100, 300, 200);
  pump();
  ASSERT_NE(GetActiveWindow(), w);
  WindowPixels p = read_window(w);
  RECT band = caption_band(w);
  EXPECT_EQ(p.at(band.left, band.top), GetSysColor(COLOR_INACTIVECAPTION));
  RECT area = title_area(w);
  RECT text = p.box_of(GetSysColor(COLOR_INACTIVECAPTIONTEXT), area);
  EXPECT_NEAR(text.right - text.left, caption_text_width("First"), 2);
  EXPECT_EQ(p.count(GetSysColor(COLOR_CAPTIONTEXT), area), 0);

  // A new title is drawn at once; an empty one leaves the band plain.
  SetWindowTextA(w, "A much longer first title");
  text = read_window(w).box_of(GetSysColor(COLOR_INACTIVECAPTIONTEXT), area);
  EXPECT_NEAR(text.right - text.left, caption_text_width("A much longer first title"), 2);
  SetWindowTextA(w, "");
  EXPECT_EQ(read_window(w).count(GetSysColor(COLOR_INACTIVECAPTIONTEXT), area), 0);

  // Activation repaints the caption in the active colours.
  SetActiveWindow(w);
  EXPECT_EQ(read_window(w).at(band.left, band.top), GetSysColor(COLOR_ACTIVECAPTION));
}

TEST_F(UserTest, CaptionBoxesShowTheirGlyphsGreyedWhenTheCommandIsMissing) {
  WNDCLASSA nc{};
  nc.style = CS_NOCLOSE;
  nc.lpfnWndProc = test_proc;
  nc.lpszClassName = "TestNoClose";
  RegisterClassA(&nc);
  struct Case {
    const char *cls;
    DWORD style;
    LRESULT box;
    bool greyed;
  };
  const Case cases[] = {
      {"TestWindow", WS_OVERLAPPEDWINDOW, HTCLOSE, false},
      {"TestWindow", WS_OVERLAPPEDWINDOW, HTMAXBUTTON, false},
      {"TestWindow", WS_OVERLAPPEDWINDOW, HTMINBUTTON, false},
      {"TestWindow", WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX, HTMAXBUTTON, true},
      {"TestWindow", WS_OVERLAPPEDWINDOW & ~WS_MINIMIZEBOX, HTMINBUTTON, true},
      {"TestNoClose", WS_OVERLAPPEDWINDOW, HTCLOSE, true},
  };
  for (const Case &c : cases) {
    HWND w = CreateWindowExA(0, c.cls, "Boxes", c.style | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
    pump();
    RECT box = hit_area(w, c.box);
    ASSERT_FALSE(empty(box)) << c.box;
    WindowPixels p = read_window(w);
    // A raised button face: highlight at the top left, dark shadow at the
    // bottom right; the glyph inside the edges.
    EXPECT_EQ(p.at(box.left, box.top), GetSysColor(COLOR_3DHILIGHT)) << c.box;
    EXPECT_EQ(p.at(box.right - 1, box.bottom - 1), GetSysColor(COLOR_3DDKSHADOW)) << c.box;
    RECT inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    if (c.greyed) {
      EXPECT_EQ(p.count(GetSysColor(COLOR_BTNTEXT), inner), 0) << c.box;
      EXPECT_GT(p.count(GetSysColor(COLOR_3DSHADOW), inner), 0) << c.box;
    } else {
      EXPECT_GT(p.count(GetSysColor(COLOR_BTNTEXT), inner), 0) << c.box;
    }
    DestroyWindow(w);
  }
}

TEST_F(UserTest, CloseBoxIsDrawnPushedWhilePressedAndUpWhenTheMouseLeaves) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  pump();
  RECT box = hit_area(w, HTCLOSE);
  ASSERT_FALSE(empty(box));
  static COLORREF seen = CLR_INVALID;
  static POINT corner;
  corner = POINT{box.left, box.top};
  seen = CLR_INVALID;
  // The press is tracked in a loop of its own; a thread timer looks at the
  // box from inside it and then moves the pointer away and releases.
  plat_inject_mouse_move(100 + (box.left + box.right) / 2, 100 + (box.top + box.bottom) / 2);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  static HWND target;
  target = w;
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    seen = read_window(target).at(corner.x, corner.y);
    plat_inject_mouse_move(300, 250);
    plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  });
  pump();
  EXPECT_EQ(seen, GetSysColor(COLOR_3DSHADOW));  // the sunken edge's outer colour
  ASSERT_TRUE(IsWindow(w));
  EXPECT_EQ(read_window(w).at(corner.x, corner.y), GetSysColor(COLOR_3DHILIGHT));
}

TEST_F(UserTest, BordersAndClientEdgesFollowTheStyle) {
  struct Case {
    DWORD style, ex;
    int x, y;  // negative: from the right or bottom
    int color;
  };
  const Case cases[] = {
      {WS_BORDER, 0, 0, 0, COLOR_WINDOWFRAME},
      {WS_BORDER, 0, -1, -1, COLOR_WINDOWFRAME},
      {WS_DLGFRAME, 0, 0, 0, COLOR_3DLIGHT},
      {WS_DLGFRAME, 0, 1, 1, COLOR_3DHILIGHT},
      {WS_DLGFRAME, 0, 2, 2, COLOR_BTNFACE},
      {WS_DLGFRAME, 0, -1, -1, COLOR_3DDKSHADOW},
      {0, WS_EX_CLIENTEDGE, 0, 0, COLOR_3DSHADOW},
      {0, WS_EX_CLIENTEDGE, 1, 1, COLOR_3DDKSHADOW},
      {0, WS_EX_CLIENTEDGE, -1, -1, COLOR_3DHILIGHT},
      {0, WS_EX_CLIENTEDGE, -2, -2, COLOR_3DLIGHT},
      {0, WS_EX_STATICEDGE, 0, 0, COLOR_3DSHADOW},
      {0, WS_EX_STATICEDGE, -1, -1, COLOR_3DHILIGHT},
      {WS_BORDER, WS_EX_CLIENTEDGE, 0, 0, COLOR_WINDOWFRAME},
      {WS_BORDER, WS_EX_CLIENTEDGE, 1, 1, COLOR_3DSHADOW},
      {WS_BORDER, WS_EX_CLIENTEDGE, 2, 2, COLOR_3DDKSHADOW},
  };
  HWND parent = top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
  for (const Case &c : cases) {
    for (bool as_child : {false, true}) {
      HWND w = as_child ? CreateWindowExA(c.ex, "TestWindow", "", WS_CHILD | WS_VISIBLE | c.style, 20, 20, 100, 60,
                                          parent, reinterpret_cast<HMENU>(7), nullptr, nullptr)
                        : CreateWindowExA(c.ex, "TestWindow", "", WS_POPUP | WS_VISIBLE | c.style, 500, 400, 100, 60,
                                          nullptr, nullptr, nullptr, nullptr);
      pump();
      WindowPixels p = read_window(w);
      int x = c.x < 0 ? p.width + c.x : c.x, y = c.y < 0 ? p.height + c.y : c.y;
      EXPECT_EQ(p.at(x, y), GetSysColor(c.color))
          << std::hex << c.style << " " << c.ex << std::dec << " at " << c.x << "," << c.y << (as_child ? " child" : "");
      DestroyWindow(w);
    }
  }
}

TEST_F(UserTest, MenuBarLiesBetweenCaptionAndClientInTheMenuColour) {
  HWND w = top("M", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  RECT before;
  GetClientRect(w, &before);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 100, "File");
  ASSERT_TRUE(SetMenu(w, bar));
  pump();
  RECT after;
  GetClientRect(w, &after);
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  RECT band = caption_band(w);
  POINT client{0, 0};
  ClientToScreen(w, &client);
  int bar_top = band.bottom + 1, bar_bottom = client.y - 100;
  EXPECT_EQ(bar_bottom - bar_top, GetSystemMetrics(SM_CYMENU));
  // The line under the caption still belongs to it; then the bar.
  EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELONG(250, 100 + band.bottom)), HTCAPTION);
  EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELONG(250, 100 + bar_top)), HTMENU);
  EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELONG(250, 100 + bar_bottom - 1)), HTMENU);
  EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELONG(250, 100 + bar_bottom)), HTCLIENT);
  WindowPixels p = read_window(w);
  EXPECT_EQ(p.at(band.right - 2, (bar_top + bar_bottom) / 2), GetSysColor(COLOR_MENU));
}

TEST_F(UserTest, MinimisedWindowIsACaptionBarWithTitle) {
  HWND w = top("Minimised window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  pump();
  ShowWindow(w, SW_MINIMIZE);
  pump();
  RECT r;
  GetWindowRect(w, &r);
  ASSERT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINIMIZED));
  WindowPixels p = read_window(w);
  bool active = GetActiveWindow() == w;
  int f = GetSystemMetrics(SM_CXFRAME);
  COLORREF band = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  EXPECT_EQ(p.at(f, f), band);
  EXPECT_EQ(p.at(f, p.height - f - 1), band);  // all caption, no client
  // The title starts after the icon, left of the boxes.
  RECT area{f + GetSystemMetrics(SM_CYCAPTION), f, p.width / 2, p.height - f};
  EXPECT_GT(p.count(GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), area), 0);
}

TEST_F(UserTest, NewSystemColoursRedrawTheFrames) {
  HWND w = top("Colours", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  pump();
  const INT index = COLOR_ACTIVECAPTION;
  const COLORREF old = GetSysColor(index), green = RGB(0, 128, 0);
  ASSERT_TRUE(SetSysColors(1, &index, &green));
  pump();
  RECT band = caption_band(w);
  EXPECT_EQ(read_window(w).at(band.left, band.top), green);
  SetSysColors(1, &index, &old);
}
