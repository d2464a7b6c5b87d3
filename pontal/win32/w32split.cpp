// Splitters (see w32split.h): creation placing the panes, adding and
// removing panes, re-alignment, the drag with its XOR band, hover
// highlight, painting with crossings joined, and the three cursors.
//
// The drag reports every step to the splitter's handler (reasons 1 press,
// 2 move, 3 release) with eight words: reason, allow (the handler sets 0 to
// refuse), 0, the press point, the pointer in the bar's client coordinates
// (the handler may move it) and 0. A handler may destroy the splitter: the
// drag looks for its bar again after every report. The band drawn on the
// parent is erased on every way a drag ends.
#include "pontal/win32/w32split.h"

#include <algorithm>
#include <array>
#include <new>

#include "platform/wingdi.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32dock.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32proc.h"

namespace {

constexpr char kClassName[] = "UIP_SPLITTERCLASS";
constexpr LONG kNoPosition = 65535;

enum { kReasonPress = 1, kReasonMove = 2, kReasonRelease = 3 };
// Side flags of a dock server.
constexpr uint32_t kDockVertical = 1, kDockLeft = 16, kDockTop = 64;

struct DragState {
  bool dragging = false;
  HWND bar = nullptr;       // the splitter dragged
  HWND crossing = nullptr;  // the crossing splitter taken along
  POINT start{};            // parent's client coordinates
  POINT current{};
  POINT last{kNoPosition, kNoPosition};
  POINT press{};            // bar's client coordinates of the press
  bool bandDrawn = false;
  RECT range{};             // screen
  RECT extent{};            // parent's client coordinates
};

struct SplitState {
  ATOM classAtom = 0;
  std::vector<HWND> splitters;  // every splitter made, in creation order
  HCURSOR upDown = nullptr, leftRight = nullptr, fourWay = nullptr;
  HCURSOR hoverCursor = nullptr;
  DragState drag;
  HWND highlighted = nullptr;
  RECT highlight{};  // in the highlighted window's parent
  bool adjusting = false;
  bool limited = false;
  RECT limit{};      // screen
};
SplitState g_split;

bool Vertical(const SplitterExt *ext) { return (ext->flags & 1) != 0; }

RECT ScreenRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

RECT InParent(HWND parent, RECT r) {
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(parent, &a);
  ScreenToClient(parent, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// ---- The three cursors: black shapes, a white outline, transparent ground

using Shape = std::array<std::array<bool, 32>, 32>;

void Dot(Shape &s, int x, int y) {
  if (x >= 0 && x < 32 && y >= 0 && y < 32) s[static_cast<size_t>(y)][static_cast<size_t>(x)] = true;
}

void Line(Shape &s, int x0, int y0, int x1, int y1) {
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) Dot(s, x, y);
}

// An arrow head of four rows at (x, y) pointing by (dx, dy).
void Head(Shape &s, int x, int y, int dx, int dy) {
  for (int i = 0; i < 4; ++i) {
    if (dx == 0)
      Line(s, x - i, y + dy * i, x + i, y + dy * i);
    else
      Line(s, x + dx * i, y - i, x + dx * i, y + i);
  }
}

HCURSOR MakeCursor(const Shape &shape, int hot) {
  std::array<uint8_t, 128> andMask{}, xorMask{};
  andMask.fill(0xFF);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      bool outline = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && nx < 32 && ny >= 0 && ny < 32 && shape[static_cast<size_t>(ny)][static_cast<size_t>(nx)])
            outline = true;
        }
      if (!outline) continue;
      const auto byte = static_cast<size_t>(y * 4 + x / 8);
      const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
      andMask[byte] = static_cast<uint8_t>(andMask[byte] & ~bit);
      if (!shape[static_cast<size_t>(y)][static_cast<size_t>(x)]) xorMask[byte] |= bit;  // white outline
    }
  }
  return CreateCursor(GetModuleHandleA(nullptr), hot, hot, 32, 32, andMask.data(), xorMask.data());
}

void MakeCursors() {
  if (g_split.upDown != nullptr) return;
  Shape upDown{}, leftRight{}, fourWay{};
  Line(upDown, 7, 14, 23, 14);
  Line(upDown, 7, 16, 23, 16);
  Line(upDown, 15, 8, 15, 22);
  Head(upDown, 15, 6, 0, 1);
  Head(upDown, 15, 24, 0, -1);
  Line(leftRight, 14, 8, 14, 22);
  Line(leftRight, 16, 8, 16, 22);
  Line(leftRight, 8, 15, 22, 15);
  Head(leftRight, 6, 15, 1, 0);
  Head(leftRight, 24, 15, -1, 0);
  Line(fourWay, 7, 16, 25, 16);
  Line(fourWay, 16, 7, 16, 25);
  Head(fourWay, 16, 5, 0, 1);
  Head(fourWay, 16, 27, 0, -1);
  Head(fourWay, 5, 16, 1, 0);
  Head(fourWay, 27, 16, -1, 0);
  g_split.upDown = MakeCursor(upDown, 15);
  g_split.leftRight = MakeCursor(leftRight, 15);
  g_split.fourWay = MakeCursor(fourWay, 16);
}

// ---- Placing panes

// A dock server keeps its thickness: it follows the outer edge of the box
// it is given and its owner takes up the difference, so that server and
// owner together fill the box. A vertical server only follows the box
// across, a horizontal one only down.
void SetDockPaneBox(HWND server, int32_t x, int32_t y, int32_t w, int32_t h) {
  const auto side = static_cast<uint32_t>(UIP_win32_GetDockSide(server));
  HWND owner = UIP_win32_GetDockOwnerWindow(server);
  int32_t box[4], ownerBox[4];
  if (owner == nullptr || UIP_win32_GetResBox(server, box) != 0 || UIP_win32_GetResBox(owner, ownerBox) != 0) return;
  const bool vertical = (side & kDockVertical) != 0;
  const bool before = (side & (vertical ? kDockLeft : kDockTop)) != 0;  // the server lies before its owner
  const int32_t start = vertical ? x : y, extent = vertical ? w : h;
  int32_t &at = box[vertical ? 0 : 1];
  const int32_t thickness = box[vertical ? 2 : 3];
  int32_t &ownerAt = ownerBox[vertical ? 0 : 1];
  int32_t &ownerExtent = ownerBox[vertical ? 2 : 3];
  // How far the server's outer edge moves, outward counted positive.
  int32_t growth = before ? at - start : (start + extent) - (at + thickness);
  growth = std::max(growth, 2 - ownerExtent);
  ownerExtent += growth;
  if (before) {
    ownerAt -= growth;
    at -= growth;
  } else {
    at += growth;
  }
  if (growth == 0) return;
  UIP_win32_SetResBox(owner, ownerBox);
  // Setting the server's box also lines the owner's other servers up.
  UIP_win32_SetResBox(server, box);
}

// Places a window at x, y, w, h of its parent's client area, at least 2 by
// 2; during a re-alignment a window beyond the limiting rectangle stays.
void SetPaneBox(HWND window, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (window == nullptr) return;
  if (g_split.limited) {
    POINT at{x, y};
    ClientToScreen(GetParent(window), &at);
    if (at.x > g_split.limit.right || at.y > g_split.limit.bottom) return;
  }
  if (UIP_win32_GetDockSide(window) != 0) {
    SetDockPaneBox(window, x, y, w, h);
    return;
  }
  w = std::max(w, 2);
  h = std::max(h, 2);
  int32_t box[4] = {0, 0, 0, 0};
  if (UIP_win32_GetResBox(window, box) == 0 && box[0] == x && box[1] == y && box[2] == w && box[3] == h) return;
  const int32_t wanted[4] = {x, y, w, h};
  if (UIP_win32_SetResBox(window, wanted) != 0) MoveWindow(window, x, y, w, h, TRUE);
}

void SetScreenBox(HWND window, RECT r) {
  const RECT c = InParent(GetParent(window), r);
  SetPaneBox(window, c.left, c.top, c.right - c.left, c.bottom - c.top);
}

// Every pane but except keeps its outer edge and moves its inner edge:
// absolutely to a (side 1) and b (side 2), or relatively by a.
void PlacePanes(const SplitterExt *ext, bool absolute, int32_t a, int32_t b, HWND except) {
  const bool vertical = Vertical(ext);
  const std::vector<HWND> ones = ext->panes1, twos = ext->panes2;  // placing may run handlers
  for (HWND pane : ones) {
    if (pane == except || !IsWindow(pane)) continue;
    RECT r = ScreenRect(pane);
    if (vertical)
      r.right = absolute ? a : r.right + a;
    else
      r.bottom = absolute ? a : r.bottom + a;
    SetScreenBox(pane, r);
  }
  for (HWND pane : twos) {
    if (pane == except || !IsWindow(pane)) continue;
    RECT r = ScreenRect(pane);
    if (vertical)
      r.left = absolute ? b : r.left + a;
    else
      r.top = absolute ? b : r.top + a;
    SetScreenBox(pane, r);
  }
}

void PlaceAgainstBar(const SplitterExt *ext, HWND pane, bool first) {
  const RECT s = ScreenRect(ext->bar);
  RECT p = ScreenRect(pane);
  if (Vertical(ext)) {
    if (first) {
      p.right = s.left;
      if (p.right - p.left < 1) p.left = s.left, p.right = s.left + 1;
    } else {
      p.left = s.right;
      if (p.right - p.left < 1) p.right = p.left + 1;
    }
  } else if (first) {
    p.bottom = s.top;
    if (p.bottom - p.top < 1) p.top = s.top, p.bottom = s.top + 1;
  } else {
    p.top = s.bottom;
    if (p.bottom - p.top < 1) p.bottom = p.top + 1;
  }
  SetScreenBox(pane, p);
}

bool Holds(const SplitterExt *ext, HWND pane) {
  return std::find(ext->panes1.begin(), ext->panes1.end(), pane) != ext->panes1.end() ||
         std::find(ext->panes2.begin(), ext->panes2.end(), pane) != ext->panes2.end();
}

// ---- Crossings

std::vector<HWND> SplittersOf(HWND parent) {
  std::vector<HWND> out;
  for (HWND s : g_split.splitters)
    if (IsWindow(s) && GetParent(s) == parent && UIP_win32_GetSplitterExt(s) != nullptr) out.push_back(s);
  return out;
}

// The first other splitter of the parent, of the other orientation, whose
// bar holds the point (screen) or meets this bar near it.
HWND FindCrossing(HWND bar, POINT p) {
  const SplitterExt *ext = UIP_win32_GetSplitterExt(bar);
  if (ext == nullptr) return nullptr;
  RECT near = ScreenRect(bar);
  const int32_t half = ext->thickness / 2 + 1;
  if (Vertical(ext)) {
    near.top = p.y - half;
    near.bottom = p.y + half;
  } else {
    near.left = p.x - half;
    near.right = p.x + half;
  }
  InflateRect(&near, 1, 1);
  for (HWND other : SplittersOf(GetParent(bar))) {
    const SplitterExt *o = UIP_win32_GetSplitterExt(other);
    if (other == bar || Vertical(o) == Vertical(ext)) continue;
    RECT r = ScreenRect(other), meet{};
    if (PtInRect(&r, p) || IntersectRect(&meet, &r, &near)) return other;
  }
  return nullptr;
}

// ---- Painting

HPEN SysPen(int index, int width = 1) { return CreatePen(PS_SOLID, width, GetSysColor(index)); }

void EdgeLine(HDC dc, int index, int x0, int y0, int x1, int y1) {
  HPEN pen = SysPen(index);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void PaintBar(HWND bar, const SplitterExt *ext) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(bar, &ps);
  RECT r;
  GetClientRect(bar, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  const bool vertical = Vertical(ext);
  if (vertical)
    InflateRect(&r, -1, 0);
  else
    InflateRect(&r, 0, -1);
  if (vertical)
    EdgeLine(dc, COLOR_3DLIGHT, r.left, r.top, r.left, r.bottom);
  else
    EdgeLine(dc, COLOR_3DLIGHT, r.left, r.top, r.right, r.top);
  if (ext->thickness > 3) {
    if (vertical) {
      InflateRect(&r, -1, 0);
      EdgeLine(dc, COLOR_BTNHIGHLIGHT, r.left, r.top, r.left, r.bottom);
      EdgeLine(dc, COLOR_BTNSHADOW, r.right - 1, r.top, r.right - 1, r.bottom);
    } else {
      InflateRect(&r, 0, -1);
      EdgeLine(dc, COLOR_BTNHIGHLIGHT, r.left, r.top, r.right, r.top);
      EdgeLine(dc, COLOR_BTNSHADOW, r.left, r.bottom - 1, r.right, r.bottom - 1);
    }
  }
  EndPaint(bar, &ps);
}

// Where a vertical and a horizontal bar meet, the face colour runs through
// the horizontal bar along the vertical one, hiding its edge lines there.
void JoinCrossings(HWND parent) {
  const std::vector<HWND> bars = SplittersOf(parent);
  HPEN pen = nullptr;
  for (HWND a : bars) {
    const SplitterExt *ea = UIP_win32_GetSplitterExt(a);
    if (ea == nullptr || !Vertical(ea)) continue;
    for (HWND b : bars) {
      const SplitterExt *eb = UIP_win32_GetSplitterExt(b);
      if (eb == nullptr || Vertical(eb)) continue;
      RECT ra = ScreenRect(a), rb = ScreenRect(b), meet{};
      if (!IntersectRect(&meet, &ra, &rb)) continue;
      if (pen == nullptr) pen = SysPen(COLOR_BTNFACE, std::max<int>(1, meet.right - meet.left - 2));
      POINT top{(meet.left + meet.right) / 2, meet.top}, bottom{(meet.left + meet.right) / 2, meet.bottom};
      ScreenToClient(b, &top);
      ScreenToClient(b, &bottom);
      HDC dc = GetDC(b);
      HGDIOBJ old = SelectObject(dc, pen);
      MoveToEx(dc, top.x, top.y, nullptr);
      LineTo(dc, bottom.x, bottom.y);
      SelectObject(dc, old);
      ReleaseDC(b, dc);
    }
  }
  if (pen != nullptr) DeleteObject(pen);
}

void RepaintAll(HWND parent) {
  for (HWND s : SplittersOf(parent)) InvalidateRect(s, nullptr, TRUE);
  JoinCrossings(parent);
}

// ---- The drag

// Reports a drag step to the handler: false when it refused. *point comes
// back as the handler answered it (bar's client coordinates).
bool Report(HWND bar, int reason, POINT *point) {
  uintptr_t words[8] = {static_cast<uintptr_t>(reason), 1, 0,
                        static_cast<uintptr_t>(g_split.drag.press.x), static_cast<uintptr_t>(g_split.drag.press.y),
                        static_cast<uintptr_t>(static_cast<intptr_t>(point->x)),
                        static_cast<uintptr_t>(static_cast<intptr_t>(point->y)), 0};
  W32Api().CallSplitterHandler(bar, words);
  point->x = static_cast<LONG>(static_cast<int32_t>(words[5]));
  point->y = static_cast<LONG>(static_cast<int32_t>(words[6]));
  return words[1] != 0;
}

// The point (bar's client coordinates) kept inside the allowed range,
// returned in screen coordinates.
POINT Clamped(HWND bar, POINT p, const RECT &r) {
  ClientToScreen(bar, &p);
  p.x = std::clamp(p.x, r.left, std::max(r.left, r.right));
  p.y = std::clamp(p.y, r.top, std::max(r.top, r.bottom));
  return p;
}

void BandRect(HWND bar, POINT at, RECT *band) {
  const SplitterExt *ext = UIP_win32_GetSplitterExt(bar);
  if (ext == nullptr) return;
  const int32_t half = ext->thickness / 2;
  // The dragged bar's band runs across the panes' extent; a crossing bar's
  // across its own length.
  RECT across = g_split.drag.extent;
  if (bar != g_split.drag.bar) across = InParent(GetParent(bar), ScreenRect(bar));
  if (Vertical(ext))
    *band = RECT{at.x - half, across.top, at.x + half, across.bottom};
  else
    *band = RECT{across.left, at.y - half, across.right, at.y + half};
}

void DrawBands(HWND parent) {
  DragState &d = g_split.drag;
  HDC dc = GetDC(parent);
  const int oldRop = SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(GRAY_BRUSH));
  for (HWND bar : {d.bar, d.crossing}) {
    if (bar == nullptr || !IsWindow(bar)) continue;
    RECT band{};
    BandRect(bar, d.current, &band);
    Rectangle(dc, band.left, band.top, band.right + 1, band.bottom + 1);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
  ReleaseDC(parent, dc);
}

void EraseBands(HWND parent) {
  if (!g_split.drag.bandDrawn) return;
  DrawBands(parent);  // XOR: drawn again is gone
  g_split.drag.bandDrawn = false;
}

void EndDrag() {
  DragState &d = g_split.drag;
  const bool held = d.dragging;
  d = DragState{};
  if (held) ReleaseCapture();
}

int32_t Snap(int32_t current, int32_t to, int32_t step) { return current + step * ((to - current) / step); }

void Press(HWND bar, LPARAM lParam) {
  SplitterExt *ext = UIP_win32_GetSplitterExt(bar);
  if (ext == nullptr || g_split.drag.dragging) return;
  POINT p{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
  g_split.drag.press = p;
  if (!Report(bar, kReasonPress, &p)) return;
  if ((ext = UIP_win32_GetSplitterExt(bar)) == nullptr) return;
  DragState &d = g_split.drag;
  d.bar = bar;
  POINT screen = p;
  ClientToScreen(bar, &screen);
  d.crossing = FindCrossing(bar, screen);
  HWND parent = GetParent(bar);
  d.start = screen;
  ScreenToClient(parent, &d.start);
  d.current = d.start;
  d.bandDrawn = false;
  d.last = POINT{kNoPosition, kNoPosition};
  // The range runs from the inner edges of the side-1 panes to those of
  // the side-2 panes.
  RECT r{};
  const bool vertical = Vertical(ext);
  bool firstOne = true, firstTwo = true;
  for (HWND pane : ext->panes1) {
    const RECT pr = ScreenRect(pane);
    if (firstOne) r.left = pr.left, r.top = pr.top;
    r.left = vertical ? std::max(r.left, pr.left) : std::min(r.left, pr.left);
    r.top = vertical ? std::min(r.top, pr.top) : std::max(r.top, pr.top);
    firstOne = false;
  }
  for (HWND pane : ext->panes2) {
    const RECT pr = ScreenRect(pane);
    if (firstTwo) r.right = pr.right, r.bottom = pr.bottom;
    r.right = vertical ? std::min(r.right, pr.right) : std::max(r.right, pr.right);
    r.bottom = vertical ? std::max(r.bottom, pr.bottom) : std::min(r.bottom, pr.bottom);
    firstTwo = false;
  }
  d.extent = InParent(parent, r);
  d.range = r;
  const int32_t inset = ext->thickness - 2;
  InflateRect(&d.range, -inset, -inset);
  d.dragging = true;
  SetCapture(bar);
}

void Move(HWND bar, LPARAM lParam) {
  POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  if (!Report(bar, kReasonMove, &p)) return;
  SplitterExt *ext = UIP_win32_GetSplitterExt(bar);
  DragState &d = g_split.drag;
  if (ext == nullptr || !d.dragging || d.bar != bar) return;
  if (p.x == d.last.x && p.y == d.last.y) return;
  d.last = p;
  POINT to = Clamped(bar, p, d.range);
  HWND parent = GetParent(bar);
  ScreenToClient(parent, &to);
  if (d.bandDrawn) DrawBands(parent);
  d.current.x = Snap(d.current.x, to.x, ext->step);
  d.current.y = Snap(d.current.y, to.y, ext->step);
  DrawBands(parent);
  d.bandDrawn = true;
  if (g_split.hoverCursor != nullptr) SetCursor(g_split.hoverCursor);
}

// Moves a bar and its panes by the drag along its own direction.
void MoveBar(HWND bar, POINT start, POINT current) {
  SplitterExt *ext = UIP_win32_GetSplitterExt(bar);
  if (ext == nullptr) return;
  const int32_t delta = Vertical(ext) ? current.x - start.x : current.y - start.y;
  if (delta == 0) return;
  RECT r = ScreenRect(bar);
  if (Vertical(ext))
    OffsetRect(&r, delta, 0);
  else
    OffsetRect(&r, 0, delta);
  SetScreenBox(bar, r);
  if ((ext = UIP_win32_GetSplitterExt(bar)) != nullptr) PlacePanes(ext, false, delta, 0, nullptr);
}

void Release(HWND bar, LPARAM lParam) {
  DragState d = g_split.drag;
  if (!d.dragging || d.bar != bar) return;
  HWND parent = GetParent(bar);
  EraseBands(parent);
  EndDrag();
  POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  g_split.drag.press = d.press;
  const bool allowed = Report(bar, kReasonRelease, &p);
  g_split.drag.press = POINT{};
  if (!allowed || UIP_win32_GetSplitterExt(bar) == nullptr) return;
  POINT to = Clamped(bar, p, d.range);
  ScreenToClient(parent, &to);
  if (to.x == d.start.x && to.y == d.start.y) return;
  MoveBar(bar, d.start, d.current);
  if (d.crossing != nullptr && IsWindow(d.crossing)) MoveBar(d.crossing, d.start, d.current);
  if (IsWindow(parent)) RepaintAll(parent);
}

void Hover(HWND bar, LPARAM lParam) {
  const SplitterExt *ext = UIP_win32_GetSplitterExt(bar);
  if (ext == nullptr) return;
  POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  ClientToScreen(bar, &p);
  const HWND crossing = FindCrossing(bar, p);
  g_split.hoverCursor = crossing != nullptr ? g_split.fourWay : Vertical(ext) ? g_split.leftRight : g_split.upDown;
  if (g_split.hoverCursor != nullptr) SetCursor(g_split.hoverCursor);
  UIP_win32_SplitterMarkPane(bar, 1);
}

int32_t SplitterBefore(HWND window, WinInfo *info, UINT message, WPARAM, LPARAM lParam, LRESULT *result) {
  if (info == nullptr || UIP_win32_GetSplitterExt(window) == nullptr) return 0;
  switch (message) {
    case WM_MOUSEMOVE:
      if (g_split.drag.dragging && g_split.drag.bar == window)
        Move(window, lParam);
      else
        Hover(window, lParam);
      break;
    case WM_LBUTTONDOWN:
      Press(window, lParam);
      break;
    case WM_LBUTTONUP:
      Release(window, lParam);
      break;
    case WM_SETCURSOR:
      if (g_split.hoverCursor == nullptr) return 0;
      SetCursor(g_split.hoverCursor);
      *result = 1;
      return 1;
    default:
      return 0;
  }
  *result = 0;
  return IsWindow(window) ? 0 : 1;
}

int32_t SplitterProcess(HWND window, WinInfo *, UINT message, WPARAM, LPARAM, LRESULT *result) {
  const SplitterExt *ext = UIP_win32_GetSplitterExt(window);
  if (ext == nullptr) return 0;
  if (message == WM_PAINT) {
    PaintBar(window, ext);
    JoinCrossings(GetParent(window));
    *result = 0;
    return 1;
  }
  if (message == UIP_WM_SPLITTER_CHANGED) {
    UIP_win32_SplitterAdjust(window);
    *result = 0;
    return 1;
  }
  return 0;
}

void Erase(HWND window, const RECT &r) {
  if (HWND parent = GetParent(window); parent != nullptr && IsWindow(parent)) InvalidateRect(parent, &r, TRUE);
}

}  // namespace

SplitterExt *UIP_win32_GetSplitterExt(HWND window) {
  const WinInfo *info = window != nullptr ? UIP_win32_win_info(window) : nullptr;
  return info != nullptr && info->kind == UIP_WI_SPLITTER ? static_cast<SplitterExt *>(info->ext) : nullptr;
}

int32_t UIP_win32_SplitterDragging(void) { return g_split.drag.dragging ? 1 : 0; }

void UIP_win32_SplitterExtFree(void *block) {
  auto *ext = static_cast<SplitterExt *>(block);
  if (ext == nullptr) return;
  auto &list = g_split.splitters;
  list.erase(std::remove(list.begin(), list.end(), ext->bar), list.end());
  if (g_split.drag.bar == ext->bar || g_split.drag.crossing == ext->bar) EndDrag();
  if (g_split.highlighted == ext->bar) g_split.highlighted = nullptr;
  delete ext;
}

HWND UIP_win32_CreateSplitter(HWND parent, const uint32_t *clientData, int32_t, int32_t, int32_t, int32_t,
                              HWND pane1, HWND pane2, int32_t thickness, int32_t step, uint32_t flags,
                              NfyProc hook) {
  if (pane1 == nullptr || pane2 == nullptr) return nullptr;
  if (!UIP_win32_RegisterControlClass(&g_split.classAtom, kClassName, CS_DBLCLKS | CS_CLASSDC,
                                      UIP_win32_SplitterProc))
    return nullptr;
  MakeCursors();
  const RECT p1 = ScreenRect(pane1), p2 = ScreenRect(pane2);
  const bool vertical = (flags & 1) != 0;
  RECT bar{}, second = p2;
  if (vertical) {
    bar = RECT{p1.right, std::min(p1.top, p2.top), p1.right + thickness,
               std::min(p1.top, p2.top) + std::max(p1.bottom - p1.top, p2.bottom - p2.top)};
    second.left = p1.right + thickness;
    if (second.right - second.left < 1) second.left = p1.right + 1;
  } else {
    bar = RECT{std::min(p1.left, p2.left), p1.bottom,
               std::min(p1.left, p2.left) + std::max(p1.right - p1.left, p2.right - p2.left), p1.bottom + thickness};
    second.top = p1.bottom + thickness;
    if (second.bottom - second.top < 1) second.top = p1.bottom + 1;
  }
  SetScreenBox(pane2, second);
  const RECT at = InParent(parent, bar);
  HWND window = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, at.left, at.top,
                                at.right - at.left, at.bottom - at.top, parent, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
  if (window == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(window);
  auto *ext = info != nullptr ? new (std::nothrow) SplitterExt{} : nullptr;
  if (ext == nullptr) return window;
  try {
    ext->panes1.push_back(pane1);
    ext->panes2.push_back(pane2);
  } catch (const std::bad_alloc &) {
    delete ext;
    return window;
  }
  ext->bar = window;
  ext->step = std::max(step, 1);
  ext->thickness = thickness;
  ext->flags = flags;
  UIP_win32_FillControlInfo(info, UIP_WI_SPLITTER, COLOR_WINDOW, COLOR_WINDOWTEXT, clientData, parent, at.left,
                            at.top, at.right - at.left, at.bottom - at.top, hook);
  info->justify = DT_VCENTER | DT_SINGLELINE;
  info->resizeFlags = 68;
  info->ext = ext;
  info->extFree = UIP_win32_SplitterExtFree;
  ShowWindow(window, SW_SHOWNA);
  try {
    g_split.splitters.push_back(window);
  } catch (const std::bad_alloc &) {
  }
  return window;
}

int32_t UIP_win32_SplitterRemove(HWND splitter, HWND pane) {
  SplitterExt *ext = UIP_win32_GetSplitterExt(splitter);
  if (ext == nullptr) return -1;
  for (auto *side : {&ext->panes1, &ext->panes2}) side->erase(std::remove(side->begin(), side->end(), pane), side->end());
  return 0;
}

int32_t UIP_win32_SplitterAdd(HWND splitter, HWND pane, uint32_t side) {
  SplitterExt *ext = UIP_win32_GetSplitterExt(splitter);
  if (ext == nullptr) return -1;
  UIP_win32_SplitterRemove(splitter, pane);
  if (pane == nullptr || (side != 8 && side != 16)) return 0;
  try {
    (side == 8 ? ext->panes1 : ext->panes2).push_back(pane);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  PlaceAgainstBar(ext, pane, side == 8);
  return 0;
}

void UIP_win32_SplitterPaneChanged(HWND window) {
  if (g_split.adjusting || window == nullptr) return;
  HWND parent = GetParent(window);
  for (HWND s : g_split.splitters) {
    const SplitterExt *ext = UIP_win32_GetSplitterExt(s);
    if (ext != nullptr && GetParent(s) == parent && Holds(ext, window))
      PostMessageA(s, UIP_WM_SPLITTER_CHANGED, reinterpret_cast<WPARAM>(window), 0);
  }
}

void UIP_win32_SplitterAdjust(HWND splitter) {
  const SplitterExt *ext = UIP_win32_GetSplitterExt(splitter);
  if (ext == nullptr || g_split.adjusting) return;
  g_split.adjusting = true;
  RECT u{9999, 9999, -9999, -9999};
  for (const auto *side : {&ext->panes1, &ext->panes2})
    for (HWND pane : *side) {
      const RECT r = ScreenRect(pane);
      u = RECT{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
    }
  HWND parent = GetParent(splitter);
  g_split.limit = ScreenRect(parent);
  g_split.limited = true;
  const RECT s = ScreenRect(splitter);
  const bool vertical = Vertical(ext);
  const int32_t thickness = ext->thickness;
  if (vertical)
    PlacePanes(ext, true, s.left, s.left + thickness, nullptr);
  else
    PlacePanes(ext, true, s.top, s.top + thickness, nullptr);
  g_split.limited = false;
  if (IsWindow(splitter)) {
    RECT bar = vertical ? RECT{s.left, u.top, s.left + thickness, u.bottom} : RECT{u.left, s.top, u.right, s.top + thickness};
    SetScreenBox(splitter, bar);
  }
  g_split.adjusting = false;
}

void UIP_win32_SplitterMarkPane(HWND window, int32_t on) {
  if (on == 0) {
    if (g_split.highlighted != nullptr && g_split.highlighted != window) {
      if (IsWindow(g_split.highlighted)) Erase(g_split.highlighted, g_split.highlight);
      g_split.highlighted = nullptr;
    }
    return;
  }
  if (window == nullptr || g_split.drag.dragging) return;
  if (g_split.highlighted != nullptr && g_split.highlighted != window && IsWindow(g_split.highlighted))
    Erase(g_split.highlighted, g_split.highlight);
  HWND parent = GetParent(window);
  if (parent == nullptr) return;
  RECT r = ScreenRect(window);
  InflateRect(&r, 1, 1);
  r = InParent(parent, r);
  HDC dc = GetDC(parent);
  FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  ReleaseDC(parent, dc);
  g_split.highlighted = window;
  g_split.highlight = r;
}

LRESULT CALLBACK UIP_win32_SplitterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.before = SplitterBefore;
    s.process = SplitterProcess;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}
