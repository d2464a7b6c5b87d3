// The list box's model (see w32lbox.h): creation of its windows and panes,
// the window procedure of the list box window and its two containers, the
// notifications handed to the hook, and the row and cell operations.
//
// Rows are added and removed across every pane at once. A cell-removed
// notification runs an application handler that may delete rows or destroy
// the list box, so the loops that send it look the record up again after
// each one and stop when it is gone.
#include "pontal/win32/w32lbox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "pontal/win32/w32drawops.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32lbint.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr char kClassName[] = "UIP_LBOXCLASS";
constexpr UINT kClassStyle = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;  // 35
constexpr int32_t kDefaultWidth = 50;
constexpr int32_t kMaxSpecs = 100;

struct LBoxState {
  ATOM classAtom = 0;
  WNDPROC innerClassProc = nullptr;
};
LBoxState g_lbox;

bool RegisterLBoxClass() {
  return UIP_win32_RegisterControlClass(&g_lbox.classAtom, kClassName, kClassStyle, UIP_win32_LBoxProc);
}

bool IsLBoxClass(HWND window) {
  char cls[16] = "";
  return GetClassNameA(window, cls, sizeof cls) != 0 && std::strcmp(cls, kClassName) == 0;
}

void FreeExt(void *p) {
  auto *ext = static_cast<LBoxExt *>(p);
  if (ext == nullptr) return;
  std::free(ext->widths);
  std::free(ext->aligns);
  std::free(ext->startCols);
  std::free(ext->headerPanes);
  std::free(ext->bodyPanes);
  std::free(ext);
}

int32_t AlignOf(uint32_t justification) {
  if (justification == 4) return TA_CENTER;
  if (justification == 2) return TA_RIGHT;
  return 0;
}

// The row height a list box without one takes: its parent's font plus 6.
int32_t FontRowHeight(HWND parent) {
  HDC dc = GetDC(parent);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  ReleaseDC(parent, dc);
  return tm.tmHeight + 6;
}

// Counts the column layouts, -1 when the lists disagree.
int32_t CountSpecs(const uint32_t *starts, const uint32_t *widths, const uint32_t *justs) {
  if (starts == nullptr || widths == nullptr || justs == nullptr) return 0;
  int32_t n = 0;
  while (n < kMaxSpecs && starts[n] != 0) ++n;
  for (int32_t i = 0; i < n; ++i)
    if (widths[i] == 0 || justs[i] == 0) return -1;
  if (n < kMaxSpecs && (widths[n] != 0 || justs[n] != 0)) return -1;
  return n;
}

bool FillSpecs(LBoxExt *ext, int32_t n, const uint32_t *starts, const uint32_t *widths,
               const uint32_t *justs) {
  const size_t size = static_cast<size_t>(std::max(n + 1, 2));
  ext->widths = static_cast<int32_t *>(std::calloc(size, sizeof(int32_t)));
  ext->aligns = static_cast<int32_t *>(std::calloc(size, sizeof(int32_t)));
  ext->startCols = static_cast<int32_t *>(std::calloc(size, sizeof(int32_t)));
  if (ext->widths == nullptr || ext->aligns == nullptr || ext->startCols == nullptr) return false;
  if (n >= 1) {
    for (int32_t i = 0; i < n; ++i) {
      ext->startCols[i] = static_cast<int32_t>(starts[i]);
      ext->widths[i] = static_cast<int32_t>(widths[i]);
      ext->aligns[i] = AlignOf(justs[i]);
    }
  } else {
    ext->startCols[0] = 1;
    ext->widths[0] = kDefaultWidth;
  }
  return true;
}

// The index of the column layout that covers column c.
int32_t SpecOf(const int32_t *starts, int32_t column) {
  int32_t k = 0;
  if (starts == nullptr) return 0;
  while (starts[k] != 0 && starts[k + 1] != 0 && column >= starts[k + 1]) ++k;
  return k;
}

// The panes of a row: the row-label pane when there is one, then the
// column panes.
template <class F>
void ForEachRowPane(LBoxExt *ext, F &&f) {
  if (ext->rowLabelPane != nullptr) f(ext->rowLabelPane, 0);
  for (int32_t c = 1; c <= ext->numCols; ++c)
    if (ext->bodyPanes[c - 1] != nullptr) f(ext->bodyPanes[c - 1], c);
}

// The record of the list box window again after a handler ran; null when
// the list box went away.
WinInfo *Again(HWND lbox, LBoxExt **ext) {
  WinInfo *info = UIP_win32_win_info(lbox);
  *ext = UIP_win32_LBoxExtOf(info);
  return *ext != nullptr ? info : nullptr;
}

uint32_t CellRemoved(WinInfo *info, LBoxExt *ext, NLBoxPane *pane, int32_t row, int32_t column) {
  return UIP_win32_LBoxNotify(info, ext->wnd, pane != nullptr ? pane->wnd : nullptr, nullptr,
                              UIP_WM_LBOX_CELLREMOVED, row, column, nullptr, 0, 0);
}

void ResetSelFocus(LBoxExt *ext) {
  ext->selRow = ext->selCol = 0;
  ext->focusRow = ext->focusCol = 0;
}

bool ColumnSelection(uint32_t mode) {
  return (mode & (UIP_LBSEL_COLUMNS | 32)) != 0;
}
bool RowSelection(uint32_t mode) {
  return (mode & (UIP_LBSEL_ROWS | 16)) != 0;
}

// Header cells are made once, one per header pane.
int32_t AddHeaderCells(LBoxExt *ext) {
  if (ext->headerWnd == nullptr) return 0;
  if (UIP_win32_NLBoxCount(ext->headerPanes[0]) > 0) return 1;
  for (int32_t c = 0; c < ext->numCols; ++c) UIP_win32_NLBoxAppend(ext->headerPanes[c], nullptr, 0, 1);
  return 1;
}

// Messages of the list box window after the hook's phase 1.
bool OwnMessage(HWND window, WinInfo *info, LBoxExt *ext, UINT message, WPARAM wParam, LPARAM lParam,
                LRESULT *result) {
  switch (message) {
    case WM_SHOWWINDOW:
    case UIP_WM_RELAYOUT:
      UIP_win32_LBoxRelayout(window, info);
      return false;
    case WM_SETFOCUS: {
      if ((ext->selMode & UIP_LBSEL_MULTIPLE) != 0) {
        UIP_win32_LBoxSetFocusCell(info, ext->focusRow, ext->focusCol);
      } else if (ext->cleared == 0) {
        if (UIP_win32_LBoxValidPos(info, ext->focusRow, ext->focusCol) != 0 &&
            UIP_win32_LBoxAllocAtPos(info, ext->focusRow, ext->focusCol) != 0)
          UIP_win32_LBoxSelect(info, ext->focusRow, ext->focusCol, 3);
        else
          UIP_win32_LBoxSelect(info, 1, 1, 3);
      } else {
        UIP_win32_LBoxSetFocusCell(info, 1, 1);
      }
      *result = 0;
      return true;
    }
    case WM_ENABLE: {
      const uint8_t on = wParam != 0 ? 1 : 0;
      if (on == ext->enabled) return false;
      ext->enabled = on;
      for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        EnableWindow(c, on);
        for (HWND g = GetWindow(c, GW_CHILD); g != nullptr; g = GetWindow(g, GW_HWNDNEXT))
          EnableWindow(g, on);
      }
      InvalidateRect(window, nullptr, TRUE);
      if (on != 0) {
        UIP_win32_LBoxRelayout(window, info);
      } else if (ext->bodyWnd != nullptr) {
        EnableScrollBar(ext->bodyWnd, SB_BOTH, ESB_DISABLE_BOTH);
      }
      return false;
    }
    case WM_PAINT:
      // The list box's own background is erased first: the relayout paints
      // the panes at once, and an erase after it would cover them.
      *result = DefWindowProcA(window, message, wParam, lParam);
      if (ext->relayoutOnPaint != 0) {
        ext->relayoutOnPaint = 0;
        UIP_win32_LBoxRelayout(window, info);
      }
      return true;
    case WM_DESTROY: {
      if (GetCapture() != nullptr && UIP_win32_LBoxFind(GetCapture(), nullptr, nullptr) == window)
        ReleaseCapture();
      UIP_win32_LBoxForgetCapture(window);
      // Every cell is reported before the panes free it.
      for (int32_t c = ext->rowLabelPane != nullptr ? 0 : 1; c <= ext->numCols; ++c) {
        NLBoxPane *body = UIP_win32_LBoxColumnPane(ext, c);
        const int32_t rows = ext->usedRows;
        for (int32_t r = 1; r <= rows && body != nullptr; ++r) {
          CellRemoved(info, ext, body, r, c);
          if ((info = Again(window, &ext)) == nullptr) return false;
        }
        if (c >= 1 && ext->headerWnd != nullptr && UIP_win32_NLBoxCount(ext->headerPanes[c - 1]) > 0) {
          CellRemoved(info, ext, ext->headerPanes[c - 1], 0, c);
          if ((info = Again(window, &ext)) == nullptr) return false;
        }
      }
      if (ext->drawPacket != nullptr) W32Draw().DestroyAttributePacket(ext->drawPacket);
      ext->drawPacket = nullptr;
      if (ext->backBrush != nullptr) DeleteObject(ext->backBrush);
      ext->backBrush = nullptr;
      if (WindowExt *owner = UIP_win32_WindowExtOf(UIP_win32_win_info(info->owner));
          owner != nullptr && owner->focusCtl == window)
        owner->focusCtl = nullptr;
      if (info->extFree != nullptr) info->extFree(info->ext);
      info->ext = nullptr;
      UIP_win32_free_win_info(window);
      *result = 0;
      return true;
    }
    default:
      return false;
  }
}

// Entries shared by the list box window and its containers.
bool SharedMessage(HWND window, WinInfo *info, LBoxExt *ext, UINT message, WPARAM wParam, LRESULT *result) {
  switch (message) {
    case UIP_WM_COLORS_CHANGED: {
      if (ext->backBrush != nullptr) DeleteObject(ext->backBrush);
      HDC dc = GetDC(window);
      ext->backBrush = UIP_win32_CreateBackBrush(dc, info);
      SetBkColor(dc, info->bgColor);
      ReleaseDC(window, dc);
      *result = 0;
      return true;
    }
    case WM_SETCURSOR:
      if (info->cursor != nullptr) {
        SetCursor(info->cursor);
        *result = 1;
        return true;
      }
      return false;
    case WM_HSCROLL:
    case WM_VSCROLL:
      UIP_win32_LBoxScroll(info, ext, message, wParam);
      *result = 0;
      return true;
    case WM_KILLFOCUS:
      if (GetCapture() != nullptr && UIP_win32_LBoxFind(GetCapture(), nullptr, nullptr) == ext->wnd)
        ReleaseCapture();
      return false;
    default:
      return false;
  }
}

bool IsColumnPaneOf(const LBoxExt *ext, HWND window) {
  for (int32_t c = 0; c < ext->numCols; ++c)
    if (ext->bodyPanes[c] != nullptr && ext->bodyPanes[c]->wnd == window) return true;
  return false;
}

}  // namespace

// ------------------------------------------------------------ shared

LBoxExt *UIP_win32_LBoxExtOf(const WinInfo *info) {
  return info != nullptr && info->kind == UIP_WI_LBOX ? static_cast<LBoxExt *>(info->ext) : nullptr;
}

NLBoxPane *UIP_win32_LBoxColumnPane(LBoxExt *ext, int32_t column) {
  if (ext == nullptr) return nullptr;
  if (column == 0) return ext->rowLabelPane;
  if (column < 1 || column > ext->numCols) return nullptr;
  return ext->bodyPanes[column - 1];
}

NLBoxPane *UIP_win32_LBoxPaneAt(LBoxExt *ext, int32_t row, int32_t column, int32_t *index) {
  if (ext == nullptr || row < 0 || column < 0 || column > ext->numCols) return nullptr;
  if (row == 0) {
    if (column < 1 || ext->headerWnd == nullptr) return nullptr;
    if (index != nullptr) *index = 0;
    return ext->headerPanes[column - 1];
  }
  if (row > ext->usedRows) return nullptr;
  NLBoxPane *pane = UIP_win32_LBoxColumnPane(ext, column);
  if (pane != nullptr && index != nullptr) *index = row - 1;
  return pane;
}

int32_t UIP_win32_LBoxColumnWidth(const LBoxExt *ext, int32_t column) {
  if (ext == nullptr || column < 1 || column > ext->numCols) return 0;
  if (ext->widths == nullptr) return kDefaultWidth;
  return ext->widths[SpecOf(ext->startCols, column)];
}

int32_t UIP_win32_LBoxColumnAlign(const LBoxExt *ext, int32_t column) {
  if (ext == nullptr || column < 1 || column > ext->numCols || ext->aligns == nullptr) return 0;
  return ext->aligns[SpecOf(ext->startCols, column)];
}

bool UIP_win32_LBoxBodyHasFocus(const LBoxExt *ext) {
  HWND focus = GetFocus();
  return focus != nullptr && ext != nullptr && IsColumnPaneOf(ext, focus);
}

void UIP_win32_LBoxPanePos(const NLBoxPane *pane, int32_t index, int32_t *row, int32_t *column) {
  const int32_t id = pane->id;
  if (id == -1) {
    *row = index + 1;
    *column = 0;
  } else if (id <= -10001) {
    *row = 0;
    *column = -id - 10001;
  } else {
    *row = index + 1;
    *column = -id - 1;
  }
}

uint32_t UIP_win32_LBoxNotify(WinInfo *info, HWND lbox, HWND pane, HDC dc, UINT message, int32_t row,
                              int32_t column, const RECT *rect, uint32_t paneState, uint32_t action) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr || info->nfy == nullptr) return 0;
  const bool drawing = message == UIP_WM_LBOX_DRAWINIT || message == UIP_WM_LBOX_DRAWCELL;
  if (drawing && ext->customDraw == 0) return 0;
  LBoxCellInfo cell{};
  cell.row = row;
  cell.col = column;
  if (rect != nullptr) {
    cell.x = rect->left;
    cell.y = rect->top;
    cell.width = static_cast<int16_t>(rect->right - rect->left);
    cell.height = static_cast<int16_t>(rect->bottom - rect->top);
  }
  cell.state = ((paneState & 2) != 0 ? 1u : 0u) | ((paneState & 1) != 0 ? 2u : 0u);
  cell.action = action;
  cell.wnd = pane;
  cell.dc = dc;
  AttributePacket *packet = ext->customDraw != 0 ? ext->drawPacket : nullptr;
  LBoxNotifyParam param{ext->customDraw, &cell, packet};
  const auto object = reinterpret_cast<intptr_t>(&cell);
  const bool canvas = ext->customDraw != 0 && packet != nullptr;
  if (canvas) W32Draw().OpenDrawingCanvas(object, packet);
  uint32_t handled = 0;
  info->nfy(1, lbox, message, 0, reinterpret_cast<LPARAM>(&param), &handled);
  // The packet goes with the list box: a handler that destroyed it closed
  // nothing left open.
  if (canvas && UIP_win32_LBoxExtOf(UIP_win32_win_info(lbox)) == ext)
    W32Draw().CloseDrawingCanvas(object, packet);
  return handled;
}

uint32_t UIP_win32_LBoxPaneCallback(NLBoxPane *pane, uint32_t code, WPARAM wParam, LPARAM lParam) {
  WinInfo *info = nullptr;
  void *found = nullptr;
  HWND lbox = UIP_win32_LBoxFind(pane->wnd, &info, &found);
  auto *ext = static_cast<LBoxExt *>(found);
  if (lbox == nullptr) return 1;
  // Drawing and erasing reach the hook as what they are, not as messages.
  if (code == NLB_DRAW || code == NLB_ERASE || code == NLB_FOCUSMARK)
    return UIP_win32_LBoxPaint(info, ext, pane, code, wParam, lParam);
  if (info->nfy != nullptr) {
    uint32_t handled = 0;
    info->nfy(0, lbox, UIP_win32_NLBoxCodeToMessage(code), wParam, lParam, &handled);
    if (handled != 0) return 1;
    if ((info = Again(lbox, &ext)) == nullptr) return 1;
  }
  if (code == NLB_PAINTED) {
    if (info->nfy != nullptr) {
      uint32_t handled = 0;
      info->nfy(2, lbox, WM_PAINT, 0, 0, &handled);
    }
    return 1;
  }
  return UIP_win32_LBoxInput(info, ext, pane, code, wParam, lParam);
}

// ------------------------------------------------------------ creation

HWND UIP_win32_CreateLBox(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                          int32_t height, NfyProc hook, const char *label, int32_t customDraw,
                          int32_t maxRows, int32_t numCols, const uint32_t *startCols, const uint32_t *widths,
                          const uint32_t *justifications, int32_t rowHeight, int32_t rowLabelWidth,
                          int32_t headerHeight, uint32_t selFlags, uint32_t sbFlags) {
  if (!RegisterLBoxClass()) return nullptr;
  if (numCols < 1) return nullptr;
  const int32_t specs = CountSpecs(startCols, widths, justifications);
  if (specs < 0) return nullptr;
  width = std::max(width, 10);
  height = std::max(height, 10);

  auto *ext = static_cast<LBoxExt *>(std::calloc(1, sizeof(LBoxExt)));
  if (ext == nullptr) return nullptr;
  ext->numCols = numCols;
  ext->bodyPanes = static_cast<NLBoxPane **>(std::calloc(static_cast<size_t>(numCols), sizeof(NLBoxPane *)));
  ext->headerPanes =
      static_cast<NLBoxPane **>(std::calloc(static_cast<size_t>(numCols), sizeof(NLBoxPane *)));
  if (ext->bodyPanes == nullptr || ext->headerPanes == nullptr ||
      !FillSpecs(ext, specs, startCols, widths, justifications)) {
    FreeExt(ext);
    return nullptr;
  }

  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND window = CreateWindowExA(0, kClassName, label != nullptr ? label : "", WS_CHILD | WS_CLIPSIBLINGS, x,
                                y, width, height, parent, nullptr, instance, nullptr);
  if (window == nullptr) {
    FreeExt(ext);
    return nullptr;
  }
  WinInfo *info = UIP_win32_create_win_info(window);
  if (info == nullptr) {
    FreeExt(ext);
    DestroyWindow(window);
    return nullptr;
  }
  UIP_win32_FillControlInfo(info, UIP_WI_LBOX, COLOR_WINDOW, COLOR_WINDOWTEXT, clientData, parent, x, y,
                            width, height, hook);
  info->justify = 0;
  info->ext = ext;
  info->extFree = FreeExt;

  ext->wnd = window;
  ext->customDraw = customDraw != 0 ? 1 : 0;
  ext->maxRows = std::max(maxRows, 0);
  ext->selFlagsSet = selFlags;
  ext->selMode = selFlags & ~static_cast<uint32_t>(UIP_LBSEL_SHIFT);
  ext->selModeWanted = ext->selMode;
  ext->rowLabelWidth = rowLabelWidth;
  ext->headerHeight = headerHeight;
  ext->sbFlags = sbFlags;
  ext->enabled = 1;
  ext->highlightNotify = 1;
  ext->vPos = ext->hPos = 1;
  ext->rowHeight = rowHeight >= 1 ? rowHeight : headerHeight >= 1 ? headerHeight : FontRowHeight(parent);

  bool ok = true;
  if (ext->customDraw != 0) {
    ext->drawPacket = W32Draw().CreateAttributePacketEx(DS_DEVICE_CALLER, nullptr);
    ok = ext->drawPacket != nullptr;
  }
  if (ok && rowLabelWidth > 0) {
    ext->rowLabelPane = UIP_win32_CreateNLBox(instance, window, info->bgColor, UIP_win32_LBoxPaneCallback, -1,
                                              0, 0, rowLabelWidth, height, ext->rowHeight, 1, 0, window);
    ok = ext->rowLabelPane != nullptr;
  }
  if (ok) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER;
    if ((sbFlags & 4) != 0) {
      style |= WS_VSCROLL;
      ext->sbPresent |= 2;
    }
    if ((sbFlags & 1) != 0) {
      style |= WS_HSCROLL;
      ext->sbPresent |= 1;
    }
    ext->bodyWnd =
        CreateWindowExA(0, kClassName, "", style, 0, 0, width, height, window, nullptr, instance, nullptr);
    ok = ext->bodyWnd != nullptr;
    if (ok && headerHeight > 0) {
      ext->headerWnd = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER,
                                       0, 0, width, headerHeight, window, nullptr, instance, nullptr);
      ok = ext->headerWnd != nullptr;
    }
    for (HWND inner : {ext->bodyWnd, ext->headerWnd})
      if (inner != nullptr) {
        const auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(inner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UIP_win32_LBoxInnerProc)));
        if (previous != UIP_win32_LBoxInnerProc) g_lbox.innerClassProc = previous;
      }
  }
  for (int32_t c = 1; ok && c <= numCols; ++c) {
    ext->bodyPanes[c - 1] =
        UIP_win32_CreateNLBox(instance, ext->bodyWnd, info->bgColor, UIP_win32_LBoxPaneCallback, -(c + 1), 0,
                              0, 10, 10, ext->rowHeight, 0, 1, window);
    ok = ext->bodyPanes[c - 1] != nullptr;
    if (ok && ext->headerWnd != nullptr) {
      ext->headerPanes[c - 1] =
          UIP_win32_CreateNLBox(instance, ext->headerWnd, info->bgColor, UIP_win32_LBoxPaneCallback,
                                -(10001 + c), 0, 0, 10, headerHeight, headerHeight, 0, 1, window);
      ok = ext->headerPanes[c - 1] != nullptr;
    }
  }
  if (!ok) {
    // The list box's destruction frees what was made, ext and record too.
    DestroyWindow(window);
    return nullptr;
  }
  UIP_win32_LBoxResize(window, 1, x, y, width, height);
  ShowWindow(window, SW_SHOWNA);
  UpdateWindow(window);
  if ((info = UIP_win32_win_info(window)) == nullptr) return nullptr;
  UIP_win32_LBoxNotify(info, window, nullptr, nullptr, UIP_WM_LBOX_DRAWINIT, 0, 0, nullptr, 0, 0);
  if (IsWindow(window) == FALSE) return nullptr;
  SendMessageA(window, UIP_WM_COLORS_CHANGED, 0, 0);
  return IsWindow(window) != FALSE ? window : nullptr;
}

HWND UIP_win32_LBoxFind(HWND window, WinInfo **infoOut, void **extOut) {
  if (infoOut != nullptr) *infoOut = nullptr;
  if (extOut != nullptr) *extOut = nullptr;
  if (window == nullptr) return nullptr;
  HWND lbox = nullptr;
  WinInfo *info = nullptr;
  if (NLBoxPane *pane = UIP_win32_NLBoxOf(window)) {
    lbox = pane->lbox;
    info = UIP_win32_win_info(lbox);
  } else if (g_lbox.classAtom != 0 && IsLBoxClass(window)) {
    HWND w = window;
    for (int i = 0; i < 10 && w != nullptr; ++i, w = GetParent(w))
      if ((info = UIP_win32_win_info(w)) != nullptr) {
        lbox = w;
        break;
      }
  }
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return nullptr;
  if (infoOut != nullptr) *infoOut = info;
  if (extOut != nullptr) *extOut = ext;
  return lbox;
}

LRESULT CALLBACK UIP_win32_LBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE || message == WM_NCCREATE) return DefWindowProcA(window, message, wParam, lParam);
  WinInfo *info = nullptr;
  void *found = nullptr;
  HWND lbox = UIP_win32_LBoxFind(window, &info, &found);
  auto *ext = static_cast<LBoxExt *>(found);
  if (lbox == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  uint32_t handled = 0;
  if (info->nfy != nullptr) {
    info->nfy(0, lbox, message, wParam, lParam, &handled);
    if (handled != 0) return message == WM_QUERYENDSESSION ? 0 : 1;
    if ((info = Again(lbox, &ext)) == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  }
  if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && UIP_win32_LBoxBodyHasFocus(ext)) {
    HWND other = reinterpret_cast<HWND>(wParam);
    if (other == lbox || IsColumnPaneOf(ext, other)) return 0;
  }
  LRESULT result = 0;
  if (window != lbox) {
    if (SharedMessage(window, info, ext, message, wParam, &result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  result = UIP_win32_CommonHandler(0, window, info, message, wParam, lParam, &handled);
  if (handled != 0) return result;
  if ((info = Again(lbox, &ext)) == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  if (info->nfy != nullptr) {
    info->nfy(1, window, message, wParam, lParam, &handled);
    if (handled != 0) return message == WM_QUERYENDSESSION ? 0 : 1;
    if ((info = Again(lbox, &ext)) == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  }
  bool done = SharedMessage(window, info, ext, message, wParam, &result);
  if (!done) done = OwnMessage(window, info, ext, message, wParam, lParam, &result);
  if (message == WM_DESTROY) return 0;
  if (message == WM_PAINT) return result;
  if ((info = Again(lbox, &ext)) != nullptr && info->nfy != nullptr) {
    handled = 0;
    info->nfy(2, window, message, wParam, lParam, &handled);
    if (handled != 0) return message == WM_QUERYENDSESSION ? 0 : 1;
  }
  if (done) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK UIP_win32_LBoxInnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = g_lbox.innerClassProc != nullptr ? g_lbox.innerClassProc : UIP_win32_LBoxProc;
  const LRESULT result = CallWindowProcA(proc, window, message, wParam, lParam);
  if (message == WM_PAINT) {
    WinInfo *info = nullptr;
    HWND lbox = UIP_win32_LBoxFind(window, &info, nullptr);
    if (lbox != nullptr && info->nfy != nullptr) {
      uint32_t handled = 0;
      info->nfy(2, lbox, WM_PAINT, wParam, lParam, &handled);
    }
  }
  return result;
}

// ------------------------------------------------------------ positions

int32_t UIP_win32_LBoxValidPos(WinInfo *info, int32_t row, int32_t column) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  if (row < 1 && column < 1) return 0;
  return row >= 0 && column >= 0 && column <= ext->numCols ? 1 : 0;
}

int32_t UIP_win32_LBoxValidDataPos(WinInfo *info, int32_t row, int32_t column) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  return ext != nullptr && row >= 1 && column >= 1 && column <= ext->numCols ? 1 : 0;
}

int32_t UIP_win32_LBoxAllocAtPos(WinInfo *info, int32_t row, int32_t column) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  return UIP_win32_LBoxValidDataPos(info, row, column) != 0 && row <= ext->usedRows ? 1 : 0;
}

int32_t UIP_win32_LBoxNumCols(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  return ext != nullptr ? ext->numCols : 0;
}

int32_t UIP_win32_LBoxUsedCols(WinInfo *info) {
  return UIP_win32_LBoxNumCols(info);
}

int32_t UIP_win32_LBoxNumRows(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  return ext != nullptr ? ext->maxRows : 0;
}

int32_t UIP_win32_LBoxUsedRows(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  return ext != nullptr ? ext->usedRows : 0;
}

int32_t UIP_win32_LBoxCurRow(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  return ext != nullptr ? ext->curRow : 0;
}

int32_t UIP_win32_LBoxCurCol(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  return ext != nullptr ? ext->curCol : 0;
}

int32_t UIP_win32_LBoxGoTo(WinInfo *info, int32_t row, int32_t column) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  ext->curRow = row;
  ext->curCol = column;
  int32_t index = 0;
  if (NLBoxPane *pane = UIP_win32_LBoxPaneAt(ext, row, column, &index)) UIP_win32_NLBoxGoTo(pane, index);
  return 1;
}

int32_t UIP_win32_LBoxGoToItem(WinInfo *info, const char *text) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr || text == nullptr) return 0;
  for (int32_t r = 1; r <= ext->usedRows; ++r)
    for (int32_t c = 1; c <= ext->numCols; ++c) {
      char *cell = nullptr;
      UIP_win32_NLBoxCellText(ext->bodyPanes[c - 1], r - 1, nullptr, &cell);
      if (cell != nullptr && std::strcmp(cell, text) == 0) return UIP_win32_LBoxGoTo(info, r, c);
    }
  return 0;
}

// ------------------------------------------------------------ cells

int32_t UIP_win32_LBoxTextLength(WinInfo *info, int32_t row, int32_t column) {
  int32_t index = 0, length = 0;
  NLBoxPane *pane = UIP_win32_LBoxPaneAt(UIP_win32_LBoxExtOf(info), row, column, &index);
  return UIP_win32_NLBoxCellText(pane, index, &length, nullptr) != 0 ? length : 0;
}

int32_t UIP_win32_LBoxText(WinInfo *info, int32_t row, int32_t column, char *buffer) {
  if (buffer == nullptr) return 0;
  buffer[0] = 0;
  int32_t index = 0;
  char *text = nullptr;
  NLBoxPane *pane = UIP_win32_LBoxPaneAt(UIP_win32_LBoxExtOf(info), row, column, &index);
  if (UIP_win32_NLBoxCellText(pane, index, nullptr, &text) == 0) return 0;
  if (text != nullptr) std::strcpy(buffer, text);
  return 1;
}

int32_t UIP_win32_LBoxGetText(WinInfo *info, int32_t row, int32_t column, char **text) {
  if (text != nullptr) *text = nullptr;
  int32_t index = 0;
  NLBoxPane *pane = UIP_win32_LBoxPaneAt(UIP_win32_LBoxExtOf(info), row, column, &index);
  return UIP_win32_NLBoxCellText(pane, index, nullptr, text);
}

int32_t UIP_win32_LBoxClientData(WinInfo *info, int32_t row, int32_t column, uintptr_t *data) {
  if (data != nullptr) *data = 0;
  int32_t index = 0;
  NLBoxPane *pane = UIP_win32_LBoxPaneAt(UIP_win32_LBoxExtOf(info), row, column, &index);
  if (UIP_win32_NLBoxFindCell(pane, index) == nullptr) return 0;
  return UIP_win32_NLBoxCellData(pane, index, data);
}

// ------------------------------------------------------------ rows

int32_t UIP_win32_LBoxAppendRows(WinInfo *info, int32_t count) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  if (count == 0) return AddHeaderCells(ext);
  if (ext->maxRows > 0 && ext->usedRows >= ext->maxRows) return 1;
  const bool wasEmpty = ext->usedRows == 0;
  while (ext->usedRows < count) {
    ++ext->usedRows;
    ForEachRowPane(ext, [](NLBoxPane *pane, int32_t) { UIP_win32_NLBoxAppend(pane, nullptr, 0, 1); });
  }
  if (wasEmpty && ext->usedRows > 0) {
    UIP_win32_LBoxUpdateHorzScroll(info, 1);
    ResetSelFocus(ext);
  }
  return 1;
}

int32_t UIP_win32_LBoxInsertRow(WinInfo *info, int32_t row) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  if (row == 0) return AddHeaderCells(ext);
  if (row < 0) return 0;
  if (ext->maxRows > 0 && ext->usedRows >= ext->maxRows) return 1;
  const int32_t before = ext->usedRows;
  ++ext->usedRows;
  const bool columns = ColumnSelection(ext->selMode);
  ForEachRowPane(ext, [&](NLBoxPane *pane, int32_t column) {
    if (row > before) {
      UIP_win32_NLBoxAppend(pane, nullptr, 0, 1);
    } else {
      UIP_win32_NLBoxInsert(pane, row - 1, nullptr, 0);
      if (columns && column >= 1 && UIP_win32_NLBoxIsSelected(pane, row == 1 ? 1 : 0) != 0)
        UIP_win32_NLBoxSelectRange(pane, row - 1, row - 1, 1);
    }
  });
  if (before > 0) {
    if (ext->selRow >= row) ++ext->selRow;
    if (ext->focusRow >= row) {
      if (UIP_win32_LBoxBodyHasFocus(ext))
        UIP_win32_LBoxSetFocusCell(info, ext->focusRow + 1, ext->focusCol);
      else
        ++ext->focusRow;
    }
  } else {
    UIP_win32_LBoxUpdateHorzScroll(info, 1);
    ResetSelFocus(ext);
  }
  return 1;
}

int32_t UIP_win32_LBoxCurInsertRow(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  return ext != nullptr ? UIP_win32_LBoxInsertRow(info, ext->curRow) : 0;
}

int32_t UIP_win32_LBoxCurReplace(WinInfo *info, const char *text, uintptr_t data, int32_t notify) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  if (ext->curRow > ext->usedRows && UIP_win32_LBoxAppendRows(info, ext->curRow) == 0) return 0;
  int32_t index = 0;
  NLBoxPane *pane = UIP_win32_LBoxPaneAt(ext, ext->curRow, ext->curCol, &index);
  if (UIP_win32_NLBoxFindCell(pane, index) == nullptr) return 0;
  const bool selected = UIP_win32_NLBoxIsSelected(pane, index) != 0;
  const bool hadFocus = UIP_win32_NLBoxHasFocus(pane) != 0;
  HWND lbox = ext->wnd;
  if (notify != 0) {
    CellRemoved(info, ext, pane, ext->curRow, ext->curCol);
    if ((info = Again(lbox, &ext)) == nullptr) return 0;
    pane = UIP_win32_LBoxPaneAt(ext, ext->curRow, ext->curCol, &index);
    if (UIP_win32_NLBoxFindCell(pane, index) == nullptr) return 0;
  }
  UIP_win32_NLBoxReplace(pane, index, text, data);
  if ((info = Again(lbox, &ext)) == nullptr) return 0;
  if (UIP_win32_LBoxValidPos(info, ext->focusRow, ext->focusCol) != 0 && ext->focusCol == ext->curCol &&
      (ext->curRow == ext->focusRow || ext->focusRow == ext->usedRows) && hadFocus)
    UIP_win32_LBoxSetFocusCell(info, ext->focusRow, ext->focusCol);
  if (selected && (info = Again(lbox, &ext)) != nullptr) {
    if (!RowSelection(ext->selMode) && !ColumnSelection(ext->selMode)) {
      ext->selRow = ext->selCol = 0;
      UIP_win32_NLBoxSelectRange(pane, index, index, 0);
      UIP_win32_LBoxSelect(info, ext->curRow, ext->curCol, 4);
    } else {
      UIP_win32_NLBoxSelectRange(pane, index, index, 1);
    }
  }
  return 1;
}

int32_t UIP_win32_LBoxCurDeleteRow(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  HWND lbox = ext->wnd;
  const int32_t row = ext->curRow;
  if (row < 1 || row > ext->usedRows) {
    if (row == 0 && ext->headerWnd != nullptr) {
      for (int32_t c = 1; c <= ext->numCols; ++c) {
        if (UIP_win32_NLBoxCount(ext->headerPanes[c - 1]) == 0) continue;
        CellRemoved(info, ext, ext->headerPanes[c - 1], 0, c);
        if ((info = Again(lbox, &ext)) == nullptr) return 0;
        UIP_win32_NLBoxDelete(ext->headerPanes[c - 1], 0);
        if ((info = Again(lbox, &ext)) == nullptr) return 0;
      }
    }
    return 0;
  }
  const bool hadFocus = UIP_win32_LBoxBodyHasFocus(ext);
  // Every cell of the row is reported first, so that a handler still reads
  // the whole row; then the row goes in one step.
  for (int32_t c = ext->rowLabelPane != nullptr ? 0 : 1; c <= ext->numCols; ++c) {
    CellRemoved(info, ext, UIP_win32_LBoxColumnPane(ext, c), row, c);
    if ((info = Again(lbox, &ext)) == nullptr) return 0;
    if (row > ext->usedRows) return 0;  // the handler took the row away
  }
  --ext->usedRows;
  ForEachRowPane(ext, [&](NLBoxPane *pane, int32_t) { UIP_win32_NLBoxDelete(pane, row - 1); });
  if ((info = Again(lbox, &ext)) == nullptr) return 1;
  const bool empty = ext->usedRows == 0;
  if (UIP_win32_LBoxValidPos(info, ext->focusRow, ext->focusCol) == 0 || ext->focusRow < row) {
    if (empty) UIP_win32_LBoxUpdateHorzScroll(info, 1);
    return 1;
  }
  const bool multiple = (ext->selMode & UIP_LBSEL_MULTIPLE) != 0;
  int32_t newRow;
  if (!multiple && ext->focusRow == row)
    newRow = 0;
  else if (ext->focusRow == 1)
    newRow = empty ? 0 : 1;
  else if (ext->focusRow == row && row <= ext->usedRows)
    newRow = row;
  else
    newRow = ext->focusRow - 1;
  const int32_t newCol = newRow != 0 ? ext->focusCol : 0;
  ext->focusRow = ext->focusCol = 0;
  if (hadFocus) {
    UIP_win32_LBoxSetFocusCell(info, newRow, newCol);
    if ((info = Again(lbox, &ext)) == nullptr) return 1;
  } else {
    ext->focusRow = newRow;
    ext->focusCol = newCol;
  }
  if (!multiple) {
    ext->selRow = ext->focusRow;
    ext->selCol = ext->focusCol;
  }
  if (empty) UIP_win32_LBoxUpdateHorzScroll(info, 1);
  return 1;
}

int32_t UIP_win32_LBoxClear(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  HWND lbox = ext->wnd;
  UIP_win32_LBoxUpdateVertScroll(info, 1);
  UIP_win32_LBoxUpdateHorzScroll(info, 1);
  for (int32_t c = ext->rowLabelPane != nullptr ? 0 : 1; c <= ext->numCols; ++c) {
    NLBoxPane *body = UIP_win32_LBoxColumnPane(ext, c);
    if (UIP_win32_NLBoxHasFocus(body) != 0) {
      UIP_win32_LBoxSetFocusCell(info, 0, 0);
      if ((info = Again(lbox, &ext)) == nullptr) return 0;
      body = UIP_win32_LBoxColumnPane(ext, c);
    }
    for (int32_t r = 1; r <= UIP_win32_NLBoxCount(body); ++r) {
      CellRemoved(info, ext, body, r, c);
      if ((info = Again(lbox, &ext)) == nullptr) return 0;
      body = UIP_win32_LBoxColumnPane(ext, c);
    }
    UIP_win32_NLBoxClear(body);
    if (c >= 1 && ext->headerWnd != nullptr) {
      NLBoxPane *header = ext->headerPanes[c - 1];
      if (UIP_win32_NLBoxCount(header) > 0) {
        CellRemoved(info, ext, header, 0, c);
        if ((info = Again(lbox, &ext)) == nullptr) return 0;
        header = ext->headerPanes[c - 1];
      }
      UIP_win32_NLBoxClear(header);
    }
  }
  ext->usedRows = 0;
  ResetSelFocus(ext);
  UIP_win32_LBoxUpdateVertScroll(info, 1);
  UIP_win32_LBoxUpdateHorzScroll(info, 1);
  return 1;
}

// ------------------------------------------------------------ settings

int32_t UIP_win32_LBoxSetHighlightNotify(WinInfo *info, uint8_t on) {
  if (LBoxExt *ext = UIP_win32_LBoxExtOf(info)) ext->highlightNotify = on;
  return 1;
}

int32_t UIP_win32_LBoxSetUserFlags(HWND window, uint32_t flags) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(UIP_win32_win_info(window));
  if (ext == nullptr) return 0;
  ext->userFlags = flags;
  return 1;
}

uint32_t UIP_win32_LBoxGetUserFlags(HWND window) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(UIP_win32_win_info(window));
  return ext != nullptr ? ext->userFlags : 0;
}

int32_t UIP_win32_LBoxSetCellPen(HWND window, int32_t frameStyle) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(UIP_win32_win_info(window));
  if (ext == nullptr) return 0;
  if (ext->cellPen != frameStyle) {
    ext->cellPen = frameStyle;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  return 1;
}
