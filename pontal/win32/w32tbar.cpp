// Toolbar model, layout and button painting: the one layout routine every
// toolbar step calls, the button arrays, painting of one button and the
// grip, the flat look's hot button, the enabled and checked tests, and the
// queries of quick help and the toolbar interface. The window and its mouse
// protocol are w32tbwin.cpp.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32odraw.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32rsrc.h"
#include "pontal/win32/w32tbint.h"
#include "pontal/win32/wininfo.h"

ToolbarGestures &TbGestures() {
  static ToolbarGestures g;
  return g;
}

ToolbarButtons *TbButtonsOf(const WinInfo *info) {
  return info != nullptr && info->kind == UIP_WI_TOOLBAR ? static_cast<ToolbarButtons *>(info->ext) : nullptr;
}
ToolbarButtons *TbButtonsOf(HWND window) { return TbButtonsOf(UIP_win32_win_info(window)); }

ToolbarRec *TbRecOf(const WinInfo *info) {
  if (info == nullptr || info->kind != UIP_WI_TOOLBAR) return nullptr;
  return DbRecOfKind<ToolbarRec>(UIP_win32_EnvOf(info), UIP_win32_SlotOf(info), KIND_TOOLBAR);
}

uint32_t TbFlagsOf(const WinInfo *info) {
  const ToolbarRec *rec = TbRecOf(info);
  return rec != nullptr ? rec->style : 0;
}

HMenuItem *TbItemsOf(const WinInfo *info) {
  const ToolbarRec *rec = TbRecOf(info);
  return rec != nullptr ? rec->tree : nullptr;
}

bool TbFlat() { return UIP_win32_IsLookRevision(5) != 0; }

void TbBuildButtons(ToolbarButtons *buttons, HMenuItem *first) {
  if (buttons == nullptr) return;
  buttons->items.clear();
  buttons->rects.clear();
  for (HMenuItem *n = first; n != nullptr; n = n->next)
    if (n->hidden == 0) buttons->items.push_back(n);
  buttons->rects.assign(buttons->items.size(), RECT{0, 0, 0, 0});
  buttons->count = static_cast<int32_t>(buttons->items.size());
}

uintptr_t TbNotify(HWND window, uint32_t reason, uintptr_t answer, uintptr_t state, HMenuItem *item,
                   uintptr_t value) {
  uintptr_t payload[5] = {reason, answer, state, reinterpret_cast<uintptr_t>(item), value};
  W32Api().CallToolbarHandler(window, payload);
  return payload[1];
}

void TbDockedSize(const ToolbarRec *rec, int32_t vertical, int32_t *width, int32_t *height) {
  int32_t x = 0, y = 0;
  *width = 0;
  *height = 0;
  if (rec == nullptr) return;
  UIP_win32_LayoutToolbar(nullptr, 0, 0, 0, static_cast<int32_t>(rec->layout2), static_cast<int32_t>(rec->layout1),
                          rec->tree, vertical != 0 ? 1 : 0, &x, &y, width, height, nullptr, 0);
}

namespace {

struct Sizes {
  int32_t bw, bh, sw, sh;
};

int32_t WidthOf(const HMenuItem *n, const Sizes &s) { return TbIsSeparator(n) ? s.sw : s.bw; }

// Visible items in chain order.
std::vector<HMenuItem *> Visible(HMenuItem *first) {
  std::vector<HMenuItem *> out;
  for (HMenuItem *n = first; n != nullptr; n = n->next)
    if (n->hidden == 0) out.push_back(n);
  return out;
}

void Put(RECT *rects, size_t i, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (rects != nullptr) rects[i] = RECT{left, top, right, bottom};
}

// Rows or columns; false when there is nothing to place.
void RowOrColumn(const std::vector<HMenuItem *> &items, const Sizes &s, int32_t orientation, int32_t *width,
                 int32_t *height, RECT *rects) {
  bool vertical = orientation != 0;
  if (orientation != -1) {
    if (*height != 0 && *height > *width) vertical = true;
    if (*width != 0 && *width > *height) vertical = false;
    if (*width != 0 && *width <= s.bw + 12 && *height == 0) vertical = true;
    if (*height != 0 && *height <= s.bh + 12 && *width == 0) vertical = false;
  }
  int32_t at = TbFlat() ? 14 : 6;
  for (size_t i = 0; i < items.size(); ++i) {
    if (vertical) {
      const int32_t h1 = TbIsSeparator(items[i]) ? s.sh : s.bh;
      Put(rects, i, 6, at, 6 + s.bw, at + h1);
      at += h1;
    } else {
      const int32_t w1 = WidthOf(items[i], s);
      Put(rects, i, at, 6, at + w1, 6 + s.bh);
      at += w1;
    }
  }
  if (vertical) {
    *height = at + 6;
    *width = s.bw + 12;
  } else {
    *width = at + 6;
    *height = s.bh + 12;
  }
}

// The wrap layout of a floating toolbar for width w; the unrounded height
// into *raw. The width and height come out rounded to the button grid.
void Wrap(const std::vector<HMenuItem *> &items, const Sizes &s, int32_t w, int32_t *width, int32_t *height,
          int32_t *raw, RECT *rects) {
  std::vector<int32_t> segments{0};
  for (HMenuItem *n : items) {
    const int32_t w1 = WidthOf(n, s);
    int32_t &seg = segments.back();
    if (!TbIsSeparator(n) && seg + w1 < w - 12) {
      seg += w1;
      continue;
    }
    if (TbIsSeparator(n) && seg + s.sw + s.bw < w - 12) seg += s.sw;
    segments.push_back(TbIsSeparator(n) ? 0 : w1);
  }
  int32_t x = 6, y = 6, line = segments[0] + 12, widest = 0;
  size_t seg = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const bool separator = TbIsSeparator(items[i]);
    const int32_t w1 = WidthOf(items[i], s);
    if (seg + 1 < segments.size() && (x + w1 >= w - 6 || separator)) {
      ++seg;
      const int32_t before = line;
      line += segments[seg];
      if (line > w) {
        widest = std::max(widest, before);
        line = segments[seg] + 12;
        x = 6;
        y += s.bh;
        if (separator) y += s.sh;
      }
    }
    Put(rects, i, x, y, x + w1, y + s.bh);
    if (!(separator && x == 6)) x += w1;
  }
  widest = std::max(widest, line);
  int32_t h = y + 6;
  if (x > 6) h += s.bh;
  *raw = h;
  int32_t wd = widest;
  if (w < s.bw + 12) wd = s.bw + 12;
  *width = ((wd + s.sw - 13) / s.sw) * s.sw + 12;
  *height = ((h + s.sh - 13) / s.sh) * s.sh + 12;
}

// Grid and text styles: flowing rows of equal cells in the given size.
void Grid(HWND parent, const std::vector<HMenuItem *> &items, uint32_t flags, Sizes s, int32_t width,
          int32_t height, RECT *rects) {
  if ((flags & TB_TEXT) != 0) {
    int32_t widest = 0, tallest = 0, buttons = 0;
    HDC dc = GetDC(parent);
    for (HMenuItem *n : items) {
      RECT box{0, 0, 32767, 32767}, out{0, 0, 0, 0};
      if (n->label[0] != '\0') UIP_win32_CalcLabelRect(parent, dc, n->label, 0, &box, &out);
      widest = std::max<int32_t>(widest, out.right - out.left);
      tallest = std::max<int32_t>(tallest, out.bottom - out.top);
      if (!TbIsSeparator(n)) ++buttons;
    }
    ReleaseDC(parent, dc);
    s.bw = widest;
    s.bh = tallest + 4;
    const int32_t rows = std::max(1, (height - 4) / s.bh);
    const int32_t columns = std::max(2, (buttons + rows - 1) / rows);
    s.bw = std::max(1, (width - 4) / columns);
  }
  int32_t x = 2, y = 2;
  for (size_t i = 0; i < items.size(); ++i) {
    const int32_t w1 = TbIsSeparator(items[i]) ? 0 : s.bw;
    if (x + w1 > width - 2) {
      x = 2;
      y += s.bh;
    }
    Put(rects, i, x, y, x + w1, y + s.bh);
    x += w1;
  }
}

void Palette(const std::vector<HMenuItem *> &items, const Sizes &s, int32_t width, RECT *rects) {
  int32_t x = 6, y = 6;
  for (size_t i = 0; i < items.size(); ++i) {
    const int32_t w1 = WidthOf(items[i], s);
    if (x + w1 >= width - 6) {
      x = 6;
      y += s.bh + 2;
    }
    Put(rects, i, x, y, x + w1, y + s.bh);
    x += w1;
  }
}

}  // namespace

int32_t UIP_win32_LayoutToolbar(HWND parent, uint32_t style, uint32_t exStyle, uint32_t flags, int32_t buttonWidth,
                                int32_t buttonHeight, HMenuItem *first, int32_t orientation, int32_t *x, int32_t *y,
                                int32_t *width, int32_t *height, RECT *rects, int32_t adjust) {
  if (first == nullptr || x == nullptr || y == nullptr || width == nullptr || height == nullptr) return 0;
  Sizes s{TbButtonSize(buttonWidth), TbButtonSize(buttonHeight), 0, 0};
  s.sw = s.bw / 4;
  s.sh = s.bh / 4;
  const std::vector<HMenuItem *> items = Visible(first);
  if (first->next == nullptr) {
    *width = s.bw + 12;
    *height = s.bh + 12;
    if (!items.empty()) Put(rects, 0, 6, 6, 6 + s.bw, 6 + s.bh);
  } else if ((flags & (TB_GRID | TB_TEXT)) != 0) {
    Grid(parent, items, flags, s, *width, *height, rects);
  } else if (flags == 0 || ((flags & TB_FLOATING) == 0 && (flags & TB_PALETTE) == 0) ||
             (*width == 0 && *height == 0) || (*width != 0 && *width < s.bw + 12) ||
             (*height != 0 && *height < s.bh + 12)) {
    if (items.empty()) return 0;
    RowOrColumn(items, s, orientation, width, height, rects);
    *x = std::max(*x, 1);
    *y = std::max(*y, 1);
  } else if ((flags & TB_PALETTE) != 0) {
    Palette(items, s, *width, rects);
  } else {
    if (items.empty()) return 0;
    int32_t w = 0, h = 0, raw = 0;
    if (*width != 0) {
      Wrap(items, s, *width, &w, &h, &raw, rects);
    } else {
      for (int32_t n = 1; n <= 127; ++n) {
        Wrap(items, s, n * s.sw + 12, &w, &h, &raw, nullptr);
        w = n * s.sw + 12;
        if (h <= *height) break;
      }
      if (w == s.bw + 12) {
        w = 0;
        h = 0;
        RowOrColumn(items, s, -1, &w, &h, rects);
        raw = h;
      } else {
        int32_t kept = 0;
        Wrap(items, s, w, &kept, &h, &raw, rects);
      }
    }
    if (rects != nullptr && !TbIsSeparator(items.back())) {
      const RECT &last = rects[items.size() - 1];
      if (last.right > w) w = last.right + s.sw;
      if (raw > h) h = raw + s.sh;
    }
    *width = w;
    *height = h;
  }
  if (adjust != 0 && (flags & TB_FLOATING) != 0 && (style != 0 || exStyle != 0)) {
    RECT r{*x, *y, *x + *width, *y + *height};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    *x = r.left;
    *y = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
  }
  return 0;
}

// ---- Enabled and checked tests ----

namespace {

int32_t ObjectWord(const HMenuItem *item, int32_t attribute, int32_t fallback) {
  if (item->object < 1 || item->object > 0xFFFF || DbRecord(1, static_cast<Entno>(item->object)) == nullptr)
    return fallback;
  int32_t value = fallback;
  if (W32Api().VaGetValues(static_cast<int32_t>(item->object), attribute, &value, 0) != 0) return fallback;
  return value;
}

bool HasObject(const HMenuItem *item) {
  return item->object >= 1 && item->object <= 0xFFFF && DbRecord(1, static_cast<Entno>(item->object)) != nullptr;
}

}  // namespace

int32_t TbEnabledTest(HWND window, HMenuItem *item, int32_t enabledDefault) {
  int32_t enabled = enabledDefault;
  if (item != nullptr) {
    enabled = item->enabled != 0 ? 1 : 0;
    if (HasObject(item)) {
      item->enabled = ObjectWord(item, UI_ATTR_ENABLED, 1) != 0 ? 1 : 0;
      enabled = static_cast<int32_t>(item->enabled);
      if (TbGestures().editMode != 0) {
        enabled = 1;
      } else if (enabled != 0) {
        const WgtRecord *rec = DbRecord(1, static_cast<Entno>(item->object));
        if (rec != nullptr && DbKind(1, rec->parent) == KIND_SET) {
          const auto *set = DbRecOfKind<SetRec>(1, rec->parent, KIND_SET);
          if (set != nullptr && set->cascadingItem != 0 && DbRecord(1, set->cascadingItem) != nullptr) {
            int32_t cascade = 1;
            W32Api().VaGetValues(static_cast<int32_t>(set->cascadingItem), UI_ATTR_ENABLED, &cascade, 0);
            if (cascade == 0) enabled = 0;
          }
        }
      }
    }
  }
  if (window != nullptr && !IsWindowEnabled(window)) enabled = 0;
  return enabled;
}

int32_t TbCheckedTest(HMenuItem *item, int32_t pressed) {
  if (item == nullptr) return pressed != 0 ? 1 : 0;
  if ((item->type == 1 || item->type == 2) && HasObject(item)) {
    if (ObjectWord(item, UI_ATTR_CHECKED, (item->flags & 2) != 0 ? 1 : 0) != 0)
      item->flags |= 2;
    else
      item->flags &= ~2u;
  }
  if (TbGestures().editMode != 0) return pressed != 0 ? 1 : 0;
  if (pressed != 0) return 1;
  return (item->flags & 2) != 0 ? 1 : 0;
}

// ---- Painting ----

namespace {

void DrawSeparator(HWND window, const WinInfo *info, const RECT &r) {
  RECT line;
  if (r.right - r.left >= r.bottom - r.top) {
    const int32_t cy = (r.top + r.bottom) / 2;
    line = RECT{r.left, cy - 2, r.right, cy};
  } else {
    const int32_t cx = (r.left + r.right) / 2;
    line = RECT{cx - 2, r.top, cx, r.bottom};
  }
  UIP_win32_DrawFrame(window, nullptr, 0, &line, info->bgColor, info->fgColor, 11);
}

void DrawTriangle(HDC dc, const RECT &r, bool enabled) {
  const POINT corners[3] = {{r.right - 12, r.bottom - 4}, {r.right - 4, r.bottom - 12}, {r.right - 4, r.bottom - 4}};
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(enabled ? BLACK_BRUSH : GRAY_BRUSH));
  Polygon(dc, corners, 3);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, r.right - 4, r.bottom - 12, nullptr);
  LineTo(dc, r.right - 12, r.bottom - 4);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

}  // namespace

int32_t UIP_win32_DrawToolbarButton(HWND window, WinInfo *info, HDC dc, HMenuItem *item, const RECT *rect,
                                    int32_t pressed, int32_t enabledDefault, int32_t hot) {
  if (info == nullptr || dc == nullptr || rect == nullptr || item == nullptr) return -1;
  W32Api().HideQuickHelp(0);
  int32_t enabled = TbEnabledTest(window, item, enabledDefault);
  const int32_t checked = TbCheckedTest(item, pressed);
  const uint32_t flags = TbFlagsOf(info);
  const bool flat = TbFlat();
  if (TbIsSeparator(item)) {
    if (flat && (flags & (TB_GRID | TB_TEXT)) != (TB_GRID | TB_TEXT)) DrawSeparator(window, info, *rect);
    return 0;
  }
  if (item->hidden != 0) return 0;
  HMenuItem *shown = item;
  const bool parent = item->firstChild != nullptr;
  if (parent) {
    if (item->currentChild == nullptr) item->currentChild = item->firstChild;
    shown = item->currentChild;
    enabled = TbEnabledTest(window, shown, enabledDefault) != 0 && enabled != 0 ? 1 : 0;
  }
  HANDLE icon = nullptr;
  const char *text = "";
  if ((flags & TB_TEXT) != 0) {
    text = item->label;
    info->justify = DT_CENTER | DT_VCENTER;
  } else if (shown->icon[0] != '\0') {
    const int32_t side = std::min<int32_t>(rect->right - rect->left, rect->bottom - rect->top);
    const int32_t old = UIP_win32_SetIconSize(side < 25 ? 16 : 32);
    icon = UIP_win32_load_resource(shown->icon, 1, 0);
    UIP_win32_SetIconSize(old);
  }
  const COLORREF savedBg = info->bgColor;
  const ToolbarRec *rec = TbRecOf(info);
  if (rec != nullptr && rec->fgRgb[3] != 0) info->bgColor = info->fgColor;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (flat && (flags & (TB_GRID | TB_TEXT)) == 0) {
    UIP_win32_DrawButtonFace(window, dc, text, icon, info->justify, rect, info->bgColor, info->fgColor, 0, 0,
                             enabled, checked);
    RECT frame = *rect;
    if (checked != 0)
      UIP_win32_DrawFrame(window, nullptr, 0, &frame, info->bgColor, info->fgColor, 10);
    else if (enabled != 0 && hot != -1)
      UIP_win32_DrawFrame(window, nullptr, 0, &frame, info->bgColor, info->fgColor, 8);
  } else {
    UIP_win32_DrawButtonFace(window, dc, text, icon, info->justify, rect, info->bgColor, info->fgColor, 0,
                             checked != 0 ? 11 : 9, enabled, 0);
  }
  if (parent) DrawTriangle(dc, *rect, enabled != 0);
  RestoreDC(dc, saved);
  info->bgColor = savedBg;
  return 0;
}

void TbDrawGrip(HWND window, const WinInfo *info, const RECT &client) {
  const bool upright = client.right - client.left >= client.bottom - client.top;
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t at = 6 + 4 * k;
    RECT bar = upright ? RECT{at, 6, at + 3, 6 + (client.bottom - client.top) - 12}
                       : RECT{6, at, 6 + (client.right - client.left) - 12, at + 3};
    UIP_win32_DrawFrame(window, nullptr, 0, &bar, info->bgColor, info->fgColor, 8);
  }
}

// ---- Hot tracking ----

namespace {

void PaintOne(HWND window, HMenuItem *item, const RECT &rect, int32_t pressed, int32_t hot) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return;
  HDC dc = GetDC(window);
  UIP_win32_DrawToolbarButton(window, info, dc, item, &rect, pressed, item != nullptr ? item->enabled : 1, hot);
  ReleaseDC(window, dc);
}

}  // namespace

void TbPaintButton(HWND window, HMenuItem *item, const RECT &rect, int32_t pressed, int32_t hot) {
  PaintOne(window, item, rect, pressed, hot);
}

void UIP_win32_ToolbarHotTrack(HWND toolbar, int32_t x, int32_t y) {
  if (!TbFlat()) return;
  ToolbarGestures &g = TbGestures();
  if (g.hotItem != nullptr && (toolbar != g.hotWindow || !TbInside(g.hotRect, x, y))) {
    HWND was = g.hotWindow;
    HMenuItem *item = g.hotItem;
    const RECT rect = g.hotRect;
    g.hotItem = nullptr;
    g.hotWindow = nullptr;
    if (TbButtonsOf(was) != nullptr) PaintOne(was, item, rect, 0, -1);
  }
  ToolbarButtons *buttons = TbButtonsOf(toolbar);
  if (toolbar == nullptr || buttons == nullptr || buttons->count == 0) return;
  for (size_t i = 0; i < buttons->items.size(); ++i) {
    HMenuItem *item = buttons->items[i];
    if (item == nullptr || TbIsSeparator(item) || !TbInside(buttons->rects[i], x, y)) continue;
    if (TbEnabledTest(toolbar, item, 1) == 0) continue;
    if (g.hotItem == item && g.hotWindow == toolbar) return;
    g.hotWindow = toolbar;
    g.hotItem = item;
    g.hotRect = buttons->rects[i];
    PaintOne(toolbar, item, buttons->rects[i], 0, 0);
    return;
  }
}

// ---- Queries ----

int32_t UIP_win32_ToolbarItemFromPoint(HWND toolbar, HWND preferred, POINT point, HMenuItem **item,
                                       HMenuItem **shown) {
  HWND window = preferred != nullptr && TbButtonsOf(preferred) != nullptr ? preferred : toolbar;
  const WinInfo *info = UIP_win32_win_info(window);
  ToolbarButtons *buttons = TbButtonsOf(info);
  if (buttons == nullptr || (TbFlagsOf(info) & TB_NOQUICKHELP) != 0) return -1;
  POINT p = point;
  ScreenToClient(window, &p);
  for (size_t i = 0; i < buttons->items.size(); ++i) {
    HMenuItem *n = buttons->items[i];
    if (n == nullptr || !TbInside(buttons->rects[i], p.x, p.y)) continue;
    if (item != nullptr) *item = n->currentChild != nullptr ? n->currentChild : n;
    if (shown != nullptr) *shown = n;
    return 0;
  }
  return -1;
}

int32_t UIP_win32_GetToolbarRect(HWND toolbar, int32_t *rect) {
  const WinInfo *info = UIP_win32_win_info(toolbar);
  if (rect == nullptr || TbButtonsOf(info) == nullptr) return -1;
  if (UIP_win32_GetResBox(toolbar, rect) != 0) return -1;
  if ((TbFlagsOf(info) & TB_FLOATING) != 0) {
    POINT origin{0, 0};
    ClientToScreen(toolbar, &origin);
    rect[0] = origin.x;
    rect[1] = origin.y;
  }
  return 0;
}

int32_t UIP_win32_GetToolbarItemRect(HWND toolbar, HMenuItem *item, int32_t *rect) {
  ToolbarButtons *buttons = TbButtonsOf(toolbar);
  if (buttons == nullptr || rect == nullptr) return -1;
  for (HMenuItem *n = item; n != nullptr; n = n->parent) {
    for (size_t i = 0; i < buttons->items.size(); ++i) {
      if (buttons->items[i] != n) continue;
      const RECT &r = buttons->rects[i];
      rect[0] = r.left;
      rect[1] = r.top;
      rect[2] = r.right - r.left;
      rect[3] = r.bottom - r.top;
      return 0;
    }
  }
  return -1;
}

namespace {

bool Shows(HMenuItem *n, uint32_t object) {
  if (n->object == object) return true;
  if (n->currentChild != nullptr && n->currentChild->object == object) return true;
  if (n->object >= 1 && n->object <= 0xFFFF) {
    const WgtRecord *rec = DbRecord(1, static_cast<Entno>(n->object));
    if (rec != nullptr && DbKind(1, rec->parent) == KIND_SET) {
      const auto *set = DbRecOfKind<SetRec>(1, rec->parent, KIND_SET);
      if (set != nullptr && set->cascadingItem == object) return true;
    }
  }
  return false;
}

}  // namespace

int32_t UIP_win32_UpdateToolbarItems(int32_t object) {
  if (object == -1) return -1;
  const EntDB *db = DbEnv(1);
  for (uint32_t s = 1; db != nullptr && s <= db->highest; ++s) {
    if (db->kinds[s] != KIND_TOOLBAR || db->records[s] == nullptr) continue;
    HWND window = static_cast<HWND>(db->records[s]->handle);
    ToolbarButtons *buttons = TbButtonsOf(window);
    if (buttons == nullptr || buttons->count == 0) continue;
    bool hit = false;
    for (HMenuItem *n : buttons->items)
      if (n != nullptr && Shows(n, static_cast<uint32_t>(object))) hit = true;
    if (!hit) continue;
    MSG waiting;
    if (!PeekMessageA(&waiting, window, UIP_WM_DEFERRED_UPDATE, UIP_WM_DEFERRED_UPDATE, PM_NOREMOVE))
      PostMessageA(window, UIP_WM_DEFERRED_UPDATE, 0, 0);
  }
  return 0;
}
