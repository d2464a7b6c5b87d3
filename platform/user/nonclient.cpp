// The non-client area: its layout by style (borders, caption with its system
// icon and minimise, maximise and close boxes, scroll bars), the client
// rectangle it leaves, hit-testing with the system's HT codes, the caption
// box presses and the moving and sizing loops of caption and border drags,
// and the system commands. The frame is drawn by ncpaint.cpp.
#include <algorithm>

#include "platform/user/menu.h"
#include "platform/user/user.h"

namespace plat::user {

namespace {

bool has_caption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// The client edge's width on each side (WS_EX_CLIENTEDGE, WS_EX_STATICEDGE).
int edge_width(DWORD ex_style) {
  int edge = 0;
  if (ex_style & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (ex_style & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  return edge;
}

NcLayout layout_of(const Window *w) {
  NcLayout l;
  int W = w->window_rect.right - w->window_rect.left;
  int H = w->window_rect.bottom - w->window_rect.top;
  l.window = RECT{0, 0, W, H};
  l.frame = frame_size(w->style, w->ex_style);
  l.client = w->client_rect;
  OffsetRect(&l.client, -w->window_rect.left, -w->window_rect.top);
  int below_caption = l.frame.cy;
  if (has_caption(w->style)) {
    bool tool = (w->ex_style & WS_EX_TOOLWINDOW) != 0;
    int ch = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION) - 1;
    below_caption += ch + 1;
    l.caption = RECT{l.frame.cx, l.frame.cy, W - l.frame.cx, l.frame.cy + ch};
    if (w->style & WS_MINIMIZE) l.caption = RECT{l.frame.cx, l.frame.cy, W - l.frame.cx, H - l.frame.cy};
    if (w->style & WS_SYSMENU) {
      int bw = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
      int bh = GetSystemMetrics(tool ? SM_CYSMSIZE : SM_CYSIZE) - 4;
      int top = l.caption.top + 2;
      l.close = RECT{l.caption.right - 2 - bw, top, l.caption.right - 2, top + bh};
      if (!tool && (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
        l.max = RECT{l.close.left - 2 - bw, top, l.close.left - 2, top + bh};
        l.min = RECT{l.max.left - bw, top, l.max.left, top + bh};
      }
      if (!tool) l.sysmenu = RECT{l.caption.left, l.caption.top, l.caption.left + ch, l.caption.bottom};
    }
  }
  if (!(w->style & WS_MINIMIZE)) {
    if (w->style & WS_VSCROLL)
      l.vscroll = RECT{l.client.right, l.client.top, l.client.right + GetSystemMetrics(SM_CXVSCROLL), l.client.bottom};
    if (w->style & WS_HSCROLL)
      l.hscroll = RECT{l.client.left, l.client.bottom, l.client.right, l.client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL))
      l.sizebox = RECT{l.vscroll.left, l.hscroll.top, l.vscroll.right, l.hscroll.bottom};
    // The client edge surrounds the client area and its scroll bars; the
    // menu bar fills what is left between the caption and the edge.
    int e = edge_width(w->ex_style);
    RECT inner = l.client;
    if (!IsRectEmpty(&l.vscroll)) inner.right = l.vscroll.right;
    if (!IsRectEmpty(&l.hscroll)) inner.bottom = l.hscroll.bottom;
    l.edge = RECT{inner.left - e, inner.top - e, inner.right + e, inner.bottom + e};
    if (l.edge.top > below_caption) l.menu = RECT{l.frame.cx, below_caption, W - l.frame.cx, l.edge.top};
  }
  return l;
}

int size_edge(int hit) { return hit - HTLEFT + WMSZ_LEFT; }

// Runs a mouse-tracking loop with the capture on w until the left button is
// released (true) or the gesture is cancelled with Escape or a lost capture
// (false). step is called with every pointer position in screen
// coordinates. Other messages keep being dispatched, so windows repaint.
template <typename Step>
bool track(Window *w, Step step) {
  HWND hwnd = w->handle;
  SetCapture(hwnd);
  bool done = false, ok = false;
  while (!done) {
    MSG m;
    BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (got < 0 || !IsWindow(hwnd)) break;
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.hwnd == hwnd) {
      POINT pt{static_cast<SHORT>(LOWORD(m.lParam)), static_cast<SHORT>(HIWORD(m.lParam))};
      ClientToScreen(hwnd, &pt);
      if (m.message == WM_MOUSEMOVE) step(pt);
      if (m.message == WM_LBUTTONUP) {
        step(pt);
        done = ok = true;
      }
    } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      done = true;
    } else if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
      // Keys are swallowed while a gesture runs.
    } else {
      DispatchMessageA(&m);
    }
    if (GetCapture() != hwnd) done = true;
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  return ok && IsWindow(hwnd);
}

void move_or_size_loop(Window *w, bool sizing, int edge, POINT start) {
  HWND hwnd = w->handle;
  WindowPin pin(w);
  RECT orig = w->window_rect;
  send(w, WM_ENTERSIZEMOVE, 0, 0);
  if (!pin.alive()) return;
  MINMAXINFO mmi{};
  if (sizing) get_min_max(w, &mmi);
  bool ok = track(w, [&](POINT pt) {
    if (!pin.alive()) return;
    int dx = pt.x - start.x, dy = pt.y - start.y;
    RECT r = orig;
    if (!sizing) {
      OffsetRect(&r, dx, dy);
      send(w, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    } else {
      bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
      bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
      bool topedge = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
      bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
      auto clampw = [&](int v) { return std::clamp(v, static_cast<int>(mmi.ptMinTrackSize.x), static_cast<int>(std::max(mmi.ptMaxTrackSize.x, mmi.ptMinTrackSize.x))); };
      auto clamph = [&](int v) { return std::clamp(v, static_cast<int>(mmi.ptMinTrackSize.y), static_cast<int>(std::max(mmi.ptMaxTrackSize.y, mmi.ptMinTrackSize.y))); };
      if (left) r.left = r.right - clampw(orig.right - orig.left - dx);
      if (right) r.right = r.left + clampw(orig.right - orig.left + dx);
      if (topedge) r.top = r.bottom - clamph(orig.bottom - orig.top - dy);
      if (bottom) r.bottom = r.top + clamph(orig.bottom - orig.top + dy);
      send(w, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&r));
    }
    if (!pin.alive()) return;
    set_window_pos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (sizing ? 0 : SWP_NOSIZE));
  });
  if (!pin.alive()) return;
  if (!ok)
    set_window_pos(w, nullptr, orig.left, orig.top, orig.right - orig.left, orig.bottom - orig.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  if (IsWindow(hwnd)) send(w, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

SIZE frame_size(DWORD style, DWORD ex_style) {
  int f = 0;
  if (style & WS_THICKFRAME)
    f = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
    f = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    f = GetSystemMetrics(SM_CXBORDER);
  return SIZE{f, f};
}

void adjust_rect(RECT *rect, DWORD style, bool menu, DWORD ex_style) {
  SIZE f = frame_size(style, ex_style);
  int edge = edge_width(ex_style);
  rect->left -= f.cx + edge;
  rect->right += f.cx + edge;
  rect->top -= f.cy + edge;
  rect->bottom += f.cy + edge;
  if (has_caption(style))
    rect->top -= GetSystemMetrics((ex_style & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
}

void nc_calc_rect(const Window *w, DWORD style, DWORD ex_style, RECT *rect) {
  if (style & WS_MINIMIZE) {
    rect->right = rect->left;
    rect->bottom = rect->top;
    return;
  }
  RECT insets{0, 0, 0, 0};
  adjust_rect(&insets, style, false, ex_style);
  SIZE f = frame_size(style, ex_style);
  rect->top += nc_menu_bar_height(w, style, rect->right - rect->left - 2 * f.cx);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right -= insets.right;
  rect->bottom -= insets.bottom;
  if (style & WS_VSCROLL) rect->right -= GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) rect->bottom -= GetSystemMetrics(SM_CYHSCROLL);
  rect->right = std::max(rect->right, rect->left);
  rect->bottom = std::max(rect->bottom, rect->top);
}

LRESULT nc_hit_test(Window *w, POINT screen_pt) {
  RECT wr = screen_rect_of(w, true);
  if (!PtInRect(&wr, screen_pt)) return HTNOWHERE;
  NcLayout l = layout_of(w);
  POINT p{screen_pt.x - wr.left, screen_pt.y - wr.top};
  int W = l.window.right, H = l.window.bottom;
  bool in_frame = p.x < l.frame.cx || p.x >= W - l.frame.cx || p.y < l.frame.cy || p.y >= H - l.frame.cy;
  // An iconic window is its caption: its boxes and icon answer as on the
  // caption of the window it stands for, and its frame is not sized.
  if (w->style & WS_MINIMIZE) {
    if (in_frame) return HTCAPTION;
    if (PtInRect(&l.close, p)) return HTCLOSE;
    if (PtInRect(&l.max, p)) return HTMAXBUTTON;
    if (PtInRect(&l.min, p)) return HTMINBUTTON;
    if (PtInRect(&l.sysmenu, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  if (in_frame) {
    if (!(w->style & WS_THICKFRAME)) return HTBORDER;
    // Corners reach along each edge as far as a caption box is wide.
    int grip = GetSystemMetrics(SM_CXSIZE);
    bool left = p.x < l.frame.cx, right = p.x >= W - l.frame.cx;
    bool top = p.y < l.frame.cy, bottom = p.y >= H - l.frame.cy;
    if (top || bottom) {
      if (p.x < grip) return top ? HTTOPLEFT : HTBOTTOMLEFT;
      if (p.x >= W - grip) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
      return top ? HTTOP : HTBOTTOM;
    }
    if (p.y < grip) return left ? HTTOPLEFT : HTTOPRIGHT;
    if (p.y >= H - grip) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
    return left ? HTLEFT : (right ? HTRIGHT : HTBORDER);
  }
  // The caption takes the line under it too.
  RECT band = l.caption;
  if (!IsRectEmpty(&band)) ++band.bottom;
  if (PtInRect(&band, p)) {
    if (PtInRect(&l.close, p)) return HTCLOSE;
    if (PtInRect(&l.max, p)) return HTMAXBUTTON;
    if (PtInRect(&l.min, p)) return HTMINBUTTON;
    if (PtInRect(&l.sysmenu, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  if (PtInRect(&l.client, p)) return HTCLIENT;
  if (PtInRect(&l.sizebox, p)) return HTSIZE;
  if (PtInRect(&l.vscroll, p)) return HTVSCROLL;
  if (PtInRect(&l.hscroll, p)) return HTHSCROLL;
  if (PtInRect(&l.menu, p)) return HTMENU;
  return HTBORDER;
}

NcLayout nc_layout(const Window *w) { return layout_of(w); }

void nc_button_down(Window *w, WPARAM hit, LPARAM lp) {
  POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
  WindowPin pin(w);
  switch (hit) {
    case HTCAPTION:
      send(w, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lp);
      return;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
      send(w, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(size_edge(static_cast<int>(hit))), lp);
      return;
    case HTMENU:
    case HTSYSMENU:
      send(w, WM_SYSCOMMAND, SC_MOUSEMENU + hit, lp);
      return;
    case HTHSCROLL:
    case HTVSCROLL:
      send(w, WM_SYSCOMMAND, (hit == HTHSCROLL ? SC_HSCROLL : SC_VSCROLL) + hit, lp);
      return;
    case HTCLOSE:
    case HTMINBUTTON:
    case HTMAXBUTTON: {
      // The box is pressed while the pointer stays on it; the command comes
      // when the button is released over it.
      if (hit == HTMINBUTTON && !(w->style & WS_MINIMIZEBOX)) return;
      if (hit == HTMAXBUTTON && !(w->style & WS_MAXIMIZEBOX)) return;
      bool inside = true;
      nc_paint_box(w, static_cast<int>(hit), true);
      bool ok = track(w, [&](POINT p) {
        if (!pin.alive()) return;
        bool now = nc_hit_test(w, p) == static_cast<LRESULT>(hit);
        if (now != inside) {
          inside = now;
          nc_paint_box(w, static_cast<int>(hit), inside);
        }
      });
      if (!pin.alive()) return;
      if (inside) nc_paint_box(w, static_cast<int>(hit), false);
      if (!ok || !inside) return;
      // The minimise box of an iconic window is its restore box.
      WPARAM cmd = hit == HTCLOSE       ? SC_CLOSE
                   : hit == HTMINBUTTON ? ((w->style & WS_MINIMIZE) ? SC_RESTORE : SC_MINIMIZE)
                   : (w->style & WS_MAXIMIZE) ? SC_RESTORE
                                              : SC_MAXIMIZE;
      send(w, WM_SYSCOMMAND, cmd, MAKELONG(pt.x, pt.y));
      return;
    }
    default: return;
  }
}

void nc_button_dblclk(Window *w, WPARAM hit) {
  // A double click on an iconic window's caption or icon opens it again.
  if ((w->style & WS_MINIMIZE) && (hit == HTCAPTION || hit == HTSYSMENU))
    send(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  else if (hit == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
    send(w, WM_SYSCOMMAND, (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, 0);
  else if (hit == HTSYSMENU)
    send(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  else if (hit == HTHSCROLL || hit == HTVSCROLL)
    nc_button_down(w, hit, MAKELONG(cursor_pos().x, cursor_pos().y));
}

void sys_command(Window *w, WPARAM wp, LPARAM lp) {
  switch (wp & 0xfff0) {
    case SC_CLOSE:
      if (!(w->cls->style & CS_NOCLOSE) && system_command_enabled(w, SC_CLOSE)) send(w, WM_CLOSE, 0, 0);
      return;
    case SC_MINIMIZE: show_window(w, SW_MINIMIZE); return;
    case SC_MAXIMIZE: show_window(w, SW_MAXIMIZE); return;
    case SC_RESTORE: show_window(w, SW_RESTORE); return;
    case SC_MOUSEMENU:
      if ((wp & 0x0f) == HTSYSMENU)
        menu_track_system_mouse(w);
      else
        menu_track_bar_mouse(w, POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))});
      return;
    case SC_KEYMENU: menu_track_bar_key(w, static_cast<UINT>(lp)); return;
    case SC_HSCROLL:
    case SC_VSCROLL:
      plat::ctl::track_window_bar(w->handle, (wp & 0xfff0) == SC_HSCROLL ? SB_HORZ : SB_VERT,
                                  POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))});
      return;
    case SC_MOVE:
    case SC_SIZE: {
      if (w->style & WS_MAXIMIZE) return;
      if ((wp & 0xfff0) == SC_SIZE && (!(w->style & WS_THICKFRAME) || (w->style & WS_MINIMIZE))) return;
      POINT start{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      if (lp == 0) start = cursor_pos();
      int edge = static_cast<int>(wp & 0x0f);
      if ((wp & 0xfff0) == SC_SIZE && (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT)) return;
      move_or_size_loop(w, (wp & 0xfff0) == SC_SIZE, edge, start);
      return;
    }
    default: return;
  }
}

}  // namespace plat::user
