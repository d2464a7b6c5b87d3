/* Generation of loaded entities into native windows, as the object
 * interface asks for it. */
#ifndef PONTAL_WIN32_WGTGEN_H
#define PONTAL_WIN32_WGTGEN_H

#include <stdint.h>

#include "pontal/db/database.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* Makes a window entity's native window and its children. */
PONTAL_API void DbGenWindow(int32_t env, Entno window);
/* Shows a generated window as its state says. */
PONTAL_API void DbShowWindow(int32_t env, Entno window);
PONTAL_END_DECLS

#endif
