/* The two ready-made dialogs with which an application lets its user arrange
 * toolbars: the toolbar manager (lists the managed toolbars with a check box
 * each, makes, deletes, resets, renames and colours them, switches quick
 * help and large buttons for all) and the customisation dialog (the menu
 * tree in four tree views and a palette of the chosen menu's items to drag
 * onto toolbars or onto free space). Both are windows of the application's
 * resource file "uicustom", found along the resource search path: window 1
 * the manager, window 2 the customisation dialog, with the object ids the
 * functions below name. Usable from C and C++; environment 1. */
#ifndef PONTAL_UICUSTOM_H
#define PONTAL_UICUSTOM_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uievent.h"
#include "pontal/uihmenu.h"
#include "pontal/uipersist.h"

PONTAL_BEGIN_DECLS

/* Called after every event of a managed toolbar. */
typedef int32_t (*ToolbarManagerCallback)(int32_t toolbar, EventRecord *record, uintptr_t data);

/* What UI_uiapi_ToolbarManager builds from. toolbars: the layout to make
 * (as UI_uiapi_PersistGet (UI_PERSIST_TOOLBARS, ...) gives it, ended by an
 * entry without a button tree), or null. tips: 1 quick help on, 0 off.
 * buttonSize: 24 or 36 (0 counts as 24). */
typedef struct ToolbarManagerSettings {
  const char *helpFile;
  PersistToolbarEntry *toolbars;
  intptr_t tips;
  intptr_t buttonSize;
  ToolbarManagerCallback callback;
  uintptr_t callbackData;
  HMenuItem *menus;
} ToolbarManagerSettings;

/* Mode 0 (re)builds the managed toolbars from the settings without showing
 * the dialog: every toolbar made before is deleted, floating ones are made
 * first, docked ones per dock server in position order. Mode 1 builds them
 * when not yet built and runs the dialog modally: the result of its nested
 * event loop once the dialog is closed. 0 for other modes; -1 when
 * "uicustom" cannot be loaded. */
PONTAL_API int32_t UI_uiapi_ToolbarManager(int32_t mode, int32_t parent, const ToolbarManagerSettings *settings);
/* Shows the customisation dialog on the property page given, for the menu
 * tree (which must outlive the dialog); parent -1 takes the manager's
 * parent and menu tree and page 6 (-1 when the manager was not built or
 * has no menu tree). 0, or -1 when "uicustom" cannot be loaded. */
PONTAL_API int32_t UI_uiapi_CustomizationManager(int32_t parent, int32_t page, HMenuItem *menus);
/* Makes a managed toolbar (at most 256) in parent: flags as ToolbarData's
 * style, hidden 1 to start hidden, position (-5555, -5555) for 60 pixels
 * right and below the last one made. Without a name the toolbar is the
 * user's (named after string 9 of "uicustom", its one button a copy of
 * item); with a name item is its button tree. The toolbar's id, or -1. */
PONTAL_API int32_t UIP_AddManagedToolbar(uint32_t flags, int32_t parent, int32_t hidden, int32_t x, int32_t y,
                                         int32_t width, int32_t height, const char *name, const HMenuItem *item,
                                         int32_t mode, void *state);

PONTAL_END_DECLS

#endif
