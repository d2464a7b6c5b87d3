/* The window-information hash: the WinInfo record (wininfo.h) of every
 * native window the toolkit made, found by window handle in 1027 buckets.
 * Every message of every toolkit window looks its record up, so a look-up is
 * a bucket index and a short chain walk that allocates nothing. */
#ifndef PONTAL_WIN32_W32HASH_H
#define PONTAL_WIN32_W32HASH_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct WinInfo;

PONTAL_BEGIN_DECLS
/* Sets every bucket empty without freeing nodes (environment start-up). */
PONTAL_API void UIP_win32_HashInit(void);
/* Frees every node and empties the buckets; the records are not freed. */
PONTAL_API void UIP_win32_HashFree(void);
/* Enters info under window at the head of its bucket, so it shadows an
 * older record of the same handle: 1, or 0 when no node can be had. */
PONTAL_API int32_t UIP_win32_HashAdd(HWND window, struct WinInfo *info);
/* The record of the newest node for window, null when there is none. */
PONTAL_API struct WinInfo *UIP_win32_HashFind(HWND window);
/* Unlinks and frees the newest node for window; nothing when none. */
PONTAL_API void UIP_win32_HashRemove(HWND window);
/* Prints every non-empty bucket to standard output: its header, with
 * verbose its nodes (handle, record address), and its chain length. */
PONTAL_API void UIP_win32_HashDump(int32_t verbose);

/* A zero-filled record entered under window; null (nothing entered) when
 * memory runs out. The caller fills kind and the rest. */
PONTAL_API struct WinInfo *UIP_win32_create_win_info(HWND window);
/* The record of window, null for a window the toolkit did not make. */
PONTAL_API struct WinInfo *UIP_win32_win_info(HWND window);
/* Removes window's node and frees its record; ext is the caller's to free
 * first (the common handler does so on WM_DESTROY). */
PONTAL_API void UIP_win32_free_win_info(HWND window);
/* The record's {slot, env} pair, null without record. */
PONTAL_API uint32_t *UIP_win32_GetClientData(HWND window);
/* The record's owner, else the window itself; 0 without record. */
PONTAL_API HWND UIP_win32_GetOwnerWindow(HWND window);
/* The menu of UIP_win32_GetOwnerWindow (window). */
PONTAL_API HMENU UIP_win32_GetOwnerMenu(HWND window);
/* Destructor of a WindowExt: deletes its backing bitmap, then frees it. */
PONTAL_API void UIP_win32_FreeWindowExt(void *ext);
PONTAL_END_DECLS

#endif
