// Keyboard accelerators: tables, matching of virtual keys with exact
// modifiers and of characters, the command messages and menu items that
// stop them.
#include "tests/platform/user/fixture.h"

using namespace test_user;

namespace {

// Pumps the queue through TranslateAcceleratorA as a main loop does; the
// messages it translated.
int pump_with(HWND hwnd, HACCEL table) {
  int translated = 0;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (TranslateAcceleratorA(hwnd, table, &m)) {
      ++translated;
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return translated;
}

void press(std::initializer_list<UINT> keys) {
  for (UINT k : keys) plat_inject_key(k, TRUE);
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) plat_inject_key(*it, FALSE);
}

}  // namespace

TEST_F(UserTest, AcceleratorsMatchKeysWithExactModifiersAndCharacters) {
  HWND w = top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetFocus(w);
  pump();
  std::vector<std::pair<UINT, WPARAM>> commands;
  on(w, WM_COMMAND, [&](HWND, WPARAM wp, LPARAM, LRESULT *) {
    commands.push_back({WM_COMMAND, wp});
    return true;
  });
  ACCEL entries[] = {
      {FVIRTKEY | FCONTROL, 'S', 100},
      {FVIRTKEY | FCONTROL | FSHIFT, 'S', 101},
      {FVIRTKEY, VK_F5, 102},
      {0, 'q', 103},
      {FVIRTKEY | FALT, 'X', 104},
  };
  HACCEL table = CreateAcceleratorTableA(entries, 5);
  ASSERT_NE(table, nullptr);
  struct Case {
    std::initializer_list<UINT> keys;
    int command;  // -1: none
  };
  const Case cases[] = {
      {{VK_CONTROL, 'S'}, 100}, {{VK_CONTROL, VK_SHIFT, 'S'}, 101}, {{'S'}, -1},
      {{VK_F5}, 102},           {{VK_SHIFT, VK_F5}, -1},             {{'Q'}, 103},
      {{VK_SHIFT, 'Q'}, -1},    {{VK_MENU, 'X'}, 104},
  };
  for (const Case &c : cases) {
    commands.clear();
    press(c.keys);
    pump_with(w, table);
    if (c.command < 0) {
      EXPECT_TRUE(commands.empty()) << c.command;
    } else {
      ASSERT_EQ(commands.size(), 1u) << c.command;
      EXPECT_EQ(commands[0].second, static_cast<WPARAM>(MAKELONG(c.command, 1)));
    }
  }
  ACCEL copy[8];
  EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 5);
  EXPECT_EQ(CopyAcceleratorTableA(table, copy, 2), 2);
  EXPECT_EQ(copy[1].cmd, 101);
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  MSG m{w, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAcceleratorA(w, table, &m), 0);  // destroyed
  EXPECT_EQ(CreateAcceleratorTableA(entries, 0), nullptr);
}

TEST_F(UserTest, AcceleratorOfAMenuItemAnnouncesTheMenuAndStopsWhenGreyed) {
  HWND w = top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 100, "&Save");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(w, bar);
  SetFocus(w);
  pump();
  ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'S', 100}, {FVIRTKEY | FALT, VK_F4, SC_CLOSE}};
  HACCEL table = CreateAcceleratorTableA(entries, 2);
  bool grey = false;
  on(w, WM_INITMENUPOPUP, [&](HWND, WPARAM wp, LPARAM, LRESULT *) {
    if (grey) EnableMenuItem(reinterpret_cast<HMENU>(wp), 100, MF_BYCOMMAND | MF_GRAYED);
    return true;
  });
  on(w, WM_SYSCOMMAND, [&](HWND, WPARAM, LPARAM, LRESULT *) { return true; });
  plat_trace_start();
  press({VK_CONTROL, 'S'});
  EXPECT_EQ(pump_with(w, table), 1);
  std::vector<Entry> t;
  for (const Entry &e : trace())
    if (e.msg == WM_INITMENU || e.msg == WM_INITMENUPOPUP || e.msg == WM_COMMAND || e.msg == WM_SYSCOMMAND) t.push_back(e);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].msg, static_cast<UINT>(WM_INITMENU));
  EXPECT_EQ(t[0].wp, reinterpret_cast<WPARAM>(bar));
  EXPECT_EQ(t[1].msg, static_cast<UINT>(WM_INITMENUPOPUP));
  EXPECT_EQ(t[1].wp, reinterpret_cast<WPARAM>(file));
  EXPECT_EQ(t[2].msg, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(t[2].wp, static_cast<WPARAM>(MAKELONG(100, 1)));

  // Greyed when the menu is announced: the key is taken, nothing is sent.
  grey = true;
  plat_trace_clear();
  press({VK_CONTROL, 'S'});
  EXPECT_EQ(pump_with(w, table), 1);
  for (const Entry &e : trace()) EXPECT_NE(e.msg, static_cast<UINT>(WM_COMMAND));

  // A command of the system menu comes as WM_SYSCOMMAND.
  GetSystemMenu(w, FALSE);
  plat_trace_clear();
  press({VK_MENU, VK_F4});
  pump_with(w, table);
  bool sys = false;
  for (const Entry &e : trace()) sys |= e.msg == WM_SYSCOMMAND && e.wp == SC_CLOSE;
  EXPECT_TRUE(sys);
}
