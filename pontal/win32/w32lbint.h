// The list box's own record and the operations its units share: the model
// and creation (w32lbox.cpp), layout, scrolling and painting (w32lblay.cpp),
// selection, input and in-place editing (w32lbsel.cpp).
#ifndef PONTAL_WIN32_W32LBINT_H
#define PONTAL_WIN32_W32LBINT_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/uidsp.h"
#include "pontal/win32/w32lbox.h"
#include "pontal/win32/w32nlbox.h"

struct WinInfo;

// The list box's extension; zero-filled when made.
struct LBoxExt {
  uint32_t customDraw;
  int32_t maxRows;
  int32_t numCols;
  int32_t *widths;  // one per column layout, 0-terminated
  int32_t *aligns;  // TextOut alignment: 0 left, TA_RIGHT, TA_CENTER
  int32_t *startCols;
  uint32_t selFlagsSet;
  int32_t rowLabelWidth;
  int32_t headerHeight;
  uint32_t sbFlags;  // 1 horizontal, 4 vertical
  int32_t cellPen;
  uint32_t userFlags;
  uint32_t selMode;
  uint32_t selModeWanted;
  int32_t usedRows;
  int32_t selRow, selCol;
  int32_t focusRow, focusCol;
  int32_t curRow, curCol;
  int32_t iterRow, iterCol;
  int32_t rowHeight;
  uint32_t sbPresent;  // 1 horizontal, 2 vertical
  int32_t vPos;
  int32_t hPos;
  int32_t vPage;
  int32_t vMax;
  int32_t hMax;
  NLBoxPane *editPane;
  NLBoxPane *rowLabelPane;
  HWND headerWnd;
  NLBoxPane **headerPanes;
  HWND bodyWnd;
  NLBoxPane **bodyPanes;
  int32_t hPage;
  int32_t bodyHeight;
  uint32_t redrawOff;
  HWND editWnd;
  UIP_LBoxEditCallback editCallback;
  uintptr_t editData;
  HBRUSH backBrush;
  AttributePacket *drawPacket;
  uint8_t cleared;
  uint8_t relayoutOnPaint;
  uint8_t enabled;
  uint8_t highlightNotify;
  HWND wnd;  // the list box window itself
};

using LBoxCellInfo = DSCallerRecord;

// The lParam of every notification: three pointer-sized words.
struct LBoxNotifyParam {
  uintptr_t customDraw;
  LBoxCellInfo *cell;
  AttributePacket *packet;
};

// The extension of a list-box record, null for anything else.
LBoxExt *UIP_win32_LBoxExtOf(const WinInfo *info);

// The pane of a position with the cell's index in it, null when none.
NLBoxPane *UIP_win32_LBoxPaneAt(LBoxExt *ext, int32_t row, int32_t column, int32_t *index);
// The column pane of a column from 1, the row-label pane for 0.
NLBoxPane *UIP_win32_LBoxColumnPane(LBoxExt *ext, int32_t column);
int32_t UIP_win32_LBoxColumnWidth(const LBoxExt *ext, int32_t column);
int32_t UIP_win32_LBoxColumnAlign(const LBoxExt *ext, int32_t column);
// One of the column panes holds the keyboard focus.
bool UIP_win32_LBoxBodyHasFocus(const LBoxExt *ext);

// Sends a notification to the list box's hook; the hook's handled flag.
uint32_t UIP_win32_LBoxNotify(WinInfo *info, HWND lbox, HWND pane, HDC dc, UINT message, int32_t row,
                              int32_t column, const RECT *rect, uint32_t paneState, uint32_t action);
// The callback of every pane of a list box.
uint32_t UIP_win32_LBoxPaneCallback(NLBoxPane *pane, uint32_t code, WPARAM wParam, LPARAM lParam);
// Turns a pane index into a list-box position.
void UIP_win32_LBoxPanePos(const NLBoxPane *pane, int32_t index, int32_t *row, int32_t *column);

// Layout and scrolling internals.
void UIP_win32_LBoxSetVertPos(LBoxExt *ext, int32_t top);
void UIP_win32_LBoxSetHorzPos(LBoxExt *ext, int32_t position);
void UIP_win32_LBoxMakeVisible(LBoxExt *ext, int32_t row, int32_t column, int32_t horizontal,
                               int32_t vertical);
int32_t UIP_win32_LBoxHitTest(LBoxExt *ext, int32_t x, int32_t y, int32_t *row, int32_t *column);
void UIP_win32_LBoxScroll(WinInfo *info, LBoxExt *ext, UINT message, WPARAM wParam);
void UIP_win32_LBoxRelayout(HWND window, WinInfo *info);
uint32_t UIP_win32_LBoxPaint(WinInfo *info, LBoxExt *ext, NLBoxPane *pane, uint32_t code, WPARAM wParam,
                             LPARAM lParam);

// Selection internals.
int32_t UIP_win32_LBoxSetFocusCell(WinInfo *info, int32_t row, int32_t column);
void UIP_win32_LBoxApplySelMode(WinInfo *info);
// Records the cell a selection step leaves selected (selRow, selCol): none
// after a deselection (action 5), or under multiple selection a state of 0.
void UIP_win32_LBoxSetSelCell(LBoxExt *ext, int32_t action, int32_t row, int32_t column, int32_t state);
// 1 when no selection step may reach the position: it has no pane, or the
// list box skips empty cells and its cell holds no text; else 0.
int32_t UIP_win32_LBoxIsBlocked(LBoxExt *ext, int32_t row, int32_t column);
// Moves a drag past the body rectangle's edges (screen coordinates): the
// anchor cell one column or row further towards the pointer, clamped to the
// list, scrolled into view and selected as a range; the engine's result.
int32_t UIP_win32_LBoxDragScroll(WinInfo *info, int32_t x, int32_t y, const RECT *rect);
void UIP_win32_LBoxDropFocus(WinInfo *info, LBoxExt *ext);
uint32_t UIP_win32_LBoxInput(WinInfo *info, LBoxExt *ext, NLBoxPane *pane, uint32_t code, WPARAM wParam,
                             LPARAM lParam);
// The list box holding the mouse capture forgets it (its window goes).
void UIP_win32_LBoxForgetCapture(HWND lbox);
// Back to the input state a process starts with.
void UIP_win32_LBoxReset();

#endif
