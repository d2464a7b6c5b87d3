// Keyboard accelerators and mnemonics (see w32accel.h).
//
// Records and their combination arrays are malloc'ed; a record lives until
// a window it names (owner or target) is destroyed. The held keys and the
// record being filled by a sequence of additions are process-wide.
#include "pontal/win32/w32accel.h"

#include <cstdlib>

#include "platform/winuser.h"
#include "pontal/db/uilang.h"
#include "pontal/uiapi.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/wininfo.h"

namespace {

enum { kTextButton = 226, kMenuItem = 236, kMaxHeld = 32, kGrowth = 3 };

// One list and the record a sequence of additions fills in it.
struct AccelList {
  AccelRecord *head;
  AccelRecord *current;
};

// What the bindings keep between messages.
struct AccelState {
  AccelList accels;
  AccelList mnemonics;
  uint32_t held[kMaxHeld];  // the keys held, in the order they were pressed
  int32_t heldCount;
};
AccelState g_state;

bool IsModifier(uint32_t key) { return key == VK_MENU || key == VK_CONTROL || key == VK_SHIFT; }

// Keys of the input method are never part of a combination.
bool IsImeKey(uint32_t key) { return key == 0x15 || key == 0x19 || (key >= 0xF0 && key <= 0xF6); }

bool IsDown(uint32_t key) { return (GetAsyncKeyState(static_cast<int>(key)) & 0x8000) != 0; }

void FreeRecord(AccelRecord *record) {
  std::free(record->combos);
  std::free(record);
}

int32_t AddCombination(AccelList &list, uint32_t type, int32_t done, HWND owner, HANDLE target, uint32_t object,
                       uint32_t virtualKey, uint32_t modifiers, int32_t character) {
  if (list.current == nullptr) {
    AccelRecord *found = list.head;
    while (found != nullptr && found->object != object) found = found->next;
    if (found != nullptr) {
      found->count = 0;  // a new sequence replaces the combinations
    } else {
      found = static_cast<AccelRecord *>(std::calloc(1, sizeof(AccelRecord)));
      if (found == nullptr) return 0;
      *found = AccelRecord{owner, target, type, object, nullptr, 0, 0, list.head};
      list.head = found;
    }
    list.current = found;
  }
  AccelRecord *record = list.current;
  if (record->count == record->capacity) {
    const int32_t capacity = record->capacity + kGrowth;
    auto *grown = static_cast<KeyCombination *>(std::realloc(record->combos, sizeof(KeyCombination) * capacity));
    if (grown == nullptr) return 0;
    record->combos = grown;
    record->capacity = capacity;
  }
  KeyCombination combo{};
  if ((modifiers & UIP_ACCEL_ALT) != 0) combo.keys[combo.count++] = VK_MENU;
  if ((modifiers & UIP_ACCEL_CTRL) != 0) combo.keys[combo.count++] = VK_CONTROL;
  if ((modifiers & UIP_ACCEL_SHIFT) != 0) combo.keys[combo.count++] = VK_SHIFT;
  combo.keys[combo.count++] =
      virtualKey != 0 ? virtualKey : static_cast<uint32_t>(UI_uiapi_Toupper(character) & 0xFF);
  record->combos[record->count++] = combo;
  if (done != 0) list.current = nullptr;
  return 1;
}

int32_t ReparentRecords(AccelList &list, HANDLE target, HWND owner) {
  int32_t changed = 0;
  for (AccelRecord *r = list.head; r != nullptr; r = r->next) {
    if (r->target != target) continue;
    r->owner = owner;
    ++changed;
  }
  return changed;
}

int32_t DeleteRecords(AccelList &list, HWND window) {
  int32_t removed = 0;
  AccelRecord **link = &list.head;
  while (*link != nullptr) {
    AccelRecord *r = *link;
    if (r->owner == window || r->target == window) {
      *link = r->next;
      if (list.current == r) list.current = nullptr;
      FreeRecord(r);
      ++removed;
    } else {
      link = &r->next;
    }
  }
  return removed;
}

// Brings the held keys up to date for a keyboard message: released keys
// leave, a newly pressed key joins at the end. False when the key cannot be
// recorded (32 keys held).
bool TrackHeldKeys(const MSG *message) {
  int32_t kept = 0;
  for (int32_t i = 0; i < g_state.heldCount; ++i)
    if (IsDown(g_state.held[i])) g_state.held[kept++] = g_state.held[i];
  g_state.heldCount = kept;
  if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return true;
  const auto key = static_cast<uint32_t>(message->wParam);
  for (int32_t i = 0; i < g_state.heldCount; ++i)
    if (g_state.held[i] == key) return true;
  if (g_state.heldCount == kMaxHeld) return false;
  if (!IsImeKey(key)) g_state.held[g_state.heldCount++] = key;
  return true;
}

bool Holds(const KeyCombination &combo, uint32_t key) {
  for (uint32_t i = 0; i < combo.count && i < 4; ++i)
    if (combo.keys[i] == key) return true;
  return false;
}

// Held modifiers may stand anywhere in the combination; every other held
// key must stand at its own position.
bool Matches(const KeyCombination &combo) {
  if (combo.count != static_cast<uint32_t>(g_state.heldCount)) return false;
  for (int32_t i = 0; i < g_state.heldCount; ++i) {
    if (IsModifier(g_state.held[i]) ? !Holds(combo, g_state.held[i]) : combo.keys[i] != g_state.held[i]) return false;
  }
  return true;
}

// The active window is the owner or one of its ancestors, and both are
// enabled.
bool OwnerActive(HWND owner, HWND active) {
  if (!IsWindowEnabled(owner) || !IsWindowEnabled(active)) return false;
  for (HWND w = owner; w != nullptr; w = GetParent(w))
    if (w == active) return true;
  return false;
}

bool AccelEligible(const AccelRecord *r, HWND active) {
  if (r->owner == nullptr || r->target == nullptr || IsIconic(r->owner) || !OwnerActive(r->owner, active))
    return false;
  if (r->type == kMenuItem) {
    const UINT state = GetMenuState(static_cast<HMENU>(r->target), r->object, MF_BYCOMMAND);
    if ((state & (MF_GRAYED | MF_DISABLED)) != 0) return false;
  }
  return true;
}

// Alt and the record's character are held, in either order.
bool MnemonicMatches(const AccelRecord *r) {
  if (r->count < 1 || g_state.heldCount != 2 || r->combos[0].count != 2) return false;
  const uint32_t character = r->combos[0].keys[r->combos[0].count - 1];
  const uint32_t *held = g_state.held;
  return (held[0] == VK_MENU && held[1] == character) || (held[1] == VK_MENU && held[0] == character);
}

bool MnemonicEligible(const AccelRecord *r, HWND active) {
  const WinInfo *target = UIP_win32_win_info(static_cast<HWND>(r->target));
  if (target == nullptr || UIP_win32_EntityOf(target) == nullptr ||
      DbIsVisible(UIP_win32_EnvOf(target), UIP_win32_SlotOf(target), 1) == 0)
    return false;
  return r->owner != nullptr && OwnerActive(r->owner, active);
}

// The top-level window holding a child window.
HWND TopLevelOf(HWND window) {
  while (window != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0) window = GetParent(window);
  return window;
}

// Activates the bound object. The record may be freed by what the
// activation runs, so only copies of its fields are used.
void Activate(AccelRecord record) {
  if (record.type == kMenuItem) {
    SendMessageA(record.owner, WM_COMMAND, MAKEWPARAM(record.object, 1), 0);
    return;
  }
  HWND button = static_cast<HWND>(record.target);
  if (!IsWindowEnabled(button)) return;
  const WinInfo *info = UIP_win32_win_info(button);
  if (info != nullptr && info->kind == UIP_WI_CHECKBOX) {
    const LRESULT checked = SendMessageA(button, BM_GETCHECK, 0, 0);
    SendMessageA(button, BM_SETCHECK, checked != 0 ? BST_UNCHECKED : BST_CHECKED, 0);
  }
  UIP_win32_GiveFocus(button);
  SendMessageA(button, UIP_WM_BUTTON_COMMAND, 0, reinterpret_cast<LPARAM>(button));
  // The focus goes back to the button only while its window is still the
  // active one: a command that showed and activated another window (an
  // about box opened by its mnemonic) leaves that window active, as a click
  // on the button would.
  if (IsWindow(button) && GetActiveWindow() == TopLevelOf(button)) UIP_win32_GiveFocus(button);
}

}  // namespace

int32_t UIP_win32_AccelAdd(uint32_t type, int32_t done, HWND owner, HANDLE target, uint32_t object,
                           uint32_t virtualKey, uint32_t modifiers, int32_t character) {
  return AddCombination(g_state.accels, type, done, owner, target, object, virtualKey, modifiers, character);
}

int32_t UIP_win32_MnemonicAccelAdd(HWND button, uint32_t object, int32_t character) {
  return AddCombination(g_state.mnemonics, kTextButton, 1, GetParent(button), button, object, 0, UIP_ACCEL_ALT,
                        character);
}

int32_t UIP_win32_AccelSetParent(HANDLE target, HWND owner) {
  return ReparentRecords(g_state.accels, target, owner) + ReparentRecords(g_state.mnemonics, target, owner);
}

int32_t UIP_win32_AccelDeleteClient(HWND window) {
  if (window == nullptr) return 0;
  const int32_t removed = DeleteRecords(g_state.accels, window) + DeleteRecords(g_state.mnemonics, window);
  return removed != 0 ? 1 : 0;
}

int32_t UIP_win32_AccelTranslateMessage(MSG *message) {
  if (message == nullptr) return 0;
  if (message->message == WM_RBUTTONDOWN) {
    W32Api().ActivateQuickHelpMap();
    return 0;
  }
  const UINT kind = message->message;
  if (kind != WM_KEYDOWN && kind != WM_SYSKEYDOWN && kind != WM_KEYUP && kind != WM_SYSKEYUP) return 0;
  HWND active = GetActiveWindow();
  if (active == nullptr || !IsWindowEnabled(active)) return 0;
  if (!TrackHeldKeys(message)) return 0;
  // A key-up only updates the held keys: releasing one key of a chord must
  // not fire the binding of the keys still held.
  if (kind == WM_KEYUP || kind == WM_SYSKEYUP || g_state.heldCount == 0) return 0;
  for (AccelRecord *r = g_state.accels.head; r != nullptr; r = r->next) {
    if (!AccelEligible(r, active)) continue;
    for (int32_t i = 0; i < r->count; ++i) {
      if (!Matches(r->combos[i])) continue;
      Activate(*r);
      return 1;
    }
  }
  for (AccelRecord *r = g_state.mnemonics.head; r != nullptr; r = r->next) {
    if (!MnemonicMatches(r) || !MnemonicEligible(r, active)) continue;
    Activate(*r);
    return 1;
  }
  return 0;
}

int32_t UIP_win32_AccelGetMnemonicChar(const char *label) {
  if (label == nullptr) return 0;
  const auto *p = reinterpret_cast<const unsigned char *>(label);
  bool afterAmpersand = false;
  for (size_t i = 0; p[i] != 0; ++i) {
    if (UIP_IsDBCSLeadByte(p[i], nullptr) != 0) {
      if (p[i + 1] == 0) break;
      ++i;  // the trail byte
      afterAmpersand = false;
      continue;
    }
    if (p[i] == '&' && !afterAmpersand) {
      const unsigned char next = p[i + 1];
      if (next != 0 && next != '&' && next < 0x80 && UIP_IsDBCSLeadByte(next, nullptr) == 0) return next;
    }
    afterAmpersand = p[i] == '&';
  }
  return 0;
}
