/* The object interface: bringing loaded windows to life and back (generate,
 * show, hide, un-initialise, reparent, centre, copy, delete, repaint,
 * raise), finding objects by the resource file's object numbers and walking
 * the entity tree, and small services on generated objects (focus, cursors,
 * property pages, positions, window states, invalidation, text fields).
 * Usable from C and C++.
 *
 * The UI_uiapi_ functions work on environment 1; each UIP_ twin takes the
 * environment first. Object ids are entity slots. Results: 0 or an id on
 * success, -1 on failure (most record error 2 with the offending value),
 * -2 for an operation the object does not offer (error 20). */
#ifndef PONTAL_UIOBJECT_H
#define PONTAL_UIOBJECT_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

/* ---- Life cycle ---- */

/* Generates a window that has no native window yet, with its children; 0
 * (also for an id that is no window, which is left alone), -1 for a window
 * already generated. */
PONTAL_API int32_t UI_uiapi_InitWindow(int32_t window);
PONTAL_API int32_t UIP_InitWindow(int32_t env, int32_t window);
/* Centres window over reference and keeps it on the screen. */
PONTAL_API int32_t UI_uiapi_CenterWindow(int32_t window, int32_t reference);
PONTAL_API int32_t UIP_CenterWindow(int32_t env, int32_t window, int32_t reference);
/* Shows a generated object; a blocking modal window (mode 1) returns only
 * when its nested modal loop ends. Never generates. */
PONTAL_API int32_t UI_uiapi_MapObject(int32_t object);
PONTAL_API int32_t UIP_MapObject(int32_t env, int32_t object);
PONTAL_API int32_t UI_uiapi_UnmapObject(int32_t object);
PONTAL_API int32_t UIP_UnmapObject(int32_t env, int32_t object);
/* Asks the window to close (its close handler may refuse); the entity, its
 * children and handlers stay, so it can be initialised again. */
PONTAL_API int32_t UI_uiapi_UninitWindow(int32_t window);
PONTAL_API int32_t UIP_UninitWindow(int32_t env, int32_t window);
/* Makes window belong to parent (before it is generated); -1, nothing
 * recorded, for a bad pair, or a parent that window already owns. */
PONTAL_API int32_t UI_uiapi_WinSetParent(int32_t parent, int32_t window);
PONTAL_API int32_t UIP_WinSetParent(int32_t env, int32_t parent, int32_t window);
/* A deep copy under the same parent: its id, or -1. */
PONTAL_API int32_t UI_uiapi_DupObject(int32_t object);
PONTAL_API int32_t UIP_DupObject(int32_t env, int32_t object);
/* Deletes an object with its children (a top-level window with the windows
 * that belong to it). */
PONTAL_API int32_t UI_uiapi_DeleteObject(int32_t object);
PONTAL_API int32_t UIP_DeleteObject(int32_t env, int32_t object);
PONTAL_API int32_t UIP_DeletePropertyPage(int32_t env, int32_t page);
/* Repaints the object's native window now. */
PONTAL_API int32_t UI_uiapi_UpdateObject(int32_t object);
PONTAL_API int32_t UI_uiapi_ObjectBringToFront(int32_t object);
PONTAL_API int32_t UIP_ObjectBringToFront(int32_t env, int32_t object);

/* ---- Look-ups and iterators ---- */

PONTAL_API int32_t UI_uiapi_FindWinById(int32_t resFile, int32_t number);
PONTAL_API int32_t UI_uiapi_FindObjectByWin(int32_t window, int32_t number);
/* The next slot above previous that is not a set (of resource file resFile,
 * or any slot, free ones included, for -1); 0 at the end. */
PONTAL_API int32_t UI_uiapi_GetNextObject(int32_t resFile, int32_t previous);
/* previous 0 gives the head of the container's list, else previous's next
 * sibling; 0 at the end, -1 (error 2) for a bad container or previous. */
PONTAL_API int32_t UI_uiapi_GetNextWin(int32_t previous);
PONTAL_API int32_t UI_uiapi_GetNextCtrl(int32_t container, int32_t previous);
PONTAL_API int32_t UI_uiapi_GetNextPanel(int32_t container, int32_t previous);
PONTAL_API int32_t UI_uiapi_GetNextPanelByWin(int32_t window, int32_t previous);
PONTAL_API int32_t UI_uiapi_GetNextSPanelByWin(int32_t window, int32_t previous);
PONTAL_API int32_t UI_uiapi_GetNextPropertySheet(int32_t container, int32_t previous);
PONTAL_API int32_t UI_uiapi_GetNextPropertyPage(int32_t sheet, int32_t previous);
PONTAL_API int32_t UI_uiapi_GetNextFunction(int32_t previous);
PONTAL_API int32_t UI_uiapi_GetNextBlock(int32_t previous);
PONTAL_API int32_t UI_uiapi_GetNextMenuGroup(int32_t block, int32_t previous);
/* 1 window ... 23 toolbar; -1 (error 2) for a kind without public type. */
PONTAL_API int32_t UI_uiapi_GetObjectType(int32_t object);
PONTAL_API int32_t UI_uiapi_FindBlockById(int32_t resFile, int32_t number);
PONTAL_API int32_t UI_uiapi_FindFunctionById(int32_t resFile, int32_t number);
PONTAL_API int32_t UI_uiapi_FindObjectByBlock(int32_t block, int32_t number);
PONTAL_API int32_t UI_uiapi_FindObjectByMenuGroup(int32_t group, int32_t number);
PONTAL_API int32_t UI_uiapi_FindObjectByMenu(int32_t menu, int32_t number);
/* The set (menu or submenu) that holds the window's menu item number. */
PONTAL_API int32_t UI_uiapi_FindMenuByItem(int32_t window, int32_t number);
/* The object number (not the id) of the checked radio button directly in a
 * window or panel; 0 when none. */
PONTAL_API int32_t UI_uiapi_FindSelectedRadioObject(int32_t container);
PONTAL_API int32_t UIP_FindSelectedRadioObject(int32_t env, int32_t container);
typedef void (*UIEnumProc)(int32_t object, uintptr_t clientData);
/* Calls proc for everything inside a window (a menu root once); 0. */
PONTAL_API int32_t UI_uiapi_EnumWindowObjects(int32_t window, UIEnumProc proc, uintptr_t clientData);
PONTAL_API int32_t UIP_EnumWindowObjects(int32_t env, int32_t window, UIEnumProc proc, uintptr_t clientData);
PONTAL_API int32_t UIP_EnumMenu(int32_t env, int32_t set, UIEnumProc proc, uintptr_t clientData);

/* ---- Geometry, focus, cursors, property pages ---- */

PONTAL_API int32_t UI_uiapi_ApplyResizeFlags(int32_t object);
PONTAL_API int32_t UIP_ApplyResizeFlags(int32_t env, int32_t object);
PONTAL_API int32_t UI_uiapi_ObjectGainFocus(int32_t object);
PONTAL_API int32_t UIP_ObjectGainFocus(int32_t env, int32_t object);
PONTAL_API int32_t UI_uiapi_ObjectUseCursor(int32_t object, const char *name);
PONTAL_API int32_t UIP_ObjectUseCursor(int32_t env, int32_t object, const char *name);
PONTAL_API int32_t UI_uiapi_ObjectSetCursor(int32_t object, const char *name);
PONTAL_API int32_t UIP_ObjectSetCursor(int32_t env, int32_t object, const char *name);
PONTAL_API int32_t UI_uiapi_SetPropertyPage(int32_t page);
PONTAL_API int32_t UIP_SetPropertyPage(int32_t env, int32_t page);
PONTAL_API int32_t UI_uiapi_GetPropertyPageByIndex(int32_t sheet, int32_t index);
PONTAL_API int32_t UIP_GetPropertyPageByIndex(int32_t env, int32_t sheet, int32_t index);
PONTAL_API int32_t UI_uiapi_GetActivePropertyPage(int32_t sheet);
PONTAL_API int32_t UIP_GetActivePropertyPage(int32_t env, int32_t sheet);
PONTAL_API int32_t UI_uiapi_GetPropertyPageTab(int32_t page);
PONTAL_API int32_t UIP_GetPropertyPageTab(int32_t env, int32_t page);
PONTAL_API int32_t UI_uiapi_EditPropertyPageLabel(int32_t page, int32_t maxLength, const char *text);
/* Points are {x, y}; source or target 0 or -1 mean the screen. */
PONTAL_API int32_t UI_uiapi_TranslatePosition(int32_t source, const int32_t *point, int32_t target, int32_t *result);
PONTAL_API int32_t UIP_TranslatePosition(int32_t env, int32_t source, const int32_t *point, int32_t target,
                                         int32_t *result);
PONTAL_API int32_t UI_uiapi_GetObjectCursorPos(int32_t object, int32_t *result);
PONTAL_API int32_t UIP_GetObjectCursorPos(int32_t env, int32_t object, int32_t *result);
/* 0 maximise, 1 minimise, 2 restore, 3 tile, 4 cascade, 5 arrange icons,
 * 6 focus, 7 flash, 8 raise. */
PONTAL_API int32_t UI_uiapi_WindowConfigure(int32_t window, int32_t operation);
PONTAL_API int32_t UIP_WindowConfigure(int32_t env, int32_t window, int32_t operation);
/* rect {x, y, width, height}, or null for the whole object. */
PONTAL_API int32_t UI_uiapi_RectInval(int32_t object, const int32_t *rect);
PONTAL_API int32_t UIP_RectInval(int32_t env, int32_t object, const int32_t *rect);
/* Invalidates the whole object, as UI_uiapi_RectInval without rectangle. */
PONTAL_API int32_t UI_uiapi_ObjectInval(int32_t object);
/* 1 cut, 2 copy, 3 clear, 4 paste, 5 undo on a text field. */
PONTAL_API int32_t UI_uiapi_ObjectExtendedOpt(int32_t object, int32_t operation);
PONTAL_API int32_t UIP_ObjectExtendedOpt(int32_t env, int32_t object, int32_t operation);
PONTAL_API int32_t UI_uiapi_ObjectDisplayMode(int32_t object, int32_t mode);
PONTAL_API int32_t UIP_ObjectDisplayMode(int32_t env, int32_t object, int32_t mode);
PONTAL_API int32_t UI_uiapi_GetScrolledPanelPos(int32_t panel, int32_t *result);
/* 1 select all, 2 nothing, 3 start to end. */
PONTAL_API int32_t UI_uiapi_TextSelect(int32_t object, int32_t mode, int32_t start, int32_t end);
PONTAL_API int32_t UI_uiapi_TextEnableMenu(int32_t object, int32_t on);
PONTAL_API int32_t UI_uiapi_GetNumMouseButtons(void);
PONTAL_API int32_t UI_uiapi_GetScreenResolution(int32_t *width, int32_t *height);
PONTAL_API int32_t UI_uiapi_Beep(void);

PONTAL_END_DECLS

#endif
