// The default notify procedures' common part: the pre handler (phase 0) and
// the post handler (phase 1, phase 2 for WM_PAINT) that every procedure of
// the family shares, with what they call: the help-key gate, the window
// propagation that gives a window the button and key events of everything
// inside it first, the key fill, the pointer fields, the expose and the drop
// events; and the eight procedures that are exactly the common shape. The
// procedures with work of their own live in defwin.cpp (windows, menus, draw
// areas, floating toolbars), defpage.cpp (property pages) and defctl.cpp
// (the other controls and the relays).
//
// Nothing here records errors: a window without toolkit client data, an
// object out of range or without handler means nothing is fired.
#include "pontal/api/defprocs.h"

#include <cstring>

#include "platform/shellapi.h"
#include "platform/winbase.h"
#include "platform/winuser.h"
#include "pontal/api/defutil.h"
#include "pontal/api/uihelp.h"
#include "pontal/api/uiinput.h"
#include "pontal/api/uiqhelp.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/uilang.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/uiheap.h"
#include "pontal/uihelp.h"
#include "pontal/uiwin32.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32input.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32split.h"
#include "pontal/win32/w32tbar.h"
#include "pontal/win32/w32tedit.h"

namespace {

// The toolkit's own drop block starts with this 16-bit marker; a block of
// the system shell has the offset of its names (20) there.
constexpr uint16_t kDropMarker = 0x2000;
constexpr size_t kDropHeader = 24;

// The byte the drag loop reads after each drag query.
int32_t g_dropAccepted = 0;

// Callback kind of each message the post handler turns into an event; 0 for
// the others. WM_MOUSEMOVE gives 6 instead with a button held.
struct PostRow {
  uint32_t message;
  uint32_t kind;
};

constexpr PostRow kPostKinds[] = {
    {WM_SETFOCUS, UI_CB_FOCUS_IN},       {WM_KILLFOCUS, UI_CB_FOCUS_OUT},        {WM_PAINT, UI_CB_EXPOSE},
    {WM_KEYDOWN, UI_CB_KEY_DOWN},        {WM_SYSKEYDOWN, UI_CB_KEY_DOWN},        {WM_IME_CHAR, UI_CB_KEY_DOWN},
    {WM_KEYUP, UI_CB_KEY_UP},            {WM_SYSKEYUP, UI_CB_KEY_UP},            {WM_TIMER, UI_CB_ALARM},
    {WM_LBUTTONDOWN, UI_CB_BUTTON_DOWN}, {WM_RBUTTONDOWN, UI_CB_BUTTON_DOWN},    {WM_MBUTTONDOWN, UI_CB_BUTTON_DOWN},
    {UIP_WM_POINT_DOWN, UI_CB_BUTTON_DOWN}, {WM_LBUTTONUP, UI_CB_BUTTON_UP},     {WM_RBUTTONUP, UI_CB_BUTTON_UP},
    {WM_MBUTTONUP, UI_CB_BUTTON_UP},     {UIP_WM_POINT_UP, UI_CB_BUTTON_UP},     {WM_LBUTTONDBLCLK, UI_CB_DOUBLE_CLICK},
    {WM_RBUTTONDBLCLK, UI_CB_DOUBLE_CLICK}, {WM_MBUTTONDBLCLK, UI_CB_DOUBLE_CLICK}, {WM_DROPFILES, UI_CB_DROP},
    {UIP_WM_RELAYOUT, UI_CB_RESIZE},     {UIP_WM_DRAG, UI_CB_DROP},              {UIP_WM_USER_EVENT, UI_CB_USER_EVENT},
    {UIP_WM_TEXT_KEY, UI_CB_TEXT_KEY},   {WM_MOUSEMOVE, UI_CB_MOTION}};

uint32_t PostKind(uint32_t message) {
  for (const PostRow &row : kPostKinds)
    if (row.message == message) return row.kind;
  return 0;
}

// Event type of a pointer callback (button down, up, double click).
uint32_t PointerType(uint32_t kind) {
  switch (kind) {
    case UI_CB_BUTTON_UP: return UI_EV_BUTTON_UP;
    case UI_CB_BUTTON_DOWN: return UI_EV_BUTTON_DOWN;
    default: return UI_EV_DOUBLE_CLICK;
  }
}

uint32_t KeyType(uint32_t kind) {
  switch (kind) {
    case UI_CB_KEY_DOWN: return UI_EV_KEY_DOWN;
    case UI_CB_TEXT_KEY: return UI_EV_TEXT_KEY;
    default: return UI_EV_KEY_UP;
  }
}

bool IsMdiChild(int32_t env, Entno slot) {
  const auto *win = DbRecOfKind<WindowRec>(env, slot, KIND_WINDOW);
  return win != nullptr && win->options == 2;
}

HWND NativeOf(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

// What every event of a mouse message carries besides the fill: the
// modifier state, the physical button and the button after the map.
struct PointerWords {
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;

  void Store(EventRecord *r) const {
    r->word[UI_EVW_STATE] = UIP_win32_GetModifierState();
    r->word[UI_EVW_KEY_CODE] = UIP_win32_MessageToButtonIndex(message, wParam);
    r->word[UI_EVW_BUTTON] = UIP_win32_MessageToButton(message, wParam);
  }
};

bool IsClientPointerMessage(uint32_t message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP:
      return true;
    default:
      return false;
  }
}

// ---- Drops

// The names of a drop block of the system shell, each in memory of its own,
// and the array of their addresses (all UI_HeapAlloc'd).
struct DropItems {
  char **items = nullptr;
  uint32_t count = 0;
  bool ownsNames = false;

  ~DropItems() {
    if (items != nullptr && ownsNames)
      for (uint32_t i = 0; i < count; ++i) UI_HeapFree(items[i]);
    UI_HeapFree(items);
  }
};

// The toolkit's own block: valid only when its marker, type and length hold
// within the block and a text ends inside it.
bool ToolkitBlock(const uint8_t *block, size_t size, uint32_t *type, uint32_t *length) {
  if (size < kDropHeader) return false;
  auto word32 = [&](size_t at) {
    return static_cast<uint32_t>(block[at]) | static_cast<uint32_t>(block[at + 1]) << 8 |
           static_cast<uint32_t>(block[at + 2]) << 16 | static_cast<uint32_t>(block[at + 3]) << 24;
  };
  *type = word32(16);
  *length = word32(20);
  if (*type != 1 && *type != 2) return false;
  if (*length > size - kDropHeader) return false;
  if (*type == 1 && std::memchr(block + kDropHeader, 0, size - kDropHeader) == nullptr) return false;
  return true;
}

// false when the block names no file (it is then no drop of the shell).
bool ShellNames(HDROP drop, DropItems *names) {
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
  if (count == 0) return false;
  names->items = static_cast<char **>(UI_HeapAlloc(sizeof(char *) * count));
  // Without the array the handler is told of no names at all.
  if (names->items == nullptr) return true;
  names->count = count;
  names->ownsNames = true;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileA(drop, i, nullptr, 0);
    auto *name = static_cast<char *>(UI_HeapAlloc(static_cast<size_t>(length) + 1));
    if (name != nullptr) DragQueryFileA(drop, i, name, length + 1);
    names->items[i] = name;
  }
  return true;
}

int32_t FireDrop(int32_t env, Entno slot, HWND window, HDROP drop) {
  int32_t ran = 0;
  auto *block = static_cast<const uint8_t *>(GlobalLock(drop));
  if (block != nullptr) {
    const size_t size = GlobalSize(drop);
    const uint16_t marker = static_cast<uint16_t>(size >= 2 ? block[0] | block[1] << 8 : 0);
    DropItems items;
    uint32_t type = 3;
    uint32_t length = 0;
    bool valid = true;
    if (marker != kDropMarker) {
      valid = ShellNames(drop, &items);
    } else if (ToolkitBlock(block, size, &type, &length)) {
      items.items = static_cast<char **>(UI_HeapAlloc(sizeof(char *)));
      if (items.items != nullptr) {
        items.items[0] = reinterpret_cast<char *>(const_cast<uint8_t *>(block + kDropHeader));
        items.count = 1;
      }
    } else {
      valid = false;
    }
    if (valid) {
      ran = NfyFire(env, slot, UI_CB_DROP, UI_EV_DROP, [&](EventRecord *r) {
        r->word[UI_EVW_STATE] = UIP_win32_GetModifierState();
        r->word[UI_EVW_DRAG] = 2;
        r->word[UI_EVW_DROP_TYPE] = type;
        if (type != 2) {
          r->word[UI_EVW_DROP_COUNT] = items.count;
          r->word[UI_EVW_DROP_ITEMS] = reinterpret_cast<uintptr_t>(items.items);
          if (type == 1) r->word[UI_EVW_DROP_LENGTH] = length;
        } else {
          r->word[UI_EVW_DROP_LENGTH] = length;
          r->word[UI_EVW_DROP_BYTES] = reinterpret_cast<uintptr_t>(block + kDropHeader);
        }
      });
    }
    GlobalUnlock(drop);
  }
  // Anyone may post WM_DROPFILES: the block is released whatever it held and
  // whether or not anybody took it.
  DragFinish(drop);
  if (UIP_win32_win_info(window) != nullptr) SetForegroundWindow(window);
  return ran;
}

// ---- The post handler's cases

struct PostEvent {
  int32_t env;
  Entno slot;
  HWND window;
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
};

uint32_t PostPointer(const PostEvent &e, uint32_t kind, uint32_t *handled) {
  const PointerWords words{e.message, e.wParam, e.lParam};
  uint32_t ran = UIP_CallWindowHandler(e.env, e.slot, kind, e.message, e.wParam, e.lParam, handled) != 0 ? 1 : 0;
  ran |= NfyFire(e.env, e.slot, kind, PointerType(kind), [&](EventRecord *r) {
    words.Store(r);
    UIP_SetPointerFields(r, e.message, e.wParam, e.lParam);
  });
  UIP_uiapi_HideQuickHelp(0);
  return ran;
}

uint32_t PostKey(const PostEvent &e, uint32_t kind, uint32_t *handled) {
  uint32_t ran = UIP_CallWindowHandler(e.env, e.slot, kind, e.message, e.wParam, e.lParam, handled) != 0 ? 1 : 0;
  ran |= UIP_CallKeyHandler(e.env, e.slot, e.slot, kind, e.message, e.wParam, e.lParam, handled) != 0 ? 1 : 0;
  return ran;
}

void StoreHelpKey(int32_t env, Entno slot, int32_t selector) {
  const WgtRecord *rec = DbRecord(env, slot);
  if (rec != nullptr && rec->help != nullptr) UI_uiapi_SetHelpContext(selector, rec->help->helpKey);
}

uint32_t PostDragQuery(const PostEvent &e) {
  bool answered = false;
  bool accepted = false;
  const uint32_t ran = NfyFire(
      e.env, e.slot, UI_CB_DROP, UI_EV_DROP,
      [&](EventRecord *r) {
        r->word[UI_EVW_STATE] = UIP_win32_GetModifierState();
        r->word[UI_EVW_DRAG] = 1;
      },
      [&](EventRecord *r) {
        answered = true;
        accepted = r->word[UI_EVW_DRAG_ANSWER] == 1;
      });
  if (answered) {
    g_dropAccepted = accepted ? 1 : 0;
    if (UIP_win32_win_info(e.window) != nullptr) DragAcceptFiles(e.window, accepted ? TRUE : FALSE);
  }
  return ran;
}

uint32_t PostMove(const PostEvent &e) {
  const bool held = (e.wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) != 0;
  const PointerWords words{e.message, e.wParam, e.lParam};
  const uint32_t kind = held ? UI_CB_DRAG_MOTION : UI_CB_MOTION;
  const uint32_t ran = NfyFire(e.env, e.slot, kind, held ? UI_EV_DRAG_MOTION : UI_EV_MOTION, [&](EventRecord *r) {
    words.Store(r);
    if (!held) r->word[UI_EVW_KEY_CODE] = 0;
    UIP_SetPointerFields(r, e.message, e.wParam, e.lParam);
  });
  if (!held) UIP_uiapi_HideQuickHelp(1);
  return ran;
}

// Character bytes of a WM_IME_CHAR or text key: a double-byte character's
// lead then trail byte, else the single low byte.
void ImeCharacter(WPARAM wParam, uint8_t bytes[2], bool *doubleByte) {
  const auto high = static_cast<uint8_t>((wParam >> 8) & 0xFF);
  const auto low = static_cast<uint8_t>(wParam & 0xFF);
  int32_t lead = 0;
  UIP_IsDBCSLeadByte(high, &lead);
  *doubleByte = high != 0 && lead != 0;
  if (*doubleByte) {
    bytes[0] = high;
    bytes[1] = low;
  } else {
    bytes[0] = low;
    bytes[1] = 0;
  }
}

// The multi-byte upper case of a double-byte character: under code page
// 932 the full-width small Latin letters (0x8281 to 0x829A) become their
// capitals (0x8260 to 0x8279); other characters have no case.
void UpperDoubleByte(uint8_t bytes[2]) {
  if (UIP_GetCodePageClass() == UIP_CP_JAPANESE && bytes[0] == 0x82 && bytes[1] >= 0x81 && bytes[1] <= 0x9A)
    bytes[1] = static_cast<uint8_t>(bytes[1] - 0x21);
}

// The upper-case user flag that decides for a key typed in object: a text
// edit's or a choice box's bit 0.
bool UpperCaseFlag(int32_t env, Entno object) {
  if (const auto *edit = DbRecOfKind<TextEditRec>(env, object, KIND_TEXTEDIT)) return (edit->userFlags & 1) != 0;
  if (const auto *box = DbRecOfKind<ChoiceBoxRec>(env, object, KIND_CHOICEBOX)) return (box->userFlags & 1) != 0;
  return false;
}

uint32_t CommonShape(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                     uint32_t *handled) {
  return NfyCommonShape(phase, window, message, wParam, lParam, handled, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared steps (defutil.h)

bool NfyObjectOf(HWND window, NfyObject *object) {
  const uint32_t *data = window != nullptr ? UIP_win32_GetClientData(window) : nullptr;
  if (data == nullptr) return false;
  object->slot = static_cast<Entno>(data[0] & 0xFFFFu);
  object->env = static_cast<int32_t>(data[1]);
  return true;
}

bool NfyInRange(int32_t env, Entno slot) {
  const EntDB *db = DbEnv(env);
  return db != nullptr && slot >= 1 && slot <= db->highest;
}

CallbackStructure *NfyHandler(int32_t env, Entno object, uint32_t kind) {
  CallbackStructure *node = nullptr;
  if (UIP_GetCallbackStructure(env, object, kind, &node) != 0 || node->handler == nullptr) return nullptr;
  return node;
}

uint32_t NfyCommonShape(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                        uint32_t *handled, NfyOwnWork own) {
  if (phase == 0) return UIP_PreNotify(window, message, wParam, lParam, handled);
  if (!NfyIsPostPhase(phase, message) || UIP_uiapi_is_ignore_events_on() != 0) return 0;
  uint32_t ran = UIP_PostNotify(window, message, wParam, lParam, handled);
  if (own != nullptr) ran |= own(window, message, wParam, lParam, handled);
  return ran != 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Pre and post handlers

uint32_t UIP_PreNotify(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t *handled) {
  NfyObject o;
  if (!NfyObjectOf(window, &o)) return 0;
  const EntType kind = DbKind(o.env, o.slot);
  if (message == WM_MOUSEMOVE || message == WM_NCHITTEST) {
    if (kind != KIND_DRAWAREA) UIP_fs_cursor_utility(nullptr, 0, 0, 3);
    if (kind != KIND_TOOLBAR) UIP_win32_ToolbarHotTrack(nullptr, 0, 0);
    if (message == WM_NCHITTEST) UIP_win32_SplitterMarkPane(window, 0);
  }
  uint32_t pre = 0;
  uint32_t type = 0;
  switch (message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN:
      pre = UI_CB_PRE_KEY_DOWN;
      type = UI_EV_PRE_KEY_DOWN;
      break;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
      pre = UI_CB_PRE_BUTTON_DOWN;
      type = UI_EV_PRE_BUTTON_DOWN;
      break;
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK: case WM_NCRBUTTONDBLCLK: case WM_NCMBUTTONDBLCLK:
      pre = UI_CB_PRE_DOUBLE_CLICK;
      type = UI_EV_PRE_DOUBLE_CLICK;
      break;
    default:
      return 0;
  }
  const PointerWords words{message, wParam, lParam};
  bool consumed = false;
  const int32_t ran = NfyFire(
      o.env, o.slot, pre, type,
      [&](EventRecord *r) {
        words.Store(r);
        if (pre != UI_CB_PRE_KEY_DOWN) UIP_SetPointerFields(r, message, wParam, lParam);
      },
      [&](EventRecord *r) { consumed = (r->word[UI_EVW_CONSUMED] & 0xFF) != 0; });
  if (consumed && handled != nullptr) *handled = 1;
  return ran != 0 ? 1 : 0;
}

uint32_t UIP_PostNotify(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t *handled) {
  if (message == WM_DESTROY) return 0;
  NfyObject o;
  if (!NfyObjectOf(window, &o)) return 0;
  if (message == WM_KEYDOWN && UIP_CheckHelpKey(o.env, window, message, wParam, lParam) == 0) return 0;
  if (!NfyInRange(o.env, o.slot)) return 0;
  const uint32_t kind = PostKind(message);
  if (kind == 0) return 0;
  const PostEvent e{o.env, o.slot, window, message, wParam, lParam};
  switch (message) {
    case WM_PAINT:
      return UIP_CallExposeHandler(o.env, window) != 0 ? 1 : 0;
    case UIP_WM_USER_EVENT:
      return NfyFire(o.env, o.slot, UI_CB_USER_EVENT, 0, [&](EventRecord *r) {
        r->word[UI_EVW_STATE] = UIP_win32_GetModifierState();
        r->word[UI_EVW_USER_WORD1] = wParam;
        r->word[UI_EVW_USER_WORD2] = static_cast<uintptr_t>(lParam);
      });
    case UIP_WM_RELAYOUT:
      return NfyFire(o.env, o.slot, UI_CB_RESIZE, UI_EV_RESIZE, [&](EventRecord *r) {
        r->word[UI_EVW_STATE] = UIP_win32_GetModifierState();
        int32_t box[4] = {0, 0, 0, 0};
        GetResbox(o.env, o.slot, 519, box);
        for (int i = 0; i < 4; ++i) r->word[UI_EVW_RECT + i] = NfySigned(box[i]);
      });
    case WM_TIMER:
      return UIP_CallAlarmHandler(o.env, o.slot) != 0 ? 1 : 0;
    case WM_SETFOCUS: {
      const uint32_t ran = NfyFire(o.env, o.slot, UI_CB_FOCUS_IN, UI_EV_FOCUS_IN, [](EventRecord *r) {
        r->word[UI_EVW_STATE] = UIP_win32_GetModifierState();
      });
      StoreHelpKey(o.env, o.slot, UI_HELP_FOCUS);
      return ran;
    }
    case WM_KILLFOCUS: {
      const uint32_t ran = NfyFire(o.env, o.slot, UI_CB_FOCUS_OUT, UI_EV_FOCUS_OUT, [](EventRecord *r) {
        r->word[UI_EVW_STATE] = UIP_win32_GetModifierState();
      });
      UIP_uiapi_HideQuickHelp(0);
      return ran;
    }
    case UIP_WM_DRAG:
      return PostDragQuery(e);
    case WM_DROPFILES:
      return wParam != 0 ? static_cast<uint32_t>(FireDrop(o.env, o.slot, window, reinterpret_cast<HDROP>(wParam))) : 0;
    case WM_MOUSEMOVE:
      return PostMove(e);
    default:
      break;
  }
  switch (kind) {
    case UI_CB_BUTTON_DOWN: case UI_CB_BUTTON_UP: case UI_CB_DOUBLE_CLICK:
      return PostPointer(e, kind, handled);
    case UI_CB_KEY_DOWN: case UI_CB_KEY_UP: case UI_CB_TEXT_KEY:
      return PostKey(e, kind, handled);
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Help key, window propagation, key fill, pointer fields, expose

int32_t UIP_CheckHelpKey(int32_t env, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  (void)env;
  // Without a validate callback no key can ask for help: the probe is not
  // even built.
  if (message != WM_KEYDOWN || UIP_HelpValidateSet() == 0) return -1;
  EventRecord probe;
  if (const EventRecord *frame = UIP_CurrentEventFrame())
    probe = *frame;
  else
    std::memset(&probe, 0, sizeof probe);
  uint8_t character = 0;
  const uint32_t code =
      UIP_win32_ReturnCurKey(static_cast<int32_t>(wParam), static_cast<uint32_t>(lParam), &character);
  const uint32_t state = UIP_win32_GetModifierState();
  probe.word[UI_EVW_RETURN_MASK] = 0;
  probe.word[UI_EVW_TYPE] = UI_EV_KEY_DOWN;
  probe.word[UI_EVW_STATE] = state;
  probe.word[UI_EVW_KEY_CODE] = code;
  probe.word[UI_EVW_KEY_CHAR] = character;
  // The native parent chain is short; the bound only guards against a
  // chain that would not end.
  int guard = 0;
  for (HWND at = window; at != nullptr && guard < 1024; at = GetParent(at), ++guard) {
    NfyObject o;
    if (!NfyObjectOf(at, &o) || !NfyInRange(o.env, o.slot) || DbRecord(o.env, o.slot) == nullptr) return -1;
    uint32_t command = 0;
    if (UIP_uiapi_ValidateHelp(o.slot, &probe, &command) != 0 || NfyHandler(o.env, o.slot, UI_CB_HELP) == nullptr)
      continue;
    const WgtRecord *rec = DbRecord(o.env, o.slot);
    const uint32_t helpId = rec != nullptr && rec->help != nullptr ? rec->help->helpKey : 0;
    NfyFire(o.env, o.slot, UI_CB_HELP, UI_EV_HELP, [&](EventRecord *r) {
      r->word[UI_EVW_STATE] = state;
      r->word[UI_EVW_KEY_CODE] = code;
      r->word[UI_EVW_KEY_VALUE] = code;
      r->word[UI_EVW_KEY_CHAR] = character;
      r->word[UI_EVW_HELP] = command;
      r->word[UI_EVW_HELP + 1] = helpId;
    });
    return 0;
  }
  return -1;
}

int32_t UIP_CallWindowHandler(int32_t env, Entno object, uint32_t kind, uint32_t message, WPARAM wParam,
                              LPARAM lParam, uint32_t *handled) {
  if (DbKind(env, object) == KIND_WINDOW && !IsMdiChild(env, object)) return 0;
  Entno target = DbGetWgtWinId(env, object);
  if (target == 0 || DbRecordOf(env, target, KIND_WINDOW) == nullptr) return 0;
  if (IsMdiChild(env, target)) {
    const Entno parent = DbRecord(env, target)->parent;
    const EntType parentKind = DbKind(env, parent);
    if (parentKind == KIND_WINDOW)
      target = parent;
    else if (parentKind == KIND_SPANL)
      target = DbGetWgtWinId(env, parent);
    else
      target = 0;
    if (target == 0 || DbRecordOf(env, target, KIND_WINDOW) == nullptr) return 0;
  }
  switch (kind) {
    case UI_CB_BUTTON_UP: case UI_CB_BUTTON_DOWN: case UI_CB_DOUBLE_CLICK: {
      // The message's point is in the object's client area: the window's
      // event gives it in the window's own.
      LPARAM point = lParam;
      HWND from = NativeOf(env, object);
      HWND to = NativeOf(env, target);
      if (IsClientPointerMessage(message) && from != nullptr && to != nullptr && from != to) {
        POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        MapWindowPoints(from, to, &p, 1);
        point = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
      }
      const PointerWords words{message, wParam, point};
      return NfyFire(env, target, kind, PointerType(kind), [&](EventRecord *r) {
        words.Store(r);
        UIP_SetPointerFields(r, message, wParam, point);
      });
    }
    case UI_CB_KEY_UP: case UI_CB_KEY_DOWN: case UI_CB_TEXT_KEY:
      if (NfyHandler(env, target, kind) == nullptr) return 0;
      return UIP_CallKeyHandler(env, target, object, kind, message, wParam, lParam, handled);
    default:
      return 0;
  }
}

int32_t UIP_CallKeyHandler(int32_t env, Entno object, Entno source, uint32_t kind, uint32_t message,
                           WPARAM wParam, LPARAM lParam, uint32_t *handled) {
  (void)handled;
  if (NfyHandler(env, object, kind) == nullptr) {
    UIP_uiapi_HideQuickHelp(0);
    return 0;
  }
  // Every key event is filled into a frame of its own: the current frame
  // may belong to a handler still running under a nested loop.
  const int32_t ran = NfyFire(env, object, kind, KeyType(kind), [&](EventRecord *r) {
    r->word[UI_EVW_KEY_VALUE] = wParam;
    uint8_t bytes[2] = {0, 0};
    bool doubleByte = false;
    uint32_t code = 0;
    switch (message) {
      case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP:
        code = UIP_win32_ReturnCurKey(static_cast<int32_t>(wParam), static_cast<uint32_t>(lParam), &bytes[0]);
        if (code == 1 || code == 2) r->word[UI_EVW_KEY_VALUE] = NfySigned(static_cast<int8_t>(bytes[0]));
        break;
      case WM_IME_CHAR: case UIP_WM_TEXT_KEY:
        code = 1;
        ImeCharacter(wParam, bytes, &doubleByte);
        break;
      default:
        break;
    }
    const Entno flagOf = DbKind(env, object) == KIND_WINDOW ? source : object;
    if (bytes[0] != 0 && UpperCaseFlag(env, flagOf)) {
      if (doubleByte) {
        UpperDoubleByte(bytes);
        r->word[UI_EVW_KEY_VALUE] = static_cast<uintptr_t>(bytes[0]) * 256 + bytes[1];
      } else {
        const auto upper = reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(
            static_cast<uintptr_t>(bytes[0]))));
        bytes[0] = static_cast<uint8_t>(upper & 0xFF);
        r->word[UI_EVW_KEY_VALUE] = NfySigned(static_cast<int8_t>(bytes[0]));
      }
    }
    r->word[UI_EVW_KEY_CODE] = code;
    r->word[UI_EVW_KEY_CHAR] = static_cast<uintptr_t>(bytes[0]) | static_cast<uintptr_t>(bytes[1]) << 8;
    UIP_win32_EnterKeyEvent();
    uint32_t state = UIP_win32_GetModifierState();
    UIP_win32_LeaveKeyEvent();
    if (code == 2) state |= UI_STATE_CTRL;
    r->word[UI_EVW_STATE] = state;
  });
  UIP_uiapi_HideQuickHelp(0);
  return ran;
}

void UIP_SetPointerFields(EventRecord *record, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (record == nullptr || !IsClientPointerMessage(message)) return;
  uintptr_t state = record->word[UI_EVW_STATE] & ~static_cast<uintptr_t>(UI_STATE_LEFT | UI_STATE_MIDDLE | UI_STATE_RIGHT);
  if ((wParam & MK_LBUTTON) != 0) state |= UI_STATE_LEFT;
  if ((wParam & MK_MBUTTON) != 0) state |= UI_STATE_MIDDLE;
  if ((wParam & MK_RBUTTON) != 0) state |= UI_STATE_RIGHT;
  record->word[UI_EVW_STATE] = state;
  const int32_t x = static_cast<int16_t>(LOWORD(lParam));
  const int32_t y = static_cast<int16_t>(HIWORD(lParam));
  const auto oldX = static_cast<int32_t>(record->word[UI_EVW_X]);
  const auto oldY = static_cast<int32_t>(record->word[UI_EVW_Y]);
  record->word[UI_EVW_ROOT_X] = NfySigned(static_cast<int32_t>(record->word[UI_EVW_ROOT_X]) + (x - oldX));
  record->word[UI_EVW_ROOT_Y] = NfySigned(static_cast<int32_t>(record->word[UI_EVW_ROOT_Y]) + (y - oldY));
  record->word[UI_EVW_X] = NfySigned(x);
  record->word[UI_EVW_Y] = NfySigned(y);
}

int32_t UIP_CallExposeHandler(int32_t env, HWND window) {
  NfyObject o;
  if (!NfyObjectOf(window, &o) || o.env != env) return 0;
  HWND painted = nullptr;
  RECT update{0, 0, 0, 0};
  UIP_win32_GetLastPaintRect(&painted, &update);
  if (painted != window) GetClientRect(window, &update);
  return NfyFire(o.env, o.slot, UI_CB_EXPOSE, UI_EV_EXPOSE, [&](EventRecord *r) {
    r->word[UI_EVW_STATE] = UIP_win32_GetModifierState();
    r->word[UI_EVW_RECT] = NfySigned(update.left);
    r->word[UI_EVW_RECT + 1] = NfySigned(update.top);
    r->word[UI_EVW_RECT + 2] = NfySigned(update.right - update.left);
    r->word[UI_EVW_RECT + 3] = NfySigned(update.bottom - update.top);
  });
}

int32_t UIP_GetDropAccepted(void) { return g_dropAccepted; }

void UIP_SetDropAccepted(int32_t accepted) { g_dropAccepted = accepted != 0 ? 1 : 0; }

// ---------------------------------------------------------------------------
// The procedures that are the common shape alone

uint32_t ExecPanelNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                      uint32_t *handled) {
  return CommonShape(phase, window, message, wParam, lParam, handled);
}

uint32_t ExecSPanlNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                      uint32_t *handled) {
  return CommonShape(phase, window, message, wParam, lParam, handled);
}

uint32_t ExecPUMenuNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                       uint32_t *handled) {
  return CommonShape(phase, window, message, wParam, lParam, handled);
}

uint32_t ExecTreeViewNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                         uint32_t *handled) {
  return CommonShape(phase, window, message, wParam, lParam, handled);
}

uint32_t ExecSplitterNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                         uint32_t *handled) {
  return CommonShape(phase, window, message, wParam, lParam, handled);
}

uint32_t ExecDockServerNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                           uint32_t *handled) {
  return CommonShape(phase, window, message, wParam, lParam, handled);
}

uint32_t ExecTAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                      uint32_t *handled) {
  return CommonShape(phase, window, message, wParam, lParam, handled);
}

uint32_t ExecIAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                      uint32_t *handled) {
  return CommonShape(phase, window, message, wParam, lParam, handled);
}
