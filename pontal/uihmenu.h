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
/* Calls proc (node, data) for every node depth first (a node, its
 * children, its next node) until proc answers nonzero. */
PONTAL_API void UI_uiapi_IterateHMenu(HMenuItem *first, HMenuIterateProc proc, void *data);
/* Iteration test: nonzero when the node was read from the entity whose
 * Entno *data (a uint32_t) holds. */
PONTAL_API int32_t UIP_MatchHMenuObject(HMenuItem *node, void *data);

PONTAL_END_DECLS

#endif
