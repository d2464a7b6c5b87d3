// Splitters: a thin bar window between two groups of sibling windows, its
// panes (side 1 above or left of the bar, side 2 below or right). The user
// drags the bar on a grid; on release the panes on both sides follow it.
// Two splitters of one parent that cross are dragged together from their
// crossing and painted as one piece there. Every drag step goes to the
// application's splitter handler, which may refuse it or move the point.
// Panes moved or sized by other means make the bar re-align with them.
//
// Flag bit 0 set: the panes lie left and right of a vertical bar.
// Drag, hover and adjustment state are process-wide: one drag at a time.
#ifndef PONTAL_WIN32_W32SPLIT_H
#define PONTAL_WIN32_W32SPLIT_H

#include <cstdint>
#include <vector>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

// The extension of a splitter's record, freed by UIP_win32_SplitterExtFree.
struct SplitterExt {
  HWND bar;                  // the splitter window itself
  int32_t step;              // drag grid in pixels, at least 1
  int32_t thickness;         // bar width across
  uint32_t flags;            // bit 0: vertical bar
  std::vector<HWND> panes1;  // side-1 panes
  std::vector<HWND> panes2;  // side-2 panes
};

PONTAL_BEGIN_DECLS
// Whether a bar is being dragged.
int32_t UIP_win32_SplitterDragging(void);
PONTAL_END_DECLS

#endif
