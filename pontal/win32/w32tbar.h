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

struct WinInfo;
struct ToolbarRec;

/* The largest button size a toolbar takes (the largest box the toolkit
 * keeps): larger layout words would overflow the sums of a row. */
#define UIP_TB_MAX_BUTTON_SIZE 32767

PONTAL_BEGIN_DECLS
/* Places the visible items from first and gives the toolbar's size: x, y,
 * width and height in and out; orientation 0 horizontal, 1 vertical, -1
 * forced vertical; rects (one per visible item, may be null) receive the
 * buttons; with adjust and the floating flag the size becomes a window
 * size of the styles. Flags 0 ask for the docked size. 0. */
PONTAL_API int32_t UIP_win32_LayoutToolbar(HWND parent, uint32_t style, uint32_t exStyle, uint32_t flags,
                                           int32_t buttonWidth, int32_t buttonHeight, HMenuItem *first,
                                           int32_t orientation, int32_t *x, int32_t *y, int32_t *width,
                                           int32_t *height, RECT *rects, int32_t adjust);
/* Paints one button; hot -1 plain, 0 highlighted. 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_DrawToolbarButton(HWND window, struct WinInfo *info, HDC dc, HMenuItem *item,
                                               const RECT *rect, int32_t pressed, int32_t enabledDefault,
                                               int32_t hot);
/* Moves the flat look's highlight to the enabled button under the client
 * point; window 0 clears the highlight. */
PONTAL_API void UIP_win32_ToolbarHotTrack(HWND toolbar, int32_t x, int32_t y);
/* The item under a screen point for quick help (the current child of a
 * button with children): 0 and *item, or -1 when none. */
PONTAL_API int32_t UIP_win32_ToolbarItemFromPoint(HWND toolbar, HWND preferred, POINT point, HMenuItem **item,
                                                  HMenuItem **shown);
/* The toolbar's resize box {x, y, width, height}; a floating toolbar's x
 * and y are the screen position of its client origin. 0 or -1. */
PONTAL_API int32_t UIP_win32_GetToolbarRect(HWND toolbar, int32_t *rect);
/* {x, y, width, height} of the button showing item, or of its nearest
 * shown ancestor: 0, or -1 when none is shown. */
PONTAL_API int32_t UIP_win32_GetToolbarItemRect(HWND toolbar, HMenuItem *item, int32_t *rect);
/* A menu item changed: every toolbar of environment 1 showing it gets one
 * deferred repaint. -1 for id -1, else 0. */
PONTAL_API int32_t UIP_win32_UpdateToolbarItems(int32_t object);

/* The toolbar window and its procedure; clientData is {slot, env}. */
PONTAL_API HWND UIP_win32_CreateToolbar(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                        int32_t width, int32_t height, const char *name, uint32_t flags,
                                        int32_t buttonWidth, int32_t buttonHeight, HMenuItem *first,
                                        uint32_t dockServer, NfyProc hook);
LRESULT CALLBACK UIP_win32_ToolbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Opens the fly-out of first's chain beside the button rectangle (client
 * coordinates of the toolbar): the fly-out window, or 0. */
PONTAL_API HWND UIP_win32_CreateFlyout(HWND toolbar, const RECT *button, HMenuItem *first);
LRESULT CALLBACK UIP_win32_FlyoutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* The open fly-out (its owner toolbar into *owner), or 0. */
PONTAL_API HWND UIP_win32_GetOpenFlyout(HWND *owner);

/* Moving, docking and floating. */
PONTAL_API void UIP_win32_BeginToolbarMove(HWND toolbar, struct ToolbarRec *rec);
PONTAL_API int32_t UIP_win32_TrackToolbarMove(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam,
                                              struct WinInfo *info, struct ToolbarRec *rec);
PONTAL_API int32_t UIP_win32_EndToolbarMove(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam,
                                            struct WinInfo *info, struct ToolbarRec *rec);
/* The dock server under point accepting a toolbar of these flags (its
 * vertical bit into *vertical), or 0. */
PONTAL_API HWND UIP_win32_FindDockTarget(POINT point, const RECT *rect, int32_t buttonWidth, int32_t buttonHeight,
                                         uint32_t flags, int32_t *vertical);
/* The search behind it; flags -1 finds a shown toolbar meeting rect. */
PONTAL_API HWND UIP_win32_FindWindowAt(const RECT *rect, POINT point, int32_t buttonWidth, int32_t buttonHeight,
                                       int32_t orientation, uint32_t flags);
PONTAL_API void UIP_win32_DrawXorOutline(HDC dc, const RECT *rect, int32_t thickness);
/* Makes the toolbar's window anew under newParent (a dock server or 0 for
 * its own parent) at rect, or in place without rect; the new window or 0. */
PONTAL_API HWND UIP_win32_RegenerateToolbar(HWND toolbar, HWND newParent, struct ToolbarRec *rec,
                                            struct WinInfo *info, const RECT *rect);

/* Customisation. */
PONTAL_API int32_t UIP_win32_GetToolbarEditMode(void);
PONTAL_API int32_t UIP_win32_SetToolbarEditMode(int32_t mode);
PONTAL_API int32_t UIP_win32_DragToolbarButton(int32_t step, HWND toolbar, struct ToolbarRec *rec, UINT message,
                                               WPARAM wParam, LPARAM lParam, const RECT *button,
                                               HMenuItem *item);
PONTAL_API int32_t UIP_win32_DropTargetObject(HWND *window);
PONTAL_API void UIP_win32_MarkDropTarget(HWND window, const RECT *rect);
PONTAL_API int32_t UIP_win32_InsertToolbarItem(HWND toolbar, int32_t x, int32_t y, const HMenuItem *item);
PONTAL_API int32_t UIP_win32_ReorderToolbarItem(HWND toolbar, int32_t x, int32_t y, HMenuItem *item);
PONTAL_API int32_t UIP_win32_DeleteToolbarItem(HWND toolbar, HMenuItem *item);
PONTAL_END_DECLS

#endif
