// Grid panes: windows of class "UIP_NLBox" that each show one column of a
// toolkit list box as a run of equally high cells. A pane keeps its cells in
// a doubly linked list with running indexes, draws only what is visible,
// scrolls by moving its window contents and hands every drawing and every
// input message to its owner's callback. It also carries the owner's
// in-place cell editor and keeps it over its cell.
#ifndef PONTAL_WIN32_W32NLBOX_H
#define PONTAL_WIN32_W32NLBOX_H

#include <cstdint>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/export.h"

struct NLBoxPane;

struct NLBoxCell {
  char *text;  // own heap copy; null for an empty cell
  uint8_t selected;
  uint8_t focus;
  uint8_t focusDrawn;  // a focus rectangle is on the screen
  int32_t index;
  uint32_t textSize;  // bytes allocated for text, 0 without
  uintptr_t data;     // client data
  NLBoxCell *next, *prev;
};

// One cell handed to the callback for drawing; valid during the call.
struct NLBoxDrawItem {
  int32_t paneId;
  int32_t index;
  uint32_t action;  // 1 whole cell, 2 selection changed, 3 focus changed
  uint32_t state;   // 1 focus, 2 selected
  HWND wnd;
  HDC dc;
  uintptr_t data;
  RECT rect;
};

// Callback codes.
enum : uint32_t {
  NLB_DRAW = 1,
  NLB_MOUSEMOVE = 2,
  NLB_KEYDOWN = 3,
  NLB_KEYUP = 4,
  NLB_LBUTTONDOWN = 5,
  NLB_LBUTTONUP = 6,
  NLB_LBUTTONDBLCLK = 7,
  NLB_SETFOCUS = 8,
  NLB_KILLFOCUS = 9,
  NLB_ERASE = 10,
  NLB_FOCUSMARK = 11,
  NLB_PAINTED = 12,
  NLB_MBUTTONDOWN = 13,
  NLB_RBUTTONUP = 17,
  NLB_RBUTTONDBLCLK = 18,
  NLB_CHAR = 19,
  NLB_IMECHAR = 20
};

using NLBoxCallback = uint32_t (*)(NLBoxPane *pane, uint32_t code, WPARAM wParam, LPARAM lParam);

struct NLBoxPane {
  int32_t cellCount;
  int32_t id;
  int32_t x, y, w, h;
  int32_t visRows;
  int32_t rowHeight;
  int32_t selCount;
  int32_t editIndex;
  uint32_t redrawOn;
  uint32_t paintPending;
  uint32_t useIter;
  HWND editWnd;
  HWND wnd;
  HWND parent;
  HBRUSH brush;
  HWND lbox;
  NLBoxCallback callback;
  NLBoxCell *head, *tail;
  NLBoxCell *top;
  NLBoxCell *focusCell;
  NLBoxCell *cursor;
  NLBoxCell *iter;
  int32_t editRect[4];
};

NLBoxPane *UIP_win32_CreateNLBox(HINSTANCE instance, HWND parent, COLORREF background, NLBoxCallback callback,
                                 int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rowHeight,
                                 int32_t border, int32_t show, HWND owner);
// The pane whose window this is, null for any other window.
NLBoxPane *UIP_win32_NLBoxOf(HWND window);
LRESULT CALLBACK UIP_win32_NLBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

int32_t UIP_win32_NLBoxAppend(NLBoxPane *pane, const char *text, uintptr_t data, int32_t draw);
int32_t UIP_win32_NLBoxInsert(NLBoxPane *pane, int32_t index, const char *text, uintptr_t data);
int32_t UIP_win32_NLBoxReplace(NLBoxPane *pane, int32_t index, const char *text, uintptr_t data);
int32_t UIP_win32_NLBoxDelete(NLBoxPane *pane, int32_t index);
int32_t UIP_win32_NLBoxClear(NLBoxPane *pane);
int32_t UIP_win32_NLBoxDestroy(NLBoxPane *pane);
NLBoxCell *UIP_win32_NLBoxFindCell(NLBoxPane *pane, int32_t index);
int32_t UIP_win32_NLBoxCellText(NLBoxPane *pane, int32_t index, int32_t *length, char **text);
int32_t UIP_win32_NLBoxCellData(NLBoxPane *pane, int32_t index, uintptr_t *data);
int32_t UIP_win32_NLBoxSetData(NLBoxPane *pane, int32_t index, uintptr_t data);
int32_t UIP_win32_NLBoxIsSelected(NLBoxPane *pane, int32_t index);
int32_t UIP_win32_NLBoxSelectRange(NLBoxPane *pane, int32_t first, int32_t last, int32_t state);
int32_t UIP_win32_NLBoxSetFocus(NLBoxPane *pane, int32_t index, int32_t state);
int32_t UIP_win32_NLBoxSelCount(NLBoxPane *pane);
int32_t UIP_win32_NLBoxCount(NLBoxPane *pane);
int32_t UIP_win32_NLBoxId(NLBoxPane *pane);
HWND UIP_win32_NLBoxOwner(NLBoxPane *pane);
HWND UIP_win32_NLBoxWindow(NLBoxPane *pane);
int32_t UIP_win32_NLBoxGoTo(NLBoxPane *pane, int32_t index);
int32_t UIP_win32_NLBoxIterFirst(NLBoxPane *pane);
int32_t UIP_win32_NLBoxIterNext(NLBoxPane *pane);
int32_t UIP_win32_NLBoxIterReset(NLBoxPane *pane);
int32_t UIP_win32_NLBoxUseIter(NLBoxPane *pane, uint32_t on);
int32_t UIP_win32_NLBoxScrollTo(NLBoxPane *pane, int32_t index);
int32_t UIP_win32_NLBoxMove(NLBoxPane *pane, int32_t x, int32_t y, int32_t w, int32_t h, int32_t invalidate);
int32_t UIP_win32_NLBoxPaint(NLBoxPane *pane, const RECT *clip);
int32_t UIP_win32_NLBoxRepaint(NLBoxPane *pane);
int32_t UIP_win32_NLBoxErase(NLBoxPane *pane);
int32_t UIP_win32_NLBoxSetRedraw(NLBoxPane *pane, uint32_t on);
int32_t UIP_win32_NLBoxUpdate(NLBoxPane *pane);
int32_t UIP_win32_NLBoxHasFocus(NLBoxPane *pane);
int32_t UIP_win32_NLBoxGetRect(NLBoxPane *pane, RECT *rect);
int32_t UIP_win32_NLBoxTakeFocus(NLBoxPane *pane);
UINT UIP_win32_NLBoxCodeToMessage(uint32_t code);
// The rectangle of a visible cell in the pane's client coordinates; false
// when the cell is not visible.
bool UIP_win32_NLBoxCellRect(const NLBoxPane *pane, const NLBoxCell *cell, RECT *rect);

// The in-place editor: opened over a cell (the window, or 0), placed again
// over its cell, hidden.
HWND UIP_win32_NLBoxOpenEditor(NLBoxPane *pane, int32_t index, const char *text, const int32_t *rect);
void UIP_win32_NLBoxPlaceEditor(NLBoxPane *pane);
void UIP_win32_NLBoxHideEditor(NLBoxPane *pane);

// WM_CHAR messages still to be swallowed after WM_IME_CHAR (process-wide);
// back to 0.
void UIP_win32_NLBoxReset();

#endif
