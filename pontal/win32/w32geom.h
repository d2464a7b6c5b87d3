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
#include "pontal/uiwin32.h"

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
