// The default window procedure: what a window does with a message its own
// procedure passes on. Creation text, the non-client size, hit-testing and
// painting, closing (WM_SYSCOMMAND SC_CLOSE -> WM_CLOSE -> DestroyWindow),
// background erasing with the class brush, window text, WM_MOVE and WM_SIZE
// from WM_WINDOWPOSCHANGED, the size limits of WM_GETMINMAXINFO, focus on
// activation, the cursor of WM_SETCURSOR, the caption drags, and the
// characters of WM_IME_CHAR.
#include <algorithm>
#include <cstring>

#include "platform/user/user.h"

namespace plat::user {

namespace {

bool has_size_cursor(LRESULT hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

}  // namespace

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

namespace {

LRESULT set_cursor(Window *w, WPARAM wp, LPARAM lp) {
  LRESULT hit = static_cast<SHORT>(LOWORD(lp));
  // A child asks its parent first; a parent that sets the cursor decides.
  if ((w->style & WS_CHILD) && w->parent != nullptr && w->parent != desktop()) {
    if (send(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
    if (w->destroyed) return TRUE;
  }
  if (hit == HTERROR) {
    UINT msg = HIWORD(lp);
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) MessageBeep(0);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    if (w->cls->cursor != nullptr) {
      SetCursor(w->cls->cursor);
      return TRUE;
    }
    return FALSE;
  }
  LPCSTR id = IDC_ARROW;
  if (has_size_cursor(hit)) {
    switch (hit) {
      case HTLEFT:
      case HTRIGHT: id = IDC_SIZEWE; break;
      case HTTOP:
      case HTBOTTOM: id = IDC_SIZENS; break;
      case HTTOPLEFT:
      case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
      default: id = IDC_SIZENESW; break;
    }
  }
  SetCursor(LoadCursorA(nullptr, id));
  return TRUE;
}

LRESULT erase_background(Window *w, HDC hdc) {
  HBRUSH brush = w->cls->background;
  if (brush == nullptr || hdc == nullptr) return 0;
  RECT r{0, 0, w->client_rect.right - w->client_rect.left, w->client_rect.bottom - w->client_rect.top};
  FillRect(hdc, &r, brush);
  return 1;
}

LRESULT window_pos_changed(Window *w, const WINDOWPOS *pos) {
  if (pos == nullptr) return 0;
  WindowPin pin(w);
  if (!(pos->flags & SWP_NOCLIENTMOVE))
    send(w, WM_MOVE, 0, MAKELONG(static_cast<WORD>(w->client_rect.left), static_cast<WORD>(w->client_rect.top)));
  if (!pin.alive()) return 0;
  if (!(pos->flags & SWP_NOCLIENTSIZE)) {
    WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    send(w, WM_SIZE, kind,
         MAKELONG(w->client_rect.right - w->client_rect.left, w->client_rect.bottom - w->client_rect.top));
  }
  return 0;
}

LRESULT window_pos_changing(Window *w, WINDOWPOS *pos) {
  if (pos == nullptr) return 0;
  // Windows that the user can size keep to their size limits.
  bool limits = (w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD));
  if (limits && !(pos->flags & SWP_NOSIZE) && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    MINMAXINFO mmi{};
    get_min_max(w, &mmi);
    pos->cx = std::clamp(pos->cx, static_cast<int>(mmi.ptMinTrackSize.x), static_cast<int>(std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x)));
    pos->cy = std::clamp(pos->cy, static_cast<int>(mmi.ptMinTrackSize.y), static_cast<int>(std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y)));
  }
  return 0;
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lp);
      if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      // The screen window exists before the window's text does: give it the
      // title now, so other X clients see it by name.
      if (w->screen != nullptr) screen().set_title(w);
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      RECT *r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS *>(lp)->rgrc[0] : reinterpret_cast<RECT *>(lp);
      if (r != nullptr) nc_calc_rect(w, w->style, w->ex_style, r);
      return 0;
    }
    case WM_NCHITTEST:
      return nc_hit_test(w, POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))});
    case WM_NCPAINT: nc_paint(w); return 0;
    case WM_NCACTIVATE:
      w->nc_active = wp != 0;
      if (is_visible(w)) nc_paint(w);
      return TRUE;
    case WM_NCLBUTTONDOWN: nc_button_down(w, wp, lp); return 0;
    case WM_NCLBUTTONDBLCLK: nc_button_dblclk(w, wp); return 0;
    case WM_SYSCOMMAND: sys_command(w, wp, lp); return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: return erase_background(w, reinterpret_cast<HDC>(wp));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(hwnd, &ps) != nullptr || IsWindow(hwnd)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      const char *text = reinterpret_cast<const char *>(lp);
      w->text = text != nullptr ? text : "";
      if (w->screen != nullptr) screen().set_title(w);
      if ((w->style & WS_CAPTION) == WS_CAPTION && is_visible(w)) nc_paint(w);
      return TRUE;
    }
    case WM_GETTEXT: {
      char *buffer = reinterpret_cast<char *>(lp);
      if (buffer == nullptr || wp == 0) return 0;
      size_t n = std::min(w->text.size(), static_cast<size_t>(wp - 1));
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_WINDOWPOSCHANGING: return window_pos_changing(w, reinterpret_cast<WINDOWPOS *>(lp));
    case WM_WINDOWPOSCHANGED: return window_pos_changed(w, reinterpret_cast<const WINDOWPOS *>(lp));
    case WM_GETMINMAXINFO: return 0;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) set_focus(w);
      return 0;
    case WM_MOUSEACTIVATE:
      if ((w->style & WS_CHILD) && w->parent != nullptr && w->parent != desktop()) {
        LRESULT r = send(w->parent, WM_MOUSEACTIVATE, wp, lp);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR: return set_cursor(w, wp, lp);
    case WM_CANCELMODE:
      if (capture_window() == hwnd) ReleaseCapture();
      return 0;
    case WM_SHOWWINDOW:
      // An owner shown or hidden by its minimising takes its owned windows.
      if (lp == 0 && !(w->style & WS_CHILD)) return 0;
      return 0;
    case WM_SYSKEYDOWN:
      if (wp == VK_F4 && (lp & (1L << 29))) {
        Window *top = top_level_of(w);
        PostMessageA(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SYSKEYUP: {
      // Alt pressed and released with nothing between (or F10) opens the
      // menu bar.
      Queue *q = current_queue().get();
      bool tap = wp == VK_MENU && q->alt_tap;
      q->alt_tap = false;
      if (tap || wp == VK_F10) send(top_level_of(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    }
    case WM_SYSCHAR:
      if (wp == VK_RETURN || wp == VK_ESCAPE || wp == VK_TAB) return 0;
      send(top_level_of(w), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp == ' ' ? ' ' : wp));
      return 0;
    case WM_IME_CHAR: {
      // A character from the input method becomes WM_CHAR of each of its
      // bytes, the lead byte of a double-byte character first.
      const auto lead = static_cast<BYTE>((wp >> 8) & 0xFF);
      if (lead != 0) PostMessageA(hwnd, WM_CHAR, lead, lp);
      PostMessageA(hwnd, WM_CHAR, wp & 0xFF, lp);
      return 0;
    }
    case WM_SETREDRAW:
      if (wp)
        w->style |= WS_VISIBLE;
      else
        w->style &= ~WS_VISIBLE;
      tree_changed(w);
      return 0;
    case WM_GETICON: return reinterpret_cast<LRESULT>(wp == 0 ? w->icon_small : w->icon_big);
    case WM_SETICON: {
      HICON &slot = wp == 0 ? w->icon_small : w->icon_big;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(w->cls->icon);
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
      if ((w->style & WS_CHILD) && w->parent != nullptr && w->parent != desktop())
        return send(w->parent, msg, wp, lp);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return ctl_color(reinterpret_cast<HDC>(wp), msg);
    default: return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (proc == nullptr) return 0;
  return proc(hwnd, msg, wp, lp);
}
