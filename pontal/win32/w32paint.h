/* Owner-draw painting primitives shared by every toolkit-drawn control:
 * colours and 3-D shades, frames of sixteen styles, label placement and
 * drawing with mnemonics and a disabled look, and background brushes with
 * 8x8 patterns.
 *
 * Two looks exist: the new-shell look on OS families 1 and 4, the old look
 * on 0 and 2 (UIP_win32_GetOS). Coordinates are client pixels; divisions
 * truncate toward zero. */
#ifndef PONTAL_WIN32_W32PAINT_H
#define PONTAL_WIN32_W32PAINT_H

#include <stdint.h>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/export.h"

struct WinInfo;

/* enableMode of UIP_win32_DrawLabel. */
enum { UIP_LABEL_ENABLED = 0, UIP_LABEL_FOLLOW_WINDOW = 1, UIP_LABEL_DISABLED = 2 };

PONTAL_BEGIN_DECLS
/* red | green << 8 | blue << 16, palette-relative (top byte 0x02) on a
 * palette display; the display is asked once per process. */
PONTAL_API COLORREF UIP_win32_MakeColor(uint8_t red, uint8_t green, uint8_t blue);
/* Shadow, face, highlight and light shadow of colour into out[0..3]; a null
 * out does nothing. Pure white gives black for the first three and leaves
 * the fourth. */
PONTAL_API void UIP_win32_Make3DColors(COLORREF colour, COLORREF *out);
/* Pixel width of the window's frame style; 1 without record. */
PONTAL_API int32_t UIP_win32_GetFrameWidth(HWND window);
/* Width of the icon's colour bitmap; 32 for null or unreadable, 0 for a
 * handle that is no icon. */
PONTAL_API int32_t UIP_win32_GetIconWidth(HICON icon);
/* Half the title height of a panel with a title, else 0. */
PONTAL_API int32_t UIP_win32_GetPanelTitleOffset(HWND window);
/* Places an image above a label inside box: writes *imageTop and the top
 * and bottom of *textRect. */
PONTAL_API void UIP_win32_PlaceIconAndLabel(HWND window, int32_t textHeight, int32_t imageHeight, const RECT *box,
                                            int32_t *imageTop, RECT *textRect);
/* The rectangle a label of text (null: the window text) takes in box. */
PONTAL_API void UIP_win32_CalcLabelRect(HWND window, HDC dc, const char *text, uint32_t flags, const RECT *box,
                                        RECT *out);
/* Draws an image (HICON or HBITMAP) and a text label (null: the window
 * text) in rect. backMode TRANSPARENT or OPAQUE; enableMode UIP_LABEL_*. */
PONTAL_API void UIP_win32_DrawLabel(HWND window, HDC dc, const char *text, HANDLE image, RECT *rect,
                                    COLORREF textColour, COLORREF backColour, uint32_t flags, int32_t backMode,
                                    int32_t enableMode);
/* Paints a frame of style on the window's own DC, and a label over its top
 * edge when given (rect then becomes the label's rectangle). */
PONTAL_API void UIP_win32_DrawFrame(HWND window, const char *label, uint32_t flags, RECT *rect,
                                    COLORREF backColour, COLORREF foreColour, uint32_t style);
/* A new brush of the record's bgColor and pattern; the caller deletes it. */
PONTAL_API HBRUSH UIP_win32_CreateBackBrush(HDC dc, const struct WinInfo *info);
/* The output procedures handed to GrayStringA and DrawStateA: draw the icon
 * passed as data at 0, 0. */
PONTAL_API BOOL CALLBACK UIP_win32_GrayStringIconProc(HDC dc, LPARAM data, int count);
PONTAL_API BOOL CALLBACK UIP_win32_DrawStateIconProc(HDC dc, LPARAM data, WPARAM wData, int width, int height);
PONTAL_END_DECLS

/* The pattern table's bits: row r of pattern p (1..7) is
 * UIP_win32_PatternBits(p)[r]; bit 1 << c is column c. Null outside 1..7. */
const uint8_t *UIP_win32_PatternBits(int32_t pattern);

#endif
