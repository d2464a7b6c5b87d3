/* Splitters between toolkit windows. */
#ifndef PONTAL_WIN32_W32SPLIT_H
#define PONTAL_WIN32_W32SPLIT_H

#include "platform/windef.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* window moved or changed size: tells every splitter of the same parent
 * that holds it as a pane. */
PONTAL_API void UIP_win32_SplitterPaneChanged(HWND window);
/* Adds a pane (flags 8 first side, 16 second side) to a splitter: 0, or -1
 * for a window that is no splitter. */
PONTAL_API int32_t UIP_win32_SplitterAdd(HWND splitter, HWND pane, uint32_t flags);
/* Highlights (on 1) the pane window hovered over, or (on 0) removes the
 * highlight of any pane other than window. */
PONTAL_API void UIP_win32_SplitterMarkPane(HWND window, int32_t on);
PONTAL_END_DECLS

#endif
