// Logical palettes: CreatePalette, SelectPalette, RealizePalette, the entry
// calls, GetNearestPaletteIndex, GetNearestColor and the system palette
// calls.
//
// On the palette display a foreground realization gives the palette's
// colours the 236 free entries of the system palette (10 to 245) in entry
// order; an entry equal to a colour already there shares it unless it is
// flagged PC_RESERVED or PC_NOCOLLAPSE, and PC_EXPLICIT entries name a
// system entry directly. A background realization only maps each entry to
// the nearest system colour. On the true-colour display palettes only
// translate PALETTEINDEX colours, and realizing maps nothing.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"

using namespace plat;
using namespace plat::gdi;

namespace {

constexpr int kFirstFree = 10;
constexpr int kLastFree = 245;

UINT realize_foreground(Palette &pal) {
  bool used[256] = {};
  for (int i = 0; i < 10; ++i) used[i] = used[246 + i] = true;
  std::vector<uint8_t> map(pal.entries.size(), 0);
  int next = kFirstFree;
  UINT mapped = 0;
  for (size_t i = 0; i < pal.entries.size(); ++i) {
    const PALETTEENTRY &e = pal.entries[i];
    uint32_t rgb = entry_rgb(e);
    if (e.peFlags & PC_EXPLICIT) {
      map[i] = e.peRed;
      continue;
    }
    bool shared = false;
    if (!(e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE))) {
      for (int s = 0; s < 256 && !shared; ++s) {
        if (used[s] && system_palette()[s] == rgb) {
          map[i] = static_cast<uint8_t>(s);
          shared = true;
        }
      }
    }
    if (shared) continue;
    if (next <= kLastFree) {
      set_system_entry(next, rgb);
      used[next] = true;
      map[i] = static_cast<uint8_t>(next++);
      ++mapped;
    } else {
      map[i] = nearest_system(rgb);
    }
  }
  pal.sysmap = std::move(map);
  pal.realized = true;
  return mapped;
}

UINT realize_background(Palette &pal) {
  pal.sysmap.resize(pal.entries.size());
  for (size_t i = 0; i < pal.entries.size(); ++i) {
    const PALETTEENTRY &e = pal.entries[i];
    pal.sysmap[i] = (e.peFlags & PC_EXPLICIT) ? e.peRed : nearest_system(entry_rgb(e));
  }
  pal.realized = true;
  return 0;
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE *lp) {
  GDI_LOCK;
  if (lp == nullptr || lp->palVersion != 0x300 || lp->palNumEntries == 0 || lp->palNumEntries > 1024) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_unique<Palette>();
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(add_object(std::move(p), TAG_PAL));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL force_background) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr || get_palette(palette) == nullptr) return nullptr;
  HPALETTE old = dc->s.palette;
  hold(palette, hdc);
  release(old);
  dc->s.palette = palette;
  dc->s.palette_background = force_background != FALSE;
  meta_select_palette(*dc, palette);
  return old;
}

UINT RealizePalette(HDC hdc) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return GDI_ERROR;
  if (dc->recorder) {
    meta_record(*dc, MetaOp::RealizePalette, {});
    return 0;
  }
  Palette *pal = dc_palette(*dc);
  if (pal == nullptr || pal->stock || !palette_display() || dc->kind == DcKind::Printer) return 0;
  return dc->s.palette_background ? realize_background(*pal) : realize_foreground(*pal);
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries) {
  GDI_LOCK;
  Palette *p = get_palette(palette);
  if (p == nullptr || p->stock || entries == nullptr || start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
  std::copy(entries, entries + n, p->entries.begin() + start);
  // The new colours reach the system palette at the next realization;
  // until then the old mapping stands.
  return n;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  GDI_LOCK;
  Palette *p = get_palette(palette);
  if (p == nullptr) return 0;
  if (entries == nullptr) return static_cast<UINT>(p->entries.size());
  if (start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
  std::copy(p->entries.begin() + start, p->entries.begin() + start + n, entries);
  return n;
}

BOOL ResizePalette(HPALETTE palette, UINT count) {
  GDI_LOCK;
  Palette *p = get_palette(palette);
  if (p == nullptr || p->stock || count == 0 || count > 1024) return FALSE;
  p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  p->realized = false;
  return TRUE;
}

BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries) {
  GDI_LOCK;
  Palette *p = get_palette(palette);
  if (p == nullptr || p->stock || entries == nullptr || start >= p->entries.size()) return FALSE;
  UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
  for (UINT i = 0; i < n; ++i) {
    PALETTEENTRY &e = p->entries[start + i];
    if (!(e.peFlags & PC_RESERVED)) continue;
    e = entries[i];
    e.peFlags |= PC_RESERVED;
    // A reserved entry owns its system entry: change it in place.
    if (palette_display() && p->realized && start + i < p->sysmap.size()) {
      int s = p->sysmap[start + i];
      if (s >= kFirstFree && s <= kLastFree) set_system_entry(s, entry_rgb(e));
    }
  }
  return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  GDI_LOCK;
  Palette *p = get_palette(palette);
  if (p == nullptr || p->entries.empty()) return CLR_INVALID;
  uint32_t rgb = rgb_of(color & 0xFFFFFF);
  UINT best = 0;
  int best_d = 1 << 30;
  for (size_t i = 0; i < p->entries.size(); ++i) {
    uint32_t c = entry_rgb(p->entries[i]);
    int dr = static_cast<int>((c >> 16) & 0xFF) - static_cast<int>((rgb >> 16) & 0xFF);
    int dg = static_cast<int>((c >> 8) & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF);
    int db = static_cast<int>(c & 0xFF) - static_cast<int>(rgb & 0xFF);
    int d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  return colorref_of(resolve_color(dc, dc_format(*dc), color).rgb);
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr || !palette_display()) return 0;
  if (entries == nullptr) return 256;
  if (start >= 256) return 0;
  UINT n = std::min<UINT>(count, 256 - start);
  for (UINT i = 0; i < n; ++i) {
    uint32_t c = system_palette()[start + i];
    entries[i] = {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0};
  }
  return n;
}

UINT GetSystemPaletteUse(HDC hdc) {
  GDI_LOCK;
  return get_dc(hdc) != nullptr ? SYSPAL_STATIC : SYSPAL_ERROR;
}

UINT SetSystemPaletteUse(HDC hdc, UINT use) {
  GDI_LOCK;
  if (get_dc(hdc) == nullptr || (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC)) return SYSPAL_ERROR;
  // The static colours always stay: the display is emulated and keeps them.
  return SYSPAL_STATIC;
}
