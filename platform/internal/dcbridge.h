// The meeting point of the window layer (platform/user) and the graphics
// layer (platform/gdi). The window layer owns windows, their surfaces, their
// geometry and update regions; the graphics layer owns device contexts and
// everything drawn through them. A window DC asks the window layer where to
// draw at every drawing call, so a DC stays right while its window moves,
// resizes or gains and loses children.
#ifndef PLATFORM_INTERNAL_DCBRIDGE_H
#define PLATFORM_INTERNAL_DCBRIDGE_H

#include <vector>

#include "platform/internal/region.h"
#include "platform/internal/surface.h"
#include "platform/windef.h"

namespace plat {

// Where one drawing call lands: the surface, where the DC's device point
// (0, 0) lies on it, and the pixels the call may touch, in surface
// coordinates.
struct DrawTarget {
  Surface *surface = nullptr;
  POINT origin{0, 0};
  Region clip;
};

// --- Served by the window layer ---

// The target of a DC on hwnd: the window's whole rectangle (whole_window, as
// GetWindowDC) or its client area (as GetDC and BeginPaint). The clip is the
// window's visible part: inside every ancestor's client area, without the
// children when the window has WS_CLIPCHILDREN, without overlapping siblings
// above it when it has WS_CLIPSIBLINGS, and without whatever covers it on the
// screen. False for a handle that names no window.
bool user_window_target(HWND hwnd, bool whole_window, DrawTarget *out);

// The window tree's generation: it moves on whenever a window's place, size,
// shown state, style, parent or stacking changes, so a target found at one
// generation stays right while the generation stays.
uint64_t user_tree_generation();

// The targets of a display DC (CreateDCA("DISPLAY"), GetDC(NULL)): the
// desktop and every shown top-level window, each with its origin at the
// screen's (0, 0) and clipped to its visible part, so a drawing call lands
// on whatever the screen shows at each point.
void user_screen_targets(std::vector<DrawTarget> *out);

// --- Served by the graphics layer ---

// A new DC drawing on hwnd (see user_window_target), with default state.
HDC gdi_open_window_dc(HWND hwnd, bool whole_window);
// A new DC drawing on the whole screen (see user_screen_targets).
HDC gdi_open_screen_dc();
// Ends a DC made by gdi_open_window_dc or gdi_open_screen_dc. False when
// hdc is no such DC.
bool gdi_close_dc(HDC hdc);
// Resets a window DC's state (objects, colours, modes, origin, clip) to the
// defaults, as a DC handed out again by GetDC starts. Used for the class and
// own DCs that the window layer keeps.
bool gdi_reset_dc(HDC hdc);
// Limits a window DC to region, given in the DC's device coordinates, on top
// of the visible region (BeginPaint's update region); null removes the limit.
bool gdi_set_system_clip(HDC hdc, const Region *region);
// The standard cursor id (IDC_ARROW ...) a cursor handle was loaded from, or
// 0 for other cursors and bad handles; the X11 screen maps it to an X cursor.
uintptr_t gdi_standard_cursor_id(HCURSOR cursor);
// The pixels of a region object (CreateRectRgn ...), for InvalidateRgn,
// ValidateRgn and RedrawWindow. False for a handle that names no region.
bool gdi_region_get(HRGN rgn, Region *out);
// Replaces the pixels of a region object (ScrollWindowEx's update region).
// False for a handle that names no region.
bool gdi_region_set(HRGN rgn, const Region &region);

}  // namespace plat

#endif
