/* Event frames and the event loop's modality stack of window ids. */
#ifndef PONTAL_API_UIEVENT_H
#define PONTAL_API_UIEVENT_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* Pushes an event frame: 0, or -1 when 256 frames are in use. */
PONTAL_API int32_t UIP_uiapi_push_global_event(void);
/* Pops the current frame: 0, or -1 at the base frame. */
PONTAL_API int32_t UIP_uiapi_pop_global_event(void);
/* Pushes a modal level for window id: 0, or -1 when 256 levels are in use. */
PONTAL_API int32_t UIP_uiapi_push_modality(int32_t window);
/* Pops the level of window id: 0, or -1 when it is not the current one or
 * only the base level is left. */
PONTAL_API int32_t UIP_uiapi_pop_modality(int32_t window);
/* Frames and modal levels in use (tests). */
int32_t UIP_EventFrameDepth(void);
int32_t UIP_ModalityDepth(void);
PONTAL_END_DECLS

#endif
