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

struct tagMSG;

PONTAL_BEGIN_DECLS

/* ---- Event frames: at most 256, each allocated the first time its depth is
 * reached and kept for later use at that depth. ---- */

/* Pushes a zeroed frame, which becomes the current one: 0, or -1 when 256
 * frames are in use or no frame can be allocated. */
PONTAL_API int32_t UIP_uiapi_push_global_event(void);
/* Pops the current frame: 0, or -1 at the base frame (depth 0 is never
 * popped). */
PONTAL_API int32_t UIP_uiapi_pop_global_event(void);
/* The current frame, null while no frame is pushed. */
EventRecord *UIP_CurrentEventFrame(void);
/* The depth index of the current frame (-1: none pushed). */
int32_t UIP_EventFrameIndex(void);
/* Makes the frame at depth current again; -1 when depth was never reached. */
int32_t UIP_SetEventFrameIndex(int32_t depth);
/* Frames in use (the depth index + 1). */
int32_t UIP_EventFrameDepth(void);

/* ---- The queue: first in, first out, bounded only by memory ---- */

/* Appends a copy of record: 1, or 0 when no memory (the queue unchanged). */
PONTAL_API int32_t UIP_queue_event(const EventRecord *record);
/* Moves the oldest event into destination: 1, or 0 when the queue is empty. */
PONTAL_API int32_t UIP_dequeue_event(EventRecord *destination);
/* Events waiting in the queue. */
uint32_t UIP_QueuedEventCount(void);

/* ---- Records, dispatch, loops ---- */

/* Zeroes record, stores the calendar time and, for objects with a native
 * window of a kind that has a pointer position, the pointer's client and
 * screen positions. */
PONTAL_API void UIP_FillEventRecord(int32_t env, uint16_t object, EventRecord *record);
/* Filter, key redirection, MDI and toolkit accelerators, TranslateMessage,
 * DispatchMessageA; 0. A null message is ignored. */
PONTAL_API int32_t UIP_dispatch_message(struct tagMSG *message);
/* The loop that blocks while a modal window is shown: until WM_QUIT, or until
 * the object's native window is gone or hidden. */
PONTAL_API void UIP_win32_modal_event_loop(int32_t env, uint16_t object);
/* Every keyboard message goes to window while it is set (null: none). */
PONTAL_API void UIP_uiapi_SetKeyRedirectWindow(HWND window);
PONTAL_API int32_t UIP_uiapi_is_ignore_events_on(void);
PONTAL_API int32_t UIP_uiapi_is_mdi_tracking_on(void);

/* ---- Modality stack: at most 256 window ids, each level with its
 * help-context record. ---- */

/* 0, or -1 when 256 levels are in use. */
PONTAL_API int32_t UIP_uiapi_push_modality(int32_t window);
/* 0, or -1 when window is not the current modal window or only the base
 * level is left. */
PONTAL_API int32_t UIP_uiapi_pop_modality(int32_t window);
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
