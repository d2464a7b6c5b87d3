/* Top-level windows and MDI frames of the native back end, as the event
 * loop's dispatcher reaches them. */
#ifndef PONTAL_WIN32_W32MDI_H
#define PONTAL_WIN32_W32MDI_H

#include <stdint.h>

#include "pontal/export.h"

struct tagMSG;

PONTAL_BEGIN_DECLS
/* Offers a fetched message to the MDI system accelerators of the registered
 * MDI client that owns the message's window: nonzero when taken, else 0. */
PONTAL_API int32_t UIP_win32_MDITranslateAccel(struct tagMSG *message);
/* The tablet driver's three-entry button map, null without driver. */
PONTAL_API const uint32_t *UIP_win32_GetTabletButtonMap(void);
PONTAL_END_DECLS

#endif
