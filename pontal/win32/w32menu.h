/* Native menus of menu roots: a menu root (kind 231) becomes a native menu
 * bar attached to its window or a free pop-up menu; its set's menu items
 * and separators become native entries whose command identifiers are the
 * items' slots, and each cascading item's set a native pop-up. The menu
 * halves of the resource appliers keep those entries in step with the
 * entities: visibility, enabled state, check marks, right alignment,
 * labels and accelerators. */
#ifndef PONTAL_WIN32_W32MENU_H
#define PONTAL_WIN32_W32MENU_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

#ifdef __cplusplus
#include <string>

/* Builds a menu root's native menu; a bar is attached to the root's window
 * (growing it by the bar's height), or, when the window has no native
 * window yet, the bar's height is stored through height (when given). */
void BuildMenuRootWgt(int32_t env, Entno root, int32_t *height);
/* Every member of a pop-up set with its sub-menus. */
void DbGenMenuItems(int32_t env, Entno set);
/* The sub-menu of a visible pop-up item, the member at index of set: its
 * pop-up hooked under the item and its members inserted. */
void DbGenSubMenu(int32_t env, Entno item, Entno set, int32_t index);
/* The text of an item's native entry: its label, and in pop-ups a tab and
 * its accelerator label. Any length. */
std::string GetMenuItemLabel(int32_t env, Entno item);
/* Builds the first menu root among a window's children; its native menu
 * through menu. */
void GetWindowMenuRoot(int32_t env, Entno window, HMENU *menu, int32_t *height);

/* The menu halves of the shared appliers, for menu items, separators, sets
 * and menu roots (the appliers hand these kinds over): 0. */
int32_t UIP_wgtgen_MenuVisibility(int32_t env, Entno slot);
int32_t UIP_wgtgen_MenuEnabled(int32_t env, Entno slot);
int32_t UIP_wgtgen_MenuLabel(int32_t env, Entno slot);
int32_t UIP_wgtgen_MenuKeyElt(int32_t env, Entno slot);
/* Forgets the pop-up table (tests). */
void UIP_wgtgen_ResetMenus();
#endif

#endif
