/* Resource search path and language inside the toolkit: the effective path
 * and language, finding a file along the path, the language table, and the
 * code-page class with the double-byte (DBCS) character helpers. The calls
 * the interface offers are in pontal/uilang.h. A file name that does not fit
 * its UIP_PATH_SIZE buffer resolves to the empty name, which opens
 * nothing. */
#ifndef PONTAL_DB_UILANG_H
#define PONTAL_DB_UILANG_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uientdb.h"
#include "pontal/uilang.h"

/* One row of the language table. */
typedef struct UILangInfo {
  uint32_t string_id; /* 20000 + code: the display name in the string table */
  uint32_t code;
  const char *name;
} UILangInfo;

#define UIP_LANGUAGE_COUNT 30

/* Code-page classes. */
#define UIP_CP_JAPANESE 257
#define UIP_CP_KOREAN 258
#define UIP_CP_TRAD_CHINESE 259
#define UIP_CP_SIMP_CHINESE 260

PONTAL_BEGIN_DECLS
/* The effective search path (stored, else QVAPPLRESPATH, else ".\%L;."). */
char *UIP_GetSearchPath(char *buffer);
PONTAL_END_DECLS

#endif
