// Keyboard and mouse input: the hardware input queue fed by the screen back
// end and by the test injection calls, its routing to windows when the UI
// thread fetches messages (capture, hit-testing with WM_NCHITTEST,
// WM_SETCURSOR, WM_MOUSEACTIVATE, double clicks, focus), the three key
// states (the physical one of GetAsyncKeyState, the routing one, and the
// queue's one of GetKeyState as of the messages fetched), the US keyboard
// layout of ToAscii and VkKeyScanA, and the cursor calls.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/plat.h"
#include "platform/user/user.h"

namespace plat::user {

namespace {

std::mutex &input_lock() {
  static std::mutex m;
  return m;
}

std::deque<HwInput> g_hw;            // guarded by input_lock
BYTE g_async[256] = {};              // guarded by input_lock: 0x80 down, 0x01 pressed since last asked
POINT g_cursor{0, 0};                // guarded by input_lock
BYTE g_route[256] = {};              // key state as input is routed (UI thread)
HCURSOR g_cursor_handle = nullptr;
int g_show_count = 0;
UINT g_dblclk_time = 500;
bool g_swap = false;
bool g_clip = false;
RECT g_clip_rect{};

struct LastClick {
  HWND hwnd = nullptr;
  UINT button = 0;
  DWORD time = 0;
  POINT pt{0, 0};
  bool nc = false;
  bool was_double = false;
} g_last_click;

// Set-1 scan codes by virtual key; bit 8 marks an extended key.
struct ScanRow {
  UINT vk;
  UINT scan;
};

constexpr ScanRow kScans[] = {
    {VK_ESCAPE, 0x01}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},
    {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {VK_OEM_MINUS, 0x0C}, {VK_OEM_PLUS, 0x0D},
    {VK_BACK, 0x0E}, {VK_TAB, 0x0F}, {'Q', 0x10}, {'W', 0x11}, {'E', 0x12}, {'R', 0x13}, {'T', 0x14},
    {'Y', 0x15}, {'U', 0x16}, {'I', 0x17}, {'O', 0x18}, {'P', 0x19}, {VK_OEM_4, 0x1A}, {VK_OEM_6, 0x1B},
    {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D}, {'A', 0x1E}, {'S', 0x1F}, {'D', 0x20}, {'F', 0x21},
    {'G', 0x22}, {'H', 0x23}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {VK_OEM_1, 0x27}, {VK_OEM_7, 0x28},
    {VK_OEM_3, 0x29}, {VK_SHIFT, 0x2A}, {VK_OEM_5, 0x2B}, {'Z', 0x2C}, {'X', 0x2D}, {'C', 0x2E},
    {'V', 0x2F}, {'B', 0x30}, {'N', 0x31}, {'M', 0x32}, {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34},
    {VK_OEM_2, 0x35}, {VK_RSHIFT, 0x36}, {VK_MULTIPLY, 0x37}, {VK_MENU, 0x38}, {VK_SPACE, 0x39},
    {VK_CAPITAL, 0x3A}, {VK_F1, 0x3B}, {VK_F2, 0x3C}, {VK_F3, 0x3D}, {VK_F4, 0x3E}, {VK_F5, 0x3F},
    {VK_F6, 0x40}, {VK_F7, 0x41}, {VK_F8, 0x42}, {VK_F9, 0x43}, {VK_F10, 0x44}, {VK_NUMLOCK, 0x45},
    {VK_SCROLL, 0x46}, {VK_NUMPAD7, 0x47}, {VK_NUMPAD8, 0x48}, {VK_NUMPAD9, 0x49}, {VK_SUBTRACT, 0x4A},
    {VK_NUMPAD4, 0x4B}, {VK_NUMPAD5, 0x4C}, {VK_NUMPAD6, 0x4D}, {VK_ADD, 0x4E}, {VK_NUMPAD1, 0x4F},
    {VK_NUMPAD2, 0x50}, {VK_NUMPAD3, 0x51}, {VK_NUMPAD0, 0x52}, {VK_DECIMAL, 0x53}, {VK_F11, 0x57},
    {VK_F12, 0x58}, {VK_HOME, 0x147}, {VK_UP, 0x148}, {VK_PRIOR, 0x149}, {VK_LEFT, 0x14B},
    {VK_RIGHT, 0x14D}, {VK_END, 0x14F}, {VK_DOWN, 0x150}, {VK_NEXT, 0x151}, {VK_INSERT, 0x152},
    {VK_DELETE, 0x153}, {VK_DIVIDE, 0x135}, {VK_RCONTROL, 0x11D}, {VK_RMENU, 0x138}, {VK_LSHIFT, 0x2A},
    {VK_LCONTROL, 0x1D}, {VK_LMENU, 0x38}, {VK_PAUSE, 0x45}, {VK_APPS, 0x15D}, {VK_LWIN, 0x15B},
    {VK_RWIN, 0x15C}, {VK_SNAPSHOT, 0x137},
};

UINT scan_of(UINT vk) {
  for (const ScanRow &r : kScans)
    if (r.vk == vk) return r.scan;
  return 0;
}

UINT vk_of_scan(UINT scan) {
  for (const ScanRow &r : kScans)
    if (r.scan == scan) return r.vk;
  return 0;
}

// The shifted and unshifted characters of the punctuation keys.
struct OemRow {
  UINT vk;
  char plain, shifted, ctrl;
};

constexpr OemRow kOem[] = {
    {VK_OEM_1, ';', ':', 0},      {VK_OEM_PLUS, '=', '+', 0},  {VK_OEM_COMMA, ',', '<', 0},
    {VK_OEM_MINUS, '-', '_', 31}, {VK_OEM_PERIOD, '.', '>', 0}, {VK_OEM_2, '/', '?', 0},
    {VK_OEM_3, '`', '~', 0},      {VK_OEM_4, '[', '{', 27},    {VK_OEM_5, '\\', '|', 28},
    {VK_OEM_6, ']', '}', 29},     {VK_OEM_7, '\'', '"', 0},
};

constexpr char kShiftedDigits[] = ")!@#$%^&*(";

void mark_state(BYTE *state, UINT vk, bool down) {
  if (vk >= 256) return;
  if (down) {
    if (!(state[vk] & 0x80)) state[vk] ^= 0x01;  // toggles flip on each press
    state[vk] |= 0x80;
  } else {
    state[vk] &= static_cast<BYTE>(~0x80);
  }
}

UINT button_vk(UINT button) {
  if (g_swap && button == PLAT_BUTTON_LEFT) button = PLAT_BUTTON_RIGHT;
  else if (g_swap && button == PLAT_BUTTON_RIGHT) button = PLAT_BUTTON_LEFT;
  return button == PLAT_BUTTON_LEFT ? VK_LBUTTON : button == PLAT_BUTTON_RIGHT ? VK_RBUTTON : VK_MBUTTON;
}

WPARAM mk_flags(const BYTE *state) {
  WPARAM f = 0;
  if (state[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (state[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (state[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (state[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (state[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

bool range_admits(UINT first, UINT last, UINT lo, UINT hi) {
  if (first == 0 && last == 0) return true;
  if (first > last) return true;
  return !(last < lo || first > hi);
}


// Brings the queue's key state up to the message being fetched.
void note_fetched(Queue *q, const MSG &m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
      UINT vk = static_cast<UINT>(m.wParam) & 0xff;
      update_key_state(q->key_state, vk, down);
      break;
    }
    case WM_LBUTTONDOWN: case WM_NCLBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDBLCLK:
      mark_state(q->key_state, VK_LBUTTON, true); break;
    case WM_LBUTTONUP: case WM_NCLBUTTONUP: mark_state(q->key_state, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDBLCLK:
      mark_state(q->key_state, VK_RBUTTON, true); break;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP: mark_state(q->key_state, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_NCMBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCMBUTTONDBLCLK:
      mark_state(q->key_state, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: case WM_NCMBUTTONUP: mark_state(q->key_state, VK_MBUTTON, false); break;
    default: break;
  }
}

// Alt pressed with nothing else before its release: that release opens the
// menu bar (DefWindowProcA asks the queue's alt_tap).
bool g_alt_alone = false;

bool is_alt(UINT vk) { return vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU; }

void route_key(const HwInput &in) {
  bool was_down = (g_route[in.vk & 0xff] & 0x80) != 0;
  bool alt_tap = false;
  if (in.down) {
    if (!is_alt(in.vk)) g_alt_alone = false;
    else if (!was_down) g_alt_alone = true;
  } else if (is_alt(in.vk)) {
    alt_tap = g_alt_alone;
    g_alt_alone = false;
  }
  update_key_state(g_route, in.vk, in.down);
  Window *target = win_from_handle(focus_window());
  bool sys = false;
  if (target == nullptr) {
    target = win_from_handle(active_window());
    sys = true;
  }
  if (target == nullptr) return;
  bool alt = (g_route[VK_MENU] & 0x80) != 0;
  bool ctrl = (g_route[VK_CONTROL] & 0x80) != 0;
  // Alt released after another key was pressed with it comes as WM_KEYUP;
  // only Alt tapped alone gives WM_SYSKEYUP (which opens the menu bar).
  const bool altAfterKeys = is_alt(in.vk) && !in.down && !alt_tap;
  if (!altAfterKeys && ((alt && !ctrl) || in.vk == VK_F10 || (in.vk == VK_MENU && !ctrl))) sys = true;
  UINT msg = in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM lp = static_cast<LPARAM>(in.down ? in.repeat : 1) | (static_cast<LPARAM>(in.scan & 0xff) << 16);
  if (in.extended) lp |= 1L << 24;
  if (alt) lp |= 1L << 29;
  if (!in.down || was_down) lp |= 1L << 30;
  if (!in.down) lp |= 1L << 31;
  if (is_alt(in.vk) && !in.down) target->queue->alt_tap = alt_tap;
  post_input(target->queue.get(), MSG{target->handle, msg, in.vk, lp, in.time, in.pt});
}

void route_mouse(const HwInput &in) {
  if (in.kind == HwInput::Button) mark_state(g_route, button_vk(in.button), in.down);
  if (in.kind == HwInput::Button && in.down) g_alt_alone = false;
  if (in.kind == HwInput::Wheel) {
    Window *f = win_from_handle(focus_window());
    if (f == nullptr) f = win_from_handle(active_window());
    if (f == nullptr) return;
    WPARAM wp = MAKELONG(static_cast<WORD>(mk_flags(g_route)), static_cast<WORD>(static_cast<SHORT>(in.wheel)));
    post_input(f->queue.get(), MSG{f->handle, WM_MOUSEWHEEL, wp, MAKELONG(in.pt.x, in.pt.y), in.time, in.pt});
    return;
  }
  Window *target = win_from_handle(capture_window());
  LRESULT hit = HTCLIENT;
  bool captured = target != nullptr;
  if (!captured) {
    target = window_at(in.pt, true);
    if (target == nullptr) return;
    for (;;) {
      WindowPin pin(target);
      hit = send(target, WM_NCHITTEST, 0, MAKELONG(in.pt.x, in.pt.y));
      if (!pin.alive()) return;
      if (hit != HTTRANSPARENT || is_top_level(target)) break;
      target = target->parent;
    }
  }
  UINT base = 0;  // 0 move, else the down message of the button
  if (in.kind == HwInput::Button) {
    UINT vk = button_vk(in.button);
    base = vk == VK_LBUTTON ? WM_LBUTTONDOWN : vk == VK_RBUTTON ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  }
  bool client = captured || hit == HTCLIENT;
  UINT msg = WM_MOUSEMOVE;
  if (base != 0) msg = in.down ? base : base + 1;
  Window *top = top_level_of(target);
  if (!captured && (top->style & WS_DISABLED)) {
    // A disabled window takes no mouse input; it is told, so it can point
    // at its modal window.
    WindowPin pin(target);
    send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target->handle), MAKELONG(static_cast<WORD>(HTERROR), msg));
    return;
  }
  if (base != 0 && in.down) {
    bool dbl_class = !client || (target->cls->style & CS_DBLCLKS);
    int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    bool near = std::abs(in.pt.x - g_last_click.pt.x) <= dx && std::abs(in.pt.y - g_last_click.pt.y) <= dy;
    bool dbl = dbl_class && !g_last_click.was_double && g_last_click.hwnd == target->handle &&
               g_last_click.button == base && g_last_click.nc == !client && near &&
               in.time - g_last_click.time <= g_dblclk_time;
    if (dbl) msg = base + 2;
    g_last_click = LastClick{target->handle, base, in.time, in.pt, !client, dbl};
  }
  if (!client) msg = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
  WindowPin pin(target);
  if (!captured) {
    send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target->handle), MAKELONG(static_cast<WORD>(hit), msg));
    if (!pin.alive()) return;
  }
  if (base != 0 && in.down && !captured && win_from_handle(active_window()) != top) {
    WindowPin top_pin(top);
    LRESULT ma = send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle), MAKELONG(static_cast<WORD>(hit), msg));
    if (!pin.alive() || !top_pin.alive()) return;
    if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) set_active(top, true, true);
    if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
    if (!pin.alive()) return;
  }
  MSG m{target->handle, msg, 0, 0, in.time, in.pt};
  if (client) {
    POINT o = client_origin_on_screen(target);
    m.wParam = mk_flags(g_route);
    m.lParam = MAKELONG(static_cast<WORD>(static_cast<SHORT>(in.pt.x - o.x)), static_cast<WORD>(static_cast<SHORT>(in.pt.y - o.y)));
  } else {
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKELONG(in.pt.x, in.pt.y);
  }
  post_input(target->queue.get(), m);
}

bool admits(const HwInput &in, UINT first, UINT last) {
  if (in.kind == HwInput::Key) return range_admits(first, last, WM_KEYFIRST, WM_KEYLAST);
  return range_admits(first, last, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK) ||
         range_admits(first, last, WM_MOUSEFIRST, WM_MOUSELAST);
}

bool take_routed(Queue *q, HWND filter, UINT first, UINT last, bool remove, MSG *out) {
  for (auto it = q->input.begin(); it != q->input.end(); ++it) {
    bool range_ok = (first == 0 && last == 0) || (first <= last ? (it->message >= first && it->message <= last)
                                                                 : (it->message >= first || it->message <= last));
    if (!range_ok) continue;
    if (filter != nullptr && it->hwnd != filter && !IsChild(filter, it->hwnd)) continue;
    *out = *it;
    if (remove) {
      q->input.erase(it);
      note_fetched(q, *out);
    }
    return true;
  }
  return false;
}

}  // namespace

void update_key_state(BYTE *state, UINT vk, bool down) {
  mark_state(state, vk, down);
  // The side-specific keys and the generic ones move together.
  switch (vk) {
    case VK_SHIFT: mark_state(state, VK_LSHIFT, down); break;
    case VK_CONTROL: mark_state(state, VK_LCONTROL, down); break;
    case VK_MENU: mark_state(state, VK_LMENU, down); break;
    case VK_LSHIFT: case VK_RSHIFT: mark_state(state, VK_SHIFT, down || ((state[VK_LSHIFT] | state[VK_RSHIFT]) & 0x80)); break;
    case VK_LCONTROL: case VK_RCONTROL: mark_state(state, VK_CONTROL, down || ((state[VK_LCONTROL] | state[VK_RCONTROL]) & 0x80)); break;
    case VK_LMENU: case VK_RMENU: mark_state(state, VK_MENU, down || ((state[VK_LMENU] | state[VK_RMENU]) & 0x80)); break;
    default: break;
  }
}

void set_async_key(UINT vk, bool down) {
  std::lock_guard<std::mutex> guard(input_lock());
  // The async state keeps "pressed since last asked" in bit 0 instead of the
  // toggle.
  BYTE &slot = g_async[vk & 0xff];
  BYTE pressed = slot & 0x01;
  bool was_down = (slot & 0x80) != 0;
  update_key_state(g_async, vk, down);
  slot = static_cast<BYTE>((slot & 0x80) | ((down && !was_down) ? 0x01 : pressed));
}

void queue_hw_input(const HwInput &raw) {
  HwInput in = raw;
  {
    std::lock_guard<std::mutex> guard(input_lock());
    if (in.kind != HwInput::Key) {
      if (g_clip) {
        in.pt.x = std::clamp(in.pt.x, g_clip_rect.left, g_clip_rect.right - 1);
        in.pt.y = std::clamp(in.pt.y, g_clip_rect.top, g_clip_rect.bottom - 1);
      }
      g_cursor = in.pt;
    }
    // Pointer moves that nobody fetched yet melt into the latest one, and
    // so do the repeats of a held key: the one key-down message counts them.
    const bool repeat = in.kind == HwInput::Key && in.down && in.vk < 256 && (g_async[in.vk] & 0x80) != 0;
    HwInput *last = g_hw.empty() ? nullptr : &g_hw.back();
    if (in.kind == HwInput::Move && last != nullptr && last->kind == HwInput::Move)
      *last = in;
    else if (repeat && last != nullptr && last->kind == HwInput::Key && last->down && last->vk == in.vk &&
             last->repeated && last->repeat < 0xFFFF)
      ++last->repeat;
    else {
      in.repeated = repeat;
      g_hw.push_back(in);
    }
  }
  if (in.kind == HwInput::Button) set_async_key(button_vk(in.button), in.down);
  if (in.kind == HwInput::Key) set_async_key(in.vk, in.down);
  Window *d = desktop();
  if (d != nullptr && d->queue.get() != current_queue().get()) wake(d->queue.get());
}

bool hw_input_pending() {
  std::lock_guard<std::mutex> guard(input_lock());
  return !g_hw.empty();
}

bool take_input(Queue *q, HWND filter, UINT first, UINT last, bool remove, MSG *out) {
  if (take_routed(q, filter, first, last, remove, out)) return true;
  // Hardware input is routed in arrival order, one event at a time; an event
  // the filters cannot take stays first in line.
  for (;;) {
    HwInput in;
    {
      std::lock_guard<std::mutex> guard(input_lock());
      if (g_hw.empty()) return false;
      if (!admits(g_hw.front(), first, last)) return false;
      in = g_hw.front();
      g_hw.pop_front();
    }
    if (in.kind == HwInput::Key)
      route_key(in);
    else
      route_mouse(in);
    if (take_routed(q, filter, first, last, remove, out)) return true;
  }
}

POINT cursor_pos() {
  std::lock_guard<std::mutex> guard(input_lock());
  return g_cursor;
}

void set_cursor_pos_internal(POINT pt) {
  HwInput in;
  in.kind = HwInput::Move;
  in.pt = pt;
  in.time = static_cast<DWORD>(now_ms());
  queue_hw_input(in);
}

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

// ---- key states ----

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  // Polling loops (drag tracking) read the live state without fetching
  // messages, so the screen's pending events are read here.
  Window *d = desktop();
  if (d->queue.get() == current_queue().get()) screen().wait(d->queue.get(), 0);
  std::lock_guard<std::mutex> guard(input_lock());
  BYTE s = g_async[vk];
  g_async[vk] &= static_cast<BYTE>(~0x01);
  return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE s = current_queue()->key_state[vk];
  return static_cast<SHORT>(((s & 0x80) ? 0xff80 : 0) | (s & 0x01));
}

BOOL GetKeyboardState(LPBYTE state) {
  if (state == nullptr) return FALSE;
  std::memcpy(state, current_queue()->key_state, 256);
  return TRUE;
}

BOOL SetKeyboardState(LPBYTE state) {
  if (state == nullptr) return FALSE;
  std::memcpy(current_queue()->key_state, state, 256);
  return TRUE;
}

int ToAscii(UINT vk, UINT scan, const BYTE *state, LPWORD chars, UINT) {
  if (chars == nullptr || state == nullptr || (scan & 0x8000)) return 0;
  bool shift = state[VK_SHIFT] & 0x80;
  bool caps = state[VK_CAPITAL] & 0x01;
  bool ctrl = state[VK_CONTROL] & 0x80;
  bool alt = state[VK_MENU] & 0x80;
  if (ctrl && alt) return 0;
  int ch = -1;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl)
      ch = static_cast<int>(vk - 'A' + 1);
    else
      ch = static_cast<int>((shift != caps) ? vk : vk + 32);
  } else if (vk >= '0' && vk <= '9') {
    if (!ctrl) ch = shift ? kShiftedDigits[vk - '0'] : static_cast<int>(vk);
  } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    // The keyboard reports the digit keys of the pad only with Num Lock on.
    ch = static_cast<int>('0' + (vk - VK_NUMPAD0));
  } else {
    switch (vk) {
      case VK_SPACE: ch = ' '; break;
      case VK_RETURN: ch = ctrl ? '\n' : '\r'; break;
      case VK_BACK: ch = ctrl ? 0x7f : 8; break;
      case VK_TAB: if (!ctrl) ch = 9; break;
      case VK_ESCAPE: ch = 27; break;
      case VK_CANCEL: ch = 3; break;
      case VK_MULTIPLY: ch = '*'; break;
      case VK_ADD: ch = '+'; break;
      case VK_SUBTRACT: ch = '-'; break;
      case VK_DECIMAL: ch = '.'; break;
      case VK_DIVIDE: ch = '/'; break;
      default:
        for (const OemRow &r : kOem)
          if (r.vk == vk) ch = ctrl ? (r.ctrl != 0 ? r.ctrl : -1) : (shift ? r.shifted : r.plain);
        break;
    }
  }
  if (ch < 0) return 0;
  chars[0] = static_cast<WORD>(ch);
  return 1;
}

SHORT VkKeyScanA(CHAR c) {
  unsigned char ch = static_cast<unsigned char>(c);
  if (ch >= 'a' && ch <= 'z') return static_cast<SHORT>(ch - 32);
  if (ch >= 'A' && ch <= 'Z') return static_cast<SHORT>(0x100 | ch);
  if (ch >= '0' && ch <= '9') return static_cast<SHORT>(ch);
  for (int d = 0; d < 10; ++d)
    if (kShiftedDigits[d] == ch) return static_cast<SHORT>(0x100 | ('0' + d));
  switch (ch) {
    case ' ': return VK_SPACE;
    case '\r': return VK_RETURN;
    case '\n': return 0x200 | VK_RETURN;
    case '\t': return VK_TAB;
    case 8: return VK_BACK;
    case 27: return VK_ESCAPE;
    default: break;
  }
  for (const OemRow &r : kOem) {
    if (r.plain == static_cast<char>(ch)) return static_cast<SHORT>(r.vk);
    if (r.shifted == static_cast<char>(ch)) return static_cast<SHORT>(0x100 | r.vk);
  }
  if (ch >= 1 && ch <= 26) return static_cast<SHORT>(0x200 | ('A' + ch - 1));
  return -1;
}

UINT MapVirtualKeyA(UINT code, UINT type) {
  switch (type) {
    case 0: return scan_of(code) & 0xff;
    case 1:
    case 3: {
      UINT vk = vk_of_scan(code);
      if (type == 1) {
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
      }
      return vk;
    }
    case 2: {
      BYTE state[256] = {};
      WORD ch = 0;
      return ToAscii(code, 0, state, &ch, 0) == 1 ? ch : 0;
    }
    default: return 0;
  }
}

int GetKeyNameTextA(LONG lparam, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  UINT scan = (static_cast<UINT>(lparam) >> 16) & 0x1ff;
  UINT vk = vk_of_scan(scan);
  if (vk == 0) vk = vk_of_scan(scan & 0xff);
  char name[32] = "";
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
    std::snprintf(name, sizeof name, "%c", static_cast<char>(vk));
  else if (vk >= VK_F1 && vk <= VK_F24)
    std::snprintf(name, sizeof name, "F%u", vk - VK_F1 + 1);
  else {
    static const struct { UINT vk; const char *name; } kNames[] = {
        {VK_ESCAPE, "Esc"}, {VK_RETURN, "Enter"}, {VK_SPACE, "Space"}, {VK_BACK, "Backspace"},
        {VK_TAB, "Tab"}, {VK_SHIFT, "Shift"}, {VK_CONTROL, "Ctrl"}, {VK_MENU, "Alt"},
        {VK_HOME, "Home"}, {VK_END, "End"}, {VK_PRIOR, "Page Up"}, {VK_NEXT, "Page Down"},
        {VK_LEFT, "Left"}, {VK_RIGHT, "Right"}, {VK_UP, "Up"}, {VK_DOWN, "Down"},
        {VK_INSERT, "Insert"}, {VK_DELETE, "Delete"}, {VK_CAPITAL, "Caps Lock"}};
    for (const auto &r : kNames)
      if (r.vk == vk) std::snprintf(name, sizeof name, "%s", r.name);
  }
  std::snprintf(buffer, static_cast<size_t>(size), "%s", name);
  return static_cast<int>(std::strlen(buffer));
}

// ---- mouse and cursor ----

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  Window *d = desktop();
  if (d->queue.get() == current_queue().get()) screen().wait(d->queue.get(), 0);
  *point = cursor_pos();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  POINT pt{x, y};
  screen().warp_pointer(pt);
  set_cursor_pos_internal(pt);
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor_handle;
  g_cursor_handle = cursor;
  if (old != cursor && g_show_count >= 0) screen().set_cursor(cursor);
  return old;
}

HCURSOR GetCursor(void) { return g_cursor_handle; }

int ShowCursor(BOOL show) {
  g_show_count += show ? 1 : -1;
  screen().set_cursor(g_show_count >= 0 ? g_cursor_handle : nullptr);
  return g_show_count;
}

BOOL ClipCursor(const RECT *rect) {
  g_clip = rect != nullptr;
  if (rect != nullptr) g_clip_rect = *rect;
  return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
  if (rect == nullptr) return FALSE;
  if (g_clip) {
    *rect = g_clip_rect;
  } else {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return TRUE;
}

UINT GetDoubleClickTime(void) { return g_dblclk_time; }

BOOL SetDoubleClickTime(UINT ms) {
  g_dblclk_time = ms == 0 ? 500 : ms;
  return TRUE;
}

BOOL SwapMouseButton(BOOL swap) {
  BOOL old = g_swap ? TRUE : FALSE;
  g_swap = swap != FALSE;
  return old;
}

// ---- injection ----

void plat_inject_mouse_move(int x, int y) {
  HwInput in;
  in.kind = HwInput::Move;
  in.pt = POINT{x, y};
  in.time = static_cast<DWORD>(now_ms());
  queue_hw_input(in);
}

void plat_inject_button(UINT button, BOOL down) {
  HwInput in;
  in.kind = HwInput::Button;
  in.pt = cursor_pos();
  in.button = button;
  in.down = down != FALSE;
  in.time = static_cast<DWORD>(now_ms());
  queue_hw_input(in);
}

void plat_inject_wheel(int delta) {
  HwInput in;
  in.kind = HwInput::Wheel;
  in.pt = cursor_pos();
  in.wheel = delta;
  in.time = static_cast<DWORD>(now_ms());
  queue_hw_input(in);
}

void plat_inject_key(UINT vk, BOOL down) {
  HwInput in;
  in.kind = HwInput::Key;
  in.vk = vk & 0xff;
  UINT scan = scan_of(in.vk);
  in.scan = scan & 0xff;
  in.extended = (scan & 0x100) != 0;
  in.down = down != FALSE;
  in.pt = cursor_pos();
  in.time = static_cast<DWORD>(now_ms());
  queue_hw_input(in);
}

void plat_inject_click(int x, int y, UINT button) {
  plat_inject_mouse_move(x, y);
  plat_inject_button(button, TRUE);
  plat_inject_button(button, FALSE);
}
