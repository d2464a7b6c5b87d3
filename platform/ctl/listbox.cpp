// The LISTBOX class (and ComboLBox, the list a combo box opens): items
// with texts and item data, sorted or in insertion order, single, multiple
// and extended selection, a caret item and an anchor, selection with the
// mouse (press and drag) and the keyboard (arrows, pages, Home, End, a
// typed first letter), scrolling with the window's vertical bar, owner-drawn
// items (WM_MEASUREITEM, WM_DRAWITEM, WM_DELETEITEM, WM_COMPAREITEM) and the
// LB_ messages; an index outside the list answers LB_ERR. With LBS_NOTIFY
// the parent gets LBN_SELCHANGE, LBN_DBLCLK, LBN_SETFOCUS and LBN_KILLFOCUS.
// The list of a combo box reports to the combo box instead (the combo box
// is passed as the creation parameter).
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/ctl.h"

namespace plat::ctl {

namespace {

struct Item {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
  int height = 0;  // owner-drawn items of variable height
};

struct ListBox {
  std::vector<Item> items;
  int top = 0;
  int cur = -1;     // the selected item (single selection)
  int caret = -1;   // the item with the focus rectangle
  int anchor = -1;  // where an extended selection started
  int item_h = 16;
  int extent = 0;   // horizontal extent
  HFONT font = nullptr;
  bool focus = false;
  bool tracking = false;
  HWND combo = nullptr;  // the combo box a drop-down list belongs to
  bool vbar = false;     // made with WS_VSCROLL: the bar comes and goes with the need
};

LONG_PTR style_of(HWND hwnd) { return GetWindowLongA(hwnd, GWL_STYLE); }
bool owner_drawn(HWND hwnd) { return (style_of(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool has_strings(HWND hwnd) { return !owner_drawn(hwnd) || (style_of(hwnd) & LBS_HASSTRINGS); }
bool multi(HWND hwnd) { return (style_of(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool in_range(const ListBox &l, intptr_t i) { return i >= 0 && static_cast<size_t>(i) < l.items.size(); }

HWND report_to(HWND hwnd, const ListBox &l) { return l.combo != nullptr ? l.combo : notify_target(hwnd); }

void tell(HWND hwnd, const ListBox &l, WORD code) {
  if (l.combo == nullptr && !(style_of(hwnd) & LBS_NOTIFY)) return;
  HWND to = report_to(hwnd, l);
  if (to != nullptr) SendMessageA(to, WM_COMMAND, MAKELONG(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

int visible_rows(HWND hwnd, const ListBox &l) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max(1, static_cast<int>(rc.bottom / std::max(1, l.item_h)));
}

void update_bar(HWND hwnd, ListBox &l) {
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, static_cast<int>(l.items.size()) - 1,
                static_cast<UINT>(visible_rows(hwnd, l)), l.top, 0};
  if (style_of(hwnd) & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
  if (l.vbar) SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void set_top(HWND hwnd, ListBox &l, int top) {
  int max_top = std::max(0, static_cast<int>(l.items.size()) - visible_rows(hwnd, l));
  top = std::clamp(top, 0, max_top);
  if (top == l.top) return;
  l.top = top;
  update_bar(hwnd, l);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void show_item(HWND hwnd, ListBox &l, int i) {
  if (i < 0) return;
  if (i < l.top) set_top(hwnd, l, i);
  else if (i >= l.top + visible_rows(hwnd, l)) set_top(hwnd, l, i - visible_rows(hwnd, l) + 1);
}

RECT item_rect(HWND hwnd, const ListBox &l, int i) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int y = (i - l.top) * l.item_h;
  return RECT{0, y, rc.right, y + l.item_h};
}

void invalidate_item(HWND hwnd, const ListBox &l, int i) {
  if (i < 0) return;
  RECT r = item_rect(hwnd, l, i);
  InvalidateRect(hwnd, &r, TRUE);
}

int item_at(HWND hwnd, const ListBox &l, POINT pt, bool *outside) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  *outside = !PtInRect(&rc, pt);
  int i = l.top + (pt.y < 0 ? -1 : pt.y / std::max(1, l.item_h));
  if (i < 0 || static_cast<size_t>(i) >= l.items.size()) *outside = true;
  return std::clamp(i, 0, std::max(0, static_cast<int>(l.items.size()) - 1));
}

// Single selection: selects i (-1: none).
void select_one(HWND hwnd, ListBox &l, int i) {
  if (l.cur == i) return;
  invalidate_item(hwnd, l, l.cur);
  l.cur = i;
  l.caret = i;
  invalidate_item(hwnd, l, i);
}

void set_sel(HWND hwnd, ListBox &l, int i, bool on) {
  if (!in_range(l, i) || l.items[static_cast<size_t>(i)].selected == on) return;
  l.items[static_cast<size_t>(i)].selected = on;
  invalidate_item(hwnd, l, i);
}

void set_caret(HWND hwnd, ListBox &l, int i) {
  if (l.caret == i) return;
  invalidate_item(hwnd, l, l.caret);
  l.caret = i;
  invalidate_item(hwnd, l, i);
}

int compare(HWND hwnd, const ListBox &l, const Item &a, const Item &b, int index_b) {
  if (has_strings(hwnd)) return strcasecmp(a.text.c_str(), b.text.c_str());
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = ODT_LISTBOX;
  cis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  cis.hwndItem = hwnd;
  cis.itemID1 = static_cast<UINT>(-1);
  cis.itemData1 = a.data;
  cis.itemID2 = static_cast<UINT>(index_b);
  cis.itemData2 = b.data;
  HWND to = report_to(hwnd, l);
  return to != nullptr ? static_cast<int>(SendMessageA(to, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis))) : 0;
}

void measure(HWND hwnd, ListBox &l, int index, Item &it) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = l.combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX;
  mis.CtlID = static_cast<UINT>(GetDlgCtrlID(l.combo != nullptr ? l.combo : hwnd));
  mis.itemID = static_cast<UINT>(index);
  mis.itemHeight = static_cast<UINT>(l.item_h);
  mis.itemData = it.data;
  HWND to = l.combo != nullptr ? notify_target(l.combo) : notify_target(hwnd);
  if (to != nullptr) SendMessageA(to, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  it.height = static_cast<int>(mis.itemHeight);
}

LRESULT insert(HWND hwnd, ListBox &l, intptr_t index, const char *text, ULONG_PTR data, bool sorted) {
  if (index < -1 || (index >= 0 && static_cast<size_t>(index) > l.items.size())) return LB_ERR;
  Item it;
  if (has_strings(hwnd))
    it.text = text != nullptr ? text : "";
  else
    it.data = data;
  size_t at = index < 0 ? l.items.size() : static_cast<size_t>(index);
  if (sorted) {
    at = 0;
    while (at < l.items.size() && compare(hwnd, l, it, l.items[at], static_cast<int>(at)) >= 0) ++at;
  }
  if (style_of(hwnd) & LBS_OWNERDRAWVARIABLE) measure(hwnd, l, static_cast<int>(at), it);
  l.items.insert(l.items.begin() + static_cast<long>(at), std::move(it));
  int i = static_cast<int>(at);
  if (l.cur >= i) ++l.cur;
  if (l.caret >= i) ++l.caret;
  if (l.anchor >= i) ++l.anchor;
  update_bar(hwnd, l);
  InvalidateRect(hwnd, nullptr, TRUE);
  return i;
}

void tell_deleted(HWND hwnd, const ListBox &l, int index, const Item &it) {
  if (!owner_drawn(hwnd) && it.data == 0) return;
  DELETEITEMSTRUCT dis{};
  dis.CtlType = l.combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  dis.itemID = static_cast<UINT>(index);
  dis.hwndItem = hwnd;
  dis.itemData = it.data;
  HWND to = report_to(hwnd, l);
  if (to != nullptr) SendMessageA(to, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Finds from the item after start (-1: the first), wrapping round once;
// exact or by prefix, without regard to case.
LRESULT find(HWND hwnd, const ListBox &l, intptr_t start, const char *text, bool exact) {
  if (text == nullptr || l.items.empty()) return LB_ERR;
  size_t n = l.items.size();
  size_t from = (start < 0 || static_cast<size_t>(start) >= n) ? 0 : static_cast<size_t>(start) + 1;
  size_t len = std::strlen(text);
  for (size_t k = 0; k < n; ++k) {
    size_t i = (from + k) % n;
    const Item &it = l.items[i];
    bool match;
    if (!has_strings(hwnd))
      match = it.data == reinterpret_cast<ULONG_PTR>(text);
    else if (exact)
      match = strcasecmp(it.text.c_str(), text) == 0;
    else
      match = strncasecmp(it.text.c_str(), text, len) == 0;
    if (match) return static_cast<LRESULT>(i);
  }
  return LB_ERR;
}

// ---- input ----

// The selection follows a click or a key at item i.
void pick(HWND hwnd, ListBox &l, int i, bool shift, bool ctrl, bool toggle_multiple) {
  if (!in_range(l, i)) return;
  LONG_PTR style = style_of(hwnd);
  if (style & LBS_NOSEL) {
    set_caret(hwnd, l, i);
    return;
  }
  if (style & LBS_EXTENDEDSEL) {
    if (!shift || l.anchor < 0) l.anchor = i;
    if (shift) {
      if (!ctrl)
        for (size_t k = 0; k < l.items.size(); ++k) set_sel(hwnd, l, static_cast<int>(k), false);
      int a = std::min(l.anchor, i), b = std::max(l.anchor, i);
      for (int k = a; k <= b; ++k) set_sel(hwnd, l, k, true);
    } else if (ctrl) {
      set_sel(hwnd, l, i, !l.items[static_cast<size_t>(i)].selected);
    } else {
      for (size_t k = 0; k < l.items.size(); ++k) set_sel(hwnd, l, static_cast<int>(k), static_cast<int>(k) == i);
    }
    set_caret(hwnd, l, i);
  } else if (style & LBS_MULTIPLESEL) {
    if (toggle_multiple) set_sel(hwnd, l, i, !l.items[static_cast<size_t>(i)].selected);
    set_caret(hwnd, l, i);
  } else {
    select_one(hwnd, l, i);
  }
  show_item(hwnd, l, i);
}

void key_down(HWND hwnd, ListBox &l, WPARAM vk) {
  int count = static_cast<int>(l.items.size());
  if (count == 0) return;
  int at = l.caret < 0 ? 0 : l.caret;
  int page = visible_rows(hwnd, l);
  int to;
  switch (vk) {
    case VK_UP: to = at - 1; break;
    case VK_DOWN: to = l.caret < 0 ? 0 : at + 1; break;
    case VK_PRIOR: to = at - page + 1; break;
    case VK_NEXT: to = at + page - 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_SPACE:
      if (style_of(hwnd) & LBS_MULTIPLESEL) {
        pick(hwnd, l, at, false, false, true);
        tell(hwnd, l, LBN_SELCHANGE);
      }
      return;
    default: return;
  }
  to = std::clamp(to, 0, count - 1);
  int before = multi(hwnd) ? -2 : l.cur;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  pick(hwnd, l, to, shift, false, false);
  if (multi(hwnd) && (style_of(hwnd) & LBS_MULTIPLESEL)) return;  // the caret moves, the selection stays
  if (before != l.cur || multi(hwnd)) tell(hwnd, l, LBN_SELCHANGE);
}

// ---- painting ----

void paint(HWND hwnd, HDC hdc) {
  ListBox *l = record<ListBox>(hwnd);
  if (l == nullptr) return;
  DcState keep(hdc);
  HBRUSH brush = control_colors(hwnd, hdc, WM_CTLCOLORLISTBOX);
  if ((l = record<ListBox>(hwnd)) == nullptr) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  SelectObject(hdc, font_or_system(l->font));
  COLORREF text = IsWindowEnabled(hwnd) ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  COLORREF back = GetBkColor(hdc);
  int rows = visible_rows(hwnd, *l) + 1;
  HWND owner = report_to(hwnd, *l);
  for (int i = l->top; i < l->top + rows && static_cast<size_t>(i) < l->items.size(); ++i) {
    RECT r = item_rect(hwnd, *l, i);
    const Item &it = l->items[static_cast<size_t>(i)];
    bool sel = multi(hwnd) ? it.selected : i == l->cur;
    if (owner_drawn(hwnd)) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = l->combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX;
      dis.CtlID = static_cast<UINT>(GetDlgCtrlID(l->combo != nullptr ? l->combo : hwnd));
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (sel ? ODS_SELECTED : 0) | (l->focus && i == l->caret ? ODS_FOCUS : 0) |
                      (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
      dis.hwndItem = hwnd;
      dis.hDC = hdc;
      dis.rcItem = r;
      dis.itemData = it.data;
      FillRect(hdc, &r, brush);
      if (owner != nullptr) SendMessageA(l->combo != nullptr ? notify_target(l->combo) : owner, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      if ((l = record<ListBox>(hwnd)) == nullptr) return;
      continue;
    }
    FillRect(hdc, &r, sel ? GetSysColorBrush(COLOR_HIGHLIGHT) : brush);
    SetTextColor(hdc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    SetBkColor(hdc, sel ? GetSysColor(COLOR_HIGHLIGHT) : back);
    SetBkMode(hdc, TRANSPARENT);
    RECT t = r;
    t.left += 2;
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (style_of(hwnd) & LBS_USETABSTOPS) flags |= DT_EXPANDTABS;
    DrawTextA(hdc, it.text.c_str(), static_cast<int>(it.text.size()), &t, flags);
    if (l->focus && i == l->caret) DrawFocusRect(hdc, &r);
  }
  int used = (static_cast<int>(l->items.size()) - l->top) * l->item_h;
  if (used < rc.bottom) {
    RECT rest{0, std::max(0, used), rc.right, rc.bottom};
    FillRect(hdc, &rest, brush);
  }
}

}  // namespace

LRESULT CALLBACK listbox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  ListBox *l = record<ListBox>(hwnd);
  if (l == nullptr && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NCCREATE: {
      l = make_record<ListBox>(hwnd);
      l->vbar = (style_of(hwnd) & WS_VSCROLL) != 0;
      char cls[16];
      GetClassNameA(hwnd, cls, sizeof cls);
      auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lp);
      if (strcasecmp(cls, "ComboLBox") == 0 && cs != nullptr) l->combo = static_cast<HWND>(cs->lpCreateParams);
      return DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_NCDESTROY:
      drop_record<ListBox>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_CREATE: {
      l->item_h = line_height(l->font);
      if (style_of(hwnd) & LBS_OWNERDRAWFIXED) {
        Item probe;
        measure(hwnd, *l, 0, probe);
        if (probe.height > 0) l->item_h = probe.height;
      }
      // Without LBS_NOINTEGRALHEIGHT the list shows whole items only.
      RECT wr, cr;
      GetWindowRect(hwnd, &wr);
      GetClientRect(hwnd, &cr);
      if (!(style_of(hwnd) & LBS_NOINTEGRALHEIGHT) && l->combo == nullptr && cr.bottom % l->item_h != 0 &&
          cr.bottom > l->item_h)
        SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, (wr.bottom - wr.top) - cr.bottom % l->item_h,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      if ((l = record<ListBox>(hwnd)) != nullptr) update_bar(hwnd, *l);
      return 0;
    }
    case WM_SIZE: update_bar(hwnd, *l); return 0;
    case WM_SETFONT:
      l->font = reinterpret_cast<HFONT>(wp);
      if (!owner_drawn(hwnd)) l->item_h = line_height(l->font);
      update_bar(hwnd, *l);
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(l->font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return paint_message(hwnd, wp, paint);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      l->focus = true;
      if (l->caret < 0 && !l->items.empty()) l->caret = l->cur >= 0 ? l->cur : 0;
      invalidate_item(hwnd, *l, l->caret);
      tell(hwnd, *l, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      l->focus = false;
      invalidate_item(hwnd, *l, l->caret);
      tell(hwnd, *l, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (l->combo == nullptr && GetFocus() != hwnd) {
        SetFocus(hwnd);
        if ((l = record<ListBox>(hwnd)) == nullptr) return 0;
      }
      POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      bool outside = false;
      int i = item_at(hwnd, *l, pt, &outside);
      if (outside) return 0;
      int before = l->cur;
      pick(hwnd, *l, i, (wp & MK_SHIFT) != 0, (wp & MK_CONTROL) != 0, true);
      if (msg == WM_LBUTTONDBLCLK) {
        tell(hwnd, *l, LBN_DBLCLK);
        return 0;
      }
      l->tracking = !(style_of(hwnd) & LBS_MULTIPLESEL);
      if (l->tracking) SetCapture(hwnd);
      if ((l = record<ListBox>(hwnd)) != nullptr && (multi(hwnd) || before != l->cur)) tell(hwnd, *l, LBN_SELCHANGE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!l->tracking) return 0;
      POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      bool outside = false;
      int i = item_at(hwnd, *l, pt, &outside);
      int before = l->cur, caret = l->caret;
      pick(hwnd, *l, i, (style_of(hwnd) & LBS_EXTENDEDSEL) != 0, false, false);
      if (before != l->cur || (multi(hwnd) && caret != l->caret)) tell(hwnd, *l, LBN_SELCHANGE);
      return 0;
    }
    case WM_LBUTTONUP:
      if (l->tracking) {
        l->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != hwnd) l->tracking = false;
      return 0;
    case WM_KEYDOWN:
      if (style_of(hwnd) & LBS_WANTKEYBOARDINPUT) {
        HWND to = report_to(hwnd, *l);
        LRESULT r = to != nullptr ? SendMessageA(to, WM_VKEYTOITEM, MAKELONG(wp, l->caret), reinterpret_cast<LPARAM>(hwnd)) : -1;
        if (r == -2 || (l = record<ListBox>(hwnd)) == nullptr) return 0;
      }
      key_down(hwnd, *l, wp);
      return 0;
    case WM_CHAR: {
      if (!has_strings(hwnd) || wp < 0x20) return 0;
      char prefix[2] = {static_cast<char>(wp), 0};
      LRESULT i = find(hwnd, *l, l->caret, prefix, false);
      if (i != LB_ERR) {
        int before = l->cur;
        pick(hwnd, *l, static_cast<int>(i), false, false, false);
        if (multi(hwnd) || before != l->cur) tell(hwnd, *l, LBN_SELCHANGE);
      }
      return 0;
    }
    case WM_VSCROLL: {
      int page = visible_rows(hwnd, *l);
      switch (LOWORD(wp)) {
        case SB_LINEUP: set_top(hwnd, *l, l->top - 1); break;
        case SB_LINEDOWN: set_top(hwnd, *l, l->top + 1); break;
        case SB_PAGEUP: set_top(hwnd, *l, l->top - page); break;
        case SB_PAGEDOWN: set_top(hwnd, *l, l->top + page); break;
        case SB_TOP: set_top(hwnd, *l, 0); break;
        case SB_BOTTOM: set_top(hwnd, *l, static_cast<int>(l->items.size())); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: set_top(hwnd, *l, static_cast<SHORT>(HIWORD(wp))); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL: set_top(hwnd, *l, l->top - 3 * static_cast<SHORT>(HIWORD(wp)) / WHEEL_DELTA); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;

    case LB_ADDSTRING:
      return insert(hwnd, *l, -1, reinterpret_cast<const char *>(lp), static_cast<ULONG_PTR>(lp),
                    (style_of(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      return insert(hwnd, *l, static_cast<int32_t>(wp), reinterpret_cast<const char *>(lp), static_cast<ULONG_PTR>(lp),
                    false);
    case LB_DELETESTRING: {
      intptr_t i = static_cast<int32_t>(wp);
      if (!in_range(*l, i)) return LB_ERR;
      Item gone = l->items[static_cast<size_t>(i)];
      l->items.erase(l->items.begin() + i);
      auto shift = [&](int &v) {
        if (v == i) v = -1;
        else if (v > i) --v;
      };
      shift(l->cur);
      shift(l->caret);
      shift(l->anchor);
      set_top(hwnd, *l, l->top);
      update_bar(hwnd, *l);
      InvalidateRect(hwnd, nullptr, TRUE);
      tell_deleted(hwnd, *l, static_cast<int>(i), gone);
      if ((l = record<ListBox>(hwnd)) == nullptr) return LB_ERR;
      return static_cast<LRESULT>(l->items.size());
    }
    case LB_RESETCONTENT: {
      std::vector<Item> gone;
      gone.swap(l->items);
      l->cur = l->caret = l->anchor = -1;
      l->top = 0;
      update_bar(hwnd, *l);
      InvalidateRect(hwnd, nullptr, TRUE);
      for (size_t k = 0; k < gone.size(); ++k) {
        tell_deleted(hwnd, *l, static_cast<int>(k), gone[k]);
        if ((l = record<ListBox>(hwnd)) == nullptr) return 0;
      }
      return 0;
    }
    case LB_GETCOUNT: return static_cast<LRESULT>(l->items.size());
    case LB_GETTEXT: {
      intptr_t i = static_cast<int32_t>(wp);
      if (!in_range(*l, i) || lp == 0) return LB_ERR;
      const Item &it = l->items[static_cast<size_t>(i)];
      if (!has_strings(hwnd)) {
        std::memcpy(reinterpret_cast<void *>(lp), &it.data, sizeof it.data);
        return sizeof it.data;
      }
      std::memcpy(reinterpret_cast<char *>(lp), it.text.c_str(), it.text.size() + 1);
      return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN: {
      intptr_t i = static_cast<int32_t>(wp);
      if (!in_range(*l, i)) return LB_ERR;
      return has_strings(hwnd) ? static_cast<LRESULT>(l->items[static_cast<size_t>(i)].text.size()) : sizeof(ULONG_PTR);
    }
    case LB_GETITEMDATA: {
      intptr_t i = static_cast<int32_t>(wp);
      if (!in_range(*l, i)) return LB_ERR;
      return static_cast<LRESULT>(l->items[static_cast<size_t>(i)].data);
    }
    case LB_SETITEMDATA: {
      intptr_t i = static_cast<int32_t>(wp);
      if (!in_range(*l, i)) return LB_ERR;
      l->items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lp);
      return TRUE;
    }
    case LB_SETCURSEL: {
      if (multi(hwnd)) return LB_ERR;
      intptr_t i = static_cast<int32_t>(wp);
      if (!in_range(*l, i)) {
        select_one(hwnd, *l, -1);
        return LB_ERR;
      }
      select_one(hwnd, *l, static_cast<int>(i));
      show_item(hwnd, *l, static_cast<int>(i));
      return i;
    }
    case LB_GETCURSEL:
      if (multi(hwnd)) return l->caret >= 0 ? l->caret : LB_ERR;
      return l->cur >= 0 ? l->cur : LB_ERR;
    case LB_SETSEL: {
      if (!multi(hwnd)) return LB_ERR;
      intptr_t i = static_cast<int32_t>(lp);
      if (i == -1) {
        for (size_t k = 0; k < l->items.size(); ++k) set_sel(hwnd, *l, static_cast<int>(k), wp != 0);
        return 0;
      }
      if (!in_range(*l, i)) return LB_ERR;
      set_sel(hwnd, *l, static_cast<int>(i), wp != 0);
      return 0;
    }
    case LB_GETSEL: {
      intptr_t i = static_cast<int32_t>(wp);
      if (!in_range(*l, i)) return LB_ERR;
      return multi(hwnd) ? l->items[static_cast<size_t>(i)].selected : i == l->cur;
    }
    case LB_GETSELCOUNT: {
      if (!multi(hwnd)) return LB_ERR;
      return std::count_if(l->items.begin(), l->items.end(), [](const Item &it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!multi(hwnd) || lp == 0) return LB_ERR;
      auto *out = reinterpret_cast<int *>(lp);
      int n = 0;
      for (size_t k = 0; k < l->items.size() && n < static_cast<int>(wp); ++k)
        if (l->items[k].selected) out[n++] = static_cast<int>(k);
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!multi(hwnd)) return LB_ERR;
      int a = msg == LB_SELITEMRANGE ? LOWORD(lp) : static_cast<int>(wp);
      int b = msg == LB_SELITEMRANGE ? HIWORD(lp) : static_cast<int>(lp);
      bool on = msg == LB_SELITEMRANGE ? wp != 0 : a <= b;
      if (a > b) std::swap(a, b);
      for (int k = std::max(a, 0); k <= b && static_cast<size_t>(k) < l->items.size(); ++k) set_sel(hwnd, *l, k, on);
      return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return find(hwnd, *l, static_cast<int32_t>(wp), reinterpret_cast<const char *>(lp), msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      LRESULT i = find(hwnd, *l, static_cast<int32_t>(wp), reinterpret_cast<const char *>(lp), false);
      if (i == LB_ERR) return LB_ERR;
      if (multi(hwnd)) set_sel(hwnd, *l, static_cast<int>(i), true);
      else select_one(hwnd, *l, static_cast<int>(i));
      show_item(hwnd, *l, static_cast<int>(i));
      return i;
    }
    case LB_GETTOPINDEX: return l->top;
    case LB_SETTOPINDEX: {
      intptr_t i = static_cast<int32_t>(wp);
      if (!in_range(*l, i) && !(i == 0 && l->items.empty())) return LB_ERR;
      set_top(hwnd, *l, static_cast<int>(i));
      return 0;
    }
    case LB_GETITEMHEIGHT: {
      intptr_t i = static_cast<int32_t>(wp);
      if ((style_of(hwnd) & LBS_OWNERDRAWVARIABLE) && in_range(*l, i)) return l->items[static_cast<size_t>(i)].height;
      return l->item_h;
    }
    case LB_SETITEMHEIGHT: {
      int h = LOWORD(lp);
      if (h <= 0 || h > 255) return LB_ERR;
      intptr_t i = static_cast<int32_t>(wp);
      if (style_of(hwnd) & LBS_OWNERDRAWVARIABLE) {
        if (!in_range(*l, i)) return LB_ERR;
        l->items[static_cast<size_t>(i)].height = h;
      } else {
        l->item_h = h;
      }
      update_bar(hwnd, *l);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LB_GETITEMRECT: {
      intptr_t i = static_cast<int32_t>(wp);
      if ((!in_range(*l, i) && i != 0) || lp == 0) return LB_ERR;
      *reinterpret_cast<RECT *>(lp) = item_rect(hwnd, *l, static_cast<int>(i));
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      bool outside = false;
      int i = item_at(hwnd, *l, pt, &outside);
      return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
    }
    case LB_SETCARETINDEX: {
      intptr_t i = static_cast<int32_t>(wp);
      if (!in_range(*l, i)) return LB_ERR;
      set_caret(hwnd, *l, static_cast<int>(i));
      show_item(hwnd, *l, static_cast<int>(i));
      return 0;
    }
    case LB_GETCARETINDEX: return l->caret >= 0 ? l->caret : 0;
    case LB_SETANCHORINDEX: {
      intptr_t i = static_cast<int32_t>(wp);
      if (!in_range(*l, i)) return LB_ERR;
      l->anchor = static_cast<int>(i);
      return 0;
    }
    case LB_GETANCHORINDEX: return l->anchor >= 0 ? l->anchor : 0;
    case LB_GETHORIZONTALEXTENT: return l->extent;
    case LB_SETHORIZONTALEXTENT: l->extent = static_cast<int>(wp); return 0;
    case LB_SETCOLUMNWIDTH:
    case LB_SETTABSTOPS: InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case LB_INITSTORAGE:
      l->items.reserve(l->items.size() + std::min<size_t>(wp, 1 << 20));
      return static_cast<LRESULT>(l->items.capacity());
    case LB_SETCOUNT:
    case LB_DIR:
    case LB_ADDFILE: return LB_ERR;
    case LB_SETLOCALE:
    case LB_GETLOCALE: return 0x0409;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace plat::ctl
