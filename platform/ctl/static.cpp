// The STATIC class: text labels (left, centred, right, with or without
// word wrap, with "&" underlining the mnemonic unless SS_NOPREFIX), icons,
// filled and framed rectangles and owner-drawn statics. Labels are drawn
// on the brush the parent gives with WM_CTLCOLORSTATIC; the mouse goes
// through a static unless it has SS_NOTIFY, which reports STN_CLICKED and
// STN_DBLCLK.
#include "platform/ctl/ctl.h"

namespace plat::ctl {

namespace {

struct Static {
  HFONT font = nullptr;
  HANDLE image = nullptr;
};

void paint(HWND hwnd, HDC hdc) {
  Static *s = record<Static>(hwnd);
  if (s == nullptr) return;
  DcState keep(hdc);
  LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
  UINT type = static_cast<UINT>(style & SS_TYPEMASK);
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = rc;
    if (HWND parent = notify_target(hwnd)) SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
    int color = type == SS_BLACKRECT ? COLOR_WINDOWFRAME : type == SS_GRAYRECT ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
    FillRect(hdc, &rc, GetSysColorBrush(color));
    return;
  }
  HBRUSH brush = control_colors(hwnd, hdc, WM_CTLCOLORSTATIC);
  if ((s = record<Static>(hwnd)) == nullptr) return;
  FillRect(hdc, &rc, brush);
  if (type == SS_ICON) {
    if (s->image != nullptr) DrawIcon(hdc, 0, 0, static_cast<HICON>(s->image));
    return;
  }
  char text[2048];
  int n = GetWindowTextA(hwnd, text, sizeof text);
  if (n <= 0) return;
  UINT flags = DT_WORDBREAK | DT_EXPANDTABS;
  if (type == SS_CENTER) flags |= DT_CENTER;
  else if (type == SS_RIGHT) flags |= DT_RIGHT;
  else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) flags = DT_SINGLELINE | DT_EXPANDTABS;
  if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
  if (style & SS_CENTERIMAGE) flags = (flags & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
  SelectObject(hdc, font_or_system(s->font));
  SetBkMode(hdc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextA(hdc, text, n, &rc, flags);
}

}  // namespace

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Static *s = record<Static>(hwnd);
  if (s == nullptr && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NCCREATE:
      make_record<Static>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCDESTROY:
      drop_record<Static>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCHITTEST:
      return (GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY) notify(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY) notify(hwnd, STN_DBLCLK);
      return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return paint_message(hwnd, wp, paint);
    case WM_ENABLE:
    case WM_SETTEXT: return default_then_redraw(hwnd, msg, wp, lp);
    case WM_SETFONT: return take_font(hwnd, s->font, wp, lp);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case STM_SETICON:
    case STM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wp : static_cast<WPARAM>(lp));
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(s->image);
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace plat::ctl
