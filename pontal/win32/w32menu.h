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

PONTAL_BEGIN_DECLS
/* Creates the native bar of a menu root. */
PONTAL_API void DbGenMBar(int32_t env, Entno root);
/* Creates the native pop-up of a set and hooks it in: place 4 under the
 * bar item at native position, 8 under the pop-up item at member index
 * position of the parent set owner, 64 as a pop-up root's menu. */
PONTAL_API void DbGenMenu(int32_t env, Entno set, Entno owner, int32_t position, int32_t place);
/* Inserts the native entry of a visible menu item at position of the
 * parent's native menu (the bar for place 4, the parent set's pop-up for
 * place 8) and applies its values. */
PONTAL_API void DbGenMenuItem(int32_t env, Entno item, Entno parent, int32_t position, int32_t place);
/* Inserts the native separator of a visible separator. */
PONTAL_API void DbGenMSep(int32_t env, Entno separator, Entno set, int32_t position, int32_t place);
/* The native position of a menu item or separator: the visible members
 * before it in its set (one more in a bar that holds a leading extra
 * item); 0 for slot 0, -1 for an entity that is no member of a set. */
PONTAL_API int32_t GetMenuItemPosition(int32_t env, Entno slot);
/* The cascading item whose set a native pop-up was made for, 0 when none
 * (or when that item no longer opens that pop-up). */
PONTAL_API Entno UIP_wgtgen_get_wgt_from_popup(HMENU menu);
/* Menu appliers: check marks of pop-up items, right alignment of bar
 * items, accelerators of pop-up items. 0. */
PONTAL_API int32_t SetCheckedResource(int32_t env, Entno slot);
PONTAL_API int32_t SetRightAlignedResource(int32_t env, Entno slot);
PONTAL_API int32_t SetAcceleratorResource(int32_t env, Entno slot);
PONTAL_END_DECLS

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
