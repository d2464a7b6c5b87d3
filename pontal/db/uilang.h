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

/* The effective language (stored, else QVLANG, else "american"). */
PONTAL_API char *UIP_GetLanguage(char *buffer);
/* The effective search path (stored, else QVAPPLRESPATH, else ".\%L;."). */
char *UIP_GetSearchPath(char *buffer);
/* The first readable candidate of name along the effective path, else name;
 * name unchanged for a null buffer. */
PONTAL_API char *UIP_FindFileOnPath(const char *name, char *buffer);
/* Mode 0: the first readable file name along path (buffer holds name when
 * none is); mode 1: the first language directory "L_" + name along path,
 * null when none exists. */
PONTAL_API char *UIP_ExpandSearchPath(const char *path, const char *language, const char *name, int32_t mode,
                                      char *buffer);
PONTAL_API const UILangInfo *UIP_GetLangInfo(void);
/* Code of an exact (case-sensitive) match, -1 for null, empty or unknown. */
PONTAL_API int32_t UIP_GetLanguageCode(const char *name);

PONTAL_API uint32_t UIP_GetCodePageClass(void);
PONTAL_API int32_t UIP_IsDBCSLeadByte(unsigned char byte, int32_t *flag);
PONTAL_API int32_t UIP_IsDBCSCodePage(void);
/* Removes every single-byte occurrence of c in place; returns the scan
 * position reached. */
PONTAL_API int32_t UIP_StrRemoveChar(char *text, char c);
/* Upper-cases the single-byte characters in place; returns the scan position. */
PONTAL_API int32_t UIP_StrUpperDBCS(char *text);

PONTAL_END_DECLS

#endif
