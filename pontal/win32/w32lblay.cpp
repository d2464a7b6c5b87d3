// List box layout, scrolling and painting (see w32lbox.h): where the
// containers and panes go, the two scroll bars, what is visible and where a
// point falls, and how the toolkit paints a cell.
//
// Vertical positions count rows from 1, horizontal ones pixels from 1. A
// scroll bar's range is 1 to its maximum, and it is enabled exactly while
// that maximum is 2 or more.
#include <algorithm>
#include <cstring>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32lbint.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

constexpr int32_t kLineStep = 20;  // pixels of one horizontal line step

int32_t SumWidths(const LBoxExt *ext, int32_t upTo) {
  int32_t sum = 0;
  for (int32_t c = 1; c <= upTo; ++c) sum += UIP_win32_LBoxColumnWidth(ext, c);
  return sum;
}

bool HasV(const LBoxExt *ext) {
  return (ext->sbPresent & 2) != 0;
}
bool HasH(const LBoxExt *ext) {
  return (ext->sbPresent & 1) != 0;
}

void EnableBar(HWND body, int bar, bool on) {
  UIP_xcompat_EnableScrollBar(body, bar, on ? 1 : 0);
}

// Every column pane and the row-label pane make cell top - 1 their top.
void ScrollPanesTo(LBoxExt *ext, int32_t top) {
  HWND lbox = ext->wnd;
  for (int32_t c = 0; c <= ext->numCols; ++c) {
    NLBoxPane *pane = UIP_win32_LBoxColumnPane(ext, c);
    if (pane == nullptr) continue;
    HWND wnd = pane->wnd;
    UIP_win32_NLBoxScrollTo(pane, top - 1);
    if (IsWindow(lbox) == FALSE) return;
    if (IsWindow(wnd) != FALSE) UpdateWindow(wnd);
  }
}

// The body's visible width in screen pixels, for hit tests.
RECT BodyRect(const LBoxExt *ext) {
  RECT r;
  GetWindowRect(ext->bodyWnd, &r);
  r.right = std::min<LONG>(r.right, r.left + ext->hPage);
  return r;
}

bool PtIn(const RECT &r, int32_t x, int32_t y, bool bottomIncluded, bool rightIncluded) {
  return x >= r.left && y >= r.top && (rightIncluded ? x <= r.right : x < r.right) &&
         (bottomIncluded ? y <= r.bottom : y < r.bottom);
}

void DrawCellText(LBoxExt *ext, WinInfo *info, HDC dc, const RECT &r, const char *text, int32_t length,
                  int32_t align, COLORREF colour) {
  if (text == nullptr || length <= 0) return;
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  const COLORREF oldColour = SetTextColor(dc, colour);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const UINT oldAlign = SetTextAlign(dc, static_cast<UINT>(align));
  int32_t x = r.left + 3;
  if (align == TA_RIGHT) x = r.right - 3;
  if (align == TA_CENTER) x = (r.left + r.right - 2) / 2;
  const int32_t y = (r.top + r.bottom - tm.tmHeight - 1) >> 1;
  TextOutA(dc, x, y, text, length);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SetTextAlign(dc, oldAlign);
  (void)ext;
  (void)info;
}

void FillBack(const LBoxExt *ext, HDC dc, const RECT &r) {
  if (ext->backBrush != nullptr) FillRect(dc, &r, ext->backBrush);
}

void DrawCell(WinInfo *info, LBoxExt *ext, HWND lbox, const NLBoxDrawItem *item, bool selected,
              const char *text, int32_t length, int32_t column) {
  HDC dc = item->dc;
  if (info->font != nullptr) SelectObject(dc, info->font);
  if (ext->customDraw != 0) return;
  RECT r = item->rect;
  const bool labelOrHeader = item->paneId < -10001 || item->paneId == -1;
  COLORREF colour = info->fgColor;
  bool frame = true;
  if (labelOrHeader) {
    FillBack(ext, dc, r);
  } else if (selected) {
    HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
    if ((ext->selMode & UIP_LBSEL_FRAME) != 0) {
      FillBack(ext, dc, r);
      RECT f{r.left, r.top, r.right - 1, r.bottom - 1};
      FrameRect(dc, &f, highlight);
    } else {
      FillRect(dc, &r, highlight);
    }
    colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    frame = false;
  } else {
    FillBack(ext, dc, r);
  }
  if (frame && ext->cellPen != 0) {
    RECT f = r;
    UIP_win32_DrawFrame(item->wnd, nullptr, 0, &f, info->bgColor, info->fgColor,
                        static_cast<uint32_t>(ext->cellPen));
  }
  if (IsWindowEnabled(lbox) == FALSE) colour = GetSysColor(COLOR_GRAYTEXT);
  DrawCellText(ext, info, dc, r, text, length, labelOrHeader ? 0 : UIP_win32_LBoxColumnAlign(ext, column),
               colour);
}

void DrawFocus(const LBoxExt *ext, const NLBoxDrawItem *item) {
  if (ext->customDraw != 0) return;
  RECT r{item->rect.left + 2, item->rect.top + 2, item->rect.right - 4, item->rect.bottom - 4};
  DrawFocusRect(item->dc, &r);
}

}  // namespace

// ------------------------------------------------------------ layout

void UIP_win32_LBoxRelayout(HWND window, WinInfo *info) {
  if ((info->state & UIP_WIS_MOVING) != 0)
    UIP_win32_LBoxResize(window, 0, UIP_win32_Round(info->fx), UIP_win32_Round(info->fy),
                         UIP_win32_Round(info->fw), UIP_win32_Round(info->fh));
  else
    UIP_win32_LBoxResize(window, 0, info->x, info->y, info->w, info->h);
}

int32_t UIP_win32_LBoxResize(HWND window, int32_t mode, int32_t x, int32_t y, int32_t w, int32_t h) {
  WinInfo *info = UIP_win32_win_info(window);
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr || w < 10 || h < 10) return 0;
  const int32_t L = ext->rowLabelPane != nullptr ? std::max(ext->rowLabelWidth, 0) : 0;
  const int32_t T = ext->headerWnd != nullptr ? std::max(ext->headerHeight, 0) : 0;
  const int32_t V = HasV(ext) ? GetSystemMetrics(SM_CYVSCROLL) : 0;
  const int32_t H = HasH(ext) ? GetSystemMetrics(SM_CXHSCROLL) : 0;
  const int32_t oldH = ext->hPos, oldV = ext->vPos;
  UIP_win32_LBoxUpdateVertScroll(info, 0);
  UIP_win32_LBoxUpdateHorzScroll(info, 1);
  const bool vWanted = ext->maxRows > 0 ? (h - T) / std::max(ext->rowHeight, 1) < ext->maxRows : true;
  if (mode == 1 && (ext->sbFlags & 1) == 0) {
    const int32_t sum = SumWidths(ext, ext->numCols);
    if (sum > 0) {
      const double factor = static_cast<double>(w - V - L) / static_cast<double>(sum);
      for (int32_t k = 0; ext->widths[k] != 0; ++k)
        ext->widths[k] = static_cast<int32_t>(ext->widths[k] * factor);
    }
  }
  int32_t sum = L + V;
  int32_t added = 0;
  while (added < ext->numCols && sum < w) sum += UIP_win32_LBoxColumnWidth(ext, ++added);
  const bool hWanted = !(added == ext->numCols && sum <= w);
  ext->bodyHeight = h - T - H;
  ext->vPage = ext->bodyHeight / std::max(ext->rowHeight, 1);
  if (ext->maxRows > 0) ext->vPage = std::min(ext->vPage, ext->maxRows);
  ext->hPage = std::min(sum, w) - V - L;
  if (DbIsResed(static_cast<int32_t>(info->env)) != 0) {
    info->w = L + ext->hPage + V;
    info->fw = static_cast<float>(info->w);
  }
  MoveWindow(window, x, y, w, h, TRUE);
  if ((info = UIP_win32_win_info(window)) == nullptr || UIP_win32_LBoxExtOf(info) != ext) return 1;
  if (ext->rowLabelPane != nullptr) UIP_win32_NLBoxMove(ext->rowLabelPane, 0, T, L, ext->bodyHeight, 1);
  if (HasV(ext)) EnableBar(ext->bodyWnd, SB_VERT, vWanted);
  if (HasH(ext)) EnableBar(ext->bodyWnd, SB_HORZ, hWanted);
  MoveWindow(ext->bodyWnd, L, T, ext->hPage + V, ext->bodyHeight + H, TRUE);
  if (ext->headerWnd != nullptr) MoveWindow(ext->headerWnd, L, 0, ext->hPage, T, TRUE);
  int32_t xc = 0;
  for (int32_t c = 1; c <= ext->numCols; ++c) {
    const int32_t wc = UIP_win32_LBoxColumnWidth(ext, c);
    UIP_win32_NLBoxMove(ext->bodyPanes[c - 1], xc, 0, wc, ext->bodyHeight, 1);
    if (ext->headerWnd != nullptr) UIP_win32_NLBoxMove(ext->headerPanes[c - 1], xc, 0, wc, T, 1);
    xc += wc;
  }
  UIP_win32_LBoxUpdateVertScroll(info, 0);
  UIP_win32_LBoxUpdateHorzScroll(info, 1);
  UIP_win32_LBoxSetHorzPos(ext, oldH);
  UIP_win32_LBoxSetVertPos(ext, oldV);
  if (IsWindowVisible(ext->bodyWnd) == FALSE) ext->relayoutOnPaint = 1;
  return 1;
}

// ------------------------------------------------------------ scroll bars

int32_t UIP_win32_LBoxUpdateVertScroll(WinInfo *info, int32_t reset) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr || ext->enabled == 0) return 0;
  if (!HasV(ext)) {
    ext->vPos = 1;
    ext->vMax = 0;
    return 1;
  }
  if (ext->redrawOff != 0) {
    if (ext->usedRows > 0) ext->vMax = ext->usedRows - ext->vPage + 1;
    return 0;
  }
  const int32_t before = ext->vMax;
  ext->vMax = ext->usedRows > 0 ? ext->usedRows - ext->vPage + 1 : 0;
  if (ext->vMax > 1) {
    EnableBar(ext->bodyWnd, SB_VERT, true);
    UIP_xcompat_SetScrollRange(ext->bodyWnd, SB_VERT, 1, ext->vMax);
    if (reset != 0) {
      UIP_win32_LBoxSetVertPos(ext, 1);
    } else if (before >= 1) {
      const int32_t to = std::min(ext->vPos, ext->vMax);
      ext->vPos = 0;  // the panes follow even where the position stays
      UIP_win32_LBoxSetVertPos(ext, to);
    }
    return 1;
  }
  if (ext->vMax < 2) {
    ScrollPanesTo(ext, 1);
    ext->vPos = 1;
    ext->vMax = 0;
    SetScrollPos(ext->bodyWnd, SB_VERT, 1, TRUE);
    EnableBar(ext->bodyWnd, SB_VERT, false);
  }
  return 1;
}

int32_t UIP_win32_LBoxUpdateHorzScroll(WinInfo *info, int32_t reset) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr || ext->enabled == 0 || IsWindowVisible(ext->bodyWnd) == FALSE) return 0;
  if (!HasH(ext)) {
    ext->hPos = 1;
    ext->hMax = 0;
    return 1;
  }
  const int32_t before = ext->hMax;
  const int32_t max = ext->usedRows > 0 ? 1 - ext->hPage + SumWidths(ext, ext->numCols) : 0;
  ext->hMax = max;
  if (max > 1) {
    if (max != before) {
      EnableBar(ext->bodyWnd, SB_HORZ, true);
      UIP_xcompat_SetScrollRange(ext->bodyWnd, SB_HORZ, 1, max);
    }
    if (reset != 0)
      UIP_win32_LBoxSetHorzPos(ext, 1);
    else if (before >= 1)
      UIP_win32_LBoxSetHorzPos(ext, std::min(ext->hPos, max));
    return 1;
  }
  if (ext->hPos != 1) {
    ext->hMax = std::max(before, 2);
    UIP_win32_LBoxSetHorzPos(ext, 1);
  }
  SetScrollPos(ext->bodyWnd, SB_HORZ, 1, TRUE);
  ext->hPos = 1;
  ext->hMax = 0;
  EnableBar(ext->bodyWnd, SB_HORZ, false);
  return 1;
}

void UIP_win32_LBoxSetVertPos(LBoxExt *ext, int32_t n) {
  if (ext->vMax < 1) return;
  n = std::clamp(n, 1, ext->vMax);
  if (n == ext->vPos) return;
  ext->vPos = n;
  if (ext->redrawOff != 0) return;
  SetScrollPos(ext->bodyWnd, SB_VERT, n, TRUE);
  ScrollPanesTo(ext, n);
}

void UIP_win32_LBoxSetHorzPos(LBoxExt *ext, int32_t n) {
  if (IsWindowVisible(ext->bodyWnd) == FALSE || ext->hMax < 1) return;
  n = std::clamp(n, 1, ext->hMax);
  if (n == ext->hPos) return;
  const int32_t old = ext->hPos;
  ext->hPos = n;
  if (ext->redrawOff != 0) return;
  SetScrollPos(ext->bodyWnd, SB_HORZ, n, TRUE);
  HWND lbox = ext->wnd;
  ScrollWindow(ext->bodyWnd, old - n, 0, nullptr, nullptr);
  UpdateWindow(ext->bodyWnd);
  if (IsWindow(lbox) == FALSE) return;
  if (ext->headerWnd != nullptr) {
    ScrollWindow(ext->headerWnd, old - n, 0, nullptr, nullptr);
    UpdateWindow(ext->headerWnd);
  }
}

void UIP_win32_LBoxScroll(WinInfo *info, LBoxExt *ext, UINT message, WPARAM wParam) {
  const int code = LOWORD(wParam);
  if (message == WM_HSCROLL) {
    if (!HasH(ext)) return;
    int32_t n = ext->hPos;
    switch (code) {
      case SB_LINEUP:
        n -= kLineStep;
        break;
      case SB_LINEDOWN:
        n += kLineStep;
        break;
      case SB_PAGEUP:
        n -= ext->hPage;
        break;
      case SB_PAGEDOWN:
        n += ext->hPage;
        break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK:
        n = static_cast<int16_t>(HIWORD(wParam));
        break;
      default:
        break;
    }
    UIP_win32_LBoxSetHorzPos(ext, n);
    return;
  }
  if (!HasV(ext)) return;
  int32_t n = ext->vPos;
  switch (code) {
    case SB_LINEUP:
      n -= 1;
      break;
    case SB_LINEDOWN:
      n += 1;
      break;
    case SB_PAGEUP:
      n -= ext->vPage;
      break;
    case SB_PAGEDOWN:
      n += ext->vPage;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(ext->bodyWnd, SB_VERT, &si) != FALSE) n = si.nTrackPos;
      break;
    }
    default:
      break;
  }
  UIP_win32_LBoxSetVertPos(ext, n);
  (void)info;
}

void UIP_win32_LBoxMakeVisible(LBoxExt *ext, int32_t row, int32_t column, int32_t horizontal,
                               int32_t vertical) {
  if (horizontal != 0 && HasH(ext) && ext->hMax >= 2 && column >= 1) {
    const int32_t s = 1 + SumWidths(ext, column - 1);
    const int32_t width = UIP_win32_LBoxColumnWidth(ext, column);
    if (s < ext->hPos || s + width > ext->hPos + ext->hPage) UIP_win32_LBoxSetHorzPos(ext, s);
  }
  if (vertical != 0 && HasV(ext) && ext->vMax > 1 && row >= 1) {
    if (row < ext->vPos)
      UIP_win32_LBoxSetVertPos(ext, row);
    else if (row >= ext->vPos + ext->vPage)
      UIP_win32_LBoxSetVertPos(ext, row - ext->vPage + 1);
  }
}

int32_t UIP_win32_LBoxSetTopLeft(WinInfo *info, int32_t row, int32_t column) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (UIP_win32_LBoxValidDataPos(info, row, column) == 0) return 0;
  if (ext->hMax >= 2) UIP_win32_LBoxSetHorzPos(ext, 1 + SumWidths(ext, column - 1));
  UIP_win32_LBoxSetVertPos(ext, row);
  return 1;
}

// ------------------------------------------------------------ what shows

int32_t UIP_win32_LBoxGetViewRange(HWND window, int32_t *range) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(UIP_win32_win_info(window));
  if (ext == nullptr || range == nullptr) return 0;
  const int32_t left = ext->hPos - 1;
  int32_t first = 0, count = 0, start = 0;
  for (int32_t c = 1; c <= ext->numCols; ++c) {
    const int32_t width = UIP_win32_LBoxColumnWidth(ext, c);
    if (first == 0 && start >= left) first = c;
    if (first != 0) {
      if (start + width - left > ext->hPage) break;
      ++count;
    }
    start += width;
  }
  if (first == 0 || count < 1) {
    first = 1;
    count = 1;
  }
  int32_t rows = ext->bodyHeight / std::max(ext->rowHeight, 1);
  rows = std::min(rows, ext->usedRows - ext->vPos + 1);
  int32_t firstRow = ext->vPos;
  if (rows < 1) {
    firstRow = 1;
    rows = 1;
  }
  range[0] = firstRow;
  range[1] = first;
  range[2] = rows;
  range[3] = count;
  return 1;
}

int32_t UIP_win32_LBoxGetTotalViewRange(HWND window, int32_t *range) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(UIP_win32_win_info(window));
  if (ext == nullptr || range == nullptr) return 0;
  int32_t row = 0, first = 0, lastRow = 0, last = 0;
  if (UIP_win32_LBoxGetElementFromPos(window, 1, 1, &row, &first) != 0) {
    range[0] = range[1] = range[2] = range[3] = 1;
    return 1;
  }
  // Columns that end left of the area's right end: the last column counts.
  if (UIP_win32_LBoxGetElementFromPos(window, ext->hPage - 1, 1, &lastRow, &last) != 0) last = ext->numCols;
  last = std::min(last, ext->numCols);
  const int32_t rh = std::max(ext->rowHeight, 1);
  int32_t rows = (ext->bodyHeight + rh - 1) / rh;
  rows = std::max(1, std::min(rows, ext->usedRows - row + 1));
  range[0] = row;
  range[1] = first;
  range[2] = rows;
  range[3] = std::max(1, last - first + 1);
  return 1;
}

int32_t UIP_win32_LBoxHitTest(LBoxExt *ext, int32_t x, int32_t y, int32_t *row, int32_t *column) {
  const int32_t rh = std::max(ext->rowHeight, 1);
  if (ext->rowLabelPane != nullptr) {
    RECT r;
    UIP_win32_NLBoxGetRect(ext->rowLabelPane, &r);
    if (PtIn(r, x, y, false, false)) {
      *row = (y - r.top) / rh + ext->vPos;
      *column = 0;
      return 1;
    }
  }
  const RECT body = BodyRect(ext);
  const bool inBody = PtIn(body, x, y, true, true);
  RECT header{};
  if (ext->headerWnd != nullptr) GetWindowRect(ext->headerWnd, &header);
  const bool inHeader = !inBody && ext->headerWnd != nullptr && PtIn(header, x, y, false, false);
  if (!inBody && !inHeader) return 0;
  for (int32_t c = 1; c <= ext->numCols; ++c) {
    RECT r;
    if (inHeader) {
      UIP_win32_NLBoxGetRect(ext->headerPanes[c - 1], &r);
      if (!PtIn(r, x, y, true, false)) continue;
      *row = 0;
      *column = c;
      return 1;
    }
    UIP_win32_NLBoxGetRect(ext->bodyPanes[c - 1], &r);
    if (!PtIn(r, x, y, false, false)) continue;
    const int32_t at = (y - r.top) / rh + ext->vPos;
    if (at < 1 || at > ext->usedRows) return 0;
    *row = at;
    *column = c;
    return 1;
  }
  return 0;
}

int32_t UIP_win32_LBoxGetElementFromPos(HWND window, int32_t x, int32_t y, int32_t *row, int32_t *column) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(UIP_win32_win_info(window));
  if (ext == nullptr) return -1;
  POINT p{x, y};
  ClientToScreen(ext->bodyWnd, &p);
  int32_t r = 0, c = 0;
  if (UIP_win32_LBoxHitTest(ext, p.x, p.y, &r, &c) == 0) return -1;
  if (row != nullptr) *row = r;
  if (column != nullptr) *column = c;
  return 0;
}

int32_t UIP_win32_LBoxGetMaxExtent(WinInfo *info, int32_t *extent) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr || extent == nullptr) return 0;
  const int32_t L = ext->rowLabelPane != nullptr ? std::max(ext->rowLabelWidth, 0) : 0;
  const int32_t T = ext->headerWnd != nullptr ? std::max(ext->headerHeight, 0) : 0;
  extent[0] = L + SumWidths(ext, ext->numCols) + (HasV(ext) ? GetSystemMetrics(SM_CYVSCROLL) : 0);
  extent[1] = T + ext->bodyHeight + (HasH(ext) ? GetSystemMetrics(SM_CXHSCROLL) : 0);
  return 1;
}

// ------------------------------------------------------------ drawing

int32_t UIP_win32_LBoxSetRedraw(WinInfo *info, int32_t on) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  ext->redrawOff = on != 0 ? 0 : 1;
  HWND lbox = ext->wnd;
  bool focus = false;
  auto each = [&](NLBoxPane *pane) {
    if (pane == nullptr || IsWindow(lbox) == FALSE) return;
    if (UIP_win32_NLBoxHasFocus(pane) != 0) focus = true;
    UIP_win32_NLBoxSetRedraw(pane, on != 0 ? 1 : 0);
  };
  each(ext->rowLabelPane);
  for (int32_t c = 0; c < ext->numCols && IsWindow(lbox) != FALSE; ++c) {
    each(ext->bodyPanes[c]);
    if (ext->headerWnd != nullptr) each(ext->headerPanes[c]);
  }
  if ((info = UIP_win32_win_info(lbox)) == nullptr || UIP_win32_LBoxExtOf(info) != ext) return 1;
  if (on != 0) {
    if (focus) UIP_win32_LBoxSetFocusCell(info, ext->focusRow, ext->focusCol);
    if ((info = UIP_win32_win_info(lbox)) != nullptr) UIP_win32_LBoxUpdateVertScroll(info, 0);
  }
  return 1;
}

int32_t UIP_win32_LBoxUpdate(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  HWND lbox = ext->wnd;
  UIP_win32_NLBoxUpdate(ext->rowLabelPane);
  for (int32_t c = 0; c < ext->numCols && IsWindow(lbox) != FALSE; ++c) {
    UIP_win32_NLBoxUpdate(ext->bodyPanes[c]);
    if (ext->headerWnd != nullptr && IsWindow(lbox) != FALSE) UIP_win32_NLBoxUpdate(ext->headerPanes[c]);
  }
  if ((info = UIP_win32_win_info(lbox)) != nullptr) UIP_win32_LBoxUpdateVertScroll(info, 0);
  return 1;
}

int32_t UIP_win32_LBoxRepaint(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  HWND lbox = ext->wnd;
  UIP_win32_NLBoxRepaint(ext->rowLabelPane);
  for (int32_t c = 0; c < ext->numCols && IsWindow(lbox) != FALSE; ++c) {
    UIP_win32_NLBoxRepaint(ext->bodyPanes[c]);
    if (ext->headerWnd != nullptr && IsWindow(lbox) != FALSE) UIP_win32_NLBoxRepaint(ext->headerPanes[c]);
  }
  return 1;
}

uint32_t UIP_win32_LBoxPaint(WinInfo *info, LBoxExt *ext, NLBoxPane *pane, uint32_t code, WPARAM wParam,
                             LPARAM lParam) {
  HWND lbox = ext->wnd;
  if (code == NLB_ERASE) {
    if (ext->backBrush != nullptr && lParam != 0)
      FillRect(reinterpret_cast<HDC>(wParam), reinterpret_cast<const RECT *>(lParam), ext->backBrush);
    return 1;
  }
  const auto *item = reinterpret_cast<const NLBoxDrawItem *>(lParam);
  if (item == nullptr || item->index < 0) return 1;
  int32_t row = 0, column = 0;
  UIP_win32_LBoxPanePos(pane, item->index, &row, &column);
  if (code == NLB_FOCUSMARK) {
    UIP_win32_LBoxNotify(info, lbox, item->wnd, item->dc,
                         (item->state & 1) != 0 ? UIP_WM_LBOX_FOCUSIN : UIP_WM_LBOX_FOCUSOUT, row, column,
                         &item->rect, item->state, 2);
    return 1;
  }
  if (item->action == 3) {
    DrawFocus(ext, item);
    UIP_win32_LBoxNotify(info, lbox, item->wnd, item->dc, UIP_WM_LBOX_DRAWCELL, row, column, &item->rect,
                         item->state, 2);
    return 1;
  }
  char *text = nullptr;
  int32_t length = 0;
  UIP_win32_NLBoxCellText(pane, item->index, &length, &text);
  const bool selected = (item->state & 2) != 0;
  DrawCell(info, ext, lbox, item, selected, text, length, column);
  UIP_win32_LBoxNotify(info, lbox, item->wnd, item->dc, UIP_WM_LBOX_DRAWCELL, row, column, &item->rect,
                       item->state, item->action == 2 ? 1 : 0);
  if (item->action != 2) return 1;
  if ((info = UIP_win32_win_info(lbox)) == nullptr || (ext = UIP_win32_LBoxExtOf(info)) == nullptr) return 1;
  if (ext->highlightNotify != 0)
    UIP_win32_LBoxNotify(info, lbox, item->wnd, item->dc,
                         selected ? UIP_WM_LBOX_SELECTED : UIP_WM_LBOX_DESELECTED, row, column, &item->rect,
                         item->state, 1);
  return 1;
}
