/* Help contexts as an application sees them: four help ids kept per modality
 * level. Usable from C and C++. */
#ifndef PONTAL_UIHELP_H
#define PONTAL_UIHELP_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uievent.h"

PONTAL_BEGIN_DECLS

/* Selectors of the four contexts of a level. */
enum {
  UI_HELP_APPLICATION = 0, /* set: the application's; get: the first nonzero of all four */
  UI_HELP_FOCUS = 1,       /* the focused object's */
  UI_HELP_POINTER = 2,     /* the object's under the pointer */
  UI_HELP_WINDOW = 3       /* the active window's (set only) */
};

/* Stores context under selector (0 to 3) in the current level; other
 * selectors change nothing. 0. */
PONTAL_API int32_t UI_uiapi_SetHelpContext(int32_t selector, uint32_t context);
/* Reads selector 0, 1 or 2 of the current level into *context (0 when no
 * level exists); other selectors and a null pointer write nothing. 0. */
PONTAL_API int32_t UI_uiapi_GetHelpContext(int32_t selector, uint32_t *context);

/* Help commands. */
enum {
  UI_HELP_ON_HELP = 1,
  UI_HELP_CONTEXT = 2,
  UI_HELP_FOCUSED = 3,
  UI_HELP_UNDER_CURSOR = 4,
  UI_HELP_FINDER = 5,
  UI_HELP_QUIT = 6,
  UI_HELP_POPUP_UNDER_CURSOR = 7,
  UI_HELP_POPUP_FOCUSED = 8,
  UI_HELP_MENU_UNDER_CURSOR = 9
};

/* Decides whether a key going down over object asks for help with command:
 * 0 accepts. record is a copy of the key-down event (type 4, key code in
 * word 526, character in word 269), valid during the call only. */
typedef int32_t (*HelpValidateProc)(uint32_t object, EventRecord *record, uint32_t command);

/* Nine validate slots, one per help command, tried in the order of the
 * commands 2, 3, 4, 5, 1, 6, 7, 9, 8. */
#define UI_HELP_VALIDATE_SLOTS 9

/* The slot of command gets callback; a null callback or an unknown command
 * changes nothing. 0. */
PONTAL_API int32_t UI_uiapi_SetHelpValidateCallback(uint32_t command, HelpValidateProc callback);
/* The callbacks of the first min(count, 9) slots, in slot order, into
 * callbacks. 0. */
PONTAL_API int32_t UI_uiapi_GetHelpValidateCallbacks(int32_t count, HelpValidateProc *callbacks);
/* Sets the callbacks of the first min(count, 9) slots, in slot order; null
 * clears a slot. 0. */
PONTAL_API int32_t UI_uiapi_SetHelpValidateCallbacks(int32_t count, const HelpValidateProc *callbacks);

/* Help requests. The help-activate callback is called with the help
 * object (an Entno, -1 for the desktop), the help file's path, the command
 * and the help context; its result is not read. The default one hands the
 * request to WinHelp, which this system does not have: a program shows its
 * own help by installing a callback. */
typedef int32_t (*HelpActivateProc)(int32_t object, const char *path, uint32_t command, uint32_t context);

/* Asks for help with command on object (-1: the desktop) from the help file
 * file, found along the resource search path: 0 after calling the
 * help-activate callback, -1 without a file name or callback. */
PONTAL_API int32_t UI_uiapi_HelpControl(int32_t object, const char *file, uint32_t command);
/* The same request to HTML Help: 0, or -1 without a file name, and for
 * commands 2 to 9 when HTML Help cannot be used. */
PONTAL_API int32_t UI_uiapi_HtmlHelpControl(int32_t object, const char *file, uint32_t command);
PONTAL_API HelpActivateProc UI_uiapi_GetHelpActivateCallback(void);
/* Installs callback; null restores the WinHelp launcher. 0. */
PONTAL_API int32_t UI_uiapi_SetHelpActivateCallback(HelpActivateProc callback);

/* Quick help: a short text for the object under the mouse cursor. Modes:
 * 0 a tip window after the cursor rested for the delay (milliseconds), 1 a
 * status line (object's label takes the text), 2 off, 3 a map window
 * (object, a window shown centred on the cursor when the application asks).
 * The callback gets (object or its window, help id, text or string id) when
 * a text is shown. */
enum { UI_QHELP_TIPS = 0, UI_QHELP_STATUS_LINE = 1, UI_QHELP_OFF = 2, UI_QHELP_MAP = 3 };
typedef int32_t (*QuickHelpProc)(uintptr_t object, uint32_t helpId, uintptr_t text);
/* Sets the mode (any other value means off) with delay (0 keeps the
 * current one) and stores object and callback. 0. */
PONTAL_API int32_t UI_uiapi_SetQuickHelpMode(int32_t mode, int32_t object, uint32_t delay, QuickHelpProc callback);

PONTAL_END_DECLS

#endif
