// The MS-Windows device's images, icons and cursors. An image (colour-index
// bytes, rows top-down) is converted on every call into an 8-bit or 24-bit
// DIB whose colours come from the packet's colour table, optionally with a
// mask for transparent pixels, and stretched into the destination rectangle.
// Icons and cursors come from the toolkit's image sources by name.
//
// A pixel value without an entry in the DIB's colour table (possible with a
// colour offset above 0) is clamped to the last entry. Icons and cursors
// report 0 when drawn and -1 when nothing was drawn.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pontal/draw/uidspint.h"
#include "pontal/draw/uimswdev.h"

namespace {
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;
}  // namespace

int32_t UIP_uimswdev_nearest_color(int32_t red, int32_t green, int32_t blue, const MSWColourEntry *rows,
                                   int32_t count) {
  int32_t best = 0;
  int32_t bestDistance = 765;
  for (int32_t i = 0; rows && i < count; ++i) {
    const int32_t d = std::abs(rows[i].red - red) + std::abs(rows[i].green - green) + std::abs(rows[i].blue - blue);
    if (d <= bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int32_t UIP_uimswdev_image(void *target, AttributePacket *p, const DSRect *rect, const DSImage *image,
                           const ColourTableRow *colours) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || !rect || !image) {
    return -1;
  }
  if (p->deviceType == DS_DEVICE_MSW || p->deviceType == DS_DEVICE_MSW_BACK) {
    UIP_uimswdev_backing_dc(target, dev);
  }
  const int32_t x = rect->x + p->originX + dev->xOffset;
  const int32_t y = rect->y + p->originY + dev->yOffset;
  const int32_t W = rect->width;
  const int32_t H = rect->height;
  if (x + W <= 0 || y + H <= 0) {
    return -1;
  }
  if (!image->pixels || image->width <= 0 || image->height <= 0 ||
      static_cast<int64_t>(image->width) * image->height > kMaxImagePixels) {
    return 0;  // nothing to convert
  }
  const int32_t offset = std::clamp(image->colourOffset, 0, DS_COLOURS - 1);
  const int32_t n = DS_COLOURS - offset;
  const bool trueColour = image->depth == 24;

  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * static_cast<size_t>(n));
  auto *bmi = reinterpret_cast<BITMAPINFO *>(info.data());
  bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi->bmiHeader.biWidth = image->width;
  bmi->bmiHeader.biHeight = image->height;
  bmi->bmiHeader.biPlanes = 1;
  bmi->bmiHeader.biBitCount = trueColour ? 24 : 8;
  bmi->bmiHeader.biCompression = BI_RGB;
  bmi->bmiHeader.biClrUsed = static_cast<DWORD>(n);
  bmi->bmiHeader.biClrImportant = static_cast<DWORD>(n);
  RGBQUAD *entries = bmi->bmiColors;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = offset + i;
    int32_t r = colours ? colours[j].red & 0xFF : g_mswColours[j].red & 0xFF;
    int32_t g = colours ? colours[j].green & 0xFF : g_mswColours[j].green & 0xFF;
    int32_t b = colours ? colours[j].blue & 0xFF : g_mswColours[j].blue & 0xFF;
    UIP_uimswdev_mask_color(p, &r, &g, &b);
    entries[i] = RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
  }
  MswBothDcs(dev, [&](HDC dc, bool) { SetStretchBltMode(dc, COLORONCOLOR); });

  const size_t rowBytes = static_cast<size_t>(trueColour ? 3 * image->width : image->width);
  const size_t stride = (rowBytes + 3) / 4 * 4;
  const bool masked = image->maskMode == 1 || image->maskMode == 2;
  std::vector<uint8_t> bits(stride * static_cast<size_t>(image->height));
  std::vector<uint8_t> mask(masked ? bits.size() : 0);

  uint8_t blackIndex = 0;
  uint8_t whiteIndex = 1;
  if (masked) {
    bool black = false;
    bool white = false;
    for (int32_t i = 0; i < n && !(black && white); ++i) {
      const RGBQUAD &q = entries[i];
      if (!black && q.rgbRed == 0 && q.rgbGreen == 0 && q.rgbBlue == 0) {
        blackIndex = static_cast<uint8_t>(i);
        black = true;
      }
      if (!white && q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255) {
        whiteIndex = static_cast<uint8_t>(i);
        white = true;
      }
    }
  }
  for (int32_t row = 0; row < image->height; ++row) {
    const uint8_t *src = image->pixels + static_cast<size_t>(image->height - 1 - row) * image->width;
    uint8_t *dst = bits.data() + static_cast<size_t>(row) * stride;
    uint8_t *mdst = masked ? mask.data() + static_cast<size_t>(row) * stride : nullptr;
    for (int32_t k = 0; k < image->width; ++k) {
      int32_t v = src[k];
      if (masked && v == 0) {
        if (trueColour) {
          dst[3 * k] = dst[3 * k + 1] = dst[3 * k + 2] = 0;
          mdst[3 * k] = mdst[3 * k + 1] = mdst[3 * k + 2] = 255;
        } else {
          dst[k] = blackIndex;
          mdst[k] = whiteIndex;
        }
        continue;
      }
      v = std::min(v, n - 1);
      if (trueColour) {
        dst[3 * k] = entries[v].rgbBlue;
        dst[3 * k + 1] = entries[v].rgbGreen;
        dst[3 * k + 2] = entries[v].rgbRed;
        if (masked) {
          mdst[3 * k] = mdst[3 * k + 1] = mdst[3 * k + 2] = 0;
        }
      } else {
        dst[k] = static_cast<uint8_t>(v);
        if (masked) {
          mdst[k] = blackIndex;
        }
      }
    }
  }
  auto blit = [&](HDC dc) {
    if (masked) {
      StretchDIBits(dc, x, y, W, H, 0, 0, image->width, image->height, mask.data(), bmi, DIB_RGB_COLORS, SRCAND);
      if (image->maskMode == 1) {
        StretchDIBits(dc, x, y, W, H, 0, 0, image->width, image->height, bits.data(), bmi, DIB_RGB_COLORS,
                      SRCPAINT);
      }
    } else {
      StretchDIBits(dc, x, y, W, H, 0, 0, image->width, image->height, bits.data(), bmi, DIB_RGB_COLORS, SRCCOPY);
    }
  };
  if (!dev->backingOnly && dev->dc) {
    blit(dev->dc);
  }
  if (dev->backingDc) {
    MswRealize(dev->backingDc);
    blit(dev->backingDc);
  }
  return 0;
}

int32_t UIP_uimswdev_icon(void *target, AttributePacket *p, const DSPoint *position, const char *name) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || !position || !name) {
    return -1;
  }
  if (p->deviceType == DS_DEVICE_MSW || p->deviceType == DS_DEVICE_MSW_BACK) {
    UIP_uimswdev_backing_dc(target, dev);
  }
  const DspWindowOps &win = DspWindow();
  HICON icon = win.loadIcon ? win.loadIcon(name) : nullptr;
  if (!icon) {
    return -1;
  }
  const int32_t x = position->x + p->originX + dev->xOffset;
  const int32_t y = position->y + p->originY + dev->yOffset;
  MswBothDcs(dev, [&](HDC dc, bool) { DrawIcon(dc, x, y, icon); });
  return 0;
}

int32_t UIP_uimswdev_cursor(void *target, AttributePacket *p, const DSPoint *position, const char *name) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || !position || !name) {
    return -1;
  }
  if (p->deviceType == DS_DEVICE_MSW || p->deviceType == DS_DEVICE_MSW_BACK) {
    UIP_uimswdev_backing_dc(target, dev);
  }
  const DspWindowOps &win = DspWindow();
  HCURSOR cursor = win.loadCursor ? win.loadCursor(name) : nullptr;
  if (!cursor || !dev->dc) {
    return -1;
  }
  DrawIcon(dev->dc, position->x + p->originX + dev->xOffset, position->y + p->originY + dev->yOffset,
           static_cast<HICON>(cursor));
  return 0;
}
