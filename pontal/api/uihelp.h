/* Help: the stack of help-context records, one per modality level, that the
 * modality stack pushes and pops; the validate callbacks; the two launchers
 * of help requests. */
#ifndef PONTAL_API_UIHELP_H
#define PONTAL_API_UIHELP_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uientdb.h"
#include "pontal/uihelp.h"

PONTAL_BEGIN_DECLS
/* Levels in use. */
int32_t UIP_HelpContextDepth(void);
/* 1 when any validate slot holds a callback. */
int32_t UIP_HelpValidateSet(void);
/* Installs callback as it is, null included (help requests then answer
 * -1), and returns the one it replaces: for callers that put the previous
 * callback back later, where null must not turn into the WinHelp launcher. */
HelpActivateProc UIP_uiapi_ExchangeHelpActivateCallback(HelpActivateProc callback);
/* The object of the last help request (-1 the desktop). */
int32_t UIP_HelpObject(void);
PONTAL_END_DECLS

#endif
