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
#include "pontal/uiwin32.h"

struct WinInfo;

/* enableMode of UIP_win32_DrawLabel. */
enum { UIP_LABEL_ENABLED = 0, UIP_LABEL_FOLLOW_WINDOW = 1, UIP_LABEL_DISABLED = 2 };

/* The pattern table's bits: row r of pattern p (1..7) is
 * UIP_win32_PatternBits(p)[r]; bit 1 << c is column c. Null outside 1..7. */
const uint8_t *UIP_win32_PatternBits(int32_t pattern);

#endif
