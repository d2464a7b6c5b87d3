/* Toolbars: rows, columns or grids of buttons drawn by the toolkit, each
 * button one node of the toolbar's HMenuItem tree; fly-outs of a button's
 * children; moving, docking and floating; customisation by dragging
 * buttons. Every operation takes the toolbar's native window and does
 * nothing (0, -1 or null) for a window that is no toolbar. */
#ifndef PONTAL_WIN32_W32TBAR_H
#define PONTAL_WIN32_W32TBAR_H

#include <stdint.h>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uihmenu.h"
#include "pontal/uiwin32.h"

struct WinInfo;
struct ToolbarRec;

/* The largest button size a toolbar takes (the largest box the toolkit
 * keeps): larger layout words would overflow the sums of a row. */
#define UIP_TB_MAX_BUTTON_SIZE 32767

PONTAL_BEGIN_DECLS
LRESULT CALLBACK UIP_win32_ToolbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK UIP_win32_FlyoutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_END_DECLS

#endif
