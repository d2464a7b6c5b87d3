/* Run-time menu trees: the HMenuItem node that menus, pull-up menu bars and
 * toolbars are read into and made from, and the tree operations the toolkit
 * itself uses. Usable from C and C++. */
#ifndef PONTAL_UIHMENU_H
#define PONTAL_UIHMENU_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

/* One node, 900 bytes on the original 32-bit layout: the data part (label
 * to accelerator text) and the five links. */
typedef struct HMenuItem {
  char label[256];          /* text, "&" before the mnemonic character */
  char icon[128];
  char name[128];           /* entity name of the item */
  uint32_t object;          /* Entno of the menu item or separator */
  uint32_t objectId;
  uint32_t flags;           /* value 2: checked */
  uint32_t type;            /* 0 plain, 1 radio, 2 check, 3 separator */
  uint32_t enabled;
  uint32_t hidden;
  uint32_t state;
  uint32_t helpId;
  char quickHelp[256];
  uint32_t keyElement;
  uint32_t accelKey;
  uint32_t accelModifiers;
  uint32_t accelCharacter;
  char accelText[64];
  struct HMenuItem *currentChild;
  struct HMenuItem *firstChild;
  struct HMenuItem *parent;
  struct HMenuItem *previous;
  struct HMenuItem *next;
} HMenuItem;

typedef int32_t (*HMenuIterateProc)(HMenuItem *node, void *data);

/* Reads the menu of a window (its first menu root) or of a menu root into a
 * new tree that belongs to the caller; null when there is none. */
PONTAL_API void UI_uiapi_GetHMenuData(int32_t object, HMenuItem **tree);
/* Makes a menu bar (pull-down, replacing the native menus of the window's
 * menu roots) or a pop-up menu of a window from a tree: the new menu root,
 * 0 when none was made. Each node's object field receives its entity. */
PONTAL_API int32_t UI_uiapi_CreatePullDownMenu(int32_t window, HMenuItem *tree);
PONTAL_API int32_t UI_uiapi_CreatePopupMenu(int32_t window, HMenuItem *tree);
/* Deep copy of the chain from first, the copies' parent set to parent. */
PONTAL_API HMenuItem *UI_uiapi_CopyHMenuData(const HMenuItem *first, HMenuItem *parent);
/* Frees the chain and every descendant, and clears *tree. */
PONTAL_API void UI_uiapi_DestroyHMenuData(HMenuItem **tree);
/* Calls proc (node, data) for every node depth first (a node, its
 * children, its next node); a nonzero answer ends the walk of that node's
 * chain (an enclosing chain goes on). */
PONTAL_API void UI_uiapi_IterateHMenu(HMenuItem *first, HMenuIterateProc proc, void *data);
/* A new node holding a copy of item's data, linked relative to *root: -1
 * before it (becoming *root when it was first), -2 as its first child, -3
 * after the last node of its chain, n >= 0 after n steps along the chain;
 * unlinked with a null or empty root, or n beyond the chain. Null when no
 * node could be made. */
PONTAL_API HMenuItem *UI_uiapi_AddHMenuItem(HMenuItem **root, const HMenuItem *item, int32_t position);
/* Unlinks node (from its parent's first and current child and *root too)
 * and frees it with its descendants. 0. */
PONTAL_API int32_t UI_uiapi_DeleteHMenuItem(HMenuItem **root, HMenuItem *node);
/* Removes the mnemonic marker from every label of the tree. */
PONTAL_API void UI_StripHMenuMnemonics(HMenuItem *first);
/* Iteration test: nonzero when the node was read from the entity whose
 * Entno *data (a uint32_t) holds. */
PONTAL_API int32_t UIP_MatchHMenuObject(HMenuItem *node, void *data);

PONTAL_END_DECLS

#endif
