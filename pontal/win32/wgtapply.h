// The resource appliers: each carries one resource value of an entity over
// to its native window, at generation and when an attribute changes. An
// applier reads the current value from the entity, knows nothing of the
// old one, and does nothing for an entity without native window.
#ifndef PONTAL_WIN32_WGTAPPLY_H
#define PONTAL_WIN32_WGTAPPLY_H

#include <cstdint>

#include "pontal/db/database.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
// Enables (enabled word 1) or disables (0) the native window; a button
// that holds the mouse capture is disabled only at its release. Menu items
// are left to the native menus. 0.
PONTAL_API int32_t SetEnabledResource(int32_t env, Entno slot);
PONTAL_END_DECLS

#endif
