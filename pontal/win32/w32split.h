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
// Creates a splitter in parent between pane1 and pane2 (x, y, w, h are not
// used: the bar is placed from the panes, and pane 2 is moved beside it).
// The bar, or 0 when the class cannot be registered, a pane is null or the
// window cannot be made. A step below 1 counts as 1.
PONTAL_API HWND UIP_win32_CreateSplitter(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                         int32_t width, int32_t height, HWND pane1, HWND pane2,
                                         int32_t thickness, int32_t step, uint32_t flags, NfyProc hook);
// Adds a pane (side 8 first side, 16 second side) to a splitter after
// taking it off both sides, and places it against the bar; any other side
// only takes it off. 0, or -1 for a window that is no splitter.
PONTAL_API int32_t UIP_win32_SplitterAdd(HWND splitter, HWND pane, uint32_t side);
// Takes a pane off both sides (nothing when absent): 0, or -1 for a window
// that is no splitter.
PONTAL_API int32_t UIP_win32_SplitterRemove(HWND splitter, HWND pane);
PONTAL_API SplitterExt *UIP_win32_GetSplitterExt(HWND window);
// window moved or changed size: posts a re-alignment to every splitter of
// the same parent that holds it as a pane (nothing during a re-alignment).
PONTAL_API void UIP_win32_SplitterPaneChanged(HWND window);
// Highlights (on 1) the window hovered over, or (on 0) removes the
// highlight of any window other than window.
PONTAL_API void UIP_win32_SplitterMarkPane(HWND window, int32_t on);
PONTAL_API LRESULT CALLBACK UIP_win32_SplitterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API void UIP_win32_SplitterExtFree(void *ext);
// Lines the panes up against the bar again and fits the bar to them.
PONTAL_API void UIP_win32_SplitterAdjust(HWND splitter);
// Whether a bar is being dragged.
int32_t UIP_win32_SplitterDragging(void);
PONTAL_END_DECLS

#endif
