// The event loop: UI_uiapi_EventHandler and the other loops, the dispatch of
// one native message, the stack of event frames, the queue of events that
// handlers hand back, the modality stack of window ids and the loop's
// switches (filter procedure, key redirection, ignore-events and MDI tracking
// flags).
//
// There is one loop per nesting level and no thread: handlers that open modal
// windows or run loops of their own re-enter this unit, and the frame stack
// alone keeps their records apart. The queue is shared by every level and
// taken only by UI_uiapi_EventHandler, always into the loop's own frame.
//
// Firing handlers into frames is the registry's business (uihandler.cpp);
// idle handlers live with the other input utilities (uiinput.cpp).
#include "pontal/api/uievent.h"

#include <cstring>
#include <ctime>

#include "platform/winuser.h"
#include "pontal/api/uihelp.h"
#include "pontal/api/uiinput.h"
#include "pontal/db/database.h"
#include "pontal/db/dbnative.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32accel.h"
#include "pontal/win32/w32mdi.h"
#include "pontal/win32/xcompat.h"

static_assert(sizeof(EventRecord) == UI_EVENT_RECORD_WORDS * sizeof(uintptr_t));

namespace {

constexpr int32_t kMaxFrames = 256;
constexpr int32_t kMaxModalLevels = 256;

UIP_EventAllocProc g_alloc = UI_HeapAlloc;

// Frames by depth; g_depth is the current one (-1: none pushed).
EventRecord *g_frames[kMaxFrames];
int32_t g_depth = -1;

struct QueuedEvent {
  QueuedEvent *next;
  EventRecord record;
};

QueuedEvent *g_head = nullptr;
QueuedEvent *g_tail = nullptr;
uint32_t g_count = 0;

int32_t g_modal[kMaxModalLevels];
int32_t g_modal_depth = -1;
int32_t g_current_modal = 0;

EventFilterProc g_filter = nullptr;
HWND g_key_redirect = nullptr;
int32_t g_ignore_events = 0;
int32_t g_mdi_tracking = 0;

// Loops running on this thread, outermost first. A loop that ends on WM_QUIT
// while another runs around it hands the quit on, so that it ends every loop
// and not only the innermost one.
int32_t g_loops = 0;

struct LoopScope {
  LoopScope() { ++g_loops; }
  ~LoopScope() { --g_loops; }
  LoopScope(const LoopScope &) = delete;
  LoopScope &operator=(const LoopScope &) = delete;
};

void pass_quit_on(const MSG &quit) {
  if (g_loops > 1) PostQuitMessage(static_cast<int>(quit.wParam));
}

// Blocks for the next message and dispatches it; false when it was WM_QUIT.
// An error of the call (-1) is no message: nothing is dispatched.
bool dispatch_next() {
  MSG message;
  const BOOL got = GetMessageA(&message, nullptr, 0, 0);
  if (got == 0) {
    pass_quit_on(message);
    return false;
  }
  if (got > 0) UIP_dispatch_message(&message);
  return true;
}

bool message_waiting() {
  MSG peek;
  return PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

bool is_key_message(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_IME_CHAR: return true;
    default: return false;
  }
}

// Kinds whose events carry the pointer position: windows, containers and the
// controls that are native windows of their own.
bool has_pointer_position(EntType kind) {
  return (kind >= KIND_WINDOW && kind <= KIND_QVMENUAREA) || kind == KIND_PROPERTYSHEET ||
         kind == KIND_PROPERTYPAGE || (kind >= KIND_TEXTBUTTON && kind <= KIND_SCROLLBAR) ||
         (kind >= KIND_CHOICEBOX && kind <= KIND_DRAWAREA) || (kind >= KIND_PUMENU && kind <= KIND_TOOLBAR);
}

}  // namespace

// ---------------------------------------------------------------------------
// Frames

int32_t UIP_uiapi_push_global_event(void) {
  if (g_depth + 1 >= kMaxFrames) return -1;
  const int32_t depth = g_depth + 1;
  if (g_frames[depth] == nullptr) {
    g_frames[depth] = static_cast<EventRecord *>(g_alloc(sizeof(EventRecord)));
    if (g_frames[depth] == nullptr) return -1;
  }
  std::memset(g_frames[depth], 0, sizeof(EventRecord));
  g_depth = depth;
  return 0;
}

int32_t UIP_uiapi_pop_global_event(void) {
  if (g_depth < 1 || g_frames[g_depth] == nullptr) return -1;
  --g_depth;
  return 0;
}

EventRecord *UIP_CurrentEventFrame(void) { return g_depth >= 0 ? g_frames[g_depth] : nullptr; }

int32_t UIP_EventFrameIndex(void) { return g_depth; }

int32_t UIP_SetEventFrameIndex(int32_t depth) {
  if (depth < -1 || depth >= kMaxFrames || (depth >= 0 && g_frames[depth] == nullptr)) return -1;
  g_depth = depth;
  return 0;
}

int32_t UIP_EventFrameDepth(void) { return g_depth + 1; }

UIP_EventAllocProc UIP_SetEventAllocator(UIP_EventAllocProc alloc) {
  UIP_EventAllocProc previous = g_alloc;
  g_alloc = alloc != nullptr ? alloc : UI_HeapAlloc;
  return previous;
}

// ---------------------------------------------------------------------------
// Queue

int32_t UIP_queue_event(const EventRecord *record) {
  if (record == nullptr) return 0;
  auto *node = static_cast<QueuedEvent *>(g_alloc(sizeof(QueuedEvent)));
  if (node == nullptr) return 0;
  node->next = nullptr;
  node->record = *record;
  if (g_tail != nullptr)
    g_tail->next = node;
  else
    g_head = node;
  g_tail = node;
  ++g_count;
  return 1;
}

int32_t UIP_dequeue_event(EventRecord *destination) {
  if (g_count == 0 || g_head == nullptr) return 0;
  QueuedEvent *node = g_head;
  if (destination != nullptr) *destination = node->record;
  g_head = node->next;
  if (g_head == nullptr) g_tail = nullptr;
  --g_count;
  UI_HeapFree(node);
  return 1;
}

uint32_t UIP_QueuedEventCount(void) { return g_count; }

// ---------------------------------------------------------------------------
// Records

void UIP_FillEventRecord(int32_t env, uint16_t object, EventRecord *record) {
  if (record == nullptr) return;
  std::memset(record, 0, sizeof(EventRecord));
  record->word[UI_EVW_TIME] = static_cast<uintptr_t>(std::time(nullptr));
  const WgtRecord *rec = DbRecord(env, object);
  if (rec == nullptr || rec->handle == nullptr || !has_pointer_position(DbKind(env, object))) return;
  const auto cursorPos = DB_NATIVE(env, GetCursorPos);
  const auto toClient = DB_NATIVE(env, ScreenToClient);
  POINT screen{0, 0};
  if (cursorPos == nullptr || toClient == nullptr || !cursorPos(&screen)) return;
  POINT client = screen;
  toClient(static_cast<HWND>(rec->handle), &client);
  record->word[UI_EVW_ROOT_X] = static_cast<uintptr_t>(static_cast<intptr_t>(screen.x));
  record->word[UI_EVW_ROOT_Y] = static_cast<uintptr_t>(static_cast<intptr_t>(screen.y));
  record->word[UI_EVW_X] = static_cast<uintptr_t>(static_cast<intptr_t>(client.x));
  record->word[UI_EVW_Y] = static_cast<uintptr_t>(static_cast<intptr_t>(client.y));
}

// ---------------------------------------------------------------------------
// Dispatch and loops

int32_t UIP_dispatch_message(struct tagMSG *message) {
  if (message == nullptr) return 0;
  if (g_filter != nullptr && g_filter(message) != 0) return 0;
  if (g_key_redirect != nullptr && is_key_message(message->message)) message->hwnd = g_key_redirect;
  if (UIP_win32_MDITranslateAccel(message) != 0) return 0;
  if (UIP_win32_AccelTranslateMessage(message) != 0) return 0;
  TranslateMessage(message);
  DispatchMessageA(message);
  return 0;
}

int32_t UI_uiapi_EventHandler(int32_t mask, EventRecord *out) {
  if (UIP_uiapi_push_global_event() != 0) return -1;
  LoopScope loop;
  const int32_t depth = g_depth;
  EventRecord *frame = g_frames[depth];
  bool without_event = false;
  for (;;) {
    UIP_xcompat_Flush();
    bool taken = UIP_dequeue_event(frame) != 0;
    if (!taken) {
      if (mask < 0 && !message_waiting()) {
        without_event = true;
        break;
      }
      UIP_run_idle_handlers();
      if (!dispatch_next()) break;
      taken = UIP_dequeue_event(frame) != 0;
    }
    if (UIP_GetExitFlag() != 0) break;
    // A taken event that does not match is overwritten by the next one.
    if (taken && (frame->word[UI_EVW_RETURN_MASK] & static_cast<uint32_t>(mask)) != 0) break;
  }
  if (out != nullptr) {
    if (without_event)
      out->word[UI_EVW_RETURN_MASK] = UI_EVENT_NONE;
    else
      *out = *frame;
  }
  // Pop exactly the frame this call pushed, whatever a handler left behind.
  g_depth = depth;
  return UIP_uiapi_pop_global_event();
}

int32_t UI_uiapi_EventUpdate(void) {
  UIP_run_idle_handlers();
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Updating never ends a loop: the quit stays for the loop that waits.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    UIP_dispatch_message(&message);
  }
  return 0;
}

int32_t Event_Main_Loop(void) {
  LoopScope loop;
  UIP_run_idle_handlers();
  while (dispatch_next()) {
  }
  return 0;
}

void UIP_win32_modal_event_loop(int32_t env, uint16_t object) {
  LoopScope loop;
  UIP_run_idle_handlers();
  UIP_xcompat_Flush();
  while (dispatch_next()) {
    UIP_xcompat_Flush();
    const WgtRecord *rec = DbRecord(env, object);
    if (rec == nullptr || rec->handle == nullptr || !IsWindowVisible(static_cast<HWND>(rec->handle))) return;
  }
}

// ---------------------------------------------------------------------------
// Switches

EventFilterProc UI_uiapi_SetEventFilterProc(EventFilterProc filter) {
  EventFilterProc previous = g_filter;
  g_filter = filter;
  return previous;
}

void UIP_uiapi_SetKeyRedirectWindow(HWND window) { g_key_redirect = window; }

int32_t UI_uiapi_SetIgnoreEventsFlag(int32_t on) {
  g_ignore_events = on != 0 ? 1 : 0;
  return 0;
}

int32_t UIP_uiapi_is_ignore_events_on(void) { return g_ignore_events; }

int32_t UI_uiapi_SetMDITrackingFlag(int32_t on) {
  g_mdi_tracking = on != 0 ? 1 : 0;
  return 0;
}

int32_t UIP_uiapi_is_mdi_tracking_on(void) { return g_mdi_tracking; }

// ---------------------------------------------------------------------------
// Modality

int32_t UIP_uiapi_push_modality(int32_t window) {
  if (g_modal_depth + 1 >= kMaxModalLevels) return -1;
  // The help-context level goes with the modal level; without it the two
  // stacks would no longer pop together.
  if (UIP_uiapi_PushHelpContext() != 0) return -1;
  g_modal[++g_modal_depth] = window;
  g_current_modal = window;
  return 0;
}

int32_t UIP_uiapi_pop_modality(int32_t window) {
  if (g_modal_depth < 1 || window != g_current_modal) return -1;
  --g_modal_depth;
  g_current_modal = g_modal[g_modal_depth];
  UIP_uiapi_PopHelpContext();
  return 0;
}

int32_t UIP_ModalityDepth(void) { return g_modal_depth + 1; }

int32_t UIP_CurrentModalWindow(void) { return g_current_modal; }
