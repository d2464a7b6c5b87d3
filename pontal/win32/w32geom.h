/* Geometry of toolkit windows: proportional relayout and the geometry kept
 * pending while a window is hidden. */
#ifndef PONTAL_WIN32_W32GEOM_H
#define PONTAL_WIN32_W32GEOM_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct WinInfo;

PONTAL_BEGIN_DECLS
/* Lays child out again for its parent's change from the old to the new
 * client size (sizes: old w, old h, new w, new h) and stores the new float
 * geometry through x, y, width, height; nothing when an argument is null or
 * an old size is 0. */
PONTAL_API void UIP_win32_RelayoutChild(HWND child, struct WinInfo *info, const int32_t *sizes, float *x, float *y,
                                        float *width, float *height);
/* Applies the relayout or placement a hidden window kept pending: 1 when its
 * size changed, else 0. */
PONTAL_API int32_t UIP_win32_ApplyPending(HWND window, struct WinInfo *info, uint32_t show, uint32_t status,
                                          uint32_t notify);
PONTAL_END_DECLS

#endif
