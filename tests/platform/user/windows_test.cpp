// Windows and classes: creation and destruction message orders, handles,
// the tree, long values, subclassing and the class registry.
#include "tests/platform/user/fixture.h"

using namespace test_user;

namespace {

using Names = std::vector<std::string>;

}  // namespace

TEST_F(UserTest, TopLevelCreationSendsTheSystemOrder) {
  plat_trace_start();
  HWND w = top();
  ASSERT_NE(w, nullptr);
  auto t = trace({});
  EXPECT_EQ(names(t, {{w, "W"}}), (Names{"WM_GETMINMAXINFO@W", "WM_NCCREATE@W", "WM_NCCALCSIZE@W", "WM_CREATE@W",
                                          "WM_SIZE@W", "WM_MOVE@W"}));
  // WM_SIZE carries the client size left by the frame: 300 x 200 outside,
  // 4-pixel sizing borders and a 19-pixel caption.
  EXPECT_EQ(t[4].wp, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(t[4].lp, MAKELONG(300 - 8, 200 - 8 - 19));
  EXPECT_EQ(t[5].lp, MAKELONG(104, 123));
  EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(UserTest, VisibleChildCreationEndsWithItsShowing) {
  HWND p = top();
  plat_trace_start();
  HWND c = child(p, 10, 20, 50, 40);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(names(trace(), {{p, "P"}, {c, "C"}}),
            (Names{"WM_NCCREATE@C", "WM_NCCALCSIZE@C", "WM_CREATE@C", "WM_SIZE@C", "WM_MOVE@C", "WM_PARENTNOTIFY@P",
                   "WM_SHOWWINDOW@C", "WM_WINDOWPOSCHANGING@C", "WM_WINDOWPOSCHANGED@C"}));
  EXPECT_EQ(GetParent(c), p);
  EXPECT_EQ(GetDlgCtrlID(c), 1);
  EXPECT_FALSE(IsWindowVisible(c));  // the parent is still hidden
}

TEST_F(UserTest, CreationRefusedByTheProcedureGivesNoWindow) {
  class_handlers()[WM_CREATE] = [](HWND, WPARAM, LPARAM, LRESULT *r) {
    *r = -1;
    return true;
  };
  plat_trace_start();
  EXPECT_EQ(top(), nullptr);
  auto t = trace();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[t.size() - 2].msg, static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(t.back().msg, static_cast<UINT>(WM_NCDESTROY));
}

TEST_F(UserTest, DestroyGoesOwnedFirstThenParentBeforeChildren) {
  HWND p = top("P");
  HWND c = child(p, 0, 0, 10, 10);
  HWND g = child(c, 0, 0, 5, 5);
  HWND o = CreateWindowExA(0, "TestWindow", "O", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, p, nullptr, nullptr, nullptr);
  ASSERT_EQ(GetWindow(o, GW_OWNER), p);
  plat_trace_start();
  ASSERT_TRUE(DestroyWindow(p));
  EXPECT_EQ(names(trace(), {{p, "P"}, {c, "C"}, {g, "G"}, {o, "O"}}),
            (Names{"WM_DESTROY@O", "WM_NCDESTROY@O", "WM_DESTROY@P", "WM_DESTROY@C", "WM_DESTROY@G", "WM_NCDESTROY@G",
                   "WM_NCDESTROY@C", "WM_NCDESTROY@P"}));
  for (HWND h : {p, c, g, o}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(UserTest, StaleHandlesFailWithTheWindowHandleError) {
  HWND w = top();
  ASSERT_TRUE(DestroyWindow(w));
  RECT r;
  struct Call {
    const char *name;
    std::function<bool()> fails;
  };
  const Call calls[] = {
      {"SendMessageA", [&] { return SendMessageA(w, WM_USER, 0, 0) == 0; }},
      {"PostMessageA", [&] { return !PostMessageA(w, WM_USER, 0, 0); }},
      {"GetWindowRect", [&] { return !GetWindowRect(w, &r); }},
      {"SetWindowPos", [&] { return !SetWindowPos(w, nullptr, 0, 0, 1, 1, SWP_NOZORDER); }},
      {"ShowWindow", [&] { return !ShowWindow(w, SW_SHOW); }},
      {"DestroyWindow", [&] { return !DestroyWindow(w); }},
      {"GetWindowLongA", [&] { return GetWindowLongA(w, GWL_STYLE) == 0; }},
      {"SetTimer", [&] { return SetTimer(w, 1, 10, nullptr) == 0; }},
      {"InvalidateRect", [&] { return !InvalidateRect(w, nullptr, TRUE); }},
      {"GetParent", [&] { return GetParent(w) == nullptr; }},
  };
  for (const Call &c : calls) {
    SetLastError(0);
    EXPECT_TRUE(c.fails()) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << c.name;
  }
  // A new window in the same slot gets another handle.
  HWND again = top();
  EXPECT_NE(again, w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(uintptr_t{0x7fff1234})));
}

TEST_F(UserTest, HandlesAreSmallNumbers) {
  HWND w = top();
  EXPECT_LT(reinterpret_cast<uintptr_t>(w), uintptr_t{0x80000000});
  EXPECT_NE(reinterpret_cast<uintptr_t>(w) & 0xffff, 0u);
}

TEST_F(UserTest, ProcedureDestroyingItsWindowInsideAMessageIsSafe) {
  HWND p = top();
  HWND c = child(p, 0, 0, 50, 50);
  on(c, WM_USER, [&](HWND h, WPARAM, LPARAM, LRESULT *r) {
    DestroyWindow(GetParent(h));  // takes this window with it
    *r = 7;
    return true;
  });
  EXPECT_EQ(SendMessageA(c, WM_USER, 0, 0), 7);
  EXPECT_FALSE(IsWindow(c));
  EXPECT_FALSE(IsWindow(p));
  // Destroying from WM_DESTROY and WM_NCDESTROY of the same window is a
  // no-op, and a posted message to the dead window is never dispatched.
  HWND w = top();
  on(w, WM_DESTROY, [](HWND h, WPARAM, LPARAM, LRESULT *) {
    EXPECT_TRUE(DestroyWindow(h));
    return false;
  });
  PostMessageA(w, WM_USER + 1, 0, 0);
  on(w, WM_USER + 1, [](HWND, WPARAM, LPARAM, LRESULT *) {
    ADD_FAILURE() << "dispatched to a destroyed window";
    return true;
  });
  EXPECT_TRUE(DestroyWindow(w));
  pump();
}

TEST_F(UserTest, ProcedureDestroyingItsWindowDuringDispatchedInput) {
  HWND w = top("T", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  on(w, WM_LBUTTONDOWN, [](HWND h, WPARAM, LPARAM, LRESULT *) {
    DestroyWindow(h);
    return true;
  });
  RECT r;
  GetWindowRect(w, &r);
  plat_inject_click(r.left + 50, r.top + 60, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(UserTest, ChildrenKeepCreationOrderAndTopLevelsComeToTheTop) {
  HWND a = top("A");
  HWND b = top("B");
  EXPECT_EQ(GetTopWindow(nullptr), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  HWND c1 = child(a, 0, 0, 5, 5, WS_VISIBLE, 1);
  HWND c2 = child(a, 0, 0, 5, 5, WS_VISIBLE, 2);
  HWND c3 = child(a, 0, 0, 5, 5, WS_VISIBLE, 3);
  EXPECT_EQ(GetWindow(a, GW_CHILD), c1);
  EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
  EXPECT_EQ(GetWindow(c3, GW_HWNDPREV), c2);
  EXPECT_EQ(GetWindow(c2, GW_HWNDLAST), c3);
  EXPECT_EQ(GetDlgItem(a, 3), c3);
  EXPECT_TRUE(IsChild(a, c2));
  EXPECT_FALSE(IsChild(b, c2));
  SetWindowPos(c3, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(a, GW_CHILD), c3);

  std::vector<HWND> seen;
  EnumChildWindows(a, [](HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND> *>(p)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{c3, c1, c2}));
  seen.clear();
  EnumWindows([](HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND> *>(p)->push_back(h);
    return FALSE;  // stops after the first
  }, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{b}));
}

TEST_F(UserTest, WindowLongsAndSubclassing) {
  HWND w = top();
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), static_cast<DWORD>(WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS));
  EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, 0x1234), 0);
  EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), 0x1234);

  static WNDPROC old = nullptr;
  static int seen = 0;
  WNDPROC sub = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER) ++seen;
    return CallWindowProcA(old, h, m, wp, lp);
  };
  old = reinterpret_cast<WNDPROC>(SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(sub)));
  EXPECT_EQ(old, &test_proc);
  on(w, WM_USER, [](HWND, WPARAM, LPARAM, LRESULT *r) {
    *r = 5;
    return true;
  });
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 5);
  EXPECT_EQ(seen, 1);

  plat_trace_start();
  SetWindowLongA(w, GWL_STYLE, WS_POPUP | WS_BORDER);
  EXPECT_EQ(names(trace(), {{w, "W"}}), (Names{"WM_STYLECHANGING@W", "WM_STYLECHANGED@W"}));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), static_cast<DWORD>(WS_POPUP | WS_BORDER));
}

TEST_F(UserTest, WindowTextRoundTripsThroughMessages) {
  HWND w = top("Title");
  char buf[16];
  EXPECT_EQ(GetWindowTextA(w, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "Title");
  EXPECT_EQ(GetWindowTextLengthA(w), 5);
  EXPECT_TRUE(SetWindowTextA(w, "A longer title"));
  EXPECT_EQ(GetWindowTextA(w, buf, 4), 3);  // cut to the buffer
  EXPECT_STREQ(buf, "A l");
}

TEST_F(UserTest, ClassRegistryRules) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = test_proc;
  wc.lpszClassName = "testwindow";  // names compare without case
  SetLastError(0);
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  wc.lpszClassName = "Extra";
  wc.cbWndExtra = 8;
  ATOM atom = RegisterClassA(&wc);
  ASSERT_NE(atom, 0);
  HWND w = CreateWindowExA(0, MAKEINTATOM(atom), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  char name[32];
  EXPECT_EQ(GetClassNameA(w, name, sizeof name), 5);
  EXPECT_STREQ(name, "Extra");
  EXPECT_EQ(SetWindowLongA(w, 4, 99), 0);
  EXPECT_EQ(GetWindowLongA(w, 4), 99);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongA(w, 6), 0);  // past the extra bytes
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  // Words are two of the extra bytes, at any offset they fit in.
  EXPECT_EQ(SetWindowWord(w, 6, 0xBEEF), 0);
  EXPECT_EQ(GetWindowWord(w, 6), 0xBEEF);
  EXPECT_EQ(SetWindowWord(w, 4, 7), 99);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, 4)), 0xBEEF0007u);
  SetLastError(0);
  EXPECT_EQ(SetWindowWord(w, 7, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetWindowWord(w, 6), 0xBEEF);
  EXPECT_FALSE(UnregisterClassA("Extra", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassA("Extra", nullptr));
  EXPECT_EQ(CreateWindowExA(0, "Extra", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(CreateWindowExA(0, "TestWindow", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
}
