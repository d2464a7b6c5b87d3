// Shared checks of the object interface (uiobject.cpp, uifind.cpp,
// uiobjgeom.cpp): an object id in range with a record, its native window,
// and the source name of their error texts.
#ifndef PONTAL_API_UIOBJUTIL_H
#define PONTAL_API_UIOBJUTIL_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"

inline constexpr const char *kObjSource = "uiobject";

// Object in 1 .. the environment's highest slot.
bool ObjInRange(int32_t env, int32_t object);

// The record of an object in range; null after error 2 with the object id
// (source "uiobject", line) otherwise.
WgtRecord *ObjEntity(int32_t env, int32_t object, int line);

// The object's native window, null for none, no record or an id out of
// range.
inline HWND ObjWindow(int32_t env, int32_t object) {
  if (!ObjInRange(env, object)) return nullptr;
  const WgtRecord *rec = DbRecord(env, static_cast<Entno>(object));
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

#endif
