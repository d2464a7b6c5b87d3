// List box selection and input (see w32lbox.h): the selection engine, the
// focus cell, the exported selection operations, keys, type-ahead, the
// mouse with its drag-tracking loop, and the in-place cell editor.
//
// Engine actions: 1 toggle, 2 range from the anchor, 3 click, 4 select,
// 5 deselect. The anchor, toggle state, capture state and Shift-held flag
// live for the process and are shared by every list box: one gesture exists
// at a time.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/uilang.h"
#include "pontal/uievent.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32lbint.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/wininfo.h"

namespace {

struct InputState {
  int32_t anchorRow = 0, anchorCol = 0;
  uint8_t toggle = 1;
  int32_t capture = 0;  // 0 none, 1 pressed, 2 dragging
  HWND captureList = nullptr;
  bool shiftHeld = false;
  bool tracking = false;
};
InputState g_in;

bool Multiple(uint32_t mode) {
  return (mode & UIP_LBSEL_MULTIPLE) != 0;
}
bool Rows(uint32_t mode) {
  return (mode & (UIP_LBSEL_ROWS | 16)) != 0;
}
bool Columns(uint32_t mode) {
  return (mode & (UIP_LBSEL_COLUMNS | 32)) != 0;
}

WinInfo *Again(HWND lbox, LBoxExt **ext) {
  WinInfo *info = UIP_win32_win_info(lbox);
  *ext = UIP_win32_LBoxExtOf(info);
  return *ext != nullptr ? info : nullptr;
}

bool HoldsCell(LBoxExt *ext, int32_t row, int32_t column) {
  int32_t index = 0;
  NLBoxPane *pane = UIP_win32_LBoxPaneAt(ext, row, column, &index);
  return UIP_win32_NLBoxFindCell(pane, index) != nullptr;
}

void SelectColumnCells(LBoxExt *ext, int32_t column, int32_t state) {
  NLBoxPane *pane = UIP_win32_LBoxColumnPane(ext, column);
  if (UIP_win32_NLBoxCount(pane) > 0) UIP_win32_NLBoxSelectRange(pane, -1, 0, state);
}

void SelectRowCells(LBoxExt *ext, int32_t row, int32_t state) {
  for (int32_t c = 1; c <= ext->numCols; ++c)
    UIP_win32_NLBoxSelectRange(ext->bodyPanes[c - 1], row - 1, row - 1, state);
}

void DeselectEverything(LBoxExt *ext) {
  for (int32_t c = 1; c <= ext->numCols; ++c) SelectColumnCells(ext, c, 0);
}

int32_t ColumnState(LBoxExt *ext, int32_t column) {
  return UIP_win32_NLBoxIsSelected(UIP_win32_LBoxColumnPane(ext, column), 0);
}

int32_t RowState(LBoxExt *ext, int32_t row) {
  return UIP_win32_NLBoxIsSelected(ext->bodyPanes[0], row - 1);
}

// The state an action applies under multiple selection given the current
// state; the toggle state follows a toggle.
int32_t ActionState(int32_t action, int32_t current) {
  switch (action) {
    case 1:
      g_in.toggle = current != 0 ? 0 : 1;
      return g_in.toggle;
    case 4:
      return 1;
    case 5:
      return 0;
    default:
      return g_in.toggle;
  }
}

int32_t SingleStep(LBoxExt *ext, NLBoxPane *pane, int32_t index, int32_t row, int32_t column,
                   int32_t action) {
  if (UIP_win32_NLBoxFindCell(pane, index) == nullptr) return -1;
  const bool isSelected = row == ext->selRow && column == ext->selCol;
  if (action != 5 && isSelected) return 1;
  if (action == 5 && !isSelected) return 0;
  int32_t oldIndex = 0;
  if (NLBoxPane *old = UIP_win32_LBoxPaneAt(ext, ext->selRow, ext->selCol, &oldIndex))
    UIP_win32_NLBoxSelectRange(old, -1, 0, 0);
  if (action != 5) {
    ext->selRow = row;
    ext->selCol = column;
    UIP_win32_NLBoxSelectRange(pane, index, index, 1);
  } else {
    ext->selRow = ext->selCol = 0;
  }
  return 2;
}

int32_t ColumnStep(LBoxExt *ext, int32_t row, int32_t column, int32_t action, int32_t *state) {
  const bool position = (row >= 1 && column >= 1 && column <= ext->numCols) ||
                        (row == 0 && column >= 1 && column <= ext->numCols);
  if (Multiple(ext->selMode)) {
    if (!position) return -1;
    *state = ActionState(action, ColumnState(ext, column));
    const int32_t from = action == 2 && g_in.anchorCol >= 1 ? g_in.anchorCol : column;
    for (int32_t c = std::min(from, column); c <= std::max(from, column); ++c)
      SelectColumnCells(ext, c, *state);
    return 2;
  }
  if (!position && action != 5) return -1;
  if (action != 5 && column == ext->selCol) return 1;
  if (action == 5 && column != ext->selCol) return 0;
  if (ext->selCol >= 1) SelectColumnCells(ext, ext->selCol, 0);
  *state = action != 5 ? 1 : 0;
  if (action != 5) SelectColumnCells(ext, column, 1);
  return 2;
}

int32_t RowStep(LBoxExt *ext, int32_t row, int32_t column, int32_t action, int32_t *state) {
  const bool position = row >= 1 && row <= ext->usedRows && column >= 0 && column <= ext->numCols;
  if (!position && action != 5) return -1;
  if (!Multiple(ext->selMode)) {
    if (action != 5 && row == ext->selRow) return 1;
    if (action == 5 && row != ext->selRow) return 0;
    if (ext->selRow >= 1) DeselectEverything(ext);
    *state = action != 5 ? 1 : 0;
    if (action != 5) SelectRowCells(ext, row, 1);
    return 2;
  }
  *state = ActionState(action, RowState(ext, row));
  const int32_t from = action == 2 && g_in.anchorRow >= 1 ? g_in.anchorRow : row;
  for (int32_t r = std::min(from, row); r <= std::max(from, row); ++r) SelectRowCells(ext, r, *state);
  return 2;
}

int32_t CellsStep(LBoxExt *ext, NLBoxPane *pane, int32_t index, int32_t row, int32_t column, int32_t action,
                  int32_t *state) {
  NLBoxCell *cell = UIP_win32_NLBoxFindCell(pane, index);
  if (cell == nullptr) return -1;
  const bool recorded = row == ext->selRow && column == ext->selCol;
  if ((action == 2 || action == 3 || action == 4) && recorded) return 1;
  *state = ActionState(action, cell->selected);
  if (action == 2 && row >= 1 && g_in.anchorRow >= 1) {
    const int32_t first = std::min(g_in.anchorRow, row), last = std::max(g_in.anchorRow, row);
    UIP_win32_NLBoxSelectRange(pane, first - 1, std::min(last, ext->usedRows) - 1, *state);
  } else {
    UIP_win32_NLBoxSelectRange(pane, index, index, *state);
  }
  return 2;
}

// The keyboard focus leaves the list box when its focus cell's pane has it.
void MoveFocusOn(WinInfo *info, LBoxExt *ext) {
  NLBoxPane *pane = UIP_win32_LBoxColumnPane(ext, ext->focusCol);
  if (pane == nullptr || UIP_win32_NLBoxHasFocus(pane) == 0) return;
  if (UIP_win32_FocusNext(info, 1, ext->wnd) != 0) SetFocus(nullptr);
}

// The selection step or focus move a key or a typed character asks for.
void KeyStep(WinInfo *info, LBoxExt *ext, int32_t row, int32_t column, bool space) {
  if (!Multiple(ext->selMode)) {
    UIP_win32_LBoxSelect(info, row, column, 3);
  } else if (space) {
    UIP_win32_LBoxSelect(info, row, column, 1);
  } else if (g_in.shiftHeld) {
    UIP_win32_LBoxSelect(info, row, column, 3);
  } else {
    // Leaving multiple selection here keeps the keyboard focus in the list
    // box: moved on and back, it would select the focus cell.
    HWND lbox = ext->wnd;
    if (ext->selMode != ext->selModeWanted) {
      const bool wasMultiple = Multiple(ext->selMode);
      ext->selMode = ext->selModeWanted;
      if (wasMultiple) {
        DeselectEverything(ext);
        if ((info = Again(lbox, &ext)) == nullptr) return;
        ext->selRow = ext->selCol = 0;
      }
    }
    UIP_win32_LBoxSetFocusCell(info, row, column);
  }
}

void ShiftPressed(LBoxExt *ext) {
  if ((ext->selFlagsSet & UIP_LBSEL_SHIFT) == 0) return;
  if (!Multiple(ext->selMode)) g_in.toggle = 1;
  ext->selModeWanted = ext->selMode | UIP_LBSEL_MULTIPLE;
}

uint32_t KeyDown(WinInfo *info, LBoxExt *ext, WPARAM key, LPARAM lParam) {
  HWND lbox = ext->wnd;
  const bool passes = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
  uint32_t handled = 0;
  if (passes) {
    UIP_win32_CommonHandler(0, lbox, info, WM_KEYDOWN, key, lParam, &handled);
    if (handled != 0 || (info = Again(lbox, &ext)) == nullptr) return 1;
  }
  if (info->nfy != nullptr) {
    info->nfy(1, lbox, WM_KEYDOWN, key, lParam, &handled);
    if (handled != 0 || (info = Again(lbox, &ext)) == nullptr) return 1;
  }
  if (passes) {
    UIP_win32_CommonHandler(2, lbox, info, WM_KEYDOWN, key, lParam, &handled);
    return 1;
  }
  if (key == VK_SHIFT) ShiftPressed(ext);
  if (g_in.capture != 0 || !HoldsCell(ext, ext->focusRow, ext->focusCol)) return 1;
  if (key == VK_SHIFT) {
    g_in.shiftHeld = true;
    return 1;
  }
  const int32_t repeat = static_cast<int32_t>(lParam & 0xF);
  for (int32_t i = 0; i < repeat; ++i) {
    int32_t row = ext->focusRow, column = ext->focusCol;
    bool h = false, v = false;
    switch (key) {
      case VK_SPACE:
        break;
      case VK_PRIOR:
        row = std::max(1, row - ext->vPage);
        v = true;
        break;
      case VK_NEXT:
        row = std::min(ext->usedRows, row + ext->vPage);
        v = true;
        break;
      case VK_END:
        row = ext->usedRows;
        column = ext->numCols;
        h = v = true;
        break;
      case VK_HOME:
        row = 1;
        column = 1;
        h = v = true;
        break;
      case VK_LEFT:
        if (column >= 2) --column;
        h = true;
        break;
      case VK_UP:
        row = std::max(1, row - 1);
        v = true;
        break;
      case VK_RIGHT:
        if (column < ext->numCols) ++column;
        h = true;
        break;
      case VK_DOWN:
        if (row < ext->usedRows) ++row;
        v = true;
        break;
      default:
        return 1;
    }
    if (ext->cleared != 0) {
      row = ext->focusRow;
      column = ext->focusCol;
      h = v = true;
    }
    UIP_win32_LBoxMakeVisible(ext, row, column, h ? 1 : 0, v ? 1 : 0);
    KeyStep(info, ext, row, column, key == VK_SPACE);
    if ((info = Again(lbox, &ext)) == nullptr) return 1;
  }
  return 1;
}

bool StartsWith(const char *text, const unsigned char *bytes, int32_t count) {
  if (text == nullptr) return false;
  for (int32_t i = 0; i < count; ++i)
    if (static_cast<unsigned char>(text[i]) != bytes[i]) return false;
  return true;
}

uint32_t TypeAhead(WinInfo *info, LBoxExt *ext, WPARAM wParam, bool ime) {
  if (g_in.capture != 0 || !HoldsCell(ext, ext->focusRow, ext->focusCol)) return 1;
  unsigned char bytes[2] = {static_cast<unsigned char>(wParam & 0xFF), 0};
  int32_t count = 1;
  const auto high = static_cast<unsigned char>((wParam >> 8) & 0xFF);
  if (ime && high != 0 && UIP_IsDBCSLeadByte(high, nullptr) != 0) {
    bytes[0] = high;
    bytes[1] = static_cast<unsigned char>(wParam & 0xFF);
    count = 2;
  }
  if (bytes[0] == 0) return 1;
  if (count == 1 && Multiple(ext->selMode) && g_in.shiftHeld)
    bytes[0] = static_cast<unsigned char>(std::tolower(bytes[0]));
  auto search = [&](int32_t from, int32_t to, int32_t *row, int32_t *column) {
    for (int32_t r = from; r <= to; ++r)
      for (int32_t c = 1; c <= ext->numCols; ++c) {
        char *text = nullptr;
        UIP_win32_NLBoxCellText(ext->bodyPanes[c - 1], r - 1, nullptr, &text);
        if (StartsWith(text, bytes, count)) {
          *row = r;
          *column = c;
          return true;
        }
      }
    return false;
  };
  int32_t row = 0, column = 0;
  if (!search(ext->focusRow + 1, ext->usedRows, &row, &column) &&
      !search(1, ext->focusRow - 1, &row, &column))
    return 1;
  UIP_win32_LBoxMakeVisible(ext, row, column, 1, 1);
  KeyStep(info, ext, row, column, false);
  return 1;
}

void Track(HWND lbox, WPARAM wParam, LPARAM lParam, bool move) {
  SendMessageA(lbox, WM_MOUSEMOVE, wParam, lParam);
  MSG waiting;
  if (g_in.capture == 0 || g_in.tracking) return;
  if (move && PeekMessageA(&waiting, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE) != FALSE) return;
  g_in.tracking = true;
  while (g_in.capture != 0) {
    LBoxExt *ext = nullptr;
    WinInfo *info = Again(lbox, &ext);
    if (info == nullptr || GetCapture() == nullptr) {
      g_in.capture = 0;
      break;
    }
    RECT body;
    GetWindowRect(ext->bodyWnd, &body);
    body.right = body.left + ext->hPage;
    body.bottom = body.top + ext->bodyHeight - 1;
    POINT p;
    GetCursorPos(&p);
    int32_t row = 0, column = 0, result = 1;
    if (UIP_win32_LBoxHitTest(ext, p.x, p.y, &row, &column) != 0) {
      result = UIP_win32_LBoxSelect(info, row, column, g_in.capture);
      if (result == 1) {
        if (g_in.capture == 1) g_in.capture = 2;
        break;
      }
      if (result == -1) {
        if (g_in.capture == 1) break;
        if ((info = Again(lbox, &ext)) == nullptr) break;
        result = UIP_win32_LBoxDragScroll(info, p.x, p.y, &body);
      }
    } else if (g_in.capture == 2) {
      result = UIP_win32_LBoxDragScroll(info, p.x, p.y, &body);
    }
    // Right after a press off every cell the loop waits for the pointer to
    // reach one or for the release.
    if (result <= 0) break;
    W32Api().EventUpdate();
    if (IsWindow(lbox) == FALSE) break;
  }
  g_in.tracking = false;
}

uint32_t Mouse(WinInfo *info, LBoxExt *ext, NLBoxPane *pane, uint32_t code, WPARAM wParam, LPARAM lParam) {
  HWND lbox = ext->wnd;
  const UINT message = UIP_win32_NLBoxCodeToMessage(code);
  if (code != NLB_MOUSEMOVE && info->nfy != nullptr) {
    uint32_t handled = 0;
    info->nfy(1, lbox, message, wParam, lParam, &handled);
    if ((info = Again(lbox, &ext)) == nullptr) return 1;
  }
  HWND paneWnd = pane->wnd;
  switch (code) {
    case NLB_LBUTTONDOWN:
      UIP_LBoxHideInPlaceEdit(info);
      if ((info = Again(lbox, &ext)) == nullptr || IsWindow(paneWnd) == FALSE) return 1;
      if (GetAsyncKeyState(VK_SHIFT) < 0 && (ext->selFlagsSet & UIP_LBSEL_SHIFT) != 0) {
        ShiftPressed(ext);
        g_in.shiftHeld = true;
      }
      SetCapture(paneWnd);
      g_in.capture = 1;
      g_in.captureList = lbox;
      Track(lbox, wParam, lParam, false);
      return 1;
    case NLB_MOUSEMOVE:
      Track(lbox, wParam, lParam, true);
      return 1;
    case NLB_LBUTTONUP: {
      if (g_in.capture == 0) return 1;
      ReleaseCapture();
      g_in.capture = 0;
      g_in.captureList = nullptr;
      POINT p;
      GetCursorPos(&p);
      int32_t row = 0, column = 0;
      if ((info = Again(lbox, &ext)) != nullptr && UIP_win32_LBoxHitTest(ext, p.x, p.y, &row, &column) != 0)
        UIP_win32_LBoxNotify(info, lbox, paneWnd, nullptr, UIP_WM_LBOX_CLICK, row, column, nullptr, 0, 0);
      return 1;
    }
    case NLB_LBUTTONDBLCLK: {
      POINT p;
      GetCursorPos(&p);
      int32_t row = 0, column = 0;
      if (UIP_win32_LBoxHitTest(ext, p.x, p.y, &row, &column) != 0)
        UIP_win32_LBoxNotify(info, lbox, paneWnd, nullptr, UIP_WM_LBOX_DBLCLICK, row, column, nullptr, 0, 0);
      return 1;
    }
    default:
      return 1;
  }
}

}  // namespace

// ------------------------------------------------------------ focus cell

int32_t UIP_win32_LBoxSetFocusCell(WinInfo *info, int32_t row, int32_t column) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  if (column == 0 && row != 0) {
    column = ext->focusCol;
    if (!Rows(ext->selMode)) row = ext->focusRow;
  } else if (row == 0 && column != 0) {
    row = ext->focusRow;
    if (!Columns(ext->selMode)) column = ext->focusCol;
  }
  if (row == 0 && column == 0) row = column = 1;
  // A row label pressed first under row selection leaves no focus column:
  // the row's first cell takes the focus.
  if (column == 0) column = 1;
  if (row == 0) row = 1;
  HWND lbox = ext->wnd;
  if (ext->focusCol != column && ext->focusCol >= 1 && ext->redrawOff == 0) {
    NLBoxPane *old = UIP_win32_LBoxColumnPane(ext, ext->focusCol);
    if (old != nullptr && old->focusCell != nullptr) {
      UIP_win32_NLBoxSetFocus(old, old->focusCell->index, 0);
      if ((info = Again(lbox, &ext)) == nullptr) return 1;
    }
  }
  ext->focusRow = row;
  ext->focusCol = column;
  NLBoxPane *pane = UIP_win32_LBoxColumnPane(ext, column);
  if (pane == nullptr) return 1;
  if (ext->redrawOff == 0) {
    UIP_win32_NLBoxSetFocus(pane, row - 1, 1);
    if ((info = Again(lbox, &ext)) == nullptr) return 1;
    pane = UIP_win32_LBoxColumnPane(ext, column);
  }
  if (pane != nullptr && GetFocus() != pane->wnd) UIP_win32_NLBoxTakeFocus(pane);
  return 1;
}

void UIP_win32_LBoxDropFocus(WinInfo *info, LBoxExt *ext) {
  HWND lbox = ext->wnd;
  MoveFocusOn(info, ext);
  if ((info = Again(lbox, &ext)) == nullptr) return;
  if (NLBoxPane *pane = UIP_win32_LBoxColumnPane(ext, ext->focusCol);
      pane != nullptr && pane->focusCell != nullptr)
    UIP_win32_NLBoxSetFocus(pane, pane->focusCell->index, 0);
  if ((info = Again(lbox, &ext)) == nullptr) return;
  ext->focusRow = ext->focusCol = 0;
}

void UIP_win32_LBoxApplySelMode(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr || ext->selMode == ext->selModeWanted) return;
  const bool wasMultiple = Multiple(ext->selMode);
  ext->selMode = ext->selModeWanted;
  if (!wasMultiple) return;
  HWND lbox = ext->wnd;
  DeselectEverything(ext);
  if ((info = Again(lbox, &ext)) == nullptr) return;
  ext->selRow = ext->selCol = 0;
  UIP_win32_LBoxDropFocus(info, ext);
}

// ------------------------------------------------------------ engine

void UIP_win32_LBoxSetSelCell(LBoxExt *ext, int32_t action, int32_t row, int32_t column, int32_t state) {
  if (action == 5 || (Multiple(ext->selMode) && state == 0)) {
    ext->selRow = ext->selCol = 0;
    return;
  }
  if (row > 0) ext->selRow = row;
  if (column >= 1) ext->selCol = column;
}

int32_t UIP_win32_LBoxIsBlocked(LBoxExt *ext, int32_t row, int32_t column) {
  int32_t index = 0;
  NLBoxPane *pane = UIP_win32_LBoxPaneAt(ext, row, column, &index);
  if (pane == nullptr) return 1;
  if ((ext->userFlags & UIP_LBUF_SKIPEMPTY) == 0) return 0;
  char *text = nullptr;
  UIP_win32_NLBoxCellText(pane, index, nullptr, &text);
  return text == nullptr ? 1 : 0;
}

int32_t UIP_win32_LBoxDragScroll(WinInfo *info, int32_t x, int32_t y, const RECT *rect) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr || rect == nullptr) return 0;
  int32_t row = g_in.anchorRow, column = g_in.anchorCol;
  if (x <= rect->left) --column;
  if (x >= rect->right) ++column;
  if (y <= rect->top) --row;
  if (y >= rect->bottom) ++row;
  row = std::clamp(row, 1, std::max(ext->usedRows, 1));
  column = std::clamp(column, 1, ext->numCols);
  UIP_win32_LBoxMakeVisible(ext, row, column, column != g_in.anchorCol ? 1 : 0,
                            row != g_in.anchorRow ? 1 : 0);
  return UIP_win32_LBoxSelect(info, row, column, 2);
}

int32_t UIP_win32_LBoxSelect(WinInfo *info, int32_t row, int32_t column, int32_t action) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (UIP_win32_LBoxIsBlocked(ext, row, column) != 0) return 0;
  int32_t index = 0;
  NLBoxPane *pane = nullptr;
  HWND lbox = ext->wnd;
  if (action != 5) ext->cleared = 0;
  UIP_win32_LBoxApplySelMode(info);
  if ((info = Again(lbox, &ext)) == nullptr) return 0;
  const bool multiple = Multiple(ext->selMode);
  if (action == 5 && !multiple) {
    NLBoxPane *focusPane = UIP_win32_LBoxColumnPane(ext, ext->focusCol);
    if (row == ext->focusRow && column == ext->focusCol && UIP_win32_NLBoxHasFocus(focusPane) != 0)
      UIP_win32_LBoxSetFocusCell(info, 0, 0);
  } else if (action >= 1 && action <= 3) {
    UIP_win32_LBoxSetFocusCell(info, row, column);
  } else if (action == 4 && !multiple) {
    if (UIP_win32_LBoxBodyHasFocus(ext)) {
      UIP_win32_LBoxSetFocusCell(info, row, column);
    } else {
      ext->focusRow = row;
      ext->focusCol = column;
    }
  }
  if ((info = Again(lbox, &ext)) == nullptr) return 0;
  if (action == 4) UIP_win32_LBoxMakeVisible(ext, row, column, 1, 1);
  if ((info = Again(lbox, &ext)) == nullptr) return 0;
  pane = UIP_win32_LBoxPaneAt(ext, row, column, &index);
  if (pane == nullptr) return -1;

  const uint32_t mode = ext->selMode;
  int32_t state = action != 5 ? 1 : 0;
  int32_t step;
  if (Columns(mode)) {
    step = ColumnStep(ext, row, column, action, &state);
  } else if (Multiple(mode) && !Rows(mode)) {
    step = CellsStep(ext, pane, index, row, column, action, &state);
  } else if (Rows(mode)) {
    step = RowStep(ext, row, column, action, &state);
  } else if ((mode & ~static_cast<uint32_t>(UIP_LBSEL_FRAME)) == 0) {
    step = SingleStep(ext, pane, index, row, column, action);
  } else {
    return 1;  // flags of no known kind change nothing
  }
  if (step != 2) return step;
  if ((info = Again(lbox, &ext)) == nullptr) return 1;
  UIP_win32_LBoxSetSelCell(ext, action, row, column, state);
  if (row != 0) g_in.anchorRow = row;
  if (!(Rows(mode) && column == 0)) g_in.anchorCol = column;
  return 1;
}

int32_t UIP_win32_LBoxIsSelected(WinInfo *info, int32_t row, int32_t column) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (UIP_win32_LBoxAllocAtPos(info, row, column) == 0) return 0;
  if (Columns(ext->selMode)) return ColumnState(ext, column);
  if (Rows(ext->selMode)) return RowState(ext, row);
  return UIP_win32_NLBoxIsSelected(ext->bodyPanes[column - 1], row - 1);
}

int32_t UIP_win32_LBoxCurSelect(WinInfo *info, int32_t on) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr || UIP_win32_LBoxValidPos(info, ext->curRow, ext->curCol) == 0) return 0;
  HWND lbox = ext->wnd;
  const uint32_t wanted = ext->selModeWanted;
  const bool shift = (ext->selFlagsSet & UIP_LBSEL_SHIFT) != 0;
  if (shift) ext->selModeWanted = ext->selMode | UIP_LBSEL_MULTIPLE;
  const int32_t result = UIP_win32_LBoxSelect(info, ext->curRow, ext->curCol, on != 0 ? 4 : 5);
  if (shift && (info = Again(lbox, &ext)) != nullptr) ext->selModeWanted = wanted;
  return result == 1 ? 1 : 0;
}

int32_t UIP_win32_LBoxSelectAll(WinInfo *info, int32_t on) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  HWND lbox = ext->wnd;
  const uint32_t wanted = ext->selModeWanted;
  if ((ext->selFlagsSet & UIP_LBSEL_SHIFT) != 0) {
    ext->selModeWanted = ext->selMode | UIP_LBSEL_MULTIPLE;
    UIP_win32_LBoxApplySelMode(info);
    if ((info = Again(lbox, &ext)) == nullptr) return 0;
  }
  const bool multiple = Multiple(ext->selMode);
  if (on != 0 && !multiple) {
    ext->selModeWanted = wanted;
    return 0;
  }
  for (int32_t c = 1; c <= ext->numCols; ++c) {
    SelectColumnCells(ext, c, on != 0 ? 1 : 0);
    if ((info = Again(lbox, &ext)) == nullptr) return 1;
  }
  if (on == 0) {
    ext->selRow = ext->selCol = 0;
    if (!multiple) {
      UIP_win32_LBoxDropFocus(info, ext);
      if ((info = Again(lbox, &ext)) == nullptr) return 1;
      ext->cleared = 1;
    }
  }
  ext->selModeWanted = wanted;
  return 1;
}

int32_t UIP_win32_LBoxSetSelection(HWND window, uint32_t flags) {
  WinInfo *info = UIP_win32_win_info(window);
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  if (flags == ext->selFlagsSet) return 1;
  DeselectEverything(ext);
  if ((info = Again(window, &ext)) == nullptr) return 1;
  ext->selRow = ext->selCol = 0;
  ext->selFlagsSet = flags;
  ext->selMode = flags & ~static_cast<uint32_t>(UIP_LBSEL_SHIFT);
  ext->selModeWanted = ext->selMode;
  UIP_win32_LBoxDropFocus(info, ext);
  return 1;
}

int32_t UIP_win32_LBoxGetSelCount(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  if (Rows(ext->selMode)) return UIP_win32_NLBoxSelCount(ext->bodyPanes[0]);
  int32_t count = 0;
  for (int32_t c = 1; c <= ext->numCols; ++c) {
    if (Columns(ext->selMode))
      count += ColumnState(ext, c) != 0 ? 1 : 0;
    else
      count += UIP_win32_NLBoxSelCount(ext->bodyPanes[c - 1]);
  }
  return count;
}

int32_t UIP_win32_LBoxGoSelFirst(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  ext->iterRow = ext->iterCol = 1;
  for (int32_t c = 1; c <= ext->numCols; ++c) UIP_win32_NLBoxIterReset(ext->bodyPanes[c - 1]);
  return UIP_win32_LBoxGoSelNext(info);
}

int32_t UIP_win32_LBoxGoSelNext(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  int32_t row = std::max(ext->iterRow, 1), column = std::max(ext->iterCol, 1);
  if (column > ext->numCols) {
    ++row;
    column = 1;
  }
  const bool columns = Columns(ext->selMode), rows = Rows(ext->selMode);
  if (columns) {
    for (; row <= ext->usedRows; ++row, column = 1)
      for (; column <= ext->numCols; ++column)
        if (ColumnState(ext, column) != 0) {
          UIP_win32_LBoxGoTo(info, row, column);
          ext->iterRow = row;
          ext->iterCol = column + 1;
          return 1;
        }
    return 0;
  }
  // The column panes walk their cells along with the search, so that a
  // whole walk stays linear.
  const int32_t panes = rows ? 1 : ext->numCols;
  NLBoxCell *cells[128];
  NLBoxCell **cursor = panes <= 128 ? cells : new NLBoxCell *[static_cast<size_t>(panes)];
  for (int32_t c = 0; c < panes; ++c) {
    NLBoxPane *pane = ext->bodyPanes[c];
    UIP_win32_NLBoxUseIter(pane, 1);
    cursor[c] = UIP_win32_NLBoxFindCell(pane, row - 1);
    UIP_win32_NLBoxUseIter(pane, 0);
  }
  int32_t found = 0;
  for (; row <= ext->usedRows && found == 0; ++row, column = 1) {
    const bool rowSelected = rows && cursor[0] != nullptr && cursor[0]->selected != 0;
    for (; column <= ext->numCols; ++column) {
      const bool selected =
          rows ? rowSelected : cursor[column - 1] != nullptr && cursor[column - 1]->selected != 0;
      if (selected) {
        found = 1;
        break;
      }
    }
    if (found != 0) break;
    for (int32_t c = 0; c < panes; ++c)
      if (cursor[c] != nullptr) cursor[c] = cursor[c]->next;
  }
  if (found != 0) {
    for (int32_t c = 0; c < panes; ++c) ext->bodyPanes[c]->iter = cursor[c];
    UIP_win32_LBoxGoTo(info, row, column);
    ext->iterRow = row;
    ext->iterCol = column + 1;
  }
  if (cursor != cells) delete[] cursor;
  return found;
}

int32_t UIP_win32_LBoxCurSetFocus(WinInfo *info, int32_t on) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr || UIP_win32_LBoxValidPos(info, ext->curRow, ext->curCol) == 0) return 0;
  const int32_t row = ext->curRow, column = ext->curCol;
  if (on != 0) {
    const bool labelOrHeader = (row == 0) != (column == 0);
    bool allowed = labelOrHeader || Multiple(ext->selMode);
    if (!allowed) {
      if (Rows(ext->selMode))
        allowed = row == ext->selRow;
      else if (Columns(ext->selMode))
        allowed = column == ext->selCol;
      else
        allowed = row == ext->selRow && column == ext->selCol;
    }
    if (!allowed) return 0;
    UIP_win32_LBoxMakeVisible(ext, row, column, 1, 1);
    if ((info = Again(ext->wnd, &ext)) == nullptr) return 0;
    return UIP_win32_LBoxSetFocusCell(info, row, column);
  }
  if (row != ext->focusRow || column != ext->focusCol) return 0;
  UIP_win32_LBoxDropFocus(info, ext);
  return 1;
}

// ------------------------------------------------------------ input

uint32_t UIP_win32_LBoxInput(WinInfo *info, LBoxExt *ext, NLBoxPane *pane, uint32_t code, WPARAM wParam,
                             LPARAM lParam) {
  HWND lbox = ext->wnd;
  switch (code) {
    case NLB_KEYDOWN:
      return KeyDown(info, ext, wParam, lParam);
    case NLB_KEYUP:
      if (wParam == VK_SHIFT) {
        g_in.shiftHeld = false;
        if ((ext->selFlagsSet & UIP_LBSEL_SHIFT) != 0)
          ext->selModeWanted = ext->selMode & ~static_cast<uint32_t>(UIP_LBSEL_MULTIPLE);
      }
      return 1;
    case NLB_CHAR:
    case NLB_IMECHAR:
      return TypeAhead(info, ext, wParam, code == NLB_IMECHAR);
    case NLB_SETFOCUS:
      if (DbIsResed(static_cast<int32_t>(info->env)) == 0) SendMessageA(lbox, WM_SETFOCUS, wParam, lParam);
      return 1;
    case NLB_KILLFOCUS:
      SendMessageA(lbox, WM_KILLFOCUS, wParam, lParam);
      return 1;
    default:
      return Mouse(info, ext, pane, code, wParam, lParam);
  }
}

void UIP_win32_LBoxForgetCapture(HWND lbox) {
  if (g_in.captureList != lbox) return;
  g_in.capture = 0;
  g_in.captureList = nullptr;
}

void UIP_win32_LBoxReset() {
  g_in = InputState{};
  UIP_win32_NLBoxReset();
}

// ------------------------------------------------------------ in-place editing

int32_t UIP_win32_LBoxInPlaceEditText(WinInfo *info, int32_t row, int32_t column,
                                      UIP_LBoxEditCallback callback, uintptr_t clientData) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  HWND lbox = ext->wnd;
  UIP_LBoxHideInPlaceEdit(info);
  if ((info = Again(lbox, &ext)) == nullptr) return 0;
  if ((row == 0) != (column == 0)) return 0;
  int32_t index = 0;
  NLBoxPane *pane = UIP_win32_LBoxPaneAt(ext, row, column, &index);
  if (pane == nullptr) return 0;
  char *text = nullptr;
  int32_t rect[4] = {0, 0, 0, 0};
  if (ext->customDraw != 0) {
    W32Api().CallInPlaceEditHandler(callback, clientData, info, &text, rect);
    if ((info = Again(lbox, &ext)) == nullptr) return 0;
    pane = UIP_win32_LBoxPaneAt(ext, row, column, &index);
    if (pane == nullptr) return 0;
  }
  HWND editor = UIP_win32_NLBoxOpenEditor(pane, index, text, rect);
  if ((info = Again(lbox, &ext)) == nullptr) return 0;
  ext->editWnd = editor;
  ext->editCallback = callback;
  ext->editData = clientData;
  ext->editPane = pane;
  return 1;
}

void UIP_LBoxHideInPlaceEdit(WinInfo *info) {
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr || ext->editWnd == nullptr) return;
  if (ext->editPane != nullptr) {
    UIP_win32_NLBoxHideEditor(ext->editPane);
    ext->editPane->editIndex = -1;
  } else {
    ShowWindow(ext->editWnd, SW_HIDE);
  }
  ext->editWnd = nullptr;
  DestroyCaret();
  UIP_win32_LBoxCurSetFocus(info, 1);
}

int32_t UIP_win32_GetInPlaceCallback(WinInfo *info, UIP_LBoxEditCallback *callback, uintptr_t *clientData) {
  if (info == nullptr || callback == nullptr) return -1;
  LBoxExt *ext = UIP_win32_LBoxExtOf(info);
  if (ext == nullptr) return 0;
  *callback = ext->editCallback;
  if (clientData != nullptr) *clientData = ext->editData;
  return 0;
}
