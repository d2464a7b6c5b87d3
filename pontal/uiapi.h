/* The toolkit's public interface: environments, resource files, objects,
 * attributes, events, lists, menus and strings (the UI_uiapi_ functions).
 * Usable from C and C++. */
#ifndef PONTAL_UIAPI_H
#define PONTAL_UIAPI_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

/* Stores the address of the toolkit's version text through version; 0, or -1
 * for a null out pointer. The text belongs to the toolkit. */
PONTAL_API int32_t UI_uiapi_CheckVersion(const char **version);

PONTAL_END_DECLS

#endif
