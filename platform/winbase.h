/* Kernel services of the platform layer: last error, code pages, environment.
 * Later layers add files, modules, threads and synchronisation here. */
#ifndef PLATFORM_WINBASE_H
#define PLATFORM_WINBASE_H

#include "platform/windef.h"

#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_INVALID_WINDOW_HANDLE 1400L

/* The calling thread's last-error value. */
PLATFORM_API DWORD GetLastError(void);
PLATFORM_API void SetLastError(DWORD code);

/* The ANSI and OEM code pages: 1252 and 437 unless the settings ACP and OEMCP
 * say otherwise (932 for a Japanese system). */
PLATFORM_API UINT GetACP(void);
PLATFORM_API UINT GetOEMCP(void);

/* Environment variables: the length copied (without the terminator), the
 * size needed (with it) when size is too small, 0 with ERROR_ENVVAR_NOT_FOUND
 * when the variable is not set. */
PLATFORM_API DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
/* Set a variable, or remove it when value is null. */
PLATFORM_API BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);

#endif
