// The graphics layer's side of the window/graphics bridge: device contexts
// the window layer opens for windows and the screen, the system clip
// BeginPaint sets, region objects handed across, and the standard cursor id
// of a cursor handle.
#include "platform/gdi/gdi.h"
#include "platform/internal/dcbridge.h"

namespace plat {

using namespace gdi;

HDC gdi_open_window_dc(HWND hwnd, bool whole_window) {
  GDI_LOCK;
  return new_dc(DcKind::Window, hwnd, whole_window, false);
}

HDC gdi_open_screen_dc() {
  GDI_LOCK;
  return new_dc(DcKind::Screen, nullptr, false, false);
}

namespace {

DC *bridge_dc(HDC hdc) {
  Object *o = lookup(hdc);
  if (o == nullptr || o->tag != TAG_DC) return nullptr;
  DC *dc = static_cast<DC *>(o);
  return (dc->kind == DcKind::Window || dc->kind == DcKind::Screen) && !dc->owned_by_caller ? dc : nullptr;
}

}  // namespace

bool gdi_close_dc(HDC hdc) {
  GDI_LOCK;
  if (bridge_dc(hdc) == nullptr) return false;
  remove_object(hdc);
  return true;
}

bool gdi_reset_dc(HDC hdc) {
  GDI_LOCK;
  DC *dc = bridge_dc(hdc);
  if (dc == nullptr) return false;
  reset_dc(*dc);
  return true;
}

bool gdi_set_system_clip(HDC hdc, const Region *region) {
  GDI_LOCK;
  DC *dc = bridge_dc(hdc);
  if (dc == nullptr) return false;
  if (region != nullptr)
    dc->system_clip = *region;
  else
    dc->system_clip.reset();
  return true;
}

bool gdi_region_get(HRGN rgn, Region *out) {
  GDI_LOCK;
  Object *o = lookup(rgn);
  if (o == nullptr || o->tag != TAG_REGION || out == nullptr) return false;
  *out = static_cast<RegionObj *>(o)->rgn;
  return true;
}

bool gdi_region_set(HRGN rgn, const Region &region) {
  GDI_LOCK;
  Object *o = lookup(rgn);
  if (o == nullptr || o->tag != TAG_REGION) return false;
  static_cast<RegionObj *>(o)->rgn = region;
  return true;
}

uintptr_t gdi_standard_cursor_id(HCURSOR cursor) {
  GDI_LOCK;
  Object *o = lookup(cursor);
  if (o == nullptr || o->tag != TAG_ICON) return 0;
  auto *icon = static_cast<Icon *>(o);
  return icon->is_icon ? 0 : icon->standard_id;
}

}  // namespace plat
