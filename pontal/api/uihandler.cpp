// The handler registry: one CallbackStructure per (object, callback kind),
// chained from the object's record in registration order; alarms as native
// timers of the object's window, with the window handle as timer id; and the
// firing of a handler into an event frame of its own.
//
// Registrations live on the entity record: they outlive the object's native
// window and end only when they are unregistered or the entity is freed.
// Handlers may register and unregister anything while they run, their own
// registration and object included: the firing code reads handler and client
// data before the call and looks the object up again after it.
#include "pontal/api/uihandler.h"

#include "platform/winuser.h"
#include "pontal/api/uievent.h"
#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/uiheap.h"

namespace {

constexpr char kUnit[] = "uievent";

bool refused_kind(uint32_t kind) { return kind == 13 || kind == 15 || kind == 17 || kind == 18; }

WgtRecord *object_record(int32_t env, int32_t object) {
  if (object < 1 || object > 0xFFFF) return nullptr;
  return DbRecord(env, static_cast<Entno>(object));
}

HWND object_window(const WgtRecord *rec) { return static_cast<HWND>(rec->handle); }

UINT_PTR alarm_id(HWND window) { return reinterpret_cast<UINT_PTR>(window); }

void start_alarm(const WgtRecord *rec, uint32_t interval) {
  HWND window = object_window(rec);
  if (window != nullptr) SetTimer(window, alarm_id(window), interval, nullptr);
}

void stop_alarm(const WgtRecord *rec) {
  HWND window = object_window(rec);
  if (window != nullptr) KillTimer(window, alarm_id(window));
}

// The node of kind on rec, made (appended) when there is none; null when
// memory runs out.
CallbackStructure *node_for_kind(WgtRecord *rec, uint32_t kind) {
  CallbackStructure **link = &rec->handlers;
  for (; *link != nullptr; link = &(*link)->next)
    if ((*link)->kind == kind) return *link;
  auto *node = static_cast<CallbackStructure *>(UI_HeapAlloc(sizeof(CallbackStructure)));
  if (node == nullptr) return nullptr;
  node->kind = kind;
  *link = node;
  return node;
}

}  // namespace

int32_t UIP_RegisterEventHandler(int32_t env, int32_t object, uint32_t kind, EventHandlerProc handler,
                                 uintptr_t clientData) {
  if (refused_kind(kind)) {
    RecordError(env, 20, kUnit, __LINE__, kind);
    return -2;
  }
  WgtRecord *rec = object_record(env, object);
  CallbackStructure *node = rec != nullptr ? node_for_kind(rec, kind) : nullptr;
  if (node == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, object);
    return -1;
  }
  node->handler = handler;
  node->clientData = clientData;
  return 0;
}

int32_t UIP_UnregisterEventHandler(int32_t env, int32_t object, uint32_t kind, EventHandlerProc handler) {
  WgtRecord *rec = object_record(env, object);
  if (rec != nullptr) {
    for (CallbackStructure **link = &rec->handlers; *link != nullptr; link = &(*link)->next) {
      CallbackStructure *node = *link;
      if (node->kind != kind || node->handler != handler) continue;
      if (kind == UI_CB_ALARM) stop_alarm(rec);
      *link = node->next;
      UI_HeapFree(node);
      return 0;
    }
  }
  RecordError(env, 2, kUnit, __LINE__, object);
  return -1;
}

int32_t UIP_GetCallbackStructure(int32_t env, int32_t object, uint32_t kind, CallbackStructure **out) {
  const WgtRecord *rec = object_record(env, object);
  if (rec == nullptr) return -1;
  for (CallbackStructure *node = rec->handlers; node != nullptr; node = node->next) {
    if (node->kind != kind) continue;
    if (out != nullptr) *out = node;
    return 0;
  }
  return -1;
}

int32_t UIP_DeleteAllEventHandlers(int32_t env, int32_t object) {
  WgtRecord *rec = object_record(env, object);
  if (rec == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, object);
    return -1;
  }
  CallbackStructure *node = rec->handlers;
  rec->handlers = nullptr;
  while (node != nullptr) {
    CallbackStructure *next = node->next;
    if (node->kind == UI_CB_ALARM) stop_alarm(rec);
    UI_HeapFree(node);
    node = next;
  }
  return 0;
}

int32_t UIP_RegisterEvAlarm(int32_t env, int32_t object, EventHandlerProc handler, uint32_t interval,
                            uintptr_t clientData) {
  if (object < 1 || interval == 0) return -1;
  WgtRecord *rec = object_record(env, object);
  CallbackStructure *node = rec != nullptr ? node_for_kind(rec, UI_CB_ALARM) : nullptr;
  if (node == nullptr) return -1;
  node->handler = handler;
  node->clientData = clientData;
  node->alarmInterval = interval;
  start_alarm(rec, interval);
  return 0;
}

// ---------------------------------------------------------------------------
// Firing

void UIP_CallEventHandler(EventRecord *frame, uint32_t object, EventHandlerProc handler, uintptr_t clientData) {
  if (frame == nullptr) return;
  const int32_t depth = UIP_EventFrameIndex();
  frame->word[UI_EVW_OBJECT] = object;
  frame->word[UI_EVW_CLIENT_DATA] = clientData;
  if (handler != nullptr) handler(object, frame, clientData);
  // Nested loops and handlers push and pop above this frame; whatever they
  // left, this frame is the current one again.
  UIP_SetEventFrameIndex(depth);
  if (frame->word[UI_EVW_RETURN_MASK] != 0) UIP_queue_event(frame);
}

int32_t UIP_FireEventHandler(int32_t env, uint16_t object, uint32_t kind, uint32_t type, UIP_EventWordsProc fields,
                             UIP_EventWordsProc answers, void *context) {
  CallbackStructure *node = nullptr;
  if (UIP_GetCallbackStructure(env, object, kind, &node) != 0 || node->handler == nullptr) return 0;
  const EventHandlerProc handler = node->handler;
  const uintptr_t clientData = node->clientData;
  if (UIP_uiapi_push_global_event() != 0) return 0;
  const int32_t depth = UIP_EventFrameIndex();
  EventRecord *frame = UIP_CurrentEventFrame();
  UIP_FillEventRecord(env, object, frame);
  frame->word[UI_EVW_TYPE] = type;
  if (fields != nullptr) fields(frame, context);
  UIP_CallEventHandler(frame, object, handler, clientData);
  if (answers != nullptr) answers(frame, context);
  UIP_SetEventFrameIndex(depth);
  UIP_uiapi_pop_global_event();
  return 1;
}

int32_t UIP_CallAlarmHandler(int32_t env, uint16_t object) {
  const int32_t fired = UIP_FireEventHandler(env, object, UI_CB_ALARM, UI_EV_ALARM, nullptr, nullptr, nullptr);
  // The handler may have deleted its object or its alarm: look both up again.
  CallbackStructure *node = nullptr;
  if (UIP_GetCallbackStructure(env, object, UI_CB_ALARM, &node) == 0 && node->alarmInterval != 0)
    start_alarm(DbRecord(env, object), node->alarmInterval);
  return fired;
}

// ---------------------------------------------------------------------------
// Environment 1

int32_t UI_uiapi_RegisterEventHandler(int32_t object, uint32_t kind, EventHandlerProc handler, uintptr_t clientData) {
  return UIP_RegisterEventHandler(1, object, kind, handler, clientData);
}

int32_t UI_uiapi_UnregisterEventHandler(int32_t object, uint32_t kind, EventHandlerProc handler) {
  return UIP_UnregisterEventHandler(1, object, kind, handler);
}

int32_t UI_uiutl_GetCallbackStructure(int32_t object, uint32_t kind, CallbackStructure **out) {
  return UIP_GetCallbackStructure(1, object, kind, out);
}

int32_t UI_uiutl_DeleteAllEventHandlers(int32_t object) { return UIP_DeleteAllEventHandlers(1, object); }

int32_t UI_uiapi_RegisterEvAlarm(int32_t object, EventHandlerProc handler, uint32_t interval, uintptr_t clientData) {
  return UIP_RegisterEvAlarm(1, object, handler, interval, clientData);
}

int32_t UI_uiapi_RegisterSysAlarm(int32_t, EventHandlerProc, uint32_t, uintptr_t) { return 0; }
