// Colour tables: colours set by index, colours found or allocated for a
// wanted value within the packet's tolerance (in the interface for raster
// packets, through the device's set-colour method for the others, whose
// table is process-wide), colours read back, and pixels read from a canvas.
//
// Wanted components are clamped to 0-255 before any distance is taken, so a
// caller's out-of-range value cannot overflow the distance or pick a colour
// no row can hold.
#include <algorithm>

#include "pontal/draw/uidspint.h"

namespace {

constexpr int32_t kFarthest = 195075;  // 3 x 255 x 255

int32_t clamp_component(int32_t v) { return std::clamp(v, 0, 255); }

int32_t distance(const ColourTableRow &row, int32_t r, int32_t g, int32_t b) {
  const int32_t dr = row.red - r;
  const int32_t dg = row.green - g;
  const int32_t db = row.blue - b;
  return dr * dr + dg * dg + db * db;
}

void report(int32_t *ro, int32_t *go, int32_t *bo, int32_t r, int32_t g, int32_t b) {
  if (ro) {
    *ro = r;
  }
  if (go) {
    *go = g;
  }
  if (bo) {
    *bo = b;
  }
}

}  // namespace

PONTAL_API int32_t UI_uidsp_SetAdaptiveColorModel(AttributePacket *packet, int32_t count, int32_t tolerance) {
  if (!packet || !packet->device) {
    return DSP_FAIL();
  }
  packet->device->adaptiveCount = count;
  packet->device->tolerance = tolerance;
  if (packet->device->methods.control) {
    packet->device->methods.control(nullptr, packet, DS_CONTROL_RESTART_ADAPTIVE, 0);
  }
  return 0;
}

PONTAL_API int32_t UI_uidsp_GetAdaptiveColorModel(AttributePacket *packet, int32_t *count, int32_t *tolerance) {
  if (!packet || !packet->device) {
    return DSP_FAIL();
  }
  if (count) {
    *count = packet->device->adaptiveCount;
  }
  if (tolerance) {
    *tolerance = packet->device->tolerance;
  }
  return 0;
}

PONTAL_API int32_t UI_uidsp_SetAdaptiveRGBValue(AttributePacket *packet, int32_t red, int32_t green, int32_t blue,
                                                int32_t *redOut, int32_t *greenOut, int32_t *blueOut) {
  if (!packet || !packet->device) {
    return DSP_FAIL();
  }
  DeviceRecord *dev = packet->device;
  red = clamp_component(red);
  green = clamp_component(green);
  blue = clamp_component(blue);
  if (packet->deviceType == DS_DEVICE_RASTER) {
    int32_t best = 0;
    int32_t bestDistance = kFarthest;
    const int32_t rows = dev->colours ? std::min(dev->adaptiveCount, dev->tableSize) : 0;
    for (int32_t i = 0; i < rows; ++i) {
      const int32_t d = distance(dev->colours[i], red, green, blue);
      if (d < bestDistance) {
        best = i;
        bestDistance = d;
        report(redOut, greenOut, blueOut, dev->colours[i].red, dev->colours[i].green, dev->colours[i].blue);
        if (d <= dev->tolerance) {
          break;
        }
      }
    }
    if (dev->colours && dev->tableSize != 0 && dev->adaptiveCount >= 0 && dev->adaptiveCount < dev->tableSize &&
        bestDistance > dev->tolerance) {
      best = dev->adaptiveCount;
      report(redOut, greenOut, blueOut, red, green, blue);
      UI_uidsp_SetRGBValue(packet, best, red, green, blue);
      dev->adaptiveCount += 1;
    }
    return best;
  }
  if (!dev->methods.setColour) {
    return DSP_FAIL();
  }
  const int32_t index = dev->methods.setColour(packet, -1, red, green, blue);
  if (index == packet->colour) {
    packet->dirty |= DS_DIRTY_COLOR;
  }
  if (index >= 0 && index < dev->tableSize && dev->colours) {
    ColourTableRow &row = dev->colours[index];
    row.index = index;
    row.reserved = 0;
    row.inUse = 1;
    report(redOut, greenOut, blueOut, row.red, row.green, row.blue);
  }
  return index;
}

PONTAL_API int32_t UI_uidsp_GetAdaptiveRGBValue(AttributePacket *packet, int32_t index, int32_t *red,
                                                int32_t *green, int32_t *blue) {
  if (!packet || !packet->device || !packet->device->colours || index < 0 || index >= packet->device->tableSize ||
      !red || !green || !blue) {
    return DSP_FAIL();
  }
  const ColourTableRow &row = packet->device->colours[index];
  report(red, green, blue, row.red, row.green, row.blue);
  return 0;
}

PONTAL_API int32_t UI_uidsp_SetRGBValue(AttributePacket *packet, int32_t index, int32_t red, int32_t green,
                                        int32_t blue) {
  if (!packet || !packet->device || !packet->device->colours || index < 0 || index >= packet->device->tableSize) {
    return DSP_FAIL();
  }
  DeviceRecord *dev = packet->device;
  if (packet->deviceType == DS_DEVICE_RASTER && dev->typeParams && index < 256) {
    auto *image = static_cast<MSBMPImage *>(dev->typeParams);
    image->palette[index][0] = static_cast<uint32_t>(red);
    image->palette[index][1] = static_cast<uint32_t>(green);
    image->palette[index][2] = static_cast<uint32_t>(blue);
  }
  dev->colours[index] = ColourTableRow{index, 0, 1, red, green, blue};
  const int32_t result = dev->methods.setColour ? dev->methods.setColour(packet, index, red, green, blue) : 0;
  if (index == packet->colour) {
    packet->dirty |= DS_DIRTY_COLOR;
  }
  return result;
}

PONTAL_API int32_t UI_uidsp_GetRGBValue(AttributePacket *packet, int32_t index, int32_t *red, int32_t *green,
                                        int32_t *blue) {
  if (!packet || !packet->device || !packet->device->colours || index < 0 || index >= packet->device->tableSize ||
      !packet->device->colours[index].inUse || !red || !green || !blue) {
    return DSP_FAIL();
  }
  const ColourTableRow &row = packet->device->colours[index];
  report(red, green, blue, row.red, row.green, row.blue);
  return 0;
}

PONTAL_API int32_t UI_uidsp_GetDSPixel(intptr_t object, AttributePacket *packet, int32_t x, int32_t y,
                                       int32_t *index, int32_t *red, int32_t *green, int32_t *blue) {
  void *target = UIP_uidsp_resolve_target(packet, 1, object);
  if (!packet || !packet->device || !target || !index || !packet->device->methods.pixel) {
    return DSP_FAIL();
  }
  return packet->device->methods.pixel(target, packet, x, y, index, red, green, blue);
}
