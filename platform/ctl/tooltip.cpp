// Tool tips ("tooltips_class32"): a small topmost pop-up that shows a
// tool's text in the info colours and the tip font (WM_GETFONT gives it, so
// callers can copy it). Tools are kept with their texts (TTM_ADDTOOLA,
// TTM_DELTOOLA, TTM_UPDATETIPTEXTA, TTM_GETTEXTA, TTM_GETTOOLCOUNT); a tip is
// shown for a tool with TTM_TRACKACTIVATE at the TTM_TRACKPOSITION point and
// hidden with TTM_POP. Tips that come up by themselves when the pointer
// rests on a tool are not served: the callers of this layer show their own.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/ctl.h"

namespace plat::ctl {

namespace {

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{0, 0, 0, 0};
  std::string text;
  LPARAM param = 0;
};

struct Tip {
  std::vector<Tool> tools;
  HFONT font = nullptr;
  bool active = true;
  COLORREF back = 0, fore = 0;
  bool custom_colors = false;
  int max_width = -1;
  POINT track{0, 0};
  int shown = -1;  // the tool whose tip is up
};

bool info_ok(const TOOLINFOA *ti) {
  return ti != nullptr && (ti->cbSize == sizeof(TOOLINFOA) || ti->cbSize == TTTOOLINFOA_V1_SIZE);
}

int find(const Tip &t, const TOOLINFOA *ti) {
  for (size_t i = 0; i < t.tools.size(); ++i)
    if (t.tools[i].hwnd == ti->hwnd && t.tools[i].id == ti->uId) return static_cast<int>(i);
  return -1;
}

std::string text_of(const TOOLINFOA *ti) {
  if (ti->lpszText == nullptr || ti->lpszText == LPSTR_TEXTCALLBACKA || IS_INTRESOURCE(ti->lpszText)) return "";
  return ti->lpszText;
}

HFONT tip_font(const Tip &t) { return t.font != nullptr ? t.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void show(HWND hwnd, Tip &t, int index) {
  t.shown = index;
  if (index < 0 || !t.active) {
    ShowWindow(hwnd, SW_HIDE);
    return;
  }
  const std::string &text = t.tools[static_cast<size_t>(index)].text;
  SetWindowTextA(hwnd, text.c_str());
  HDC hdc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(hdc, tip_font(t));
  RECT r{0, 0, t.max_width > 0 ? t.max_width : 0, 0};
  UINT flags = DT_CALCRECT | (t.max_width > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  if (GetWindowLongA(hwnd, GWL_STYLE) & TTS_NOPREFIX) flags |= DT_NOPREFIX;
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, flags);
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  SetWindowPos(hwnd, HWND_TOPMOST, t.track.x, t.track.y, r.right - r.left + 8, r.bottom - r.top + 6,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

LRESULT CALLBACK tooltip_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Tip *t = record<Tip>(hwnd);
  if (t == nullptr && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NCCREATE:
      make_record<Tip>(hwnd);
      // A tip is a bordered, topmost pop-up whatever it was made as.
      SetWindowLongA(hwnd, GWL_STYLE, (GetWindowLongA(hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_BORDER);
      SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCDESTROY:
      drop_record<Tip>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      Painter p(hwnd, wp);
      DcState keep(p.dc());
      RECT rc;
      GetClientRect(hwnd, &rc);
      HBRUSH back = CreateSolidBrush(t->custom_colors ? t->back : GetSysColor(COLOR_INFOBK));
      FillRect(p.dc(), &rc, back);
      DeleteObject(back);
      SelectObject(p.dc(), tip_font(*t));
      SetBkMode(p.dc(), TRANSPARENT);
      SetTextColor(p.dc(), t->custom_colors ? t->fore : GetSysColor(COLOR_INFOTEXT));
      char text[1024];
      int n = GetWindowTextA(hwnd, text, sizeof text);
      InflateRect(&rc, -4, -3);
      UINT flags = t->max_width > 0 ? DT_WORDBREAK : DT_SINGLELINE;
      if (GetWindowLongA(hwnd, GWL_STYLE) & TTS_NOPREFIX) flags |= DT_NOPREFIX;
      DrawTextA(p.dc(), text, n, &rc, flags);
      return 0;
    }
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(tip_font(*t));
    case TTM_ACTIVATE:
      t->active = wp != 0;
      if (!t->active) ShowWindow(hwnd, SW_HIDE);
      return 0;
    case TTM_ADDTOOLA: {
      const auto *ti = reinterpret_cast<const TOOLINFOA *>(lp);
      if (!info_ok(ti)) return FALSE;
      Tool tool;
      tool.flags = ti->uFlags;
      tool.hwnd = ti->hwnd;
      tool.id = ti->uId;
      tool.rect = ti->rect;
      tool.text = text_of(ti);
      if (ti->cbSize == sizeof(TOOLINFOA)) tool.param = ti->lParam;
      int at = find(*t, ti);
      if (at >= 0)
        t->tools[static_cast<size_t>(at)] = tool;
      else
        t->tools.push_back(tool);
      return TRUE;
    }
    case TTM_DELTOOLA: {
      const auto *ti = reinterpret_cast<const TOOLINFOA *>(lp);
      if (!info_ok(ti)) return 0;
      int at = find(*t, ti);
      if (at < 0) return 0;
      if (t->shown == at) show(hwnd, *t, -1);
      else if (t->shown > at) --t->shown;
      t->tools.erase(t->tools.begin() + at);
      return 0;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(t->tools.size());
    case TTM_UPDATETIPTEXTA: {
      const auto *ti = reinterpret_cast<const TOOLINFOA *>(lp);
      if (!info_ok(ti)) return 0;
      int at = find(*t, ti);
      if (at < 0) return 0;
      t->tools[static_cast<size_t>(at)].text = text_of(ti);
      if (t->shown == at) show(hwnd, *t, at);
      return 0;
    }
    case TTM_GETTEXTA: {
      auto *ti = reinterpret_cast<TOOLINFOA *>(lp);
      if (!info_ok(ti) || ti->lpszText == nullptr) return 0;
      int at = find(*t, ti);
      // The caller's buffer holds at least 80 characters by the rules of this call.
      std::string s = at >= 0 ? t->tools[static_cast<size_t>(at)].text.substr(0, 79) : std::string();
      std::memcpy(ti->lpszText, s.c_str(), s.size() + 1);
      return 0;
    }
    case TTM_TRACKPOSITION:
      t->track = POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      if (t->shown >= 0) show(hwnd, *t, t->shown);
      return 0;
    case TTM_TRACKACTIVATE: {
      const auto *ti = reinterpret_cast<const TOOLINFOA *>(lp);
      int at = info_ok(ti) ? find(*t, ti) : -1;
      show(hwnd, *t, wp != 0 ? at : -1);
      return 0;
    }
    case TTM_POP: show(hwnd, *t, -1); return 0;
    case TTM_SETTIPBKCOLOR:
      t->back = static_cast<COLORREF>(wp);
      if (!t->custom_colors) t->fore = GetSysColor(COLOR_INFOTEXT);
      t->custom_colors = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      t->fore = static_cast<COLORREF>(wp);
      if (!t->custom_colors) t->back = GetSysColor(COLOR_INFOBK);
      t->custom_colors = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TTM_GETTIPBKCOLOR: return t->custom_colors ? t->back : GetSysColor(COLOR_INFOBK);
    case TTM_GETTIPTEXTCOLOR: return t->custom_colors ? t->fore : GetSysColor(COLOR_INFOTEXT);
    case TTM_SETMAXTIPWIDTH: {
      int old = t->max_width;
      t->max_width = static_cast<int>(lp);
      return old;
    }
    case TTM_GETMAXTIPWIDTH: return t->max_width;
    case TTM_NEWTOOLRECTA:
    case TTM_SETTOOLINFOA: {
      const auto *ti = reinterpret_cast<const TOOLINFOA *>(lp);
      int at = info_ok(ti) ? find(*t, ti) : -1;
      if (at < 0) return 0;
      Tool &tool = t->tools[static_cast<size_t>(at)];
      tool.rect = ti->rect;
      if (msg == TTM_SETTOOLINFOA) {
        tool.flags = ti->uFlags;
        tool.text = text_of(ti);
        if (ti->cbSize == sizeof(TOOLINFOA)) tool.param = ti->lParam;
      }
      return 0;
    }
    case TTM_GETTOOLINFOA: {
      auto *ti = reinterpret_cast<TOOLINFOA *>(lp);
      int at = info_ok(ti) ? find(*t, ti) : -1;
      if (at < 0) return FALSE;
      const Tool &tool = t->tools[static_cast<size_t>(at)];
      ti->uFlags = tool.flags;
      ti->rect = tool.rect;
      if (ti->lpszText != nullptr && ti->lpszText != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(ti->lpszText)) {
        std::string s = tool.text.substr(0, 79);
        std::memcpy(ti->lpszText, s.c_str(), s.size() + 1);
      }
      if (ti->cbSize == sizeof(TOOLINFOA)) ti->lParam = tool.param;
      return TRUE;
    }
    case TTM_SETDELAYTIME:
    case TTM_UPDATE: return 0;  // no tips come up by themselves: no delays to keep
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace plat::ctl
