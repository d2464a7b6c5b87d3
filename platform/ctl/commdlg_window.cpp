// The shown colour and printer set-up dialogs: a modal pop-up whose
// children are the standard controls (buttons, edits, combo boxes, static
// texts), with the colour swatches painted by the dialog itself. The loop
// runs until OK or Cancel: Enter chooses OK, Escape and the close box
// Cancel. While it runs the owner is disabled and told WM_ENTERIDLE
// (MSGF_DIALOGBOX, the dialog) whenever the loop waits, so that an owner can
// drive the dialog as a user would.
#include "platform/ctl/commdlg_window.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

#include "platform/plat.h"
#include "platform/user/user.h"

namespace plat::ctl {

namespace {
constexpr const char *kClassName = "PlatformCommonDialog";
}  // namespace

namespace dlg {


// Control ids of the published templates.
constexpr int kRedEdit = 706, kGreenEdit = 707, kBlueEdit = 708, kAddCustom = 712;
constexpr int kPrinterCombo = 0x473, kPaperCombo = 0x471, kPortrait = 0x420, kLandscape = 0x421, kCopiesEdit = 0x482;

namespace {
// The record lives in a window property: a hook of the caller's may keep
// its own data in the window's user data, as on a system dialog.
constexpr const char *kProp = "PlatformCommonDialog";
Dialog *dialog_of(HWND hwnd) { return static_cast<Dialog *>(GetPropA(hwnd, kProp)); }

LRESULT CALLBACK dialog_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lp);
    SetPropA(hwnd, kProp, cs->lpCreateParams);
  }
  Dialog *d = dialog_of(hwnd);
  if (d == nullptr) return DefWindowProcA(hwnd, msg, wp, lp);
  if (d->hook && d->hook(msg, wp, lp)) return 0;
  switch (msg) {
    case WM_COMMAND:
      if (d->command && (LOWORD(wp) == IDOK || LOWORD(wp) == 3)) {
        d->command(LOWORD(wp), HIWORD(wp));
      } else if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        d->ok = LOWORD(wp) == IDOK;
        d->done = true;
      } else if (d->command) {
        d->command(LOWORD(wp), HIWORD(wp));
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (d->paint) d->paint(hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (d->click) d->click(POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
      return 0;
    case WM_CLOSE:
      d->done = true;
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace

namespace {
void register_dialog_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = dialog_proc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kClassName;
    plat::user::register_system_class(wc);
  });
}

}  // namespace

HWND make_dialog(Dialog &d, HWND owner, const char *title, int width, int height) {
  register_dialog_class();
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD ex = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, style, FALSE, ex);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  d.hwnd = CreateWindowExA(ex, kClassName, title, style, x > 0 ? x : 0, y > 0 ? y : 0, w, h, owner, nullptr,
                           nullptr, &d);
  return d.hwnd;
}

HWND child(HWND dialog, const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id) {
  HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dialog,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (c != nullptr) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  return c;
}

// Runs the dialog modally; true when it ended with OK.
bool run(Dialog &d, HWND owner) {
  const bool disable = owner != nullptr && IsWindowEnabled(owner);
  if (disable) EnableWindow(owner, FALSE);
  ShowWindow(d.hwnd, SW_SHOWNORMAL);
  UpdateWindow(d.hwnd);
  bool quit = false;
  WPARAM quitCode = 0;
  while (!d.done && IsWindow(d.hwnd)) {
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && owner != nullptr) {
      SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(d.hwnd));
      if (d.done || !IsWindow(d.hwnd)) break;
    }
    const BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quitCode = m.wParam;
      break;
    }
    if (got < 0) break;
    const bool ours = m.hwnd == d.hwnd || IsChild(d.hwnd, m.hwnd);
    if (ours && m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      d.done = true;
      break;
    }
    if (ours && m.message == WM_KEYDOWN && m.wParam == VK_RETURN) {
      SendMessageA(d.hwnd, WM_COMMAND, IDOK, 0);
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  if (disable && IsWindow(owner)) EnableWindow(owner, TRUE);
  const bool ok = d.done && d.ok && IsWindow(d.hwnd);
  if (ok && d.accept) d.accept();
  if (IsWindow(d.hwnd)) {
    RemovePropA(d.hwnd, kProp);
    DestroyWindow(d.hwnd);
  }
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return ok;
}

HWND owner_top(HWND owner) {
  if (owner == nullptr || !IsWindow(owner) || owner == GetDesktopWindow()) return nullptr;
  while (GetWindowLongA(owner, GWL_STYLE) & WS_CHILD) {
    HWND up = GetParent(owner);
    if (up == nullptr) break;
    owner = up;
  }
  return owner;
}

int edit_number(HWND dialog, int id, int low, int high) {
  char text[16] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  const long v = std::strtol(text, nullptr, 10);
  return static_cast<int>(v < low ? low : v > high ? high : v);
}

void set_number(HWND dialog, int id, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetWindowTextA(GetDlgItem(dialog, id), text);
}

}  // namespace dlg

namespace {

using namespace dlg;

// ---- Colours

constexpr COLORREF kBasic[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255),
    RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),
    RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192),
    RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),   RGB(128, 0, 0),
    RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),
    RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
    RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255)};

constexpr int kSwatchW = 20, kSwatchH = 16, kSwatchStep = 24, kSwatchRowStep = 20;
constexpr int kBasicTop = 24, kCustomTop = kBasicTop + 6 * kSwatchRowStep + 24, kLeft = 10;
const RECT kPreview{215, 24, 335, 100};

RECT swatch_rect(int index) {  // 0..47 basic, 48..63 custom
  const bool custom = index >= 48;
  const int i = custom ? index - 48 : index;
  const int x = kLeft + (i % 8) * kSwatchStep, y = (custom ? kCustomTop : kBasicTop) + (i / 8) * kSwatchRowStep;
  return RECT{x, y, x + kSwatchW, y + kSwatchH};
}

}  // namespace

using namespace dlg;

bool common_dialogs_shown() {
  const long show = plat_setting_int("COMMDLG_SHOW", -1);
  if (show >= 0) return show == 1;
  return std::string(plat::user::screen().name) != "headless";
}

bool colour_dialog(HWND owner, COLORREF *colour, COLORREF custom[16]) {
  Dialog d;
  owner = owner_top(owner);
  if (make_dialog(d, owner, "Color", 345, 250) == nullptr) return false;
  HWND h = d.hwnd;
  COLORREF current = *colour;
  int customSlot = 0;
  child(h, "STATIC", "&Basic colors:", 0, kLeft, 6, 190, 16, -1);
  child(h, "STATIC", "&Custom colors:", 0, kLeft, kCustomTop - 18, 190, 16, -1);
  const char *labels[3] = {"&Red:", "&Green:", "Bl&ue:"};
  for (int i = 0; i < 3; ++i) {
    child(h, "STATIC", labels[i], 0, 215, 112 + 26 * i, 45, 20, -1);
    child(h, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_NUMBER, 265, 110 + 26 * i, 60, 22, kRedEdit + i);
  }
  child(h, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, kLeft, 215, 75, 25, IDOK);
  child(h, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, kLeft + 85, 215, 75, 25, IDCANCEL);
  child(h, "BUTTON", "&Add to Custom Colors", BS_PUSHBUTTON | WS_TABSTOP, 195, 215, 140, 25, kAddCustom);
  bool updating = false;
  auto show = [&](COLORREF c) {
    current = c;
    updating = true;
    set_number(h, kRedEdit, GetRValue(c));
    set_number(h, kGreenEdit, GetGValue(c));
    set_number(h, kBlueEdit, GetBValue(c));
    updating = false;
    InvalidateRect(h, &kPreview, FALSE);
  };
  auto from_edits = [&] {
    return RGB(edit_number(h, kRedEdit, 0, 255), edit_number(h, kGreenEdit, 0, 255), edit_number(h, kBlueEdit, 0, 255));
  };
  d.paint = [&](HDC hdc) {
    for (int i = 0; i < 64; ++i) {
      RECT r = swatch_rect(i);
      HBRUSH b = CreateSolidBrush(i < 48 ? kBasic[i] : custom[i - 48]);
      FillRect(hdc, &r, b);
      DeleteObject(b);
      DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT);
    }
    RECT p = kPreview;
    HBRUSH b = CreateSolidBrush(current);
    FillRect(hdc, &p, b);
    DeleteObject(b);
    DrawEdge(hdc, &p, EDGE_SUNKEN, BF_RECT);
  };
  d.click = [&](POINT at) {
    for (int i = 0; i < 64; ++i) {
      RECT r = swatch_rect(i);
      if (PtInRect(&r, at)) {
        show(i < 48 ? kBasic[i] : custom[i - 48]);
        if (i >= 48) customSlot = i - 48;
        return;
      }
    }
  };
  d.command = [&](int id, int code) {
    if (id == IDOK) {
      d.ok = d.done = true;
    } else if (id >= kRedEdit && id <= kBlueEdit && code == EN_CHANGE && !updating) {
      current = from_edits();
      InvalidateRect(h, &kPreview, FALSE);
    } else if (id == kAddCustom) {
      custom[customSlot] = from_edits();
      customSlot = (customSlot + 1) % 16;
      InvalidateRect(h, nullptr, FALSE);
    }
  };
  show(current);
  d.accept = [&] { current = from_edits(); };
  SetFocus(GetDlgItem(h, kRedEdit));
  if (!run(d, owner)) return false;
  *colour = current;
  return true;
}

namespace {

struct PaperName {
  short code;
  const char *name;
};
constexpr PaperName kPapers[] = {{DMPAPER_A4, "A4"}, {DMPAPER_LETTER, "Letter"}, {DMPAPER_LEGAL, "Legal"},
                                 {DMPAPER_A5, "A5"}};

}  // namespace

bool print_setup_dialog(HWND owner, DEVMODEA *mode) {
  Dialog d;
  owner = owner_top(owner);
  if (make_dialog(d, owner, "Print Setup", 320, 200) == nullptr) return false;
  HWND h = d.hwnd;
  child(h, "STATIC", "&Name:", 0, 10, 13, 65, 20, -1);
  HWND printer = child(h, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 80, 10, 230, 100, kPrinterCombo);
  SendMessageA(printer, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode->dmDeviceName));
  SendMessageA(printer, CB_SETCURSEL, 0, 0);
  child(h, "STATIC", "Si&ze:", 0, 10, 43, 65, 20, -1);
  HWND paper = child(h, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 80, 40, 230, 120, kPaperCombo);
  int selected = 0;
  for (int i = 0; i < 4; ++i) {
    SendMessageA(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPapers[i].name));
    if ((mode->dmFields & DM_PAPERSIZE) && mode->dmPaperSize == kPapers[i].code) selected = i;
  }
  SendMessageA(paper, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  HWND portrait = child(h, "BUTTON", "P&ortrait", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 20, 88, 120, 18, kPortrait);
  HWND landscape = child(h, "BUTTON", "L&andscape", BS_AUTORADIOBUTTON, 20, 106, 120, 18, kLandscape);
  // The frame comes behind the buttons it surrounds, which take the clicks.
  child(h, "BUTTON", "Orientation", BS_GROUPBOX, 10, 70, 300, 60, -1);
  const bool wide = (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE;
  SendMessageA(wide ? landscape : portrait, BM_SETCHECK, BST_CHECKED, 0);
  child(h, "STATIC", "&Copies:", 0, 10, 143, 65, 20, -1);
  child(h, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_NUMBER, 80, 140, 60, 22, kCopiesEdit);
  set_number(h, kCopiesEdit, (mode->dmFields & DM_COPIES) && mode->dmCopies > 0 ? mode->dmCopies : 1);
  child(h, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 170, 75, 25, IDOK);
  child(h, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 235, 170, 75, 25, IDCANCEL);
  d.accept = [&] {
    const LRESULT at = SendMessageA(paper, CB_GETCURSEL, 0, 0);
    if (at >= 0 && at < 4) mode->dmPaperSize = kPapers[at].code;
    mode->dmOrientation = SendMessageA(landscape, BM_GETCHECK, 0, 0) == BST_CHECKED ? DMORIENT_LANDSCAPE
                                                                                     : DMORIENT_PORTRAIT;
    mode->dmCopies = static_cast<short>(edit_number(h, kCopiesEdit, 1, 9999));
    mode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
  };
  SetFocus(paper);
  return run(d, owner);
}

}  // namespace plat::ctl
