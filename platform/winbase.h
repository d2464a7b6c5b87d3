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
#define ERROR_NOT_LOCKED 158L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_CHILD_WINDOW_MENU 1436L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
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

/* Global and local memory. GMEM_FIXED blocks are addressed by their
 * pointer; GMEM_MOVEABLE blocks by a handle that GlobalLock turns into the
 * pointer (the memory never really moves on this system, but the lock count
 * is kept). A handle or pointer that was not given out here, or was freed,
 * fails with ERROR_INVALID_HANDLE. The Local calls are the same calls. */
typedef size_t SIZE_T;
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_INVALID_HANDLE 0x8000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define LMEM_FIXED GMEM_FIXED
#define LMEM_MOVEABLE GMEM_MOVEABLE
#define LMEM_ZEROINIT GMEM_ZEROINIT
#define LMEM_MODIFY GMEM_MODIFY
#define LMEM_LOCKCOUNT GMEM_LOCKCOUNT
#define LMEM_INVALID_HANDLE GMEM_INVALID_HANDLE
#define LHND GHND
#define LPTR GPTR
PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
PLATFORM_API HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
/* Null when freed, the handle again when it could not be. */
PLATFORM_API HGLOBAL GlobalFree(HGLOBAL mem);
PLATFORM_API LPVOID GlobalLock(HGLOBAL mem);
/* TRUE while the block stays locked; FALSE (last error NO_ERROR) when the
 * count reached 0, FALSE with ERROR_NOT_LOCKED when it was not locked. */
PLATFORM_API BOOL GlobalUnlock(HGLOBAL mem);
PLATFORM_API SIZE_T GlobalSize(HGLOBAL mem);
PLATFORM_API UINT GlobalFlags(HGLOBAL mem);
PLATFORM_API HGLOBAL GlobalHandle(LPCVOID pointer);
PLATFORM_API HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
PLATFORM_API HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags);
PLATFORM_API HLOCAL LocalFree(HLOCAL mem);
PLATFORM_API LPVOID LocalLock(HLOCAL mem);
PLATFORM_API BOOL LocalUnlock(HLOCAL mem);
PLATFORM_API SIZE_T LocalSize(HLOCAL mem);
PLATFORM_API UINT LocalFlags(HLOCAL mem);
PLATFORM_API HLOCAL LocalHandle(LPCVOID pointer);

/* The calling thread's last-error value. */
PLATFORM_API DWORD GetLastError(void);
PLATFORM_API void SetLastError(DWORD code);

/* The ANSI and OEM code pages: 932 and 932 under a Japanese locale (the
 * first set one of LC_ALL, LC_CTYPE and LANG is "ja" or begins "ja_", "ja."
 * or "ja@"), else 1252 and 437; the settings ACP and OEMCP override them. */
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

/* The process: its id, and the computer's name as the system's network
 * naming knows it: the host name up to its first '.', in capitals, cut to
 * MAX_COMPUTERNAME_LENGTH characters. *size holds the buffer's size on entry;
 * TRUE with the name and its length (without the terminator) in *size, or
 * FALSE with ERROR_BUFFER_OVERFLOW and the size needed (with it) in *size. */
#define MAX_COMPUTERNAME_LENGTH 15
PLATFORM_API DWORD GetCurrentProcessId(void);
PLATFORM_API BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);

/* Modules. The program is one module: a null name gives its handle. Other
 * modules are plug-ins: LoadLibraryA takes an absolute path, or a bare file
 * name that it looks for only in the folder of the setting PLUGIN_DIR (never
 * the current folder; without the setting no bare name loads), and fails
 * with ERROR_MOD_NOT_FOUND otherwise. Loading a module again counts a
 * reference; FreeLibrary drops one and unloads the module with the last.
 * GetModuleHandleA finds a loaded module by its file name (letter case
 * ignored, folders left out), else ERROR_MOD_NOT_FOUND. GetProcAddress finds
 * an entry of a loaded plug-in by name (ERROR_PROC_NOT_FOUND when it has
 * none; the program module offers none). The bare name "RICHED32.DLL" loads
 * the built-in rich edit library, a module without entries. */
PLATFORM_API HMODULE GetModuleHandleA(LPCSTR name);
PLATFORM_API HMODULE LoadLibraryA(LPCSTR name);
PLATFORM_API BOOL FreeLibrary(HMODULE module);
PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
/* The full file name of a module (null or the program's handle: the file
 * the process runs), cut to size - 1 characters and terminated: its length,
 * or size with ERROR_INSUFFICIENT_BUFFER when cut; 0 with ERROR_MOD_NOT_FOUND
 * for any other module. */
PLATFORM_API DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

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
