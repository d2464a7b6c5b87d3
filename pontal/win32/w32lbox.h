/* The toolkit-drawn list box: a grid of text cells in rows and columns, a
 * grid pane per column (w32nlbox.h), an optional header row and row-label
 * column, scroll bars, selection, a focus cell, type-ahead, in-place cell
 * editing and cells the application may draw itself.
 *
 * Positions are (row, column): body rows from 1 to the used-row count,
 * columns from 1 to the column count; row 0 is the header row, column 0 the
 * row-label column. Operations marked W take the list box's record, those
 * marked H its window; without a record or list-box extension they answer
 * 0 (or the neutral value) and change nothing. */
#ifndef PONTAL_WIN32_W32LBOX_H
#define PONTAL_WIN32_W32LBOX_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"

struct WinInfo;
struct EventRecord;

/* Selection flags ("sel="). */
enum {
  UIP_LBSEL_MULTIPLE = 1,
  UIP_LBSEL_SHIFT = 2,
  UIP_LBSEL_ROWS = 4,
  UIP_LBSEL_COLUMNS = 8,
  UIP_LBSEL_FRAME = 64
};
/* User flags. */
enum { UIP_LBUF_SKIPEMPTY = 1 };

/* The list-box notifications, sent straight to the hook in phase 1. */
enum {
  UIP_WM_LBOX_CLICK = 4029,
  UIP_WM_LBOX_DBLCLICK = 4030,
  UIP_WM_LBOX_SELECTED = 4031,
  UIP_WM_LBOX_FOCUSIN = 4032,
  UIP_WM_LBOX_FOCUSOUT = 4033,
  UIP_WM_LBOX_DRAWINIT = 4034,
  UIP_WM_LBOX_DRAWCELL = 4035,
  UIP_WM_LBOX_DESELECTED = 4038,
  UIP_WM_LBOX_CELLREMOVED = 4039,
  UIP_WM_LBOX_ACTIVATE = 4047
};

typedef int32_t (*UIP_LBoxEditCallback)(uint32_t object, struct EventRecord *record, uintptr_t clientData);

PONTAL_BEGIN_DECLS
/* Creation: the list box window, or 0 (nothing left behind). The three
 * column lists run in parallel, each ending with 0; null lists give every
 * column 50 pixels, left-aligned. */
PONTAL_API HWND UIP_win32_CreateLBox(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *label,
                                     int32_t customDraw, int32_t maxRows, int32_t numCols,
                                     const uint32_t *startCols, const uint32_t *widths,
                                     const uint32_t *justifications, int32_t rowHeight, int32_t rowLabelWidth,
                                     int32_t headerHeight, uint32_t selFlags, uint32_t sbFlags);
PONTAL_API LRESULT CALLBACK UIP_win32_LBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_LBoxInnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* The list box of any of its windows (panes included), with its record and
 * extension through the outputs (may be null); 0 when none. */
PONTAL_API HWND UIP_win32_LBoxFind(HWND window, struct WinInfo **info, void **ext);

/* Positions and counts (W). */
PONTAL_API int32_t UIP_win32_LBoxValidPos(struct WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxValidDataPos(struct WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxAllocAtPos(struct WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxNumCols(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxUsedCols(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxNumRows(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxUsedRows(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxCurRow(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxCurCol(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxGoTo(struct WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxGoToItem(struct WinInfo *info, const char *text);
/* Cell contents (W). */
PONTAL_API int32_t UIP_win32_LBoxTextLength(struct WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxText(struct WinInfo *info, int32_t row, int32_t column, char *buffer);
PONTAL_API int32_t UIP_win32_LBoxGetText(struct WinInfo *info, int32_t row, int32_t column, char **text);
PONTAL_API int32_t UIP_win32_LBoxClientData(struct WinInfo *info, int32_t row, int32_t column,
                                            uintptr_t *data);
/* Rows (W). */
PONTAL_API int32_t UIP_win32_LBoxAppendRows(struct WinInfo *info, int32_t count);
PONTAL_API int32_t UIP_win32_LBoxInsertRow(struct WinInfo *info, int32_t row);
PONTAL_API int32_t UIP_win32_LBoxCurInsertRow(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxCurReplace(struct WinInfo *info, const char *text, uintptr_t data,
                                            int32_t notify);
PONTAL_API int32_t UIP_win32_LBoxCurDeleteRow(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxClear(struct WinInfo *info);
/* Settings. */
PONTAL_API int32_t UIP_win32_LBoxSetHighlightNotify(struct WinInfo *info, uint8_t on);
PONTAL_API int32_t UIP_win32_LBoxSetUserFlags(HWND window, uint32_t flags);
PONTAL_API uint32_t UIP_win32_LBoxGetUserFlags(HWND window);
PONTAL_API int32_t UIP_win32_LBoxSetCellPen(HWND window, int32_t frameStyle);

/* Layout, scrolling and painting. */
PONTAL_API int32_t UIP_win32_LBoxResize(HWND window, int32_t mode, int32_t x, int32_t y, int32_t width,
                                        int32_t height);
PONTAL_API int32_t UIP_win32_LBoxUpdateVertScroll(struct WinInfo *info, int32_t reset);
PONTAL_API int32_t UIP_win32_LBoxUpdateHorzScroll(struct WinInfo *info, int32_t reset);
PONTAL_API int32_t UIP_win32_LBoxSetTopLeft(struct WinInfo *info, int32_t row, int32_t column);
/* range: {first row, first column, row count, column count}. */
PONTAL_API int32_t UIP_win32_LBoxGetViewRange(HWND window, int32_t *range);
PONTAL_API int32_t UIP_win32_LBoxGetTotalViewRange(HWND window, int32_t *range);
/* x, y in the body container's client coordinates: 0 and the cell, or -1. */
PONTAL_API int32_t UIP_win32_LBoxGetElementFromPos(HWND window, int32_t x, int32_t y, int32_t *row,
                                                   int32_t *column);
PONTAL_API int32_t UIP_win32_LBoxGetMaxExtent(struct WinInfo *info, int32_t *extent);
PONTAL_API int32_t UIP_win32_LBoxSetRedraw(struct WinInfo *info, int32_t on);
PONTAL_API int32_t UIP_win32_LBoxUpdate(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxRepaint(struct WinInfo *info);

/* Selection (W unless said). */
PONTAL_API int32_t UIP_win32_LBoxSelect(struct WinInfo *info, int32_t row, int32_t column, int32_t action);
PONTAL_API int32_t UIP_win32_LBoxIsSelected(struct WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxCurSelect(struct WinInfo *info, int32_t on);
PONTAL_API int32_t UIP_win32_LBoxSelectAll(struct WinInfo *info, int32_t on);
PONTAL_API int32_t UIP_win32_LBoxSetSelection(HWND window, uint32_t flags);
PONTAL_API int32_t UIP_win32_LBoxGetSelCount(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxGoSelFirst(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxGoSelNext(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxCurSetFocus(struct WinInfo *info, int32_t on);

/* In-place editing. */
PONTAL_API int32_t UIP_win32_LBoxInPlaceEditText(struct WinInfo *info, int32_t row, int32_t column,
                                                 UIP_LBoxEditCallback callback, uintptr_t clientData);
PONTAL_API void UIP_LBoxHideInPlaceEdit(struct WinInfo *info);
/* 0 with the callback and its data; -1 for a null record or callback
 * address; 0 with nothing written without a list-box extension. */
PONTAL_API int32_t UIP_win32_GetInPlaceCallback(struct WinInfo *info, UIP_LBoxEditCallback *callback,
                                                uintptr_t *clientData);
PONTAL_END_DECLS

#endif
