// Shared steps of the attribute accessors (attr.cpp, attrgeom.cpp,
// attrtext.cpp): the usual checks of an accessor's entity with their error
// texts under the source name "attr", the rows of the named tables that
// decide a button's or menu item's behaviour, text copies bounded by the
// caller's buffer, and the menu-bar refresh after a menu item changed.
#ifndef PONTAL_API_ATTRUTIL_H
#define PONTAL_API_ATTRUTIL_H

#include <cstddef>
#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/db/wgtrecs.h"

struct WinInfo;

inline constexpr const char *kAttrSource = "attr";

// The slot an accessor's argument names: its low 16 bits.
inline Entno AttrSlot(uint32_t entno) { return static_cast<Entno>(entno & 0xFFFFu); }

// The record of entno after the usual checks: slot 0 or an empty slot
// records error 2 with the slot (source "attr", line) and gives null.
WgtRecord *AttrEntity(int32_t env, uint32_t entno, int line);

// Records error 2 with the kind (source "attr").
void AttrWrongKind(int32_t env, EntType actual, int line);

// The entity's native window (its handle), null before generation.
inline HWND AttrWindow(const WgtRecord *rec) { return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr; }

// The back end's record of the entity's native window, null without one.
WinInfo *AttrWinInfo(const WgtRecord *rec);

// The row value of a text button's mode (0 push, 1 toggle, 2 radio) and of a
// menu item's check-mark kind (1 radio); 0 for an index outside the table.
uint32_t AttrButtonMode(const TextButtonRec *button);
uint32_t AttrCheckMarkMode(const MenuItemRec *item);

// Copies text (null counts as empty) into buffer of size bytes, cut to
// size - 1 characters; nothing for a null buffer or size 0.
void AttrCopyText(char *buffer, size_t size, const char *text);

// After a menu item's enabled state, visibility or label changed: the first
// menu root among its window's controls, when a pull-up menu bar shows it,
// has the bar recompute its active entries.
void AttrMenuBarRefresh(int32_t env, Entno item);

// Slot in 1 .. the environment's highest slot.
inline bool AttrInRange(int32_t env, uint32_t entno) {
  const EntDB *db = DbEnv(env);
  const Entno slot = AttrSlot(entno);
  return db != nullptr && slot >= 1 && slot <= db->highest;
}

// GetLabel and GetIcon into a buffer of size bytes (toolkit code with
// buffers smaller than UI_ATTR_TEXT_MAX).
int32_t GetLabelBounded(int32_t env, uint32_t entno, int32_t selector, char *buffer, size_t size);
int32_t GetIconBounded(int32_t env, uint32_t entno, char *buffer, size_t size);

// Kinds whose box and resize flags can be set: windows, panels, scrolled
// panels, QV menu areas and the controls with a window of their own.
bool AttrIsBoxKind(EntType kind);

// The record of entno when it holds kind; slot 0 or an empty slot records
// error 2 with the slot, another kind error 2 with the kind; null then.
template <class Rec>
Rec *AttrEntityOf(int32_t env, uint32_t entno, EntType kind, int line) {
  WgtRecord *rec = AttrEntity(env, entno, line);
  if (rec == nullptr) return nullptr;
  const EntType actual = DbKind(env, AttrSlot(entno));
  if (actual != kind) {
    AttrWrongKind(env, actual, line);
    return nullptr;
  }
  return KindRecord<Rec>(rec);
}

#endif
