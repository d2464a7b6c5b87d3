/* The handler registry: registrations per object and callback kind on the
 * objects' records, alarms as native timers of the objects' windows, and the
 * firing of a handler into an event frame of its own. */
#ifndef PONTAL_API_UIHANDLER_H
#define PONTAL_API_UIHANDLER_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uientdb.h"
#include "pontal/uievent.h"

PONTAL_BEGIN_DECLS
/* Stores the event's own words into a frame before the call, or reads the
 * handler's answers from it after the call. */
typedef void (*UIP_EventWordsProc)(EventRecord *record, void *context);

/* Fires the object's handler of kind: pushes a frame, fills it for the object
 * (UIP_FillEventRecord), stores type, lets fields (when given) store the
 * event's words, calls the handler (UIP_CallEventHandler), lets answers (when
 * given) read the record, and pops the frame. 1 when the handler ran; 0 when
 * the object has no handler of kind, or no frame could be pushed (the handler
 * is then not called: it would write into its caller's record). */
int32_t UIP_FireEventHandler(int32_t env, uint16_t object, uint32_t kind, uint32_t type, UIP_EventWordsProc fields,
                             UIP_EventWordsProc answers, void *context);
/* The call itself, into a frame that the caller has filled: stores the object
 * id and client data, calls the handler, makes frame's depth current again
 * and queues a copy of the record when the handler set word 0. The handler
 * may unregister itself or delete its object meanwhile: nothing of the
 * registration is read after the call. */
void UIP_CallEventHandler(EventRecord *frame, uint32_t object, EventHandlerProc handler, uintptr_t clientData);
/* What a WM_TIMER on the object's window does: fires its alarm handler (event
 * type 14), then starts the timer again with the interval when the object
 * still has an alarm. 1 when the handler ran, else 0. */
int32_t UIP_CallAlarmHandler(int32_t env, uint16_t object);
PONTAL_END_DECLS

#endif
