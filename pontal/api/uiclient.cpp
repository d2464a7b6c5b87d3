// The client area of an object's native window, as the attribute accessors
// and the drawing canvases read it.
#include "platform/windows.h"
#include "pontal/db/database.h"
#include "pontal/export.h"

// {0, 0, width, height} of the client area of the entity's native window in
// pixels: 0, or -1 when the entity has no native window or the area cannot
// be read (the output unchanged).
PONTAL_API int32_t UIP_GetClientArea(int32_t env, uint16_t slot, int16_t area[4]) {
  const WgtRecord *rec = DbRecord(env, slot);
  HWND window = rec ? static_cast<HWND>(rec->handle) : nullptr;
  RECT rc;
  if (!window || !area || !GetClientRect(window, &rc)) {
    return -1;
  }
  area[0] = 0;
  area[1] = 0;
  area[2] = static_cast<int16_t>(rc.right - rc.left);
  area[3] = static_cast<int16_t>(rc.bottom - rc.top);
  return 0;
}
