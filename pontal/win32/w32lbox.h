/* The toolkit-drawn list box, as the rest of the native back end asks about
 * it. */
#ifndef PONTAL_WIN32_W32LBOX_H
#define PONTAL_WIN32_W32LBOX_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct WinInfo;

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
PONTAL_END_DECLS

#endif
