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
#include "pontal/uiwin32.h"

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
/* The container's extension, null for any other window. */
TreeViewExt *UIP_win32_TreeViewExtOf(HWND container);
PONTAL_END_DECLS

#endif
