/* The toolkit-drawn list box, as the rest of the native back end asks about
 * it. */
#ifndef PONTAL_WIN32_W32LBOX_H
#define PONTAL_WIN32_W32LBOX_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct WinInfo;
struct EventRecord;

PONTAL_BEGIN_DECLS
/* Rows holding data; 0 without a list-box extension. */
PONTAL_API int32_t UIP_win32_LBoxUsedRows(struct WinInfo *info);
/* Lets every pane paint what is pending now; 0 without a list-box
 * extension, else 1. */
PONTAL_API int32_t UIP_win32_LBoxUpdate(struct WinInfo *info);
/* Hands the user flags to a list box's window. */
PONTAL_API void UIP_win32_LBoxSetUserFlags(HWND window, uint32_t flags);
/* {first row, first column, rows, columns} shown: a positive value, 0
 * without a list-box extension or output. */
PONTAL_API int32_t UIP_win32_LBoxGetViewRange(HWND window, int32_t *range);
/* The range shown in total: 1, or 0 as above. */
PONTAL_API int32_t UIP_win32_LBoxGetTotalViewRange(HWND window, int32_t *range);
/* Redrawing on (1) or off (0). */
PONTAL_API void UIP_win32_LBoxSetRedraw(struct WinInfo *info, int32_t on);
/* The frame style of the grid between cells, and the selection mode
 * ("sel="): 0, or -1 for a window without list-box record. */
PONTAL_API int32_t UIP_win32_LBoxSetCellPen(HWND window, int32_t frameStyle);
PONTAL_API int32_t UIP_win32_LBoxSetSelection(HWND window, uint32_t flags);
/* Makes the cell (row, column; from 1) the current one. */
PONTAL_API void UIP_win32_LBoxGoTo(struct WinInfo *info, int32_t row, int32_t column);
/* The current cell, from 1; 0 without a list-box extension. */
PONTAL_API int32_t UIP_win32_LBoxCurRow(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxCurCol(struct WinInfo *info);
/* The address of a cell's text through text (null when none). */
PONTAL_API void UIP_win32_LBoxGetText(struct WinInfo *info, int32_t row, int32_t column, char **text);
/* The client data of a cell through data. */
PONTAL_API void UIP_win32_LBoxClientData(struct WinInfo *info, int32_t row, int32_t column, uintptr_t *data);
/* The list box's in-place editing callback and its data: 0 (nothing written
 * without a list-box extension), -1 for a null record or callback
 * address. */
typedef int32_t (*UIP_LBoxEditCallback)(uint32_t object, struct EventRecord *record, uintptr_t clientData);
PONTAL_API int32_t UIP_win32_GetInPlaceCallback(struct WinInfo *info, UIP_LBoxEditCallback *callback,
                                                uintptr_t *clientData);
PONTAL_END_DECLS

#endif
