// The COMBOBOX class: simple (an edit field above a list that is always
// shown), drop-down (an edit field and a list that opens below the control)
// and drop-down list (a selection field without edit and a list). The edit
// child (class "Edit") is the combo box's first child; the list is a
// ComboLBox, a child of a simple combo box and a pop-up window of the
// others, shown below the control while it is open. An open list holds the
// mouse capture: moving over it selects, a release on an item chooses it
// and closes the list, a press outside closes it without choosing. The
// parent gets CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK or CBN_SELENDCANCEL,
// CBN_CLOSEUP, CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_DBLCLK, CBN_SETFOCUS and
// CBN_KILLFOCUS; CB_ messages with a bad index answer CB_ERR.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ctl/ctl.h"

namespace plat::ctl {

namespace {

constexpr int kEditId = 1001;
constexpr int kListId = 1000;

struct Combo {
  UINT kind = CBS_DROPDOWN;
  HWND edit = nullptr;
  HWND list = nullptr;
  WNDPROC edit_proc = nullptr;  // the edit's own procedure under our subclass
  WNDPROC list_proc = nullptr;
  HFONT font = nullptr;
  int item_h = 16;
  int field_h = 18;  // the selection field (CB_GETITEMHEIGHT -1)
  int list_h = 100;
  int drop_w = 0;
  bool dropped = false;
  bool entered_list = false;  // the pointer was on the open list (a release there chooses)
  bool pressed_in_list = false;
  int sel_before = -1;
  bool focus = false;
  bool updating = false;  // the field is being set from the list
  bool ext_ui = false;
};

Combo *rec(HWND hwnd) { return record<Combo>(hwnd); }

int closed_height(const Combo &c) { return c.field_h + 6; }

int button_width() { return GetSystemMetrics(SM_CXVSCROLL); }

RECT button_rect(HWND hwnd, const Combo &c) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (c.kind == CBS_SIMPLE) return RECT{0, 0, 0, 0};
  return RECT{rc.right - 2 - button_width(), 2, rc.right - 2, closed_height(c) - 2};
}

int cur_sel(const Combo &c) { return static_cast<int>(SendMessageA(c.list, LB_GETCURSEL, 0, 0)); }

std::string item_text(const Combo &c, int i) {
  LRESULT n = SendMessageA(c.list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n == LB_ERR || n < 0) return "";
  std::string s(static_cast<size_t>(n) + 1, '\0');
  SendMessageA(c.list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(strnlen(s.c_str(), s.size()));
  return s;
}

// The field shows the selected item: the edit gets its text, selected.
void update_field(HWND hwnd, Combo &c) {
  int sel = cur_sel(c);
  if (c.edit != nullptr) {
    c.updating = true;
    SetWindowTextA(c.edit, sel >= 0 ? item_text(c, sel).c_str() : "");
    if ((c.edit != nullptr) && IsWindow(c.edit)) SendMessageA(c.edit, EM_SETSEL, 0, -1);
    if (Combo *again = rec(hwnd)) again->updating = false;
  } else {
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

void layout(HWND hwnd, Combo &c) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (c.kind == CBS_SIMPLE) {
    if (c.edit != nullptr) MoveWindow(c.edit, 3, 3, std::max(0, static_cast<int>(rc.right) - 6), c.field_h, TRUE);
    if (c.list != nullptr)
      MoveWindow(c.list, 0, closed_height(c), rc.right, std::max(0, static_cast<int>(rc.bottom) - closed_height(c)), TRUE);
    return;
  }
  if (c.edit != nullptr)
    MoveWindow(c.edit, 3, 3, std::max(0, static_cast<int>(rc.right) - 6 - button_width()), c.field_h, TRUE);
}

void close_list(HWND hwnd, bool ok);

void drop(HWND hwnd) {
  Combo *c = rec(hwnd);
  if (c == nullptr || c->kind == CBS_SIMPLE || c->dropped || !IsWindowEnabled(hwnd)) return;
  if (GetFocus() != hwnd && GetFocus() != c->edit) {
    SetFocus(c->edit != nullptr ? c->edit : hwnd);
    if ((c = rec(hwnd)) == nullptr) return;
  }
  notify(hwnd, CBN_DROPDOWN);
  if ((c = rec(hwnd)) == nullptr) return;
  c->dropped = true;
  c->entered_list = false;
  c->pressed_in_list = false;
  c->sel_before = cur_sel(*c);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int width = std::max(c->drop_w, static_cast<int>(wr.right - wr.left));
  SetWindowPos(c->list, HWND_TOPMOST, wr.left, wr.bottom, width, c->list_h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SendMessageA(c->list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, c->sel_before)), 0);
  SetCapture(c->list);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void close_list(HWND hwnd, bool ok) {
  Combo *c = rec(hwnd);
  if (c == nullptr || !c->dropped) return;
  c->dropped = false;
  ShowWindow(c->list, SW_HIDE);
  if (GetCapture() == c->list) ReleaseCapture();
  if ((c = rec(hwnd)) == nullptr) return;
  if (!ok && cur_sel(*c) != c->sel_before) {
    SendMessageA(c->list, LB_SETCURSEL, static_cast<WPARAM>(c->sel_before), 0);
    update_field(hwnd, *c);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  notify(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (IsWindow(hwnd)) notify(hwnd, CBN_CLOSEUP);
}

// Moves the selection by keys while the list is closed or open.
void step_selection(HWND hwnd, Combo &c, WPARAM vk) {
  int count = static_cast<int>(SendMessageA(c.list, LB_GETCOUNT, 0, 0));
  if (count <= 0) return;
  int sel = cur_sel(c);
  int page = std::max(1, c.list_h / std::max(1, c.item_h) - 1);
  int to = sel;
  switch (vk) {
    case VK_UP: to = sel < 0 ? 0 : sel - 1; break;
    case VK_DOWN: to = sel < 0 ? 0 : sel + 1; break;
    case VK_PRIOR: to = sel - page; break;
    case VK_NEXT: to = sel + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: return;
  }
  to = std::clamp(to, 0, count - 1);
  if (to == sel) return;
  SendMessageA(c.list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
  update_field(hwnd, c);
  notify(hwnd, CBN_SELCHANGE);
}

// Keys the combo box takes from itself or its edit; true when taken.
bool combo_key(HWND hwnd, UINT msg, WPARAM vk, LPARAM lp) {
  Combo *c = rec(hwnd);
  if (c == nullptr) return false;
  bool alt = msg == WM_SYSKEYDOWN && (lp & (1L << 29));
  if ((msg == WM_KEYDOWN && vk == VK_F4) || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (c->dropped) close_list(hwnd, true);
    else drop(hwnd);
    return true;
  }
  if (msg != WM_KEYDOWN) return false;
  if (c->dropped && (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB)) {
    close_list(hwnd, vk != VK_ESCAPE);
    return vk != VK_TAB;
  }
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
      ((vk == VK_HOME || vk == VK_END) && c->edit == nullptr)) {
    if (c->ext_ui && !c->dropped && vk == VK_DOWN) {
      drop(hwnd);
      return true;
    }
    step_selection(hwnd, *c, vk);
    return true;
  }
  return false;
}

LRESULT CALLBACK edit_subclass(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
  HWND combo = GetParent(edit);
  Combo *c = rec(combo);
  WNDPROC own = c != nullptr ? c->edit_proc : nullptr;
  if (own == nullptr) return DefWindowProcA(edit, msg, wp, lp);
  if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && combo_key(combo, msg, wp, lp)) return 0;
  if (msg == WM_CHAR && (wp == '\r' || wp == 27) && (c = rec(combo)) != nullptr) return 0;
  return CallWindowProcA(own, edit, msg, wp, lp);
}

// The open list's mouse: it holds the capture, so it sees every move and
// press, also outside itself.
LRESULT CALLBACK list_subclass(HWND list, UINT msg, WPARAM wp, LPARAM lp) {
  HWND combo = reinterpret_cast<HWND>(GetWindowLongPtrA(list, GWLP_USERDATA));
  Combo *c = rec(combo);
  WNDPROC own = c != nullptr ? c->list_proc : nullptr;
  if (own == nullptr) return DefWindowProcA(list, msg, wp, lp);
  if (!c->dropped) return CallWindowProcA(own, list, msg, wp, lp);
  RECT rc;
  GetClientRect(list, &rc);
  POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
  bool inside = PtInRect(&rc, pt) != FALSE;
  switch (msg) {
    case WM_MOUSEMOVE:
      if (inside) {
        c->entered_list = true;
        LRESULT hit = SendMessageA(list, LB_ITEMFROMPOINT, 0, lp);
        int i = LOWORD(hit);
        if (!HIWORD(hit) && i != cur_sel(*c)) {
          SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
          update_field(combo, *c);
          notify(combo, CBN_SELCHANGE);
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!inside) {
        close_list(combo, false);
        return 0;
      }
      c->pressed_in_list = true;
      return list_subclass(list, WM_MOUSEMOVE, wp, lp);
    case WM_LBUTTONUP: {
      if (!inside) return 0;
      if (!c->entered_list && !c->pressed_in_list) return 0;
      LRESULT hit = SendMessageA(list, LB_ITEMFROMPOINT, 0, lp);
      if (HIWORD(hit)) return 0;
      close_list(combo, true);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != list) close_list(combo, false);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!inside) close_list(combo, false);
      return 0;
    default: return CallWindowProcA(own, list, msg, wp, lp);
  }
}

void paint(HWND hwnd, HDC hdc) {
  Combo *c = rec(hwnd);
  if (c == nullptr) return;
  DcState keep(hdc);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH back = control_colors(hwnd, hdc, c->kind == CBS_DROPDOWNLIST ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  if ((c = rec(hwnd)) == nullptr) return;
  RECT field{0, 0, rc.right, closed_height(*c)};
  if (c->kind == CBS_SIMPLE) {
    FillRect(hdc, &field, GetSysColorBrush(COLOR_WINDOW));
  } else {
    FillRect(hdc, &field, c->kind == CBS_DROPDOWNLIST ? back : GetSysColorBrush(COLOR_WINDOW));
  }
  RECT edge = field;
  DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
  if (c->kind != CBS_SIMPLE) {
    RECT b = button_rect(hwnd, *c);
    DrawFrameControl(hdc, &b, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (c->dropped ? DFCS_PUSHED | DFCS_FLAT : 0) |
                         (IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE));
  }
  if (c->kind != CBS_DROPDOWNLIST) return;
  RECT sel{3, 3, rc.right - 3 - button_width(), 3 + c->field_h};
  int i = cur_sel(*c);
  bool highlight = c->focus && !c->dropped;
  LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
  if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemID = static_cast<UINT>(i);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = sel;
    dis.itemData = i >= 0 ? static_cast<ULONG_PTR>(SendMessageA(c->list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) : 0;
    if (HWND parent = notify_target(hwnd)) SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  FillRect(hdc, &sel, highlight ? GetSysColorBrush(COLOR_HIGHLIGHT) : back);
  if (i >= 0) {
    std::string t = item_text(*c, i);
    SelectObject(hdc, font_or_system(c->font));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, !IsWindowEnabled(hwnd) ? GetSysColor(COLOR_GRAYTEXT)
                      : highlight              ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                               : GetTextColor(hdc));
    RECT t_rect = sel;
    t_rect.left += 2;
    DrawTextA(hdc, t.c_str(), static_cast<int>(t.size()), &t_rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (highlight) DrawFocusRect(hdc, &sel);
}

void set_font(HWND hwnd, Combo &c, HFONT font) {
  c.font = font;
  c.item_h = line_height(font);
  c.field_h = c.item_h + 2;
  if (c.edit != nullptr) SendMessageA(c.edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (c.list != nullptr) SendMessageA(c.list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (c.kind != CBS_SIMPLE) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, closed_height(c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (Combo *again = rec(hwnd)) layout(hwnd, *again);
}

bool focus_inside(HWND hwnd, HWND other) { return other != nullptr && (other == hwnd || IsChild(hwnd, other)); }

}  // namespace

LRESULT CALLBACK combobox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Combo *c = rec(hwnd);
  if (c == nullptr && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NCCREATE: {
      c = make_record<Combo>(hwnd);
      LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
      UINT kind = static_cast<UINT>(style & 3);
      c->kind = kind == 0 ? CBS_DROPDOWN : kind;
      // The scroll bar styles are the list's; the combo box itself has none.
      SetWindowLongA(hwnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_VSCROLL | WS_HSCROLL));
      return DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_NCDESTROY: {
      HWND list = c->list;
      if (list != nullptr && IsWindow(list) && c->kind != CBS_SIMPLE) DestroyWindow(list);
      drop_record<Combo>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_CREATE: {
      LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
      c->item_h = line_height(nullptr);
      c->field_h = c->item_h + 2;
      RECT wr;
      GetWindowRect(hwnd, &wr);
      int height = wr.bottom - wr.top, width = wr.right - wr.left;
      if (c->kind != CBS_SIMPLE) c->list_h = std::max(c->item_h + 2, height - closed_height(*c));
      // The edit first: it is the combo box's first child.
      if (c->kind != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0) |
                   ((style & CBS_UPPERCASE) ? ES_UPPERCASE : 0) | ((style & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
        c->edit = CreateWindowExA(0, "Edit", "", es, 3, 3, 10, c->field_h, hwnd,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), nullptr, nullptr);
        if ((c = rec(hwnd)) == nullptr) return -1;
        if (c->edit != nullptr)
          c->edit_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(c->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_subclass)));
      }
      DWORD ls = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER |
                 ((style & CBS_SORT) ? LBS_SORT : 0) | ((style & CBS_HASSTRINGS) ? LBS_HASSTRINGS : 0) |
                 ((style & CBS_OWNERDRAWFIXED) ? LBS_OWNERDRAWFIXED : 0) |
                 ((style & CBS_OWNERDRAWVARIABLE) ? LBS_OWNERDRAWVARIABLE : 0) |
                 ((style & CBS_DISABLENOSCROLL) ? LBS_DISABLENOSCROLL : 0);
      if (c->kind == CBS_SIMPLE)
        c->list = CreateWindowExA(0, "ComboLBox", "", ls | WS_CHILD | WS_VISIBLE, 0, closed_height(*c), width,
                                  std::max(0, height - closed_height(*c)), hwnd,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(kListId)), nullptr, hwnd);
      else
        c->list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "", ls | WS_POPUP, 0, 0, width,
                                  c->list_h, hwnd, nullptr, nullptr, hwnd);
      if ((c = rec(hwnd)) == nullptr || c->list == nullptr) return -1;
      SetWindowLongPtrA(c->list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hwnd));
      c->list_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(c->list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(list_subclass)));
      if (c->kind != CBS_SIMPLE)
        SetWindowPos(hwnd, nullptr, 0, 0, width, closed_height(*c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      if ((c = rec(hwnd)) != nullptr) layout(hwnd, *c);
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      // A drop-down combo box sized taller keeps its closed height: the
      // rest is the height its list opens to.
      auto *pos = reinterpret_cast<WINDOWPOS *>(lp);
      if (pos != nullptr && c->kind != CBS_SIMPLE && (pos->flags & SWP_NOSIZE) == 0 &&
          pos->cy > closed_height(*c)) {
        c->list_h = std::max(c->item_h + 2, pos->cy - closed_height(*c));
        pos->cy = closed_height(*c);
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_SIZE: layout(hwnd, *c); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return paint_message(hwnd, wp, paint);
    case WM_SETFONT:
      set_font(hwnd, *c, reinterpret_cast<HFONT>(wp));
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(c->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ENABLE:
      if (c->edit != nullptr) EnableWindow(c->edit, static_cast<BOOL>(wp));
      if ((c = rec(hwnd)) != nullptr && c->list != nullptr) EnableWindow(c->list, static_cast<BOOL>(wp));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      if (c->edit != nullptr) {
        SetFocus(c->edit);
        return 0;
      }
      c->focus = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      if (!focus_inside(hwnd, reinterpret_cast<HWND>(wp))) notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (c->edit != nullptr) return 0;
      c->focus = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      if (!focus_inside(hwnd, reinterpret_cast<HWND>(wp))) {
        close_list(hwnd, false);
        if (IsWindow(hwnd)) notify(hwnd, CBN_KILLFOCUS);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      RECT b = button_rect(hwnd, *c);
      if (c->kind == CBS_DROPDOWNLIST || PtInRect(&b, pt)) {
        if (c->dropped) close_list(hwnd, false);
        else drop(hwnd);
      } else if (c->edit != nullptr) {
        SetFocus(c->edit);
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (combo_key(hwnd, msg, wp, lp)) return 0;
      return msg == WM_SYSKEYDOWN ? DefWindowProcA(hwnd, msg, wp, lp) : 0;
    case WM_CHAR: {
      if (c->edit != nullptr || wp < 0x20) return 0;
      char prefix[2] = {static_cast<char>(wp), 0};
      LRESULT i = SendMessageA(c->list, LB_FINDSTRING, static_cast<WPARAM>(cur_sel(*c)), reinterpret_cast<LPARAM>(prefix));
      if (i != LB_ERR && i != cur_sel(*c)) {
        SendMessageA(c->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        update_field(hwnd, *c);
        notify(hwnd, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lp);
      WORD code = HIWORD(wp);
      if (from != nullptr && from == c->edit) {
        switch (code) {
          case EN_CHANGE:
            if (!c->updating) notify(hwnd, CBN_EDITCHANGE);
            break;
          case EN_UPDATE:
            if (!c->updating) notify(hwnd, CBN_EDITUPDATE);
            break;
          case EN_SETFOCUS:
            c->focus = true;
            SendMessageA(c->edit, EM_SETSEL, 0, -1);
            notify(hwnd, CBN_SETFOCUS);
            break;
          case EN_KILLFOCUS:
            c->focus = false;
            if (!focus_inside(hwnd, GetFocus())) {
              close_list(hwnd, false);
              if (IsWindow(hwnd)) notify(hwnd, CBN_KILLFOCUS);
            }
            break;
          default: break;
        }
        return 0;
      }
      if (from != nullptr && from == c->list) {
        if (code == LBN_SELCHANGE && !c->dropped) {
          update_field(hwnd, *c);
          notify(hwnd, CBN_SELCHANGE);
        } else if (code == LBN_DBLCLK) {
          notify(hwnd, CBN_DBLCLK);
        }
        return 0;
      }
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR: {
      // The children's colours are the parent's to choose.
      HWND parent = notify_target(hwnd);
      LRESULT r = parent != nullptr ? SendMessageA(parent, msg, wp, lp) : 0;
      return r != 0 ? r : DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: {
      HWND parent = notify_target(hwnd);
      return parent != nullptr ? SendMessageA(parent, msg, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), lp) : 0;
    }
    case WM_SETTEXT: {
      if (c->edit != nullptr) return SetWindowTextA(c->edit, reinterpret_cast<const char *>(lp));
      LRESULT i = SendMessageA(c->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp);
      if (i == LB_ERR) return CB_ERR;
      SendMessageA(c->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (c->edit != nullptr) return SendMessageA(c->edit, msg, wp, lp);
      std::string t = cur_sel(*c) >= 0 ? item_text(*c, cur_sel(*c)) : "";
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
      char *buffer = reinterpret_cast<char *>(lp);
      if (buffer == nullptr || wp == 0) return 0;
      size_t n = std::min(t.size(), static_cast<size_t>(wp - 1));
      std::memcpy(buffer, t.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }

    case CB_ADDSTRING: {
      LRESULT r = SendMessageA(c->list, LB_ADDSTRING, wp, lp);
      return r == LB_ERR ? CB_ERR : r;
    }
    case CB_INSERTSTRING: {
      LRESULT r = SendMessageA(c->list, LB_INSERTSTRING, wp, lp);
      return r == LB_ERR ? CB_ERR : r;
    }
    case CB_DELETESTRING: {
      LRESULT r = SendMessageA(c->list, LB_DELETESTRING, wp, lp);
      return r == LB_ERR ? CB_ERR : r;
    }
    case CB_RESETCONTENT:
      SendMessageA(c->list, LB_RESETCONTENT, 0, 0);
      if ((c = rec(hwnd)) != nullptr && c->edit != nullptr) {
        c->updating = true;
        SetWindowTextA(c->edit, "");
        if ((c = rec(hwnd)) != nullptr) c->updating = false;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return CB_OKAY;
    case CB_GETCOUNT: return SendMessageA(c->list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return cur_sel(*c);
    case CB_SETCURSEL: {
      LRESULT r = SendMessageA(c->list, LB_SETCURSEL, wp, 0);
      if ((c = rec(hwnd)) != nullptr) update_field(hwnd, *c);
      return r == LB_ERR ? CB_ERR : r;
    }
    case CB_GETLBTEXT: return SendMessageA(c->list, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN: return SendMessageA(c->list, LB_GETTEXTLEN, wp, lp);
    case CB_GETITEMDATA: return SendMessageA(c->list, LB_GETITEMDATA, wp, lp);
    case CB_SETITEMDATA: {
      LRESULT r = SendMessageA(c->list, LB_SETITEMDATA, wp, lp);
      return r == LB_ERR ? CB_ERR : r;
    }
    case CB_FINDSTRING: return SendMessageA(c->list, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT: return SendMessageA(c->list, LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING: {
      LRESULT r = SendMessageA(c->list, LB_SELECTSTRING, wp, lp);
      if (r != LB_ERR && (c = rec(hwnd)) != nullptr) update_field(hwnd, *c);
      return r == LB_ERR ? CB_ERR : r;
    }
    case CB_GETTOPINDEX: return SendMessageA(c->list, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return SendMessageA(c->list, LB_SETTOPINDEX, wp, 0) == LB_ERR ? CB_ERR : 0;
    case CB_GETEDITSEL: {
      if (c->edit == nullptr) return CB_ERR;
      return SendMessageA(c->edit, EM_GETSEL, wp, lp);
    }
    case CB_SETEDITSEL:
      if (c->edit == nullptr) return CB_ERR;
      SendMessageA(c->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lp))),
                   static_cast<SHORT>(HIWORD(lp)));
      return TRUE;
    case CB_LIMITTEXT:
      if (c->edit != nullptr) SendMessageA(c->edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_SHOWDROPDOWN:
      if (wp) drop(hwnd);
      else close_list(hwnd, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return c->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (lp == 0) return CB_ERR;
      RECT r;
      GetWindowRect(hwnd, &r);
      r.right = r.left + std::max(c->drop_w, static_cast<int>(r.right - r.left));
      if (c->kind != CBS_SIMPLE) r.bottom += c->list_h;
      *reinterpret_cast<RECT *>(lp) = r;
      return TRUE;
    }
    case CB_SETITEMHEIGHT: {
      int h = static_cast<int>(lp);
      if (h <= 0 || h > 255) return CB_ERR;
      if (static_cast<int32_t>(wp) == -1) {
        c->field_h = h;
        if (c->kind != CBS_SIMPLE) {
          RECT wr;
          GetWindowRect(hwnd, &wr);
          SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, closed_height(*c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if ((c = rec(hwnd)) != nullptr) layout(hwnd, *c);
        return 0;
      }
      return SendMessageA(c->list, LB_SETITEMHEIGHT, wp, lp) == LB_ERR ? CB_ERR : 0;
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<int32_t>(wp) == -1) return c->field_h;
      return SendMessageA(c->list, LB_GETITEMHEIGHT, wp, 0);
    case CB_SETEXTENDEDUI: c->ext_ui = wp != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return c->ext_ui;
    case CB_GETDROPPEDWIDTH: return std::max(c->drop_w, [&] {
        RECT r;
        GetWindowRect(hwnd, &r);
        return static_cast<int>(r.right - r.left);
      }());
    case CB_SETDROPPEDWIDTH:
      c->drop_w = static_cast<int>(wp);
      return c->drop_w;
    case CB_GETHORIZONTALEXTENT: return SendMessageA(c->list, LB_GETHORIZONTALEXTENT, 0, 0);
    case CB_SETHORIZONTALEXTENT: return SendMessageA(c->list, LB_SETHORIZONTALEXTENT, wp, 0);
    case CB_INITSTORAGE: return SendMessageA(c->list, LB_INITSTORAGE, wp, lp);
    case CB_SETLOCALE:
    case CB_GETLOCALE: return 0x0409;
    case CB_DIR: return CB_ERR;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace plat::ctl
