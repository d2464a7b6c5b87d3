// The MS-Windows device's surfaces: the loader of its 22 methods, init and
// free, open and close on windows (with their backing bitmaps), caller DCs,
// memory bitmaps that become BMP files or CF_DIB, Windows and enhanced
// metafiles on file or on the clipboard; clear and control; the toolkit
// palette with the process-wide 256-row colour table and the colour methods
// over it; and a bitmap's export as a packed device-independent bitmap.
//
// A type-6 close that cannot create or write its BMP file reports -1 and
// leaves no partial file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/plat.h"
#include "pontal/draw/uidspint.h"
#include "pontal/draw/uimswdev.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32window.h"

MSWColourEntry g_mswColours[DS_COLOURS];
int32_t g_mswAdaptiveCount = 0;

namespace {

HPALETTE g_palette = nullptr;
bool g_paletteSetUp = false;
int32_t g_paletteDisplay = 0;

bool screen_has_palette(HDC screen) { return (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0; }

// Sets up the toolkit palette once per process; a caller packet (type 4)
// takes no palette and leaves the set-up to the next packet.
void set_up_palette(HDC screen, bool takePalette) {
  g_paletteDisplay = screen_has_palette(screen) ? 1 : 0;
  if (!g_paletteDisplay) {
    g_paletteSetUp = true;
    return;
  }
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * DS_COLOURS);
  auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = DS_COLOURS;
  for (int32_t i = 0; i < DS_COLOURS; ++i) {
    g_mswColours[i] = MSWColourEntry{0, 0, 0, 0, i};
  }
  if (!takePalette) {
    return;
  }
  // One palette for the process: the toolkit's windows may have made it
  // already; otherwise this one is theirs too.
  if (!g_palette) {
    g_palette = UIP_win32_GetToolkitPalette();
  }
  if (!g_palette) {
    g_palette = CreatePalette(lp);
    UIP_win32_SetToolkitPalette(g_palette);
  }
  g_paletteSetUp = true;
}

int32_t msw_init(AttributePacket *p) {
  if (!p || !p->device || p->device->deviceData) {
    return -1;
  }
  auto *dev = static_cast<MSWDevice *>(UI_HeapAlloc(sizeof(MSWDevice)));
  if (!dev) {
    return -1;
  }
  p->device->deviceData = dev;
  dev->screenDc = GetDC(nullptr);
  dev->fontSize = -1;
  if (!g_paletteSetUp) {
    set_up_palette(dev->screenDc, p->deviceType != DS_DEVICE_CALLER);
  } else {
    g_paletteDisplay = screen_has_palette(dev->screenDc) ? 1 : 0;
  }
  dev->paletteDisplay = g_paletteDisplay;
  p->device->tableSize = DS_COLOURS;
  return 0;
}

void select_stock(HDC dc, bool font) {
  if (!dc) {
    return;
  }
  SelectObject(dc, MswNullPen());
  SelectObject(dc, MswNullBrush());
  if (font) {
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
  }
}

int32_t msw_free(AttributePacket *p) {
  MSWDevice *dev = MswOf(p);
  if (!dev) {
    return -1;
  }
  select_stock(dev->dc, true);
  select_stock(dev->backingDc, true);
  ReleaseDC(nullptr, dev->screenDc);
  if (dev->font) {
    DeleteObject(dev->font);
  }
  if (dev->stippleA) {
    DeleteObject(dev->stippleA);
  }
  if (dev->stippleB) {
    DeleteObject(dev->stippleB);
  }
  UI_HeapFree(dev->points);
  UI_HeapFree(dev);
  p->device->deviceData = nullptr;
  return 0;
}

void surface_size(const AttributePacket *p, HWND window, int32_t *w, int32_t *h) {
  *w = 0;
  *h = 0;
  if (p->deviceType == DS_DEVICE_CLIPBOARD) {
    *w = static_cast<const ClipboardParams *>(p->device->typeParams)->width;
    *h = static_cast<const ClipboardParams *>(p->device->typeParams)->height;
  } else {
    *w = static_cast<const MetafileParams *>(p->device->typeParams)->width;
    *h = static_cast<const MetafileParams *>(p->device->typeParams)->height;
  }
  RECT rc;
  if ((*w == 0 || *h == 0) && window && GetClientRect(window, &rc)) {
    *w = rc.right - rc.left;
    *h = rc.bottom - rc.top;
  }
}

const char *metafile_path(const AttributePacket *p) {
  return p->deviceType == DS_DEVICE_METAFILE ? static_cast<const MetafileParams *>(p->device->typeParams)->path
                                              : nullptr;
}

// Opens the surface of a clipboard or metafile packet.
int32_t open_export_surface(void *target, AttributePacket *p, MSWDevice *dev) {
  dev->window = static_cast<HWND>(target);
  surface_size(p, dev->window, &dev->width, &dev->height);
  char native[1024];
  const char *path = metafile_path(p);
  if (path && !plat_native_path(path, native, sizeof native)) {
    p->device->bound = target;
    return -1;
  }
  switch (MswFormatKind(p)) {
    case MSW_KIND_BITMAP: {
      HDC windowDc = GetDC(dev->window);
      dev->bitmap = CreateCompatibleBitmap(windowDc, dev->width, dev->height);
      dev->dc = CreateCompatibleDC(windowDc);
      ReleaseDC(dev->window, windowDc);
      if (!dev->bitmap || !dev->dc) {
        if (dev->bitmap) {
          DeleteObject(dev->bitmap);
        }
        if (dev->dc) {
          DeleteDC(dev->dc);
        }
        dev->bitmap = nullptr;
        dev->dc = nullptr;
        p->device->bound = target;
        return -1;
      }
      SelectObject(dev->dc, dev->bitmap);
      break;
    }
    case MSW_KIND_EMF: {
      const int32_t w = static_cast<int32_t>(
          static_cast<int64_t>(dev->width) * GetDeviceCaps(dev->screenDc, HORZSIZE) * 100 /
          std::max(1, GetDeviceCaps(dev->screenDc, HORZRES)));
      const int32_t h = static_cast<int32_t>(
          static_cast<int64_t>(dev->height) * GetDeviceCaps(dev->screenDc, VERTSIZE) * 100 /
          std::max(1, GetDeviceCaps(dev->screenDc, VERTRES)));
      const RECT frame{0, 0, w, h};
      dev->dc = CreateEnhMetaFileA(nullptr, path ? native : nullptr, &frame, nullptr);
      if (!dev->dc) {
        p->device->bound = target;
        return -1;
      }
      SetMapMode(dev->dc, MM_TEXT);
      break;
    }
    case MSW_KIND_WMF:
      dev->dc = CreateMetaFileA(path ? native : nullptr);
      if (!dev->dc) {
        return -1;
      }
      SetMapMode(dev->dc, MM_TEXT);
      break;
    default:
      return 0;  // no surface: output has no effect
  }
  return 0;
}

int32_t msw_open(void *target, AttributePacket *p) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev) {
    return -1;
  }
  dev->xOffset = dev->yOffset = 0;
  p->originX = p->canvasX;
  p->originY = p->canvasY;
  p->canvasX = p->canvasY = 0;
  switch (p->deviceType) {
    case DS_DEVICE_CALLER: {
      const auto *rec = static_cast<const DSCallerRecord *>(target);
      dev->window = rec->wnd;
      dev->dc = rec->dc;
      break;
    }
    case DS_DEVICE_CLIPBOARD:
    case DS_DEVICE_METAFILE:
      if (open_export_surface(target, p, dev) != 0) {
        return -1;
      }
      break;
    default: {
      dev->window = static_cast<HWND>(target);
      if (!dev->dc) {
        dev->dc = GetDC(dev->window);
        dev->savedDc = SaveDC(dev->dc);
        if (dev->backingDc) {
          DeleteDC(dev->backingDc);
          dev->backingDc = nullptr;
        }
      }
      if (p->deviceType == DS_DEVICE_MSW_BACK && p->device->typeParams) {
        dev->backingOnly = *static_cast<const int32_t *>(p->device->typeParams);
      }
      const DspWindowOps &win = DspWindow();
      const bool windowKind = win.isWindowKind && win.isWindowKind(dev->window);
      const bool backingOn = win.backingOn && win.backingOn(dev->window);
      dev->backingWanted = windowKind && (dev->backingOnly || backingOn) ? 1 : 0;
      dev->backingOnlySaved = dev->backingOnly;
      break;
    }
  }
  // The font the packet's size chose stays chosen: a DC obtained for this
  // canvas (or deselected at the last close) would draw text in its own.
  if (dev->font && dev->dc) {
    SelectObject(dev->dc, dev->font);
  }
  MswRealize(dev->dc);
  MswRealize(dev->backingDc);
  p->device->bound = target;
  dev->lastFill = 255;
  return 0;
}

// Copies the clip rectangle from the window's backing bitmap to the window,
// keeping clear of its frame, which is redrawn.
void copy_from_backing(HWND window, const RECT &r) {
  const DspWindowOps &win = DspWindow();
  HBITMAP bitmap = win.backingBitmap ? win.backingBitmap(window) : nullptr;
  if (!bitmap || !win.isWindowKind || !win.isWindowKind(window)) {
    return;
  }
  HDC dc = GetDC(window);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  int32_t x = r.left;
  int32_t y = r.top;
  int32_t w = r.right - x;
  int32_t h = r.bottom - y;
  const int32_t frame = win.frameWidth ? win.frameWidth(window) : 0;
  if (frame > 0) {
    RECT client;
    GetClientRect(window, &client);
    x = std::max(x, frame);
    y = std::max(y, frame);
    w = std::min(w, static_cast<int32_t>(client.right - 2 * frame));
    h = std::min(h, static_cast<int32_t>(client.bottom - 2 * frame));
    if (win.drawFrame) {
      win.drawFrame(window, dc);
    }
  }
  BitBlt(dc, x, y, w, h, mem, x, y, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(window, dc);
}

// Writes the bitmap of a type-6 packet as a BMP file: 0, or -1 with no file
// left behind.
int32_t write_bitmap_file(const char *path, HBITMAP bitmap) {
  char native[1024];
  if (!plat_native_path(path, native, sizeof native)) {
    return -1;
  }
  FILE *f = std::fopen(native, "wb");
  if (!f) {
    return -1;
  }
  HPALETTE palette = UIP_uimswdev_export_palette();
  HGLOBAL dib = UIP_uimswdev_bitmap_to_dib(bitmap, palette);
  DeleteObject(palette);
  bool ok = false;
  if (dib) {
    auto *bi = static_cast<BITMAPINFOHEADER *>(GlobalLock(dib));
    const uint32_t colours =
        bi->biClrUsed ? bi->biClrUsed : (bi->biBitCount <= 8 ? (1u << bi->biBitCount) : 0);
    uint32_t imageBytes = bi->biSizeImage;
    if (bi->biCompression != BI_RLE8 && bi->biCompression != BI_RLE4) {
      imageBytes = static_cast<uint32_t>((bi->biWidth * bi->biBitCount + 31) / 32 * 4) *
                   static_cast<uint32_t>(bi->biHeight < 0 ? -bi->biHeight : bi->biHeight);
      bi->biSizeImage = imageBytes;
    }
    const uint32_t offset = bi->biSize + 4 * colours + 14;
    const uint32_t fileSize = offset + imageBytes;
    uint8_t header[14] = {'B', 'M'};
    for (int i = 0; i < 4; ++i) {
      header[2 + i] = static_cast<uint8_t>(fileSize >> (8 * i));
      header[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    const size_t dibBytes = offset - 14 + imageBytes;
    ok = GlobalSize(dib) >= dibBytes && std::fwrite(header, 1, sizeof header, f) == sizeof header &&
         std::fwrite(bi, 1, dibBytes, f) == dibBytes;
    GlobalUnlock(dib);
    GlobalFree(dib);
  }
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::remove(native);
    return -1;
  }
  return 0;
}

// The memory DC goes first: a bitmap is read as a DIB once no DC holds it.
void release_bitmap_dc(MSWDevice *dev) {
  if (dev->dc) {
    DeleteDC(dev->dc);
  }
  dev->dc = nullptr;
}

void delete_bitmap(MSWDevice *dev) {
  if (dev->bitmap) {
    DeleteObject(dev->bitmap);
  }
  dev->bitmap = nullptr;
}

int32_t close_metafile_packet(AttributePacket *p, MSWDevice *dev) {
  int32_t result = 0;
  switch (MswFormatKind(p)) {
    case MSW_KIND_BITMAP:
      release_bitmap_dc(dev);
      result = dev->bitmap ? write_bitmap_file(metafile_path(p), dev->bitmap) : -1;
      delete_bitmap(dev);
      break;
    case MSW_KIND_WMF:
      if (dev->dc) {
        DeleteMetaFile(CloseMetaFile(dev->dc));
      }
      break;
    case MSW_KIND_EMF:
      if (dev->dc) {
        HPALETTE palette = UIP_uimswdev_export_palette();
        SelectPalette(dev->dc, palette, FALSE);
        RealizePalette(dev->dc);
        DeleteEnhMetaFile(CloseEnhMetaFile(dev->dc));
        DeleteObject(palette);
      }
      break;
    default:
      break;
  }
  return result;
}

void close_clipboard_packet(AttributePacket *p, MSWDevice *dev) {
  const auto *params = static_cast<const ClipboardParams *>(p->device->typeParams);
  const int32_t kind = MswFormatKind(p);
  if (kind == 0 || !dev->dc) {
    return;
  }
  HPALETTE palette = UIP_uimswdev_export_palette();
  const bool opened = OpenClipboard(dev->window) != FALSE;
  if (opened && !params->keep) {
    EmptyClipboard();
  }
  bool paletteGiven = false;
  switch (kind) {
    case MSW_KIND_BITMAP: {
      release_bitmap_dc(dev);
      HGLOBAL dib = UIP_uimswdev_bitmap_to_dib(dev->bitmap, palette);
      if (dib && !(opened && SetClipboardData(CF_DIB, dib))) {
        GlobalFree(dib);
      }
      paletteGiven = opened && SetClipboardData(CF_PALETTE, palette);
      delete_bitmap(dev);
      break;
    }
    case MSW_KIND_WMF: {
      HMETAFILE mf = CloseMetaFile(dev->dc);
      HGLOBAL pict = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
      if (pict) {
        auto *mp = static_cast<METAFILEPICT *>(GlobalLock(pict));
        *mp = METAFILEPICT{MM_TEXT, dev->width, dev->height, mf};
        GlobalUnlock(pict);
      }
      if (opened) {
        paletteGiven = SetClipboardData(CF_PALETTE, palette) != nullptr;
      }
      if (!pict || !opened || !SetClipboardData(CF_METAFILEPICT, pict)) {
        if (pict) {
          GlobalFree(pict);
        }
        DeleteMetaFile(mf);
      }
      break;
    }
    case MSW_KIND_EMF: {
      SelectPalette(dev->dc, palette, FALSE);
      RealizePalette(dev->dc);
      HENHMETAFILE emf = CloseEnhMetaFile(dev->dc);
      if (!opened || !SetClipboardData(CF_ENHMETAFILE, emf)) {
        DeleteEnhMetaFile(emf);
      }
      break;
    }
    default:
      break;
  }
  if (!paletteGiven) {
    DeleteObject(palette);
  }
  if (opened) {
    CloseClipboard();
  }
}

int32_t msw_close(void *target, AttributePacket *p) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || target != p->device->bound) {
    return -1;
  }
  int32_t result = 0;
  if (p->deviceType == DS_DEVICE_CALLER) {
    if (dev->dc) {
      SelectObject(dev->dc, MswNullPen());
      SelectObject(dev->dc, MswNullBrush());
    }
  } else {
    select_stock(dev->dc, true);
    select_stock(dev->backingDc, true);
  }
  MswRealize(dev->dc);
  switch (p->deviceType) {
    case DS_DEVICE_METAFILE:
      result = close_metafile_packet(p, dev);
      break;
    case DS_DEVICE_CLIPBOARD:
      close_clipboard_packet(p, dev);
      break;
    case DS_DEVICE_MSW:
    case DS_DEVICE_MSW_BACK:
      if (dev->dc) {
        RestoreDC(dev->dc, dev->savedDc);
        ReleaseDC(dev->window, dev->dc);
      }
      if (dev->backingDc) {
        DeleteDC(dev->backingDc);
        dev->backingDc = nullptr;
        if (dev->backingOnly) {
          copy_from_backing(dev->window,
                            RECT{p->clipX + dev->xOffset, p->clipY + dev->yOffset,
                                 p->clipX + p->clipWidth - dev->xOffset, p->clipY + p->clipHeight - dev->yOffset});
        }
      }
      break;
    default:
      break;
  }
  dev->dc = nullptr;
  return result;
}

int32_t msw_clear(void *target, AttributePacket *p) {
  if (!target || !MswOf(p)) {
    return -1;
  }
  UIP_uimswdev_apply(target, p, 0);
  return 0;
}

int32_t msw_control(void *target, AttributePacket *p, int32_t operation, intptr_t argument) {
  (void)target;
  MSWDevice *dev = MswOf(p);
  if (!dev) {
    return -1;
  }
  switch (operation) {
    case DS_CONTROL_BACKING_ONLY:
      dev->backingOnly = dev->backingOnlySaved = static_cast<int32_t>(argument);
      if (p->deviceType == DS_DEVICE_MSW_BACK && p->device->typeParams) {
        *static_cast<int32_t *>(p->device->typeParams) = static_cast<int32_t>(argument);
      }
      break;
    case DS_CONTROL_RESTART_ADAPTIVE:
      g_mswAdaptiveCount = 0;
      break;
    case DS_CONTROL_GET_DCS:
      if (argument) {
        auto *out = reinterpret_cast<HDC *>(argument);
        out[0] = dev->dc;
        out[1] = dev->backingDc;
      }
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

MSWDevice *MswOf(const AttributePacket *p) {
  return p && p->device ? static_cast<MSWDevice *>(p->device->deviceData) : nullptr;
}

int32_t MswFormat(const AttributePacket *p) {
  if (!p || !p->device || !p->device->typeParams) {
    return 0;
  }
  if (p->deviceType == DS_DEVICE_CLIPBOARD) {
    return static_cast<const ClipboardParams *>(p->device->typeParams)->format;
  }
  if (p->deviceType == DS_DEVICE_METAFILE) {
    return static_cast<const MetafileParams *>(p->device->typeParams)->format;
  }
  return 0;
}

int32_t MswFormatKind(const AttributePacket *p) {
  const int32_t format = MswFormat(p);
  return format >= 1 && format <= 15 ? (format - 1) % 3 + 1 : 0;
}

bool MswTransparent(const AttributePacket *p, uint8_t rgb[3]) {
  if (!p || !p->device || !p->device->typeParams) {
    return false;
  }
  const uint8_t *flag = nullptr;
  if (p->deviceType == DS_DEVICE_CLIPBOARD) {
    flag = &static_cast<const ClipboardParams *>(p->device->typeParams)->transparent;
  } else if (p->deviceType == DS_DEVICE_METAFILE) {
    flag = &static_cast<const MetafileParams *>(p->device->typeParams)->transparent;
  }
  if (!flag || !*flag) {
    return false;
  }
  rgb[0] = flag[1];
  rgb[1] = flag[2];
  rgb[2] = flag[3];
  return true;
}

HPALETTE UIP_uimswdev_palette() { return g_palette; }

void MswRealize(HDC dc) {
  if (dc && g_palette) {
    SelectPalette(dc, g_palette, FALSE);
    RealizePalette(dc);
  }
}

void UIP_uimswdev_backing_dc(void *target, MSWDevice *dev) {
  const DspWindowOps &win = DspWindow();
  HWND window = static_cast<HWND>(target);
  if (!dev->backingWanted || dev->backingDc || !dev->dc || !win.isWindowKind || !win.isWindowKind(window)) {
    return;
  }
  HBITMAP bitmap = win.backingBitmap ? win.backingBitmap(window) : nullptr;
  if (!bitmap && (dev->backingOnly || (win.backingOn && win.backingOn(window))) && win.generateBacking) {
    win.generateBacking(window);
    bitmap = win.backingBitmap ? win.backingBitmap(window) : nullptr;
  }
  if (bitmap) {
    dev->backingDc = CreateCompatibleDC(dev->dc);
    SelectObject(dev->backingDc, bitmap);
    if (dev->font) {
      SelectObject(dev->backingDc, dev->font);
    }
    MswRealize(dev->backingDc);
  }
}

HPALETTE UIP_uimswdev_export_palette() {
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * DS_COLOURS);
  auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
  lp->palVersion = 0x300;
  HPALETTE palette = nullptr;
  if (g_palette) {
    lp->palNumEntries = DS_COLOURS;
    for (int32_t i = 0; i < DS_COLOURS; ++i) {
      lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(g_mswColours[i].red),
                                        static_cast<BYTE>(g_mswColours[i].green),
                                        static_cast<BYTE>(g_mswColours[i].blue), 0};
    }
    palette = CreatePalette(lp);
  } else {
    HDC screen = GetDC(nullptr);
    int32_t n = GetDeviceCaps(screen, SIZEPALETTE);
    if (n < 1) {
      n = GetDeviceCaps(screen, NUMCOLORS);
    }
    n = std::min(n, static_cast<int32_t>(DS_COLOURS));
    if (n > 0) {
      lp->palNumEntries = static_cast<WORD>(n);
      GetSystemPaletteEntries(screen, 0, static_cast<UINT>(n), lp->palPalEntry);
      palette = CreatePalette(lp);
    }
    ReleaseDC(nullptr, screen);
  }
  return palette ? palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
}

HGLOBAL UIP_uimswdev_bitmap_to_dib(HBITMAP bitmap, HPALETTE palette) {
  BITMAP bm;
  if (!bitmap || GetObjectA(bitmap, sizeof bm, &bm) == 0) {
    return nullptr;
  }
  const int bits = bm.bmPlanes * bm.bmBitsPixel;
  const WORD bitCount = bits < 2 ? 1 : bits < 5 ? 4 : bits > 8 ? 24 : 8;
  const uint32_t colours = bitCount == 24 ? 0 : (1u << bitCount);
  HDC screen = GetDC(nullptr);
  HPALETTE old = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
  if (palette) {
    RealizePalette(screen);
  }
  const size_t headBytes = sizeof(BITMAPINFOHEADER) + 4 * colours;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, headBytes);
  HGLOBAL result = nullptr;
  if (block) {
    auto *bi = static_cast<BITMAPINFOHEADER *>(GlobalLock(block));
    bi->biSize = sizeof(BITMAPINFOHEADER);
    bi->biWidth = bm.bmWidth;
    bi->biHeight = bm.bmHeight;
    bi->biPlanes = 1;
    bi->biBitCount = bitCount;
    bi->biCompression = BI_RGB;
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr, reinterpret_cast<BITMAPINFO *>(bi),
              DIB_RGB_COLORS);
    if (bi->biSizeImage == 0) {
      bi->biSizeImage = static_cast<DWORD>((bm.bmWidth * bitCount + 31) / 32 * 4) * static_cast<DWORD>(bm.bmHeight);
    }
    const size_t imageBytes = bi->biSizeImage;
    GlobalUnlock(block);
    HGLOBAL grown = GlobalReAlloc(block, headBytes + imageBytes, GMEM_MOVEABLE);
    if (!grown) {
      GlobalFree(block);
    } else {
      bi = static_cast<BITMAPINFOHEADER *>(GlobalLock(grown));
      const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight),
                                  reinterpret_cast<uint8_t *>(bi) + headBytes, reinterpret_cast<BITMAPINFO *>(bi),
                                  DIB_RGB_COLORS);
      GlobalUnlock(grown);
      if (lines == 0 && bm.bmHeight != 0) {
        GlobalFree(grown);
      } else {
        result = grown;
      }
    }
  }
  if (palette) {
    SelectPalette(screen, old, TRUE);
  }
  ReleaseDC(nullptr, screen);
  return result;
}

int32_t UIP_uimswdev_set_color(AttributePacket *p, int32_t index, int32_t red, int32_t green, int32_t blue) {
  if (!p || !p->device || index >= DS_COLOURS) {
    return -1;
  }
  const bool adaptive = index == -1;
  if (adaptive) {
    int32_t best = 0;
    int32_t bestDistance = 195075;
    for (int32_t i = 0; i < g_mswAdaptiveCount && i < DS_COLOURS; ++i) {
      const int32_t dr = g_mswColours[i].red - red;
      const int32_t dg = g_mswColours[i].green - green;
      const int32_t db = g_mswColours[i].blue - blue;
      const int32_t d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        best = i;
        bestDistance = d;
        if (d <= p->device->tolerance) {
          break;
        }
      }
    }
    if (p->device->tableSize != 0 && g_mswAdaptiveCount < std::min(p->device->tableSize, int32_t{DS_COLOURS}) &&
        bestDistance > p->device->tolerance) {
      index = g_mswAdaptiveCount++;
    } else {
      if (p->device->colours && best < p->device->tableSize) {
        ColourTableRow &row = p->device->colours[best];
        row.red = g_mswColours[best].red;
        row.green = g_mswColours[best].green;
        row.blue = g_mswColours[best].blue;
      }
      return best;
    }
  }
  if (index < 0) {
    return 0;
  }
  MSWColourEntry &entry = g_mswColours[index];
  entry.red = red & 0xFF;
  entry.green = green & 0xFF;
  entry.blue = blue & 0xFF;
  if (g_palette) {
    const PALETTEENTRY pe{static_cast<BYTE>(entry.red), static_cast<BYTE>(entry.green),
                          static_cast<BYTE>(entry.blue), 0};
    SetPaletteEntries(g_palette, static_cast<UINT>(entry.paletteIndex), 1, &pe);
  }
  if (adaptive) {
    if (p->device->colours && index < p->device->tableSize) {
      ColourTableRow &row = p->device->colours[index];
      row.red = red;
      row.green = green;
      row.blue = blue;
    }
    return index;
  }
  return 0;
}

int32_t UIP_uimswdev_pixel(void *target, AttributePacket *p, int32_t x, int32_t y, int32_t *index, int32_t *red,
                           int32_t *green, int32_t *blue) {
  (void)target;
  MSWDevice *dev = MswOf(p);
  if (!dev || !dev->dc) {
    return -1;
  }
  MswRealize(dev->dc);
  const COLORREF c =
      GetPixel(dev->dc, x + p->originX + dev->xOffset, y + p->originY + dev->yOffset);
  const int32_t r = GetRValue(c);
  const int32_t g = GetGValue(c);
  const int32_t b = GetBValue(c);
  int32_t row = -1;
  if (g_palette) {
    const UINT nearest = GetNearestPaletteIndex(g_palette, c & 0x00FFFFFF);
    if (nearest < DS_COLOURS) {
      row = static_cast<int32_t>(nearest);
    }
  }
  if (row < 0) {
    row = UIP_uimswdev_nearest_color(r, g, b, g_mswColours, DS_COLOURS);
  }
  if (red) {
    *red = r;
  }
  if (green) {
    *green = g;
  }
  if (blue) {
    *blue = b;
  }
  if (index) {
    *index = g_palette ? g_mswColours[row].paletteIndex : 0;
  }
  return 0;
}

PONTAL_API int32_t UIP_uimswdev_load_device_methods(AttributePacket *packet, DeviceMethods *methods) {
  if (!packet || !methods) {
    return -1;
  }
  methods->open = msw_open;
  methods->close = msw_close;
  methods->clear = msw_clear;
  methods->init = msw_init;
  methods->free = msw_free;
  methods->pixel = UIP_uimswdev_pixel;
  methods->setColour = UIP_uimswdev_set_color;
  methods->control = msw_control;
  methods->textExtent = UIP_uimswdev_text_extent;
  methods->text = UIP_uimswdev_text;
  methods->ttText = UIP_uimswdev_tt_text;
  methods->ttExtent = UIP_uimswdev_tt_extent;
  methods->polyline = UIP_uimswdev_polyline;
  methods->segments = UIP_uimswdev_segments;
  methods->polymarker = UIP_uimswdev_polymarker;
  methods->polygon = UIP_uimswdev_polygon;
  methods->polypolygon = UIP_uimswdev_polypolygon;
  methods->rectangle = UIP_uimswdev_rectangle;
  methods->arc = UIP_uimswdev_arc;
  methods->image = UIP_uimswdev_image;
  methods->icon = UIP_uimswdev_icon;
  methods->cursor = UIP_uimswdev_cursor;
  return 0;
}
