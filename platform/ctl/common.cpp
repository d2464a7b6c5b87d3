// The built-in control classes and the helpers every control uses:
// registration (with the window layer, before the first window is made),
// notifications and control colours asked of the parent, fonts and
// painting DCs.
#include <cstring>

#include "platform/ctl/ctl.h"
#include "platform/user/user.h"

namespace plat::ctl {

namespace {

LRESULT CALLBACK richedit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The rich edit class is a multi-line edit whatever style it is given.
  if (msg == WM_NCCREATE) SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) | ES_MULTILINE);
  return edit_proc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK combolbox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return listbox_proc(hwnd, msg, wp, lp); }

struct ClassRow {
  const char *name;
  WNDPROC proc;
  UINT style;
  LPCSTR cursor;
  int background;  // system colour + 1, or 0
};

}  // namespace

void register_classes() {
  const ClassRow rows[] = {
      {"Button", button_proc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0},
      {"Edit", edit_proc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM, 0},
      {"RICHEDIT", richedit_proc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM, 0},
      {"Static", static_proc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, 0},
      {"ListBox", listbox_proc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, 0},
      {"ComboLBox", combolbox_proc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW, 0},
      {"ComboBox", combobox_proc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0},
      {"ScrollBar", scrollbar_proc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0},
      {"MDIClient", mdiclient_proc, 0, IDC_ARROW, COLOR_APPWORKSPACE + 1},
      {TRACKBAR_CLASSA, trackbar_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0},
      {WC_TREEVIEWA, treeview_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0},
      {TOOLTIPS_CLASSA, tooltip_proc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW, 0},
  };
  for (const ClassRow &r : rows) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = r.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = r.proc;
    wc.cbWndExtra = sizeof(void *);
    wc.hCursor = LoadCursorA(nullptr, r.cursor);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(r.background));
    wc.lpszClassName = r.name;
    plat::user::register_system_class(wc);
  }
}

HWND notify_target(HWND ctl) {
  if (GetWindowLongA(ctl, GWL_STYLE) & WS_CHILD) return GetParent(ctl);
  return GetWindow(ctl, GW_OWNER);
}

void notify(HWND ctl, WORD code) {
  HWND parent = notify_target(ctl);
  if (parent == nullptr) return;
  SendMessageA(parent, WM_COMMAND, MAKELONG(GetDlgCtrlID(ctl), code), reinterpret_cast<LPARAM>(ctl));
}

HBRUSH control_colors(HWND ctl, HDC hdc, UINT msg) {
  HWND parent = notify_target(ctl);
  HBRUSH brush = nullptr;
  if (parent != nullptr) brush = reinterpret_cast<HBRUSH>(SendMessageA(parent, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(ctl)));
  if (brush == nullptr) brush = reinterpret_cast<HBRUSH>(DefWindowProcA(ctl, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(ctl)));
  return brush;
}

HFONT font_or_system(HFONT font) {
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int line_height(HFONT font) {
  HDC hdc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, font_or_system(font));
  TEXTMETRICA tm{};
  GetTextMetricsA(hdc, &tm);
  SelectObject(hdc, old);
  ReleaseDC(nullptr, hdc);
  return tm.tmHeight;
}

int text_width(HDC hdc, const char *text, int count) {
  if (count <= 0) return 0;
  SIZE sz{0, 0};
  GetTextExtentPoint32A(hdc, text, count, &sz);
  return sz.cx;
}

Painter::Painter(HWND hwnd, WPARAM wparam) : hwnd_(hwnd), dc_(reinterpret_cast<HDC>(wparam)), own_(wparam == 0) {
  if (own_) dc_ = BeginPaint(hwnd, &ps_);
}

Painter::~Painter() {
  if (own_) EndPaint(hwnd_, &ps_);
}

}  // namespace plat::ctl

using namespace plat::ctl;

VOID InitCommonControls(void) {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *init) {
  return init != nullptr && init->dwSize == sizeof *init ? TRUE : FALSE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND b = GetDlgItem(dialog, id);
  if (b == nullptr) return FALSE;
  SendMessageA(b, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND b = GetDlgItem(dialog, id);
  return b != nullptr ? static_cast<UINT>(SendMessageA(b, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (first > last) return FALSE;
  for (int id = first; id <= last; ++id)
    if (HWND b = GetDlgItem(dialog, id)) SendMessageA(b, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dialog, id);
  return c != nullptr ? SendMessageA(c, msg, wp, lp) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c != nullptr ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (c == nullptr) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, buffer, size));
}
