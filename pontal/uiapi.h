/* The toolkit's public interface: environments, resource files, objects,
 * attributes, events, lists, menus and strings (the UI_uiapi_ functions).
 * Usable from C and C++. */
#ifndef PONTAL_UIAPI_H
#define PONTAL_UIAPI_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uiattr.h"
#include "pontal/uievent.h"
#include "pontal/uihelp.h"
#include "pontal/uilang.h"
#include "pontal/uilist.h"
#include "pontal/uiobject.h"

PONTAL_BEGIN_DECLS

/* A resource file's language: its code in the language table and its name. */
typedef struct ResLanguage {
  uint32_t code;
  char *name;
} ResLanguage;

/* Stores the address of the toolkit's version text through version; 0, or -1
 * for a null out pointer. The text belongs to the toolkit. */
PONTAL_API int32_t UI_uiapi_CheckVersion(const char **version);

/* The text of string id of resource file rfid in environment 1, or null when
 * either is 0 or there is no such string (error 1 then). The text belongs to
 * the toolkit and stays valid until the string is unlinked. */
PONTAL_API const char *UI_uiapi_FindStringById(uint32_t rfid, int32_t id);

/* The language stored for resource file rfid of environment 1 (owned by the
 * toolkit); null for id 0, a file that is not loaded, or one logged without
 * a language. */
PONTAL_API const ResLanguage *UI_uiapi_GetResFileLanguage(uint32_t rfid);

/* Character classes and case of the runtime library; non-zero when c belongs
 * to the class. On a Japanese code page letters, digits, alphanumerics and
 * spaces include their Shift-JIS members (a double-byte character as its
 * lead byte times 256 plus its trail byte); other values outside the
 * single-byte range belong to no class and convert to themselves. */
PONTAL_API int32_t UI_uiapi_Isalpha(int32_t c);
PONTAL_API int32_t UI_uiapi_Isalnum(int32_t c);
PONTAL_API int32_t UI_uiapi_Isdigit(int32_t c);
PONTAL_API int32_t UI_uiapi_Isxdigit(int32_t c);
PONTAL_API int32_t UI_uiapi_Isspace(int32_t c);
PONTAL_API int32_t UI_uiapi_Iscntrl(int32_t c);
PONTAL_API int32_t UI_uiapi_Toupper(int32_t c);
PONTAL_API int32_t UI_uiapi_Tolower(int32_t c);

/* String functions of the runtime library. A null text counts as the empty
 * text where one is read; a null destination is left alone and null returned. */
PONTAL_API char *UI_uiapi_Strupr(char *text);
PONTAL_API char *UI_uiapi_Strlwr(char *text);
PONTAL_API int32_t UI_uiapi_Strlen(const char *text);
/* dest becomes the empty text, then a copy of src when src is not null. */
PONTAL_API char *UI_uiapi_Strcpy(char *dest, const char *src);
PONTAL_API char *UI_uiapi_Strncpy(char *dest, const char *src, int32_t n);
PONTAL_API char *UI_uiapi_Strcat(char *dest, const char *src);
PONTAL_API char *UI_uiapi_Strncat(char *dest, const char *src, int32_t n);
PONTAL_API int32_t UI_uiapi_Strcmp(const char *a, const char *b);
PONTAL_API int32_t UI_uiapi_Strncmp(const char *a, const char *b, int32_t n);
PONTAL_API int32_t UI_uiapi_Stricmp(const char *a, const char *b);
PONTAL_API int32_t UI_uiapi_Strnicmp(const char *a, const char *b, int32_t n);
/* 0 for an empty or null text, else the decimal value. */
PONTAL_API int32_t UI_uiapi_Atoi(const char *text);
/* Writes value with "%d" into dest (at least 12 bytes) and returns dest; null
 * for a null dest. */
PONTAL_API char *UI_uiapi_Itoa(int32_t value, char *dest);
PONTAL_API char *UI_uiapi_Strstr(const char *text, const char *pattern);
/* The runtime's tokenizer, with its single process-wide state. */
PONTAL_API char *UI_uiapi_Strtok(char *text, const char *separators);

/* Moves object (an object id of environment 1) within its container's tab
 * order so that it becomes element position (0: the last); with rebuild
 * non-zero the flat tab order of its window is rebuilt. 0, or -1 with error 2
 * for an object that is not in use or takes no place in a tab order of its
 * own (windows and property pages). */
PONTAL_API int32_t UI_uiapi_ChangeTabPosition(uint32_t object, int32_t position, int32_t rebuild);

/* Starts the toolkit: creates environment 1. 0, or -1 when it exists. */
PONTAL_API int32_t UI_uiapi_InitEnv(void);
/* The same for environment env (2: the resource editor's); the rest of the
 * start-up (defaults file name, window hash, exit flag, teardown) is the
 * process's and is done again by every call. */
PONTAL_API int32_t UIP_InitEnv(int32_t env);
/* Asks every running event loop to end after its current pass (it sets the
 * toolkit's exit flag); 0. */
PONTAL_API int32_t UI_uiapi_ExitEnv(void);
/* Geometry scaling of the readers: 0 off, 1 on, 2 only onto smaller
 * screens. 0, or -1 for another mode. */
PONTAL_API int32_t UI_uiapi_SetAutoScale(int32_t mode);
PONTAL_API int32_t UI_uiapi_GetAutoScale(void);
/* The look-and-feel preferences file name ("pontal.ini" after start-up). */
PONTAL_API int32_t UI_uiapi_SetDefaultsFileName(const char *name);
PONTAL_API const char *UI_uiapi_GetDefaultsFileName(void);
/* Loads resource file name (its ".rsb" and ".txb", else ".res" and ".txt",
 * then ".icn", found along the search path) into environment 1: its id, or
 * -1 (nothing of the file is left behind). */
PONTAL_API int32_t UI_uiapi_LoadResourceFile(const char *name);
PONTAL_API int32_t UIP_LoadResourceFile(int32_t env, const char *name);
/* Removes a loaded file's entities, strings, key elements and record. */
PONTAL_API int32_t UI_uiapi_UnloadResourceFile(int32_t id);
PONTAL_API int32_t UIP_UnloadResourceFile(int32_t env, int32_t id);
/* The file type of resource file name without loading it; 0 or -1. */
PONTAL_API int32_t UI_uiapi_ReadResourceFileType(const char *name, uint32_t *type);
PONTAL_API int32_t UIP_ReadResourceFileType(int32_t env, const char *name, uint32_t *type);
PONTAL_API int32_t UI_uiapi_OIT_Work_Around(int32_t value);
/* Copies the file to its backup name (path + "~"); 0 or -1. */
PONTAL_API int32_t UI_uiapi_FileBackup(const char *path);
/* The system's width and height of a minimised window; 0, or -1 when the
 * system cannot be asked. A null pointer is left alone. */
PONTAL_API int32_t UI_uiapi_GetIconSize(int32_t *width, int32_t *height);

PONTAL_END_DECLS

#endif
