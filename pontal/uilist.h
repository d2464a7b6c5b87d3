/* The list-item interface: adding, replacing, deleting and selecting the
 * items of list boxes and choice boxes, moving the current cell, asking for
 * the current item or the whole selection, the in-place cell editor, and
 * thin wrappers over the list box's cell operations by object id. Usable
 * from C and C++.
 *
 * Rows and columns count from 1; row 0 is the header row and column 0 the
 * row-label column, which exist only in lists that have them. Texts go as
 * one buffer of consecutive NUL-terminated strings ("a\0b\0" is two
 * items); client data as one pointer-sized word per item (or none);
 * positions as 32-bit rows, or (row, column) pairs for list boxes of two or
 * more columns, or entry indexes (from 0) for a choice box. The UI_uiapi_List
 * calls give 0, or -1 on failure with the error recorded (2 bad id,
 * argument or position, 38 bad choice-box position, 30 not a list box, 39
 * bad mode), -2 (error 20) for an operation the kind does not offer; an
 * object of another kind gives 0. A call that fails on one of several items
 * leaves the items before it done. */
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
/* Adds count items. select non-zero selects the item and gives it the focus
 * when count is 1. mode, for a list box:
 *   0 insert a row before each item's position (past the end: append);
 *     positions required
 *   1 insert a row after the current row (none: write the row after the
 *     last); the new cell becomes current, so items follow each other
 *   2 append at the end (lists of one column only)
 *   3 replace the cells at the positions (no row added); positions required
 *   4 replace the current cell, which must exist (a new list has none)
 *   other: nothing, 0.
 * Modes 0 and 3 without positions, and 4 without a current cell, give -1
 * (error 2). Modes 3 and 4 report each replaced cell to the handlers
 * first. For a combo-box choice box: 0 insert at positions[i], 3 replace
 * entry positions[i], 2 append, 1 and 4 nothing; a spin box gives -1. */
PONTAL_API int32_t UI_uiapi_ListAddItemsData(int32_t list, const char *texts, const uintptr_t *data,
                                             int32_t count, int32_t select, int32_t mode,
                                             const int32_t *positions);
PONTAL_API int32_t UI_uiapi_ListAddItems(int32_t list, const char *texts, int32_t count, int32_t select,
                                         int32_t mode, const int32_t *positions);
/* List box: mode 0 every row (then (1, 1) is current), 2 the current row,
 * 1 the rows of count (row, column) pairs, highest row first; choice box:
 * 0 every entry, 2 the current one, 1 the listed ones in order. */
PONTAL_API int32_t UI_uiapi_ListDeleteItems(int32_t list, int32_t count, int32_t mode,
                                            const int32_t *positions);
/* Modes 0 to 4 select, 5 to 9 deselect: 0/5 every cell (selecting needs a
 * multiple-selection list), 1/6 count (row, column) pairs (pairs for one
 * column too), 2/7 the current cell, 3/8 the current row, 4/9 the current
 * column (whole row or column in a multiple-selection list of cells, else
 * the current cell); other modes -1 (error 2). */
PONTAL_API int32_t UI_uiapi_ListSelectItems(int32_t list, int32_t count, int32_t mode,
                                            const int32_t *positions);
/* Makes a cell current: mode 0 the first row holding text, mode 1 the cell
 * pair {row, column} (-1 when that cell has no text, though it stays
 * current; 0 for row or column 0). */
PONTAL_API int32_t UI_uiapi_ListSetPosition(int32_t list, const char *text, const int32_t *pair,
                                            int32_t mode);
/* Scrolls the current cell to the top left; -2 for a choice box. */
PONTAL_API int32_t UI_uiapi_ListMoveCurrentToTop(int32_t list);
/* Mode 0 puts the focus cell on the current cell, 1 takes it away. */
PONTAL_API int32_t UI_uiapi_ListSetFocus(int32_t list, int32_t mode);
/* Selector 0 the selection (count, positions, texts, datas; -1 without
 * error when nothing is selected), 1 the cell at info->position, 2 the
 * first selected cell (text, length, data; the cell becomes current). The
 * single text is the toolkit's until the next call; the record's buffers
 * are replaced by the next selector-0 call and freed with
 * UI_uiapi_ListFreeInfo. */
PONTAL_API int32_t UI_uiapi_ListGetInfo(int32_t list, int32_t selector, ListInfo *info);
PONTAL_API void UI_uiapi_ListFreeInfo(ListInfo *info);
/* Opens the in-place editor on the current cell with the callback and its
 * data (on 1), or hides it (on 0). */
PONTAL_API int32_t UI_uiapi_ListInPlaceEdit(int32_t list, int32_t on, EventHandlerProc callback,
                                            uintptr_t clientData);

/* The list box's cell operations by id: -1 (error 2) for an id that is no
 * list box, else the operation's own result, with no error recorded: 1
 * done, 0 not done (a missing cell, row or column 0 of a list without
 * header or row labels), or the count asked for. LBoxNumRows is the list's
 * row limit ("row=", 0 for none), LBoxUsedRows the rows it holds now.
 * LBoxAppendRows (n) makes the list hold at least n rows; LBoxCurReplace
 * writes the current cell, adding rows up to it. The cell operations leave
 * the scroll bars alone: call LBoxUpdateVertScroll after adding rows. */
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
