/* Run-time menu items and pop-up menus: menu items and separators added to
 * a menu (a set of a menu root or of a cascading item) while the program
 * runs, QV menu items and whole QV menu groups, an entry's position, and
 * how a pop-up menu opens (the entry under the cursor, the mouse button it
 * tracks, the window that receives its commands). Usable from C and C++.
 *
 * All work on environment 1. Results: 0, or -1 with an error recorded:
 * 40 a missing argument, 33 an invalid value (an id below 1), 38 a bad
 * position, 2 a bad id or kind. Descriptor words are pointer-sized; texts
 * that a descriptor holds in place stay byte arrays. */
#ifndef PONTAL_UIMENU_H
#define PONTAL_UIMENU_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

typedef struct MenuItemDesc {
  intptr_t set;        /* the menu that receives the item */
  intptr_t position;   /* 1 .. member count + 1 */
  intptr_t checkMark;  /* row of the check-mark table: 1 radio, 2 check mark */
  const char *label;   /* may be null or empty */
  intptr_t menuBar;    /* not 0: the set is a bar's top level; exactly 1 also redraws the bar */
  intptr_t item;       /* out: the new item */
} MenuItemDesc;

typedef struct MenuSeparatorDesc {
  intptr_t set;
  intptr_t position;
  intptr_t separator;  /* out */
} MenuSeparatorDesc;

enum { UI_QVITEM_NAME_BYTES = 1028 };

typedef struct QVMenuItemDesc {
  intptr_t menu;      /* the QV menu */
  intptr_t link;      /* 0 append, 1 first, n after the (n-1)-th item */
  const char *label;  /* may be null or empty */
  char name[UI_QVITEM_NAME_BYTES]; /* empty on entry: receives the generated name */
  intptr_t item;      /* out */
} QVMenuItemDesc;

/* A QV menu group: a head of 80 words followed by one description of 177
 * words per menu. Head: 0 block, 1 name (text), 2 second text, 3 (out)
 * group id, 4 (out) object number, 5 a number for the group, 6 menu count,
 * 8 .. 10 the level's numbers. Menu: 0 menu number 1, 1 mode (0 or 1), 3 ..
 * 5 menu numbers 2 to 4, 6 (out) object number, 7 name (text), 8 item
 * count, then up to 24 items of 7 words from word 9: 0 (out) id, 1 value,
 * 2 (out) object number, 4 label (text), 5 name (text), 6 link position. */
enum {
  UI_QVGROUP_HEAD_WORDS = 80,
  UI_QVMENU_WORDS = 177,
  UI_QVITEM_FIRST_WORD = 9,
  UI_QVITEM_WORDS = 7,
  UI_QVMENU_MAX_ITEMS = 24
};
typedef struct QVMenuGroupDesc {
  uintptr_t head[UI_QVGROUP_HEAD_WORDS];
  /* the menu descriptions follow in the same block */
} QVMenuGroupDesc;
/* The words of menu i of a group description. */
static inline uintptr_t *UI_QVGroupMenu(QVMenuGroupDesc *desc, int32_t i) {
  return (uintptr_t *)(void *)desc + UI_QVGROUP_HEAD_WORDS + (intptr_t)i * UI_QVMENU_WORDS;
}

PONTAL_API int32_t UI_uiapi_CreateMenuItem(MenuItemDesc *desc);
PONTAL_API int32_t UI_uiapi_CreateMenuSeparator(MenuSeparatorDesc *desc);
PONTAL_API int32_t UI_uiapi_CreateQVMenuItem(QVMenuItemDesc *desc);
PONTAL_API int32_t UI_uiapi_CreateQVMenuGroup(QVMenuGroupDesc *desc);
/* The 1-based place of a menu item or separator in its set; -1 without an
 * error when it is not (or no longer) there. */
PONTAL_API int32_t UI_uiapi_GetMenuItemPos(int32_t entry, int32_t *position);
/* The entry a pop-up menu opens under the cursor. */
PONTAL_API int32_t UI_uiapi_SetPopupMenuPos(int32_t root, int32_t entry);
PONTAL_API int32_t UIP_SetPopupMenuPos(int32_t env, int32_t root, int32_t entry);
/* 1 left, 3 also the right button; -1 without error for another button. */
PONTAL_API int32_t UI_uiapi_SetPopupTrackButton(int32_t root, int32_t button);
/* The window that receives a pop-up's commands: any id is stored; one that
 * is no generated window or draw area when the pop-up opens falls back to
 * the root's parent window. */
PONTAL_API int32_t UI_uiapi_SetPopupOwner(int32_t root, int32_t owner);


/* QV menu layout. A mapped group's items are made text buttons (a mode-1
 * menu also gets a framing panel) and laid out in one row or column of a
 * QV menu area: menus placed from the start left to right (top to bottom)
 * from 6 pixels in, menus placed from the end back from the far edge, items
 * 2 apart and menus the area's separation apart; a group mapped after
 * others continues where they ended. data is the group's QV data record
 * (UI_ATTR_QV_DATA). 0, or -1 with error 2 for a bad area or group. */
PONTAL_API int32_t UI_uiapi_InitQVMenuSystem(void);
PONTAL_API int32_t UI_uiapi_MapMenuGroup(int32_t area, int32_t group, const uintptr_t *data);
/* Marks the group: it stays visible until the next UI_uiapi_UpdateQVMenus
 * or UI_uiapi_MapMenuGroup hides it. */
PONTAL_API int32_t UI_uiapi_UnmapMenuGroup(int32_t area, int32_t group);
PONTAL_API int32_t UI_uiapi_UpdateQVMenus(void);

PONTAL_END_DECLS

#endif
