// The BUTTON class: push and default push buttons, check boxes and radio
// buttons (plain and automatic, and three-state check boxes), group boxes
// and owner-drawn buttons. A press captures the mouse and the button shows
// pushed while the pointer stays on it; the release over it clicks: an
// automatic button changes its check first, then the parent gets
// BN_CLICKED. Space pushes and clicks the same way. Double clicks give
// BN_DOUBLECLICKED for radio and owner-drawn buttons and those with
// BS_NOTIFY; other buttons take them as a second press. Owner-drawn buttons
// are drawn by the parent through WM_DRAWITEM on every change of their look.
#include <strings.h>

#include <algorithm>

#include "platform/ctl/ctl.h"

namespace plat::ctl {

namespace {

struct Button {
  UINT state = 0;          // BST_ check bits, BST_PUSHED, BST_FOCUS
  bool tracking = false;   // the mouse pressed it and holds the capture
  bool key_down = false;   // Space pressed it
  HFONT font = nullptr;
  HANDLE image = nullptr;  // BM_SETIMAGE
};

UINT type_of(HWND hwnd) {
  UINT t = static_cast<UINT>(GetWindowLongA(hwnd, GWL_STYLE) & BS_TYPEMASK);
  return t == BS_USERBUTTON ? BS_PUSHBUTTON : t;
}

bool is_check(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool is_radio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool is_push(UINT t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON; }

void paint(HWND hwnd, HDC hdc, UINT action);

// Draws now into a window DC (owner-drawn buttons tell their parent which
// part changed).
void redraw(HWND hwnd, UINT action) {
  if (!IsWindowVisible(hwnd)) return;
  HDC hdc = GetDC(hwnd);
  paint(hwnd, hdc, action);
  ReleaseDC(hwnd, hdc);
}

void set_pushed(HWND hwnd, Button *b, bool pushed) {
  if (((b->state & BST_PUSHED) != 0) == pushed) return;
  b->state = pushed ? (b->state | BST_PUSHED) : (b->state & ~static_cast<UINT>(BST_PUSHED));
  redraw(hwnd, ODA_SELECT);
}

void set_check(HWND hwnd, Button *b, UINT check) {
  UINT t = type_of(hwnd);
  if (!is_check(t) && !is_radio(t)) return;
  if (check > BST_INDETERMINATE || (check == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE))
    check = BST_CHECKED;
  if ((b->state & 3) == check) return;
  b->state = (b->state & ~3u) | check;
  // A checked radio button is the one its group is reached by with Tab.
  if (is_radio(t)) {
    LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
    SetWindowLongA(hwnd, GWL_STYLE, check ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP)));
  }
  redraw(hwnd, ODA_DRAWENTIRE);
}

// The other automatic radio buttons of the group (siblings between WS_GROUP
// marks) are unchecked.
void uncheck_group(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  HWND first = hwnd;
  while (!(GetWindowLongA(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (prev == nullptr) break;
    first = prev;
  }
  for (HWND s = first; s != nullptr; s = GetWindow(s, GW_HWNDNEXT)) {
    if (s != first && (GetWindowLongA(s, GWL_STYLE) & WS_GROUP)) break;
    if (s == hwnd) continue;
    char cls[16];
    GetClassNameA(s, cls, sizeof cls);
    if (strcasecmp(cls, "Button") == 0 && (GetWindowLongA(s, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
        SendMessageA(s, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
      SendMessageA(s, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// The click of a released button: automatic buttons change their check,
// then the parent is told.
void click(HWND hwnd) {
  Button *b = record<Button>(hwnd);
  if (b == nullptr) return;
  switch (type_of(hwnd)) {
    case BS_AUTOCHECKBOX: SendMessageA(hwnd, BM_SETCHECK, (b->state & 3) ? BST_UNCHECKED : BST_CHECKED, 0); break;
    case BS_AUTO3STATE: SendMessageA(hwnd, BM_SETCHECK, ((b->state & 3) + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
      SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      uncheck_group(hwnd);
      break;
    default: break;
  }
  if (IsWindow(hwnd)) notify(hwnd, BN_CLICKED);
}

void end_tracking(HWND hwnd, Button *b) {
  b->tracking = false;
  if (GetCapture() == hwnd) ReleaseCapture();
}

// ---- painting ----

UINT text_flags(LONG_PTR style, UINT t) {
  UINT f = DT_SINGLELINE | DT_VCENTER;
  if (style & BS_MULTILINE) f = DT_WORDBREAK;
  switch (style & BS_CENTER) {
    case BS_LEFT: break;
    case BS_RIGHT: f |= DT_RIGHT; break;
    case BS_CENTER: f |= DT_CENTER; break;
    default:
      if (is_push(t)) f |= DT_CENTER;
      break;
  }
  return f;
}

void draw_label(HWND hwnd, HDC hdc, RECT r, UINT flags, bool enabled) {
  char text[1024];
  int n = GetWindowTextA(hwnd, text, sizeof text);
  if (n <= 0) return;
  SetBkMode(hdc, TRANSPARENT);
  if (!enabled) {
    // Disabled text: etched, as the system draws it.
    OffsetRect(&r, 1, 1);
    SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(hdc, text, n, &r, flags);
    OffsetRect(&r, -1, -1);
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  }
  DrawTextA(hdc, text, n, &r, flags);
}

RECT label_rect(HWND hwnd, HDC hdc, RECT area, UINT flags) {
  char text[1024];
  int n = GetWindowTextA(hwnd, text, sizeof text);
  RECT r = area;
  DrawTextA(hdc, text, n, &r, flags | DT_CALCRECT);
  // Placed as DrawTextA would place it.
  int w = r.right - r.left, h = r.bottom - r.top;
  if (flags & DT_CENTER)
    r.left = area.left + (area.right - area.left - w) / 2;
  else if (flags & DT_RIGHT)
    r.left = area.right - w;
  else
    r.left = area.left;
  r.right = r.left + w;
  if (flags & DT_VCENTER) {
    r.top = area.top + (area.bottom - area.top - h) / 2;
    r.bottom = r.top + h;
  }
  return r;
}

void paint_push(HWND hwnd, HDC hdc, Button *b, LONG_PTR style, UINT t) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  control_colors(hwnd, hdc, WM_CTLCOLORBTN);
  bool enabled = IsWindowEnabled(hwnd);
  bool pushed = (b->state & BST_PUSHED) != 0;
  bool def = t == BS_DEFPUSHBUTTON;
  RECT r = rc;
  if (def) {
    FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -1, -1);
  }
  if (pushed && def) {
    FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  }
  SelectObject(hdc, font_or_system(b->font));
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  RECT text = rc;
  InflateRect(&text, -4, -2);
  if (pushed) OffsetRect(&text, 1, 1);
  UINT flags = text_flags(style, t);
  draw_label(hwnd, hdc, text, flags, enabled);
  if (b->state & BST_FOCUS) {
    RECT f = rc;
    InflateRect(&f, -4, -4);
    DrawFocusRect(hdc, &f);
  }
}

void paint_check_or_radio(HWND hwnd, HDC hdc, Button *b, LONG_PTR style, UINT t) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH brush = control_colors(hwnd, hdc, WM_CTLCOLORSTATIC);
  FillRect(hdc, &rc, brush);
  SelectObject(hdc, font_or_system(b->font));
  int box = GetSystemMetrics(SM_CXMENUCHECK);
  int h = rc.bottom - rc.top;
  RECT boxr;
  RECT text = rc;
  if (style & BS_LEFTTEXT) {
    boxr = RECT{rc.right - box, rc.top + (h - box) / 2, rc.right, rc.top + (h - box) / 2 + box};
    text.right = boxr.left - 4;
  } else {
    boxr = RECT{rc.left, rc.top + (h - box) / 2, rc.left + box, rc.top + (h - box) / 2 + box};
    text.left = boxr.right + 4;
  }
  UINT state = is_radio(t) ? DFCS_BUTTONRADIO : (t == BS_3STATE || t == BS_AUTO3STATE) ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK;
  if (b->state & BST_CHECKED) state |= DFCS_CHECKED;
  if ((b->state & 3) == BST_INDETERMINATE) state |= DFCS_CHECKED;
  if (b->state & BST_PUSHED) state |= DFCS_PUSHED;
  if (!IsWindowEnabled(hwnd)) state |= DFCS_INACTIVE;
  DrawFrameControl(hdc, &boxr, DFC_BUTTON, state);
  UINT flags = text_flags(style, t);
  draw_label(hwnd, hdc, text, flags, IsWindowEnabled(hwnd));
  if (b->state & BST_FOCUS) {
    RECT f = label_rect(hwnd, hdc, text, flags);
    InflateRect(&f, 1, 1);
    IntersectRect(&f, &f, &rc);
    DrawFocusRect(hdc, &f);
  }
}

void paint_group(HWND hwnd, HDC hdc, Button *b, LONG_PTR style) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH brush = control_colors(hwnd, hdc, WM_CTLCOLORSTATIC);
  SelectObject(hdc, font_or_system(b->font));
  TEXTMETRICA tm{};
  GetTextMetricsA(hdc, &tm);
  RECT frame = rc;
  frame.top += tm.tmHeight / 2;
  DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
  char text[1024];
  int n = GetWindowTextA(hwnd, text, sizeof text);
  if (n > 0) {
    RECT t{rc.left + 8, rc.top, rc.right - 8, rc.top + tm.tmHeight};
    RECT calc = t;
    DrawTextA(hdc, text, n, &calc, DT_SINGLELINE | DT_CALCRECT);
    int w = std::min(calc.right - calc.left, t.right - t.left);
    if ((style & BS_CENTER) == BS_CENTER) t.left = rc.left + (rc.right - rc.left - w) / 2;
    else if ((style & BS_CENTER) == BS_RIGHT) t.left = rc.right - 8 - w;
    t.right = t.left + w;
    RECT gap = t;
    InflateRect(&gap, 2, 0);
    FillRect(hdc, &gap, brush);
    draw_label(hwnd, hdc, t, DT_SINGLELINE, IsWindowEnabled(hwnd));
  }
}

void paint_owner(HWND hwnd, HDC hdc, Button *b, UINT action) {
  control_colors(hwnd, hdc, WM_CTLCOLORBTN);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  dis.itemID = 0;
  dis.itemAction = action;
  dis.itemState = ((b->state & BST_PUSHED) ? ODS_SELECTED : 0) | ((b->state & BST_FOCUS) ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  dis.hwndItem = hwnd;
  dis.hDC = hdc;
  GetClientRect(hwnd, &dis.rcItem);
  HWND parent = notify_target(hwnd);
  if (parent != nullptr) SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void paint(HWND hwnd, HDC hdc, UINT action) {
  Button *b = record<Button>(hwnd);
  if (b == nullptr || hdc == nullptr) return;
  LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
  UINT t = type_of(hwnd);
  if (t == BS_OWNERDRAW) {
    paint_owner(hwnd, hdc, b, action);
    return;
  }
  DcState keep(hdc);
  if (is_push(t))
    paint_push(hwnd, hdc, b, style, t);
  else if (t == BS_GROUPBOX)
    paint_group(hwnd, hdc, b, style);
  else
    paint_check_or_radio(hwnd, hdc, b, style, t);
}

}  // namespace

LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Button *b = record<Button>(hwnd);
  if (b == nullptr && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
  UINT t = b != nullptr ? type_of(hwnd) : 0;
  switch (msg) {
    case WM_NCCREATE:
      make_record<Button>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCDESTROY:
      drop_record<Button>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCHITTEST:
      // A group box lets the mouse through to what lies under it.
      if (t == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_GETDLGCODE:
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      if (is_radio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (is_push(t)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      Painter p(hwnd, wp);
      paint(hwnd, p.dc(), ODA_DRAWENTIRE);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
      if (is_radio(t) || t == BS_OWNERDRAW || (style & BS_NOTIFY)) {
        notify(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    }
    case WM_LBUTTONDOWN:
      if (t == BS_GROUPBOX) return 0;
      SetCapture(hwnd);
      if (!IsWindow(hwnd) || (b = record<Button>(hwnd)) == nullptr) return 0;
      b->tracking = true;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if ((b = record<Button>(hwnd)) == nullptr) return 0;
      set_pushed(hwnd, b, true);
      return 0;
    case WM_MOUSEMOVE:
      if (b->tracking) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
        set_pushed(hwnd, b, PtInRect(&rc, pt) != FALSE);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!b->tracking) return 0;
      bool pushed = (b->state & BST_PUSHED) != 0;
      end_tracking(hwnd, b);
      if ((b = record<Button>(hwnd)) == nullptr) return 0;
      set_pushed(hwnd, b, false);
      if (pushed) click(hwnd);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (b->tracking && reinterpret_cast<HWND>(lp) != hwnd) {
        b->tracking = false;
        set_pushed(hwnd, b, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && t != BS_GROUPBOX && !(lp & (1L << 30))) {
        b->key_down = true;
        set_pushed(hwnd, b, true);
      }
      return 0;
    case WM_KEYUP:
      if (wp == VK_SPACE && b->key_down) {
        b->key_down = false;
        bool pushed = (b->state & BST_PUSHED) != 0;
        set_pushed(hwnd, b, false);
        if (pushed && !b->tracking) click(hwnd);
      }
      return 0;
    case WM_SETFOCUS:
      b->state |= BST_FOCUS;
      redraw(hwnd, ODA_FOCUS);
      if (GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY) notify(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->state &= ~static_cast<UINT>(BST_FOCUS);
      b->key_down = false;
      if (b->tracking) end_tracking(hwnd, b);
      if ((b = record<Button>(hwnd)) == nullptr) return 0;
      if (b->state & BST_PUSHED)
        set_pushed(hwnd, b, false);
      redraw(hwnd, ODA_FOCUS);
      if (GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY) notify(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
    case WM_SETTEXT: return default_then_redraw(hwnd, msg, wp, lp);
    case WM_SETFONT: return take_font(hwnd, b->font, wp, lp);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(b->font);
    case BM_GETCHECK: return (is_check(t) || is_radio(t)) ? (b->state & 3) : BST_UNCHECKED;
    case BM_SETCHECK: set_check(hwnd, b, static_cast<UINT>(wp)); return 0;
    case BM_GETSTATE: return b->state;
    case BM_SETSTATE: set_pushed(hwnd, b, wp != 0); return 0;
    case BM_SETSTYLE: {
      LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
      SetWindowLongA(hwnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(0xFFFF)) | (wp & 0xFFFF));
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd) || t == BS_GROUPBOX) return 0;
      SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(b->image);
    case BM_SETIMAGE: {
      HANDLE old = b->image;
      b->image = reinterpret_cast<HANDLE>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace plat::ctl
