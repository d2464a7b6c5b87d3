// Attribute accessors of geometry and of colours by value: boxes move
// between the records (signed 16 bits, in the parent's client coordinates)
// and the native windows (signed 32 bits), and colours are read and set as
// red, green and blue on the native windows without touching the records'
// colour indexes. The record box changes only through UpdateResbox: the
// native window is the live geometry once it exists.
#include "pontal/api/attrutil.h"
#include "pontal/db/errordb.h"
#include "pontal/uiattr.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32mdi.h"
#include "pontal/win32/xcompat.h"

namespace {

// The window offset of a scrolled panel that is the entity's parent (0 on
// this platform); false when the parent is no scrolled panel.
bool ScrolledParentOffset(int32_t env, const WgtRecord *rec, int32_t *dx, int32_t *dy) {
  *dx = 0;
  *dy = 0;
  if (DbKind(env, rec->parent) != KIND_SPANL) return false;
  UIP_xcompat_GetWindowOffset(AttrWindow(DbRecord(env, rec->parent)), dx, dy);
  return true;
}

// The entity's native window, null when it has none or no record.
HWND NativeOf(int32_t env, uint32_t entno) {
  const WgtRecord *rec = DbRecord(env, AttrSlot(entno));
  return AttrWindow(rec);
}

}  // namespace

// ---- Boxes ----

int32_t GetResbox(int32_t env, uint32_t entno, int32_t id, int32_t *box) {
  const WgtRecord *rec = DbRecord(env, AttrSlot(entno));
  if (rec == nullptr || box == nullptr) return -1;
  if (id == 526 || rec->handle == nullptr) {
    box[0] = rec->box.x;
    box[1] = rec->box.y;
    box[2] = rec->box.w;
    box[3] = rec->box.h;
    return 0;
  }
  int32_t live[4];
  if (UIP_win32_GetResBox(AttrWindow(rec), live) != 0) return -1;
  int32_t dx, dy;
  if (ScrolledParentOffset(env, rec, &dx, &dy)) {
    live[0] -= dx;
    live[1] -= dy;
  }
  for (int i = 0; i < 4; ++i) box[i] = live[i];
  return 0;
}

int32_t SetResbox(int32_t env, uint32_t entno, const int32_t *box) {
  const Entno slot = AttrSlot(entno);
  if (box == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, 0);
    return -1;
  }
  if (box[2] < 1 || box[3] < 1) {
    RecordError(env, 33, kAttrSource, __LINE__, slot);
    return -1;
  }
  const WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr || rec->handle == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, slot);
    return -1;
  }
  const EntType kind = DbKind(env, slot);
  if (!AttrIsBoxKind(kind)) {
    RecordError(env, 2, kAttrSource, __LINE__, slot);
    return -1;
  }
  HWND window = AttrWindow(rec);
  int32_t wanted[4] = {box[0], box[1], box[2], box[3]};
  // A maximised window keeps the box as the geometry it restores to.
  if (kind == KIND_WINDOW && UIP_win32_SetZoomedResBox(window, wanted) == 0) return 0;
  int32_t current[4];
  if (UIP_win32_GetResBox(window, current) == 0 && current[0] == wanted[0] && current[1] == wanted[1] &&
      current[2] == wanted[2] && current[3] == wanted[3])
    return 0;
  int32_t dx, dy;
  if (ScrolledParentOffset(env, rec, &dx, &dy)) {
    wanted[0] += dx;
    wanted[1] += dy;
  }
  UIP_win32_SetResBox(window, wanted);
  return 0;
}

void UpdateResbox(int32_t env, uint32_t entno, int32_t x, int32_t y, int32_t width, int32_t height) {
  const EntDB *db = DbEnv(env);
  WgtRecord *rec = DbRecord(env, AttrSlot(entno));
  if (db == nullptr || rec == nullptr || db->appMode != 0) return;
  rec->box = ResBox{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
                    static_cast<int16_t>(height)};
}

int32_t UIP_GetScreenRect(int32_t env, uint32_t entno, int32_t *rect) {
  HWND window = NativeOf(env, entno);
  int32_t box[4];
  if (window == nullptr || rect == nullptr || UIP_win32_GetScreenRect(window, box) != 0) return -1;
  for (int i = 0; i < 4; ++i) rect[i] = static_cast<int16_t>(box[i]);
  return 0;
}

int32_t UIP_GetRestoreRectangle(int32_t env, uint32_t entno, int32_t *rect) {
  if (DbKind(env, AttrSlot(entno)) != KIND_WINDOW) return -1;
  HWND window = NativeOf(env, entno);
  if (window == nullptr || rect == nullptr) return -1;
  return UIP_win32_GetRestoreRectangle(window, rect) == 0 ? 0 : -1;
}

int32_t UIP_SetRestoreRectangle(int32_t env, uint32_t entno, const int32_t *rect) {
  if (DbKind(env, AttrSlot(entno)) != KIND_WINDOW) return -1;
  HWND window = NativeOf(env, entno);
  if (window == nullptr || rect == nullptr) return -1;
  return UIP_win32_SetRestoreRectangle(window, rect) == 0 ? 0 : -1;
}

int32_t UIP_GetMDIContState(int32_t env, uint32_t entno, int32_t *state) {
  HWND window = NativeOf(env, entno);
  uint32_t value = 0;
  if (window == nullptr || state == nullptr || UIP_win32_MDIGetState(window, &value) != 0) return -1;
  *state = value == UIP_MDI_MAXIMIZED ? 2 : 1;
  return 0;
}

int32_t UIP_SetMDIContState(int32_t env, uint32_t entno, int32_t state) {
  HWND window = NativeOf(env, entno);
  if (window == nullptr) return -1;
  return UIP_win32_MDISetState(window, state == 2 ? UIP_MDI_MAXIMIZED : UIP_MDI_NORMAL) == 0 ? 0 : -1;
}

// ---- Colours by value ----

int32_t UIP_GetBColorRGB(int32_t env, uint32_t entno, int32_t selector, uint8_t *rgb) {
  if (rgb != nullptr) rgb[3] = 0;
  const Entno slot = AttrSlot(entno);
  if (!AttrInRange(env, entno)) {
    RecordError(env, 2, kAttrSource, __LINE__, slot);
    return -1;
  }
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr || rec->handle == nullptr || rgb == nullptr ||
      (selector != UI_COLOR_FG && selector != UI_COLOR_BG)) {
    RecordError(env, 2, kAttrSource, __LINE__, slot);
    return -1;
  }
  if (selector == UI_COLOR_FG && DbKind(env, slot) == KIND_TOOLBAR) {
    const auto *toolbar = KindRecord<ToolbarRec>(rec);
    for (int i = 0; i < 4; ++i) rgb[i] = toolbar->fgRgb[i];
    return 0;
  }
  uint32_t c[6] = {0, 0, 0, 0, 0, 0};
  if (UIP_win32_GetControlColors(AttrWindow(rec), &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]) != 0) {
    RecordError(env, 2, kAttrSource, __LINE__, slot);
    return -1;
  }
  const int base = selector == UI_COLOR_FG ? 0 : 3;
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(c[base + i]);
  return 0;
}

int32_t UIP_SetBColorRGB(int32_t env, uint32_t entno, int32_t selector, const uint8_t *rgb) {
  const Entno slot = AttrSlot(entno);
  if (!AttrInRange(env, entno)) {
    RecordError(env, 2, kAttrSource, __LINE__, slot);
    return -1;
  }
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr || rec->handle == nullptr || rgb == nullptr ||
      (selector != UI_COLOR_FG && selector != UI_COLOR_BG)) {
    RecordError(env, 2, kAttrSource, __LINE__, slot);
    return -1;
  }
  int32_t result;
  if (selector == UI_COLOR_FG) {
    if (DbKind(env, slot) == KIND_TOOLBAR)
      for (int i = 0; i < 4; ++i) KindRecord<ToolbarRec>(rec)->fgRgb[i] = rgb[i];
    result = UIP_win32_SetControlFgColor(AttrWindow(rec), rgb[0], rgb[1], rgb[2], 0);
  } else {
    result = UIP_win32_SetControlBgColor(AttrWindow(rec), rgb[0], rgb[1], rgb[2], 0);
  }
  if (result != 0) {
    RecordError(env, 2, kAttrSource, __LINE__, slot);
    return -1;
  }
  return 0;
}

int32_t UIP_GetColorRGB(int32_t env, uint32_t entno, int32_t selector, uint32_t *rgb) {
  if (rgb == nullptr) return -1;
  uint8_t bytes[4] = {0, 0, 0, 0};
  const int32_t result = UIP_GetBColorRGB(env, entno, selector, bytes);
  for (int i = 0; i < 3; ++i) rgb[i] = bytes[i];
  return result;
}

int32_t UIP_SetColorRGB(int32_t env, uint32_t entno, int32_t selector, const uint32_t *rgb) {
  if (rgb == nullptr) return -1;
  const uint8_t bytes[4] = {static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]),
                            0};
  return UIP_SetBColorRGB(env, entno, selector, bytes);
}
