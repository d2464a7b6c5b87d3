/* The tree-view interface: make a tree view in place of a placeholder
 * object, and add, copy, delete and walk its items, read and change their
 * texts, images, data and check boxes, edit their labels and add images to
 * its image list. Usable from C and C++; environment 1.
 *
 * Items are the tree's own item handles (pointer-sized); -1 as a parent is
 * the root. Every item operation turns the tree-view id into its native
 * window first: an id outside 1 .. highest slot records error 2 and gives
 * -1; an id without a generated window gives -1 and records nothing.
 * Otherwise the result is the tree view's own (see below).
 *
 * The tree's handler (callback kind 41) gets event type 38 with eight
 * pointer-sized words from UI_EVW_TREE on: reason, answer, flag, item,
 * second item, x, y, text. The handler answers by setting the answer word;
 * where a reason may be refused, an answer of 0 refuses it, and a drop is
 * carried out only on an answer of exactly 1. With no handler nothing is
 * refused and nothing is dropped. */
#ifndef PONTAL_UITREE_H
#define PONTAL_UITREE_H

#include <stdint.h>

#include "pontal/export.h"

/* An item as it is added, read and changed. The text holds at most 1024
 * characters and a NUL; a text that is not terminated within them is read
 * as its first 1024 characters. */
typedef struct TreeItemDesc {
  char text[1028];
  uint32_t flags;         /* UI_TREE_ITEM_* */
  int32_t image;          /* index in the image list */
  int32_t selectedImage;  /* shown while the item is selected */
  uintptr_t data;         /* the application's word */
} TreeItemDesc;

enum { UI_TREE_ITEM_BOLD = 1, UI_TREE_ITEM_EXPANDED = 2, UI_TREE_ITEM_SELECTED = 8 };

/* Tree options of UI_uiapi_CreateTreeview; the selection always shows. */
enum {
  UI_TREE_LINES = 1,        /* lines between items */
  UI_TREE_EDIT_LABELS = 2,  /* labels may be edited */
  UI_TREE_BUTTONS = 4,      /* plus and minus buttons */
  UI_TREE_ROOT_LINES = 8,   /* lines and buttons at the root too */
  UI_TREE_CHECK_BOXES = 16  /* a check box before every item */
};

/* Reasons of the tree's notification word 0. */
enum {
  UI_TREE_EXPANDED = 2,       /* flag 1 expanded, 2 collapsed, 3 toggled */
  UI_TREE_EXPANDING = 3,      /* may be refused */
  UI_TREE_SELECTED = 4,       /* item the new, second the old selection; flag 9 mouse, 10 keys, 8 else */
  UI_TREE_SELECTING = 5,      /* may be refused */
  UI_TREE_EDIT_BEGIN = 7,     /* may be refused */
  UI_TREE_EDIT_END = 8,       /* text the new label; may be refused */
  UI_TREE_DRAG_BEGIN = 9,     /* flag 1 move, 0 copy (Ctrl); x, y the press; may be refused */
  UI_TREE_DROP = 10,          /* item the dragged one, second the target; carried out on answer 1 */
  UI_TREE_DROPPED = 11,       /* item the new copy, second the dragged one */
  UI_TREE_CHECK_CHANGED = 12  /* flag the new state (1 checked); x, y and refusal for clicks only */
};

/* Hit flags of UI_uiapi_GetTreeItemFromPos. */
enum {
  UI_TREE_HIT_ABOVE = 1,
  UI_TREE_HIT_BELOW = 2,
  UI_TREE_HIT_NOWHERE = 4,
  UI_TREE_HIT_ON_ITEM = 8,  /* icon, label or state icon */
  UI_TREE_HIT_BUTTON = 16,
  UI_TREE_HIT_ICON = 32,
  UI_TREE_HIT_INDENT = 64,
  UI_TREE_HIT_LABEL = 128,
  UI_TREE_HIT_RIGHT_OF_LABEL = 256,
  UI_TREE_HIT_STATE_ICON = 512,
  UI_TREE_HIT_LEFT = 1024,
  UI_TREE_HIT_RIGHT = 2048
};

PONTAL_BEGIN_DECLS
/* A tree view taking the placeholder's window, parent, box, name, standard
 * environment and help block, with images of imageSize x imageSize pixels
 * and the UI_TREE_* options; the placeholder is deleted. Generated when
 * the placeholder was. The tree view's id, or -1 (placeholder -1 or
 * without record). */
PONTAL_API int32_t UI_uiapi_CreateTreeview(int32_t placeholder, int32_t imageSize, uint32_t options);
/* Position 0 first, 1 last, else the item after which it goes. The new
 * item, 0 when it was not made. */
PONTAL_API intptr_t UI_uiapi_AddTreeItem(int32_t tree, intptr_t parent, const TreeItemDesc *item,
                                         intptr_t position);
/* Copies the item with its children as the next sibling of target; with
 * deleteSource 1 the item goes afterwards (a move). The copy, or 0 when
 * target lies inside the item's subtree. */
PONTAL_API intptr_t UI_uiapi_CopyTreeItem(int32_t tree, intptr_t item, intptr_t target, int32_t deleteSource);
/* Item -1 deletes every item, -2 empties the image list. */
PONTAL_API int32_t UI_uiapi_DeleteTreeItem(int32_t tree, intptr_t item);
/* Relation -1 the first item, 0 the selection, 1 the first child, 2 the
 * first visible, 3 the next sibling, 4 the next visible, 5 the parent, 6
 * the previous sibling, 7 the previous visible item; 0 for none. */
PONTAL_API intptr_t UI_uiapi_GetTreeItem(int32_t tree, intptr_t item, int32_t relation);
/* The item at a point of the tree (flags may be null). */
PONTAL_API intptr_t UI_uiapi_GetTreeItemFromPos(int32_t tree, int32_t x, int32_t y, uint32_t *flags);
PONTAL_API int32_t UI_uiapi_GetTreeItemData(int32_t tree, intptr_t item, TreeItemDesc *out);
PONTAL_API int32_t UI_uiapi_SetTreeItemData(int32_t tree, intptr_t item, const TreeItemDesc *desc);
PONTAL_API int32_t UI_uiapi_EditTreeItemLabel(int32_t tree, intptr_t item);
/* 0 unchecked, 1 checked, -1 without check box. */
PONTAL_API int32_t UI_uiapi_GetTreeItemCheckState(int32_t tree, intptr_t item);
/* State 0 or 1 sets the item and all its descendants, 2 and 3 only the
 * item (to 0 or 1); each item set raises UI_TREE_CHECK_CHANGED. */
PONTAL_API int32_t UI_uiapi_SetTreeItemCheckState(int32_t tree, intptr_t item, int32_t state);
/* Appends the named icon of the resource sources: its index, -1 when the
 * image list refuses it, 0 for an empty or unknown name. */
PONTAL_API int32_t UI_uiapi_AddTreeviewImage(int32_t tree, const char *name);
PONTAL_END_DECLS

#endif
