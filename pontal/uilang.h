/* The resource search path and the user's language as the interface offers
 * them: where the toolkit looks for the files it reads, and the languages
 * that have a directory ("L_" + language) on that path.
 *
 * Buffers: a path buffer handed to these calls holds UIP_PATH_SIZE bytes and
 * a language buffer UIP_LANG_SIZE bytes; longer results are cut to fit. */
#ifndef PONTAL_UILANG_H
#define PONTAL_UILANG_H

#include <stdint.h>

#include "pontal/export.h"

#define UIP_PATH_SIZE 1028
#define UIP_LANG_SIZE 256

/* One row of the language list handed out by UI_uiapi_GetLanguageList. */
typedef struct UILanguage {
  uint32_t code;
  const char *name;
} UILanguage;

PONTAL_BEGIN_DECLS

/* Replaces the stored path and/or language (a null argument keeps that
 * value); 0. A copy that cannot be made leaves the value unset. */
PONTAL_API int32_t UI_uiapi_SetResourceSearchPath(const char *path, const char *language);
/* Copies the stored path and language ("" when unset) into the buffers given;
 * -1 when both are null. */
PONTAL_API int32_t UI_uiapi_GetResourceSearchPath(char *path, char *language);
/* The languages that have a directory on the effective path: a heap array of
 * pointers to rows of the language list, freed with UI_uiapi_FreeLanguageList. */
PONTAL_API int32_t UI_uiapi_GetLanguageList(int32_t *count, UILanguage ***list);
PONTAL_API int32_t UI_uiapi_FreeLanguageList(int32_t *count, UILanguage ***list);
/* The directory of the user's language on the effective path. */
PONTAL_API int32_t UI_uiapi_GetLanguagePath(char *buffer);

PONTAL_END_DECLS

#endif
