/* Resource search path and language: where the toolkit looks for every file
 * it reads, the language directories "L_" + language, the language table,
 * and the code-page class with the double-byte (DBCS) character helpers.
 *
 * Buffers: a path buffer handed to these calls holds UIP_PATH_SIZE bytes and
 * a language buffer UIP_LANG_SIZE bytes; longer results are cut to fit (a
 * file name that does not fit resolves to the empty name, which opens
 * nothing). */
#ifndef PONTAL_DB_UILANG_H
#define PONTAL_DB_UILANG_H

#include <stdint.h>

#include "pontal/export.h"

#define UIP_PATH_SIZE 1028
#define UIP_LANG_SIZE 256

/* One row of the language table. */
typedef struct UILangInfo {
  uint32_t string_id; /* 20000 + code: the display name in the string table */
  uint32_t code;
  const char *name;
} UILangInfo;

/* One row of the language list handed out by UI_uiapi_GetLanguageList. */
typedef struct UILanguage {
  uint32_t code;
  const char *name;
} UILanguage;

#define UIP_LANGUAGE_COUNT 30

/* Code-page classes. */
#define UIP_CP_JAPANESE 257
#define UIP_CP_KOREAN 258
#define UIP_CP_TRAD_CHINESE 259
#define UIP_CP_SIMP_CHINESE 260

PONTAL_BEGIN_DECLS

/* Replaces the stored path and/or language (a null argument keeps that
 * value); 0. A copy that cannot be made leaves the value unset. */
PONTAL_API int32_t UI_uiapi_SetResourceSearchPath(const char *path, const char *language);
/* Copies the stored path and language ("" when unset) into the buffers given;
 * -1 when both are null. */
PONTAL_API int32_t UI_uiapi_GetResourceSearchPath(char *path, char *language);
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
PONTAL_API char *UIP_ExpandSearchPath(const char *path, const char *language, const char *name,
                                      int32_t mode, char *buffer);
/* The languages that have a directory on the effective path: a heap array of
 * pointers to rows of the language list, freed with UI_uiapi_FreeLanguageList. */
PONTAL_API int32_t UI_uiapi_GetLanguageList(int32_t *count, UILanguage ***list);
PONTAL_API int32_t UI_uiapi_FreeLanguageList(int32_t *count, UILanguage ***list);
/* The directory of the user's language on the effective path. */
PONTAL_API int32_t UI_uiapi_GetLanguagePath(char *buffer);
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
