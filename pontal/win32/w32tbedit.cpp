// Toolbar customisation: the process-wide customisation mode, the button
// drag with its XOR outline and copy cursor, the drop target and its mark,
// and the three button edits (insert, reorder, delete), each of which
// changes the toolbar's item tree and regenerates its window in place. A
// drop is only reported (reason 9); the application makes the edits.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32tbint.h"
#include "pontal/win32/wininfo.h"

namespace {

HCURSOR CopyCursor() {
  ToolbarGestures &g = TbGestures();
  if (g.copyCursor != nullptr) return g.copyCursor;
  // An arrow from (1, 1) with a small plus sign at its upper right.
  uint8_t andMask[128], xorMask[128];
  std::memset(andMask, 0xFF, sizeof andMask);
  std::memset(xorMask, 0, sizeof xorMask);
  auto black = [&](int x, int y) { andMask[y * 4 + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8))); };
  auto white = [&](int x, int y) {
    black(x, y);
    xorMask[y * 4 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  };
  for (int y = 1; y < 17; ++y)
    for (int x = 1; x <= 1 + (y - 1) / 2 + 1 && x < 12; ++x) (x == 1 || x == 1 + (y - 1) / 2 + 1 || y == 16) ? black(x, y) : white(x, y);
  for (int i = 0; i < 7; ++i) {
    black(14 + i, 5);
    black(17, 2 + i);
  }
  g.copyCursor = CreateCursor(GetModuleHandleA(nullptr), 1, 1, 32, 32, andMask, xorMask);
  return g.copyCursor;
}

int32_t MoveFlag(const ToolbarRec *rec, const HMenuItem *item) {
  const ToolbarGestures &g = TbGestures();
  if (rec != nullptr && (rec->style & TB_PALETTE) != 0) return 0;
  if (GetKeyState(VK_CONTROL) < 0) return 0;
  if (item != nullptr && (item->state & TB_STATE_BUILTIN) != 0) return 0;
  if (g.dragItem != nullptr && (g.dragItem->state & TB_STATE_BUILTIN) != 0) return 0;
  return 1;
}

void ShowDragCursor() {
  ToolbarGestures &g = TbGestures();
  SetCursor(g.dragMove == 0 ? CopyCursor() : g.previousCursor);
}

void EndDrag(HWND window) {
  ToolbarGestures &g = TbGestures();
  if (GetCapture() == window) ReleaseCapture();
  W32Api().SetKeyRedirectWindow(nullptr);
  SetCursor(g.previousCursor);
  if (g.dragDC != nullptr) {
    UIP_win32_DrawXorOutline(g.dragDC, &g.dragOutline, 2);
    DeleteDC(g.dragDC);
  }
  g.dragDC = nullptr;
  g.dragItem = nullptr;
  g.dragWindow = nullptr;
}

struct Edit {
  HWND window;
  WinInfo *info;
  ToolbarRec *rec;
  ToolbarButtons *buttons;
};

bool OpenEdit(HWND toolbar, Edit *e) {
  e->window = toolbar;
  e->info = UIP_win32_win_info(toolbar);
  e->buttons = TbButtonsOf(e->info);
  e->rec = TbRecOf(e->info);
  if (e->buttons == nullptr || e->rec == nullptr || e->buttons->count == 0) return false;
  return (e->rec->style & (TB_PALETTE | TB_LOCKEDBUTTONS)) == 0;
}

int32_t Regenerate(const Edit &e) { return TbRegenerate(e.window, GetParent(e.window), nullptr) != nullptr ? 0 : -1; }

// A copy of item (with its sub-items) before or after target; target null
// puts it at the head of the chain. The new node.
HMenuItem *PutCopy(ToolbarRec *rec, const HMenuItem *item, HMenuItem *target, bool after) {
  HMenuItem *anchor = target != nullptr ? target : rec->tree;
  HMenuItem *node;
  if (anchor == nullptr) {
    node = W32Api().AddHMenuItem(nullptr, item, 0);
  } else {
    const bool head = !after && anchor->previous == nullptr;
    node = W32Api().AddHMenuItem(&anchor, item, after ? 0 : -1);
    if (node != nullptr && head) rec->tree = node;
  }
  if (node == nullptr) return nullptr;
  if (rec->tree == nullptr) rec->tree = node;
  node->firstChild = W32Api().CopyHMenuData(item->firstChild, node);
  node->currentChild = nullptr;
  return node;
}

HMenuItem *NewSeparator(ToolbarRec *rec, HMenuItem *target, bool after) {
  HMenuItem separator{};
  separator.type = TB_ITEM_SEPARATOR;
  separator.object = static_cast<uint32_t>(-1);
  separator.enabled = 1;
  return PutCopy(rec, &separator, target, after);
}

void Remove(ToolbarRec *rec, HMenuItem *node) { W32Api().DeleteHMenuItem(&rec->tree, node); }

// The probe of the drag size centred on a client point.
RECT Probe(POINT p) {
  const SIZE s = TbGestures().dragSize;
  return RECT{p.x - s.cx / 2, p.y - s.cy / 2, p.x + s.cx / 2, p.y + s.cy / 2};
}

// In the first half of the triangle cut along the diagonal from the
// bottom-left to the top-right corner.
bool UpperLeftTriangle(const RECT &r, POINT p) {
  const int64_t w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  return static_cast<int64_t>(p.x - r.left) * h + static_cast<int64_t>(p.y - r.top) * w < w * h;
}

HMenuItem *ButtonBefore(HMenuItem *n) {
  HMenuItem *p = n->previous;
  if (p != nullptr && TbIsSeparator(p)) p = p->previous;
  return p;
}
HMenuItem *ButtonAfter(HMenuItem *n) {
  HMenuItem *p = n->next;
  if (p != nullptr && TbIsSeparator(p)) p = p->next;
  return p;
}

bool CleanSeparators(ToolbarRec *rec) {
  bool changed = false;
  for (;;) {
    HMenuItem *bad = nullptr;
    HMenuItem *last = rec->tree;
    while (last != nullptr && last->next != nullptr) last = last->next;
    if (rec->tree != nullptr && rec->tree->next != nullptr && TbIsSeparator(rec->tree)) bad = rec->tree;
    else if (last != nullptr && last != rec->tree && TbIsSeparator(last)) bad = last;
    for (HMenuItem *n = rec->tree; bad == nullptr && n != nullptr && n->next != nullptr; n = n->next)
      if (TbIsSeparator(n) && TbIsSeparator(n->next)) bad = n->next;
    if (bad == nullptr) return changed;
    Remove(rec, bad);
    changed = true;
  }
}

}  // namespace

int32_t UIP_win32_GetToolbarEditMode(void) { return TbGestures().editMode; }

int32_t UIP_win32_SetToolbarEditMode(int32_t mode) {
  ToolbarGestures &g = TbGestures();
  const int32_t previous = g.editMode;
  g.editMode = mode != 0 ? 1 : 0;
  g.editByAlt = false;
  const EntDB *db = DbEnv(1);
  for (uint32_t s = 1; db != nullptr && s <= db->highest; ++s) {
    if (db->kinds[s] != KIND_TOOLBAR || db->records[s] == nullptr || db->records[s]->handle == nullptr) continue;
    PostMessageA(static_cast<HWND>(db->records[s]->handle), UIP_WM_DEFERRED_UPDATE, 0, 0);
  }
  UIP_win32_MarkDropTarget(nullptr, nullptr);
  return previous;
}

void UIP_win32_MarkDropTarget(HWND window, const RECT *rect) {
  if (TbFlat()) return;
  ToolbarGestures &g = TbGestures();
  if (g.marked && IsWindow(g.markWindow)) {
    HDC dc = GetDC(g.markWindow);
    DrawFocusRect(dc, &g.markRect);
    ReleaseDC(g.markWindow, dc);
  }
  g.marked = false;
  g.markWindow = window;
  if (window != nullptr && rect != nullptr && IsWindow(window)) {
    HDC dc = GetDC(window);
    DrawFocusRect(dc, rect);
    ReleaseDC(window, dc);
    g.markRect = *rect;
    g.marked = true;
  }
}

int32_t UIP_win32_DropTargetObject(HWND *window) {
  const DWORD pos = GetMessagePos();
  const POINT p{static_cast<int16_t>(LOWORD(pos)), static_cast<int16_t>(HIWORD(pos))};
  const RECT probe = Probe(p);
  HWND found = UIP_win32_FindWindowAt(&probe, p, 0, 0, 0, 0xFFFFFFFFu);
  if (found == nullptr) return -1;
  DWORD owner = 0, front = 0;
  GetWindowThreadProcessId(found, &owner);
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return -1;
  GetWindowThreadProcessId(foreground, &front);
  if (owner != GetCurrentProcessId() || front != GetCurrentProcessId()) return -1;
  HWND w = found;
  for (int i = 0; i < 4 && w != nullptr; ++i, w = GetParent(w)) {
    const uint32_t *data = UIP_win32_GetClientData(w);
    if (data == nullptr) continue;
    const EntDB *db = DbEnv(static_cast<int32_t>(data[1]));
    if (db == nullptr || data[0] < 1 || data[0] > db->highest) continue;
    if (window != nullptr) *window = w;
    return static_cast<int32_t>(data[0]);
  }
  return -1;
}

int32_t UIP_win32_DragToolbarButton(int32_t step, HWND toolbar, ToolbarRec *rec, UINT message, WPARAM wParam,
                                    LPARAM lParam, const RECT *button, HMenuItem *item) {
  ToolbarGestures &g = TbGestures();
  if (step == 0) {
    if (button == nullptr || item == nullptr) return 0;
    g.dragItem = item;
    g.dragWindow = toolbar;
    g.dragMove = MoveFlag(rec, item);
    CopyCursor();
    g.previousCursor = GetCursor();
    ShowDragCursor();
    SetCapture(toolbar);
    if (g.dragDC != nullptr) DeleteDC(g.dragDC);
    g.dragDC = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (g.dragDC != nullptr) {
      SelectObject(g.dragDC, GetStockObject(NULL_BRUSH));
      if (g.dragPen == nullptr) g.dragPen = CreatePen(PS_SOLID, 2, RGB(0x9B, 0x9B, 0x9B));
      SelectObject(g.dragDC, g.dragPen);
      SetROP2(g.dragDC, R2_XORPEN);
    }
    W32Api().SetKeyRedirectWindow(toolbar);
    g.dragOutline = *button;
    MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT *>(&g.dragOutline), 2);
    POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    ClientToScreen(toolbar, &at);
    g.dragStart = at;
    g.dragOffset = POINT{g.dragOutline.left - at.x, g.dragOutline.top - at.y};
    g.dragSize = SIZE{g.dragOutline.right - g.dragOutline.left, g.dragOutline.bottom - g.dragOutline.top};
    UIP_win32_DrawXorOutline(g.dragDC, &g.dragOutline, 2);
    UIP_win32_MarkDropTarget(toolbar, button);
    return 1;
  }
  if (g.dragItem == nullptr || g.dragWindow != toolbar) return 0;
  g.dragMove = MoveFlag(rec, item);
  if (step == 1) {
    if (message != WM_KEYDOWN || wParam != VK_ESCAPE) return 0;
    EndDrag(toolbar);
    return 1;
  }
  POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  ClientToScreen(toolbar, &at);
  if (step == 2) {
    ShowDragCursor();
    UIP_win32_DrawXorOutline(g.dragDC, &g.dragOutline, 2);
    g.dragOutline = RECT{at.x + g.dragOffset.x, at.y + g.dragOffset.y, at.x + g.dragOffset.x + g.dragSize.cx,
                         at.y + g.dragOffset.y + g.dragSize.cy};
    UIP_win32_DrawXorOutline(g.dragDC, &g.dragOutline, 2);
    return 1;
  }
  if (step != 3) return 0;
  HMenuItem *dragged = g.dragItem;
  EndDrag(toolbar);
  if (std::abs(at.x - g.dragStart.x) < 3 && std::abs(at.y - g.dragStart.y) < 3) return 1;
  g.dragItem = dragged;
  int32_t move = MoveFlag(rec, dragged);
  g.dragItem = nullptr;
  HWND under = nullptr;
  const int32_t target = UIP_win32_DropTargetObject(&under);
  if (under == toolbar && rec != nullptr && (rec->style & TB_CUSTOMISABLE) != 0) move = 1;
  TbNotify(toolbar, TBN_BUTTONDROP, 1, static_cast<uintptr_t>(move), dragged, static_cast<uintptr_t>(static_cast<intptr_t>(target)));
  return 1;
}

int32_t UIP_win32_InsertToolbarItem(HWND toolbar, int32_t x, int32_t y, const HMenuItem *item) {
  Edit e;
  if (item == nullptr || !OpenEdit(toolbar, &e)) return -1;
  HMenuItem *node = nullptr;
  if (e.rec->tree != nullptr && e.rec->tree->next == nullptr && TbIsSeparator(e.rec->tree)) {
    node = e.rec->tree;
    HMenuItem *children = node->firstChild;
    std::memcpy(node, item, offsetof(HMenuItem, currentChild));
    node->currentChild = nullptr;
    node->firstChild = children;
    W32Api().DestroyHMenuData(&node->firstChild);
    node->firstChild = W32Api().CopyHMenuData(item->firstChild, node);
  } else {
    POINT p{x, y};
    ScreenToClient(toolbar, &p);
    const RECT probe = Probe(p);
    for (size_t i = 0; i < e.buttons->items.size() && node == nullptr; ++i) {
      HMenuItem *target = e.buttons->items[i];
      RECT meet;
      if (target == nullptr || IntersectRect(&meet, &e.buttons->rects[i], &probe) == 0) continue;
      const RECT &r = e.buttons->rects[i];
      const bool after = 3 * (p.x - r.left) >= 2 * (r.right - r.left);
      node = PutCopy(e.rec, item, target, after);
      if (node == nullptr) return -1;
    }
    if (node == nullptr) {
      RECT window;
      GetWindowRect(toolbar, &window);
      const SIZE s = TbGestures().dragSize;
      const RECT screenProbe{x - s.cx / 2, y - s.cy / 2, x + s.cx / 2, y + s.cy / 2};
      RECT meet;
      if (IntersectRect(&meet, &window, &screenProbe) == 0) return 0;
      HMenuItem *last = e.rec->tree;
      while (last != nullptr && last->next != nullptr) last = last->next;
      node = UpperLeftTriangle(window, POINT{x, y}) ? PutCopy(e.rec, item, nullptr, false)
                                                    : PutCopy(e.rec, item, last, true);
      if (node == nullptr) return -1;
    }
  }
  node->state = (node->state & ~(TB_STATE_BUILTIN | TB_STATE_CLEARED)) | TB_STATE_INSERTED;
  return Regenerate(e);
}

int32_t UIP_win32_ReorderToolbarItem(HWND toolbar, int32_t x, int32_t y, HMenuItem *item) {
  Edit e;
  if (item == nullptr || !OpenEdit(toolbar, &e)) return -1;
  POINT p{x, y};
  ScreenToClient(toolbar, &p);
  HMenuItem *target = nullptr;
  bool after = false;
  for (size_t i = 0; i < e.buttons->items.size(); ++i) {
    HMenuItem *n = e.buttons->items[i];
    if (n == nullptr || TbIsSeparator(n) || !TbInside(e.buttons->rects[i], p.x, p.y)) continue;
    target = n;
    const RECT &r = e.buttons->rects[i];
    after = 2 * (p.x - r.left) >= r.right - r.left;
    break;
  }
  if (target == nullptr) {
    RECT w;
    GetWindowRect(toolbar, &w);
    const int32_t bw = TbButtonSize(static_cast<int32_t>(e.rec->layout2));
    const int32_t bh = TbButtonSize(static_cast<int32_t>(e.rec->layout1));
    bool firstHalf;
    if (w.bottom - w.top < 2 * bh)
      firstHalf = 2 * (x - w.left) < w.right - w.left;
    else if (w.right - w.left < 2 * bw)
      firstHalf = 2 * (y - w.top) < w.bottom - w.top;
    else
      firstHalf = UpperLeftTriangle(w, POINT{x, y});
    if (firstHalf) {
      target = e.rec->tree;
      after = false;
    } else {
      target = e.rec->tree;
      while (target != nullptr && target->next != nullptr) target = target->next;
      after = true;
    }
    if (target == nullptr) return 0;
  }
  HMenuItem *prev = ButtonBefore(item), *next = ButtonAfter(item);
  if ((target == prev && after) || (target == item && !after)) {
    target = item;
    after = false;
  } else if ((target == next && !after) || (target == item && after)) {
    target = item;
    after = true;
  }
  bool changed = false;
  if (target != item) {
    HMenuItem copy = *item;
    HMenuItem *node = PutCopy(e.rec, &copy, target, after);
    if (node == nullptr) return -1;
    Remove(e.rec, item);
    changed = true;
  } else if (!after) {
    HMenuItem *before = item->previous;
    if (before != nullptr && TbIsSeparator(before)) {
      Remove(e.rec, before);
      changed = true;
    } else if (before != nullptr) {
      changed = NewSeparator(e.rec, before, true) != nullptr;
    }
  } else {
    HMenuItem *behind = item->next;
    if (behind != nullptr && TbIsSeparator(behind)) {
      Remove(e.rec, behind);
      changed = true;
    } else if (behind != nullptr) {
      changed = NewSeparator(e.rec, item, true) != nullptr;
    }
  }
  changed = CleanSeparators(e.rec) || changed;
  if (!changed) return 0;
  return Regenerate(e);
}

int32_t UIP_win32_DeleteToolbarItem(HWND toolbar, HMenuItem *item) {
  Edit e;
  if (item == nullptr || !OpenEdit(toolbar, &e) || (item->state & TB_STATE_BUILTIN) != 0) return -1;
  if (item->previous == nullptr && item->next == nullptr) {
    W32Api().DestroyHMenuData(&item->firstChild);
    HMenuItem *parent = item->parent;
    std::memset(item, 0, offsetof(HMenuItem, currentChild));
    item->currentChild = nullptr;
    item->parent = parent;
    item->type = TB_ITEM_SEPARATOR;
    item->object = static_cast<uint32_t>(-1);
  } else {
    Remove(e.rec, item);
  }
  return Regenerate(e);
}
