/* Entity building and unlinking: look-ups by name and of menu sets, the
 * generation of a window's children in their fixed order (AGBuildWgt), the
 * per-kind unlink functions that entity deletion calls for every entity it
 * removes, and the un-logging that lets an entity be linked again elsewhere.
 * Errors are recorded under the source name "appgendb". */
#ifndef PONTAL_DB_APPGENDB_H
#define PONTAL_DB_APPGENDB_H

#include <stdint.h>

#include "pontal/db/wgtrecs.h"

PONTAL_BEGIN_DECLS

PONTAL_API int32_t WinHasMdi(int32_t env, Entno window);
PONTAL_API Entno FindWgtByName(int32_t env, const char *name);
PONTAL_API Entno FindWinByName(int32_t env, const char *name);
PONTAL_API Entno FindMenuArea(int32_t env, Entno window);
PONTAL_API Entno FindMenu(int32_t env, Entno menuRoot, Entno set);
PONTAL_API Entno SearchForSetid(int32_t env, Entno set, Entno sought);
PONTAL_API Entno FindSetidInMenu(int32_t env, Entno set, Entno sought);
PONTAL_API void AGBuildWgt(int32_t env, Entno window);
PONTAL_API int32_t UnlinkMenu(int32_t env, Entno set);
PONTAL_API int32_t UnlinkMenuItem(int32_t env, Entno item);
PONTAL_API int32_t UnlinkQVSysBlockWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkQVFuncWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkQVBlockWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkQVMessageWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkQVLevelWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkQVMenuGroupWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkQVMenuWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkQVMenuItemWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkQVMenuAreaWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkWinWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkPanelWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkSPanlWgt(int32_t env, Entno slot);
PONTAL_API void UnlinkPropertySheetWgt(int32_t env, Entno slot);
PONTAL_API void UnlinkPropertyPageWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnlinkCtrlWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnLogPanelWgt(int32_t env, Entno slot);
PONTAL_API int32_t UnLogCtrlWgt(int32_t env, Entno slot);

PONTAL_END_DECLS

/* The head of the chain that entity stands in, as linking placed it (null
 * for windows' MDI children no chain holds, sets, menu entries, tabs and
 * shift buttons, and for entities that are in no chain). */
Entno *DbChainHeadOf(int32_t env, Entno entity);

/* The head of the controls chain of a window, panel, scrolled panel or
 * property page; null for any other entity. DbFirstControl: its first
 * control, 0 for none. */
Entno *DbControlChain(int32_t env, Entno container);
inline Entno DbFirstControl(int32_t env, Entno container) {
  const Entno *chain = DbControlChain(env, container);
  return chain != nullptr ? *chain : 0;
}

/* Takes a slot out of a chain; lowers counter when it was there. */
bool DbUnhook(int32_t env, Entno *head, Entno slot, uint32_t *counter);

#endif
