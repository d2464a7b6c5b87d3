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
#include "pontal/uiwin32.h"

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

#endif
