// Drawing canvases: resolving an object to the packet's drawing target, the
// canvas geometry of each device type, open, clear and close through the
// device methods, the clip rectangle, the canvas rectangle, forced repaints,
// and hiding the full-screen cross-hair of draw areas around output.
//
// Drawing calls name the object on which the canvas was opened: a window
// other than the bound target resolves to no target. The open, the device
// information calls and the forced repaint resolve without that check.
#include "platform/windows.h"
#include "pontal/db/database.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/draw/uidspint.h"

namespace {

void write_canvas_record(AttributePacket *p) {
  p->canvas.zero0 = 0;
  p->canvas.zero1 = 0;
  p->canvas.width = p->canvasWidth;
  p->canvas.height = p->canvasHeight;
  p->canvas.x0 = p->canvas.x1 = static_cast<uint16_t>(p->canvasX);
  p->canvas.y0 = p->canvas.y1 = static_cast<uint16_t>(p->canvasY);
}

bool client_size(HWND window, int32_t *width, int32_t *height) {
  RECT rc;
  if (!window || !GetClientRect(window, &rc)) {
    return false;
  }
  *width = rc.right - rc.left;
  *height = rc.bottom - rc.top;
  return true;
}

void crosshair(HWND window, int32_t operation) {
  if (DspWindow().crosshair) {
    DspWindow().crosshair(window, operation);
  }
}

}  // namespace

namespace {
const DspWindowOps *g_windowOps = &kBackEndWindowOps;
}  // namespace

const DspWindowOps &DspWindow() { return *g_windowOps; }

const DspWindowOps *DspSetWindowOps(const DspWindowOps *ops) {
  const DspWindowOps *previous = g_windowOps;
  g_windowOps = ops ? ops : &kBackEndWindowOps;
  return previous;
}

void *UIP_uidsp_resolve_target(AttributePacket *packet, int32_t checkBound, intptr_t object) {
  if (packet && packet->deviceType == DS_DEVICE_RASTER) {
    return packet->device ? packet->device->typeParams : nullptr;
  }
  if (packet && packet->deviceType == DS_DEVICE_CALLER) {
    return reinterpret_cast<void *>(object);
  }
  void *target = object >= 1 ? DspObjectWindow(object) : nullptr;
  if (target && packet && checkBound == 1 && packet->device && target != packet->device->bound) {
    return nullptr;
  }
  return target;
}

void UIP_uidsp_canvas_size(void *target, AttributePacket *p) {
  int32_t width = 0;
  int32_t height = 0;
  switch (p->deviceType) {
    case DS_DEVICE_RASTER: {
      const auto *image = static_cast<const MSBMPImage *>(target);
      p->canvasX = p->canvasY = 0;
      p->canvasWidth = static_cast<uint16_t>(image ? image->width : 0);
      p->canvasHeight = static_cast<uint16_t>(image ? image->height : 0);
      break;
    }
    case DS_DEVICE_CALLER: {
      const auto *rec = static_cast<const DSCallerRecord *>(target);
      RECT rc;
      if (rec && rec->wnd && GetClientRect(rec->wnd, &rc)) {
        p->canvasX = rc.left;
        p->canvasY = rc.top;
        p->canvasWidth = static_cast<uint16_t>(rc.right - rc.left);
        p->canvasHeight = static_cast<uint16_t>(rc.bottom - rc.top);
      }
      break;
    }
    case DS_DEVICE_CLIPBOARD:
    case DS_DEVICE_METAFILE: {
      const void *params = p->device ? p->device->typeParams : nullptr;
      if (params) {
        if (p->deviceType == DS_DEVICE_CLIPBOARD) {
          width = static_cast<const ClipboardParams *>(params)->width;
          height = static_cast<const ClipboardParams *>(params)->height;
        } else {
          width = static_cast<const MetafileParams *>(params)->width;
          height = static_cast<const MetafileParams *>(params)->height;
        }
      }
      if (width == 0 || height == 0) {
        client_size(static_cast<HWND>(target), &width, &height);
      }
      p->canvasX = p->canvasY = 0;
      p->canvasWidth = static_cast<uint16_t>(width);
      p->canvasHeight = static_cast<uint16_t>(height);
      break;
    }
    default: {
      int32_t env = 0;
      uint16_t slot = 0;
      const EntDB *db = nullptr;
      const DspWindowOps &win = DspWindow();
      if (!win.entity || !win.entity(static_cast<HWND>(target), &env, &slot) || !(db = DbEnv(env)) || slot < 1 ||
          slot > db->highest) {
        break;  // not a toolkit window: the geometry stays
      }
      bool known = false;
      if (DbKind(env, slot) == KIND_WINDOW) {
        int16_t area[4];
        if (UIP_GetClientArea(env, slot, area) == 0) {
          width = area[2];
          height = area[3];
          known = true;
        }
      } else {
        known = win.resBoxSize && win.resBoxSize(static_cast<HWND>(target), &width, &height);
      }
      if (known) {
        p->canvasX = p->canvasY = 0;
        p->canvasWidth = static_cast<uint16_t>(width);
        p->canvasHeight = static_cast<uint16_t>(height);
      }
      break;
    }
  }
  write_canvas_record(p);
}

void UIP_uidsp_cursor_off(void *target, AttributePacket *p) {
  if (p->mode != 0) {
    return;
  }
  if (p->deviceType == DS_DEVICE_MSW_BACK) {
    crosshair(static_cast<HWND>(target), 3);
  } else if (p->deviceType == DS_DEVICE_CALLER && target) {
    crosshair(static_cast<const DSCallerRecord *>(target)->wnd, 3);
  }
}

void UIP_uidsp_cursor_on(intptr_t object, void *target, AttributePacket *p) {
  if (p->deviceType != DS_DEVICE_MSW_BACK || object < 1 || object > 0xFFFF) {
    return;
  }
  const auto *area = KindRecord<const DrawAreaRec>(DbRecordOf(DspEnv(), static_cast<Entno>(object), KIND_DRAWAREA));
  if (area && area->crosshair != 0) {
    crosshair(static_cast<HWND>(target), 4);
  }
}

PONTAL_API DrawingCanvas *UI_uidsp_OpenDrawingCanvas(intptr_t object, AttributePacket *packet) {
  if (!packet || !packet->device) {
    return nullptr;
  }
  void *target = UIP_uidsp_resolve_target(packet, 0, object);
  if (!target) {
    return nullptr;
  }
  UIP_uidsp_canvas_size(target, packet);
  if (packet->deviceType != DS_DEVICE_CALLER) {
    UI_uidsp_SetDSClipRectangle(packet, packet->canvasX, packet->canvasY, packet->canvasWidth,
                                packet->canvasHeight);
  }
  if (!packet->device->methods.open || packet->device->methods.open(target, packet) != 0) {
    return nullptr;
  }
  return &packet->canvas;
}

PONTAL_API int32_t UI_uidsp_ClearDrawingCanvas(intptr_t object, AttributePacket *packet) {
  void *target = UIP_uidsp_resolve_target(packet, 1, object);
  if (packet && packet->device && target) {
    packet->dirty |= DS_DIRTY_BACKGROUND;
    // Clearing paints over the cross-hair's exclusive-or lines without the
    // cross-hair knowing: erased first like before any output, the close
    // puts it back whole instead of toggling stray lines onto the area.
    UIP_uidsp_cursor_off(target, packet);
    if (packet->device->methods.clear) {
      packet->device->methods.clear(target, packet);
    }
  }
  return 0;
}

PONTAL_API int32_t UI_uidsp_CloseDrawingCanvas(intptr_t object, AttributePacket *packet) {
  void *target = UIP_uidsp_resolve_target(packet, 1, object);
  if (!packet || !packet->device || !target || !packet->device->methods.close) {
    return DSP_FAIL();
  }
  const int32_t result = packet->device->methods.close(target, packet);
  UIP_uidsp_cursor_on(object, target, packet);
  return result;
}

PONTAL_API int32_t UI_uidsp_SetDSClipRectangle(AttributePacket *packet, int32_t x, int32_t y, uint16_t width,
                                               uint16_t height) {
  if (!packet) {
    return DSP_FAIL();
  }
  packet->clipX = x;
  packet->clipY = y;
  packet->clipWidth = width;
  packet->clipHeight = height;
  packet->dirty |= DS_DIRTY_CLIP;
  return 0;
}

PONTAL_API int32_t UI_uidsp_GetDSClipRectangle(AttributePacket *packet, int32_t *x, int32_t *y, uint16_t *width,
                                               uint16_t *height) {
  if (!packet || !x || !y || !width || !height) {
    return DSP_FAIL();
  }
  if (packet->clipWidth == 0 || packet->clipHeight == 0) {
    *x = *y = 0;
    *width = packet->canvasWidth;
    *height = packet->canvasHeight;
  } else {
    *x = packet->clipX;
    *y = packet->clipY;
    *width = packet->clipWidth;
    *height = packet->clipHeight;
  }
  return 0;
}

PONTAL_API int32_t UI_uidsp_GetDSRectangle(intptr_t object, AttributePacket *packet, int32_t *x, int32_t *y,
                                           uint16_t *width, uint16_t *height) {
  if (!x || !y || !width || !height) {
    return DSP_FAIL();
  }
  if (packet && packet->deviceType == DS_DEVICE_RASTER) {
    const auto *image = static_cast<const MSBMPImage *>(packet->device ? packet->device->typeParams : nullptr);
    *x = *y = 0;
    *width = static_cast<uint16_t>(image ? image->width : 0);
    *height = static_cast<uint16_t>(image ? image->height : 0);
    return 0;
  }
  if (!packet) {
    int32_t w = 0;
    int32_t h = 0;
    if (!client_size(DspObjectWindow(object), &w, &h)) {
      return DSP_FAIL();
    }
    *x = *y = 0;
    *width = static_cast<uint16_t>(w);
    *height = static_cast<uint16_t>(h);
    return 0;
  }
  void *target = UIP_uidsp_resolve_target(packet, 1, object);
  if (!target) {
    return DSP_FAIL();
  }
  UIP_uidsp_canvas_size(target, packet);
  *x = *y = 0;
  *width = packet->canvasWidth;
  *height = packet->canvasHeight;
  packet->canvasX = packet->canvasY = 0;
  return 0;
}

PONTAL_API int32_t UI_uidsp_GetAPContainer(AttributePacket *packet, DrawingCanvas *out) {
  if (!packet || !out) {
    return DSP_FAIL();
  }
  *out = packet->canvas;
  return 0;
}

PONTAL_API void *UI_uidsp_GetDeviceData(intptr_t object, AttributePacket *packet, int32_t which) {
  (void)object;
  if (packet && packet->deviceType == DS_DEVICE_RASTER && which == 0 && packet->device) {
    return packet->device->typeParams;
  }
  DSP_FAIL();
  return nullptr;
}

PONTAL_API int32_t UI_uidsp_ForceUpdate(intptr_t object) {
  HWND window = DspObjectWindow(object);
  if (!window) {
    return DSP_FAIL();
  }
  if (DspWindow().releaseBacking) {
    DspWindow().releaseBacking(window);
  }
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  return 0;
}

PONTAL_API int32_t UI_uidsp_ForceUpdateEx(intptr_t object, AttributePacket *packet) {
  if (!packet) {
    return DSP_FAIL();
  }
  if (packet->deviceType == DS_DEVICE_CALLER || packet->deviceType == DS_DEVICE_CLIPBOARD ||
      packet->deviceType == DS_DEVICE_METAFILE) {
    return 0;
  }
  if (UI_uidsp_ForceUpdate(object) != 0) {
    return DSP_FAIL();
  }
  return 0;
}

PONTAL_API int32_t UI_uidsp_UpdateControl(intptr_t object, AttributePacket *packet, int32_t value) {
  HWND window = DspObjectWindow(object);
  if (!window || !packet || !packet->device || !packet->device->methods.control) {
    return -1;
  }
  return packet->device->methods.control(window, packet, DS_CONTROL_BACKING_ONLY, value);
}

PONTAL_API int32_t UI_uidsp_Synchronize(void *pointer) { return pointer ? 0 : DSP_FAIL(); }

PONTAL_API int32_t UI_uidsp_ClearCursor(void) {
  crosshair(nullptr, 3);
  return 0;
}
