/* The shell under the system's names: opening a document or address with
 * the user's preferred program, and drag and drop of files.
 *
 * Drag and drop: a window
 * that accepts files (DragAcceptFiles) gets WM_DROPFILES with an HDROP, a
 * global memory block that DragQueryFileA and DragQueryPoint read and
 * DragFinish frees.
 *
 * The block is the system's: a DROPFILES header (its first word, the offset
 * of the names, is 20) followed by the names, each ending in a zero byte, and
 * one more zero byte after the last. Files come from the X display's drag and
 * drop when one is present, and from plat_inject_drop_files in tests. */
#ifndef PLATFORM_SHELLAPI_H
#define PLATFORM_SHELLAPI_H

#include "platform/winbase.h"
#include "platform/winuser.h"

typedef struct _DROPFILES {
  DWORD pFiles; /* offset of the first name from the start of the block */
  POINT pt;     /* drop point, client coordinates of the target (fNC 0) */
  BOOL fNC;     /* the drop fell on the non-client area */
  BOOL fWide;   /* names are wide characters (never on this system) */
} DROPFILES, *LPDROPFILES;

PLATFORM_API VOID DragAcceptFiles(HWND hwnd, BOOL accept);
/* The index 0xFFFFFFFF answers the number of names; a null buffer the length
 * of name `index` (without the terminator); otherwise the name is copied,
 * cut to size - 1 bytes, and the bytes copied answered. 0 for a bad block
 * or index. */
PLATFORM_API UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
/* The drop point; TRUE when it lies in the client area. */
PLATFORM_API BOOL DragQueryPoint(HDROP drop, LPPOINT point);
PLATFORM_API VOID DragFinish(HDROP drop);

/* Results of ShellExecuteA up to 32 are errors. */
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

/* Opens file (a document or an address) with the program the user prefers
 * for it: operation "open" (or null, the default operation) runs xdg-open,
 * found along PATH, with file as its one argument: never through a shell,
 * so no character of it is interpreted; a file beginning with "-" is passed
 * as "./" followed by it, so it cannot read as an option. The program is
 * started without waiting for it, in directory when that is not empty, and
 * leaves no child process behind to be reaped. Parameters and the show mode
 * are not passed on (xdg-open takes none); the window is not used.
 * Returns a value above 32 once the program is started; SE_ERR_FNF for no
 * file; SE_ERR_NOASSOC for another operation, or when PATH holds no
 * xdg-open: then one line naming the file is written to standard error, as
 * the system would have told the user; SE_ERR_OOM when no process can be
 * made. */
PLATFORM_API HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                                     LPCSTR directory, INT show);

#endif
