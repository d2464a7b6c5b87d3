// The entity behind a window record, as the native back end asks about it:
// its record, its kind and whether it shows. A record whose slot holds no
// entity (a window made without one) counts as shown.
#ifndef PONTAL_WIN32_W32ENTITY_H
#define PONTAL_WIN32_W32ENTITY_H

#include <cstdint>

#include "pontal/db/aeutils.h"
#include "pontal/db/database.h"
#include "pontal/win32/wininfo.h"

inline int32_t UIP_win32_EnvOf(const WinInfo *info) { return static_cast<int32_t>(info->env); }
inline Entno UIP_win32_SlotOf(const WinInfo *info) { return static_cast<Entno>(info->slot); }

// The entity's record, null when the record names none.
inline WgtRecord *UIP_win32_EntityOf(const WinInfo *info) {
  return info != nullptr ? DbRecord(UIP_win32_EnvOf(info), UIP_win32_SlotOf(info)) : nullptr;
}

// The entity's kind, 0 without one.
inline EntType UIP_win32_EntityKind(const WinInfo *info) {
  return info != nullptr ? DbKind(UIP_win32_EnvOf(info), UIP_win32_SlotOf(info)) : 0;
}

// The entity and its ancestors up to and with its window are shown, or the
// record names no entity.
inline bool UIP_win32_EntityShown(const WinInfo *info) {
  return UIP_win32_EntityOf(info) == nullptr ||
         DbIsVisible(UIP_win32_EnvOf(info), UIP_win32_SlotOf(info), 1) != 0;
}

// The window type of a window record (top-level when it has no extension);
// -1 for any other record.
inline int32_t UIP_win32_WindowTypeOf(const WinInfo *info) {
  if (info == nullptr || info->kind != UIP_WI_WINDOW) return -1;
  const WindowExt *ext = UIP_win32_WindowExtOf(info);
  return ext != nullptr ? ext->winType : UIP_WINTYPE_TOPLEVEL;
}

// Both geometries of a new record: the pixels and the same values as
// floats.
inline void UIP_win32_SetGeometry(WinInfo *info, int32_t x, int32_t y, int32_t width, int32_t height) {
  info->x = x;
  info->y = y;
  info->w = width;
  info->h = height;
  info->fx = static_cast<float>(x);
  info->fy = static_cast<float>(y);
  info->fw = static_cast<float>(width);
  info->fh = static_cast<float>(height);
}

// A float of the float geometry as the pixel it stands for: 0.5 added, then
// truncated toward zero.
inline int32_t UIP_win32_Round(float value) { return static_cast<int32_t>(value + 0.5f); }

#endif
