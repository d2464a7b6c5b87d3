// The modality stack (see w32modal.h). Levels are malloc'ed nodes in a list
// from the outermost to the innermost. Handles of disabled windows may go
// stale while a level lives (the window destroyed); the platform's handles
// carry a generation, so enabling a stale one at the pop does nothing to a
// window that took its place.
#include "pontal/win32/w32modal.h"

#include <cstdlib>
#include <vector>

#include "platform/winuser.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/wininfo.h"

namespace {

// The stack: its outermost level (the head of the list of levels).
struct ModalState {
  ModalLevel *head;
};
ModalState g_state;

enum { kFloating = 4 };  // toolbar flags: the toolbar floats

ModalLevel *LastLevel() {
  ModalLevel *at = g_state.head;
  while (at != nullptr && at->next != nullptr) at = at->next;
  return at;
}

void UnlinkLevel(ModalLevel *level) {
  if (g_state.head == level) {
    g_state.head = level->next;
    return;
  }
  for (ModalLevel *at = g_state.head; at != nullptr; at = at->next) {
    if (at->next == level) {
      at->next = level->next;
      return;
    }
  }
}

// A window entity of type 0 or 1, or a floating toolbar.
bool CandidateKind(int32_t env, Entno slot) {
  const EntType kind = DbKind(env, slot);
  if (kind == KIND_WINDOW) {
    const auto *rec = KindRecord<WindowRec>(DbRecord(env, slot));
    return rec->options == 0 || rec->options == 1;
  }
  if (kind == KIND_TOOLBAR) return (KindRecord<ToolbarRec>(DbRecord(env, slot))->style & kFloating) != 0;
  return false;
}

// The windows a level for modal (of entity env/slot) disables: false when
// more than 512 would be.
bool Collect(int32_t env, Entno modalSlot, HWND modal, std::vector<HWND> *out) {
  std::vector<int32_t> envs{env};
  if (env < 2 && DbEnv(2) != nullptr) envs.push_back(2);
  for (int32_t e : envs) {
    const EntDB *db = DbEnv(e);
    if (db == nullptr) continue;
    for (uint32_t s = 1; s <= db->highest; ++s) {
      const Entno slot = static_cast<Entno>(s);
      const WgtRecord *rec = DbRecord(e, slot);
      if (rec == nullptr || !CandidateKind(e, slot)) continue;
      HWND window = static_cast<HWND>(rec->handle);
      if (window == nullptr || window == modal || !IsWindowVisible(window) || !IsWindowEnabled(window)) continue;
      // The modal window's own owned windows stay usable.
      if (modal != nullptr && e == env && UIP_IsDescendant(e, modalSlot, slot) != 0) continue;
      if (out->size() == UIP_MODAL_MAX_DISABLED) return false;
      out->push_back(window);
    }
  }
  return true;
}

// Enables what the level disabled and activates its window to re-activate.
void Undo(const ModalLevel *level) {
  for (int32_t i = 0; i < level->count; ++i) {
    if (WinInfo *info = UIP_win32_win_info(level->disabled[i])) info->flags &= static_cast<uint8_t>(~UIP_WIF_ON);
  }
  for (int32_t i = 0; i < level->count; ++i) EnableWindow(level->disabled[i], TRUE);
  SetActiveWindow(level->reactivate);
}

}  // namespace

int32_t UIP_win32_PushModal(HWND modal, HWND reactivate) {
  for (const ModalLevel *at = g_state.head; modal != nullptr && at != nullptr; at = at->next)
    if (at->modal == modal) return -1;
  const WinInfo *owner = UIP_win32_win_info(modal != nullptr ? modal : reactivate);
  if (owner == nullptr) return -1;
  const int32_t env = UIP_win32_EnvOf(owner);
  const Entno slot = UIP_win32_SlotOf(owner);
  std::vector<HWND> taken;
  if (!Collect(env, slot, modal, &taken)) return -1;
  auto *level = static_cast<ModalLevel *>(std::malloc(sizeof(ModalLevel)));
  if (level == nullptr) return -1;
  ModalLevel *previous = LastLevel();
  level->modal = modal;
  level->reactivate = previous != nullptr ? previous->modal : reactivate;
  level->count = static_cast<int32_t>(taken.size());
  level->next = nullptr;
  for (size_t i = 0; i < taken.size(); ++i) level->disabled[i] = taken[i];
  if (previous != nullptr)
    previous->next = level;
  else
    g_state.head = level;
  for (HWND window : taken)
    if (WinInfo *info = UIP_win32_win_info(window)) info->flags |= UIP_WIF_ON;
  for (HWND window : taken) {
    EnableWindow(window, FALSE);
    if (modal != nullptr) SetActiveWindow(modal);
  }
  return 0;
}

int32_t UIP_win32_PopModal(HWND modal) {
  // A window has at most one level; of the levels pushed without a window,
  // the innermost is the one ending (nested message boxes end inside out).
  ModalLevel *level = nullptr;
  for (ModalLevel *at = g_state.head; at != nullptr; at = at->next) {
    if (at->modal != modal) continue;
    level = at;
    if (modal != nullptr) break;
  }
  if (level == nullptr) return -1;
  // The level and those inside it leave the stack before anything is
  // undone: undoing runs handlers (WM_ENABLE, activation) that may pop a
  // level again, and must find none of these.
  std::vector<ModalLevel *> ending;
  for (ModalLevel *at = level; at != nullptr; at = at->next) ending.push_back(at);
  level->next = nullptr;
  UnlinkLevel(level);
  for (auto at = ending.rbegin(); at != ending.rend(); ++at) {
    Undo(*at);
    std::free(*at);
  }
  return 0;
}

HWND UIP_win32_GetModalWindow(void) {
  const ModalLevel *inner = LastLevel();
  return inner != nullptr ? inner->modal : nullptr;
}

int32_t UIP_win32_IsModalWindow(HWND window) {
  const WindowExt *ext = UIP_win32_WindowExtOf(UIP_win32_win_info(window));
  return ext != nullptr && ext->modal != 0 ? 1 : 0;
}

int32_t UIP_win32_IsModalDisabled(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info != nullptr && (info->flags & UIP_WIF_ON) != 0 ? 1 : 0;
}
