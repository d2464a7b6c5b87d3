/* The registry under the system's names: keys under the root keys
 * HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_CURRENT_CONFIG, each with
 * a class text and named values of a type and any bytes.
 *
 * Names. A key path is a list of key names joined by "\"; key names compare
 * without regard to the case of ASCII letters and keep the case they were
 * created with. A path with an empty component (a leading "\", two "\" in a
 * row or one at the end) names no key: opening it gives
 * ERROR_FILE_NOT_FOUND, creating it ERROR_BAD_PATHNAME. A null or empty path
 * names the key itself. Value names compare without case too; the empty (or
 * null) value name is the key's default value.
 *
 * The store. Linux has no registry, so the keys live in files of the user's
 * configuration directory: $XDG_CONFIG_HOME/pontal313/registry/ when
 * XDG_CONFIG_HOME holds an absolute path, else $HOME/.config/pontal313/
 * registry/. Each root key has one file, named after it
 * ("HKEY_LOCAL_MACHINE.reg", "HKEY_CURRENT_USER.reg",
 * "HKEY_CURRENT_CONFIG.reg"); a missing file is an empty root. Every call
 * reads the file anew under a shared lock of "registry.lock" in the same
 * folder, and every change rewrites it whole under an exclusive lock, through
 * a temporary file renamed over it, so programs sharing the store see each
 * other's changes and never a half-written file. The folder is made with
 * mode 0700, the files with 0600.
 *
 * The file is text, one line each:
 *
 *   PONTAL313 REGISTRY 1
 *   key "Software\Halvorn\DCE\Configuration" class "DCEConfiguration"
 *   value "IPXSupport" type 1 data 5472756500
 *
 * The first line names the format. A key line names a key by its full path
 * below the root and gives its class (empty when none was given); every key
 * has its own line, the keys on the way to a created key included. The value
 * lines after a key line are that key's values: name, type (a decimal
 * number) and data (the bytes as pairs of hexadecimal digits; nothing after
 * "data " for no bytes). Texts stand in double quotes; a '"', a '%', a byte
 * below 0x20 and every byte from 0x7F up are written "%" and two hexadecimal
 * digits. A file that does not read back as this format, or is larger than
 * 64 MiB, fails every call on its root with ERROR_REGISTRY_CORRUPT and is
 * never overwritten; a change that would make the file larger than that is
 * refused with ERROR_CANTWRITE and leaves the store as it was.
 *
 * Handles. An opened key is a handle that stays valid until RegCloseKey; it
 * names the key by its path, so it sees the key as the store holds it at
 * each call. A handle opened without KEY_QUERY_VALUE cannot read values, one
 * without KEY_SET_VALUE cannot write them (ERROR_ACCESS_DENIED). The root
 * keys need no opening and closing them does nothing. HKEY_PERFORMANCE_DATA
 * and the other root keys of the system are not served (ERROR_INVALID_HANDLE):
 * Linux publishes no performance data in the registry. */
#ifndef PLATFORM_WINREG_H
#define PLATFORM_WINREG_H

#include "platform/winbase.h"

typedef HKEY *PHKEY;
typedef DWORD REGSAM;

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))
#define HKEY_PERFORMANCE_DATA ((HKEY)(ULONG_PTR)((LONG)0x80000004))
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)((LONG)0x80000005))

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0xF003F

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define REG_OPTION_NON_VOLATILE 0x0000
#define REG_OPTION_VOLATILE 0x0001
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

#define ERROR_BAD_PATHNAME 161L
#define ERROR_MORE_DATA 234L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_REGISTRY_CORRUPT 1015L
#define ERROR_KEY_DELETED 1018L

/* Opens the key at path sub below key with the access asked for (options
 * are ignored). ERROR_SUCCESS with the handle in *result; otherwise *result
 * is null and the result says why: ERROR_INVALID_HANDLE for a key handle
 * that is not open, ERROR_FILE_NOT_FOUND for a key that does not exist,
 * ERROR_INVALID_PARAMETER for a null result pointer. */
PLATFORM_API LONG RegOpenKeyExA(HKEY key, LPCSTR sub, DWORD options, REGSAM access, PHKEY result);
/* Opens the key at path sub below key, creating it and every missing key on
 * the way (each new key gets the class text, which may be null). The
 * disposition, when asked for, says REG_CREATED_NEW_KEY or
 * REG_OPENED_EXISTING_KEY. Options and security are accepted and ignored:
 * every key is kept in the store. */
PLATFORM_API LONG RegCreateKeyExA(HKEY key, LPCSTR sub, DWORD reserved, LPSTR key_class,
                                  DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security,
                                  PHKEY result, LPDWORD disposition);
/* Reads value name of the key. With data null and size given: the value's
 * size in *size. With data: *size holds the buffer's size on entry; the
 * bytes are copied and *size set to their number, or, when they do not fit,
 * nothing is copied, *size is set to the size needed and the result is
 * ERROR_MORE_DATA. The type is stored when asked for, also then. The bytes
 * come as they were stored: a text stored without its terminator comes
 * without one. ERROR_FILE_NOT_FOUND for a missing value; data without size
 * and a reserved pointer that is not null give ERROR_INVALID_PARAMETER. */
PLATFORM_API LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type,
                                   LPBYTE data, LPDWORD size);
/* Stores size bytes of data as value name of the key with the type, adding
 * the value or replacing it (and its name's case). Data null with a size
 * gives ERROR_INVALID_PARAMETER. */
PLATFORM_API LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type,
                                 const BYTE *data, DWORD size);
/* Closes an opened key; ERROR_INVALID_HANDLE for one that is not open. */
PLATFORM_API LONG RegCloseKey(HKEY key);

#endif
