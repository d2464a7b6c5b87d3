/* Geometry of toolkit windows: resize flags and proportional relayout, the
 * geometry a hidden window keeps pending until it is shown, resize boxes,
 * client areas, screen rectangles and small redraw operations.
 *
 * Every window keeps its geometry twice in its record: as floats (fx, fy,
 * fw, fh), which carry the fractions of proportional relayouts, and as
 * pixels (x, y, w, h). A float becomes a pixel by adding 0.5 and truncating
 * toward zero. Boxes are {x, y, width, height}: the position in the parent's
 * client coordinates (screen coordinates for top-level and owned windows)
 * and the outer size. */
#ifndef PONTAL_WIN32_W32GEOM_H
#define PONTAL_WIN32_W32GEOM_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct WinInfo;

/* Resize flags: which distances and sizes a child keeps when its parent
 * changes size. No bit scales position and size with the parent. */
enum {
  UIP_RZ_LEFT = 1,    /* distance of the left edge to the parent's left edge */
  UIP_RZ_RIGHT = 2,   /* distance of the right edge to the parent's right edge */
  UIP_RZ_WIDTH = 4,
  UIP_RZ_TOP = 16,
  UIP_RZ_BOTTOM = 32,
  UIP_RZ_HEIGHT = 64
};

PONTAL_BEGIN_DECLS
PONTAL_API int32_t UIP_win32_SetResizeFlags(HWND window, uint32_t flags);
/* The flags, -1 without record. */
PONTAL_API int32_t UIP_win32_GetResizeFlags(HWND window);
/* Lays child out again for its parent's change from the old to the new
 * client size (sizes: old w, old h, new w, new h) and stores the new float
 * geometry through x, y, width, height; nothing when an argument is null or
 * an old size is 0. A result under one pixel leaves the window where it is. */
PONTAL_API void UIP_win32_RelayoutChild(HWND child, struct WinInfo *info, const int32_t *sizes, float *x, float *y,
                                        float *width, float *height);
/* Applies the relayout or placement a hidden window kept pending, when show
 * is set; a container then shows its children's pending geometry too. 1
 * when the window's size changed, else 0. */
PONTAL_API int32_t UIP_win32_ApplyPending(HWND window, struct WinInfo *info, uint32_t show, uint32_t status,
                                          uint32_t notify);
/* Sends WM_SHOWWINDOW to every child below the container that has a
 * relayout pending, descending through the others. */
PONTAL_API void UIP_win32_ShowChildren(HWND container, uint32_t show, uint32_t status);
/* Tells the entity's hook (phase 1, UIP_WM_RELAYOUT with no sizes) that a
 * control was laid out again: 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_NotifyRelayout(HWND window);
/* The application changed parent's geometry from oldBox: child follows, now
 * when shown, when it is shown otherwise. 0, or -1 for a null argument or a
 * child without record. */
PONTAL_API int32_t UIP_win32_ApplyResizeFlags(HWND child, HWND parent, const int32_t *oldBox);
/* The box, the pending one while a placement waits: 0, or -1. */
PONTAL_API int32_t UIP_win32_GetResBox(HWND window, int32_t *box);
/* Moves and sizes the window to box now when it shows, when it is shown
 * otherwise: 0 (also without record, changing nothing), or -1 for a null
 * argument. */
PONTAL_API int32_t UIP_win32_SetResBox(HWND window, const int32_t *box);
/* Makes the client area width x height by growing the window by its frame;
 * 0 also when it already is, -1 when the window is null, maximised or
 * without record. */
PONTAL_API int32_t UIP_win32_SetClientSize(HWND window, int32_t width, int32_t height);
/* {0, 0, client width, client height}: the requested client size of a
 * top-level, owned or MDI-child window, the outer size of anything else. */
PONTAL_API int32_t UIP_win32_GetClientArea(HWND window, int32_t *rect);
/* The box in screen coordinates: 0, or -1 for a null argument, a window
 * without record or one inside no toolkit window. */
PONTAL_API int32_t UIP_win32_GetScreenRect(HWND window, int32_t *rect);
/* Where the client area starts inside the window's outer rectangle. */
PONTAL_API void UIP_win32_GetClientOffset(HWND window, int32_t *dx, int32_t *dy);
/* InvalidateRect with erase (rect null: all): 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_InvalidateRect(HWND window, const RECT *rect);
/* Repaints now: 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_UpdateObject(HWND window);
/* BringWindowToTop: 1, or 0 for a null window. */
PONTAL_API int32_t UIP_win32_BringChildToTop(HWND window);
/* Marks a window's extension for a forced resize. */
PONTAL_API void UIP_win32_ForceResize(HWND window);

/* A batch of moves of one container's children (a relayout): between its
 * begin and end, moves of the container's children through
 * UIP_win32_MoveChild repaint nothing; the end invalidates, once, the part
 * of the container they changed, children included. Without it every move
 * would invalidate and walk the container on its own, and a relayout of n
 * children would cost n walks of n. Batches nest (a moved child lays out
 * its own children in a batch of its own) and end in the reverse order of
 * their beginning. */
typedef struct UIP_ChildMoves {
  HWND container;
  RECT area; /* old and new places of the moved children, container client coordinates */
  int32_t moved;
  HWND moving; /* the child being moved now: its own batch need not invalidate */
  struct UIP_ChildMoves *outer;
} UIP_ChildMoves;
void UIP_win32_BeginChildMoves(UIP_ChildMoves *batch, HWND container);
/* Ends the batch (the innermost one) and invalidates what it changed, when
 * the container still exists. */
void UIP_win32_EndChildMoves(UIP_ChildMoves *batch);
/* MoveWindow with repaint, or, inside a batch of the parent's child moves,
 * without repaint, the old and new places joining the batch's area. */
void UIP_win32_MoveChild(HWND child, int32_t x, int32_t y, int32_t width, int32_t height);
PONTAL_END_DECLS

#endif
