// MDI: a frame whose procedure ends in DefFrameProcA, an MDI client and
// children ending in DefMDIChildProcA: creation and numbering, the window
// menu, activation messages, next, maximising with the frame's bar, tiling,
// cascading, destroying and the system accelerators.
#include "tests/platform/ctl/fixture.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace mdi_test {
namespace {

using namespace test_ctl;

namespace {

HWND g_client = nullptr;
std::vector<std::tuple<HWND, HWND, HWND>> g_activations;  // (receiver, losing, gaining)

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefFrameProcA(hwnd, g_client, msg, wp, lp);
}

LRESULT CALLBACK child_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MDIACTIVATE)
    g_activations.emplace_back(hwnd, reinterpret_cast<HWND>(wp), reinterpret_cast<HWND>(lp));
  return DefMDIChildProcA(hwnd, msg, wp, lp);
}

class MdiTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    WNDCLASSA fc{};
    fc.lpfnWndProc = frame_proc;
    fc.lpszClassName = "MdiFrame";
    RegisterClassA(&fc);
    WNDCLASSA cc{};
    cc.lpfnWndProc = child_proc;
    cc.lpszClassName = "MdiChild";
    RegisterClassA(&cc);
    bar_ = CreateMenu();
    window_ = CreatePopupMenu();
    AppendMenuA(window_, MF_STRING, 1, "&Tile");
    AppendMenuA(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(window_), "&Window");
    frame_ = CreateWindowExA(0, "MdiFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 500, 400, nullptr, bar_,
                             nullptr, nullptr);
    CLIENTCREATESTRUCT ccs{window_, 100};
    g_client = CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10, frame_,
                               nullptr, nullptr, &ccs);
    SendMessageA(frame_, WM_SIZE, 0, 0);
    g_activations.clear();
    pump();
  }

  HWND create(const char *title, DWORD style = 0) {
    MDICREATESTRUCTA cs{"MdiChild", title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, style, 0};
    HWND h = reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
    pump();
    return h;
  }

  HWND active(BOOL *max = nullptr) {
    return reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(max)));
  }

  std::vector<std::string> window_items() {
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(window_); ++i) {
      char t[64] = "";
      GetMenuStringA(window_, static_cast<UINT>(i), t, sizeof t, MF_BYPOSITION);
      out.push_back(t);
    }
    return out;
  }

  HWND frame_ = nullptr;
  HMENU bar_ = nullptr, window_ = nullptr;
};

}  // namespace

TEST_F(MdiTest, ChildrenAreNumberedListedAndActivated) {
  RECT fc, cc;
  GetClientRect(frame_, &fc);
  GetClientRect(g_client, &cc);
  EXPECT_TRUE(EqualRect(&fc, &cc));  // the frame's default processing sizes the client
  HWND a = create("Alpha");
  HWND b = create("Beta");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetDlgCtrlID(a), 100);
  EXPECT_EQ(GetDlgCtrlID(b), 101);
  EXPECT_EQ(active(), b);
  EXPECT_TRUE(GetWindowLongA(a, GWL_EXSTYLE) & WS_EX_MDICHILD);
  EXPECT_EQ(window_items(), (std::vector<std::string>{"&Tile", "", "&1 Alpha", "&2 Beta"}));
  EXPECT_EQ(GetMenuState(window_, 101, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  // Each child hears of the change: the one losing and the one gaining.
  g_activations.clear();
  SendMessageA(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  ASSERT_EQ(g_activations.size(), 2u);
  EXPECT_EQ(g_activations[0], std::make_tuple(b, b, a));
  EXPECT_EQ(g_activations[1], std::make_tuple(a, b, a));
  EXPECT_EQ(GetFocus(), a);
  // Choosing a child in the window menu activates it.
  SendMessageA(frame_, WM_COMMAND, 101, 0);
  EXPECT_EQ(active(), b);
  SendMessageA(g_client, WM_MDINEXT, 0, 0);
  EXPECT_EQ(active(), a);
  // Closing one renumbers the rest and activates another.
  SendMessageA(a, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(active(), b);
  EXPECT_EQ(GetDlgCtrlID(b), 100);
  EXPECT_EQ(window_items(), (std::vector<std::string>{"&Tile", "", "&1 Beta"}));
}

TEST_F(MdiTest, MaximisedChildCoversTheClientAndLendsTheFrameItsMenuItems) {
  HWND a = create("Alpha");
  int items = GetMenuItemCount(bar_);
  SendMessageA(g_client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a), 0);
  BOOL max = FALSE;
  EXPECT_EQ(active(&max), a);
  EXPECT_TRUE(max);
  RECT cr, client;
  GetClientRect(a, &cr);
  GetClientRect(g_client, &client);
  EXPECT_EQ(cr.right, client.right);
  EXPECT_EQ(cr.bottom, client.bottom);
  // A leading item with the child's system menu, and its caption boxes.
  EXPECT_EQ(GetMenuItemCount(bar_), items + 4);
  EXPECT_EQ(GetSubMenu(bar_, 0), GetSystemMenu(a, FALSE));
  EXPECT_EQ(GetMenuItemID(bar_, GetMenuItemCount(bar_) - 1), static_cast<UINT>(SC_CLOSE));
  // A child made now is maximised too.
  HWND b = create("Beta");
  EXPECT_TRUE(IsZoomed(b));
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(GetMenuItemCount(bar_), items + 4);
  // The restore box on the bar restores it.
  SendMessageA(frame_, WM_COMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(b));
  EXPECT_EQ(GetMenuItemCount(bar_), items);
  EXPECT_TRUE(IsMenu(GetSystemMenu(b, FALSE)));
}

TEST_F(MdiTest, TileCascadeAndSystemKeys) {
  HWND a = create("A");
  HWND b = create("B");
  SendMessageA(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
  RECT ra, rb, client;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  GetClientRect(g_client, &client);
  EXPECT_EQ(ra.right - ra.left, client.right / 2);
  EXPECT_EQ(rb.bottom - rb.top, client.bottom);
  EXPECT_NE(ra.left, rb.left);
  SendMessageA(g_client, WM_MDICASCADE, 0, 0);
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  EXPECT_EQ(rb.left - ra.left, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME));
  EXPECT_EQ(rb.top - ra.top, rb.left - ra.left);
  // Ctrl+F6 goes to the next child, Ctrl+F4 closes the active one.
  SetFocus(b);
  auto run = [&] {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateMDISysAccel(g_client, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  };
  chord(VK_CONTROL, VK_F6);  // pumped without translation: nothing happens
  EXPECT_EQ(active(), b);
  plat_inject_key(VK_CONTROL, TRUE);
  plat_inject_key(VK_F6, TRUE);
  plat_inject_key(VK_F6, FALSE);
  plat_inject_key(VK_CONTROL, FALSE);
  run();
  EXPECT_EQ(active(), a);
  plat_inject_key(VK_CONTROL, TRUE);
  plat_inject_key(VK_F4, TRUE);
  plat_inject_key(VK_F4, FALSE);
  plat_inject_key(VK_CONTROL, FALSE);
  run();
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(active(), b);
}

}  // namespace
}  // namespace mdi_test
