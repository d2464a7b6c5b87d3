// The tree view ("SysTreeView32"): items with texts, images, states (bold,
// expanded, selected, drop highlight, a state image such as the check box
// of TVS_CHECKBOXES) and item data in a tree of their own handles; rows of
// the expanded part with lines, plus and minus buttons, state images,
// images from the normal image list and labels; selection by mouse and
// keys, expanding and collapsing, check boxes, label editing in an Edit
// child, drag detection and a drag image of an item. The parent is told
// through WM_NOTIFY: NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_RETURN, NM_SETFOCUS,
// NM_KILLFOCUS, TVN_SELCHANGING (which may refuse), TVN_SELCHANGED,
// TVN_ITEMEXPANDING (which may refuse), TVN_ITEMEXPANDED, TVN_BEGINDRAG,
// TVN_BEGINRDRAG, TVN_BEGINLABELEDIT (which may refuse), TVN_ENDLABELEDIT
// (which accepts the new text by answering TRUE), TVN_DELETEITEM and
// TVN_KEYDOWN. TVM_EXPAND and TVM_SELECTITEM from a program expand and
// select without asking.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ctl/ctl.h"

namespace plat::ctl {

namespace {

struct Node {
  HTREEITEM handle = nullptr;
  Node *parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  std::string text;
  bool text_callback = false;
  int image = 0, selimage = 0;
  int children_flag = 0;  // cChildren: 1 shows a button without children, I_CHILDRENCALLBACK asks
  LPARAM param = 0;
  UINT state = 0;
};

struct Tree {
  Node root;  // holds the top-level items
  std::map<uintptr_t, Node *> by_handle;
  uintptr_t next = 1;
  Node *caret = nullptr;
  Node *drop = nullptr;
  size_t top = 0;  // first visible row
  HIMAGELIST normal = nullptr, state_list = nullptr;
  int indent = 19;
  int item_h = 0;  // 0: from the font and images
  HFONT font = nullptr, bold = nullptr;
  COLORREF bk = CLR_NONE, text_color = CLR_NONE;
  bool focus = false;
  HWND edit = nullptr;
  WNDPROC edit_proc = nullptr;
  Node *editing = nullptr;
  // A press on an item that may become a drag.
  bool pressing = false;
  bool right = false;
  POINT press{0, 0};
  Node *pressed = nullptr;
  bool state_click = false;
};

LONG_PTR style_of(HWND hwnd) { return GetWindowLongA(hwnd, GWL_STYLE); }

Tree *rec(HWND hwnd) { return record<Tree>(hwnd); }

Node *node_of(Tree &t, HTREEITEM h) {
  auto it = t.by_handle.find(reinterpret_cast<uintptr_t>(h));
  return it != t.by_handle.end() ? it->second : nullptr;
}

bool has_children(const Node *n) { return !n->children.empty() || n->children_flag != 0; }
bool expanded(const Node *n) { return (n->state & TVIS_EXPANDED) != 0; }

int depth(const Node *n) {
  int d = 0;
  for (const Node *p = n->parent; p != nullptr && p->parent != nullptr; p = p->parent) ++d;
  return d;
}

// The rows shown: pre-order through expanded items.
void collect(Node *n, std::vector<Node *> &out) {
  for (auto &c : n->children) {
    out.push_back(c.get());
    if (expanded(c.get())) collect(c.get(), out);
  }
}

std::vector<Node *> rows(Tree &t) {
  std::vector<Node *> out;
  collect(&t.root, out);
  return out;
}

int row_of(Tree &t, Node *n) {
  std::vector<Node *> r = rows(t);
  auto it = std::find(r.begin(), r.end(), n);
  return it == r.end() ? -1 : static_cast<int>(it - r.begin());
}

int item_height(HWND hwnd, Tree &t) {
  if (t.item_h > 0) return t.item_h;
  int h = line_height(t.font) + 2;
  int cx = 0, cy = 0;
  if (ImageList_GetIconSize(t.normal, &cx, &cy)) h = std::max(h, cy + 1);
  if (style_of(hwnd) & TVS_CHECKBOXES) h = std::max(h, GetSystemMetrics(SM_CYMENUCHECK) + 3);
  return h;
}

int visible_rows(HWND hwnd, Tree &t) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max(1, static_cast<int>(rc.bottom) / item_height(hwnd, t));
}

void update_bar(HWND hwnd, Tree &t) {
  if (style_of(hwnd) & TVS_NOSCROLL) return;
  int n = static_cast<int>(rows(t).size());
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, n - 1),
                static_cast<UINT>(visible_rows(hwnd, t)), static_cast<int>(t.top), 0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void set_top(HWND hwnd, Tree &t, int top) {
  int n = static_cast<int>(rows(t).size());
  top = std::clamp(top, 0, std::max(0, n - visible_rows(hwnd, t)));
  if (static_cast<size_t>(top) == t.top) return;
  t.top = static_cast<size_t>(top);
  update_bar(hwnd, t);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// ---- geometry of a row ----

struct RowParts {
  RECT row{}, button{}, state{}, icon{}, label{};
};

bool state_images(HWND hwnd, Tree &t) { return (style_of(hwnd) & TVS_CHECKBOXES) || t.state_list != nullptr; }

std::string label_of(HWND hwnd, Tree &t, Node *n);

RowParts parts(HWND hwnd, Tree &t, Node *n, int row) {
  RowParts p;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int h = item_height(hwnd, t);
  int y = (row - static_cast<int>(t.top)) * h;
  p.row = RECT{0, y, rc.right, y + h};
  LONG_PTR style = style_of(hwnd);
  int x = depth(n) * t.indent;
  bool root_space = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
  if (depth(n) > 0 || root_space) {
    p.button = RECT{x, y, x + t.indent, y + h};
    x += t.indent;
  }
  if (state_images(hwnd, t)) {
    int s = GetSystemMetrics(SM_CXMENUCHECK);
    p.state = RECT{x, y + (h - s) / 2, x + s, y + (h - s) / 2 + s};
    x += s + 3;
  }
  int cx = 0, cy = 0;
  if (ImageList_GetIconSize(t.normal, &cx, &cy)) {
    p.icon = RECT{x, y + (h - cy) / 2, x + cx, y + (h - cy) / 2 + cy};
    x += cx + 3;
  }
  HDC hdc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(hdc, (n->state & TVIS_BOLD) && t.bold != nullptr ? t.bold : font_or_system(t.font));
  std::string text = label_of(hwnd, t, n);
  int w = text_width(hdc, text.c_str(), static_cast<int>(text.size()));
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  p.label = RECT{x, y, x + w + 4, y + h};
  return p;
}

// ---- notifications ----

void fill_item(const Node *n, TVITEMA *it) {
  it->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  it->hItem = n != nullptr ? n->handle : nullptr;
  it->state = n != nullptr ? n->state : 0;
  it->stateMask = 0xFFFF;
  it->lParam = n != nullptr ? n->param : 0;
  it->iImage = n != nullptr ? n->image : 0;
  it->iSelectedImage = n != nullptr ? n->selimage : 0;
}

LRESULT notify_tree(HWND hwnd, UINT code, UINT action, const Node *old_item, const Node *new_item, POINT pt = {0, 0}) {
  HWND parent = notify_target(hwnd);
  if (parent == nullptr) return 0;
  NMTREEVIEWA nm{};
  nm.hdr.hwndFrom = hwnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  nm.hdr.code = code;
  nm.action = action;
  fill_item(old_item, &nm.itemOld);
  fill_item(new_item, &nm.itemNew);
  nm.ptDrag = pt;
  return SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

LRESULT notify_plain(HWND hwnd, UINT code) {
  HWND parent = notify_target(hwnd);
  if (parent == nullptr) return 0;
  NMHDR h{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  return SendMessageA(parent, WM_NOTIFY, h.idFrom, reinterpret_cast<LPARAM>(&h));
}

std::string label_of(HWND hwnd, Tree &, Node *n) {
  if (!n->text_callback) return n->text;
  HWND parent = notify_target(hwnd);
  if (parent == nullptr) return "";
  char buffer[1024] = "";
  NMTVDISPINFOA di{};
  di.hdr.hwndFrom = hwnd;
  di.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  di.hdr.code = TVN_GETDISPINFOA;
  di.item.mask = TVIF_TEXT;
  di.item.hItem = n->handle;
  di.item.lParam = n->param;
  di.item.pszText = buffer;
  di.item.cchTextMax = sizeof buffer;
  SendMessageA(parent, WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di));
  if (di.item.pszText == nullptr) return "";
  return std::string(di.item.pszText, strnlen(di.item.pszText, sizeof buffer - 1));
}

// ---- changes ----

// Selects n (null: nothing); by: TVC_ code. False when the parent refused.
bool select(HWND hwnd, Tree &t, Node *n, UINT by, bool ask) {
  if (n == t.caret) return true;
  if (ask && notify_tree(hwnd, TVN_SELCHANGINGA, by, t.caret, n) != 0) return false;
  if ((rec(hwnd)) == nullptr) return false;
  Node *old = t.caret;
  if (old != nullptr) old->state &= ~static_cast<UINT>(TVIS_SELECTED);
  t.caret = n;
  if (n != nullptr) {
    n->state |= TVIS_SELECTED;
    // Its ancestors open, and it comes into view.
    for (Node *p = n->parent; p != nullptr && p->parent != nullptr; p = p->parent) p->state |= TVIS_EXPANDED;
    int r = row_of(t, n);
    if (r >= 0) {
      if (r < static_cast<int>(t.top)) set_top(hwnd, t, r);
      else if (r >= static_cast<int>(t.top) + visible_rows(hwnd, t)) set_top(hwnd, t, r - visible_rows(hwnd, t) + 1);
    }
  }
  update_bar(hwnd, t);
  InvalidateRect(hwnd, nullptr, TRUE);
  notify_tree(hwnd, TVN_SELCHANGEDA, by, old, n);
  return true;
}

// Expands, collapses or toggles n; asking the parent first when ask.
bool expand(HWND hwnd, Tree &t, Node *n, UINT code, bool ask) {
  if (n == nullptr) return false;
  code &= 3;
  bool open = code == TVE_TOGGLE ? !expanded(n) : code == TVE_EXPAND;
  if (open == expanded(n)) return false;
  if (open && !has_children(n)) return false;
  UINT action = open ? TVE_EXPAND : TVE_COLLAPSE;
  if (ask && notify_tree(hwnd, TVN_ITEMEXPANDINGA, action, nullptr, n) != 0) return false;
  if (rec(hwnd) == nullptr) return false;
  if (open) n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
  // A collapse that hides the selection moves it to the collapsed item.
  if (!open && t.caret != nullptr)
    for (Node *p = t.caret->parent; p != nullptr; p = p->parent)
      if (p == n) {
        select(hwnd, t, n, TVC_UNKNOWN, ask);
        break;
      }
  set_top(hwnd, t, static_cast<int>(t.top));
  update_bar(hwnd, t);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (ask) notify_tree(hwnd, TVN_ITEMEXPANDEDA, action, nullptr, n);
  return true;
}

void forget(Tree &t, Node *n) {
  for (auto &c : n->children) forget(t, c.get());
  t.by_handle.erase(reinterpret_cast<uintptr_t>(n->handle));
  if (t.caret == n) t.caret = nullptr;
  if (t.drop == n) t.drop = nullptr;
  if (t.editing == n) t.editing = nullptr;
  if (t.pressed == n) t.pressed = nullptr;
}

void tell_deleted(HWND hwnd, Node *n) {
  for (auto &c : n->children) tell_deleted(hwnd, c.get());
  notify_tree(hwnd, TVN_DELETEITEMA, 0, n, nullptr);
}

bool delete_node(HWND hwnd, Tree &t, Node *n) {
  if (n == &t.root) {
    std::vector<std::unique_ptr<Node>> all;
    all.swap(t.root.children);
    for (auto &c : all) {
      tell_deleted(hwnd, c.get());
      forget(t, c.get());
    }
  } else {
    Node *parent = n->parent;
    auto it = std::find_if(parent->children.begin(), parent->children.end(), [&](auto &c) { return c.get() == n; });
    if (it == parent->children.end()) return false;
    std::unique_ptr<Node> gone = std::move(*it);
    parent->children.erase(it);
    tell_deleted(hwnd, gone.get());
    forget(t, gone.get());
  }
  if (Tree *again = rec(hwnd)) {
    set_top(hwnd, *again, static_cast<int>(again->top));
    update_bar(hwnd, *again);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

void apply_item(Tree &t, HWND hwnd, Node *n, const TVITEMA &it) {
  if (it.mask & TVIF_TEXT) {
    n->text_callback = it.pszText == LPSTR_TEXTCALLBACKA;
    n->text = (it.pszText != nullptr && !n->text_callback) ? std::string(it.pszText) : std::string();
  }
  if (it.mask & TVIF_IMAGE) n->image = it.iImage;
  if (it.mask & TVIF_SELECTEDIMAGE) n->selimage = it.iSelectedImage;
  if (it.mask & TVIF_PARAM) n->param = it.lParam;
  if (it.mask & TVIF_CHILDREN) n->children_flag = it.cChildren;
  if (it.mask & TVIF_STATE) {
    UINT mask = it.stateMask & ~static_cast<UINT>(TVIS_SELECTED);  // selection goes through select()
    n->state = (n->state & ~mask) | (it.state & mask);
    if ((it.stateMask & TVIS_SELECTED) && (it.state & TVIS_SELECTED) && t.caret != n) select(hwnd, t, n, TVC_UNKNOWN, false);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

Node *insert(HWND hwnd, Tree &t, const TVINSERTSTRUCTA *ins) {
  Node *parent = &t.root;
  if (ins->hParent != nullptr && ins->hParent != TVI_ROOT) {
    parent = node_of(t, ins->hParent);
    if (parent == nullptr) return nullptr;
  }
  auto n = std::make_unique<Node>();
  n->parent = parent;
  n->handle = reinterpret_cast<HTREEITEM>((t.next++ << 4) | 0xE);
  if (style_of(hwnd) & TVS_CHECKBOXES) n->state = INDEXTOSTATEIMAGEMASK(1);
  TVITEMA it = ins->item;
  it.stateMask &= ~static_cast<UINT>(TVIS_SELECTED);
  apply_item(t, hwnd, n.get(), it);
  auto &kids = parent->children;
  size_t at = kids.size();
  if (ins->hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (ins->hInsertAfter == TVI_SORT) {
    at = 0;
    while (at < kids.size() && strcasecmp(kids[at]->text.c_str(), n->text.c_str()) <= 0) ++at;
  } else if (ins->hInsertAfter != TVI_LAST && ins->hInsertAfter != nullptr) {
    Node *after = node_of(t, ins->hInsertAfter);
    auto it2 = std::find_if(kids.begin(), kids.end(), [&](auto &c) { return c.get() == after; });
    at = it2 == kids.end() ? kids.size() : static_cast<size_t>(it2 - kids.begin()) + 1;
  }
  Node *raw = n.get();
  t.by_handle[reinterpret_cast<uintptr_t>(raw->handle)] = raw;
  kids.insert(kids.begin() + static_cast<long>(at), std::move(n));
  update_bar(hwnd, t);
  InvalidateRect(hwnd, nullptr, TRUE);
  return raw;
}

// ---- label editing ----

void end_edit(HWND hwnd, bool cancel);

LRESULT CALLBACK edit_subclass(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
  HWND tree = GetParent(edit);
  Tree *t = rec(tree);
  WNDPROC own = t != nullptr ? t->edit_proc : nullptr;
  if (own == nullptr) return DefWindowProcA(edit, msg, wp, lp);
  if (msg == WM_KEYDOWN && (wp == VK_RETURN || wp == VK_ESCAPE)) {
    end_edit(tree, wp == VK_ESCAPE);
    return 0;
  }
  if (msg == WM_CHAR && (wp == '\r' || wp == 27)) return 0;
  if (msg == WM_KILLFOCUS) {
    LRESULT r = CallWindowProcA(own, edit, msg, wp, lp);
    end_edit(tree, false);
    return r;
  }
  if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  return CallWindowProcA(own, edit, msg, wp, lp);
}

HWND begin_edit(HWND hwnd, Node *n) {
  Tree *t = rec(hwnd);
  if (t == nullptr || n == nullptr) return nullptr;
  if (t->edit != nullptr) end_edit(hwnd, false);
  if ((t = rec(hwnd)) == nullptr || node_of(*t, n->handle) == nullptr) return nullptr;
  HWND parent = notify_target(hwnd);
  NMTVDISPINFOA di{};
  di.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), TVN_BEGINLABELEDITA};
  fill_item(n, &di.item);
  std::string text = label_of(hwnd, *t, n);
  di.item.mask |= TVIF_TEXT;
  di.item.pszText = text.data();
  if (parent != nullptr && SendMessageA(parent, WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di)) != 0) return nullptr;
  if ((t = rec(hwnd)) == nullptr || node_of(*t, n->handle) == nullptr) return nullptr;
  select(hwnd, *t, n, TVC_UNKNOWN, false);
  int r = row_of(*t, n);
  RowParts p = parts(hwnd, *t, n, r < 0 ? 0 : r);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HWND edit = CreateWindowExA(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                              p.label.left - 1, p.label.top, std::max(60, static_cast<int>(rc.right - p.label.left)),
                              p.label.bottom - p.label.top, hwnd, nullptr, nullptr, nullptr);
  if (edit == nullptr || (t = rec(hwnd)) == nullptr) return nullptr;
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(t->font), FALSE);
  t->edit = edit;
  t->editing = n;
  t->edit_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_subclass)));
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  return edit;
}

void end_edit(HWND hwnd, bool cancel) {
  Tree *t = rec(hwnd);
  if (t == nullptr || t->edit == nullptr) return;
  HWND edit = t->edit;
  Node *n = t->editing;
  t->edit = nullptr;
  t->editing = nullptr;
  char text[1024] = "";
  GetWindowTextA(edit, text, sizeof text);
  HWND parent = notify_target(hwnd);
  if (n != nullptr && parent != nullptr) {
    NMTVDISPINFOA di{};
    di.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), TVN_ENDLABELEDITA};
    fill_item(n, &di.item);
    di.item.mask |= TVIF_TEXT;
    di.item.pszText = cancel ? nullptr : text;
    di.item.cchTextMax = sizeof text;
    LRESULT accepted = SendMessageA(parent, WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di));
    if ((t = rec(hwnd)) != nullptr && !cancel && accepted && node_of(*t, n->handle) != nullptr) {
      n->text = text;
      n->text_callback = false;
    }
  }
  bool had_focus = GetFocus() == edit;
  DestroyWindow(edit);
  if (had_focus && IsWindow(hwnd)) SetFocus(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// ---- painting ----

void paint(HWND hwnd, HDC hdc) {
  Tree *t = rec(hwnd);
  if (t == nullptr) return;
  DcState keep(hdc);
  RECT rc;
  GetClientRect(hwnd, &rc);
  COLORREF bk = t->bk != CLR_NONE ? t->bk : GetSysColor(COLOR_WINDOW);
  HBRUSH back = CreateSolidBrush(bk);
  FillRect(hdc, &rc, back);
  DeleteObject(back);
  LONG_PTR style = style_of(hwnd);
  std::vector<Node *> r = rows(*t);
  HPEN line = CreatePen(PS_DOT, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old_pen = SelectObject(hdc, line);
  SetBkMode(hdc, TRANSPARENT);
  for (size_t i = t->top; i < r.size(); ++i) {
    Node *n = r[i];
    RowParts p = parts(hwnd, *t, n, static_cast<int>(i));
    if (p.row.top >= rc.bottom) break;
    int mid = (p.row.top + p.row.bottom) / 2;
    if (style & TVS_HASLINES) {
      // The lines of the ancestors that have later siblings run on through
      // this row.
      bool root_space = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
      for (const Node *a = n->parent; a != nullptr && a->parent != nullptr; a = a->parent) {
        int k = depth(a);
        if ((k == 0 && !root_space) || a->parent->children.back().get() == a) continue;
        int cx = k * t->indent + t->indent / 2;
        MoveToEx(hdc, cx, p.row.top, nullptr);
        LineTo(hdc, cx, p.row.bottom);
      }
    }
    if (!IsRectEmpty(&p.button)) {
      int cx = (p.button.left + p.button.right) / 2;
      if (style & TVS_HASLINES) {
        MoveToEx(hdc, cx, mid, nullptr);
        LineTo(hdc, p.button.right, mid);
        bool last = n->parent->children.back().get() == n;
        MoveToEx(hdc, cx, p.row.top, nullptr);
        LineTo(hdc, cx, last ? mid : p.row.bottom);
      }
      if ((style & TVS_HASBUTTONS) && has_children(n)) {
        RECT b{cx - 4, mid - 4, cx + 5, mid + 5};
        FillRect(hdc, &b, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(hdc, &b, GetSysColorBrush(COLOR_BTNSHADOW));
        RECT minus{cx - 2, mid, cx + 3, mid + 1};
        FillRect(hdc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
        if (!expanded(n)) {
          RECT plus{cx, mid - 2, cx + 1, mid + 3};
          FillRect(hdc, &plus, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
      }
    }
    UINT state_index = (n->state & TVIS_STATEIMAGEMASK) >> 12;
    if (!IsRectEmpty(&p.state) && state_index > 0) {
      if (t->state_list != nullptr)
        ImageList_Draw(t->state_list, static_cast<int>(state_index), hdc, p.state.left, p.state.top, ILD_TRANSPARENT);
      else
        DrawFrameControl(hdc, &p.state, DFC_BUTTON, DFCS_BUTTONCHECK | (state_index >= 2 ? DFCS_CHECKED : 0));
    }
    if (!IsRectEmpty(&p.icon)) {
      bool sel = n == t->caret;
      ImageList_Draw(t->normal, sel ? n->selimage : n->image, hdc, p.icon.left, p.icon.top,
                     ILD_TRANSPARENT | (n == t->drop ? ILD_SELECTED : 0));
    }
    bool selected = n == t->drop || (n == t->caret && t->drop == nullptr && (t->focus || (style & TVS_SHOWSELALWAYS)));
    COLORREF fill = n == t->drop || t->focus ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
    if (selected) {
      HBRUSH b = CreateSolidBrush(fill);
      FillRect(hdc, &p.label, b);
      DeleteObject(b);
    }
    SelectObject(hdc, (n->state & TVIS_BOLD) && t->bold != nullptr ? t->bold : font_or_system(t->font));
    COLORREF text_color = t->text_color != CLR_NONE ? t->text_color : GetSysColor(COLOR_WINDOWTEXT);
    SetTextColor(hdc, selected && (t->focus || n == t->drop) ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_color);
    std::string text = label_of(hwnd, *t, n);
    if ((t = rec(hwnd)) == nullptr) break;
    RECT tr = p.label;
    tr.left += 2;
    DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (n == t->caret && t->focus) DrawFocusRect(hdc, &p.label);
  }
  SelectObject(hdc, old_pen);
  DeleteObject(line);
}

// ---- hit-testing ----

Node *hit(HWND hwnd, Tree &t, POINT pt, UINT *flags) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  *flags = 0;
  if (pt.y < 0) *flags |= TVHT_ABOVE;
  if (pt.y >= rc.bottom) *flags |= TVHT_BELOW;
  if (pt.x < 0) *flags |= TVHT_TOLEFT;
  if (pt.x >= rc.right) *flags |= TVHT_TORIGHT;
  if (*flags != 0) return nullptr;
  std::vector<Node *> r = rows(t);
  int row = static_cast<int>(t.top) + pt.y / item_height(hwnd, t);
  if (row < 0 || static_cast<size_t>(row) >= r.size()) {
    *flags = TVHT_NOWHERE;
    return nullptr;
  }
  Node *n = r[static_cast<size_t>(row)];
  RowParts p = parts(hwnd, t, n, row);
  if (PtInRect(&p.label, pt)) *flags = TVHT_ONITEMLABEL;
  else if (PtInRect(&p.icon, pt)) *flags = TVHT_ONITEMICON;
  else if (PtInRect(&p.state, pt)) *flags = TVHT_ONITEMSTATEICON;
  else if (PtInRect(&p.button, pt) && has_children(n) && (style_of(hwnd) & TVS_HASBUTTONS)) *flags = TVHT_ONITEMBUTTON;
  else if (pt.x < p.label.left) *flags = TVHT_ONITEMINDENT;
  else *flags = TVHT_ONITEMRIGHT;
  return n;
}

HIMAGELIST drag_image(HWND hwnd, Tree &t, Node *n) {
  int r = row_of(t, n);
  RowParts p = parts(hwnd, t, n, r < 0 ? 0 : r);
  int icon_w = IsRectEmpty(&p.icon) ? 0 : p.icon.right - p.icon.left + 3;
  int w = icon_w + (p.label.right - p.label.left), h = item_height(hwnd, t);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bm);
  // Drawn on a key colour that becomes transparent.
  COLORREF key = RGB(255, 0, 255);
  HBRUSH k = CreateSolidBrush(key);
  RECT all{0, 0, w, h};
  FillRect(mem, &all, k);
  DeleteObject(k);
  if (icon_w > 0) ImageList_Draw(t.normal, n->image, mem, 0, (h - (p.icon.bottom - p.icon.top)) / 2, ILD_TRANSPARENT);
  SelectObject(mem, font_or_system(t.font));
  SetBkMode(mem, TRANSPARENT);
  SetTextColor(mem, GetSysColor(COLOR_WINDOWTEXT));
  RECT tr{icon_w + 2, 0, w, h};
  std::string text = label_of(hwnd, t, n);
  DrawTextA(mem, text.c_str(), static_cast<int>(text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  HIMAGELIST list = ImageList_Create(w, h, ILC_MASK | ILC_COLOR32, 1, 1);
  ImageList_AddMasked(list, bm, key);
  DeleteObject(bm);
  return list;
}

void toggle_check(HWND hwnd, Tree &t, Node *n) {
  UINT index = (n->state & TVIS_STATEIMAGEMASK) >> 12;
  UINT next = index >= 2 ? 1 : 2;
  n->state = (n->state & ~static_cast<UINT>(TVIS_STATEIMAGEMASK)) | INDEXTOSTATEIMAGEMASK(next);
  InvalidateRect(hwnd, nullptr, TRUE);
  (void)t;
}

Node *step(Tree &t, Node *from, int by) {
  std::vector<Node *> r = rows(t);
  if (r.empty()) return nullptr;
  int at = from == nullptr ? -1 : row_of(t, from);
  int to = std::clamp(at + by, 0, static_cast<int>(r.size()) - 1);
  return r[static_cast<size_t>(to)];
}

void key_down(HWND hwnd, Tree &t, WPARAM vk) {
  Node *c = t.caret;
  int page = visible_rows(hwnd, t) - 1;
  switch (vk) {
    case VK_UP: select(hwnd, t, step(t, c, -1), TVC_BYKEYBOARD, true); return;
    case VK_DOWN: select(hwnd, t, c == nullptr ? step(t, nullptr, 1) : step(t, c, 1), TVC_BYKEYBOARD, true); return;
    case VK_PRIOR: select(hwnd, t, step(t, c, -std::max(1, page)), TVC_BYKEYBOARD, true); return;
    case VK_NEXT: select(hwnd, t, step(t, c, std::max(1, page)), TVC_BYKEYBOARD, true); return;
    case VK_HOME: select(hwnd, t, step(t, nullptr, 1), TVC_BYKEYBOARD, true); return;
    case VK_END: {
      std::vector<Node *> r = rows(t);
      if (!r.empty()) select(hwnd, t, r.back(), TVC_BYKEYBOARD, true);
      return;
    }
    case VK_LEFT:
      if (c == nullptr) return;
      if (expanded(c)) expand(hwnd, t, c, TVE_COLLAPSE, true);
      else if (c->parent != &t.root) select(hwnd, t, c->parent, TVC_BYKEYBOARD, true);
      return;
    case VK_RIGHT:
      if (c == nullptr) return;
      if (!expanded(c)) expand(hwnd, t, c, TVE_EXPAND, true);
      else if (!c->children.empty()) select(hwnd, t, c->children.front().get(), TVC_BYKEYBOARD, true);
      return;
    case VK_ADD: expand(hwnd, t, c, TVE_EXPAND, true); return;
    case VK_SUBTRACT: expand(hwnd, t, c, TVE_COLLAPSE, true); return;
    case VK_SPACE:
      if (c != nullptr && (style_of(hwnd) & TVS_CHECKBOXES)) toggle_check(hwnd, t, c);
      return;
    case VK_F2:
      if (c != nullptr && (style_of(hwnd) & TVS_EDITLABELS)) begin_edit(hwnd, c);
      return;
    case VK_RETURN: notify_plain(hwnd, NM_RETURN); return;
    default: return;
  }
}

}  // namespace

LRESULT CALLBACK treeview_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Tree *t = rec(hwnd);
  if (t == nullptr && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NCCREATE:
      make_record<Tree>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCDESTROY:
      if (t->bold != nullptr) DeleteObject(t->bold);
      drop_record<Tree>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_CREATE: update_bar(hwnd, *t); return 0;
    case WM_SIZE: update_bar(hwnd, *t); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return paint_message(hwnd, wp, paint);
    case WM_SETFONT: {
      t->font = reinterpret_cast<HFONT>(wp);
      if (t->bold != nullptr) DeleteObject(t->bold);
      LOGFONTA lf{};
      GetObjectA(font_or_system(t->font), sizeof lf, &lf);
      lf.lfWeight = FW_BOLD;
      t->bold = CreateFontIndirectA(&lf);
      update_bar(hwnd, *t);
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(t->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t->focus = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      notify_plain(hwnd, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    case WM_KEYDOWN: {
      HWND parent = notify_target(hwnd);
      if (parent != nullptr) {
        NMTVKEYDOWN kd{};
        kd.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), TVN_KEYDOWN};
        kd.wVKey = static_cast<WORD>(wp);
        SendMessageA(parent, WM_NOTIFY, kd.hdr.idFrom, reinterpret_cast<LPARAM>(&kd));
        if ((t = rec(hwnd)) == nullptr) return 0;
      }
      key_down(hwnd, *t, wp);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        if ((t = rec(hwnd)) == nullptr) return 0;
      }
      POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      UINT flags = 0;
      Node *n = hit(hwnd, *t, pt, &flags);
      if (n != nullptr && flags == TVHT_ONITEMBUTTON && msg == WM_LBUTTONDOWN) {
        expand(hwnd, *t, n, TVE_TOGGLE, true);
        return 0;
      }
      t->pressing = true;
      t->right = msg == WM_RBUTTONDOWN;
      t->press = pt;
      t->pressed = (flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)) ? n : nullptr;
      t->state_click = flags == TVHT_ONITEMSTATEICON;
      SetCapture(hwnd);
      if (t->pressed != nullptr && !t->state_click && msg == WM_LBUTTONDOWN && (flags & TVHT_ONITEM))
        select(hwnd, *t, t->pressed, TVC_BYMOUSE, true);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!t->pressing || t->pressed == nullptr || (style_of(hwnd) & TVS_DISABLEDRAGDROP)) return 0;
      POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      if (std::abs(pt.x - t->press.x) <= GetSystemMetrics(SM_CXDRAG) &&
          std::abs(pt.y - t->press.y) <= GetSystemMetrics(SM_CYDRAG))
        return 0;
      // A drag: the parent runs it from here on.
      Node *n = t->pressed;
      bool right = t->right;
      POINT from = t->press;
      t->pressing = false;
      t->pressed = nullptr;
      if (GetCapture() == hwnd) ReleaseCapture();
      if ((t = rec(hwnd)) != nullptr && node_of(*t, n->handle) != nullptr)
        notify_tree(hwnd, right ? TVN_BEGINRDRAGA : TVN_BEGINDRAGA, 0, nullptr, n, from);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (!t->pressing) return 0;
      t->pressing = false;
      Node *n = t->pressed;
      bool state_click = t->state_click;
      t->pressed = nullptr;
      if (GetCapture() == hwnd) ReleaseCapture();
      if ((t = rec(hwnd)) == nullptr) return 0;
      LRESULT refused = notify_plain(hwnd, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK);
      if ((t = rec(hwnd)) == nullptr) return 0;
      if (state_click && n != nullptr && !refused && node_of(*t, n->handle) != nullptr && msg == WM_LBUTTONUP)
        toggle_check(hwnd, *t, n);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != hwnd) {
        t->pressing = false;
        t->pressed = nullptr;
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      UINT flags = 0;
      Node *n = hit(hwnd, *t, pt, &flags);
      if (notify_plain(hwnd, NM_DBLCLK) != 0 || (t = rec(hwnd)) == nullptr) return 0;
      if (n != nullptr && (flags & TVHT_ONITEM) && node_of(*t, n->handle) != nullptr) expand(hwnd, *t, n, TVE_TOGGLE, true);
      return 0;
    }
    case WM_VSCROLL: {
      int page = visible_rows(hwnd, *t);
      switch (LOWORD(wp)) {
        case SB_LINEUP: set_top(hwnd, *t, static_cast<int>(t->top) - 1); break;
        case SB_LINEDOWN: set_top(hwnd, *t, static_cast<int>(t->top) + 1); break;
        case SB_PAGEUP: set_top(hwnd, *t, static_cast<int>(t->top) - page); break;
        case SB_PAGEDOWN: set_top(hwnd, *t, static_cast<int>(t->top) + page); break;
        case SB_TOP: set_top(hwnd, *t, 0); break;
        case SB_BOTTOM: set_top(hwnd, *t, 1 << 30); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: set_top(hwnd, *t, static_cast<SHORT>(HIWORD(wp))); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      set_top(hwnd, *t, static_cast<int>(t->top) - 3 * static_cast<SHORT>(HIWORD(wp)) / WHEEL_DELTA);
      return 0;

    case TVM_INSERTITEMA: {
      const auto *ins = reinterpret_cast<const TVINSERTSTRUCTA *>(lp);
      if (ins == nullptr) return 0;
      Node *n = insert(hwnd, *t, ins);
      return n != nullptr ? reinterpret_cast<LRESULT>(n->handle) : 0;
    }
    case TVM_DELETEITEM: {
      HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
      Node *n = (h == TVI_ROOT || h == nullptr) ? &t->root : node_of(*t, h);
      if (n == nullptr) return FALSE;
      if (t->edit != nullptr) end_edit(hwnd, true);
      if ((t = rec(hwnd)) == nullptr) return FALSE;
      return delete_node(hwnd, *t, n == &t->root ? &t->root : n);
    }
    case TVM_EXPAND: return expand(hwnd, *t, node_of(*t, reinterpret_cast<HTREEITEM>(lp)), static_cast<UINT>(wp), false);
    case TVM_GETITEMRECT: {
      auto *r = reinterpret_cast<RECT *>(lp);
      if (r == nullptr) return FALSE;
      HTREEITEM h;
      std::memcpy(&h, r, sizeof h);
      Node *n = node_of(*t, h);
      if (n == nullptr) return FALSE;
      int row = row_of(*t, n);
      if (row < 0) return FALSE;
      RowParts p = parts(hwnd, *t, n, row);
      *r = wp ? p.label : p.row;
      return TRUE;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(t->by_handle.size());
    case TVM_GETINDENT: return t->indent;
    case TVM_SETINDENT:
      t->indent = std::max(4, static_cast<int>(wp));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(wp == TVSIL_STATE ? t->state_list : t->normal);
    case TVM_SETIMAGELIST: {
      HIMAGELIST &slot = wp == TVSIL_STATE ? t->state_list : t->normal;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lp);
      update_bar(hwnd, *t);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: {
      Node *n = node_of(*t, reinterpret_cast<HTREEITEM>(lp));
      Node *out = nullptr;
      auto sibling = [&](Node *x, int by) -> Node * {
        if (x == nullptr) return nullptr;
        auto &kids = x->parent->children;
        auto it = std::find_if(kids.begin(), kids.end(), [&](auto &c) { return c.get() == x; });
        long i = (it - kids.begin()) + by;
        return i >= 0 && static_cast<size_t>(i) < kids.size() ? kids[static_cast<size_t>(i)].get() : nullptr;
      };
      std::vector<Node *> r;
      switch (wp) {
        case TVGN_ROOT: out = t->root.children.empty() ? nullptr : t->root.children.front().get(); break;
        case TVGN_NEXT: out = sibling(n, 1); break;
        case TVGN_PREVIOUS: out = sibling(n, -1); break;
        case TVGN_PARENT: out = n != nullptr && n->parent != &t->root ? n->parent : nullptr; break;
        case TVGN_CHILD: out = n != nullptr && !n->children.empty() ? n->children.front().get() : nullptr; break;
        case TVGN_FIRSTVISIBLE:
          r = rows(*t);
          out = t->top < r.size() ? r[t->top] : nullptr;
          break;
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
          r = rows(*t);
          int at = n != nullptr ? row_of(*t, n) : -1;
          int to = at + (wp == TVGN_NEXTVISIBLE ? 1 : -1);
          out = at >= 0 && to >= 0 && static_cast<size_t>(to) < r.size() ? r[static_cast<size_t>(to)] : nullptr;
          break;
        }
        case TVGN_LASTVISIBLE:
          r = rows(*t);
          out = r.empty() ? nullptr : r.back();
          break;
        case TVGN_DROPHILITE: out = t->drop; break;
        case TVGN_CARET: out = t->caret; break;
        default: break;
      }
      return out != nullptr ? reinterpret_cast<LRESULT>(out->handle) : 0;
    }
    case TVM_SELECTITEM: {
      HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
      Node *n = h == nullptr ? nullptr : node_of(*t, h);
      if (h != nullptr && n == nullptr) return FALSE;
      switch (wp & 0xF) {
        case TVGN_CARET: return select(hwnd, *t, n, TVC_UNKNOWN, true);
        case TVGN_DROPHILITE:
          if (t->drop != n) {
            if (t->drop != nullptr) t->drop->state &= ~static_cast<UINT>(TVIS_DROPHILITED);
            t->drop = n;
            if (n != nullptr) n->state |= TVIS_DROPHILITED;
            InvalidateRect(hwnd, nullptr, TRUE);
          }
          return TRUE;
        case TVGN_FIRSTVISIBLE: {
          int r = n != nullptr ? row_of(*t, n) : -1;
          if (r < 0) return FALSE;
          set_top(hwnd, *t, r);
          return TRUE;
        }
        default: return FALSE;
      }
    }
    case TVM_GETITEMA: {
      auto *it = reinterpret_cast<TVITEMA *>(lp);
      if (it == nullptr) return FALSE;
      Node *n = node_of(*t, it->hItem);
      if (n == nullptr) return FALSE;
      if (it->mask & TVIF_TEXT) {
        if (it->pszText != nullptr && it->cchTextMax > 0) {
          std::string text = label_of(hwnd, *t, n);
          size_t len = std::min(text.size(), static_cast<size_t>(it->cchTextMax - 1));
          std::memcpy(it->pszText, text.data(), len);
          it->pszText[len] = '\0';
        }
      }
      if (it->mask & TVIF_IMAGE) it->iImage = n->image;
      if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = n->selimage;
      if (it->mask & TVIF_PARAM) it->lParam = n->param;
      if (it->mask & TVIF_STATE) it->state = n->state & it->stateMask;
      if (it->mask & TVIF_CHILDREN) it->cChildren = n->children.empty() ? (n->children_flag != 0 ? 1 : 0) : 1;
      return TRUE;
    }
    case TVM_SETITEMA: {
      const auto *it = reinterpret_cast<const TVITEMA *>(lp);
      if (it == nullptr) return FALSE;
      Node *n = node_of(*t, it->hItem);
      if (n == nullptr) return FALSE;
      apply_item(*t, hwnd, n, *it);
      return TRUE;
    }
    case TVM_EDITLABELA: {
      if (!(style_of(hwnd) & TVS_EDITLABELS)) return 0;
      return reinterpret_cast<LRESULT>(begin_edit(hwnd, node_of(*t, reinterpret_cast<HTREEITEM>(lp))));
    }
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(t->edit);
    case TVM_ENDEDITLABELNOW:
      if (t->edit == nullptr) return FALSE;
      end_edit(hwnd, wp != 0);
      return TRUE;
    case TVM_GETVISIBLECOUNT: return visible_rows(hwnd, *t);
    case TVM_HITTEST: {
      auto *info = reinterpret_cast<TVHITTESTINFO *>(lp);
      if (info == nullptr) return 0;
      Node *n = hit(hwnd, *t, info->pt, &info->flags);
      info->hItem = n != nullptr ? n->handle : nullptr;
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_CREATEDRAGIMAGE: {
      Node *n = node_of(*t, reinterpret_cast<HTREEITEM>(lp));
      return n != nullptr ? reinterpret_cast<LRESULT>(drag_image(hwnd, *t, n)) : 0;
    }
    case TVM_SORTCHILDREN: {
      Node *n = lp == 0 || reinterpret_cast<HTREEITEM>(lp) == TVI_ROOT ? &t->root : node_of(*t, reinterpret_cast<HTREEITEM>(lp));
      if (n == nullptr) return FALSE;
      std::function<void(Node *)> sort = [&](Node *x) {
        std::stable_sort(x->children.begin(), x->children.end(),
                         [](auto &a, auto &b) { return strcasecmp(a->text.c_str(), b->text.c_str()) < 0; });
        if (wp)
          for (auto &c : x->children) sort(c.get());
      };
      sort(n);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      Node *n = node_of(*t, reinterpret_cast<HTREEITEM>(lp));
      if (n == nullptr) return FALSE;
      bool changed = false;
      for (Node *p = n->parent; p != nullptr && p->parent != nullptr; p = p->parent)
        if (!expanded(p)) {
          p->state |= TVIS_EXPANDED;
          changed = true;
        }
      int r = row_of(*t, n);
      if (r < static_cast<int>(t->top)) set_top(hwnd, *t, r);
      else if (r >= static_cast<int>(t->top) + visible_rows(hwnd, *t)) set_top(hwnd, *t, r - visible_rows(hwnd, *t) + 1);
      update_bar(hwnd, *t);
      InvalidateRect(hwnd, nullptr, TRUE);
      return changed;
    }
    case TVM_SETITEMHEIGHT: {
      int old = item_height(hwnd, *t);
      t->item_h = static_cast<int>(static_cast<int16_t>(wp)) <= 0 ? 0 : static_cast<int>(wp);
      update_bar(hwnd, *t);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TVM_GETITEMHEIGHT: return item_height(hwnd, *t);
    case TVM_SETBKCOLOR: {
      COLORREF old = t->bk;
      t->bk = static_cast<COLORREF>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old == CLR_NONE ? static_cast<COLORREF>(-1) : old);
    }
    case TVM_SETTEXTCOLOR: {
      COLORREF old = t->text_color;
      t->text_color = static_cast<COLORREF>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old == CLR_NONE ? static_cast<COLORREF>(-1) : old);
    }
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(t->bk == CLR_NONE ? static_cast<COLORREF>(-1) : t->bk);
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(t->text_color == CLR_NONE ? static_cast<COLORREF>(-1) : t->text_color);
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace plat::ctl
