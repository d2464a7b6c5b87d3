// Measuring and drawing menu items, for the bar and for popups: the menu
// font, item sizes (owner-drawn items are measured by the owner with
// WM_MEASUREITEM and drawn by it with WM_DRAWITEM), the popup's layout, and
// the look of items: highlighted, greyed (etched), checked (a check mark,
// or a bullet for radio items), with the accelerator text after a tab in
// its own column and an arrow for submenus.
#include <algorithm>
#include <cstring>

#include "platform/user/menu.h"
#include "platform/user/menudraw.h"
#include "platform/wingdi.h"

namespace plat::user {

namespace {

// The popup's border: a raised edge and one pixel more.
constexpr int kBorder = 3;

std::string label_part(const std::string &text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? text : text.substr(0, tab);
}

std::string accel_part(const std::string &text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

SIZE text_size(HDC hdc, const std::string &s) {
  RECT r{0, 0, 0, 0};
  if (!s.empty()) DrawTextA(hdc, s.c_str(), static_cast<int>(s.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Draws a DFC_MENU glyph (black on white) in a colour, leaving the rest of
// the rectangle as it is.
void draw_glyph(HDC hdc, RECT r, UINT kind, COLORREF color) {
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, mask);
  RECT m{0, 0, w, h};
  DrawFrameControl(mem, &m, DFC_MENU, kind);
  COLORREF text = SetTextColor(hdc, RGB(0, 0, 0));
  COLORREF back = SetBkColor(hdc, RGB(255, 255, 255));
  BitBlt(hdc, r.left, r.top, w, h, mem, 0, 0, SRCAND);
  SetTextColor(hdc, color);
  SetBkColor(hdc, RGB(0, 0, 0));
  BitBlt(hdc, r.left, r.top, w, h, mem, 0, 0, SRCPAINT);
  SetTextColor(hdc, text);
  SetBkColor(hdc, back);
  SelectObject(mem, old);
  DeleteObject(mask);
  DeleteDC(mem);
}

void draw_text(HDC hdc, const std::string &s, RECT r, UINT flags, bool grey, COLORREF color) {
  if (s.empty()) return;
  SetBkMode(hdc, TRANSPARENT);
  if (grey) {
    // Etched: a highlight copy one pixel down and right, then grey.
    OffsetRect(&r, 1, 1);
    SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(hdc, s.c_str(), static_cast<int>(s.size()), &r, flags);
    OffsetRect(&r, -1, -1);
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    SetTextColor(hdc, color);
  }
  DrawTextA(hdc, s.c_str(), static_cast<int>(s.size()), &r, flags);
}

// A bitmap item: the system's own bitmaps (an MDI child's icon and caption
// boxes on the frame's bar) or the caller's bitmap.
void draw_bitmap_item(HDC hdc, const MenuItem &it, RECT r, bool selected) {
  uintptr_t which = reinterpret_cast<uintptr_t>(it.bitmap);
  int cx = GetSystemMetrics(SM_CXMENUSIZE) - 2, cy = GetSystemMetrics(SM_CYMENUSIZE) - 4;
  RECT box{r.left + 1, r.top + (r.bottom - r.top - cy) / 2, r.left + 1 + cx, r.top + (r.bottom - r.top - cy) / 2 + cy};
  if (which == reinterpret_cast<uintptr_t>(HBMMENU_SYSTEM)) {
    HWND child = reinterpret_cast<HWND>(it.data);
    HICON icon = reinterpret_cast<HICON>(SendMessageA(child, WM_GETICON, 0, 0));
    if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongA(child, GCL_HICONSM));
    if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongA(child, GCL_HICON));
    if (icon != nullptr) {
      int s = GetSystemMetrics(SM_CXSMICON);
      DrawIconEx(hdc, box.left, r.top + (r.bottom - r.top - s) / 2, icon, s, s, 0, nullptr, DI_NORMAL);
    }
    return;
  }
  UINT kind = 0;
  switch (which) {
    case 2: kind = DFCS_CAPTIONRESTORE; break;
    case 3:
    case 7: kind = DFCS_CAPTIONMIN | (which == 7 ? DFCS_INACTIVE : 0); break;
    case 5:
    case 6: kind = DFCS_CAPTIONCLOSE | (which == 6 ? DFCS_INACTIVE : 0); break;
    default: break;
  }
  if (kind != 0) {
    DrawFrameControl(hdc, &box, DFC_CAPTION, kind | (selected ? DFCS_PUSHED : 0));
    return;
  }
  if (which >= 16) {
    BITMAP bm{};
    GetObjectA(it.bitmap, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, it.bitmap);
    BitBlt(hdc, r.left + 2, r.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
}

}  // namespace

HFONT menu_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

SIZE measure_owner_drawn(HWND owner, const MenuItem &it) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_MENU;
  mis.itemID = it.id;
  mis.itemData = it.data;
  mis.itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENU));
  if (owner != nullptr) SendMessageA(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  return SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
}

SIZE menu_popup_layout(Menu *m, HWND owner) {
  HDC hdc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, menu_font());
  int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;
  int row = GetSystemMetrics(SM_CYMENU) - 1;
  int label_w = 0, accel_w = 0;
  HMENU handle = m->handle;
  // Measure first (owner-drawn items call the owner, which may change the
  // menu: the record is found again afterwards).
  std::vector<SIZE> sizes;
  std::vector<MenuItem> items = m->items;
  for (const MenuItem &it : items) {
    SIZE s{0, row};
    if (it.type & MFT_SEPARATOR) {
      s.cy = row / 2;
    } else if (it.type & MFT_OWNERDRAW) {
      s = measure_owner_drawn(owner, it);
      label_w = std::max(label_w, static_cast<int>(s.cx));
    } else {
      SIZE a = text_size(hdc, label_part(it.text)), b = text_size(hdc, accel_part(it.text));
      label_w = std::max(label_w, static_cast<int>(a.cx));
      accel_w = std::max(accel_w, static_cast<int>(b.cx));
      s.cy = std::max(row, static_cast<int>(a.cy) + 4);
    }
    sizes.push_back(s);
  }
  SelectObject(hdc, old);
  ReleaseDC(nullptr, hdc);
  m = menu_get(handle);
  if (m == nullptr) return SIZE{0, 0};
  int arrow = check;
  int width = check + label_w + (accel_w > 0 ? accel_w + 16 : 0) + arrow;
  int y = kBorder;
  for (size_t i = 0; i < m->items.size() && i < sizes.size(); ++i) {
    m->items[i].rect = RECT{kBorder, y, kBorder + width, y + sizes[i].cy};
    y += sizes[i].cy;
  }
  m->size = SIZE{width + 2 * kBorder, y + kBorder};
  return m->size;
}

void draw_popup_item(HDC hdc, HWND owner, Menu *m, size_t index, bool selected) {
  const MenuItem &it = m->items[index];
  RECT r = it.rect;
  bool grey = (it.state & MFS_GRAYED) != 0;
  if (it.type & MFT_SEPARATOR) {
    FillRect(hdc, &r, GetSysColorBrush(COLOR_MENU));
    RECT line{r.left, r.top + (r.bottom - r.top) / 2 - 1, r.right, r.top + (r.bottom - r.top) / 2 + 1};
    DrawEdge(hdc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  if (it.type & MFT_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = it.id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (selected ? ODS_SELECTED : 0) | ((it.state & MFS_CHECKED) ? ODS_CHECKED : 0) |
                    ((it.state & MF_GRAYED) ? ODS_GRAYED : 0) | ((it.state & MF_DISABLED) ? ODS_DISABLED : 0);
    dis.hwndItem = reinterpret_cast<HWND>(m->handle);
    dis.hDC = hdc;
    dis.rcItem = r;
    dis.itemData = it.data;
    FillRect(hdc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (owner != nullptr) SendMessageA(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  FillRect(hdc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  COLORREF color = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;
  if (it.state & MFS_CHECKED) {
    int size = GetSystemMetrics(SM_CXMENUCHECK);
    RECT c{r.left + 2, r.top + (r.bottom - r.top - size) / 2, r.left + 2 + size, r.top + (r.bottom - r.top - size) / 2 + size};
    draw_glyph(hdc, c, (it.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK,
               grey ? GetSysColor(COLOR_GRAYTEXT) : color);
  }
  HGDIOBJ old = SelectObject(hdc, menu_font());
  RECT text{r.left + check, r.top, r.right - check, r.bottom};
  bool etched = grey && !selected;
  draw_text(hdc, label_part(it.text), text, DT_SINGLELINE | DT_VCENTER | DT_LEFT, etched,
            grey && selected ? GetSysColor(COLOR_GRAYTEXT) : color);
  std::string accel = accel_part(it.text);
  if (!accel.empty()) {
    SIZE a = text_size(hdc, accel);
    RECT ar{text.right - a.cx, r.top, text.right, r.bottom};
    draw_text(hdc, accel, ar, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX, etched,
              grey && selected ? GetSysColor(COLOR_GRAYTEXT) : color);
  }
  SelectObject(hdc, old);
  if (it.submenu != nullptr) {
    int size = GetSystemMetrics(SM_CXMENUCHECK);
    RECT a{r.right - size - 2, r.top + (r.bottom - r.top - size) / 2, r.right - 2, r.top + (r.bottom - r.top - size) / 2 + size};
    draw_glyph(hdc, a, DFCS_MENUARROW, grey ? GetSysColor(COLOR_GRAYTEXT) : color);
  }
}

void draw_popup(HDC hdc, HWND owner, Menu *m, int selected) {
  RECT all{0, 0, m->size.cx, m->size.cy};
  FillRect(hdc, &all, GetSysColorBrush(COLOR_MENU));
  DrawEdge(hdc, &all, EDGE_RAISED, BF_RECT);
  HMENU handle = m->handle;
  for (size_t i = 0; i < m->items.size(); ++i) {
    draw_popup_item(hdc, owner, m, i, static_cast<int>(i) == selected);
    // An owner-drawn item may have changed the menu.
    if ((m = menu_get(handle)) == nullptr) return;
  }
}

void draw_bar_item(HDC hdc, HWND owner, Menu *m, size_t index, bool selected, bool open) {
  const MenuItem &it = m->items[index];
  RECT r = it.rect;
  FillRect(hdc, &r, GetSysColorBrush(COLOR_MENU));
  if (IsRectEmpty(&r)) return;
  if (it.type & MFT_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = it.id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (selected ? ODS_SELECTED : 0) | ((it.state & MF_GRAYED) ? ODS_GRAYED : 0);
    dis.hwndItem = reinterpret_cast<HWND>(m->handle);
    dis.hDC = hdc;
    dis.rcItem = r;
    dis.itemData = it.data;
    if (owner != nullptr) SendMessageA(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (it.type & MFT_BITMAP) {
    draw_bitmap_item(hdc, it, r, selected);
    return;
  }
  if (selected) {
    RECT e = r;
    DrawEdge(hdc, &e, open ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
  HGDIOBJ old = SelectObject(hdc, menu_font());
  RECT text = r;
  if (selected && open) OffsetRect(&text, 1, 1);
  draw_text(hdc, label_part(it.text), text, DT_SINGLELINE | DT_VCENTER | DT_CENTER, (it.state & MFS_GRAYED) != 0,
            GetSysColor(COLOR_MENUTEXT));
  SelectObject(hdc, old);
}

SIZE bar_item_size(HDC hdc, HWND owner, const MenuItem &it) {
  if (it.type & MFT_SEPARATOR) return SIZE{0, 0};
  if (it.type & MFT_OWNERDRAW) return measure_owner_drawn(owner, it);
  if (it.type & MFT_BITMAP) {
    if (reinterpret_cast<uintptr_t>(it.bitmap) < 16)
      return SIZE{GetSystemMetrics(SM_CXMENUSIZE), GetSystemMetrics(SM_CYMENU)};
    BITMAP bm{};
    GetObjectA(it.bitmap, sizeof bm, &bm);
    return SIZE{bm.bmWidth + 4, std::max(static_cast<int>(bm.bmHeight), GetSystemMetrics(SM_CYMENU))};
  }
  SIZE s = text_size(hdc, label_part(it.text));
  return SIZE{s.cx + 16, GetSystemMetrics(SM_CYMENU)};
}

}  // namespace plat::user
