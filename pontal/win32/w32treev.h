/* Tree views: a container window of class "UIP_TREEVIEWCLASS" holding one
 * system tree control and a masked image list. The container runs the
 * toolkit's three phases, turns the tree control's notifications into tree
 * events for the application (UIP_CallTreeViewHandler), which may refuse
 * expansions, selection changes, label edits, drags and drops, and carries
 * out drag and drop of items itself: a drag image, the plus-sign cursor
 * while Ctrl is held, and a timer that scrolls the tree while the pointer
 * is held above or below it. One drag exists at a time in the process.
 *
 * The item operations serve the tree-view interface (pontal/uitree.h).
 * Each takes the container's handle and gives -1 for a window without a
 * tree (no record, no extension or no tree control); items are the tree
 * control's item handles. */
#ifndef PONTAL_WIN32_W32TREEV_H
#define PONTAL_WIN32_W32TREEV_H

#include <stdint.h>

#include "platform/commctrl.h"
#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uitree.h"

/* The container's extension, zero-filled at creation. */
typedef struct TreeViewExt {
  HWND tree;              /* the tree control */
  HIMAGELIST imageList;   /* item images; null when it could not be made */
  HIMAGELIST dragImage;   /* while a drag is in progress, else null */
  HTREEITEM draggedItem;
  uint32_t dragButton;    /* 1 left, 0 right */
  uintptr_t unused;
} TreeViewExt;

/* The id and interval of the auto-scroll timer on the container; the slow
 * zones next to the tree scroll on the first of every three ticks. */
enum { UIP_TREE_SCROLL_TIMER = 1, UIP_TREE_SCROLL_MS = 75, UIP_TREE_SLOW_TICKS = 3 };

PONTAL_BEGIN_DECLS
/* The container, or 0. Options: UI_TREE_* (pontal/uitree.h); the
 * selection always shows. An image list of iconSize x iconSize pixels is
 * attached when it can be made. */
PONTAL_API HWND UIP_win32_CreateTreeView(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                         int32_t width, int32_t height, NfyProc hook, int32_t iconSize,
                                         uint32_t options);
PONTAL_API LRESULT CALLBACK UIP_win32_TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_TreeSubclassProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam);
/* The container's extension, null for any other window. */
TreeViewExt *UIP_win32_TreeViewExtOf(HWND container);

PONTAL_API intptr_t UIP_win32_AddTreeItem(HWND container, intptr_t parent, const TreeItemDesc *item,
                                          intptr_t position);
PONTAL_API int32_t UIP_win32_DeleteTreeItem(HWND container, intptr_t item);
PONTAL_API intptr_t UIP_win32_CopyTreeItem(HWND container, intptr_t item, intptr_t target, int32_t deleteSource);
PONTAL_API intptr_t UIP_win32_GetTreeItemFromPos(HWND container, int32_t x, int32_t y, uint32_t *flags);
PONTAL_API intptr_t UIP_win32_GetTreeItem(HWND container, intptr_t item, int32_t relation);
PONTAL_API int32_t UIP_win32_GetTreeItemData(HWND container, intptr_t item, TreeItemDesc *out);
PONTAL_API int32_t UIP_win32_SetTreeItemData(HWND container, intptr_t item, const TreeItemDesc *desc);
PONTAL_API int32_t UIP_win32_EditTreeItemLabel(HWND container, intptr_t item);
PONTAL_API int32_t UIP_win32_GetTreeItemCheckState(HWND container, intptr_t item);
PONTAL_API int32_t UIP_win32_SetTreeItemCheckState(HWND container, intptr_t item, int32_t state);
PONTAL_API int32_t UIP_win32_AddTreeviewImage(HWND container, const char *name);
PONTAL_END_DECLS

#endif
