/* Small shared helpers of the database layer: file-name extensions and the
 * "Status" message box through which the readers report files they cannot
 * use. */
#ifndef PONTAL_DB_UIMISC_H
#define PONTAL_DB_UIMISC_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

/* Cuts the extension of the last path component in place: the last "." after
 * the last "\" or "/" becomes the end of the text. Returns the extension
 * (without the dot), or null when there is none (the path is unchanged). */
PONTAL_API char *RemoveSuffix(char *path);
/* The file-name part of a path: what follows its last "\", "/" or ":" (the
 * end of the text when the path ends with one; the whole path when it holds
 * none). The path is not changed. */
PONTAL_API const char *UIP_BaseName(const char *path);

PONTAL_END_DECLS

/* Shows text in a message box titled "Status" (owner: none, OK button) and
 * waits for it to be answered. */
void UIP_ShowStatus(const char *text);

#endif
