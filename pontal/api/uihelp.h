/* Help: the stack of help-context records, one per modality level, that the
 * modality stack pushes and pops; the validate callbacks; the two launchers
 * of help requests. */
#ifndef PONTAL_API_UIHELP_H
#define PONTAL_API_UIHELP_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uihelp.h"

PONTAL_BEGIN_DECLS
/* Enters a new level with all four contexts 0: 0, or -1 when 512 levels are
 * in use or no record can be allocated. */
PONTAL_API int32_t UIP_uiapi_PushHelpContext(void);
/* Returns to the previous level's contexts: 0, or -1 at level 0 or below. */
PONTAL_API int32_t UIP_uiapi_PopHelpContext(void);
/* Levels in use. */
int32_t UIP_HelpContextDepth(void);
/* Asks the validate callbacks in slot order whether the key of record asks
 * for help on object: 0 and the accepting slot's command through command
 * (when not null), or -1 when none accepts. */
PONTAL_API int32_t UIP_uiapi_ValidateHelp(uint32_t object, EventRecord *record, uint32_t *command);
/* 1 when any validate slot holds a callback. */
int32_t UIP_HelpValidateSet(void);
/* The default help-activate callback: WinHelp with the command's request
 * for path (under the folder HHDATA names, when it is set), owned by the
 * object's window (the desktop for -1). 0, or -1 without a path. */
PONTAL_API int32_t UIP_uiapi_WinHelpActivate(int32_t object, const char *path, uint32_t command, uint32_t context);
/* The same request to HTML Help: 0, or -1 without a path and for commands
 * 2 to 9 when the shell's browser control is missing or older than
 * 4.70.1300 (asked once per process). */
PONTAL_API int32_t UIP_uiapi_HtmlHelpActivate(int32_t object, const char *path, uint32_t command, uint32_t context);
/* Installs callback as it is, null included (help requests then answer
 * -1), and returns the one it replaces: for callers that put the previous
 * callback back later, where null must not turn into the WinHelp launcher. */
HelpActivateProc UIP_uiapi_ExchangeHelpActivateCallback(HelpActivateProc callback);
/* The object of the last help request (-1 the desktop). */
int32_t UIP_HelpObject(void);
PONTAL_END_DECLS

#endif
