/* Small shared helpers of the database layer: file-name extensions and the
 * "Status" message box through which the readers report files they cannot
 * use. */
#ifndef PONTAL_DB_UIMISC_H
#define PONTAL_DB_UIMISC_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uientdb.h"

/* Shows text in a message box titled "Status" (owner: none, OK button) and
 * waits for it to be answered. */
void UIP_ShowStatus(const char *text);

#endif
