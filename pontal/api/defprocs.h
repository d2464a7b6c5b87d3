// The notify procedures' operations that the object interface calls by
// name: opening a pop-up menu and bringing a property page to the front.
#ifndef PONTAL_API_DEFPROCS_H
#define PONTAL_API_DEFPROCS_H

#include <cstdint>

#include "pontal/db/database.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
// Tracks the pop-up menu of a menu root: 0 when a command was chosen, -1
// otherwise or on error.
PONTAL_API int32_t MenuOpenProcess(int32_t env, Entno root);
// Brings the page of a property-page tab to the front: 1 when the active
// page changed, 0 otherwise.
PONTAL_API int32_t PropertyPageToggle(int32_t env, Entno tab);
PONTAL_END_DECLS

#endif
