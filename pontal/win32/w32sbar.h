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
// Creates the container at x, y of width x height in parent with its record
// (client data {slot, environment}, hook) and its ScrollBar child,
// vertical for orientation 4, else horizontal. The container, or 0 when the
// class cannot be registered, the container or child cannot be made. A
// container whose record cannot be made is returned without child.
PONTAL_API HWND UIP_win32_CreateSBar(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                                     int32_t height, NfyProc hook, const char *label, int32_t orientation);
PONTAL_API LRESULT CALLBACK UIP_win32_SBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_SBarChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
// The position a scroll code moves to from position, limited to the range
// (thumb codes take the high word of wParam, signed).
int32_t UIP_win32_SBarNextPosition(const struct ScrollBarInfo *bar, int32_t position, WPARAM wParam);
PONTAL_END_DECLS

#endif
