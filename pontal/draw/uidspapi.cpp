// Attribute packets: creation with the private copy of the type parameters,
// the method table loaded by device type, the colour table and the defaults;
// destruction; the drawing environment and the error reports of the drawing
// interface; the two portability drivers, which draw nothing.
//
// The canvases, primitives, colours and attributes live in their own files
// (uidspcvs, uidspprim, uidspcol, uidspattr) and report through DspFail with
// the same source name.
#include <cstdlib>
#include <cstring>

#include "platform/windows.h"
#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/draw/uidspint.h"
#include "pontal/uiheap.h"

namespace {
int32_t g_env = 1;
}  // namespace

int32_t DspEnv() { return g_env; }

int32_t DspFail(int line, int64_t value) {
  RecordError(g_env, UIT_ERR_BAD_ARGUMENT, "uidspapi", line, value);
  return -1;
}

int32_t DspDeviceFail(const char *unit, int line) {
  RecordError(1, UIT_ERR_BAD_ARGUMENT, unit, line, 0);
  return -1;
}

HWND DspObjectWindow(intptr_t object) {
  if (object < 1 || object > 0xFFFF) {
    return nullptr;
  }
  const WgtRecord *rec = DbRecord(g_env, static_cast<Entno>(object));
  return rec ? static_cast<HWND>(rec->handle) : nullptr;
}

PONTAL_API int32_t UI_uidsp_SetDatabase(int32_t env) {
  if (env != 1 && env != 2) {
    return DspFail(__LINE__, env);
  }
  g_env = env;
  return 0;
}

namespace {

// The private copy of a packet's type parameters; null with *ok false when a
// required block is missing or memory runs out.
void *copy_type_params(int32_t type, const void *params, bool *ok) {
  *ok = true;
  switch (type) {
    case DS_DEVICE_CLIPBOARD: {
      if (!params) {
        break;
      }
      void *copy = UI_HeapAlloc(sizeof(ClipboardParams));
      if (copy) {
        std::memcpy(copy, params, sizeof(ClipboardParams));
        return copy;
      }
      break;
    }
    case DS_DEVICE_METAFILE: {
      const auto *mp = static_cast<const MetafileParams *>(params);
      if (!mp || mp->path[0] == '\0') {
        break;
      }
      auto *copy = static_cast<MetafileParams *>(UI_HeapAlloc(sizeof(MetafileParams)));
      if (copy) {
        std::memcpy(copy, mp, sizeof(MetafileParams));
        copy->path[sizeof copy->path - 1] = '\0';
        return copy;
      }
      break;
    }
    case DS_DEVICE_RASTER: {
      const auto *src = static_cast<const MSBMPImage *>(params);
      if (!src || src->width < 0 || src->height < 0 || src->rowLength < 0) {
        break;
      }
      auto *copy = static_cast<MSBMPImage *>(UI_HeapAlloc(sizeof(MSBMPImage)));
      if (!copy) {
        break;
      }
      copy->width = src->width;
      copy->height = src->height;
      copy->rowLength = src->rowLength;
      copy->depth = src->depth;
      copy->pixels = static_cast<uint8_t *>(
          UI_HeapAlloc(static_cast<size_t>(src->height) * static_cast<size_t>(src->rowLength)));
      if (!copy->pixels) {
        UI_HeapFree(copy);
        break;
      }
      return copy;
    }
    case DS_DEVICE_MSW_BACK: {
      if (!params) {
        return nullptr;
      }
      auto *word = static_cast<int32_t *>(UI_HeapAlloc(sizeof(int32_t)));
      if (word) {
        *word = *static_cast<const int32_t *>(params);
        return word;
      }
      break;
    }
    default:
      return nullptr;
  }
  *ok = false;
  return nullptr;
}

void free_type_params(AttributePacket *p) {
  if (!p->device || !p->device->typeParams) {
    return;
  }
  if (p->deviceType == DS_DEVICE_RASTER) {
    UI_HeapFree(static_cast<MSBMPImage *>(p->device->typeParams)->pixels);
  }
  UI_HeapFree(p->device->typeParams);
  p->device->typeParams = nullptr;
}

}  // namespace

PONTAL_API AttributePacket *UI_uidsp_CreateAttributePacketEx(int32_t deviceType, void *params) {
  int32_t (*loader)(AttributePacket *, DeviceMethods *) = nullptr;
  switch (deviceType) {
    case DS_DEVICE_MSW:
    case DS_DEVICE_MSW_BACK:
    case DS_DEVICE_CALLER:
    case DS_DEVICE_CLIPBOARD:
    case DS_DEVICE_METAFILE:
      loader = UIP_uimswdev_load_device_methods;
      break;
    case DS_DEVICE_RASTER:
      loader = UIP_uirasdev_load_device_methods;
      break;
    default:
      return nullptr;  // no device drives this type
  }
  auto *p = static_cast<AttributePacket *>(UI_HeapAlloc(sizeof(AttributePacket)));
  if (!p) {
    return nullptr;
  }
  p->device = static_cast<DeviceRecord *>(UI_HeapAlloc(sizeof(DeviceRecord)));
  if (!p->device) {
    UI_HeapFree(p);
    return nullptr;
  }
  p->deviceType = deviceType;
  bool ok = true;
  p->device->typeParams = copy_type_params(deviceType, params, &ok);
  if (!ok) {
    UI_HeapFree(p->device);
    UI_HeapFree(p);
    return nullptr;
  }
  loader(p, &p->device->methods);
  if (p->device->methods.init) {
    p->device->methods.init(p);
  }
  if (p->device->tableSize == 0) {
    p->device->tableSize = DS_COLOURS;
  }
  p->device->colours = static_cast<ColourTableRow *>(
      UI_HeapAlloc(sizeof(ColourTableRow) * static_cast<size_t>(p->device->tableSize)));
  if (p->device->colours) {
    ColourTableRow *rows = p->device->colours;
    if (!rows[0].inUse) {
      rows[0] = ColourTableRow{0, 0, 0, 0, 0, 0};
    }
    if (p->device->tableSize > 1 && !rows[1].inUse) {
      rows[1] = ColourTableRow{1, 0, 0, 255, 255, 255};
    }
  }
  UI_uidsp_SetColor(p, 1);
  UI_uidsp_SetBgColor(p, 0);
  UI_uidsp_SetMarkerSize(p, 2);
  UI_uidsp_SetLineWidth(p, 1);
  UI_uidsp_SetLineType(p, 0);
  if (deviceType != DS_DEVICE_CALLER) {
    UI_uidsp_SetFontInfo(p, 0, 16);
  }
  UI_uidsp_SetDrawingMode(p, 0);
  UI_uidsp_SetDSClipRectangle(p, 0, 0, 0, 0);
  return p;
}

PONTAL_API AttributePacket *UI_uidsp_CreateAttributePacket(void) {
  return UI_uidsp_CreateAttributePacketEx(DS_DEVICE_MSW_BACK, nullptr);
}

PONTAL_API int32_t UI_uidsp_DestroyAttributePacket(AttributePacket *packet) {
  if (!packet) {
    return DSP_FAIL();
  }
  if (packet->device) {
    if (packet->device->methods.free) {
      packet->device->methods.free(packet);
    }
    free_type_params(packet);
    UI_HeapFree(packet->device->colours);
    UI_HeapFree(packet->device);
  }
  for (LineTypePattern &pattern : packet->patterns) {
    UI_HeapFree(pattern.entries);
  }
  UI_HeapFree(packet);
  return 0;
}

PONTAL_API int32_t UIP_uioitdev_load_device_methods(AttributePacket *packet, DeviceMethods *methods) {
  if (!packet || !methods) {
    RecordError(1, UIT_ERR_BAD_ARGUMENT, "uioitdev", __LINE__, 0);
    return -1;
  }
  return 0;
}

PONTAL_API int32_t UIP_uix11dev_load_device_methods(void) { return -1; }

PONTAL_API int32_t UIP_uix11dev_color_init(void) { return 0; }

HINSTANCE DspProgramModule() { return GetModuleHandleA(nullptr); }
