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
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#define ERROR_NO_SYSTEM_RESOURCES 1450L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_TIMEOUT 1460L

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

/* Time. Every time of the layer (this tick count, message times, timers)
 * comes from one clock, which tests may replace with a virtual clock that
 * only moves when told to (plat_clock_use_virtual in platform/plat.h). */
PLATFORM_API DWORD GetTickCount(void);
/* Waits ms milliseconds; under the virtual clock it moves the clock on at
 * once instead of waiting. */
PLATFORM_API VOID Sleep(DWORD ms);
PLATFORM_API DWORD GetCurrentThreadId(void);

/* The system version. The NT family (4.0) unless the setting OS says "95",
 * "nt351" or "win32s". */
typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
/* Low byte the major version, next byte the minor version, high word the
 * build; bit 31 set outside the NT family. */
PLATFORM_API DWORD GetVersion(void);
/* False with ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is too small. */
PLATFORM_API BOOL GetVersionExA(LPOSVERSIONINFOA info);

#endif
