/* The toolkit's native layer: the exported calls that take or give Win32
 * handles and records (HWND, HDC, RECT, window messages): the per-kind
 * notification hooks (Exec<Kind>Nfy) and window procedures, the window
 * record hash, top-level and MDI windows, geometry, modality, accelerators,
 * widget generation and resource appliers by window, native menus, and the
 * native parts of the list box, combo box, toolbars, dock servers, pull-up
 * menus, property sheets, splitters, scroll bars, spin boxes, sliders,
 * owner-drawn buttons, text edits and tree views.
 *
 * It brings in the platform layer's Win32 names (platform/windows.h), which
 * clash with X11's: a program keeps its use of this header in files that do
 * not include X11's headers. Everything else it needs is in
 * pontal/uientdb.h. The groups follow the toolkit's reference. */
#ifndef PONTAL_UIWIN32_H
#define PONTAL_UIWIN32_H

#include <stdint.h>

#include "platform/windows.h"
#include "pontal/export.h"
#include "pontal/uientdb.h"

/* The form of a kind's notification hook (Exec<Kind>Nfy), as the entity
 * records hold it. */
typedef uint32_t (*NfyProc)(uint32_t phase, HWND window, uint32_t message, WPARAM wparam, LPARAM lparam,
                            uint32_t *handled);

PONTAL_BEGIN_DECLS

/* Widget release and entity defaults */
PONTAL_API void UIP_xcompat_PrepareDC(HDC dc);

/* List contents from sets */
/* Replaces the items of the combo box of a choice box (a choice box shown as
 * a spin box, or a window the toolkit did not make, is left alone). */
PONTAL_API void FillCBoxFromSet(int32_t env, uint16_t set, HWND comboBox);
/* Replaces the rows of a toolkit list box and selects the rows of the
 * checked items. */
PONTAL_API void FillLBoxFromSet(int32_t env, uint16_t set, HWND listBox);

/* Property-sheet tab geometry */
/* Background colours: the entity's own colour index, else the colour of the
 * first page (or sheet) asked for, which is kept for the whole process. */
PONTAL_API COLORREF GetPropertyPageBgColor(int32_t env, uint16_t page);
PONTAL_API COLORREF GetPropertySheetBgColor(int32_t env, uint16_t sheet);
/* The size of a tab: its label measured in the sheet's window, plus 20 by 6
 * (an icon adds 32 to the width and makes it at least 24 + 6 high); {0, 0}
 * in a sheet that shows no tabs. -1 with the size {12, 8} when the tab, its
 * record or its label text is missing or the text cannot be measured (size
 * may be null: -1). */
PONTAL_API int32_t UIP_get_ptab_extents(int32_t env, uint16_t tab, SIZE *size);

/* Focus and window utilities */
/* point, in the client coordinates of from, into those of to, in place. 0, or
 * -1 when an argument is null or the conversion is missing. */
PONTAL_API int32_t UIP_ConvertRelativePt(HWND from, HWND to, POINT *point);
/* The screen point at which the pop-up menu of root opens with its set's
 * current entry under the cursor (the cursor position when it has none), and
 * marks that entry highlighted. 0, or -1 when a native call it needs is
 * missing. */
PONTAL_API int32_t UIP_GetPopupMenuPos(int32_t env, uint16_t root, POINT *point);
/* A screen rectangle as {x, y, width, height} with x, y in the window's
 * client coordinates. 0, or -1 when an argument is null or the conversion is
 * missing. */
PONTAL_API int32_t UIP_RectToClient(HWND window, const RECT *screen, int32_t box[4]);
/* The system font's lfHeight plus 2; the menu is not looked at. */
PONTAL_API int32_t UIP_win32_GetMenuItemHeight(HMENU menu);
/* Adds MFS_HILITE to the state of the item at position. */
PONTAL_API void UIP_xcompat_HiliteMenuItem(HMENU menu, int32_t position);

/* Event loop, event frames and event queue */
/* Every keyboard message goes to window while it is set (null: none). */
PONTAL_API void UIP_uiapi_SetKeyRedirectWindow(HWND window);

/* Default notify procedures */
PONTAL_API uint32_t ExecDockServerNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                      LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecDrawAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                    LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecIAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecPUMenuNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                  uint32_t *handled);
PONTAL_API uint32_t ExecPropertyPageNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                        LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecPropertyPageShiftNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                             LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecPropertyPageTabNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                           LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecSPanlNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecSplitterNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                    LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecTAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecToolbarNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                   LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecTreeViewNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                    LPARAM lParam, uint32_t *handled);
/* Fires the expose handler (kind 10) of window's object with the update
 * rectangle of the paint in progress. 1 when it ran. */
PONTAL_API int32_t UIP_CallExposeHandler(int32_t env, HWND window);
/* Fills the current frame with the key event of message for object (source
 * is the object the key was typed in) and calls object's handler of kind. 1
 * when the handler ran. */
PONTAL_API int32_t UIP_CallKeyHandler(int32_t env, uint16_t object, uint16_t source, uint32_t kind,
                                      uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t *handled);
/* Gives the window that contains object (an MDI child's frame for an MDI
 * child) the button (kinds 2, 3, 29) or key (kinds 4, 5, 37) event first. 1
 * when the window's handler ran. */
PONTAL_API int32_t UIP_CallWindowHandler(int32_t env, uint16_t object, uint32_t kind, uint32_t message,
                                         WPARAM wParam, LPARAM lParam, uint32_t *handled);
/* For WM_KEYDOWN: walks from window up its native parents to the first
 * object whose help-validate callbacks accept the key and that has a help
 * handler (kind 21), and fires it. 0 when a help event was fired, else -1. */
PONTAL_API int32_t UIP_CheckHelpKey(int32_t env, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
/* Turns a native message into the object's callback (the message-to-kind
 * map of the toolkit). 1 when a handler ran. */
PONTAL_API uint32_t UIP_PostNotify(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                   uint32_t *handled);
/* Fires the pre-events (kinds 31, 32, 33) of button presses, double clicks
 * and key presses, also while events are ignored; a handler that sets the
 * consumed byte (word 532) makes *handled 1. 1 when a handler ran. */
PONTAL_API uint32_t UIP_PreNotify(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                  uint32_t *handled);
/* The button mask and pointer position of a client-area mouse message. */
PONTAL_API void UIP_SetPointerFields(EventRecord *record, uint32_t message, WPARAM wParam, LPARAM lParam);
/* Physical button 1..3 of a mouse message; for the point messages the place
 * of the low word of wParam in the tablet map (0 without map or match). */
PONTAL_API uint32_t UIP_win32_MessageToButtonIndex(uint32_t message, WPARAM wParam);

/* Window, menu and property-page notifications */
/* Focus-in (in 1) or focus-out of the menu entry of a WM_MENUSELECT. 1 when
 * a handler ran. */
PONTAL_API int32_t UIP_CallMenuFocusHandler(int32_t env, HWND window, WPARAM wParam, LPARAM lParam,
                                            int32_t in);
/* Fires the frame-tracking handler (kind 40) of object with the screen
 * rectangle (left, top, right, bottom) made relative to its native parent. */
PONTAL_API int32_t UIP_CallNonClientHandler(int32_t env, uint16_t object, const RECT *rect);
/* After a pop-up menu: sends window the button releases that the menu's
 * tracking swallowed (before and after are UI_STATE_* masks). */
PONTAL_API void UIP_ReplayButtonRelease(HWND window, uint32_t before, uint32_t after, uint32_t trackButton);
/* 1 for a window record created modal, else 0. */
PONTAL_API int32_t UIP_win32_IsModalWindow(HWND window);
PONTAL_API void UIP_xcompat_PageToggled(HWND window);

/* Input utilities */
/* The native window holding the mouse capture, null when none. */
PONTAL_API HWND UIP_GetCapture(void);
/* A user event was sent or posted to window. */
PONTAL_API void UIP_xcompat_UserEventSent(HWND window);

/* Dock-server and splitter interfaces */
/* Takes a pane off both sides (nothing when absent): 0, or -1 for a window
 * that is no splitter. */
PONTAL_API int32_t UIP_win32_SplitterRemove(HWND splitter, HWND pane);

/* Control notifications and notification relays */
PONTAL_API uint32_t ExecCBoxNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                uint32_t *handled);
PONTAL_API uint32_t ExecLBoxNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                uint32_t *handled);
PONTAL_API uint32_t ExecScrollBarNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                     LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecSliderNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                  uint32_t *handled);
PONTAL_API uint32_t ExecTButNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                uint32_t *handled);
PONTAL_API uint32_t ExecTEdNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                               uint32_t *handled);
/* 0 enter (kind 45), 1 leave (kind 24). */
PONTAL_API int32_t UIP_CallEnterLeaveHandler(HWND window, int32_t leave);
PONTAL_API int32_t UIP_CallHelpHandler(HWND window, uintptr_t *request);
PONTAL_API int32_t UIP_CallSplitterHandler(HWND window, uintptr_t *payload);
PONTAL_API int32_t UIP_CallToolbarHandler(HWND window, uintptr_t *payload);
/* The relays of the native controls and of quick help: each fires the
 * handler of the window's object with the payload words and copies the
 * answers back. 0, or -1 without client data, payload or handler. */
PONTAL_API int32_t UIP_CallTreeViewHandler(HWND window, uintptr_t *payload);
PONTAL_API int32_t UIP_win32_GetSliderScaleInfo(HWND window, ScaleInfo *scale);
PONTAL_API int32_t UIP_win32_SBarGetInfo(HWND window, int32_t *minimum, int32_t *maximum, int32_t *position,
                                         int32_t *step);

/* Attribute interface */
PONTAL_API int32_t UIP_get_backing_store(HWND window, uint32_t *on);
PONTAL_API int32_t UIP_set_backing_store(HWND window, uint8_t on);
/* The first font made, with its face (into name, which takes 32 bytes),
 * style, height and charset; null (nothing written) before any. */
PONTAL_API HFONT UIP_win32_GetDefaultFont(char *name, uint32_t *style, int32_t *height, uint32_t *charset);
/* {numeric, minimum, maximum, step, value, valid}; value and valid only
 * when both pointers are given. */
PONTAL_API int32_t UIP_win32_SButGetRange(HWND window, int32_t *numeric, int32_t *minimum, int32_t *maximum,
                                          int32_t *step, int32_t *value, int32_t *valid);
PONTAL_API int32_t UIP_win32_TEditGetInsertMode(HWND window, int32_t *insert);
/* The native window of a handle: the handle itself. */
PONTAL_API HWND UIP_xcompat_WindowOf(HWND handle);

/* Attribute accessors: object state, windows, buttons, menus and QV data */
/* The flags, -1 without record. */
PONTAL_API int32_t UIP_win32_GetResizeFlags(HWND window);
/* 1 when on, else 0 (also for windows that are no text buttons). */
PONTAL_API int32_t UIP_win32_TButGetState(HWND window);
PONTAL_API void UIP_xcompat_SetExpertMode(HWND window, int32_t mode);

/* Attribute accessors: geometry, colour values, labels, texts and list boxes */
PONTAL_API void UIP_xcompat_GetWindowOffset(HWND window, int32_t *dx, int32_t *dy);

/* Window and object life cycle */
/* Repaints now: 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_UpdateObject(HWND window);

/* Object look-ups and iterators */
/* The first checked radio button among the container's direct children; 0
 * when none or for a window that is no container. */
PONTAL_API HWND UIP_win32_FindSelectedRadio(HWND container);

/* Object geometry, focus, cursors and property pages */
/* 1 cut, 2 copy, 3 clear, 4 paste, 5 undo (H): 1 when sent, else 0. */
PONTAL_API int32_t UIP_win32_CBoxExtendedOpt(HWND window, int32_t operation);
PONTAL_API int32_t UIP_win32_GetScrolledPanelPos(HWND window, int32_t *hmin, int32_t *hmax, int32_t *hpos,
                                                 int32_t *vmin, int32_t *vmax, int32_t *vpos);
/* InvalidateRect with erase (rect null: all): 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_InvalidateRect(HWND window, const RECT *rect);
/* 1 while a level keeps the window disabled, else 0. */
PONTAL_API int32_t UIP_win32_IsModalDisabled(HWND window);
PONTAL_API int32_t UIP_win32_MDIArrangeIcons(HWND window);
PONTAL_API int32_t UIP_win32_MDICascade(HWND window);
/* Of an MDI client, or of a window with one: 0, or -1 otherwise. */
PONTAL_API int32_t UIP_win32_MDITile(HWND window);
PONTAL_API int32_t UIP_win32_SButExtendedOpt(HWND window, int32_t operation);
PONTAL_API int32_t UIP_win32_SButTextSelect(HWND window, int32_t mode, int32_t start, int32_t end);
PONTAL_API int32_t UIP_win32_TEditExtendedOpt(HWND window, int32_t operation);
PONTAL_API HCURSOR UIP_xcompat_SetCursor(HCURSOR cursor);

/* List-item interface */
PONTAL_API int32_t UIP_win32_LBoxSetCellPen(HWND window, int32_t frameStyle);

/* Pull-up menu interface */
/* The object of the item's current child, else of its first usable child
 * (else its last child); -1 when there is none. */
PONTAL_API int32_t UIP_win32_PullupGetCurrentChild(HWND bar, int32_t item);
/* The index-th second-list cell gets a menu (or -1 for none), its current
 * item (by object) and a copy of label. 0, -1 for a window that is no bar. */
PONTAL_API int32_t UIP_win32_PullupSetMenu(HWND bar, int32_t index, int32_t menu, int32_t current,
                                           const char *label);
/* Resizes both cell lists (counts clamp to 0 .. 31) and sets the given
 * rectangles of their cells. */
PONTAL_API void UIP_win32_SetPullupDimension(HWND bar, int32_t count1, const uint32_t (*cells1)[4],
                                             int32_t count2, const uint32_t (*cells2)[4]);
/* A non-null tree replaces the bar's tree (the old one is destroyed). */
PONTAL_API void UIP_win32_SetPullupPullDownView(HWND bar, HMenuItem *tree);

/* Toolbar interface */
/* {x, y, width, height} of the button showing item, or of its nearest
 * shown ancestor: 0, or -1 when none is shown. */
PONTAL_API int32_t UIP_win32_GetToolbarItemRect(HWND toolbar, HMenuItem *item, int32_t *rect);
/* The toolbar's resize box {x, y, width, height}; a floating toolbar's x
 * and y are the screen position of its client origin. 0 or -1. */
PONTAL_API int32_t UIP_win32_GetToolbarRect(HWND toolbar, int32_t *rect);

/* Tree-view interface */
PONTAL_API int32_t UIP_win32_DeleteTreeItem(HWND container, intptr_t item);
PONTAL_API int32_t UIP_win32_EditTreeItemLabel(HWND container, intptr_t item);
PONTAL_API int32_t UIP_win32_GetTreeItemCheckState(HWND container, intptr_t item);
PONTAL_API int32_t UIP_win32_GetTreeItemData(HWND container, intptr_t item, TreeItemDesc *out);
PONTAL_API intptr_t UIP_win32_GetTreeItemFromPos(HWND container, int32_t x, int32_t y, uint32_t *flags);

/* Quick help */
/* The native window of the toolkit object under the cursor, or null; its
 * record goes to *record and its quick-help text (the toolbar item's label,
 * or the help block's quick-help string; null without) to *text. An object
 * with a help block makes its help id the pointer's help context. */
PONTAL_API HWND UIP_uiapi_ObjectUnderCursor(WgtRecord **record, char **text);

/* WinInfo record and window-handle hash */
/* Marks a window's extension for a forced resize. */
PONTAL_API void UIP_win32_ForceResize(HWND window);
/* The record's {slot, env} pair, null without record. */
PONTAL_API uint32_t *UIP_win32_GetClientData(HWND window);
/* The menu of UIP_win32_GetOwnerWindow (window). */
PONTAL_API HMENU UIP_win32_GetOwnerMenu(HWND window);
/* The record's owner, else the window itself; 0 without record. */
PONTAL_API HWND UIP_win32_GetOwnerWindow(HWND window);
/* Enters info under window at the head of its bucket, so it shadows an
 * older record of the same handle: 1, or 0 when no node can be had. */
PONTAL_API int32_t UIP_win32_HashAdd(HWND window, WinInfo *info);
/* The record of the newest node for window, null when there is none. */
PONTAL_API WinInfo *UIP_win32_HashFind(HWND window);
/* Unlinks and frees the newest node for window; nothing when none. */
PONTAL_API void UIP_win32_HashRemove(HWND window);
/* A zero-filled record entered under window; null (nothing entered) when
 * memory runs out. The caller fills kind and the rest. */
PONTAL_API WinInfo *UIP_win32_create_win_info(HWND window);
/* Removes window's node and frees its record; ext is the caller's to free
 * first (the common handler does so on WM_DESTROY). */
PONTAL_API void UIP_win32_free_win_info(HWND window);
/* The record of window, null for a window the toolkit did not make. */
PONTAL_API WinInfo *UIP_win32_win_info(HWND window);

/* Window procedures and the common message handler */
/* Paints the update rectangle from the bitmap: 1 painted, 0 when the window
 * has no backing store or no bitmap. */
PONTAL_API int32_t UIP_paint_backing_store(HWND window, const RECT *update);
/* Removes every record whose owner or target is window, so that no binding
 * outlives its windows: 1 when one was removed, else 0. */
PONTAL_API int32_t UIP_win32_AccelDeleteClient(HWND window);
/* The common handler: phase 0 runs before the hook's phase 1, phase 2 after
 * it (default processing first); phase 1 returns 0 at once. handled may be
 * null; the handler sets *handled when it consumed the message. */
PONTAL_API LRESULT UIP_win32_CommonHandler(uint32_t phase, HWND window, WinInfo *info, UINT message,
                                           WPARAM wParam, LPARAM lParam, uint32_t *handled);
/* The window and update rectangle recorded at the last WM_PAINT a toolkit
 * window received; null pointers are skipped. */
PONTAL_API void UIP_win32_GetLastPaintRect(HWND *window, RECT *rect);
/* Logical button 1..3 of a mouse message (through the tablet map), the low
 * word of wParam for the point messages, 0 for other messages. */
PONTAL_API uint32_t UIP_win32_MessageToButton(uint32_t message, WPARAM wParam);
/* window moved or changed size: posts a re-alignment to every splitter of
 * the same parent that holds it as a pane (nothing during a re-alignment). */
PONTAL_API void UIP_win32_SplitterPaneChanged(HWND window);

/* Top-level windows and MDI */
/* An MDI client in parent, shown; options bit 4 gives it a vertical, bit 1
 * a horizontal scroll bar. A client of zero geometry fills its frame and
 * takes the frame's look; one with a geometry keeps it. 0 on failure. */
PONTAL_API HWND UIP_win32_CreateMDIClient(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                          int32_t width, int32_t height, NfyProc hook, const char *title,
                                          uint32_t options, int32_t ignored);
/* The box a window has when neither maximised nor minimised: its resize
 * box now, else the placement's normal rectangle. 0, or -1. */
PONTAL_API int32_t UIP_win32_GetRestoreRectangle(HWND window, int32_t *rect);
/* Tiles (tile 1) or cascades the client's children, giving caption-less
 * children a dialog frame for the arrangement. */
PONTAL_API void UIP_win32_MDIArrangeWithFrames(HWND client, int32_t tile);
PONTAL_API LRESULT CALLBACK UIP_win32_MDIClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API WinInfo *UIP_win32_MDIFindClient(HWND client);
/* The state, brought up to date from the active child: 0, or -1 for a null
 * argument or a window that is no MDI client. */
PONTAL_API int32_t UIP_win32_MDIGetState(HWND client, uint32_t *state);
/* 0, or -1 when already registered or without memory. */
PONTAL_API int32_t UIP_win32_MDIRegister(HWND client, WinInfo *info);
/* Maximises (2) or restores (1) the active child when the state differs;
 * without one only stores the state. 0 or -1 as above. */
PONTAL_API int32_t UIP_win32_MDISetState(HWND client, uint32_t state);
/* 0, or -1 when not registered. */
PONTAL_API int32_t UIP_win32_MDIUnregister(HWND client);
PONTAL_API int32_t UIP_win32_SetRestoreRectangle(HWND window, const int32_t *rect);
/* A maximised window (or MDI child waiting to show maximised) keeps rect
 * for its restore: 0. 1 when the caller must set the resize box itself
 * (also for a window without window record). */
PONTAL_API int32_t UIP_win32_SetZoomedResBox(HWND window, const int32_t *rect);
PONTAL_API LRESULT CALLBACK UIP_win32_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API void UIP_xcompat_DrawWindowCreated(HWND window);
PONTAL_API void UIP_xcompat_WindowCreated(HWND window, WinInfo *info, int32_t type);

/* Geometry, resize boxes and relayout */
/* Applies the relayout or placement a hidden window kept pending, when show
 * is set; a container then shows its children's pending geometry too. 1
 * when the window's size changed, else 0. */
PONTAL_API int32_t UIP_win32_ApplyPending(HWND window, WinInfo *info, uint32_t show, uint32_t status,
                                          uint32_t notify);
/* The application changed parent's geometry from oldBox: child follows, now
 * when shown, when it is shown otherwise. 0, or -1 for a null argument or a
 * child without record. */
PONTAL_API int32_t UIP_win32_ApplyResizeFlags(HWND child, HWND parent, const int32_t *oldBox);
/* {0, 0, client width, client height}: the requested client size of a
 * top-level, owned or MDI-child window, the outer size of anything else. */
PONTAL_API int32_t UIP_win32_GetClientArea(HWND window, int32_t *rect);
/* Where the client area starts inside the window's outer rectangle. */
PONTAL_API void UIP_win32_GetClientOffset(HWND window, int32_t *dx, int32_t *dy);
/* The box, the pending one while a placement waits: 0, or -1. */
PONTAL_API int32_t UIP_win32_GetResBox(HWND window, int32_t *box);
/* The box in screen coordinates: 0, or -1 for a null argument, a window
 * without record or one inside no toolkit window. */
PONTAL_API int32_t UIP_win32_GetScreenRect(HWND window, int32_t *rect);
/* Tells the entity's hook (phase 1, UIP_WM_RELAYOUT with no sizes) that a
 * control was laid out again: 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_NotifyRelayout(HWND window);
/* Lays child out again for its parent's change from the old to the new
 * client size (sizes: old w, old h, new w, new h) and stores the new float
 * geometry through x, y, width, height; nothing when an argument is null or
 * an old size is 0. A result under one pixel leaves the window where it is. */
PONTAL_API void UIP_win32_RelayoutChild(HWND child, WinInfo *info, const int32_t *sizes, float *x, float *y,
                                        float *width, float *height);
/* Makes the client area width x height by growing the window by its frame;
 * 0 also when it already is, -1 when the window is null, maximised or
 * without record. */
PONTAL_API int32_t UIP_win32_SetClientSize(HWND window, int32_t width, int32_t height);
/* Moves and sizes the window to box now when it shows, when it is shown
 * otherwise: 0 (also without record, changing nothing), or -1 for a null
 * argument. */
PONTAL_API int32_t UIP_win32_SetResBox(HWND window, const int32_t *box);
/* Sends WM_SHOWWINDOW to every child below the container that has a
 * relayout pending, descending through the others. */
PONTAL_API void UIP_win32_ShowChildren(HWND container, uint32_t show, uint32_t status);
/* box: x, y, width, height; left as it is. */
PONTAL_API void UIP_xcompat_AdjustPlacement(HWND window, WinInfo *info, int32_t *box);

/* Modality stack */
/* The innermost level's modal window; 0 without levels or window. */
PONTAL_API HWND UIP_win32_GetModalWindow(void);
/* Pops modal's level and every level inside it, innermost first: 0, or -1
 * when no level has that window. A null window pops the innermost level
 * pushed without one. */
PONTAL_API int32_t UIP_win32_PopModal(HWND modal);
/* Pushes a level for modal (null: a dialog or message box, whose windows
 * are found from reactivate's entity): 0, or -1 when modal already has a
 * level, neither window has a record, memory runs out or more than 512
 * windows would be disabled (nothing changes then). */
PONTAL_API int32_t UIP_win32_PushModal(HWND modal, HWND reactivate);

/* Accelerators and mnemonics */
/* Adds one combination (modifiers, then the virtual key, or the character
 * in upper case when the key is 0) to object's record, made when the object
 * has none. The first addition of a sequence replaces an existing record's
 * combinations; further ones with done 0 add to them, and done ends the
 * sequence. 1, or 0 when memory runs out. */
PONTAL_API int32_t UIP_win32_AccelAdd(uint32_t type, int32_t done, HWND owner, HANDLE target, uint32_t object,
                                      uint32_t virtualKey, uint32_t modifiers, int32_t character);
/* Binds Alt + character to a text button (owner its parent): 1 or 0. */
PONTAL_API int32_t UIP_win32_MnemonicAccelAdd(HWND button, uint32_t object, int32_t character);

/* Control attributes and backing store */
PONTAL_API int32_t UIP_generate_backing_store(HWND window, int32_t width, int32_t height);
/* Backing store of window records: the off-screen bitmap the drawing device
 * draws into and WM_PAINT copies to the screen. */
PONTAL_API int32_t UIP_release_backing_store(HWND window);
/* The red, green and blue bytes of both colours into the non-null pointers. */
PONTAL_API int32_t UIP_win32_GetControlColors(HWND window, uint32_t *fgRed, uint32_t *fgGreen,
                                              uint32_t *fgBlue, uint32_t *bgRed, uint32_t *bgGreen,
                                              uint32_t *bgBlue);
PONTAL_API HFONT UIP_win32_GetControlFont(HWND window);
PONTAL_API HCURSOR UIP_win32_GetCursor(HWND window);
PONTAL_API int32_t UIP_win32_GetFrameStyle(HWND window);
PONTAL_API HICON UIP_win32_GetIcon(HWND window);
PONTAL_API int32_t UIP_win32_GetJustification(HWND window);
/* The procedure the window's default processing goes to; 0 without record. */
PONTAL_API WNDPROC UIP_win32_GetOrigProc(HWND window);
/* The pattern, 0 without record. */
PONTAL_API int32_t UIP_win32_GetPattern(HWND window);
PONTAL_API int32_t UIP_win32_SetCursor(HWND window, HCURSOR cursor);
/* A panel's label is erased and drawn again at its new place. */
PONTAL_API int32_t UIP_win32_SetJustification(HWND window, uint8_t flags);
PONTAL_API void UIP_xcompat_ResetDefaultFont(HWND window, int32_t value);
PONTAL_API void UIP_xcompat_SetBackingStore(HWND window, uint8_t on);
PONTAL_API void UIP_xcompat_SetDefaultFont(HFONT font);

/* Text buttons, text areas and panels */
PONTAL_API LRESULT CALLBACK UIP_win32_PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API int32_t UIP_win32_SetCancelButton(HWND window, uint32_t on);
/* Makes (on 1) the push button its owner window's default (cancel) button,
 * clearing the previous one's mark, or (on 0) no longer: 0, or -1 for any
 * other window or a button without owner window record. */
PONTAL_API int32_t UIP_win32_SetDefaultButton(HWND window, uint32_t on);
/* Checks (on 1) or unchecks a radio button and unchecks the other radio
 * buttons among its siblings; 0. Nothing for other windows. */
PONTAL_API int32_t UIP_win32_SetRadio(HWND window, uint32_t on);
PONTAL_API LRESULT CALLBACK UIP_win32_TAreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_TButProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Sets a text button on or off (a radio button with its group, a check box
 * its check mark): 0, or -1 for any other window. */
PONTAL_API int32_t UIP_win32_TButSetState(HWND window, uint32_t on);
PONTAL_API void UIP_xcompat_DefaultLook(HWND window, int32_t flag);
PONTAL_API void UIP_xcompat_DesignWidget(HWND window);
PONTAL_API void UIP_xcompat_ExpertButton(HWND window);
PONTAL_API void UIP_xcompat_FocusButton(HWND window, int32_t value);
PONTAL_API void UIP_xcompat_PushButtonCreated(HWND window, int32_t value);

/* Platform utilities and fonts */
/* The cached font for face (letter case ignored), style, height and
 * charset, made on first use with fewer and fewer attributes until one is
 * made, the stock system font last: never null. */
PONTAL_API HFONT UIP_win32_CreateFont(const char *face, uint32_t style, int32_t height, uint32_t charset);
/* GetParent, or the window itself when it has no parent. */
PONTAL_API HWND UIP_win32_GetParentOrSelf(HWND window);

/* Portability layer */
PONTAL_API void UIP_xcompat_AdjustPosition(HWND window, WinInfo *info, int32_t *x, int32_t *y);
PONTAL_API void UIP_xcompat_AdjustSize(HWND window, WinInfo *info, int32_t *width, int32_t *height);
PONTAL_API BOOL UIP_xcompat_AdjustWindowRect(int32_t type, RECT *rect, DWORD style, DWORD exStyle);
/* After a window's caption, menu or borders changed: redraw the frame, and
 * with move set recompute it by moving the window. */
PONTAL_API void UIP_xcompat_ApplyWindowParts(HWND window, int32_t ignored, int32_t ignored2, int32_t ignored3,
                                             int32_t move, const RECT *rect, int32_t redraw);
PONTAL_API void UIP_xcompat_BeginPageLayout(HWND window);
/* A monochrome bitmap from bottom-up source rows of ((width + 31) / 32) * 4
 * bytes, copied top-down into buffer (height rows of ((width + 15) / 16) * 2
 * bytes, which the caller provides). */
PONTAL_API HBITMAP UIP_xcompat_CreateMonoBitmap(int32_t ignored, int32_t ignored2, const uint8_t *bits,
                                                uint8_t *buffer, int32_t width, int32_t height);
PONTAL_API BOOL UIP_xcompat_DeleteObject(HGDIOBJ object);
/* DrawFocusRect when dc and rect are both given. */
PONTAL_API void UIP_xcompat_DrawFocusRect(HWND ignored, HDC dc, const RECT *rect, int32_t ignored2);
/* The spin box's two frames (style 1 in its record's colours): around the
 * whole client area and around the arrows, from the field's width + 1. */
PONTAL_API void UIP_xcompat_DrawSpinFrames(HWND window, WinInfo *info, SpinExt *ext);
PONTAL_API void UIP_xcompat_EnableScrollBar(HWND window, int32_t bar, int32_t enable);
PONTAL_API void UIP_xcompat_EndPageLayout(HWND window);
PONTAL_API void UIP_xcompat_ForceUpdate(HWND window);
PONTAL_API BOOL UIP_xcompat_GetWindowRect(HWND window, RECT *rect);
PONTAL_API void UIP_xcompat_LabelChanged(HWND window, int32_t value, char *buffer);
/* Makes and shows the caret of an edit: as high as the font, at most the
 * window; as wide as a mean character in overwrite mode, else 1. */
PONTAL_API void UIP_xcompat_MakeCaret(HWND window, int32_t overwrite);
PONTAL_API BOOL UIP_xcompat_MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                                       int32_t repaint);
/* In overwrite typing removes the character at the caret (a double-byte
 * character whole), unless text is selected or it is a carriage return. */
PONTAL_API void UIP_xcompat_OverwriteNextChar(HWND edit);
/* The pointer's button state is being read; *state is left as it is. */
PONTAL_API void UIP_xcompat_QueryPointer(HWND window, uint32_t *state);
/* Scrolls the whole client horizontally by dx and updates the window. */
PONTAL_API void UIP_xcompat_ScrollWindowX(HWND window, int32_t dx, int32_t ignored);
/* The range 1 .. maximum, redrawn. */
PONTAL_API void UIP_xcompat_SetScrollRange(HWND window, int32_t bar, int32_t ignored, int32_t maximum);
/* 0: the child is never skipped here. */
PONTAL_API int32_t UIP_xcompat_SkipChild(WinInfo *info, HWND *child);

/* Enabling and focus traversal */
/* Activates a top-level or owned window unless it is active already (MDI
 * children and embedded windows are left alone): 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_ActivateWindow(HWND window);
/* 1 when the window may take the focus: shown, enabled, and a list box
 * with rows, an edit that is not read-only, a checked radio button or any
 * other control (never a text or icon area). */
PONTAL_API int32_t UIP_win32_CanTakeFocus(HWND window);
/* Forgets the window's remembered focus control: 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_ClearSavedFocus(HWND window);
/* The subtree of window follows enable, except what was disabled on its
 * own; windows without record are left alone with their subtrees. */
PONTAL_API void UIP_win32_EnableChildren(HWND window, uint32_t enable);
/* The next (forward 1) or previous window of the tab order of info's
 * window that can take the focus, wrapping once; info's own window when it
 * is the only one; 0 when none. */
PONTAL_API HWND UIP_win32_FindNextFocusable(WinInfo *info, uint32_t forward);
/* Gives the focus to UIP_win32_FindNextFocusable: 0, or -1 when there is no
 * candidate or it is the excluded window. */
PONTAL_API int32_t UIP_win32_FocusNext(WinInfo *info, uint32_t forward, HWND excluded);
/* Focuses window so that control gets the focus (an MDI child is activated
 * through its client instead): 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_FocusWindow(HWND window, HWND control);
/* Gives window the keyboard focus: a control is remembered by its window
 * and focused when it shows; an MDI child is activated through its client.
 * 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_GiveFocus(HWND window);
/* 1 when the focus is on window or one of its direct children. */
PONTAL_API int32_t UIP_win32_HasFocusWithin(HWND window);
/* 1 for a shown and enabled radio text button. */
PONTAL_API int32_t UIP_win32_IsActiveRadio(HWND window);
PONTAL_API int32_t UIP_win32_IsRadio(HWND window);
/* BM_GETCHECK of a radio text button, else 0. */
PONTAL_API int32_t UIP_win32_IsRadioChecked(HWND window);
/* The next (forward 1) or previous shown and enabled radio button among
 * the elements of the tab order that share info's parent; 0 at another
 * parent or the end of the order (no wrap). */
PONTAL_API HWND UIP_win32_NextRadio(WinInfo *info, uint32_t forward);
/* Enables or disables window and what it contains, marking it disabled on
 * its own: 1, or 0 without record. */
PONTAL_API int32_t UIP_win32_SetEnabled(HWND window, uint32_t enable);

/* Widget generation */
PONTAL_API uint32_t ExecPanelNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecWinNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                               uint32_t *handled);
/* Creation: the container, or 0 when the class cannot be registered or the
 * container cannot be made. Style 0 counts as 2. */
PONTAL_API HWND UIP_win32_CreateCBox(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *label,
                                     int32_t style);
/* A panel of class "UIP_PANELCLASS" with label as its window text, shown
 * without activation; clientData is {slot, env}. 0 when the class cannot be
 * registered or the system refuses the window (a panel without record is
 * kept). */
PONTAL_API HWND UIP_win32_CreatePanel(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                      int32_t width, int32_t height, NfyProc hook, const char *label);
/* Creates the container at x, y of width x height in parent with its record
 * (client data {slot, environment}, hook) and its ScrollBar child,
 * vertical for orientation 4, else horizontal. The container, or 0 when the
 * class cannot be registered, the container or child cannot be made. A
 * container whose record cannot be made is returned without child. */
PONTAL_API HWND UIP_win32_CreateSBar(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *label,
                                     int32_t orientation);
/* Creates the spin box at x, y of width x height in parent with its record
 * (client data {slot, environment}, hook), its field holding text. The
 * container, or 0 when a window, the record or the extension cannot be
 * made. */
PONTAL_API HWND UIP_win32_CreateSBut(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *text);
/* Creates the panel at x, y of width x height in parent with its record
 * (client data {slot, environment}, hook): bars bit 1 a horizontal scroll
 * bar, bit 4 a vertical one, each over 0..1000 at 0. The panel (also when
 * its record cannot be made), or 0 when the class cannot be registered or
 * the window not made. */
PONTAL_API HWND UIP_win32_CreateSPanel(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, NfyProc hook, const char *label,
                                       uint32_t bars);
/* Creates the slider container at x, y of width x height in parent with its
 * record (client data {slot, environment}, hook) and the trackbar filling
 * it, vertical for orientation 4. The container, or 0 when the class
 * cannot be registered or the container not made. */
PONTAL_API HWND UIP_win32_CreateSlider(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, NfyProc hook, const char *label,
                                       int32_t orientation);
/* Creates a splitter in parent between pane1 and pane2 (x, y, w, h are not
 * used: the bar is placed from the panes, and pane 2 is moved beside it).
 * The bar, or 0 when the class cannot be registered, a pane is null or the
 * window cannot be made. A step below 1 counts as 1. */
PONTAL_API HWND UIP_win32_CreateSplitter(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                         int32_t width, int32_t height, HWND pane1, HWND pane2,
                                         int32_t thickness, int32_t step, uint32_t flags, NfyProc hook);
/* A text area of class "UIP_TAREACLASS", as the panel. */
PONTAL_API HWND UIP_win32_CreateTArea(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                      int32_t width, int32_t height, NfyProc hook, const char *label);
/* A BUTTON of the style subclassed into the toolkit's procedure; clientData
 * is {slot, env}. 0 when the system refuses the window or no record can be
 * made (the window is destroyed again). */
PONTAL_API HWND UIP_win32_CreateTButton(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                        int32_t width, int32_t height, NfyProc hook, const char *label,
                                        int32_t style);
/* Creates the native window of a window entity, hidden unless embedded.
 * width and height are the client size wanted, x and y the outer position
 * (in the MDI client for type 2); type 0 top-level (topmost when asked), 1
 * owned by parent (modal for mode 1 or 2), 2 an MDI child of parent's MDI
 * client (made when parent has none), 3 embedded in parent. For an MDI
 * child the extra style's WS_MAXIMIZE or WS_MINIMIZE is the state it shows
 * in. 0 when the classes cannot be registered, an MDI child has no usable
 * parent or the system refuses the window; a window whose record cannot be
 * made is returned without one. */
PONTAL_API HWND UIP_win32_CreateWindow(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, NfyProc hook, const char *title,
                                       int32_t type, int32_t topmost, uint32_t extraStyle, int32_t mode,
                                       HMENU menu);
PONTAL_API int32_t UIP_win32_SetIcon(HWND window, HICON icon);
/* The image of that name (kind 0 bitmap, 1 icon, 2 cursor), newest source
 * first, in the current icon size; an icon name may begin with a size prefix
 * "@:" and three characters ("@:016"). librariesOnly passes over archives
 * (name may then be a numeric resource id). 0 when no source has it. */
PONTAL_API HANDLE UIP_win32_load_resource(const char *name, int32_t kind, int32_t librariesOnly);

/* Resource appliers */
/* The font description (face, style, size, charset), else the named font,
 * else the kind's look-and-feel font, else named font 0: the font applied,
 * or null. With force set the default font is handed on even without a
 * native window (to the portability layer). A named font index of 12 or
 * more is stored back as 0. */
PONTAL_API HFONT SetFontResource(int32_t env, uint16_t slot, int32_t force);
/* The edit field's style (H): 1, nothing done without edit field; 0
 * without record. */
PONTAL_API int32_t UIP_win32_CBoxGetStyle(HWND window, uint32_t *style);
PONTAL_API int32_t UIP_win32_CBoxSetStyle(HWND window, uint32_t style);
/* UIP_win32_CreateFont of the first four; the fifth is ignored. */
PONTAL_API HFONT UIP_win32_GetFont(const char *face, uint32_t style, int32_t height, uint32_t charset,
                                   int32_t ignored);
/* The edit field's text limit: 0, or -1 for a window that is no spin box. */
PONTAL_API int32_t UIP_win32_SButSetMaxLength(HWND window, int32_t length);
PONTAL_API int32_t UIP_win32_SetControlFgColor(HWND window, uint8_t red, uint8_t green, uint8_t blue,
                                               int32_t flag);
/* With a null window the font becomes the default of the portability layer. */
PONTAL_API int32_t UIP_win32_SetControlFont(HWND window, HFONT font);
/* The minimum tracking size of a window: its minimum extent, but never more
 * than its current size. 0, or -1 for a null record or a slot that is no
 * window. */
PONTAL_API int32_t UIP_win32_SetWinMinExtResource(int32_t env, uint16_t slot, MINMAXINFO *info);
PONTAL_API int32_t UIP_win32_TEditGetStyle(HWND window, uint32_t *style);
PONTAL_API int32_t UIP_win32_TEditSetStyle(HWND window, uint32_t style);

/* Named value look-ups */
/* The pixel of colour index 0 to 69, made with UIP_win32_MakeColor the
 * first time and stored in the row; for any other index the stored pixel of
 * row 0 (0 before it was ever made), with error 33. */
PONTAL_API COLORREF UIP_wgtgen_Get_Color_Ptr(int32_t index);
/* The handle of built-in cursor -id (ids -1 to -18; 0 while the cursors are
 * not loaded); 0 for an id of 0 or more, and for one below -18 with error
 * 33. */
PONTAL_API HCURSOR UIP_wgtgen_Get_Cursor_Ptr(int32_t id);

/* Native menus of menu roots */
/* The cascading item whose set a native pop-up was made for, 0 when none
 * (or when that item no longer opens that pop-up). */
PONTAL_API uint16_t UIP_wgtgen_get_wgt_from_popup(HMENU menu);
/* Every record (of both lists) whose target is target gets owner: the
 * number of records changed. */
PONTAL_API int32_t UIP_win32_AccelSetParent(HANDLE target, HWND owner);
PONTAL_API void UIP_win32_EndFontChange(HWND window, int32_t value);
/* The height a menu bar adds to a window. */
PONTAL_API int32_t UIP_xcompat_GetMenuBarHeight(HWND window, int32_t ignored);

/* Generation of containers and controls */
/* BringWindowToTop: 1, or 0 for a null window. */
PONTAL_API int32_t UIP_win32_BringChildToTop(HWND window);
PONTAL_API int32_t UIP_win32_LBoxSetUserFlags(HWND window, uint32_t flags);
/* Index -1: the item is found in the whole view and made the active one;
 * another index: that cell's current item and label. */
PONTAL_API int32_t UIP_win32_PullupSetActive(HWND bar, int32_t index, int32_t item, const char *label);
PONTAL_API int32_t UIP_win32_SButSetRange(HWND window, int32_t numeric, int32_t minimum, int32_t maximum,
                                          int32_t step, int32_t value);
/* Also sends UIP_WM_COLORS_CHANGED, so list and spin boxes rebuild brushes. */
PONTAL_API int32_t UIP_win32_SetControlBgColor(HWND window, uint8_t red, uint8_t green, uint8_t blue,
                                               int32_t flag);
PONTAL_API int32_t UIP_win32_SetFrameStyle(HWND window, uint8_t style);
PONTAL_API int32_t UIP_win32_SetPattern(HWND window, int32_t pattern);
PONTAL_API int32_t UIP_win32_SetResizeFlags(HWND window, uint32_t flags);
PONTAL_API int32_t UIP_xcompat_EditOption(HWND window);

/* List box model and interface */
/* Creation: the list box window, or 0 (nothing left behind). The three
 * column lists run in parallel, each ending with 0; null lists give every
 * column 50 pixels, left-aligned. */
PONTAL_API HWND UIP_win32_CreateLBox(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *label,
                                     int32_t customDraw, int32_t maxRows, int32_t numCols,
                                     const uint32_t *startCols, const uint32_t *widths,
                                     const uint32_t *justifications, int32_t rowHeight, int32_t rowLabelWidth,
                                     int32_t headerHeight, uint32_t selFlags, uint32_t sbFlags);
/* The list box of any of its windows (panes included), with its record and
 * extension through the outputs (may be null); 0 when none. */
PONTAL_API HWND UIP_win32_LBoxFind(HWND window, WinInfo **info, void **ext);
PONTAL_API uint32_t UIP_win32_LBoxGetUserFlags(HWND window);
PONTAL_API LRESULT CALLBACK UIP_win32_LBoxInnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_LBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Layout, scrolling and painting. */
PONTAL_API int32_t UIP_win32_LBoxResize(HWND window, int32_t mode, int32_t x, int32_t y, int32_t width,
                                        int32_t height);

/* List box layout, scrolling and painting */
/* x, y in the body container's client coordinates: 0 and the cell, or -1. */
PONTAL_API int32_t UIP_win32_LBoxGetElementFromPos(HWND window, int32_t x, int32_t y, int32_t *row,
                                                   int32_t *column);
PONTAL_API int32_t UIP_win32_LBoxGetTotalViewRange(HWND window, int32_t *range);
/* range: {first row, first column, row count, column count}. */
PONTAL_API int32_t UIP_win32_LBoxGetViewRange(HWND window, int32_t *range);

/* In-place cell editing */
PONTAL_API uint32_t ExecInPlaceTEdNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                      LPARAM lParam, uint32_t *handled);

/* Combo box */
PONTAL_API LRESULT CALLBACK UIP_win32_CBoxComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_CBoxEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
/* Fits a drop-down container's height to its closed field; lays the combo
 * out in the frame. */
PONTAL_API int32_t UIP_win32_CBoxFitHeight(HWND window, WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxLayout(HWND window, WinInfo *info);
PONTAL_API LRESULT CALLBACK UIP_win32_CBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* The insert/overwrite filter of an edit child: Insert toggles overwrite,
 * the caret follows the mode, a character typed in overwrite mode replaces
 * the one behind the caret. *handled is set when the child must not see the
 * message; 0. Nothing without extension, edit child or class procedure. */
PONTAL_API int32_t UIP_win32_EditKeyFilter(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                                           WNDPROC classProc, uint32_t *handled, TEditExt *ext);

/* List box selection and input */
PONTAL_API int32_t UIP_win32_LBoxSetSelection(HWND window, uint32_t flags);

/* Toolbar model, layout and button painting */
/* Paints a frame of style on the window's own DC, and a label over its top
 * edge when given (rect then becomes the label's rectangle). */
PONTAL_API void UIP_win32_DrawFrame(HWND window, const char *label, uint32_t flags, RECT *rect,
                                    COLORREF backColour, COLORREF foreColour, uint32_t style);
/* Paints one button; hot -1 plain, 0 highlighted. 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_DrawToolbarButton(HWND window, WinInfo *info, HDC dc, HMenuItem *item,
                                               const RECT *rect, int32_t pressed, int32_t enabledDefault,
                                               int32_t hot);
/* Places the visible items from first and gives the toolbar's size: x, y,
 * width and height in and out; orientation 0 horizontal, 1 vertical, -1
 * forced vertical; rects (one per visible item, may be null) receive the
 * buttons; with adjust and the floating flag the size becomes a window
 * size of the styles. Flags 0 ask for the docked size. 0. */
PONTAL_API int32_t UIP_win32_LayoutToolbar(HWND parent, uint32_t style, uint32_t exStyle, uint32_t flags,
                                           int32_t buttonWidth, int32_t buttonHeight, HMenuItem *first,
                                           int32_t orientation, int32_t *x, int32_t *y, int32_t *width,
                                           int32_t *height, RECT *rects, int32_t adjust);
/* Moves the flat look's highlight to the enabled button under the client
 * point; window 0 clears the highlight. */
PONTAL_API void UIP_win32_ToolbarHotTrack(HWND toolbar, int32_t x, int32_t y);
/* The item under a screen point for quick help (the current child of a
 * button with children): 0 and *item, or -1 when none. */
PONTAL_API int32_t UIP_win32_ToolbarItemFromPoint(HWND toolbar, HWND preferred, POINT point, HMenuItem **item,
                                                  HMenuItem **shown);

/* Toolbar window and fly-outs */
/* Opens the fly-out of first's chain beside the button rectangle (client
 * coordinates of the toolbar): the fly-out window, or 0. */
PONTAL_API HWND UIP_win32_CreateFlyout(HWND toolbar, const RECT *button, HMenuItem *first);
/* The toolbar window and its procedure; clientData is {slot, env}. */
PONTAL_API HWND UIP_win32_CreateToolbar(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                        int32_t width, int32_t height, const char *name, uint32_t flags,
                                        int32_t buttonWidth, int32_t buttonHeight, HMenuItem *first,
                                        uint32_t dockServer, NfyProc hook);
/* The open fly-out (its owner toolbar into *owner), or 0. */
PONTAL_API HWND UIP_win32_GetOpenFlyout(HWND *owner);

/* Dock servers */
/* A dock server's box was set from oldBox to newBox (x, y, width, height):
 * its owner and the owner's other dock servers follow. */
PONTAL_API void UIP_win32_AdjustDockNeighbours(HWND server, const int32_t *newBox, const int32_t *oldBox);
/* Arranges the server's toolbars in rows, leaving out leaveOut; with rect
 * (the parent's client coordinates) places a new toolbar of that size there
 * too and writes the placed rectangle back. 0, or -1 for no dock server. */
PONTAL_API int32_t UIP_win32_ArrangeDock(HWND server, HWND leaveOut, int32_t x, int32_t y, RECT *rect);
/* The dock server's window; clientData is {slot, env}. 0 on failure. */
PONTAL_API HWND UIP_win32_CreateDockServer(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                           int32_t width, int32_t height, NfyProc hook);
/* The first visible window of the sibling chain from window on, or 0. */
PONTAL_API HWND UIP_win32_FirstVisibleWindow(HWND window);
/* The side flags of a dock server window, 0 for any other window. */
PONTAL_API int32_t UIP_win32_GetDockSide(HWND window);
/* Shows (show 1) or hides a toolbar, docked or floating: 0, or -1 for a
 * window that is no toolbar. */
PONTAL_API int32_t UIP_win32_ShowToolbar(HWND toolbar, int32_t show);

/* Pull-up menu bar and pop-ups */
/* The bar window, or 0. The rectangles are {x, y, w, h} quadruples. */
PONTAL_API HWND UIP_win32_CreatePUMenu(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, NfyProc hook, uint16_t menu,
                                       int32_t count1, int32_t count2, const uint32_t (*cells1)[4],
                                       const uint32_t (*cells2)[4]);
/* Paints a cell (mode 4), a pop-up row (2), a background (0), a frame (1)
 * or a pressed face (3). */
PONTAL_API void UIP_win32_DrawPullupCell(HWND window, WinInfo *info, HDC dc, const RECT *rect, char *label,
                                         int32_t mode, int32_t highlighted, int32_t enabled);
/* The run-time menu tree the bar shows, null when none. */
PONTAL_API HMenuItem *UIP_win32_GetPullupPullDownView(HWND bar);
/* Recomputes the path cells for item (none: only the repaint) and posts
 * one deferred repaint. */
PONTAL_API int32_t UIP_win32_PullupUpdateActive(HWND bar, HMenuItem *item);
/* Lays out and paints the bar on dc (0: the window's own DC). */
PONTAL_API void UIP_win32_UpdatePullup(HWND bar, HDC dc);

/* Toolbar moving, docking and floating */
/* Moving, docking and floating. */
PONTAL_API void UIP_win32_BeginToolbarMove(HWND toolbar, ToolbarRec *rec);
PONTAL_API void UIP_win32_DrawXorOutline(HDC dc, const RECT *rect, int32_t thickness);
PONTAL_API int32_t UIP_win32_EndToolbarMove(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam,
                                            WinInfo *info, ToolbarRec *rec);
/* The dock server under point accepting a toolbar of these flags (its
 * vertical bit into *vertical), or 0. */
PONTAL_API HWND UIP_win32_FindDockTarget(POINT point, const RECT *rect, int32_t buttonWidth,
                                         int32_t buttonHeight, uint32_t flags, int32_t *vertical);
/* The search behind it; flags -1 finds a shown toolbar meeting rect. */
PONTAL_API HWND UIP_win32_FindWindowAt(const RECT *rect, POINT point, int32_t buttonWidth,
                                       int32_t buttonHeight, int32_t orientation, uint32_t flags);
/* Makes the toolbar's window anew under newParent (a dock server or 0 for
 * its own parent) at rect, or in place without rect; the new window or 0. */
PONTAL_API HWND UIP_win32_RegenerateToolbar(HWND toolbar, HWND newParent, ToolbarRec *rec, WinInfo *info,
                                            const RECT *rect);
PONTAL_API int32_t UIP_win32_TrackToolbarMove(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam,
                                              WinInfo *info, ToolbarRec *rec);

/* Toolbar customisation: edit mode, button drag and button edits */
PONTAL_API int32_t UIP_win32_DeleteToolbarItem(HWND toolbar, HMenuItem *item);
PONTAL_API int32_t UIP_win32_DragToolbarButton(int32_t step, HWND toolbar, ToolbarRec *rec, UINT message,
                                               WPARAM wParam, LPARAM lParam, const RECT *button,
                                               HMenuItem *item);
PONTAL_API int32_t UIP_win32_DropTargetObject(HWND *window);
PONTAL_API int32_t UIP_win32_InsertToolbarItem(HWND toolbar, int32_t x, int32_t y, const HMenuItem *item);
PONTAL_API void UIP_win32_MarkDropTarget(HWND window, const RECT *rect);
PONTAL_API int32_t UIP_win32_ReorderToolbarItem(HWND toolbar, int32_t x, int32_t y, HMenuItem *item);

/* Owner-draw painting primitives */
/* The rectangle a label of text (null: the window text) takes in box. */
PONTAL_API void UIP_win32_CalcLabelRect(HWND window, HDC dc, const char *text, uint32_t flags,
                                        const RECT *box, RECT *out);
/* Draws an image (HICON or HBITMAP) and a text label (null: the window
 * text) in rect. backMode TRANSPARENT or OPAQUE; enableMode UIP_LABEL_*. */
PONTAL_API void UIP_win32_DrawLabel(HWND window, HDC dc, const char *text, HANDLE image, RECT *rect,
                                    COLORREF textColour, COLORREF backColour, uint32_t flags,
                                    int32_t backMode, int32_t enableMode);
PONTAL_API BOOL CALLBACK UIP_win32_DrawStateIconProc(HDC dc, LPARAM data, WPARAM wData, int width,
                                                     int height);
/* Pixel width of the window's frame style; 1 without record. */
PONTAL_API int32_t UIP_win32_GetFrameWidth(HWND window);
/* Width of the icon's colour bitmap; 32 for null or unreadable, 0 for a
 * handle that is no icon. */
PONTAL_API int32_t UIP_win32_GetIconWidth(HICON icon);
/* Half the title height of a panel with a title, else 0. */
PONTAL_API int32_t UIP_win32_GetPanelTitleOffset(HWND window);
/* The output procedures handed to GrayStringA and DrawStateA: draw the icon
 * passed as data at 0, 0. */
PONTAL_API BOOL CALLBACK UIP_win32_GrayStringIconProc(HDC dc, LPARAM data, int count);
/* Shadow, face, highlight and light shadow of colour into out[0..3]; a null
 * out does nothing. Pure white gives black for the first three and leaves
 * the fourth. */
PONTAL_API void UIP_win32_Make3DColors(COLORREF colour, COLORREF *out);
/* red | green << 8 | blue << 16, palette-relative (top byte 0x02) on a
 * palette display; the display is asked once per process. */
PONTAL_API COLORREF UIP_win32_MakeColor(uint8_t red, uint8_t green, uint8_t blue);
/* Places an image above a label inside box: writes *imageTop and the top
 * and bottom of *textRect. */
PONTAL_API void UIP_win32_PlaceIconAndLabel(HWND window, int32_t textHeight, int32_t imageHeight,
                                            const RECT *box, int32_t *imageTop, RECT *textRect);

/* Property sheets: tab row and shift buttons */
PONTAL_API HWND UIP_win32_CreatePShift(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, uint32_t unused, NfyProc hook);
/* Creates a tab (with its label) or a shift button in parent at x, y of
 * width x height with its record (client data {slot, environment}, hook):
 * the window, or 0 when the class cannot be registered or the window or
 * record not made. The shift button's word after the box is not read. */
PONTAL_API HWND UIP_win32_CreatePTab(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *label);
/* Sets or clears UIP_WIF_PRESSED and repaints the button at once. */
PONTAL_API void UIP_win32_DrawButtonPressed(HWND button, int32_t pressed);
PONTAL_API LRESULT CALLBACK UIP_win32_PShiftProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_PTabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Splitter */
PONTAL_API SplitterExt *UIP_win32_GetSplitterExt(HWND window);
/* Adds a pane (side 8 first side, 16 second side) to a splitter after
 * taking it off both sides, and places it against the bar; any other side
 * only takes it off. 0, or -1 for a window that is no splitter. */
PONTAL_API int32_t UIP_win32_SplitterAdd(HWND splitter, HWND pane, uint32_t side);
/* Lines the panes up against the bar again and fits the bar to them. */
PONTAL_API void UIP_win32_SplitterAdjust(HWND splitter);
/* Highlights (on 1) the window hovered over, or (on 0) removes the
 * highlight of any window other than window. */
PONTAL_API void UIP_win32_SplitterMarkPane(HWND window, int32_t on);
PONTAL_API LRESULT CALLBACK UIP_win32_SplitterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Scroll bar */
PONTAL_API LRESULT CALLBACK UIP_win32_SBarChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_SBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Scroll bars: range, position and step of the container's ScrollBarInfo
 * and its ScrollBar child. */
PONTAL_API int32_t UIP_win32_SBarSetInfo(HWND window, int32_t minimum, int32_t maximum, int32_t position,
                                         int32_t step);

/* Spin box */
/* Paints an arrow: face, a raised or sunken thin frame and the triangle. */
PONTAL_API void UIP_win32_SButDrawArrow(HWND arrow, WinInfo *info, int32_t up, int32_t pressed);
PONTAL_API LRESULT CALLBACK UIP_win32_SButEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API COLORREF UIP_win32_SButFaceColor(void);
/* The stored value into *value; *valid 1 when the field holds a number in
 * range (which becomes the stored value) or the box is in text mode, else
 * 0. 0, or -1 without record or extension or for null outputs. */
PONTAL_API int32_t UIP_win32_SButGetValue(HWND window, int32_t *value, int32_t *valid);
/* Fits the container's height to its font (centred in its box) and places
 * field and arrows: 1, 0 for null arguments. */
PONTAL_API int32_t UIP_win32_SButLayout(HWND window, WinInfo *info);
PONTAL_API LRESULT CALLBACK UIP_win32_SButProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Stores value; in numeric mode also writes it into the field, selected
 * when select is set. 0, or -1 without record or extension or when the
 * text cannot be set. */
PONTAL_API int32_t UIP_win32_SButSetValue(HWND window, int32_t value, int32_t select);
PONTAL_API LRESULT CALLBACK UIP_win32_SButSpinProc(HWND arrow, UINT message, WPARAM wParam, LPARAM lParam);
/* One step of the field's number up or down within the range; a field
 * without a number gets the stored value back, selected. 0, -1 without
 * extension. */
PONTAL_API int32_t UIP_win32_SButStep(HWND arrow, SpinExt *ext, int32_t up);
/* Repaints the arrows, the edit field and the container now: 0, or -1
 * without record or edit field. */
PONTAL_API int32_t UIP_win32_SButUpdate(HWND window);

/* Slider */
/* 0, or -1 for a null argument or a window without slider record. Setting
 * the scale sets the trackbar up: at most 32767 positions, the thumb at the
 * value's position when the step is above 0. */
PONTAL_API int32_t UIP_win32_SetSliderScaleInfo(HWND window, const ScaleInfo *scale);
PONTAL_API LRESULT CALLBACK UIP_win32_SliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_SliderTrackProc(HWND track, UINT message, WPARAM wParam, LPARAM lParam);

/* Scrolled panel */
PONTAL_API LRESULT CALLBACK UIP_win32_SPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Scrolled panels: ranges from the work area; a bar with nothing to scroll
 * is disabled with a range of one. A negative position keeps the current. */
PONTAL_API int32_t UIP_win32_SetScrolledPanelRange(HWND window, int32_t hmin, int32_t workWidth, int32_t hpos,
                                                   int32_t vmin, int32_t workHeight, int32_t vpos);

/* Owner-drawn buttons, tabs and menu items */
/* A new brush of the record's bgColor and pattern; the caller deletes it. */
PONTAL_API HBRUSH UIP_win32_CreateBackBrush(HDC dc, const WinInfo *info);
/* One toolbar button; -1 without record, else 0. The ninth argument is not
 * read. */
PONTAL_API int32_t UIP_win32_DrawButtonFace(HWND window, HDC dc, const char *text, HANDLE image,
                                            uint32_t flags, const RECT *rect, COLORREF back, COLORREF fore,
                                            uint32_t unused, uint32_t frameStyle, int32_t enabled,
                                            int32_t pressed);
/* WM_DRAWITEM: buttons by their record's kind, other controls as menus. */
PONTAL_API int32_t UIP_win32_DrawItem(DRAWITEMSTRUCT *item);
PONTAL_API void UIP_win32_DrawPShift(DRAWITEMSTRUCT *item);
PONTAL_API void UIP_win32_DrawPTab(DRAWITEMSTRUCT *item);
/* WM_MEASUREITEM and WM_DRAWITEM of owner-drawn menu items under the flat
 * look: 1 when handled, 0 when left to the system. */
PONTAL_API int32_t UIP_win32_MenuItemOwnerDraw(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Image resource files and resource sources */
/* A cursor of that name from the sources, else one of the 18 built-in
 * "Curs.*" cursors, else an icon of that name; 0 for none. */
PONTAL_API HCURSOR UIP_load_cursor_by_name(const char *name);

/* Text edit */
/* Creates a text edit in parent at x, y of width x height: the container,
 * its record (client data {slot, environment}, hook) and the child of the
 * edit style given (ES_* and WS_* bits) holding text. The container, or 0
 * when the class cannot be registered or the container cannot be made; a
 * child that cannot be made leaves the container without one. */
PONTAL_API HWND UIP_win32_CreateTextEdit(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                         int32_t width, int32_t height, NfyProc hook, const char *text,
                                         uint32_t style);
/* Switches the input method of an edit child on or off; 0. */
PONTAL_API int32_t UIP_win32_EnableIme(HWND child, int32_t on);
PONTAL_API LRESULT CALLBACK UIP_win32_TEditClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Lays the child out inside the container's frame (right of the window
 * text of an in-place editor) and paints the container; -1 without
 * extension, else 0. */
PONTAL_API int32_t UIP_win32_TEditLayout(HWND window);
PONTAL_API int32_t UIP_win32_TEditSetInsertMode(HWND window, int32_t insert);
PONTAL_API LRESULT CALLBACK UIP_win32_TEditSubclassProc(HWND child, UINT message, WPARAM wParam,
                                                        LPARAM lParam);
/* On the container handle. Select: mode 1 all, 2 none, 3 start to end;
 * -1 without record or child, else 0. Style: the child's, 0 (-1 without
 * record). SetStyle: 0, or -1 when the style would need the other child
 * class; 0 without record. ExtendedOpt: 1 cut, 2 copy, 3 clear, 4 paste,
 * 5 undo: 1, else 0. Insert mode: set 1 (0 without extension), get 0 (1
 * without). EnableMenu: 0 (-1 without extension). */
PONTAL_API int32_t UIP_win32_TEditTextSelect(HWND window, int32_t mode, int32_t start, int32_t end);
PONTAL_API int32_t UIP_win32_TextEnableMenu(HWND window, int32_t enable);

/* Tree view */
PONTAL_API intptr_t UIP_win32_AddTreeItem(HWND container, intptr_t parent, const TreeItemDesc *item,
                                          intptr_t position);
PONTAL_API int32_t UIP_win32_AddTreeviewImage(HWND container, const char *name);
PONTAL_API intptr_t UIP_win32_CopyTreeItem(HWND container, intptr_t item, intptr_t target,
                                           int32_t deleteSource);
/* The container, or 0. Options: UI_TREE_* (pontal/uitree.h); the
 * selection always shows. An image list of iconSize x iconSize pixels is
 * attached when it can be made. */
PONTAL_API HWND UIP_win32_CreateTreeView(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                         int32_t width, int32_t height, NfyProc hook, int32_t iconSize,
                                         uint32_t options);
PONTAL_API intptr_t UIP_win32_GetTreeItem(HWND container, intptr_t item, int32_t relation);
PONTAL_API int32_t UIP_win32_SetTreeItemCheckState(HWND container, intptr_t item, int32_t state);
PONTAL_API int32_t UIP_win32_SetTreeItemData(HWND container, intptr_t item, const TreeItemDesc *desc);
PONTAL_API LRESULT CALLBACK UIP_win32_TreeSubclassProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Drawing canvases */
PONTAL_API void UIP_fs_cursor_utility(HWND window, int32_t x, int32_t y, int32_t operation);
PONTAL_END_DECLS

#endif
