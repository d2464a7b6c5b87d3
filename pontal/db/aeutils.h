/* Entity queries, names and ids, widget release and entity defaults: the
 * read-only look-ups over one environment's entities, the name and object-id
 * generators, ReleaseWidget and the default standard environment of a kind.
 * Every function takes the environment first and trusts it; errors are
 * recorded under the source name "aeutils". */
#ifndef PONTAL_DB_AEUTILS_H
#define PONTAL_DB_AEUTILS_H

#include <stdint.h>

#include "pontal/db/wgtrecs.h"

PONTAL_BEGIN_DECLS

/* Queries. Entnos are returned zero-extended; -1 is all bits set. */
PONTAL_API int32_t UIP_FindWinById(int32_t env, uint32_t resFileId, uint32_t objectId);
PONTAL_API int32_t UIP_FindObjectByWin(int32_t env, Entno window, uint32_t objectId);
PONTAL_API Entno UIP_FindControl(int32_t env, Entno container, uint32_t objectId);
PONTAL_API Entno UIP_FindWgtBySet(int32_t env, Entno set, uint32_t objectId);
PONTAL_API Entno UIP_SearchPanel(int32_t env, Entno container, uint32_t objectId);
PONTAL_API Entno UIP_SearchPropertySheet(int32_t env, Entno container, uint32_t objectId);
PONTAL_API Entno UIP_SearchPropertyPage(int32_t env, Entno sheet, uint32_t objectId);
PONTAL_API Entno UIP_SearchSPanl(int32_t env, Entno window, uint32_t objectId);
PONTAL_API Entno UIP_SearchQVMenuArea(int32_t env, Entno window, uint32_t objectId);
PONTAL_API int32_t FindQVSiblingById(int32_t env, Entno entity, uint32_t objectId);
PONTAL_API Entno FindWgtById(int32_t env, uint32_t objectId);
PONTAL_API Entno FindSetByItem(int32_t env, Entno member);
PONTAL_API Entno FindSetByName(int32_t env, const char *name);
PONTAL_API Entno FindSetByNameByWin(int32_t env, const char *shortName, Entno window);
PONTAL_API Entno FindMItemByNameByWin(int32_t env, const char *shortName, Entno window);
/* The short part of a compound name: after the last "_", or the whole. */
PONTAL_API const char *WgtName(const char *name);
PONTAL_API Entno DbGetWgtWinId(int32_t env, Entno entity);
PONTAL_API Entno DbGetPrevPage(int32_t env, Entno entity);
PONTAL_API int32_t DbIsVisible(int32_t env, Entno entity, int32_t countWindow);
PONTAL_API int32_t UIP_IsDescendant(int32_t env, Entno ancestor, Entno window);
PONTAL_API int32_t DbIsResed(int32_t env);
PONTAL_API int32_t IsVirtualHeightCBox(int32_t env, Entno entity);

/* Names and ids. Name buffers must hold DB_NAME_MAX bytes. */
enum { DB_NAME_MAX = 1024 };
PONTAL_API void GetNewWgtName(int32_t env, EntType kind, Entno parent, char *buffer);
PONTAL_API char *GetNewSetName(int32_t env, char *buffer);
PONTAL_API char *GetNewKyEltName(int32_t env, uint32_t resFileId, char *buffer);
PONTAL_API char *GetNewStringName(int32_t env, uint32_t resFileId, char *buffer);
PONTAL_API uint32_t DbAssignNewWgtId(int32_t env, uint32_t resFileId, Entno source, Entno entity);
PONTAL_API uint32_t GetNewWgtId(int32_t env, uint32_t resFileId, Entno entity);
PONTAL_API int32_t DbFindByValue(int32_t env, Entno item, uint32_t value);
PONTAL_API uint32_t DbGetNewValue(int32_t env, Entno item);
PONTAL_API int32_t DbAssignNewValue(int32_t env, Entno item);

/* The process-wide internal-copy flag: set only while an object is being
 * duplicated; the name generators then hand out fixed names. */
void DbSetInternalCopy(int32_t on);
int32_t DbGetInternalCopy(void);

/* Widget release and defaults. */
PONTAL_API void ReleaseWidget(int32_t env, Entno entity, int32_t destroy);
PONTAL_API int32_t GetDefaultStdEnv(int32_t kind, StdEnv *std);
PONTAL_API Entno UIP_DrawInit(Entno entity);
PONTAL_API void UIP_DrawEnd(void);
PONTAL_API int32_t UIP_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height);

PONTAL_END_DECLS

/* Internal helpers. */
/* The first window at or above start on the parent chain, or 0. */
Entno DbWindowAtOrAbove(int32_t env, Entno start);
/* The head of the chain a QV menu group, QV menu or QV menu item stands in
 * (its parent's chain for its kind), or 0. */
Entno DbQVSiblingChain(int32_t env, Entno entity);

#endif
