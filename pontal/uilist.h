/* The list-item interface: adding, replacing, deleting and selecting the
 * items of list boxes and choice boxes, moving the current cell, asking for
 * the current item or the whole selection, the in-place cell editor, and
 * thin wrappers over the list box's cell operations by object id. Usable
 * from C and C++.
 *
 * Texts go as one buffer of consecutive NUL-terminated strings; client data
 * as one pointer-sized word per item (or none); positions as 32-bit rows,
 * or (row, column) pairs for list boxes of two or more columns. Results: 0,
 * -1 on failure (the error recorded), -2 for an operation the kind does not
 * offer. */
#ifndef PONTAL_UILIST_H
#define PONTAL_UILIST_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uievent.h"

/* What UI_uiapi_ListGetInfo hands back. The single item's text belongs to
 * the toolkit until the next call; positions, texts and datas are buffers
 * the record keeps: null, or buffers of an earlier call. */
typedef struct ListInfo {
  uintptr_t reserved;
  char *text;
  uintptr_t length;
  uintptr_t data;
  int32_t *position; /* the caller's {row, column}, read and written */
  uintptr_t count;
  int32_t *positions;
  char *texts; /* NUL-terminated strings, one more NUL at the end */
  uintptr_t *datas;
} ListInfo;

PONTAL_BEGIN_DECLS
PONTAL_API int32_t UI_uiapi_ListAddItemsData(int32_t list, const char *texts, const uintptr_t *data,
                                             int32_t count, int32_t select, int32_t mode,
                                             const int32_t *positions);
PONTAL_API int32_t UI_uiapi_ListAddItems(int32_t list, const char *texts, int32_t count, int32_t select,
                                         int32_t mode, const int32_t *positions);
PONTAL_API int32_t UI_uiapi_ListDeleteItems(int32_t list, int32_t count, int32_t mode,
                                            const int32_t *positions);
PONTAL_API int32_t UI_uiapi_ListSelectItems(int32_t list, int32_t count, int32_t mode,
                                            const int32_t *positions);
/* Makes a cell current: mode 0 the first row holding text, mode 1 the cell
 * pair {row, column}. */
PONTAL_API int32_t UI_uiapi_ListSetPosition(int32_t list, const char *text, const int32_t *pair,
                                            int32_t mode);
/* Scrolls the current cell to the top left; -2 for a choice box. */
PONTAL_API int32_t UI_uiapi_ListMoveCurrentToTop(int32_t list);
/* Mode 0 puts the focus cell on the current cell, 1 takes it away. */
PONTAL_API int32_t UI_uiapi_ListSetFocus(int32_t list, int32_t mode);
/* Selector 0 the selection, 1 the cell at info->position, 2 the first
 * selected cell. The record's buffers are freed with
 * UI_uiapi_ListFreeInfo. */
PONTAL_API int32_t UI_uiapi_ListGetInfo(int32_t list, int32_t selector, ListInfo *info);
PONTAL_API void UI_uiapi_ListFreeInfo(ListInfo *info);
/* Opens the in-place editor on the current cell with the callback and its
 * data (on 1), or hides it (on 0). */
PONTAL_API int32_t UI_uiapi_ListInPlaceEdit(int32_t list, int32_t on, EventHandlerProc callback,
                                            uintptr_t clientData);

/* The list box's cell operations by id: their own results, or -1 (error 2)
 * for an id that is no list box. */
PONTAL_API int32_t UI_uiapi_LBoxCurRow(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxCurCol(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxTextLength(int32_t list, int32_t row, int32_t column);
PONTAL_API int32_t UI_uiapi_LBoxText(int32_t list, int32_t row, int32_t column, char *buffer);
PONTAL_API int32_t UI_uiapi_LBoxGetText(int32_t list, int32_t row, int32_t column, char **text);
PONTAL_API int32_t UI_uiapi_LBoxClientData(int32_t list, int32_t row, int32_t column, uintptr_t *data);
PONTAL_API int32_t UI_uiapi_LBoxNumCols(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxNumRows(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxUsedRows(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxGoTo(int32_t list, int32_t row, int32_t column);
PONTAL_API int32_t UI_uiapi_LBoxGoSelNext(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxGoSelFirst(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxGoToItem(int32_t list, const char *text);
PONTAL_API int32_t UI_uiapi_LBoxAppendRows(int32_t list, int32_t row);
PONTAL_API int32_t UI_uiapi_LBoxInsertRow(int32_t list, int32_t row);
PONTAL_API int32_t UI_uiapi_LBoxCurReplace(int32_t list, const char *text, uintptr_t data, int32_t notify);
PONTAL_API int32_t UI_uiapi_LBoxCurInsertRow(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxCurDeleteRow(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxClear(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxIsSelected(int32_t list, int32_t row, int32_t column);
PONTAL_API int32_t UI_uiapi_LBoxCurSelect(int32_t list, int32_t on);
PONTAL_API int32_t UI_uiapi_LBoxSelectAll(int32_t list, int32_t on);
PONTAL_API int32_t UI_uiapi_LBoxCurSetFocus(int32_t list, int32_t on);
PONTAL_API int32_t UI_uiapi_LBoxSetTopLeft(int32_t list, int32_t row, int32_t column);
PONTAL_API int32_t UI_uiapi_LBoxSetRedraw(int32_t list, int32_t on);
PONTAL_API int32_t UI_uiapi_LBoxUpdate(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxUpdateHorzScroll(int32_t list, int32_t reset);
PONTAL_API int32_t UI_uiapi_LBoxUpdateVertScroll(int32_t list, int32_t reset);
PONTAL_API int32_t UI_uiapi_LBoxValidPos(int32_t list, int32_t row, int32_t column);
PONTAL_API int32_t UI_uiapi_LBoxValidDataPos(int32_t list, int32_t row, int32_t column);
PONTAL_API int32_t UI_uiapi_LBoxAllocAtPos(int32_t list, int32_t row, int32_t column);
PONTAL_API int32_t UI_uiapi_LBoxSetCellPen(int32_t list, int32_t pen);
PONTAL_API int32_t UI_uiapi_LBoxGetViewRange(int32_t list, int32_t *range);
PONTAL_API int32_t UI_uiapi_LBoxGetItemFromPos(int32_t list, int32_t x, int32_t y, int32_t *row,
                                               int32_t *column);
PONTAL_API int32_t UI_uiapi_LBoxGetSelCount(int32_t list);
PONTAL_API int32_t UI_uiapi_LBoxSetHighlightNotify(int32_t list, int32_t on);
/* The entry count of a choice box shown as a combo box. */
PONTAL_API int32_t UI_uiapi_CBoxGetCount(int32_t list);
PONTAL_END_DECLS

#endif
