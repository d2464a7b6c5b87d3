// The window services of the drawing layer as the native back end gives
// them: a window's entity, its resize box, its kind, its backing store and
// frame, icons and cursors of the image sources, and the full-screen
// cross-hair of draw areas. This is the table the
// drawing layer uses unless a test puts another in place.
#include "pontal/db/dbnative.h"
#include "pontal/draw/uidspint.h"
#include "pontal/win32/w32rsrc.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/wininfo.h"

namespace {

bool entity(HWND window, int32_t *env, uint16_t *slot) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (!info) {
    return false;
  }
  *env = static_cast<int32_t>(info->env);
  *slot = static_cast<uint16_t>(info->slot & 0xFFFF);
  return true;
}

// The resize box when the geometry layer gives one, else the window's own
// size, which a generated window has from its box.
bool res_box_size(HWND window, int32_t *width, int32_t *height) {
  int32_t box[4];
  if (DbNative().UIP_win32_GetResBox && DbNative().UIP_win32_GetResBox(window, box) == 0) {
    *width = box[2];
    *height = box[3];
    return true;
  }
  RECT rc;
  if (!GetWindowRect(window, &rc)) {
    return false;
  }
  *width = rc.right - rc.left;
  *height = rc.bottom - rc.top;
  return true;
}

bool is_window_kind(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info && info->kind == UIP_WI_WINDOW;
}

bool backing_on(HWND window) {
  const WindowExt *ext = UIP_win32_WindowExtOf(UIP_win32_win_info(window));
  return ext && ext->backingOn;
}

HBITMAP backing_bitmap(HWND window) {
  const WindowExt *ext = UIP_win32_WindowExtOf(UIP_win32_win_info(window));
  return ext ? ext->backingBitmap : nullptr;
}

void generate_backing(HWND window) {
  WindowExt *ext = UIP_win32_WindowExtOf(UIP_win32_win_info(window));
  RECT rc;
  if (!ext || !GetWindowRect(window, &rc)) {
    return;
  }
  const uint8_t was = ext->backingOn;
  ext->backingOn = 1;
  UIP_generate_backing_store(window, rc.right - rc.left, rc.bottom - rc.top);
  ext->backingOn = was;
}

void release_backing(HWND window) { UIP_release_backing_store(window); }

int32_t frame_width(HWND window) { return UIP_win32_win_info(window) ? UIP_win32_GetFrameWidth(window) : 0; }

void draw_frame(HWND window, HDC) {
  const WinInfo *info = UIP_win32_win_info(window);
  RECT rc;
  if (info && GetClientRect(window, &rc)) {
    UIP_win32_DrawFrame(window, nullptr, info->justify, &rc, info->bgColor, info->fgColor, info->frameStyle);
  }
}

HICON load_icon(const char *name) { return static_cast<HICON>(UIP_win32_load_resource(name, 1, 0)); }
HCURSOR load_cursor(const char *name) { return static_cast<HCURSOR>(UIP_win32_load_resource(name, 2, 0)); }

void crosshair(HWND window, int32_t operation) { UIP_fs_cursor_utility(window, 0, 0, operation); }

}  // namespace

const DspWindowOps kBackEndWindowOps = {entity,         res_box_size,     is_window_kind,  backing_on,
                                        backing_bitmap, generate_backing, release_backing, frame_width,
                                        draw_frame,     load_icon,        load_cursor,     crosshair};
