// The resource appliers: each carries one resource value of an entity over
// to its native window, at generation and when an attribute changes. An
// applier reads the current value from the entity, knows nothing of the
// old one, and does nothing for an entity without native window.
#ifndef PONTAL_WIN32_WGTAPPLY_H
#define PONTAL_WIN32_WGTAPPLY_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
// Enables (enabled word 1) or disables (0) the native window; a button
// that holds the mouse capture is disabled only at its release. Menu items
// are left to the native menus. 0.
PONTAL_API int32_t SetEnabledResource(int32_t env, Entno slot);
// The appliers of the other resource values. Until generation applies
// them they change nothing: an entity they are called for either has no
// native window yet, or one made without them. Each answers as for an
// entity without native window.
PONTAL_API int32_t SetVisibilityResource(int32_t env, Entno slot);
PONTAL_API int32_t SetPenResource(int32_t env, Entno slot);
PONTAL_API int32_t SetColorResource(int32_t env, Entno slot, int32_t which);
PONTAL_API int32_t SetDefaultColor(int32_t env, Entno slot, int32_t which);
PONTAL_API int32_t SetRzflagsResource(int32_t env, Entno slot);
PONTAL_API HFONT SetFontResource(int32_t env, Entno slot, int32_t force);
PONTAL_API int32_t SetCursorResource(int32_t env, Entno slot);
PONTAL_API int32_t SetWinPartsResource(int32_t env, Entno slot);
PONTAL_API int32_t SetWorkAreaResource(int32_t env, Entno slot);
PONTAL_API int32_t SetJustifResource(int32_t env, Entno slot);
PONTAL_API int32_t SetOptFlagsResource(int32_t env, Entno slot);
PONTAL_API int32_t SetMaxlenResource(int32_t env, Entno slot);
PONTAL_API int32_t SetSelectionFlagsResource(int32_t env, Entno slot);
PONTAL_API int32_t SetSelectionStateResource(int32_t env, Entno slot);
PONTAL_API int32_t SetDefaultCancelResource(int32_t env, Entno slot);
// Records error 2 for slot 0 or an entity without native window, -1.
PONTAL_API int32_t SetLabelResource(int32_t env, Entno slot, int32_t selector);
PONTAL_API int32_t SetIconResource(int32_t env, Entno slot);
PONTAL_API int32_t SetLBoxNumColsResource(int32_t env, Entno slot);
PONTAL_API int32_t SetLBoxColWidthResource(int32_t env, Entno slot);
PONTAL_END_DECLS

#endif
