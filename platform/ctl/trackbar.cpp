// The trackbar ("msctls_trackbar32"): a thumb on a channel over a range of
// whole positions, with tick marks (automatic every TBM_SETTICFREQ
// positions, or set one by one), a line and a page size, and a selection
// range. The keys move it by a line (arrows), a page (Page Up and Down) or
// to an end (Home, End); a press on the channel pages towards the pointer
// and repeats while the button is held; the thumb is dragged. The trackbar
// moves first and then tells its parent with WM_HSCROLL (WM_VSCROLL when
// vertical): TB_LINEUP ... TB_BOTTOM, TB_THUMBTRACK while dragging,
// TB_THUMBPOSITION at the release, TB_ENDTRACK when a key or the button is
// released.
#include <algorithm>
#include <vector>

#include "platform/ctl/ctl.h"

namespace plat::ctl {

namespace {

constexpr UINT_PTR kRepeatTimer = 1;

struct Trackbar {
  int min = 0, max = 100, pos = 0;
  int line = 1, page = 20;
  int freq = 1;
  std::vector<int> tics;
  int sel_start = 0, sel_end = 0;
  int thumb_len = 21;
  bool focus = false;
  bool dragging = false;
  int paging = 0;  // -1 or 1 while the channel is held
  POINT pointer{0, 0};
};

bool vertical(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & TBS_VERT) != 0; }

constexpr int kThumbWidth = 11;

// The channel, along the trackbar's length, in client coordinates.
RECT channel(HWND hwnd, const Trackbar &t) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int margin = kThumbWidth / 2 + 8;
  if (vertical(hwnd)) {
    int x = std::min(static_cast<int>(rc.right) / 2, t.thumb_len / 2 + 4);
    return RECT{x - 2, rc.top + margin, x + 2, std::max(static_cast<int>(rc.top) + margin, static_cast<int>(rc.bottom) - margin)};
  }
  int y = std::min(static_cast<int>(rc.bottom) / 2, t.thumb_len / 2 + 4);
  return RECT{rc.left + margin, y - 2, std::max(static_cast<int>(rc.left) + margin, static_cast<int>(rc.right) - margin), y + 2};
}

int to_pixel(HWND hwnd, const Trackbar &t, int pos) {
  RECT c = channel(hwnd, t);
  int len = vertical(hwnd) ? c.bottom - c.top : c.right - c.left;
  int start = vertical(hwnd) ? c.top : c.left;
  if (t.max <= t.min) return start;
  return start + static_cast<int>(static_cast<int64_t>(len) * (pos - t.min) / (t.max - t.min));
}

int from_pixel(HWND hwnd, const Trackbar &t, int pixel) {
  RECT c = channel(hwnd, t);
  int len = vertical(hwnd) ? c.bottom - c.top : c.right - c.left;
  int start = vertical(hwnd) ? c.top : c.left;
  if (len <= 0 || t.max <= t.min) return t.min;
  int64_t v = t.min + (static_cast<int64_t>(pixel - start) * (t.max - t.min) + len / 2) / len;
  return static_cast<int>(std::clamp<int64_t>(v, t.min, t.max));
}

RECT thumb(HWND hwnd, const Trackbar &t) {
  int at = to_pixel(hwnd, t, t.pos);
  RECT c = channel(hwnd, t);
  if (vertical(hwnd)) {
    int x = (c.left + c.right) / 2;
    return RECT{x - t.thumb_len / 2, at - kThumbWidth / 2, x - t.thumb_len / 2 + t.thumb_len, at - kThumbWidth / 2 + kThumbWidth};
  }
  int y = (c.top + c.bottom) / 2;
  return RECT{at - kThumbWidth / 2, y - t.thumb_len / 2, at - kThumbWidth / 2 + kThumbWidth, y - t.thumb_len / 2 + t.thumb_len};
}

void tell(HWND hwnd, WORD code, int pos = 0) {
  HWND parent = notify_target(hwnd);
  if (parent == nullptr) return;
  SendMessageA(parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKELONG(code, static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(hwnd));
}

void set_pos(HWND hwnd, Trackbar &t, int pos, bool redraw) {
  pos = std::clamp(pos, t.min, std::max(t.min, t.max));
  if (pos == t.pos) return;
  t.pos = pos;
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

std::vector<int> tic_positions(HWND hwnd, const Trackbar &t) {
  std::vector<int> out;
  LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
  if (style & TBS_NOTICKS) return out;
  out.push_back(t.min);
  if (style & TBS_AUTOTICKS) {
    for (int p = t.min + t.freq; t.freq > 0 && p < t.max; p += t.freq) out.push_back(p);
  } else {
    for (int p : t.tics) out.push_back(p);
  }
  out.push_back(t.max);
  return out;
}

void paint(HWND hwnd, HDC hdc) {
  Trackbar *t = record<Trackbar>(hwnd);
  if (t == nullptr) return;
  DcState keep(hdc);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH brush = control_colors(hwnd, hdc, WM_CTLCOLORSTATIC);
  if ((t = record<Trackbar>(hwnd)) == nullptr) return;
  FillRect(hdc, &rc, brush);
  RECT c = channel(hwnd, *t);
  RECT well = c;
  FillRect(hdc, &well, GetSysColorBrush(COLOR_WINDOW));
  DrawEdge(hdc, &well, EDGE_SUNKEN, BF_RECT);
  // Ticks on the far side of the thumb.
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(hdc, pen);
  RECT th = thumb(hwnd, *t);
  for (int p : tic_positions(hwnd, *t)) {
    int at = to_pixel(hwnd, *t, p);
    if (vertical(hwnd)) {
      MoveToEx(hdc, th.right + 2, at, nullptr);
      LineTo(hdc, th.right + 5, at);
    } else {
      MoveToEx(hdc, at, th.bottom + 2, nullptr);
      LineTo(hdc, at, th.bottom + 5);
    }
  }
  SelectObject(hdc, old);
  DeleteObject(pen);
  if (!(GetWindowLongA(hwnd, GWL_STYLE) & TBS_NOTHUMB)) {
    FillRect(hdc, &th, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_BTNFACE : COLOR_BTNSHADOW));
    DrawEdge(hdc, &th, EDGE_RAISED, BF_RECT);
  }
  if (t->focus) DrawFocusRect(hdc, &rc);
}

void page_step(HWND hwnd, Trackbar &t) {
  RECT th = thumb(hwnd, t);
  int along = vertical(hwnd) ? t.pointer.y : t.pointer.x;
  int lo = vertical(hwnd) ? th.top : th.left, hi = vertical(hwnd) ? th.bottom : th.right;
  // Pages only towards the pointer, and stops when the thumb reaches it.
  if ((t.paging < 0 && along >= lo) || (t.paging > 0 && along < hi)) return;
  set_pos(hwnd, t, t.pos + t.paging * t.page, true);
  tell(hwnd, t.paging < 0 ? TB_PAGEUP : TB_PAGEDOWN);
}

}  // namespace

LRESULT CALLBACK trackbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Trackbar *t = record<Trackbar>(hwnd);
  if (t == nullptr && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NCCREATE:
      make_record<Trackbar>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCDESTROY:
      drop_record<Trackbar>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return paint_message(hwnd, wp, paint);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t->focus = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_KEYDOWN: {
      WORD code;
      int to = t->pos;
      switch (wp) {
        case VK_LEFT:
        case VK_UP: code = TB_LINEUP; to -= t->line; break;
        case VK_RIGHT:
        case VK_DOWN: code = TB_LINEDOWN; to += t->line; break;
        case VK_PRIOR: code = TB_PAGEUP; to -= t->page; break;
        case VK_NEXT: code = TB_PAGEDOWN; to += t->page; break;
        case VK_HOME: code = TB_TOP; to = t->min; break;
        case VK_END: code = TB_BOTTOM; to = t->max; break;
        default: return 0;
      }
      set_pos(hwnd, *t, to, true);
      tell(hwnd, code);
      return 0;
    }
    case WM_KEYUP:
      if (wp == VK_LEFT || wp == VK_UP || wp == VK_RIGHT || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT ||
          wp == VK_HOME || wp == VK_END)
        tell(hwnd, TB_ENDTRACK);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      if ((t = record<Trackbar>(hwnd)) == nullptr) return 0;
      t->pointer = POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      RECT th = thumb(hwnd, *t);
      SetCapture(hwnd);
      if (PtInRect(&th, t->pointer)) {
        t->dragging = true;
        return 0;
      }
      int along = vertical(hwnd) ? t->pointer.y : t->pointer.x;
      t->paging = along < (vertical(hwnd) ? th.top : th.left) ? -1 : 1;
      page_step(hwnd, *t);
      SetTimer(hwnd, kRepeatTimer, GetDoubleClickTime() * 7 / 10, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wp == kRepeatTimer && t->paging != 0) {
        page_step(hwnd, *t);
        SetTimer(hwnd, kRepeatTimer, 100, nullptr);
      }
      return 0;
    case WM_MOUSEMOVE:
      t->pointer = POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      if (t->dragging) {
        int at = from_pixel(hwnd, *t, vertical(hwnd) ? t->pointer.y : t->pointer.x);
        if (at != t->pos) {
          set_pos(hwnd, *t, at, true);
          tell(hwnd, TB_THUMBTRACK, t->pos);
        }
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      if (!t->dragging && t->paging == 0) return 0;
      bool dragged = t->dragging;
      t->dragging = false;
      t->paging = 0;
      KillTimer(hwnd, kRepeatTimer);
      if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
      if ((t = record<Trackbar>(hwnd)) == nullptr) return 0;
      if (dragged) tell(hwnd, TB_THUMBPOSITION, t->pos);
      if (IsWindow(hwnd)) tell(hwnd, TB_ENDTRACK);
      return 0;
    }
    case TBM_GETPOS: return t->pos;
    case TBM_SETPOS: set_pos(hwnd, *t, static_cast<int>(lp), wp != 0); return 0;
    case TBM_GETRANGEMIN: return t->min;
    case TBM_GETRANGEMAX: return t->max;
    case TBM_SETRANGE:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      if (msg == TBM_SETRANGE) {
        t->min = static_cast<SHORT>(LOWORD(lp));
        t->max = static_cast<SHORT>(HIWORD(lp));
      } else if (msg == TBM_SETRANGEMIN) {
        t->min = static_cast<int>(lp);
      } else {
        t->max = static_cast<int>(lp);
      }
      t->page = std::max(1, (t->max - t->min) / 5);
      t->pos = std::clamp(t->pos, t->min, std::max(t->min, t->max));
      if (wp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETTICFREQ:
      t->freq = std::max(1, static_cast<int>(wp));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETTIC: {
      int p = static_cast<int>(lp);
      if (p < t->min || p > t->max) return FALSE;
      t->tics.push_back(p);
      std::sort(t->tics.begin(), t->tics.end());
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TBM_GETTIC: {
      // The ticks between the ends, those set one by one or the automatic ones.
      std::vector<int> all = tic_positions(hwnd, *t);
      if (all.size() < 2) return -1;
      size_t i = wp;
      if (i + 2 >= all.size()) return -1;
      return all[i + 1];
    }
    case TBM_GETNUMTICS: {
      if (GetWindowLongA(hwnd, GWL_STYLE) & TBS_NOTICKS) return 0;
      return static_cast<LRESULT>(tic_positions(hwnd, *t).size());
    }
    case TBM_GETTICPOS: {
      std::vector<int> all = tic_positions(hwnd, *t);
      size_t i = wp;
      if (i + 2 >= all.size()) return -1;
      return to_pixel(hwnd, *t, all[i + 1]);
    }
    case TBM_CLEARTICS:
      t->tics.clear();
      if (wp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETPAGESIZE: {
      int old = t->page;
      t->page = static_cast<int>(lp);
      return old;
    }
    case TBM_GETPAGESIZE: return t->page;
    case TBM_SETLINESIZE: {
      int old = t->line;
      t->line = static_cast<int>(lp);
      return old;
    }
    case TBM_GETLINESIZE: return t->line;
    case TBM_SETSEL:
      t->sel_start = static_cast<SHORT>(LOWORD(lp));
      t->sel_end = static_cast<SHORT>(HIWORD(lp));
      if (wp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETSELSTART: t->sel_start = static_cast<int>(lp); return 0;
    case TBM_SETSELEND: t->sel_end = static_cast<int>(lp); return 0;
    case TBM_GETSELSTART: return t->sel_start;
    case TBM_GETSELEND: return t->sel_end;
    case TBM_CLEARSEL:
      t->sel_start = t->sel_end = 0;
      if (wp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_GETTHUMBRECT:
      if (lp != 0) *reinterpret_cast<RECT *>(lp) = thumb(hwnd, *t);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lp != 0) *reinterpret_cast<RECT *>(lp) = channel(hwnd, *t);
      return 0;
    case TBM_SETTHUMBLENGTH:
      t->thumb_len = std::max(4, static_cast<int>(wp));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_GETTHUMBLENGTH: return t->thumb_len;
    case TBM_GETPTICS: return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace plat::ctl
