/* Product settings, the registry base, the status mapping and the
 * code-page helpers.
 *
 * A product setting N is the environment variable "DEV_" + N when it is set
 * (a developer's override), else the registry value N under
 * HKEY_LOCAL_MACHINE, looked for under
 * Software\<registry base>\<product>\<version text>\TEST and then under each
 * key made shorter by its last component. The results live in buffers of
 * this module, valid until the next call of the same function. */
#ifndef DRAVIK_SETTINGS_H
#define DRAVIK_SETTINGS_H

#include <stdint.h>

#define SETTING_RESULT_SIZE 1024
#define REGISTRY_BASE_LENGTH 50

/* Status values of the mapping facility. */
#define STATUS_OK 0
#define STATUS_NO_MEMORY (-3)
#define STATUS_OTHER_ERROR (-101)
#define STATUS_NOT_FOUND (-102)
#define STATUS_ACCESS_DENIED (-103)
#define STATUS_NO_SPACE (-104)
#define STATUS_BUSY (-105)
#define STATUS_IO_ERROR (-106)
#define STATUS_DIRECTORY (-107)
#define STATUS_EXISTS (-108)
#define STATUS_TOO_MANY_FILES (-109)
/* SetLastStatus's requests to map the current errors. */
#define STATUS_FROM_ERRNO (-100)
#define STATUS_FROM_LAST_ERROR (-6)

/* Stores the registry base (at most 50 characters; a null base changes
 * nothing). */
void SetRegistryBase(const char *base);
void CopyRegistryBase(const char *base);
/* The stored registry base; "" until one is set. */
const char *GetRegistryBase(void);

/* The named setting's value, or null when neither the environment nor any
 * of the tried keys holds it. An environment value too long for the result
 * buffer counts as unset; so does a registry value that fills the buffer
 * without a terminator. No registry key is left open. */
const char *GetProductSetting(const char *name);
/* The same with the product component given (own result buffer). An empty
 * or null product looks under Software\<registry base> and its parent key
 * only. */
const char *GetProductSettingOf(const char *name, const char *product);

/* The status value for the current errno, and for the low 16 bits of the
 * current GetLastError. */
int32_t MapErrnoToStatus(void);
int32_t MapLastErrorToStatus(void);
/* Stores a status as the module's last status: STATUS_FROM_ERRNO stores
 * MapErrnoToStatus's, STATUS_FROM_LAST_ERROR MapLastErrorToStatus's. */
void SetLastStatus(int32_t value);
int32_t GetLastStatus(void);

/* The language index of the ANSI code page: 932 -> 1, 950 -> 2, 949 -> 3,
 * 936 -> 4, 1252 -> 5, 1250 -> 6, 1251 -> 7, any other -> 0. */
void GetCodePageLanguage(int32_t *out);
/* Whether byte leads a double-byte character under a language index. */
int32_t IsLeadByteForLanguage(int32_t language, unsigned char byte);
/* The same under the system's ANSI code page, whose language index is
 * computed on the first call and kept for the life of the process. */
int32_t IsLeadByteOfCodePage(unsigned char byte);
/* Upper-cases the ASCII letters of text in place, leaving both bytes of
 * every double-byte character alone; returns text. */
char *UpperCaseDbcs(char *text);

#endif
