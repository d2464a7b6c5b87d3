// The message box window: a modal pop-up with a dialog frame and caption,
// the icon of its type, its text wrapped to a width, and a centred row of
// push buttons that the box draws itself. It runs its own message loop
// until a button is chosen: with the mouse (press, and release over the
// same button), Enter (the focused button), Space (pressed, then released),
// a button's underlined letter, Escape or the close box (when the box has
// Cancel, or OK alone), with Tab and the arrow keys moving the focus between
// buttons. Help, and F1, ask for help without closing the box. While it
// runs the owner (or, for a task-modal box without owner, every top-level
// window of the thread) is disabled, and the owner is told WM_ENTERIDLE
// whenever the loop waits.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "platform/user/msgbox.h"
#include "platform/user/user.h"
#include "platform/wingdi.h"

namespace plat::user {

namespace {

constexpr const char *kClassName = "PlatformMessageBox";
constexpr int kMargin = 12;      // around the icon, the text and the buttons
constexpr int kIconGap = 12;     // between the icon and the text
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

struct Box {
  const MessageBoxSpec *spec = nullptr;
  HWND hwnd = nullptr;
  std::vector<RECT> buttons;  // client coordinates, in the order of spec->buttons
  RECT text{};
  POINT icon_at{};
  int focus = 0;      // the focused button, which also shows as the default
  int pushed = -1;    // the button drawn pushed
  int tracking = -1;  // the button a mouse press is being tracked on
  bool space = false;  // Space is held on the focused button
  bool done = false;
  int result = 0;
};

const char *label_of(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDHELP: return "Help";
    default: return "";
  }
}

// The underlined letter of a label, upper case; 0 for none.
int mnemonic_of(const char *label) {
  for (const char *p = label; *p != '\0'; ++p)
    if (p[0] == '&' && p[1] != '\0' && p[1] != '&') return std::toupper(static_cast<unsigned char>(p[1]));
  return 0;
}

// What Escape and the close box answer: Cancel when the box has it, OK for
// a box with OK alone; 0 when the box must be answered with a button.
int escape_answer(const MessageBoxSpec &spec) {
  std::vector<int> answers;
  for (int id : spec.buttons)
    if (id != IDHELP) answers.push_back(id);
  if (std::find(answers.begin(), answers.end(), IDCANCEL) != answers.end()) return IDCANCEL;
  if (answers.size() == 1 && answers[0] == IDOK) return IDOK;
  return 0;
}

HFONT box_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Lays the box out; returns the client size.
SIZE layout(Box &b) {
  const MessageBoxSpec &spec = *b.spec;
  int screen_w = GetSystemMetrics(SM_CXSCREEN);
  HDC hdc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, box_font());
  RECT tr{0, 0, std::max(200, screen_w * 3 / 5), 0};
  DrawTextA(hdc, spec.text, -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(hdc, caption_font());
  SIZE caption{0, 0};
  GetTextExtentPoint32A(hdc, spec.caption, static_cast<int>(std::strlen(spec.caption)), &caption);
  SelectObject(hdc, old);
  ReleaseDC(nullptr, hdc);

  int icon = spec.icon != nullptr ? GetSystemMetrics(SM_CXICON) : 0;
  int text_left = kMargin + (icon > 0 ? icon + kIconGap : 0);
  int text_h = tr.bottom - tr.top, text_w = tr.right - tr.left;
  int block = std::max(text_h, icon);
  int n = static_cast<int>(spec.buttons.size());
  int row = n * kButtonWidth + (n - 1) * kButtonGap;
  // The caption's title, its close box and their gaps fit too.
  int caption_need = static_cast<int>(caption.cx) + GetSystemMetrics(SM_CXSIZE) + 3 * kMargin;
  int width = std::max({text_left + text_w + kMargin, row + 2 * kMargin, caption_need});
  width = std::min(width, std::max(row + 2 * kMargin, screen_w - 2 * GetSystemMetrics(SM_CXDLGFRAME)));
  b.icon_at = POINT{kMargin, kMargin + (text_h > icon ? (text_h - icon) / 2 : 0)};
  int text_top = kMargin + (icon > text_h ? (icon - text_h) / 2 : 0);
  b.text = RECT{text_left, text_top, std::min(width - kMargin, text_left + text_w), text_top + text_h};
  int row_top = kMargin + block + kMargin;
  int x = (width - row) / 2;
  b.buttons.clear();
  for (int i = 0; i < n; ++i) {
    b.buttons.push_back(RECT{x, row_top, x + kButtonWidth, row_top + kButtonHeight});
    x += kButtonWidth + kButtonGap;
  }
  return SIZE{width, row_top + kButtonHeight + kMargin};
}

void paint_button(Box &b, HDC hdc, int i) {
  RECT r = b.buttons[static_cast<size_t>(i)];
  if (i == b.focus) {
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  bool pushed = i == b.pushed;
  DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  RECT t = r;
  if (pushed) OffsetRect(&t, 1, 1);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  DrawTextA(hdc, label_of(b.spec->buttons[static_cast<size_t>(i)]), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (i == b.focus && GetFocus() == b.hwnd) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    DrawFocusRect(hdc, &f);
  }
}

void paint(Box &b) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(b.hwnd, &ps);
  if (hdc == nullptr) return;
  if (b.spec->icon != nullptr) DrawIcon(hdc, b.icon_at.x, b.icon_at.y, b.spec->icon);
  HGDIOBJ old = SelectObject(hdc, box_font());
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  RECT t = b.text;
  UINT align = (b.spec->type & MB_RIGHT) ? DT_RIGHT : DT_LEFT;
  DrawTextA(hdc, b.spec->text, -1, &t, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | align);
  for (int i = 0; i < static_cast<int>(b.buttons.size()); ++i) paint_button(b, hdc, i);
  SelectObject(hdc, old);
  EndPaint(b.hwnd, &ps);
}

// Repaints the row of buttons now, after a change of focus or push.
void repaint_buttons(Box &b) {
  if (b.buttons.empty()) return;
  RECT row = b.buttons.front();
  row.right = b.buttons.back().right;
  RedrawWindow(b.hwnd, &row, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void set_pushed(Box &b, int i) {
  if (b.pushed == i) return;
  b.pushed = i;
  repaint_buttons(b);
}

void move_focus(Box &b, int step) {
  int n = static_cast<int>(b.buttons.size());
  b.space = false;
  b.pushed = -1;
  b.focus = ((b.focus + step) % n + n) % n;
  repaint_buttons(b);
}

void ask_help(Box &b) {
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.hItemHandle = b.hwnd;
  info.dwContextId = b.spec->help_context;
  GetCursorPos(&info.MousePos);
  if (b.spec->help != nullptr)
    b.spec->help(&info);
  else if (b.spec->owner != nullptr)
    SendMessageA(b.spec->owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

void choose(Box &b, int i) {
  int id = b.spec->buttons[static_cast<size_t>(i)];
  if (id == IDHELP) {
    ask_help(b);
    return;
  }
  b.result = id;
  b.done = true;
}

void escape(Box &b) {
  if (int id = escape_answer(*b.spec)) {
    b.result = id;
    b.done = true;
  } else {
    MessageBeep(0);
  }
}

int button_at(const Box &b, LPARAM lp) {
  POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
  for (size_t i = 0; i < b.buttons.size(); ++i)
    if (PtInRect(&b.buttons[i], p)) return static_cast<int>(i);
  return -1;
}

bool on_key(Box &b, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN) {
    switch (wp) {
      case VK_TAB: move_focus(b, GetKeyState(VK_SHIFT) < 0 ? -1 : 1); return true;
      case VK_LEFT:
      case VK_UP: move_focus(b, -1); return true;
      case VK_RIGHT:
      case VK_DOWN: move_focus(b, 1); return true;
      case VK_RETURN: choose(b, b.focus); return true;
      case VK_ESCAPE: escape(b); return true;
      case VK_F1: ask_help(b); return true;
      case VK_SPACE:
        if (!(lp & (1L << 30))) {
          b.space = true;
          set_pushed(b, b.focus);
        }
        return true;
      default: return true;
    }
  }
  if (msg == WM_KEYUP) {
    if (wp == VK_SPACE && b.space) {
      b.space = false;
      int i = b.pushed;
      set_pushed(b, -1);
      if (i == b.focus) choose(b, i);
    }
    return true;
  }
  // WM_CHAR and WM_SYSCHAR: a button's letter, with or without Alt.
  int key = std::toupper(static_cast<int>(wp & 0xFF));
  for (size_t i = 0; i < b.spec->buttons.size(); ++i) {
    if (key != 0 && mnemonic_of(label_of(b.spec->buttons[i])) == key) {
      b.focus = static_cast<int>(i);
      choose(b, static_cast<int>(i));
      return true;
    }
  }
  return msg == WM_CHAR;
}

bool on_mouse(Box &b, UINT msg, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      int i = button_at(b, lp);
      if (i < 0) return true;
      b.tracking = i;
      b.space = false;
      b.focus = i;
      b.pushed = i;
      SetCapture(b.hwnd);
      repaint_buttons(b);
      return true;
    }
    case WM_MOUSEMOVE:
      if (b.tracking >= 0) set_pushed(b, button_at(b, lp) == b.tracking ? b.tracking : -1);
      return true;
    case WM_LBUTTONUP: {
      if (b.tracking < 0) return true;
      int i = b.tracking;
      bool over = button_at(b, lp) == i;
      b.tracking = -1;
      ReleaseCapture();
      set_pushed(b, -1);
      if (over) choose(b, i);
      return true;
    }
    default: return false;
  }
}

LRESULT CALLBACK box_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lp);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  Box *b = reinterpret_cast<Box *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (b == nullptr) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: paint(*b); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (b->hwnd != nullptr) repaint_buttons(*b);
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      if (on_key(*b, msg, wp, lp)) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (on_mouse(*b, msg, lp)) return 0;
      break;
    case WM_CAPTURECHANGED:
      if (b->tracking >= 0 && reinterpret_cast<HWND>(lp) != hwnd) {
        b->tracking = -1;
        set_pushed(*b, -1);
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xfff0) == SC_CLOSE) {
        escape(*b);
        return 0;
      }
      break;
    case WM_CLOSE: escape(*b); return 0;
    case WM_HELP: ask_help(*b); return TRUE;
    default: break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void register_box_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = box_proc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kClassName;
    register_system_class(wc);
  });
}

// The windows the box disables while it runs: its owner, or every enabled
// top-level window of the thread for a task-modal box without one.
std::vector<HWND> disable_for(HWND owner, UINT type) {
  std::vector<HWND> out;
  if (owner != nullptr) {
    if (IsWindowEnabled(owner)) out.push_back(owner);
  } else if (type & MB_TASKMODAL) {
    Queue *q = current_queue().get();
    for (Window *t : top_levels())
      if (t->queue.get() == q && !(t->style & WS_DISABLED)) out.push_back(t->handle);
  }
  for (HWND h : out) EnableWindow(h, FALSE);
  return out;
}

}  // namespace

int message_box_window(const MessageBoxSpec &given) {
  register_box_class();
  MessageBoxSpec spec = given;
  // The owner is a top-level window; a child given as owner stands for its.
  if (Window *o = spec.owner != nullptr ? win_from_handle(spec.owner) : nullptr)
    spec.owner = top_level_of(o)->handle;
  else
    spec.owner = nullptr;
  Box b;
  b.spec = &spec;
  b.focus = spec.default_index;
  SIZE client = layout(b);

  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  DWORD ex = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
  if (spec.type & (MB_TOPMOST | MB_SYSTEMMODAL)) ex |= WS_EX_TOPMOST;
  RECT r{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&r, style, FALSE, ex);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;

  std::vector<HWND> disabled = disable_for(spec.owner, spec.type);
  HWND box = CreateWindowExA(ex, kClassName, spec.caption, style, std::max(0, x), std::max(0, y), w, h, spec.owner,
                             nullptr, nullptr, &b);
  int fallback = escape_answer(spec);
  if (fallback == 0) fallback = spec.buttons[static_cast<size_t>(spec.default_index)];
  if (fallback == IDHELP) fallback = spec.buttons.front();
  bool quit = false;
  WPARAM quit_code = 0;
  if (box != nullptr) {
    b.hwnd = box;
    if (escape_answer(spec) == 0) EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    ShowWindow(box, SW_SHOWNORMAL);
    SetFocus(box);
    UpdateWindow(box);
    while (!b.done && IsWindow(box)) {
      MSG m;
      if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && spec.owner != nullptr) {
        SendMessageA(spec.owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(box));
        if (b.done || !IsWindow(box)) break;
      }
      BOOL got = GetMessageA(&m, nullptr, 0, 0);
      if (got == 0) {
        quit = true;
        quit_code = m.wParam;
        break;
      }
      if (got < 0) break;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  // The owner comes back before the box goes, so activation returns to it.
  for (auto it = disabled.rbegin(); it != disabled.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
  if (box != nullptr && IsWindow(box)) {
    SetWindowLongPtrA(box, GWLP_USERDATA, 0);
    DestroyWindow(box);
  }
  if (quit) PostQuitMessage(static_cast<int>(quit_code));
  return b.done ? b.result : fallback;
}

}  // namespace plat::user
