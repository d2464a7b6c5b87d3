/* The shell's drag and drop of files under the system's names: a window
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

#endif
