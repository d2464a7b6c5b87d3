// Input utilities around the event loop: idle handlers, the input-handler
// list kept for portability, user events, the peek of pending keyboard and
// mouse input into an EventRecord, the toolkit's key codes, the pointer
// position, mouse capture and the programmatic activation of buttons and
// menu items. The drag loop and the draw areas' cross-hair are uidrag.cpp.
//
// Idle procedures may register and unregister idle procedures (themselves
// included) while the list is being run: a node taken out during a run is
// unlinked at once but freed only when the outermost run is over, so the run
// never steps through freed memory, and it is not called again.
#include "pontal/api/uiinput.h"

#include <cstring>

#include "platform/winuser.h"
#include "pontal/api/uievent.h"
#include "pontal/db/database.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/errordb.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32input.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/xcompat.h"

// Kept out of the anonymous namespace: the portability hook takes its address.
struct InputHandlerRecord {
  uint32_t source;
  InputHandlerProc proc;
  uintptr_t clientData;
  InputHandlerRecord *next;
};

namespace {

// Errors of the event interface are reported under its name.
constexpr char kUnit[] = "uievent";

struct IdleHandlerRecord {
  EventHandlerProc proc;
  uintptr_t clientData;
  IdleHandlerRecord *next;
  bool removed;                  // unlinked while a run was going on
  IdleHandlerRecord *nextRemoved;
};

IdleHandlerRecord *g_idle = nullptr;
IdleHandlerRecord *g_idle_removed = nullptr;  // unlinked during a run, freed after it
int32_t g_idle_runs = 0;

InputHandlerRecord *g_input = nullptr;

void free_removed_idle_handlers() {
  while (g_idle_removed != nullptr) {
    IdleHandlerRecord *node = g_idle_removed;
    g_idle_removed = node->nextRemoved;
    UI_HeapFree(node);
  }
}

bool message_waiting() {
  MSG peek;
  return PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

// The native window of an object of environment 1, null when there is none.
HWND object_window(int32_t object) {
  if (object < 1 || object > 0xFFFF) return nullptr;
  const WgtRecord *rec = DbRecord(1, static_cast<Entno>(object));
  if (rec == nullptr || rec->handle == nullptr) return nullptr;
  HWND window = static_cast<HWND>(rec->handle);
  return IsWindow(window) ? window : nullptr;
}

// Named key codes by virtual key; 0 where a key has none (it then reports
// its own virtual key).
struct NamedKeys {
  uint8_t code[256] = {};
  constexpr NamedKeys() {
    const uint8_t rows[][2] = {
        {VK_LBUTTON, 1},  {VK_RBUTTON, 4}, {VK_CANCEL, 35},  {VK_MBUTTON, 2},  {VK_BACK, 4},    {VK_TAB, 7},
        {VK_CLEAR, 6},    {VK_RETURN, 8},  {VK_SHIFT, 63},   {VK_CONTROL, 65}, {VK_MENU, 71},   {VK_PAUSE, 200},
        {VK_CAPITAL, 67}, {VK_ESCAPE, 3},  {VK_PRIOR, 26},   {VK_NEXT, 25},    {VK_END, 28},    {VK_HOME, 20},
        {VK_LEFT, 23},    {VK_UP, 21},     {VK_RIGHT, 24},   {VK_DOWN, 22},    {VK_SELECT, 42}, {VK_PRINT, 33},
        {VK_EXECUTE, 34}, {VK_INSERT, 11}, {VK_DELETE, 5},   {VK_HELP, 36},    {VK_NUMLOCK, 201},
        {VK_SCROLL, 202}};
    for (const auto &row : rows) code[row[0]] = row[1];
    for (int i = 0; i < 12; ++i) {
      code[VK_F1 + i] = static_cast<uint8_t>(51 + i);
      code[VK_F13 + i] = static_cast<uint8_t>(153 + i);
    }
  }
};

constexpr NamedKeys kNamedKeys;

// How a peeked message becomes an event: its type and the button or key.
struct PeekedEvent {
  uint32_t type;
  uint32_t button;  // mouse: 1 left, 2 middle, 3 right, 0 motion
  bool key;
};

bool convert_peeked(const MSG &m, uint32_t mode, PeekedEvent *event) {
  if (mode & 2) {
    switch (m.message) {
      case WM_LBUTTONDOWN: *event = {UI_EV_BUTTON_DOWN, 1, false}; return true;
      case WM_MBUTTONDOWN: *event = {UI_EV_BUTTON_DOWN, 2, false}; return true;
      case WM_RBUTTONDOWN: *event = {UI_EV_BUTTON_DOWN, 3, false}; return true;
      case WM_LBUTTONUP: *event = {UI_EV_BUTTON_UP, 1, false}; return true;
      case WM_MBUTTONUP: *event = {UI_EV_BUTTON_UP, 2, false}; return true;
      case WM_RBUTTONUP: *event = {UI_EV_BUTTON_UP, 3, false}; return true;
      case WM_MOUSEMOVE: *event = {UI_EV_MOTION, 0, false}; return true;
      default: break;
    }
  }
  if (mode & 1) {
    switch (m.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: *event = {UI_EV_KEY_DOWN, 0, true}; return true;
      case WM_KEYUP:
      case WM_SYSKEYUP: *event = {UI_EV_KEY_UP, 0, true}; return true;
      default: break;
    }
  }
  return false;
}

struct MessageRange {
  uint32_t mode;
  UINT first;
  UINT last;
};

constexpr MessageRange kPeekRanges[] = {{1, WM_KEYDOWN, WM_KEYLAST}, {2, WM_MOUSEMOVE, WM_MBUTTONDBLCLK}};

uintptr_t signed_word(LONG value) { return static_cast<uintptr_t>(static_cast<intptr_t>(value)); }

}  // namespace

// ---------------------------------------------------------------------------
// Idle handlers

int32_t UI_uiapi_RegisterIdleHandler(EventHandlerProc proc, uintptr_t clientData) {
  if (proc == nullptr) return -1;
  IdleHandlerRecord **link = &g_idle;
  for (; *link != nullptr; link = &(*link)->next) {
    if ((*link)->proc == proc) {
      (*link)->clientData = clientData;
      return 0;
    }
  }
  auto *node = static_cast<IdleHandlerRecord *>(UI_HeapAlloc(sizeof(IdleHandlerRecord)));
  if (node == nullptr) return -1;
  *node = IdleHandlerRecord{proc, clientData, nullptr, false, nullptr};
  *link = node;
  return 0;
}

int32_t UI_uiapi_UnregisterIdleHandler(EventHandlerProc proc) {
  for (IdleHandlerRecord **link = &g_idle; *link != nullptr; link = &(*link)->next) {
    IdleHandlerRecord *node = *link;
    if (node->proc != proc) continue;
    *link = node->next;
    if (g_idle_runs > 0) {
      // A run may stand on this node or reach it through a node unlinked
      // before it: its next link stays valid until the run is over.
      node->removed = true;
      node->nextRemoved = g_idle_removed;
      g_idle_removed = node;
    } else {
      UI_HeapFree(node);
    }
    return 0;
  }
  return -1;
}

void UIP_run_idle_handlers(void) {
  if (g_idle == nullptr) return;
  static EventRecord scratch;  // handed over while no frame is pushed
  ++g_idle_runs;
  while (g_idle != nullptr && !message_waiting()) {
    for (IdleHandlerRecord *node = g_idle; node != nullptr; node = node->next) {
      if (node->removed) continue;
      EventRecord *frame = UIP_CurrentEventFrame();
      node->proc(0, frame != nullptr ? frame : &scratch, node->clientData);
    }
  }
  if (--g_idle_runs == 0) free_removed_idle_handlers();
}

// ---------------------------------------------------------------------------
// Input handlers

int32_t UI_uiapi_RegisterX11InputHandler(uint32_t source, InputHandlerProc proc, uintptr_t clientData) {
  if (proc == nullptr) return -1;
  InputHandlerRecord **link = &g_input;
  for (; *link != nullptr; link = &(*link)->next) {
    if ((*link)->source == source && (*link)->proc == proc) {
      (*link)->clientData = clientData;
      return 0;
    }
  }
  auto *node = static_cast<InputHandlerRecord *>(UI_HeapAlloc(sizeof(InputHandlerRecord)));
  if (node == nullptr) return -1;
  *node = InputHandlerRecord{source, proc, clientData, nullptr};
  *link = node;
  UIP_xcompat_SelectEvents(source, node, 1);
  return 0;
}

int32_t UI_uiapi_UnregisterX11InputHandler(uint32_t source, InputHandlerProc proc) {
  for (InputHandlerRecord **link = &g_input; *link != nullptr; link = &(*link)->next) {
    InputHandlerRecord *node = *link;
    if (node->source != source || node->proc != proc) continue;
    *link = node->next;
    UIP_xcompat_SelectEvents(source, node, 0);
    UI_HeapFree(node);
    return 0;
  }
  return -1;
}

void UIP_CallInputHandler(InputHandlerRecord *record) {
  if (record != nullptr && record->proc != nullptr) record->proc(record->source, record->clientData);
}

// ---------------------------------------------------------------------------
// User events

int32_t UI_uiapi_SendUserEvent(int32_t object, uintptr_t first, intptr_t second) {
  HWND window = object_window(object);
  if (window == nullptr) return -1;
  SendMessageA(window, UIP_WM_USER_EVENT, first, second);
  UIP_xcompat_UserEventSent(window);
  return 0;
}

int32_t UI_uiapi_PostUserEvent(int32_t object, uintptr_t first, intptr_t second) {
  HWND window = object_window(object);
  if (window == nullptr || !PostMessageA(window, UIP_WM_USER_EVENT, first, second)) return -1;
  UIP_xcompat_UserEventSent(window);
  return 0;
}

// ---------------------------------------------------------------------------
// Peek

int32_t UI_uiapi_EventPeek(uint32_t mode, uint32_t remove, EventRecord *record) {
  // The message is looked at first and taken only once it is known to make
  // an event, so a message that makes none stays queued for its window.
  MSG m{};
  const MessageRange *found = nullptr;
  for (const MessageRange &range : kPeekRanges) {
    if ((mode & range.mode) != 0 && PeekMessageA(&m, nullptr, range.first, range.last, PM_NOREMOVE)) {
      found = &range;
      break;
    }
  }
  PeekedEvent event{};
  if (found == nullptr || record == nullptr || !convert_peeked(m, mode, &event)) {
    // The mode is reported as the signed number the error format prints.
    RecordError(1, 2, kUnit, __LINE__, static_cast<int32_t>(mode));
    return -1;
  }
  if (remove != 0) PeekMessageA(&m, nullptr, found->first, found->last, PM_REMOVE);
  std::memset(record, 0, sizeof(EventRecord));
  record->word[UI_EVW_TYPE] = event.type;
  record->word[UI_EVW_TIME] = m.time;
  record->word[UI_EVW_X] = signed_word(m.pt.x);
  record->word[UI_EVW_Y] = signed_word(m.pt.y);
  record->word[UI_EVW_STATE] = UIP_win32_GetModifierState();
  if (event.key) {
    uint8_t character = 0;
    record->word[UI_EVW_KEY_CODE] =
        UIP_win32_ReturnCurKey(static_cast<int32_t>(m.wParam), static_cast<uint32_t>(m.lParam), &character);
    record->word[UI_EVW_PEEK_CHAR] = character;
  } else {
    record->word[UI_EVW_KEY_CODE] = event.button;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Key codes

int32_t UIP_win32_IsNamedKey(uint32_t code) {
  return ((code >= 3 && code <= 8) || code == 11 || (code >= 20 && code <= 26) || code == 28 ||
          (code >= 33 && code <= 36) || code == 42 || (code >= 51 && code <= 63) || code == 65 || code == 67 ||
          code == 71 || (code >= 153 && code <= 164) || (code >= 200 && code <= 202))
             ? 1
             : 0;
}

int32_t UIP_win32_NumpadToDigit(int32_t vkey) {
  return vkey >= VK_NUMPAD0 && vkey <= VK_NUMPAD9 ? '0' + (vkey - VK_NUMPAD0) : vkey;
}

uint32_t UIP_win32_ReturnCurKey(int32_t vkey, uint32_t lParam, uint8_t *character) {
  uint8_t delivered = 0;
  uint32_t code = 0;
  if (vkey >= 0 && vkey <= 255) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    const bool ctrl = (state[VK_CONTROL] & 0x80) != 0;
    const bool alt = (state[VK_MENU] & 0x80) != 0;
    const auto as_char = [](int32_t c) { return static_cast<uint8_t>(c); };
    WORD chars = 0;
    const int n = ToAscii(static_cast<UINT>(vkey), (lParam >> 16) & 0xFF, state, &chars, 0);
    const uint8_t named = kNamedKeys.code[vkey];
    if (n == 1 && (chars & 0xFF) >= 32) {
      delivered = as_char(chars & 0xFF);
      code = 1;
    } else if (n == 1 && ctrl) {
      delivered = as_char(UIP_win32_NumpadToDigit(vkey));
      code = 2;
    } else if (!UIP_win32_IsNamedKey(named) && (alt || ctrl)) {
      delivered = as_char(UIP_win32_NumpadToDigit(vkey));
      code = alt ? 1 : 2;
    } else {
      if (n == 1) delivered = as_char(chars & 0xFF);
      code = named != 0 ? named : static_cast<uint32_t>(vkey);
    }
  }
  if (character != nullptr) *character = delivered;
  return code;
}

// ---------------------------------------------------------------------------
// Pointer, capture, activation

int32_t UI_uiapi_GetCursorPosition(int32_t object, int32_t *x, int32_t *y) {
  const EntDB *db = DbEnv(1);
  if (object != -1 && (db == nullptr || object < 1 || object > db->highest)) {
    RecordError(1, 2, kUnit, __LINE__, object);
    return -1;
  }
  POINT p{0, 0};
  GetCursorPos(&p);
  if (object != -1) {
    const WgtRecord *rec = DbRecord(1, static_cast<Entno>(object));
    if (rec != nullptr && rec->handle != nullptr) ScreenToClient(static_cast<HWND>(rec->handle), &p);
  }
  if (x != nullptr) *x = p.x;
  if (y != nullptr) *y = p.y;
  return 0;
}

intptr_t UIP_SetCapture(int32_t env, int32_t object) {
  const EntDB *db = DbEnv(env);
  if (db == nullptr || object < 1 || object > db->highest) {
    RecordError(env, 2, kUnit, __LINE__, object);
    return -1;
  }
  const WgtRecord *rec = DbRecord(env, static_cast<Entno>(object));
  if (rec == nullptr || rec->handle == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, object);
    return -1;
  }
  return reinterpret_cast<intptr_t>(SetCapture(static_cast<HWND>(rec->handle)));
}

intptr_t UI_uiapi_SetCapture(int32_t object) { return UIP_SetCapture(1, object); }

int32_t UI_uiapi_ReleaseCapture(void) {
  ReleaseCapture();
  return 0;
}

HWND UIP_GetCapture(void) { return GetCapture(); }

int32_t UI_uiapi_SendObjectActivate(int32_t object) {
  if (object == 0) {
    RecordError(1, 2, kUnit, __LINE__, 0);
    return -1;
  }
  if (object < 1 || object > 0xFFFF) return 0;
  const auto slot = static_cast<Entno>(object);
  const WgtRecord *rec = DbRecord(1, slot);
  if (rec == nullptr) return 0;
  switch (DbKind(1, slot)) {
    case KIND_TEXTBUTTON: {
      HWND window = static_cast<HWND>(rec->handle);
      if (window != nullptr && IsWindowEnabled(window)) PostMessageA(window, UIP_WM_BUTTON_COMMAND, 0, 0);
      break;
    }
    case KIND_MENUITEM: {
      const auto *item = reinterpret_cast<const MenuItemRec *>(rec);
      const WgtRecord *owner = DbRecord(1, rec->window);
      if ((item->checkState & 1) != 0 && owner != nullptr && owner->handle != nullptr)
        PostMessageA(static_cast<HWND>(owner->handle), WM_COMMAND, slot, 0);
      break;
    }
    default:
      break;
  }
  return 0;
}
