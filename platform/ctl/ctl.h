// What the standard controls share: their per-window records, the
// notifications to the parent, the control colours asked of the parent, the
// font a control draws with, and painting into the DC of WM_PAINT (or the DC
// a caller passes in wParam, as WM_PRINTCLIENT callers do).
//
// Rules kept by every control: its record lives in the first pointer of the
// window's extra bytes from WM_NCCREATE to WM_NCDESTROY; a control looks the
// record up again after every message it sends (the parent may destroy the
// control while it answers).
#ifndef PLATFORM_CTL_CTL_H
#define PLATFORM_CTL_CTL_H

#include <memory>

#include "platform/commctrl.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace plat::ctl {

// Registers every built-in control class (once, with the window layer).
void register_classes();

// The record of type T of a control window, or null.
template <typename T>
T *record(HWND hwnd) {
  return reinterpret_cast<T *>(GetWindowLongPtrA(hwnd, 0));
}

// Makes the record at WM_NCCREATE; it is deleted at WM_NCDESTROY by
// drop_record.
template <typename T>
T *make_record(HWND hwnd) {
  T *r = new T();  // owner: the window's extra bytes until WM_NCDESTROY
  SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(r));
  return r;
}

template <typename T>
void drop_record(HWND hwnd) {
  std::unique_ptr<T> r(record<T>(hwnd));
  SetWindowLongPtrA(hwnd, 0, 0);
}

// The window that gets a control's notifications: its parent, or (a popup
// control) its owner.
HWND notify_target(HWND ctl);
// WM_COMMAND with the control's identifier and code to the parent.
void notify(HWND ctl, WORD code);
// Asks the parent for the control's colours (WM_CTLCOLOR... with hdc); the
// brush to fill with. The parent's answer 0 gives the default colours.
HBRUSH control_colors(HWND ctl, HDC hdc, UINT msg);
// The font a control draws with: the one set with WM_SETFONT, else the
// system font.
HFONT font_or_system(HFONT font);
// The height of a line of text in the font.
int line_height(HFONT font);
// The width of count bytes of text in the font.
int text_width(HDC hdc, const char *text, int count);

// Painting: the DC passed in wParam, or BeginPaint's; closed when it goes.
class Painter {
 public:
  Painter(HWND hwnd, WPARAM wparam);
  ~Painter();
  Painter(const Painter &) = delete;
  Painter &operator=(const Painter &) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  bool own_;
  PAINTSTRUCT ps_{};
};

// WM_PAINT and WM_PRINTCLIENT of a control drawn by paint: into the DC
// passed in wParam, or BeginPaint's. Answers 0.
inline LRESULT paint_message(HWND hwnd, WPARAM wparam, void (*paint)(HWND, HDC)) {
  Painter p(hwnd, wparam);
  paint(hwnd, p.dc());
  return 0;
}

// WM_ENABLE and WM_SETTEXT of a control that shows its text and state:
// the default handling, then the whole control drawn again.
inline LRESULT default_then_redraw(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  LRESULT r = DefWindowProcA(hwnd, msg, wparam, lparam);
  InvalidateRect(hwnd, nullptr, TRUE);
  return r;
}

// WM_SETFONT of a control that keeps only its font: taken, and drawn again
// when the low word of lParam asks. Answers 0.
inline LRESULT take_font(HWND hwnd, HFONT &font, WPARAM wparam, LPARAM lparam) {
  font = reinterpret_cast<HFONT>(wparam);
  if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

// Saves and restores the objects and colours of a DC around drawing.
class DcState {
 public:
  explicit DcState(HDC hdc) : hdc_(hdc), saved_(SaveDC(hdc)) {}
  ~DcState() { RestoreDC(hdc_, saved_); }
  DcState(const DcState &) = delete;
  DcState &operator=(const DcState &) = delete;

 private:
  HDC hdc_;
  int saved_;
};

// The procedures of the built-in classes.
LRESULT CALLBACK button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK edit_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listbox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK combobox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK scrollbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK mdiclient_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK trackbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK treeview_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK tooltip_proc(HWND, UINT, WPARAM, LPARAM);

}  // namespace plat::ctl

#endif
