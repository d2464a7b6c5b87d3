// Window hooks: the mouse, keyboard and get-message hooks on the message
// fetch, discarding, the chain and unhooking from inside a hook.
#include "tests/platform/user/fixture.h"

using namespace test_user;

namespace {

std::vector<std::pair<WPARAM, POINT>> g_mouse;
bool g_discard_down = false;
HHOOK g_self = nullptr;
int g_chain = 0;

LRESULT CALLBACK mouse_hook(int code, WPARAM wp, LPARAM lp) {
  auto *mh = reinterpret_cast<MOUSEHOOKSTRUCT *>(lp);
  if (code == HC_ACTION) g_mouse.push_back({wp, mh->pt});
  if (g_discard_down && wp == WM_LBUTTONDOWN) return 1;
  return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK unhooking_hook(int code, WPARAM wp, LPARAM lp) {
  ++g_chain;
  UnhookWindowsHookEx(g_self);
  return CallNextHookEx(g_self, code, wp, lp);
}

LRESULT CALLBACK counting_hook(int code, WPARAM wp, LPARAM lp) {
  g_chain += 10;
  return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK key_hook(int, WPARAM wp, LPARAM) { return wp == 'X' ? 1 : 0; }

LRESULT CALLBACK getmessage_hook(int, WPARAM wp, LPARAM lp) {
  auto *m = reinterpret_cast<MSG *>(lp);
  if (wp == PM_REMOVE && m->message == WM_USER + 1) m->wParam = 42;
  return 0;
}

}  // namespace

TEST_F(UserTest, MouseHookSeesMouseMessagesAndMayDiscardThem) {
  HWND w = CreateWindowExA(0, "TestPlain", "H", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
  pump();
  g_mouse.clear();
  HHOOK h = SetWindowsHookExA(WH_MOUSE, mouse_hook, nullptr, GetCurrentThreadId());
  ASSERT_NE(h, nullptr);
  std::vector<UINT> got;
  for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP})
    on(w, msg, [&got, msg](HWND, WPARAM, LPARAM, LRESULT *) {
      got.push_back(msg);
      return true;
    });
  POINT o{20, 20};
  ClientToScreen(w, &o);
  g_discard_down = true;
  plat_inject_click(o.x, o.y, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONUP}));
  ASSERT_GE(g_mouse.size(), 2u);
  EXPECT_EQ(g_mouse.back().first, static_cast<WPARAM>(WM_LBUTTONUP));
  EXPECT_EQ(g_mouse.back().second.x, o.x);
  g_discard_down = false;
  ASSERT_TRUE(UnhookWindowsHookEx(h));
  EXPECT_FALSE(UnhookWindowsHookEx(h));
  g_mouse.clear();
  plat_inject_click(o.x, o.y, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_TRUE(g_mouse.empty());
  EXPECT_EQ(got.size(), 3u);
  EXPECT_EQ(SetWindowsHookExA(WH_JOURNALRECORD, mouse_hook, nullptr, 0), nullptr);
  EXPECT_EQ(SetWindowsHookExA(WH_MOUSE, nullptr, nullptr, 0), nullptr);
}

TEST_F(UserTest, HooksChainNewestFirstAndMayUnhookThemselves) {
  HWND w = top("H", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  pump();
  HHOOK older = SetWindowsHookExA(WH_MOUSE, counting_hook, nullptr, 0);
  g_self = SetWindowsHookExA(WH_MOUSE, unhooking_hook, nullptr, 0);
  g_chain = 0;
  plat_inject_mouse_move(200, 200);
  pump();
  EXPECT_EQ(g_chain, 11);  // the newest ran, unhooked itself, and the chain went on
  g_chain = 0;
  plat_inject_mouse_move(201, 200);
  pump();
  EXPECT_EQ(g_chain, 10);
  UnhookWindowsHookEx(older);
  (void)w;
}

TEST_F(UserTest, KeyboardAndGetMessageHooksFilterAndRewrite) {
  HWND w = top("H", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetFocus(w);
  pump();
  std::vector<WPARAM> keys;
  on(w, WM_KEYDOWN, [&](HWND, WPARAM wp, LPARAM, LRESULT *) {
    keys.push_back(wp);
    return true;
  });
  WPARAM user_wp = 0;
  on(w, WM_USER + 1, [&](HWND, WPARAM wp, LPARAM, LRESULT *) {
    user_wp = wp;
    return true;
  });
  HHOOK k = SetWindowsHookExA(WH_KEYBOARD, key_hook, nullptr, GetCurrentThreadId());
  HHOOK g = SetWindowsHookExA(WH_GETMESSAGE, getmessage_hook, nullptr, GetCurrentThreadId());
  plat_inject_key('X', TRUE);
  plat_inject_key('X', FALSE);
  plat_inject_key('Y', TRUE);
  plat_inject_key('Y', FALSE);
  PostMessageA(w, WM_USER + 1, 1, 0);
  MSG peeked;
  ASSERT_TRUE(PeekMessageA(&peeked, w, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
  EXPECT_EQ(peeked.wParam, 1u);  // only removed messages are rewritten here
  pump();
  EXPECT_EQ(keys, (std::vector<WPARAM>{'Y'}));
  EXPECT_EQ(user_wp, 42u);
  UnhookWindowsHookEx(k);
  UnhookWindowsHookEx(g);
}
