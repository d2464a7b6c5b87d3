/* Deep copies of entity trees: the walks that DbCopyAny runs after copying a
 * window, panel, scrolled panel, property sheet, property page or menu root,
 * copying every child of the source under the copy (through DbCopyAny again,
 * so a whole tree is copied in one call). The walks read only the source and
 * never change it; the copies are recorded, not generated. */
#ifndef PONTAL_DB_TRAVWGT_H
#define PONTAL_DB_TRAVWGT_H

#include <stdint.h>

#include "pontal/db/database.h"

PONTAL_BEGIN_DECLS

/* Controls, then the window's own panels, scrolled panels and property
 * sheets. QV menu areas and MDI child windows are not copied. */
PONTAL_API void TravWindow(int32_t env, Entno window, Entno copy);
/* Controls, then nested panels (depth first), then property sheets. */
PONTAL_API void TravPanel(int32_t env, Entno panel, Entno copy);
/* Controls, then nested scrolled panels (depth first), then its panels. */
PONTAL_API void TravSPanl(int32_t env, Entno spanl, Entno copy);
/* Every page with its tab and children; the copy has its own shift buttons. */
PONTAL_API void TravPropertySheet(int32_t env, Entno sheet, Entno copy);
/* Controls, then the page's own panels (with everything nested in them). */
PONTAL_API void TravPropertyPage(int32_t env, Entno page, Entno copy);
/* The members of the root's set and every submenu below them, into the
 * copy's (empty, top-level) set. */
PONTAL_API void TravMenuItem(int32_t env, Entno root, Entno copy);

PONTAL_END_DECLS

#endif
