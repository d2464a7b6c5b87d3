// The default notify procedures: the hook every generated window carries in
// its WinInfo (Exec<Kind>Nfy), called by the window procedures in phases 0,
// 1 and 2 of every message, which turns native messages into calls of the
// handlers the application registered; and the services the hooks share
// with the rest of the toolkit: the window close procedure, menu commands,
// pop-up menus, property-page switching and the relays through which the
// toolkit-drawn controls and quick help fire handlers.
//
// Every procedure reports 1 when it ran a handler (or otherwise touched the
// object), so the window procedure looks the window's record up again: a
// handler may destroy the window whose procedure is on the stack, and
// nothing here touches that window or its record after a handler returned
// without looking it up again.
#ifndef PONTAL_API_DEFPROCS_H
#define PONTAL_API_DEFPROCS_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uievent.h"

struct WinInfo;

PONTAL_BEGIN_DECLS

// ---- The hooks (NfyProc): phase, window, message, wParam, lParam, handled.
// Storing 1 in *handled ends the message's processing.

PONTAL_API uint32_t ExecWinNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                               uint32_t *handled);
PONTAL_API uint32_t ExecPanelNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecSPanlNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecDrawAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                    uint32_t *handled);
PONTAL_API uint32_t ExecPUMenuNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                  uint32_t *handled);
PONTAL_API uint32_t ExecTreeViewNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                    uint32_t *handled);
PONTAL_API uint32_t ExecSplitterNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                    uint32_t *handled);
PONTAL_API uint32_t ExecDockServerNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                      LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecToolbarNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                   uint32_t *handled);
PONTAL_API uint32_t ExecTButNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                uint32_t *handled);
PONTAL_API uint32_t ExecPropertyPageNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                        LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecPropertyPageTabNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                           LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecPropertyPageShiftNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                             LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecTAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecTEdNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                               uint32_t *handled);
PONTAL_API uint32_t ExecInPlaceTEdNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                      LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecLBoxNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                uint32_t *handled);
PONTAL_API uint32_t ExecCBoxNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                uint32_t *handled);
PONTAL_API uint32_t ExecSliderNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                  uint32_t *handled);
PONTAL_API uint32_t ExecIAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecScrollBarNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                     LPARAM lParam, uint32_t *handled);

// ---- The shared pre handler (phase 0) and post handler (phase 1, phase 2
// for WM_PAINT) and what they call.

// Fires the pre-events (kinds 31, 32, 33) of button presses, double clicks
// and key presses, also while events are ignored; a handler that sets the
// consumed byte (word 532) makes *handled 1. 1 when a handler ran.
PONTAL_API uint32_t UIP_PreNotify(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t *handled);
// Turns a native message into the object's callback (the message-to-kind
// map of the toolkit). 1 when a handler ran.
PONTAL_API uint32_t UIP_PostNotify(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                   uint32_t *handled);
// For WM_KEYDOWN: walks from window up its native parents to the first
// object whose help-validate callbacks accept the key and that has a help
// handler (kind 21), and fires it. 0 when a help event was fired, else -1.
PONTAL_API int32_t UIP_CheckHelpKey(int32_t env, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Gives the window that contains object (an MDI child's frame for an MDI
// child) the button (kinds 2, 3, 29) or key (kinds 4, 5, 37) event first. 1
// when the window's handler ran.
PONTAL_API int32_t UIP_CallWindowHandler(int32_t env, Entno object, uint32_t kind, uint32_t message,
                                         WPARAM wParam, LPARAM lParam, uint32_t *handled);
// Fills the current frame with the key event of message for object (source
// is the object the key was typed in) and calls object's handler of kind. 1
// when the handler ran.
PONTAL_API int32_t UIP_CallKeyHandler(int32_t env, Entno object, Entno source, uint32_t kind, uint32_t message,
                                      WPARAM wParam, LPARAM lParam, uint32_t *handled);
// The button mask and pointer position of a client-area mouse message.
PONTAL_API void UIP_SetPointerFields(EventRecord *record, uint32_t message, WPARAM wParam, LPARAM lParam);
// Fires the expose handler (kind 10) of window's object with the update
// rectangle of the paint in progress. 1 when it ran.
PONTAL_API int32_t UIP_CallExposeHandler(int32_t env, HWND window);
// The byte a drag query (4037) leaves: 1 when the last queried window
// accepts the drop.
int32_t UIP_GetDropAccepted(void);
void UIP_SetDropAccepted(int32_t accepted);

// ---- Windows, menus, draw areas, floating toolbars, property pages.

// Tells the windows owned by window, depth first, that their owner closes
// (kind 19, reason 2) and unregisters their close handlers; destroys
// nothing.
PONTAL_API void UIP_CloseOwnedWindows(int32_t env, Entno window);
// Fires the frame-tracking handler (kind 40) of object with the screen
// rectangle (left, top, right, bottom) made relative to its native parent.
PONTAL_API int32_t UIP_CallNonClientHandler(int32_t env, Entno object, const RECT *rect);
// Focus-in (in 1) or focus-out of the menu entry of a WM_MENUSELECT. 1 when
// a handler ran.
PONTAL_API int32_t UIP_CallMenuFocusHandler(int32_t env, HWND window, WPARAM wParam, LPARAM lParam, int32_t in);
// A menu command of window: *handled becomes UIP_ActivateMenuItem's answer.
PONTAL_API int32_t UIP_MenuCommand(int32_t env, Entno window, uint32_t id, uint32_t *handled);
// Fires a menu item's activation (kind 1, type 12): 1 when the item is
// disabled or its handler ran, else 0.
PONTAL_API int32_t UIP_ActivateMenuItem(int32_t env, Entno item);
// Marks the path to item in the run-time menu tree of the pull-up bar that
// shows window's menu.
PONTAL_API void UIP_MarkHMenuPath(int32_t env, Entno window, Entno item);
// Tracks the pop-up menu of a menu root: 0 when a command was chosen, -1
// otherwise or on error (error 2).
PONTAL_API int32_t MenuOpenProcess(int32_t env, Entno root);
// After a pop-up menu: sends window the button releases that the menu's
// tracking swallowed (before and after are UI_STATE_* masks).
PONTAL_API void UIP_ReplayButtonRelease(HWND window, uint32_t before, uint32_t after, uint32_t trackButton);
// Brings the page of a property-page tab to the front: 1 when the active
// page changed, 0 otherwise.
PONTAL_API int32_t PropertyPageToggle(int32_t env, Entno tab);

// ---- Controls and relays.

// Selects a QV menu item, or exchanges the two items of a toggle pair.
PONTAL_API void UIP_QVItemToggle(int32_t env, Entno item);
// The in-place edit request of a list box (reason 128): the callback answers
// the editor's rectangle {x, y, width, height} and initial text. 0, or -1
// when an argument is null.
typedef int32_t (*UIP_InPlaceCallback)(uint32_t object, EventRecord *record, uintptr_t clientData);
PONTAL_API int32_t UIP_CallInPlaceEditHandler(UIP_InPlaceCallback callback, uintptr_t clientData,
                                              struct WinInfo *listBox, char **text, int32_t *rectangle);
// The relays of the native controls and of quick help: each fires the
// handler of the window's object with the payload words and copies the
// answers back. 0, or -1 without client data, payload or handler.
PONTAL_API int32_t UIP_CallTreeViewHandler(HWND window, uintptr_t *payload);
PONTAL_API int32_t UIP_CallToolbarHandler(HWND window, uintptr_t *payload);
PONTAL_API int32_t UIP_CallSplitterHandler(HWND window, uintptr_t *payload);
PONTAL_API int32_t UIP_CallHelpHandler(HWND window, uintptr_t *request);
// 0 enter (kind 45), 1 leave (kind 24).
PONTAL_API int32_t UIP_CallEnterLeaveHandler(HWND window, int32_t leave);

PONTAL_END_DECLS

#endif
