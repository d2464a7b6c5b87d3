// Grid panes (see w32nlbox.h): the cell list, drawing of visible cells,
// scrolling by moving window contents, the window procedure that hands
// input to the owner, and the in-place editor a pane carries.
//
// Every callback may run an application handler that destroys the pane's
// window, so code that goes on after a callback keeps the window handle and
// stops once the window is gone (the record goes with it).
#include "pontal/win32/w32nlbox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr char kClassName[] = "UIP_NLBox";
constexpr UINT kClassStyle = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;  // 43
constexpr uint32_t kEditorStyle = ES_AUTOHSCROLL | ES_AUTOVSCROLL;             // 0xC0
constexpr int32_t kEditorLimit = 255;
constexpr uint8_t kEditorFrame = 11;

struct PaneState {
  ATOM classAtom = 0;
  int32_t swallow = 0;  // WM_CHAR still to be swallowed after WM_IME_CHAR
};
PaneState g_pane;

bool Alive(HWND window) {
  return IsWindow(window) != FALSE;
}

int32_t TopIndex(const NLBoxPane *p) {
  return p->top != nullptr ? p->top->index : 0;
}

bool Visible(const NLBoxPane *p, int32_t index) {
  if (p->top == nullptr) return false;
  return index >= p->top->index && index <= p->top->index + p->visRows - 1;
}

int32_t VisRowsFor(int32_t h, int32_t rowHeight) {
  if (rowHeight <= 0 || h <= 0) return 0;
  return (h + rowHeight - 1) / rowHeight;
}

uint32_t Call(NLBoxPane *p, uint32_t code, WPARAM wParam, LPARAM lParam) {
  return p->callback != nullptr ? p->callback(p, code, wParam, lParam) : 0;
}

void EraseRect(NLBoxPane *p, RECT r) {
  if (p->callback == nullptr) return;
  HDC dc = GetDC(p->wnd);
  Call(p, NLB_ERASE, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&r));
  ReleaseDC(p->wnd, dc);
}

NLBoxCell *NewCell(const char *text, uintptr_t data) {
  auto *c = static_cast<NLBoxCell *>(std::calloc(1, sizeof(NLBoxCell)));
  if (c == nullptr) return nullptr;
  if (text != nullptr && text[0] != 0) {
    const size_t n = std::strlen(text);
    c->text = static_cast<char *>(std::malloc(n + 1));
    if (c->text == nullptr) {
      std::free(c);
      return nullptr;
    }
    std::memcpy(c->text, text, n + 1);
    c->textSize = static_cast<uint32_t>(n + 1);
  }
  c->data = data;
  return c;
}

void FreeCell(NLBoxCell *c) {
  std::free(c->text);
  std::free(c);
}

// Draws one cell (whole, selection or focus); false when nothing was drawn
// or the pane went away during the drawing.
bool DrawCell(NLBoxPane *p, NLBoxCell *cell, uint32_t action) {
  RECT r;
  if (!UIP_win32_NLBoxCellRect(p, cell, &r)) return false;
  HWND wnd = p->wnd;
  HDC dc = GetDC(wnd);
  NLBoxDrawItem item{p->id, cell->index, action, 0, wnd, dc, cell->data, r};
  if (cell->selected != 0) item.state |= 2;
  if (cell->focus != 0) item.state |= 1;
  const bool clip = r.bottom > p->h || r.right > p->w;
  if (clip) IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  if (action == 1 || action == 2) {
    cell->focusDrawn = 0;
    item.state &= ~1u;
    Call(p, NLB_DRAW, static_cast<WPARAM>(p->id), reinterpret_cast<LPARAM>(&item));
  } else {
    Call(p, NLB_FOCUSMARK, static_cast<WPARAM>(p->id), reinterpret_cast<LPARAM>(&item));
  }
  if (!Alive(wnd)) return false;
  if (cell->focus != cell->focusDrawn) {
    cell->focusDrawn = cell->focus;
    item.action = 3;
    item.state = (item.state & ~1u) | (cell->focus != 0 ? 1u : 0u);
    Call(p, NLB_DRAW, static_cast<WPARAM>(p->id), reinterpret_cast<LPARAM>(&item));
    if (!Alive(wnd)) return false;
  }
  if (clip) SelectClipRgn(dc, nullptr);
  ReleaseDC(wnd, dc);
  if (p->editIndex >= 0) {
    if (cell->index == p->editIndex) UIP_win32_NLBoxPlaceEditor(p);
    if (!Visible(p, p->editIndex)) UIP_win32_NLBoxHideEditor(p);
  }
  return true;
}

// Draws a changed cell now, or owes it while drawing is off.
void Redraw(NLBoxPane *p, NLBoxCell *cell, uint32_t action) {
  if (p->redrawOn != 0)
    DrawCell(p, cell, action);
  else
    p->paintPending = 1;
}

// Draws cells from cell on while they are visible; false when the pane
// went away.
bool DrawFrom(NLBoxPane *p, NLBoxCell *cell) {
  HWND wnd = p->wnd;
  for (; cell != nullptr && Visible(p, cell->index); cell = cell->next) {
    NLBoxCell *next = cell->next;
    DrawCell(p, cell, 1);
    if (!Alive(wnd)) return false;
    if (next != cell->next) break;  // the list changed under the drawing
  }
  return true;
}

// Erases and draws the visible cells from cell on, up to and including
// last when given, after a scroll has moved them; false when the pane's
// window (wnd) went away.
bool RepaintFrom(NLBoxPane *p, HWND wnd, NLBoxCell *cell, const NLBoxCell *last) {
  for (; cell != nullptr && Visible(p, cell->index); cell = cell->next) {
    RECT r;
    UIP_win32_NLBoxCellRect(p, cell, &r);
    EraseRect(p, r);
    if (!Alive(wnd)) return false;
    DrawCell(p, cell, 1);
    if (!Alive(wnd)) return false;
    if (cell == last) break;
  }
  return true;
}

void EraseBelowTail(NLBoxPane *p) {
  if (p->tail == nullptr || p->top == nullptr || !Visible(p, p->tail->index)) return;
  const int32_t shown = p->tail->index - p->top->index + 1;
  if (shown >= p->visRows) return;
  EraseRect(p, RECT{0, shown * p->rowHeight, p->w, p->h});
}

void Link(NLBoxPane *p, NLBoxCell *c) {
  c->index = p->cellCount;
  c->prev = p->tail;
  if (p->tail != nullptr)
    p->tail->next = c;
  else
    p->head = c;
  p->tail = c;
  if (p->top == nullptr) p->top = c;
  ++p->cellCount;
}

bool RegisterClass(HBRUSH background) {
  if (g_pane.classAtom != 0) return true;
  WNDCLASSA wc{};
  wc.style = kClassStyle;
  wc.lpfnWndProc = UIP_win32_NLBoxProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = background;
  wc.lpszClassName = kClassName;
  g_pane.classAtom = RegisterClassA(&wc);
  return g_pane.classAtom != 0;
}

void PaintUpdate(NLBoxPane *p, HWND wnd) {
  PAINTSTRUCT ps;
  BeginPaint(wnd, &ps);
  RECT mine, parent, meet;
  GetWindowRect(wnd, &mine);
  GetWindowRect(GetParent(wnd), &parent);
  if (IntersectRect(&meet, &mine, &parent) == FALSE) {
    EndPaint(wnd, &ps);
    return;
  }
  if (p->head != nullptr) {
    if (p->redrawOn != 0)
      UIP_win32_NLBoxPaint(p, &ps.rcPaint);
    else
      p->paintPending = 1;
  }
  if (!Alive(wnd)) return;
  EndPaint(wnd, &ps);
  Call(p, NLB_PAINTED, 0, 0);
}

}  // namespace

bool UIP_win32_NLBoxCellRect(const NLBoxPane *p, const NLBoxCell *cell, RECT *rect) {
  if (p == nullptr || cell == nullptr || !Visible(p, cell->index)) return false;
  const int32_t top = (cell->index - TopIndex(p)) * p->rowHeight;
  *rect = RECT{0, top, p->w, top + p->rowHeight};
  return true;
}

NLBoxPane *UIP_win32_CreateNLBox(HINSTANCE instance, HWND parent, COLORREF background, NLBoxCallback callback,
                                 int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rowHeight,
                                 int32_t border, int32_t show, HWND owner) {
  auto *p = static_cast<NLBoxPane *>(std::calloc(1, sizeof(NLBoxPane)));
  if (p == nullptr) return nullptr;
  p->id = id;
  p->x = x;
  p->y = y;
  p->w = w;
  p->h = h;
  p->rowHeight = std::max<int32_t>(rowHeight, 1);
  p->editIndex = -1;
  p->redrawOn = 1;
  p->parent = parent;
  p->lbox = owner;
  p->callback = callback;
  p->brush = CreateSolidBrush(background);
  if (!RegisterClass(p->brush)) {
    DeleteObject(p->brush);
    std::free(p);
    return nullptr;
  }
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (border != 0 ? WS_BORDER : 0);
  p->wnd = CreateWindowExA(0, kClassName, "", style, x, y, w, h, parent, reinterpret_cast<HMENU>(p), instance,
                           nullptr);
  if (p->wnd == nullptr) {
    DeleteObject(p->brush);
    std::free(p);
    return nullptr;
  }
  RECT client;
  GetClientRect(p->wnd, &client);
  p->w = client.right;
  p->h = client.bottom;
  p->visRows = VisRowsFor(p->h, p->rowHeight);
  EraseRect(p, RECT{0, 0, p->w, p->h});
  if (show != 0) {
    ShowWindow(p->wnd, SW_SHOWNA);
    UpdateWindow(p->wnd);
  }
  return p;
}

NLBoxPane *UIP_win32_NLBoxOf(HWND window) {
  if (window == nullptr || g_pane.classAtom == 0) return nullptr;
  char cls[16] = "";
  if (GetClassNameA(window, cls, sizeof cls) == 0 || std::strcmp(cls, kClassName) != 0) return nullptr;
  return reinterpret_cast<NLBoxPane *>(GetWindowLongPtrA(window, GWLP_ID));
}

NLBoxCell *UIP_win32_NLBoxFindCell(NLBoxPane *p, int32_t index) {
  if (p == nullptr || index < 0 || index >= p->cellCount) return nullptr;
  if (p->cursor != nullptr && p->cursor->index == index) return p->cursor;
  NLBoxCell *start;
  if (p->useIter != 0 && p->iter != nullptr)
    start = p->iter;
  else if (Visible(p, index))
    start = p->top;
  else if (p->cursor != nullptr && index > p->cursor->index)
    start = p->cursor;
  else
    start = p->head;
  if (start == nullptr) return nullptr;
  if (index < start->index) start = p->head;
  if (index - start->index >= (p->cellCount - start->index) / 2) {
    for (NLBoxCell *c = p->tail; c != nullptr && c->index >= index; c = c->prev)
      if (c->index == index) return c;
    return nullptr;
  }
  for (NLBoxCell *c = start; c != nullptr && c->index <= index; c = c->next)
    if (c->index == index) return c;
  return nullptr;
}

int32_t UIP_win32_NLBoxAppend(NLBoxPane *p, const char *text, uintptr_t data, int32_t draw) {
  if (p == nullptr) return 0;
  NLBoxCell *c = NewCell(text, data);
  if (c == nullptr) return 0;
  Link(p, c);
  if (draw != 0) Redraw(p, c, 1);
  return 1;
}

int32_t UIP_win32_NLBoxInsert(NLBoxPane *p, int32_t index, const char *text, uintptr_t data) {
  if (p == nullptr) return 0;
  if (index < 0) return UIP_win32_NLBoxAppend(p, text, data, 1);
  if (index >= p->cellCount - 1) index = p->cellCount - 1;
  NLBoxCell *at = UIP_win32_NLBoxFindCell(p, index);
  if (at == nullptr) return 0;
  NLBoxCell *c = NewCell(text, data);
  if (c == nullptr) return 0;
  const bool atHead = at->prev == nullptr;
  c->index = at->index;
  c->next = at;
  c->prev = at->prev;
  if (at->prev != nullptr)
    at->prev->next = c;
  else
    p->head = c;
  at->prev = c;
  if (atHead && p->top == at) p->top = c;
  for (NLBoxCell *k = at; k != nullptr; k = k->next) ++k->index;
  ++p->cellCount;
  if (Visible(p, c->index)) {
    if (p->redrawOn != 0)
      DrawFrom(p, c);
    else
      p->paintPending = 1;
  }
  return 1;
}

int32_t UIP_win32_NLBoxReplace(NLBoxPane *p, int32_t index, const char *text, uintptr_t data) {
  NLBoxCell *c = UIP_win32_NLBoxFindCell(p, index);
  if (c == nullptr) return 0;
  int32_t result = 1;
  if (text == nullptr || text[0] == 0) {
    std::free(c->text);
    c->text = nullptr;
    c->textSize = 0;
  } else {
    const size_t n = std::strlen(text);
    if (n >= c->textSize) {
      std::free(c->text);
      c->text = static_cast<char *>(std::malloc(n + 1));
      c->textSize = c->text != nullptr ? static_cast<uint32_t>(n + 1) : 0;
    }
    if (c->text != nullptr)
      std::memcpy(c->text, text, n + 1);
    else
      result = 0;
  }
  c->data = data;
  Redraw(p, c, 1);
  return result;
}

int32_t UIP_win32_NLBoxDelete(NLBoxPane *p, int32_t index) {
  NLBoxCell *c = UIP_win32_NLBoxFindCell(p, index);
  if (c == nullptr) return 0;
  HWND wnd = p->wnd;
  RECT r;
  const bool wasVisible = UIP_win32_NLBoxCellRect(p, c, &r);
  if (wasVisible) {
    EraseRect(p, r);
    if (!Alive(wnd)) return 0;
    if (p->editIndex == c->index) UIP_win32_NLBoxHideEditor(p);
  }
  if (c->selected != 0) --p->selCount;
  if (p->head == c) p->head = c->next;
  if (p->tail == c) p->tail = c->prev;
  if (p->cursor == c) p->cursor = c->next;
  if (p->top == c) p->top = c->next != nullptr ? c->next : c->prev;
  if (p->focusCell == c) p->focusCell = nullptr;
  // The iteration must never walk from a freed cell.
  if (p->iter == c) p->iter = c->next;
  if (c->prev != nullptr) c->prev->next = c->next;
  if (c->next != nullptr) c->next->prev = c->prev;
  NLBoxCell *following = c->next;
  FreeCell(c);
  for (NLBoxCell *k = following; k != nullptr; k = k->next) --k->index;
  --p->cellCount;
  if (p->editIndex > index) --p->editIndex;
  if (wasVisible) {
    if (p->redrawOn != 0) {
      if (!DrawFrom(p, following)) return 1;
      EraseBelowTail(p);
    } else {
      p->paintPending = 1;
    }
  }
  return 1;
}

int32_t UIP_win32_NLBoxClear(NLBoxPane *p) {
  if (p == nullptr) return 0;
  for (NLBoxCell *c = p->tail; c != nullptr;) {
    NLBoxCell *prev = c->prev;
    FreeCell(c);
    c = prev;
  }
  p->head = p->tail = p->top = p->focusCell = p->cursor = p->iter = nullptr;
  p->cellCount = 0;
  p->selCount = 0;
  if (p->editIndex >= 0) UIP_win32_NLBoxHideEditor(p);
  if (p->redrawOn != 0)
    UIP_win32_NLBoxErase(p);
  else
    p->paintPending = 1;
  return 1;
}

int32_t UIP_win32_NLBoxDestroy(NLBoxPane *p) {
  if (p == nullptr) return 0;
  DestroyWindow(p->wnd);  // WM_DESTROY clears and frees the record
  return 1;
}

int32_t UIP_win32_NLBoxCellText(NLBoxPane *p, int32_t index, int32_t *length, char **text) {
  NLBoxCell *c = UIP_win32_NLBoxFindCell(p, index);
  if (c == nullptr) return 0;
  if (length != nullptr) *length = c->text != nullptr ? static_cast<int32_t>(std::strlen(c->text)) : 0;
  if (text != nullptr) *text = c->text;
  return 1;
}

int32_t UIP_win32_NLBoxCellData(NLBoxPane *p, int32_t index, uintptr_t *data) {
  if (p == nullptr) return 0;
  if (NLBoxCell *c = UIP_win32_NLBoxFindCell(p, index); c != nullptr && data != nullptr) *data = c->data;
  return 1;
}

int32_t UIP_win32_NLBoxSetData(NLBoxPane *p, int32_t index, uintptr_t data) {
  if (p == nullptr) return 0;
  if (NLBoxCell *c = UIP_win32_NLBoxFindCell(p, index)) c->data = data;
  return 1;
}

int32_t UIP_win32_NLBoxIsSelected(NLBoxPane *p, int32_t index) {
  NLBoxCell *c = UIP_win32_NLBoxFindCell(p, index);
  return c != nullptr ? c->selected : 0;
}

int32_t UIP_win32_NLBoxSelectRange(NLBoxPane *p, int32_t first, int32_t last, int32_t state) {
  if (p == nullptr) return 0;
  if (first == -1) {
    first = 0;
    last = p->cellCount - 1;
  }
  if (first < 0 || last < 0 || first >= p->cellCount || last >= p->cellCount) return 0;
  if (first > last) std::swap(first, last);
  const uint8_t mark = state != 0 ? 1 : 0;
  HWND wnd = p->wnd;
  NLBoxCell *c = UIP_win32_NLBoxFindCell(p, first);
  for (; c != nullptr && c->index <= last; c = c->next) {
    if (c->selected == mark) continue;
    c->selected = mark;
    p->selCount += mark != 0 ? 1 : -1;
    if (p->redrawOn != 0 && Visible(p, c->index)) {
      DrawCell(p, c, 2);
      if (!Alive(wnd)) return 1;
    } else if (p->redrawOn == 0) {
      p->paintPending = 1;
    }
  }
  return 1;
}

int32_t UIP_win32_NLBoxSetFocus(NLBoxPane *p, int32_t index, int32_t state) {
  if (p == nullptr) return 0;
  NLBoxCell *c = UIP_win32_NLBoxFindCell(p, index);
  const uint8_t mark = state != 0 ? 1 : 0;
  if (c == nullptr || c->focus == mark) return 1;
  HWND wnd = p->wnd;
  c->focus = mark;
  if (mark != 0 && p->focusCell != nullptr && p->focusCell != c) {
    NLBoxCell *old = p->focusCell;
    old->focus = 0;
    p->focusCell = nullptr;
    Redraw(p, old, 3);
    if (!Alive(wnd)) return 1;
  }
  if (mark == 0 && p->focusCell == c) p->focusCell = nullptr;
  Redraw(p, c, 3);
  if (!Alive(wnd)) return 1;
  if (mark != 0) p->focusCell = c;
  return 1;
}

int32_t UIP_win32_NLBoxSelCount(NLBoxPane *p) {
  return p != nullptr ? p->selCount : 0;
}
int32_t UIP_win32_NLBoxCount(NLBoxPane *p) {
  return p != nullptr ? p->cellCount : 0;
}
int32_t UIP_win32_NLBoxId(NLBoxPane *p) {
  return p != nullptr ? p->id : -1;
}
HWND UIP_win32_NLBoxOwner(NLBoxPane *p) {
  return p != nullptr ? p->lbox : nullptr;
}
HWND UIP_win32_NLBoxWindow(NLBoxPane *p) {
  return p != nullptr ? p->wnd : nullptr;
}

int32_t UIP_win32_NLBoxGoTo(NLBoxPane *p, int32_t index) {
  NLBoxCell *c = UIP_win32_NLBoxFindCell(p, index);
  if (c == nullptr) return 0;
  p->cursor = c;
  return 1;
}

int32_t UIP_win32_NLBoxIterFirst(NLBoxPane *p) {
  if (p == nullptr) return 0;
  p->iter = p->head;
  return 1;
}

int32_t UIP_win32_NLBoxIterNext(NLBoxPane *p) {
  if (p == nullptr) return 0;
  if (p->iter != nullptr) p->iter = p->iter->next;
  return 1;
}

int32_t UIP_win32_NLBoxIterReset(NLBoxPane *p) {
  if (p == nullptr) return 0;
  p->iter = nullptr;
  return 1;
}

int32_t UIP_win32_NLBoxUseIter(NLBoxPane *p, uint32_t on) {
  if (p == nullptr) return 0;
  p->useIter = on;
  return 1;
}

int32_t UIP_win32_NLBoxScrollTo(NLBoxPane *p, int32_t index) {
  NLBoxCell *c = UIP_win32_NLBoxFindCell(p, index);
  if (c == nullptr) return 0;
  if (c == p->top) return 1;
  if (p->redrawOn == 0 || p->top == nullptr) {
    p->top = c;
    p->paintPending = 1;
    return 1;
  }
  HWND wnd = p->wnd;
  const int32_t t = p->top->index;
  const int32_t v = p->visRows;
  const int32_t rh = p->rowHeight;
  if (index < t && index + v - 1 >= t) {
    UIP_win32_NLBoxHideEditor(p);
    const RECT band{0, 0, p->w, (v + index - t) * rh};
    ScrollWindow(wnd, 0, (t - index) * rh, &band, nullptr);
    NLBoxCell *oldTop = p->top;
    p->top = c;
    RepaintFrom(p, wnd, c, oldTop);
    return 1;
  }
  if (index > t && index <= t + v - 1) {
    UIP_win32_NLBoxHideEditor(p);
    const RECT band{0, (index - t) * rh, p->w, (index - t) * rh + (t + v - 1 - index + 1) * rh};
    ScrollWindow(wnd, 0, -(index - t) * rh, &band, nullptr);
    NLBoxCell *lastShown = UIP_win32_NLBoxFindCell(p, t + v - 1);
    p->top = c;
    if (!RepaintFrom(p, wnd, lastShown, nullptr)) return 1;
    EraseBelowTail(p);
    return 1;
  }
  p->top = c;
  UIP_win32_NLBoxErase(p);
  if (!Alive(wnd)) return 1;
  UIP_win32_NLBoxPaint(p, nullptr);
  return 1;
}

int32_t UIP_win32_NLBoxMove(NLBoxPane *p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t invalidate) {
  if (p == nullptr) return 0;
  RECT client;
  if (x == p->x && y == p->y && w == p->w && h == p->h) return 1;
  p->x = x;
  p->y = y;
  MoveWindow(p->wnd, x, y, w, h, FALSE);
  GetClientRect(p->wnd, &client);
  p->w = client.right;
  p->h = client.bottom;
  p->visRows = VisRowsFor(p->h, p->rowHeight);
  if (invalidate != 0) {
    if (p->redrawOn != 0)
      InvalidateRect(p->wnd, nullptr, TRUE);
    else
      p->paintPending = 1;
  }
  return 1;
}

int32_t UIP_win32_NLBoxPaint(NLBoxPane *p, const RECT *clip) {
  if (p == nullptr) return 0;
  HWND wnd = p->wnd;
  for (NLBoxCell *c = p->top; c != nullptr; c = c->next) {
    RECT r, meet;
    if (!UIP_win32_NLBoxCellRect(p, c, &r)) break;
    if (clip != nullptr && IntersectRect(&meet, &r, clip) == FALSE) continue;
    NLBoxCell *next = c->next;
    DrawCell(p, c, 1);
    if (!Alive(wnd)) return 1;
    if (c->next != next) break;
  }
  return 1;
}

int32_t UIP_win32_NLBoxRepaint(NLBoxPane *p) {
  return UIP_win32_NLBoxPaint(p, nullptr);
}

int32_t UIP_win32_NLBoxErase(NLBoxPane *p) {
  if (p == nullptr || p->callback == nullptr) return 0;
  EraseRect(p, RECT{0, 0, p->w, p->h});
  return 1;
}

int32_t UIP_win32_NLBoxSetRedraw(NLBoxPane *p, uint32_t on) {
  if (p == nullptr) return 0;
  p->redrawOn = on != 0 ? 1 : 0;
  if (p->redrawOn != 0 && p->paintPending != 0) {
    HWND wnd = p->wnd;
    p->paintPending = 0;
    UIP_win32_NLBoxErase(p);
    if (!Alive(wnd)) return 1;
    UIP_win32_NLBoxPaint(p, nullptr);
  }
  return 1;
}

int32_t UIP_win32_NLBoxUpdate(NLBoxPane *p) {
  if (p == nullptr) return 0;
  UpdateWindow(p->wnd);
  return 1;
}

int32_t UIP_win32_NLBoxHasFocus(NLBoxPane *p) {
  return p != nullptr && GetFocus() == p->wnd ? 1 : 0;
}

int32_t UIP_win32_NLBoxGetRect(NLBoxPane *p, RECT *rect) {
  if (p == nullptr || rect == nullptr) return 0;
  GetWindowRect(p->wnd, rect);
  return 1;
}

int32_t UIP_win32_NLBoxTakeFocus(NLBoxPane *p) {
  if (p == nullptr) return 0;
  SetFocus(p->wnd);
  return 1;
}

UINT UIP_win32_NLBoxCodeToMessage(uint32_t code) {
  switch (code) {
    case 2:
      return WM_MOUSEMOVE;
    case 3:
      return WM_KEYDOWN;
    case 4:
      return WM_KEYUP;
    case 5:
      return WM_LBUTTONDOWN;
    case 6:
      return WM_LBUTTONUP;
    case 7:
      return WM_LBUTTONDBLCLK;
    case 8:
      return WM_SETFOCUS;
    case 13:
      return WM_MBUTTONDOWN;
    case 14:
      return WM_MBUTTONUP;
    case 15:
      return WM_MBUTTONDBLCLK;
    case 16:
      return WM_RBUTTONDOWN;
    case 17:
      return WM_RBUTTONUP;
    case 18:
      return WM_RBUTTONDBLCLK;
    default:
      return 0;
  }
}

// ------------------------------------------------------------ the editor

HWND UIP_win32_NLBoxOpenEditor(NLBoxPane *p, int32_t index, const char *text, const int32_t *rect) {
  if (p == nullptr) return nullptr;
  NLBoxCell *c = UIP_win32_NLBoxFindCell(p, index);
  if (text != nullptr) {
    if (rect != nullptr) std::copy(rect, rect + 4, p->editRect);
  } else {
    text = c != nullptr ? c->text : nullptr;
    p->editRect[2] = p->editRect[3] = 0;
  }
  if (c == nullptr || text == nullptr) return nullptr;
  RECT r;
  if (!UIP_win32_NLBoxCellRect(p, c, &r)) {
    const int32_t top = (c->index - TopIndex(p)) * p->rowHeight;
    r = RECT{0, top, p->w, top + p->rowHeight};
  }
  int32_t ex = r.left, ey = r.top, ew = r.right - r.left, eh = r.bottom - r.top;
  if (p->editRect[2] != 0 && p->editRect[3] != 0) {
    ex = r.left + p->editRect[0];
    ey = r.top + p->editRect[1];
    ew = p->editRect[2];
    eh = p->editRect[3];
  }
  WinInfo *listInfo = UIP_win32_win_info(p->lbox);
  if (p->editWnd == nullptr || !Alive(p->editWnd)) {
    const uint32_t *clientData = UIP_win32_GetClientData(p->lbox);
    p->editWnd =
        UIP_win32_CreateTextEdit(p->wnd, clientData, ex, ey, ew, eh, W32Api().inPlaceTEdNfy, text, kEditorStyle);
    if (p->editWnd == nullptr) return nullptr;
    WinInfo *editInfo = UIP_win32_win_info(p->editWnd);
    if (editInfo != nullptr && listInfo != nullptr) {
      editInfo->bgColor = listInfo->bgColor;
      editInfo->fgColor = listInfo->fgColor;
      editInfo->font = listInfo->font;
      editInfo->pattern = listInfo->pattern;
      editInfo->owner = listInfo->owner;
      editInfo->frameStyle = kEditorFrame;
      editInfo->kind = UIP_WI_INPLACE_EDIT;
      if (listInfo->font != nullptr) {
        SendMessageA(p->editWnd, WM_SETFONT, reinterpret_cast<WPARAM>(listInfo->font), 0);
        if (editInfo->inner != nullptr)
          SendMessageA(editInfo->inner, WM_SETFONT, reinterpret_cast<WPARAM>(listInfo->font), 0);
      }
      UIP_win32_TEditSetMaxLength(editInfo, kEditorLimit);
    }
  }
  WinInfo *editInfo = UIP_win32_win_info(p->editWnd);
  UIP_win32_TEditSetText(editInfo, text);
  UIP_win32_TEditSetCursorPos(editInfo, -1);
  MoveWindow(p->editWnd, ex, ey, ew, eh, FALSE);
  ShowWindow(p->editWnd, SW_SHOWNA);
  InvalidateRect(p->editWnd, nullptr, TRUE);
  SetFocus(p->editWnd);
  p->editIndex = index;
  return p->editWnd;
}

void UIP_win32_NLBoxPlaceEditor(NLBoxPane *p) {
  if (p == nullptr || p->editWnd == nullptr || p->editIndex < 0) return;
  NLBoxCell *c = UIP_win32_NLBoxFindCell(p, p->editIndex);
  RECT r;
  if (c == nullptr || c->text == nullptr || !UIP_win32_NLBoxCellRect(p, c, &r)) return;
  int32_t ex = r.left, ey = r.top, ew = r.right - r.left, eh = r.bottom - r.top;
  if (p->editRect[2] != 0 && p->editRect[3] != 0) {
    ex = r.left + p->editRect[0];
    ey = r.top + p->editRect[1];
    ew = p->editRect[2];
    eh = p->editRect[3];
  }
  ShowWindow(p->editWnd, SW_SHOWNA);
  MoveWindow(p->editWnd, ex, ey, ew, eh, TRUE);
  InvalidateRect(p->editWnd, nullptr, TRUE);
  UpdateWindow(p->editWnd);
}

void UIP_win32_NLBoxHideEditor(NLBoxPane *p) {
  if (p == nullptr || p->editWnd == nullptr) return;
  if (IsWindowVisible(p->editWnd) != FALSE) ShowWindow(p->editWnd, SW_HIDE);
}

void UIP_win32_NLBoxReset() {
  g_pane.swallow = 0;
}

// ------------------------------------------------------------ procedure

LRESULT CALLBACK UIP_win32_NLBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  NLBoxPane *p = reinterpret_cast<NLBoxPane *>(GetWindowLongPtrA(window, GWLP_ID));
  if (p == nullptr || p->wnd != window) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      p->editIndex = -1;
      UIP_win32_NLBoxClear(p);
      DeleteObject(p->brush);
      SetWindowLongPtrA(window, GWLP_ID, 0);
      std::free(p);
      return 0;
    case WM_SIZE:
      p->w = LOWORD(lParam);
      p->h = HIWORD(lParam);
      return 0;
    case WM_SETFOCUS:
      Call(p, NLB_SETFOCUS, wParam, lParam);
      return 0;
    case WM_KILLFOCUS:
      if (NLBoxCell *c = p->focusCell) {
        c->focus = 0;
        p->focusCell = nullptr;
        Redraw(p, c, 3);
        if (!Alive(window)) return 0;
      }
      Call(p, NLB_KILLFOCUS, wParam, lParam);
      return 0;
    case WM_PAINT:
      PaintUpdate(p, window);
      return 0;
    case WM_ERASEBKGND: {
      RECT r{0, 0, p->w, p->h};
      Call(p, NLB_ERASE, wParam, reinterpret_cast<LPARAM>(&r));
      return 0;
    }
    default:
      break;
  }
  uint32_t code = 0;
  switch (message) {
    case WM_KEYDOWN:
      code = NLB_KEYDOWN;
      break;
    case WM_KEYUP:
      code = NLB_KEYUP;
      break;
    case WM_MOUSEMOVE:
      code = NLB_MOUSEMOVE;
      break;
    case WM_LBUTTONDOWN:
      code = NLB_LBUTTONDOWN;
      break;
    case WM_LBUTTONUP:
      code = NLB_LBUTTONUP;
      break;
    case WM_LBUTTONDBLCLK:
      code = NLB_LBUTTONDBLCLK;
      break;
    case WM_MBUTTONDOWN:
      code = 13;
      break;
    case WM_MBUTTONUP:
      code = 14;
      break;
    case WM_MBUTTONDBLCLK:
      code = 15;
      break;
    case WM_RBUTTONDOWN:
      code = 16;
      break;
    case WM_RBUTTONUP:
      code = 17;
      break;
    case WM_RBUTTONDBLCLK:
      code = 18;
      break;
    case WM_CHAR:
      if (g_pane.swallow > 0) {
        --g_pane.swallow;
        return 0;
      }
      code = NLB_CHAR;
      break;
    case WM_IME_CHAR: {
      if (p->callback == nullptr) return 0;
      Call(p, NLB_IMECHAR, wParam, lParam);
      if (!Alive(window)) return 0;
      // The default processing posts one WM_CHAR per byte of the character;
      // type-ahead has seen it already, so those are swallowed.
      g_pane.swallow += ((wParam >> 8) & 0xFF) != 0 ? 2 : 1;
      return DefWindowProcA(window, message, wParam, lParam);
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
  if (p->callback == nullptr) return 0;
  Call(p, code, wParam, lParam);
  if (message == WM_LBUTTONDBLCLK && Alive(window)) {
    if (NLBoxPane *again = UIP_win32_NLBoxOf(window);
        again != nullptr && again->editWnd != nullptr && IsWindowVisible(again->editWnd) != FALSE)
      SetFocus(again->editWnd);
  }
  return 0;
}
