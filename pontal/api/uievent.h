/* The event loop's own state: the stack of event frames, the queue of events
 * handed back by handlers, the modality stack of window ids, the dispatch of
 * one native message, the nested modal loop and the loop's switches.
 *
 * Everything runs on the thread that runs the loop; nothing is locked. */
#ifndef PONTAL_API_UIEVENT_H
#define PONTAL_API_UIEVENT_H

#include <stddef.h>
#include <stdint.h>

#include "platform/windef.h"
#include "pontal/db/uistate.h"
#include "pontal/export.h"
#include "pontal/uievent.h"
#include "pontal/uiwin32.h"

struct tagMSG;

PONTAL_BEGIN_DECLS
/* ---- Event frames: at most 256, each allocated the first time its depth is
 * reached and kept for later use at that depth. ---- */

/* The current frame, null while no frame is pushed. */
EventRecord *UIP_CurrentEventFrame(void);
/* The depth index of the current frame (-1: none pushed). */
int32_t UIP_EventFrameIndex(void);
/* Makes the frame at depth current again; -1 when depth was never reached. */
int32_t UIP_SetEventFrameIndex(int32_t depth);
/* Frames in use (the depth index + 1). */
int32_t UIP_EventFrameDepth(void);

/* ---- The queue: first in, first out, bounded only by memory ---- */

/* Events waiting in the queue. */
uint32_t UIP_QueuedEventCount(void);

/* ---- Modality stack: at most 256 window ids, each level with its
 * help-context record. ---- */

/* Levels in use, and the current modal window id (0 when none). */
int32_t UIP_ModalityDepth(void);
int32_t UIP_CurrentModalWindow(void);

/* The allocator of frames and queued events (UI_HeapAlloc unless replaced),
 * so that tests can make it fail. Returns the one it replaces; null restores
 * UI_HeapAlloc. */
typedef void *(*UIP_EventAllocProc)(size_t size);
UIP_EventAllocProc UIP_SetEventAllocator(UIP_EventAllocProc alloc);
PONTAL_END_DECLS

#endif
