/* The portability layer of the native back end: the places where a port to
 * another window system does its own work. On this platform most members
 * are hooks without effect, called at fixed points by the rest of the
 * toolkit; the others are thin wrappers of single platform calls. */
#ifndef PONTAL_WIN32_XCOMPAT_H
#define PONTAL_WIN32_XCOMPAT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct InputHandlerRecord;
struct WinInfo;
struct SpinExt;
struct LookPreferences;

PONTAL_BEGIN_DECLS
/* ---- Hooks without effect here ---- */
PONTAL_API void UIP_xcompat_InitDisplay(void);
PONTAL_API void UIP_xcompat_CloseDisplay(void);
PONTAL_API void UIP_xcompat_InitLook(void);
PONTAL_API void UIP_xcompat_SetLookPreferences(struct LookPreferences *preferences);
/* The event loops call it before they wait for messages. */
PONTAL_API void UIP_xcompat_Flush(void);
PONTAL_API void UIP_xcompat_Sync(void);
/* An input handler was registered (added 1) or removed (0). */
PONTAL_API void UIP_xcompat_SelectEvents(uint32_t source, struct InputHandlerRecord *record, int32_t added);
/* A user event was sent or posted to window. */
PONTAL_API void UIP_xcompat_UserEventSent(HWND window);
/* The pointer's button state is being read; *state is left as it is. */
PONTAL_API void UIP_xcompat_QueryPointer(HWND window, uint32_t *state);
PONTAL_API void UIP_xcompat_PrepareDC(HDC dc);
PONTAL_API void UIP_xcompat_ForceUpdate(HWND window);
PONTAL_API void UIP_xcompat_SetDefaultFont(HFONT font);
PONTAL_API void UIP_xcompat_ResetDefaultFont(HWND window, int32_t value);
PONTAL_API void UIP_xcompat_SetSizeHints(int32_t env, uint16_t slot);
/* After a window entity was generated, and with the icon of a window just
 * made. */
void UIP_xcompat_WindowGenerated(int32_t env, uint16_t slot);
void UIP_xcompat_WindowIcon(HWND window, HICON icon);
PONTAL_API void UIP_xcompat_SetExpertMode(HWND window, int32_t mode);
PONTAL_API void UIP_xcompat_PageToggled(HWND window);
PONTAL_API void UIP_xcompat_SetModalHint(int32_t one, int32_t modal);
PONTAL_API void UIP_xcompat_WindowCreated(HWND window, struct WinInfo *info, int32_t type);
PONTAL_API void UIP_xcompat_DrawWindowCreated(HWND window);
PONTAL_API void UIP_xcompat_DesignWidget(HWND window);
PONTAL_API void UIP_xcompat_PushButtonCreated(HWND window, int32_t value);
PONTAL_API void UIP_xcompat_ExpertButton(HWND window);
PONTAL_API void UIP_xcompat_FocusButton(HWND window, int32_t value);
PONTAL_API void UIP_xcompat_DefaultLook(HWND window, int32_t flag);
PONTAL_API void UIP_xcompat_ColorChanged(void);
PONTAL_API void UIP_xcompat_SetBackingStore(HWND window, uint8_t on);
/* box: x, y, width, height; left as it is. */
PONTAL_API void UIP_xcompat_AdjustPlacement(HWND window, struct WinInfo *info, int32_t *box);
PONTAL_API void UIP_xcompat_AdjustPosition(HWND window, struct WinInfo *info, int32_t *x, int32_t *y);
PONTAL_API void UIP_xcompat_AdjustSize(HWND window, struct WinInfo *info, int32_t *width, int32_t *height);
PONTAL_API void UIP_xcompat_GetWindowOffset(HWND window, int32_t *dx, int32_t *dy);
PONTAL_API void UIP_xcompat_BeginPageLayout(HWND window);
PONTAL_API void UIP_xcompat_EndPageLayout(HWND window);
PONTAL_API void UIP_xcompat_LabelChanged(HWND window, int32_t value, char *buffer);
/* 0: the child is never skipped here. */
PONTAL_API int32_t UIP_xcompat_SkipChild(struct WinInfo *info, HWND *child);
PONTAL_API int32_t UIP_xcompat_EditOption(HWND window);
/* 1: default colours apply. */
PONTAL_API int32_t UIP_xcompat_DefaultColorOk(void);
/* The native window of a handle: the handle itself. */
PONTAL_API HWND UIP_xcompat_WindowOf(HWND handle);

/* ---- Working members ---- */
PONTAL_API void UIP_xcompat_Beep(void);
PONTAL_API void UIP_xcompat_Sleep(uint32_t milliseconds);
PONTAL_API HCURSOR UIP_xcompat_SetCursor(HCURSOR cursor);
/* The height a menu bar adds to a window. */
PONTAL_API int32_t UIP_xcompat_GetMenuBarHeight(HWND window, int32_t ignored);
PONTAL_API BOOL UIP_xcompat_AdjustWindowRect(int32_t type, RECT *rect, DWORD style, DWORD exStyle);
PONTAL_API BOOL UIP_xcompat_MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                                       int32_t repaint);
PONTAL_API BOOL UIP_xcompat_GetWindowRect(HWND window, RECT *rect);
PONTAL_API BOOL UIP_xcompat_DeleteObject(HGDIOBJ object);
/* DrawFocusRect when dc and rect are both given. */
PONTAL_API void UIP_xcompat_DrawFocusRect(HWND ignored, HDC dc, const RECT *rect, int32_t ignored2);
/* The range 1 .. maximum, redrawn. */
PONTAL_API void UIP_xcompat_SetScrollRange(HWND window, int32_t bar, int32_t ignored, int32_t maximum);
PONTAL_API void UIP_xcompat_EnableScrollBar(HWND window, int32_t bar, int32_t enable);
/* Scrolls the whole client horizontally by dx and updates the window. */
PONTAL_API void UIP_xcompat_ScrollWindowX(HWND window, int32_t dx, int32_t ignored);
/* Adds MFS_HILITE to the state of the item at position. */
PONTAL_API void UIP_xcompat_HiliteMenuItem(HMENU menu, int32_t position);
/* Makes and shows the caret of an edit: as high as the font, at most the
 * window; as wide as a mean character in overwrite mode, else 1. */
PONTAL_API void UIP_xcompat_MakeCaret(HWND window, int32_t overwrite);
/* In overwrite typing removes the character at the caret (a double-byte
 * character whole), unless text is selected or it is a carriage return. */
PONTAL_API void UIP_xcompat_OverwriteNextChar(HWND edit);
/* A monochrome bitmap from bottom-up source rows of ((width + 31) / 32) * 4
 * bytes, copied top-down into buffer (height rows of ((width + 15) / 16) * 2
 * bytes, which the caller provides). */
PONTAL_API HBITMAP UIP_xcompat_CreateMonoBitmap(int32_t ignored, int32_t ignored2, const uint8_t *bits,
                                                uint8_t *buffer, int32_t width, int32_t height);
/* After a window's caption, menu or borders changed: redraw the frame, and
 * with move set recompute it by moving the window. */
PONTAL_API void UIP_xcompat_ApplyWindowParts(HWND window, int32_t ignored, int32_t ignored2, int32_t ignored3,
                                             int32_t move, const RECT *rect, int32_t redraw);
/* The spin box's two frames (style 1 in its record's colours): around the
 * whole client area and around the arrows, from the field's width + 1. */
PONTAL_API void UIP_xcompat_DrawSpinFrames(HWND window, struct WinInfo *info, struct SpinExt *ext);
/* Accepts nothing; 0. */
PONTAL_API int32_t UI_SetErrorHandler(void *handler);
PONTAL_END_DECLS

#endif
