// Image resource files: the process-wide list of resource sources (oldest
// first: the system source "GDI", the executable, then registered files),
// the icon-archive reader, look-ups by name with images made once per entry
// and size, named cursors, name lists and listings.
//
// An archive is read whole; its entries point into the body. The reader
// takes an archive only when its count of entries all lie whole inside the
// body (a count the body cannot hold, a name without its NUL or a length
// past the end refuses it) and image data is read only through the checked
// readers below, so
// no stated count, length, offset or size reaches past an entry's data: an
// image whose header, palette, pixels or mask do not fit its entry, or whose
// bit count is not 1, 4, 8, 24 or 32, is not made. Pixel and mask rows are
// padded to four bytes, as icon and BMP files store them.
//
// This system has no resource modules: a file that is no archive is never
// loaded as a library (which would run its code); it becomes a source
// without module or body that yields only the system's predefined images.
#include "pontal/win32/w32rsrc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "platform/plat.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/resvals.h"
#include "pontal/db/uimisc.h"
#include "pontal/uiapi.h"
#include "pontal/uiheap.h"

namespace {

constexpr uint32_t kMagic = 0x0F0E0D0Cu;
constexpr size_t kHeaderBytes = 8;
constexpr size_t kMinEntryBytes = 6;  // type, an empty name's NUL, the length
constexpr size_t kInfoHeaderBytes = 40;
constexpr int32_t kMaxIconSide = 256;
constexpr int32_t kMaxBitmapSide = 32767;
constexpr size_t kModuleNameSize = 257;  // 256 characters and the NUL
constexpr int32_t kListStep = 128;

// The unit's process-wide state.
struct RsrcState {
  Array *sources = nullptr;  // of IconArchive*, position 1 the oldest; made by the first registration
  int32_t iconSize = 32;     // the icon size mode
};
RsrcState g_rsrc;

// ------------------------------------------------------------ byte readers

// An entry's data with bounds: every read of image data goes through here.
struct Bytes {
  const unsigned char *p;
  size_t n;

  bool Has(uint64_t offset, uint64_t length) const { return offset <= n && length <= n - offset; }
  uint16_t Le16(size_t at) const { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
  uint32_t Le32(size_t at) const {
    return static_cast<uint32_t>(p[at]) | (static_cast<uint32_t>(p[at + 1]) << 8) |
           (static_cast<uint32_t>(p[at + 2]) << 16) | (static_cast<uint32_t>(p[at + 3]) << 24);
  }
};

uint32_t Be32(const unsigned char *p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// A BITMAPINFOHEADER at offset, with its palette size and row length, when
// it fits and describes an uncompressed image of a bit count taken here.
struct InfoHeader {
  BITMAPINFOHEADER h;
  uint32_t paletteEntries;
  uint64_t rowBytes;
};

std::optional<InfoHeader> ReadInfoHeader(const Bytes &b, uint64_t offset) {
  if (!b.Has(offset, kInfoHeaderBytes)) return std::nullopt;
  const size_t at = static_cast<size_t>(offset);
  InfoHeader info{};
  BITMAPINFOHEADER &h = info.h;
  h.biSize = b.Le32(at);
  h.biWidth = static_cast<LONG>(b.Le32(at + 4));
  h.biHeight = static_cast<LONG>(b.Le32(at + 8));
  h.biPlanes = b.Le16(at + 12);
  h.biBitCount = b.Le16(at + 14);
  h.biCompression = b.Le32(at + 16);
  if (h.biSize < kInfoHeaderBytes || h.biCompression != BI_RGB) return std::nullopt;
  switch (h.biBitCount) {
    case 0:
      h.biBitCount = 1;
      [[fallthrough]];
    case 1:
    case 4:
    case 8:
      info.paletteEntries = 1u << h.biBitCount;
      break;
    case 24:
    case 32:
      info.paletteEntries = 0;
      break;
    default:
      return std::nullopt;
  }
  if (h.biWidth <= 0) return std::nullopt;
  info.rowBytes = (static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
  return info;
}

// The header (size 40, the given height) and palette as CreateDIBitmap
// takes them.
std::vector<unsigned char> BitmapInfo(const Bytes &b, const InfoHeader &info, uint64_t paletteAt,
                                      LONG height) {
  std::vector<unsigned char> out(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(info.paletteEntries));
  BITMAPINFOHEADER h = info.h;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biHeight = height;
  h.biSizeImage = 0;
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  std::memcpy(out.data(), &h, sizeof h);
  if (info.paletteEntries != 0)
    std::memcpy(out.data() + sizeof h, b.p + paletteAt, 4 * static_cast<size_t>(info.paletteEntries));
  return out;
}

// A screen-compatible bitmap from DIB pixels.
HBITMAP ScreenBitmap(const std::vector<unsigned char> &info, const unsigned char *bits) {
  const auto *bmi = reinterpret_cast<const BITMAPINFO *>(info.data());
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  HBITMAP bitmap = CreateDIBitmap(dc, &bmi->bmiHeader, CBM_INIT, bits, bmi, DIB_RGB_COLORS);
  ReleaseDC(desktop, dc);
  return bitmap;
}

// ------------------------------------------------------------ making images

void MakeBitmapImage(IconArchiveEntry &e) {
  if (e.handles[0] != nullptr) return;
  const Bytes b{e.data, e.length};
  constexpr uint64_t kFileHeader = 14;
  const std::optional<InfoHeader> info = ReadInfoHeader(b, kFileHeader);
  if (!info) return;
  const int64_t height = info->h.biHeight;
  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
  if (rows == 0 || rows > kMaxBitmapSide || info->h.biWidth > kMaxBitmapSide) return;
  const uint64_t paletteAt = kFileHeader + info->h.biSize;
  const uint64_t bitsAt = paletteAt + 4ull * info->paletteEntries;
  if (!b.Has(paletteAt, 4ull * info->paletteEntries) || !b.Has(bitsAt, info->rowBytes * rows)) return;
  e.handles[0] = ScreenBitmap(BitmapInfo(b, *info, paletteAt, info->h.biHeight), b.p + bitsAt);
}

int32_t SlotOfWidth(int32_t width) {
  return width <= 16 ? 0 : width <= 24 ? 1 : 2;
}

// Walks an icon or cursor file's images in order, making each whose slot is
// still empty; the first image of exactly 16, 24 or 32 pixels whose slot is
// filled ends the walk, and other sizes never replace a slot's image.
void MakeIconImages(IconArchiveEntry &e) {
  const Bytes b{e.data, e.length};
  constexpr size_t kDirectory = 6, kDirEntry = 16;
  if (!b.Has(0, kDirectory + kDirEntry)) return;
  const uint16_t dirType = b.Le16(2);
  const int32_t images = static_cast<int16_t>(b.Le16(4));
  const uint16_t hotX = b.Le16(kDirectory + 4), hotY = b.Le16(kDirectory + 6);
  const uint32_t first = b.Le32(kDirectory + 12) & 0xFFFFu;
  if (first >= 32768) return;
  uint64_t pos = first;
  for (int32_t i = 0; i < images; ++i) {
    const std::optional<InfoHeader> info = ReadInfoHeader(b, pos);
    if (!info) return;
    const int32_t w = info->h.biWidth, h = info->h.biHeight / 2;
    if (h < 1 || w > kMaxIconSide || h > kMaxIconSide) return;
    const uint64_t paletteAt = pos + info->h.biSize;
    const uint64_t colourAt = paletteAt + 4ull * info->paletteEntries;
    const uint64_t maskRow = (static_cast<uint64_t>(w) + 31) / 32 * 4;
    const uint64_t maskAt = colourAt + info->rowBytes * static_cast<uint64_t>(h);
    const uint64_t end = maskAt + maskRow * static_cast<uint64_t>(h);
    if (!b.Has(pos, end - pos)) return;
    pos = end;
    const int32_t slot = SlotOfWidth(w);
    if (e.handles[slot] != nullptr) {
      if (w == 16 || w == 24 || w == 32) return;
      continue;
    }
    HBITMAP colour = ScreenBitmap(BitmapInfo(b, *info, paletteAt, h), b.p + colourAt);
    // The AND mask turned top-down into the word-aligned rows of CreateBitmap.
    const size_t monoRow = static_cast<size_t>((w + 15) / 16 * 2);
    std::vector<unsigned char> mono(monoRow * static_cast<size_t>(h), 0);
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(mono.data() + monoRow * static_cast<size_t>(y),
                  b.p + maskAt + maskRow * static_cast<uint64_t>(h - 1 - y),
                  static_cast<size_t>((w + 7) / 8));
    HBITMAP mask = CreateBitmap(w, h, 1, 1, mono.data());
    if (colour != nullptr && mask != nullptr) {
      ICONINFO ii{dirType == 1 ? TRUE : FALSE, hotX, hotY, mask, colour};
      e.handles[slot] = CreateIconIndirect(&ii);
    }
    if (colour != nullptr) DeleteObject(colour);
    if (mask != nullptr) DeleteObject(mask);
  }
}

// An image that cannot be made for want of memory stays unmade.
void MakeImages(IconArchiveEntry &e) {
  try {
    if (e.type == 'B')
      MakeBitmapImage(e);
    else
      MakeIconImages(e);
  } catch (const std::bad_alloc &) {
  }
}

int32_t BitmapHeight(HBITMAP bitmap) {
  BITMAP bm{};
  return GetObjectA(bitmap, sizeof bm, &bm) != 0 ? bm.bmHeight : 0;
}

// A copy of bitmap Stretched to width x height in a bitmap made by make;
// the bitmap itself when the stretch cannot be made.
template <class Make>
HBITMAP Stretched(HDC screen, HBITMAP bitmap, int32_t width, int32_t height, Make make) {
  BITMAP bm{};
  if (bitmap == nullptr || GetObjectA(bitmap, sizeof bm, &bm) == 0) return bitmap;
  HBITMAP out = make(width, height);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  bool ok = out != nullptr && from != nullptr && to != nullptr;
  if (ok) {
    HGDIOBJ oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, out);
    SetStretchBltMode(to, BLACKONWHITE);
    ok = StretchBlt(to, 0, 0, width, height, from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY) != FALSE;
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
  }
  if (from != nullptr) DeleteDC(from);
  if (to != nullptr) DeleteDC(to);
  if (!ok) {
    if (out != nullptr) DeleteObject(out);
    return bitmap;
  }
  return out;
}

// The image of the largest filled slot scaled to size x size.
HANDLE ScaledImage(const IconArchiveEntry &e, int32_t size) {
  HANDLE source = e.handles[2] != nullptr   ? e.handles[2]
                  : e.handles[1] != nullptr ? e.handles[1]
                                            : e.handles[0];
  ICONINFO ii{};
  if (source == nullptr || !GetIconInfo(static_cast<HICON>(source), &ii)) return nullptr;
  HWND desktop = GetDesktopWindow();
  HDC screen = GetDC(desktop);
  // A monochrome cursor's mask holds its image below the mask: twice as high.
  const bool mono = ii.hbmColor == nullptr;
  const int32_t maskHeight = mono && BitmapHeight(ii.hbmMask) > 0 ? 2 * size : size;
  HBITMAP colour = Stretched(screen, ii.hbmColor, size, size,
                             [screen](int32_t w, int32_t h) { return CreateCompatibleBitmap(screen, w, h); });
  HBITMAP mask = Stretched(screen, ii.hbmMask, size, maskHeight,
                           [](int32_t w, int32_t h) { return CreateBitmap(w, h, 1, 1, nullptr); });
  ReleaseDC(desktop, screen);
  ICONINFO made{ii.fIcon, ii.xHotspot, ii.yHotspot, mask, colour};
  HICON image = CreateIconIndirect(&made);
  if (colour != nullptr && colour != ii.hbmColor) DeleteObject(colour);
  if (mask != nullptr && mask != ii.hbmMask) DeleteObject(mask);
  if (ii.hbmColor != nullptr) DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  return image;
}

int32_t SlotOfMode() {
  return g_rsrc.iconSize == 16 ? 0 : g_rsrc.iconSize == 24 ? 1 : 2;
}

// The entry's image at the current size mode, a scaled one made once.
HANDLE PickImage(IconArchiveEntry &e) {
  if (e.type == 'B') return e.handles[0];
  const int32_t slot = SlotOfMode();
  if (e.handles[slot] == nullptr) e.handles[slot] = ScaledImage(e, g_rsrc.iconSize);
  return e.handles[slot];
}

// ------------------------------------------------------------ sources

IconArchive *SourceAt(int32_t position) {
  return reinterpret_cast<IconArchive *>(Array_GetElemAt(g_rsrc.sources, position));
}

char TypeOfKind(int32_t kind) {
  switch (kind) {
    case UIP_RSRC_BITMAP:
      return 'B';
    case UIP_RSRC_ICON:
      return 'I';
    case UIP_RSRC_CURSOR:
      return 'C';
    default:
      return 0;
  }
}

void DestroyImages(IconArchiveEntry &e) {
  for (HANDLE &h : e.handles) {
    if (h == nullptr) continue;
    if (e.type == 'I')
      DestroyIcon(static_cast<HICON>(h));
    else if (e.type == 'C')
      DestroyCursor(static_cast<HCURSOR>(h));
    else
      DeleteObject(h);
    h = nullptr;
  }
}

void FreeEntries(IconArchive *a) {
  for (int32_t i = 0; i < a->count; ++i) {
    IconArchiveEntry &e = a->entries[i];
    if (e.name == nullptr) continue;
    UI_HeapFree(e.name);
    DestroyImages(e);
    if (e.ownsData != 0) UI_HeapFree(e.data);
  }
  UI_HeapFree(a->entries);
  a->entries = nullptr;
  a->count = 0;
}

void ReleaseSource(IconArchive *a) {
  // The executable's source holds the program itself, which is no library.
  if (a->module != nullptr && a->module != GetModuleHandleA(nullptr)) FreeLibrary(a->module);
  FreeEntries(a);
  UI_HeapFree(a->name);
  UI_HeapFree(a->path);
  UI_HeapFree(a->body);
  UI_HeapFree(a);
}

IconArchive *NewSource(HMODULE module, const char *name) {
  auto *a = static_cast<IconArchive *>(UI_HeapAlloc(sizeof(IconArchive)));
  if (a == nullptr) return nullptr;
  a->module = module;
  a->name = HeapStrdup(name);
  if (a->name == nullptr) {
    UI_HeapFree(a);
    return nullptr;
  }
  return a;
}

// The list with its two built-in sources, made on first use.
bool EnsureList() {
  if (g_rsrc.sources != nullptr) return true;
  Array *list = Array_New(nullptr);
  char file[kModuleNameSize] = "";
  HMODULE program = GetModuleHandleA(nullptr);
  GetModuleFileNameA(program, file, sizeof file);
  IconArchive *system = NewSource(nullptr, "GDI");
  IconArchive *exe = NewSource(program, file);
  if (list != nullptr && system != nullptr && exe != nullptr &&
      Array_Add(list, 0, reinterpret_cast<uintptr_t>(system)) == 0 &&
      Array_Add(list, 0, reinterpret_cast<uintptr_t>(exe)) == 0) {
    g_rsrc.sources = list;
    return true;
  }
  if (exe != nullptr) ReleaseSource(exe);
  if (system != nullptr) ReleaseSource(system);
  if (list != nullptr) Array_Dispose(list);
  return false;
}

// The image an archive holds for name, or 0.
HANDLE FromArchive(IconArchive *a, const char *name, int32_t kind) {
  const char type = TypeOfKind(kind);
  const char *wanted = name;
  int32_t prefixSize = 0;
  // A size prefix is "@:" and three characters; a shorter "@:" name has none.
  if (kind == UIP_RSRC_ICON && std::strncmp(name, "@:", 2) == 0 && std::strlen(name) >= 5) {
    const char digits[4] = {name[2], name[3], name[4], '\0'};
    prefixSize = std::atoi(digits);
    wanted = name + 5;
  }
  for (int32_t i = 0; i < a->count; ++i) {
    IconArchiveEntry &e = a->entries[i];
    if (e.name == nullptr || e.type != type || UI_uiapi_Stricmp(e.name, wanted) != 0) continue;
    MakeImages(e);
    if (wanted == name) return PickImage(e);
    const int32_t previous = UIP_win32_SetIconSize(prefixSize);
    HANDLE image = PickImage(e);
    UIP_win32_SetIconSize(previous);
    return image;
  }
  return nullptr;
}

HANDLE FromModule(HMODULE module, const char *name, int32_t kind) {
  switch (kind) {
    case UIP_RSRC_BITMAP:
      return LoadBitmapA(module, name);
    case UIP_RSRC_ICON:
      return LoadIconA(module, name);
    case UIP_RSRC_CURSOR:
      return LoadCursorA(module, name);
    default:
      return nullptr;
  }
}

void FreeNames(char **names, int32_t count) {
  for (int32_t i = 0; i < count; ++i) UI_HeapFree(names[i]);
  UI_HeapFree(names);
}

}  // namespace

int32_t UIP_win32_ReadIconArchive(const char *path, IconArchive *archive) {
  if (path == nullptr || archive == nullptr) return -1;
  FILE *f = plat_fopen(path, "rb");
  if (f == nullptr) return -1;
  unsigned char header[kHeaderBytes];
  long size = -1;
  bool ok = std::fread(header, 1, sizeof header, f) == sizeof header && Be32(header) == kMagic &&
            std::fseek(f, 0, SEEK_END) == 0 && (size = std::ftell(f)) > static_cast<long>(kHeaderBytes) &&
            std::fseek(f, static_cast<long>(kHeaderBytes), SEEK_SET) == 0;
  unsigned char *body = nullptr;
  size_t length = 0;
  if (ok) {
    body = static_cast<unsigned char *>(UI_HeapAlloc(static_cast<size_t>(size) - kHeaderBytes));
    ok = body != nullptr;
  }
  if (ok) {
    length = std::fread(body, 1, static_cast<size_t>(size) - kHeaderBytes, f);
    ok = length > 0;
  }
  std::fclose(f);
  if (!ok) {
    UI_HeapFree(body);
    return -1;
  }
  // The archive holds exactly its count of whole entries, or it is refused:
  // no entry takes fewer than six bytes, so a larger count is refused before
  // anything is allocated for it.
  const uint32_t count = Be32(header + 4);
  const size_t slots = count;
  auto *entries = slots <= length / kMinEntryBytes ? static_cast<IconArchiveEntry *>(UI_HeapAlloc(
                                                         (slots > 0 ? slots : 1) * sizeof(IconArchiveEntry)))
                                                   : nullptr;
  size_t pos = 0, whole = 0;
  for (; entries != nullptr && whole < slots && pos < length; ++whole) {
    const size_t nameAt = pos + 1;
    const void *nul = nameAt < length ? std::memchr(body + nameAt, 0, length - nameAt) : nullptr;
    if (nul == nullptr) break;
    const size_t lengthAt = static_cast<size_t>(static_cast<const unsigned char *>(nul) - body) + 1;
    if (lengthAt > length || length - lengthAt < 4) break;
    const uint32_t dataLength = Be32(body + lengthAt);
    const size_t dataAt = lengthAt + 4;
    if (dataLength > length - dataAt) break;
    char *name = HeapStrdup(reinterpret_cast<const char *>(body + nameAt));
    if (name == nullptr) break;
    entries[whole] = IconArchiveEntry{static_cast<char>(body[pos]), 0, dataLength, name, body + dataAt, {}};
    pos = dataAt + dataLength;
  }
  if (entries == nullptr || whole != slots) {
    for (size_t i = 0; entries != nullptr && i < whole; ++i) UI_HeapFree(entries[i].name);
    UI_HeapFree(entries);
    UI_HeapFree(body);
    return -1;
  }
  archive->body = body;
  archive->entries = entries;
  archive->count = static_cast<int32_t>(whole);
  return 0;
}

void UIP_win32_ClearIconArchiveEntry(IconArchiveEntry *entry) {
  UI_HeapFree(entry->name);
  DestroyImages(*entry);
  if (entry->ownsData != 0) UI_HeapFree(entry->data);
  *entry = IconArchiveEntry{};
}

int32_t UIP_win32_load_resource_file(const char *path) {
  if (path == nullptr) return -1;
  auto *source = static_cast<IconArchive *>(UI_HeapAlloc(sizeof(IconArchive)));
  char *name = HeapStrdup(UIP_BaseName(path));
  char *registered = HeapStrdup(path);
  if (source == nullptr || name == nullptr || registered == nullptr || !EnsureList()) {
    UI_HeapFree(source);
    UI_HeapFree(name);
    UI_HeapFree(registered);
    return -1;
  }
  UIP_win32_free_resource_file(path);
  source->name = name;
  source->path = registered;
  // A file that is no archive is never loaded as code: this system has no
  // resource modules, so it stays a source without module or body.
  UIP_win32_ReadIconArchive(path, source);
  if (Array_Add(g_rsrc.sources, 0, reinterpret_cast<uintptr_t>(source)) != 0) {
    ReleaseSource(source);
    return -1;
  }
  return Array_GetLen(g_rsrc.sources);
}

namespace {

// Unregisters the newest source whose field (its stored name or its
// registered path) equals text; 0.
int32_t FreeNewestWith(char *IconArchive::*field, const char *text) {
  if (g_rsrc.sources == nullptr || text == nullptr) return 0;
  for (int32_t pos = Array_GetLen(g_rsrc.sources); pos >= 1; --pos) {
    const IconArchive *a = SourceAt(pos);
    if (a != nullptr && a->*field != nullptr && std::strcmp(a->*field, text) == 0)
      return UIP_win32_free_resource_at(pos);
  }
  return 0;
}

}  // namespace

int32_t UIP_win32_free_resource_file(const char *name) { return FreeNewestWith(&IconArchive::name, name); }

int32_t UIP_win32_free_registered_file(const char *path) { return FreeNewestWith(&IconArchive::path, path); }

int32_t UIP_win32_free_resource_at(int32_t position) {
  IconArchive *a = SourceAt(position);
  if (a == nullptr) return 0;
  Array_Remove(g_rsrc.sources, position);
  ReleaseSource(a);
  return 0;
}

HANDLE UIP_win32_load_resource(const char *name, int32_t kind, int32_t librariesOnly) {
  if (g_rsrc.sources == nullptr || name == nullptr) return nullptr;
  for (int32_t pos = Array_GetLen(g_rsrc.sources); pos >= 1; --pos) {
    IconArchive *a = SourceAt(pos);
    if (a == nullptr) continue;
    HANDLE image = nullptr;
    if (a->body == nullptr)
      image = FromModule(a->module, name, kind);
    else if (librariesOnly == 0)
      image = FromArchive(a, name, kind);
    if (image != nullptr) return image;
  }
  return nullptr;
}

HCURSOR UIP_load_cursor_by_name(const char *name) {
  if (name == nullptr || *name == '\0') return nullptr;
  if (HANDLE cursor = UIP_win32_load_resource(name, UIP_RSRC_CURSOR, 0)) return static_cast<HCURSOR>(cursor);
  ResVal *rows = nullptr;
  int32_t count = 0;
  UIP_GetResValsInfo(RESVALS_CURSORS, &rows, &count);
  for (int32_t row = 1; row < count; ++row) {
    if (rows[row].name == nullptr || std::strcmp(rows[row].name, name) != 0) continue;
    if (rows[row].object != 0) return reinterpret_cast<HCURSOR>(rows[row].object);
    break;
  }
  return static_cast<HCURSOR>(UIP_win32_load_resource(name, UIP_RSRC_ICON, 0));
}

int32_t UIP_win32_SetIconSize(int32_t size) {
  const int32_t previous = g_rsrc.iconSize;
  g_rsrc.iconSize = size < 24 ? 16 : size < 32 ? 24 : 32;
  return previous;
}

int32_t UIP_win32_GetRsrcList(const char *const *names, int32_t nameCount, int32_t kind, char ***list) {
  if (list == nullptr || names == nullptr || nameCount <= 0) return 0;
  const char type = TypeOfKind(kind);
  std::vector<bool> served;
  try {
    served.assign(static_cast<size_t>(nameCount), false);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  int32_t capacity = kListStep, count = 0;
  auto **out = static_cast<char **>(UI_HeapAlloc(static_cast<size_t>(capacity) * sizeof(char *)));
  if (out == nullptr) return 0;
  for (int32_t pos = Array_GetLen(g_rsrc.sources); pos >= 1; --pos) {
    const IconArchive *a = SourceAt(pos);
    if (a == nullptr || a->name == nullptr) continue;
    bool wanted = false;
    for (int32_t j = 0; j < nameCount; ++j) {
      if (served[static_cast<size_t>(j)] || names[j] == nullptr || std::strcmp(a->name, names[j]) != 0)
        continue;
      served[static_cast<size_t>(j)] = true;
      wanted = true;
    }
    if (!wanted || type == 0) continue;
    for (int32_t i = 0; i < a->count; ++i) {
      const IconArchiveEntry &e = a->entries[i];
      if (e.name == nullptr || e.type != type) continue;
      if (count + 1 >= capacity) {
        auto **grown = static_cast<char **>(
            UI_HeapReAlloc(out, static_cast<size_t>(capacity + kListStep) * sizeof(char *)));
        if (grown == nullptr) {
          FreeNames(out, count);
          return 0;
        }
        out = grown;
        capacity += kListStep;
      }
      out[count] = HeapStrdup(e.name);
      if (out[count] == nullptr) {
        FreeNames(out, count);
        return 0;
      }
      ++count;
    }
  }
  if (count == 0) {
    UI_HeapFree(out);
    *list = nullptr;
    return 0;
  }
  *list = out;
  return count;
}

void UIP_win32_FreeRsrcList(char **list, int32_t count) {
  if (list != nullptr) FreeNames(list, count);
}

int32_t UIP_w32_manage_win_resources(int32_t operation, void *unused, WinResourceList *listing) {
  (void)unused;
  if (listing == nullptr) return 0;
  if (operation == 2 || listing->count != 0) {
    if (listing->names != nullptr) FreeNames(listing->names, listing->count);
    UI_HeapFree(listing->handles);
    listing->names = nullptr;
    listing->handles = nullptr;
    listing->count = 0;
    return 0;
  }
  if (operation != 0) return 0;
  int32_t total = 0;
  for (int32_t pos = 1; pos <= Array_GetLen(g_rsrc.sources); ++pos) {
    const IconArchive *a = SourceAt(pos);
    if (a == nullptr || a->body == nullptr) continue;
    for (int32_t i = 0; i < a->count; ++i) total += a->entries[i].name != nullptr ? 1 : 0;
  }
  if (total == 0) return 0;
  auto **names = static_cast<char **>(UI_HeapAlloc(static_cast<size_t>(total) * sizeof(char *)));
  auto *handles = static_cast<HANDLE *>(UI_HeapAlloc(static_cast<size_t>(total) * sizeof(HANDLE)));
  if (names == nullptr || handles == nullptr) {
    UI_HeapFree(names);
    UI_HeapFree(handles);
    return 0;
  }
  int32_t row = 0;
  for (int32_t pos = Array_GetLen(g_rsrc.sources); pos >= 1; --pos) {
    IconArchive *a = SourceAt(pos);
    if (a == nullptr || a->body == nullptr) continue;
    for (int32_t i = 0; i < a->count; ++i) {
      IconArchiveEntry &e = a->entries[i];
      if (e.name == nullptr) continue;
      names[row] = HeapStrdup(e.name);
      if (names[row] == nullptr) {
        FreeNames(names, row);
        UI_HeapFree(handles);
        return 0;
      }
      MakeImages(e);
      handles[row++] = PickImage(e);
    }
  }
  listing->names = names;
  listing->handles = handles;
  listing->count = row;
  return row;
}

HANDLE UIP_w32_get_win_resource(const WinResourceList *listing, const char *name) {
  if (listing == nullptr || name == nullptr || listing->names == nullptr) return nullptr;
  for (int32_t i = 0; i < listing->count; ++i)
    if (listing->names[i] != nullptr && UI_uiapi_Stricmp(listing->names[i], name) == 0)
      return listing->handles[i];
  return nullptr;
}

void UIP_win32_ResourceSourcesReset(void) {
  if (g_rsrc.sources != nullptr) {
    for (int32_t pos = Array_GetLen(g_rsrc.sources); pos >= 1; --pos) {
      if (IconArchive *a = SourceAt(pos)) ReleaseSource(a);
    }
    Array_Dispose(g_rsrc.sources);
  }
  g_rsrc = RsrcState{};
}
