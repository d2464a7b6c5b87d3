// Keyboard accelerator tables: CreateAcceleratorTableA keeps a copy of the
// entries under a handle of its own; TranslateAcceleratorA matches a key
// message against them (virtual keys with the exact Shift, Ctrl and Alt
// state, or characters) and sends the command: WM_SYSCOMMAND when the
// command is in the window's system menu, else WM_COMMAND with 1 in the high
// word. A command that is an item of the window's menu is announced with
// WM_INITMENU and WM_INITMENUPOPUP first, as if the menu were opened, and
// is not sent while that item is greyed or disabled.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/user/menu.h"

namespace plat::user {

namespace {

struct Tables {
  std::mutex lock;
  std::map<uintptr_t, std::vector<ACCEL>> by_handle;
  uintptr_t next = 1;
};

Tables &tables() {
  static Tables t;
  return t;
}

bool entries_of(HACCEL table, std::vector<ACCEL> *out) {
  Tables &t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.by_handle.find(reinterpret_cast<uintptr_t>(table));
  if (it == t.by_handle.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *out = it->second;
  return true;
}

bool matches(const ACCEL &a, const MSG &m) {
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0 || (m.lParam & (1L << 29)) != 0;
  if (a.fVirt & FVIRTKEY) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    if ((m.wParam & 0xff) != (a.key & 0xff)) return false;
    return shift == ((a.fVirt & FSHIFT) != 0) && ctrl == ((a.fVirt & FCONTROL) != 0) && alt == ((a.fVirt & FALT) != 0);
  }
  // Characters: Alt entries come as WM_SYSCHAR, the others as WM_CHAR.
  if (m.message == WM_CHAR) return !(a.fVirt & FALT) && (m.wParam & 0xffff) == a.key;
  if (m.message == WM_SYSCHAR) return (a.fVirt & FALT) && (m.wParam & 0xffff) == a.key;
  return false;
}

// Sends the command of a matched entry; the item it names decides whether
// it is a system command and whether it may run.
void run_command(HWND hwnd, WORD cmd) {
  Window *w = win_from_handle(hwnd);
  if (w == nullptr) return;
  HMENU bar = (w->style & WS_CHILD) ? nullptr : reinterpret_cast<HMENU>(w->id);
  Menu *m = menu_get(bar);
  HMENU sys = system_menu_of(w, false);
  bool is_system = false;
  Menu *holder = nullptr;
  size_t index = 0;
  if (m == nullptr || !menu_find(m, cmd, MF_BYCOMMAND, &holder, &index)) {
    m = nullptr;
    if (Menu *s = menu_get(sys); s != nullptr && menu_find(s, cmd, MF_BYCOMMAND, &holder, &index)) is_system = true;
  }
  bool announce = (m != nullptr || is_system) && GetCapture() == nullptr && !((w->style & WS_MINIMIZE) && !is_system);
  if (announce) {
    HMENU menu = is_system ? sys : bar;
    WindowPin pin(w);
    SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    if (!pin.alive()) return;
    HMENU popup = nullptr;
    UINT pos = 0;
    if (is_system)
      SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys), MAKELONG(0, 1));
    else if (Menu *bm = menu_get(bar); bm != nullptr && menu_find_popup_of(bm, cmd, &popup, &pos))
      SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELONG(pos, 0));
    if (!pin.alive()) return;
  }
  if (m != nullptr || is_system) {
    UINT state = GetMenuState(is_system ? sys : bar, cmd, MF_BYCOMMAND);
    if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED))) return;
  }
  if (is_system)
    SendMessageA(hwnd, WM_SYSCOMMAND, cmd, 0);
  else
    SendMessageA(hwnd, WM_COMMAND, MAKELONG(cmd, 1), 0);
}

}  // namespace

}  // namespace plat::user

using namespace plat::user;

HACCEL CreateAcceleratorTableA(LPACCEL entries, int count) {
  if (entries == nullptr || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Tables &t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  uintptr_t h = (t.next++ << 4) | 0xA;
  t.by_handle[h].assign(entries, entries + count);
  return reinterpret_cast<HACCEL>(h);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  Tables &t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.by_handle.erase(reinterpret_cast<uintptr_t>(table)) != 0 ? TRUE : FALSE;
}

int CopyAcceleratorTableA(HACCEL table, LPACCEL out, int count) {
  std::vector<ACCEL> entries;
  if (!entries_of(table, &entries)) return 0;
  if (out == nullptr) return static_cast<int>(entries.size());
  int n = std::min(count, static_cast<int>(entries.size()));
  for (int i = 0; i < n; ++i) out[i] = entries[static_cast<size_t>(i)];
  return n < 0 ? 0 : n;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) {
  if (msg == nullptr || !IsWindow(hwnd)) return 0;
  std::vector<ACCEL> entries;
  if (!entries_of(table, &entries)) return 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR &&
      msg->message != WM_SYSCHAR)
    return 0;
  for (const ACCEL &a : entries) {
    if (!matches(a, *msg)) continue;
    if (!IsWindowEnabled(hwnd)) return 0;
    run_command(hwnd, a.cmd);
    return 1;
  }
  return 0;
}
