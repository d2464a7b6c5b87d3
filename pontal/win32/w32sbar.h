// Scroll bars of the native back end: a toolkit container holding one
// system ScrollBar that fills it. The container moves the position itself
// when the user scrolls; its hook reports the scroll. Range, position and
// step are set and read through UIP_win32_SBarSetInfo and
// UIP_win32_SBarGetInfo (w32attr.h).
#ifndef PONTAL_WIN32_W32SBAR_H
#define PONTAL_WIN32_W32SBAR_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"
#include "pontal/win32/wininfo.h"

// The container's extension: the range, position and step (the step is
// both the line and the page increment). Released with free. Every value
// lies within -32768..32767: the bar counts in signed 16-bit positions.
struct ScrollBarInfo {
  int32_t minimum;
  int32_t maximum;
  int32_t position;
  int32_t step;
};

PONTAL_BEGIN_DECLS
// The position a scroll code moves to from position, limited to the range
// (thumb codes take the high word of wParam, signed).
int32_t UIP_win32_SBarNextPosition(const struct ScrollBarInfo *bar, int32_t position, WPARAM wParam);
PONTAL_END_DECLS

#endif
