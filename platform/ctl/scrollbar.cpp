// Scroll bars: the ScrollBar control (SB_CTL) and the bars of windows with
// WS_HSCROLL / WS_VSCROLL in their non-client area share one record, one
// geometry (arrows, trough, a thumb sized by the page) and one tracking
// loop. Pressing an arrow or the trough scrolls at once and then repeats
// while the button is held over it; dragging the thumb reports
// SB_THUMBTRACK with the position under the pointer and SB_THUMBPOSITION at
// the release; every gesture ends with SB_ENDSCROLL. A control reports to
// its parent (lParam the control), a window bar to its window (lParam 0).
// The calls SetScrollInfo ... ShowScrollBar serve both kinds.
#include <strings.h>

#include <algorithm>
#include <map>

#include "platform/ctl/ctl.h"
#include "platform/user/user.h"

namespace plat::ctl {

namespace {

struct Info {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  int track = 0;      // the thumb's position while it is dragged
  UINT disabled = 0;  // ESB_DISABLE_ bits
  bool tracking = false;
  int pressed = 0;  // the part held down (Part), for drawing
};

struct Control {
  Info info;
};

struct WindowBars {
  Info bar[2];  // SB_HORZ, SB_VERT
};

std::map<HWND, WindowBars> &window_bars() {
  static std::map<HWND, WindowBars> m;
  return m;
}

enum Part { kNone = 0, kArrowUp, kPageUp, kThumb, kPageDown, kArrowDown };

bool is_scrollbar_control(HWND hwnd) {
  char cls[16];
  return GetClassNameA(hwnd, cls, sizeof cls) > 0 && strcasecmp(cls, "ScrollBar") == 0;
}

// The record of a bar: a control's, or one of a window's (made with the
// window's default range 0..100 on first use).
Info *info_of(HWND hwnd, int bar, bool make) {
  if (bar == SB_CTL) {
    if (!is_scrollbar_control(hwnd)) return nullptr;
    Control *c = record<Control>(hwnd);
    return c != nullptr ? &c->info : nullptr;
  }
  if ((bar != SB_HORZ && bar != SB_VERT) || !IsWindow(hwnd)) return nullptr;
  auto &m = window_bars();
  auto it = m.find(hwnd);
  if (it == m.end()) {
    if (!make) return nullptr;
    WindowBars wb;
    wb.bar[0].max = wb.bar[1].max = 100;
    it = m.emplace(hwnd, wb).first;
  }
  return &it->second.bar[bar];
}

// Positions a thumb can take: min .. max - page + 1.
int last_position(const Info &i) {
  int last = i.max - std::max(static_cast<int>(i.page) - 1, 0);
  return std::max(last, i.min);
}

bool scrollable(const Info &i) {
  return i.max > i.min && (i.page == 0 || static_cast<int64_t>(i.page) <= static_cast<int64_t>(i.max) - i.min);
}

bool vertical(HWND hwnd, int bar) {
  if (bar == SB_CTL) return (GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT) != 0;
  return bar == SB_VERT;
}

// The bar's rectangle in screen coordinates.
RECT bar_rect(HWND hwnd, int bar) {
  RECT r{0, 0, 0, 0};
  if (bar == SB_CTL) {
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
  }
  plat::user::Window *w = plat::user::win_from_handle(hwnd);
  if (w == nullptr) return r;
  plat::user::NcLayout l = plat::user::nc_layout(w);
  r = bar == SB_HORZ ? l.hscroll : l.vscroll;
  if (IsRectEmpty(&r)) return RECT{0, 0, 0, 0};
  RECT wr;
  GetWindowRect(hwnd, &wr);
  OffsetRect(&r, wr.left, wr.top);
  return r;
}

struct Layout {
  RECT up{}, down{}, thumb{}, trough{};
  bool has_thumb = false;
};

// Arrows at both ends, the trough between them and the thumb in the trough,
// as long as the bar and the page leave room for them.
Layout layout(const RECT &r, bool vert, const Info &i, bool enabled) {
  Layout l;
  int len = vert ? r.bottom - r.top : r.right - r.left;
  int arrow = GetSystemMetrics(vert ? SM_CYVSCROLL : SM_CXHSCROLL);
  arrow = std::min(arrow, len / 2);
  auto span = [&](int a, int b) {
    return vert ? RECT{r.left, r.top + a, r.right, r.top + b} : RECT{r.left + a, r.top, r.left + b, r.bottom};
  };
  l.up = span(0, arrow);
  l.down = span(len - arrow, len);
  l.trough = span(arrow, len - arrow);
  int track = len - 2 * arrow;
  if (!enabled || i.disabled == ESB_DISABLE_BOTH || !scrollable(i)) return l;
  int minimum = GetSystemMetrics(vert ? SM_CYVTHUMB : SM_CXHTHUMB) / 2;
  int thumb = GetSystemMetrics(vert ? SM_CYVTHUMB : SM_CXHTHUMB);
  if (i.page > 0) {
    int64_t range = static_cast<int64_t>(i.max) - i.min + 1;
    thumb = static_cast<int>(std::max<int64_t>(minimum, static_cast<int64_t>(track) * i.page / range));
  }
  if (thumb > track) return l;
  int positions = last_position(i) - i.min;
  int at = i.tracking ? i.track : i.pos;
  int offset = positions > 0 ? static_cast<int>(static_cast<int64_t>(track - thumb) * (at - i.min) / positions) : 0;
  l.thumb = span(arrow + offset, arrow + offset + thumb);
  l.has_thumb = true;
  return l;
}

Part part_at(const Layout &l, POINT p, bool vert) {
  if (PtInRect(&l.up, p)) return kArrowUp;
  if (PtInRect(&l.down, p)) return kArrowDown;
  if (l.has_thumb && PtInRect(&l.thumb, p)) return kThumb;
  if (!PtInRect(&l.trough, p)) return kNone;
  if (!l.has_thumb) return kNone;
  return (vert ? p.y < l.thumb.top : p.x < l.thumb.left) ? kPageUp : kPageDown;
}

void send_scroll(HWND hwnd, int bar, WORD code, int pos) {
  bool vert = vertical(hwnd, bar);
  UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
  WPARAM wp = MAKELONG(code, static_cast<WORD>(pos));
  if (bar == SB_CTL) {
    HWND parent = notify_target(hwnd);
    if (parent != nullptr) SendMessageA(parent, msg, wp, reinterpret_cast<LPARAM>(hwnd));
  } else {
    SendMessageA(hwnd, msg, wp, 0);
  }
}

void repaint(HWND hwnd, int bar) {
  if (bar == SB_CTL)
    InvalidateRect(hwnd, nullptr, TRUE);
  else
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// ---- drawing ----

HBRUSH trough_brush() {
  // The classic trough: a checkerboard of the highlight and the face colour.
  static HBRUSH brush = [] {
    static const WORD bits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH b = CreatePatternBrush(bm);
    DeleteObject(bm);
    return b;
  }();
  return brush;
}

void draw_bar(HDC hdc, RECT r, bool vert, const Info &i, bool enabled, HBRUSH trough) {
  Layout l = layout(r, vert, i, enabled);
  bool inactive = !enabled || i.disabled == ESB_DISABLE_BOTH || !scrollable(i);
  UINT up = vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, down = vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
  UINT up_state = up | ((inactive || (i.disabled & ESB_DISABLE_LTUP)) ? DFCS_INACTIVE : 0) |
                  (i.pressed == kArrowUp ? DFCS_PUSHED | DFCS_FLAT : 0);
  UINT down_state = down | ((inactive || (i.disabled & ESB_DISABLE_RTDN)) ? DFCS_INACTIVE : 0) |
                    (i.pressed == kArrowDown ? DFCS_PUSHED | DFCS_FLAT : 0);
  RECT a = l.up, b = l.down;
  DrawFrameControl(hdc, &a, DFC_SCROLL, up_state);
  DrawFrameControl(hdc, &b, DFC_SCROLL, down_state);
  if (trough == nullptr) {
    SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    trough = trough_brush();
  }
  FillRect(hdc, &l.trough, trough);
  if (i.pressed == kPageUp || i.pressed == kPageDown) {
    RECT p = l.trough;
    if (vert)
      (i.pressed == kPageUp ? p.bottom : p.top) = i.pressed == kPageUp ? l.thumb.top : l.thumb.bottom;
    else
      (i.pressed == kPageUp ? p.right : p.left) = i.pressed == kPageUp ? l.thumb.left : l.thumb.right;
    FillRect(hdc, &p, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  if (l.has_thumb) {
    RECT t = l.thumb;
    FillRect(hdc, &t, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(hdc, &t, EDGE_RAISED, BF_RECT);
  }
}

// ---- tracking ----

constexpr UINT_PTR kRepeatTimer = 0xFFF0;

// Runs a press on a bar until the button is released.
void track(HWND hwnd, int bar, POINT press) {
  Info *i = info_of(hwnd, bar, true);
  if (i == nullptr) return;
  bool vert = vertical(hwnd, bar);
  Layout l = layout(bar_rect(hwnd, bar), vert, *i, IsWindowEnabled(hwnd) != FALSE);
  Part part = part_at(l, press, vert);
  if (part == kNone) return;
  if ((part == kArrowUp && (i->disabled & ESB_DISABLE_LTUP)) || (part == kArrowDown && (i->disabled & ESB_DISABLE_RTDN)))
    return;
  if (!l.has_thumb && part != kArrowUp && part != kArrowDown) return;
  if (!scrollable(*i) || i->disabled == ESB_DISABLE_BOTH) return;
  SetCapture(hwnd);
  i->pressed = part;
  int grip = vert ? press.y - l.thumb.top : press.x - l.thumb.left;  // where the thumb was taken
  if (part == kThumb) {
    i->tracking = true;
    i->track = i->pos;
  }
  repaint(hwnd, bar);
  WORD code = part == kArrowUp ? SB_LINEUP : part == kArrowDown ? SB_LINEDOWN : part == kPageUp ? SB_PAGEUP : SB_PAGEDOWN;
  POINT pointer = press;
  if (part != kThumb) {
    send_scroll(hwnd, bar, code, 0);
    SetTimer(hwnd, kRepeatTimer, GetDoubleClickTime() * 7 / 10, nullptr);
  }
  for (;;) {
    if (!IsWindow(hwnd) || GetCapture() != hwnd) break;
    MSG m;
    BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == kRepeatTimer) {
      i = info_of(hwnd, bar, false);
      if (i == nullptr) break;
      Layout now = layout(bar_rect(hwnd, bar), vert, *i, true);
      // A page keeps going only while the pointer is in the trough on the
      // same side of the thumb; an arrow while the pointer is on it.
      if (part_at(now, pointer, vert) == part) send_scroll(hwnd, bar, code, 0);
      SetTimer(hwnd, kRepeatTimer, 50, nullptr);
      continue;
    }
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
      pointer = m.pt;
      if (m.message == WM_LBUTTONUP) break;
      if (m.message == WM_MOUSEMOVE && part == kThumb) {
        i = info_of(hwnd, bar, false);
        if (i == nullptr) break;
        RECT r = bar_rect(hwnd, bar);
        int len = vert ? r.bottom - r.top : r.right - r.left;
        int arrow = std::min(GetSystemMetrics(vert ? SM_CYVSCROLL : SM_CXHSCROLL), len / 2);
        int thumb = vert ? l.thumb.bottom - l.thumb.top : l.thumb.right - l.thumb.left;
        int room = len - 2 * arrow - thumb;
        int at = (vert ? pointer.y - r.top : pointer.x - r.left) - arrow - grip;
        int positions = last_position(*i) - i->min;
        int pos = room > 0 ? i->min + static_cast<int>((static_cast<int64_t>(std::clamp(at, 0, room)) * positions + room / 2) / room) : i->min;
        if (pos != i->track) {
          i->track = pos;
          repaint(hwnd, bar);
          send_scroll(hwnd, bar, SB_THUMBTRACK, pos);
        }
      }
      continue;
    }
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  if (IsWindow(hwnd)) KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  i = info_of(hwnd, bar, false);
  if (i == nullptr) return;
  int final_pos = i->track;
  bool was_thumb = i->tracking;
  i->tracking = false;
  i->pressed = kNone;
  repaint(hwnd, bar);
  if (was_thumb) send_scroll(hwnd, bar, SB_THUMBPOSITION, final_pos);
  if (IsWindow(hwnd)) send_scroll(hwnd, bar, SB_ENDSCROLL, 0);
}

// ---- the shared calls ----

int set_info(HWND hwnd, int bar, const SCROLLINFO *si, BOOL redraw) {
  Info *i = info_of(hwnd, bar, true);
  if (i == nullptr) return 0;
  if (si->fMask & SIF_RANGE) {
    i->min = si->nMin;
    i->max = si->nMax;
  }
  if (si->fMask & SIF_PAGE) {
    int64_t range = static_cast<int64_t>(i->max) - i->min + 1;
    i->page = static_cast<UINT>(std::min<int64_t>(si->nPage, std::max<int64_t>(range, 0)));
  }
  if (si->fMask & SIF_POS) i->pos = si->nPos;
  i->pos = std::clamp(i->pos, i->min, last_position(*i));
  if (bar != SB_CTL && (si->fMask & (SIF_RANGE | SIF_PAGE))) {
    // A window's bar is shown while there is something to scroll; with
    // SIF_DISABLENOSCROLL it stays and is disabled instead.
    if (scrollable(*i)) {
      ShowScrollBar(hwnd, bar, TRUE);
      if (i->disabled == ESB_DISABLE_BOTH) i->disabled = 0;
    } else if (si->fMask & SIF_DISABLENOSCROLL) {
      i->disabled = ESB_DISABLE_BOTH;
      ShowScrollBar(hwnd, bar, TRUE);
    } else {
      ShowScrollBar(hwnd, bar, FALSE);
    }
    i = info_of(hwnd, bar, false);
    if (i == nullptr) return 0;
  }
  if (redraw) repaint(hwnd, bar);
  return i->pos;
}

BOOL get_info(HWND hwnd, int bar, SCROLLINFO *si) {
  Info *i = info_of(hwnd, bar, bar != SB_CTL && (GetWindowLongA(hwnd, GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)));
  if (i == nullptr) return FALSE;
  if (si->fMask & SIF_RANGE) {
    si->nMin = i->min;
    si->nMax = i->max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = i->page;
  if (si->fMask & SIF_POS) si->nPos = i->pos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = i->tracking ? i->track : i->pos;
  return TRUE;
}

bool valid(const SCROLLINFO *si) {
  return si != nullptr && (si->cbSize == sizeof(SCROLLINFO) || si->cbSize == sizeof(SCROLLINFO) - sizeof(int)) &&
         !(si->fMask & ~static_cast<UINT>(SIF_ALL | SIF_DISABLENOSCROLL));
}

}  // namespace

// ---- the window layer's side ----

void track_window_bar(HWND hwnd, int bar, POINT screen) { track(hwnd, bar, screen); }

void window_bars_gone(HWND hwnd) { window_bars().erase(hwnd); }

LRESULT CALLBACK scrollbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Control *c = record<Control>(hwnd);
  if (c == nullptr && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NCCREATE:
      make_record<Control>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCDESTROY:
      drop_record<Control>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      Painter p(hwnd, wp);
      RECT r;
      GetClientRect(hwnd, &r);
      LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
      DcState keep(p.dc());
      if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
        FillRect(p.dc(), &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawFrameControl(p.dc(), &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        return 0;
      }
      HBRUSH brush = control_colors(hwnd, p.dc(), WM_CTLCOLORSCROLLBAR);
      // The default answer is the scroll bar colour; anything else is the
      // parent's own trough.
      HBRUSH trough = brush == GetSysColorBrush(COLOR_SCROLLBAR) ? nullptr : brush;
      if ((c = record<Control>(hwnd)) != nullptr)
        draw_bar(p.dc(), r, (style & SBS_VERT) != 0, c->info, IsWindowEnabled(hwnd) != FALSE, trough);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP) SetFocus(hwnd);
      POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      ClientToScreen(hwnd, &p);
      track(hwnd, SB_CTL, p);
      return 0;
    }
    case WM_KEYDOWN: {
      WORD code;
      switch (wp) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      send_scroll(hwnd, SB_CTL, code, 0);
      if (IsWindow(hwnd)) send_scroll(hwnd, SB_CTL, SB_ENDSCROLL, 0);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case SBM_SETPOS: {
      int old = c->info.pos;
      SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(wp), 0};
      set_info(hwnd, SB_CTL, &si, static_cast<BOOL>(lp));
      return old;
    }
    case SBM_GETPOS: return c->info.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = c->info.pos;
      SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wp), static_cast<int>(lp), 0, 0, 0};
      set_info(hwnd, SB_CTL, &si, msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      if (wp != 0) *reinterpret_cast<int *>(wp) = c->info.min;
      if (lp != 0) *reinterpret_cast<int *>(lp) = c->info.max;
      return 0;
    case SBM_ENABLE_ARROWS: {
      UINT old = c->info.disabled;
      c->info.disabled = static_cast<UINT>(wp) & ESB_DISABLE_BOTH;
      if (old != c->info.disabled) InvalidateRect(hwnd, nullptr, TRUE);
      return old != c->info.disabled;
    }
    case SBM_SETSCROLLINFO: {
      const auto *si = reinterpret_cast<const SCROLLINFO *>(lp);
      if (!valid(si)) return 0;
      return set_info(hwnd, SB_CTL, si, static_cast<BOOL>(wp));
    }
    case SBM_GETSCROLLINFO: {
      auto *si = reinterpret_cast<SCROLLINFO *>(lp);
      if (!valid(si)) return FALSE;
      return get_info(hwnd, SB_CTL, si);
    }
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace plat::ctl

namespace plat::user {

// The window's scroll bars and the size box between them, in window
// coordinates of the window DC.
void nc_scroll_bars_paint(Window *w, HDC hdc, const NcLayout &l) {
  for (int bar : {SB_HORZ, SB_VERT}) {
    const RECT &r = bar == SB_HORZ ? l.hscroll : l.vscroll;
    if (IsRectEmpty(&r)) continue;
    plat::ctl::Info *i = plat::ctl::info_of(w->handle, bar, true);
    if (i != nullptr) plat::ctl::draw_bar(hdc, r, bar == SB_VERT, *i, IsWindowEnabled(w->handle) != FALSE, nullptr);
  }
  if (!IsRectEmpty(&l.sizebox)) FillRect(hdc, &l.sizebox, GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace plat::user

using namespace plat::ctl;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!valid(info) || !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (bar == SB_CTL) return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  return set_info(hwnd, bar, info, redraw);
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!valid(info) || !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  return get_info(hwnd, bar, info);
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si) && bar != SB_HORZ && bar != SB_VERT) return 0;
  int old = si.nPos;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  if (static_cast<int64_t>(max) - min > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL && !is_scrollbar_control(hwnd)) return FALSE;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  BOOL ok = GetScrollInfo(hwnd, bar, &si);
  if (min != nullptr) *min = ok ? si.nMin : 0;
  if (max != nullptr) *max = ok ? si.nMax : 0;
  return ok;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  BOOL changed = FALSE;
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != SB_BOTH && static_cast<int>(bar) != b) continue;
    Info *i = info_of(hwnd, b, true);
    if (i == nullptr) return FALSE;
    UINT want = arrows & ESB_DISABLE_BOTH;
    if (i->disabled != want) {
      i->disabled = want;
      changed = TRUE;
    }
  }
  if (changed) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  return changed;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  LONG_PTR bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
  if (bits == 0) return FALSE;
  LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
  LONG_PTR want = show ? (style | bits) : (style & ~bits);
  if (want != style) {
    SetWindowLongA(hwnd, GWL_STYLE, want);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}
