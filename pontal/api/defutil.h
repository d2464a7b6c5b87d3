// Shared steps of the notify procedures (defprocs.cpp, defwin.cpp,
// defpage.cpp, defctl.cpp): finding a window's object, the phase rule, and
// firing a handler into an event frame of its own with the event's words
// stored before the call and its answers read after it.
//
// A handler may destroy the window, the entity or its registrations: the
// firing steps read the handler and client data before the call and nothing
// of the registration after it, and callers look up again whatever they use
// after a fire.
#ifndef PONTAL_API_DEFUTIL_H
#define PONTAL_API_DEFUTIL_H

#include <cstdint>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/api/uievent.h"
#include "pontal/api/uihandler.h"
#include "pontal/db/database.h"
#include "pontal/uievent.h"

// The entity a toolkit window stands for.
struct NfyObject {
  int32_t env = 0;
  Entno slot = 0;
};

// The object in window's client data; false for a window the toolkit did
// not make (or that is gone).
bool NfyObjectOf(HWND window, NfyObject *object);

// Slot in 1 .. the environment's highest slot.
bool NfyInRange(int32_t env, Entno slot);

// Phase 1 for every message but WM_PAINT, phase 2 for WM_PAINT.
inline bool NfyIsPostPhase(uint32_t phase, uint32_t message) {
  return message == WM_PAINT ? phase == 2 : phase == 1;
}

// The object's registration of kind, null when there is none (or it has no
// handler).
CallbackStructure *NfyHandler(int32_t env, Entno object, uint32_t kind);

// A word holding a signed 32-bit value.
inline uintptr_t NfySigned(int64_t value) { return static_cast<uintptr_t>(static_cast<intptr_t>(value)); }

// The common run of every procedure of the family: phase 0 the pre handler;
// the post phase the post handler (unless events are ignored), then own (may
// be null); any other phase nothing. 1 when a handler ran.
using NfyOwnWork = uint32_t (*)(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t *handled);
uint32_t NfyCommonShape(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                        uint32_t *handled, NfyOwnWork own);

// Calls handler with object and clientData in a frame of its own, filled for
// fillFor (UIP_FillEventRecord) with event type; fields(frame) stores the
// event's words before the call, answers(frame) reads the record after it.
// 1 when the handler ran; 0 for a null handler or when no frame can be
// pushed.
template <class Fields, class Answers>
int32_t NfyCall(int32_t env, Entno fillFor, uint32_t object, EventHandlerProc handler, uintptr_t clientData,
                uint32_t type, Fields &&fields, Answers &&answers) {
  if (handler == nullptr || UIP_uiapi_push_global_event() != 0) return 0;
  const int32_t depth = UIP_EventFrameIndex();
  EventRecord *frame = UIP_CurrentEventFrame();
  UIP_FillEventRecord(env, fillFor, frame);
  frame->word[UI_EVW_TYPE] = type;
  fields(frame);
  UIP_CallEventHandler(frame, object, handler, clientData);
  answers(frame);
  UIP_SetEventFrameIndex(depth);
  UIP_uiapi_pop_global_event();
  return 1;
}

inline void NfyNoWords(EventRecord *) {}

// Fires object's handler of kind with event type: NfyCall with the
// registration's handler and client data. 0 when the object has none.
template <class Fields, class Answers>
int32_t NfyFire(int32_t env, Entno object, uint32_t kind, uint32_t type, Fields &&fields, Answers &&answers) {
  const CallbackStructure *node = NfyHandler(env, object, kind);
  if (node == nullptr) return 0;
  const EventHandlerProc handler = node->handler;
  const uintptr_t clientData = node->clientData;
  return NfyCall(env, object, object, handler, clientData, type, fields, answers);
}

template <class Fields>
int32_t NfyFire(int32_t env, Entno object, uint32_t kind, uint32_t type, Fields &&fields) {
  return NfyFire(env, object, kind, type, fields, NfyNoWords);
}

inline int32_t NfyFire(int32_t env, Entno object, uint32_t kind, uint32_t type) {
  return NfyFire(env, object, kind, type, NfyNoWords, NfyNoWords);
}

#endif
