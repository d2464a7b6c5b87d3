// Colours of the graphics layer: the display's format (true colour, or the
// emulated 8-bit palette display the setting PALETTE_DISPLAY chooses), the
// system palette of that display, and the mapping of COLORREF values (plain,
// PALETTEINDEX and PALETTERGB) to device pixels.
//
// On the palette display every pixel holds a colour of the system palette.
// A plain RGB colour of a pen or brush becomes the nearest of the 20 static
// colours (the display has no dithering); palette-relative and
// palette-index colours go through the DC's logical palette to the system
// entry it was realized into; bitmap colours take the nearest entry of the
// whole system palette.
#include <atomic>
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/internal/dcbridge.h"
#include "platform/internal/settings.h"
#include "platform/plat.h"
#include "platform/winuser.h"

namespace plat::gdi {

const uint32_t kStaticColors[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
    0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

namespace {

struct SystemPalette {
  uint32_t rgb[256];
  std::unordered_map<uint32_t, uint8_t> exact;
  std::unordered_map<uint32_t, uint8_t> nearest;
  SystemPalette() {
    for (int i = 0; i < 10; ++i) rgb[i] = kStaticColors[i];
    for (int i = 0; i < 10; ++i) rgb[246 + i] = kStaticColors[10 + i];
    // The free entries start as a colour cube and a grey ramp, so that
    // pictures drawn before any palette is realized keep their look.
    for (int i = 0; i < 216; ++i) {
      uint32_t r = (i / 36) * 51, g = ((i / 6) % 6) * 51, b = (i % 6) * 51;
      rgb[10 + i] = (r << 16) | (g << 8) | b;
    }
    for (int k = 0; k < 20; ++k) {
      uint32_t v = static_cast<uint32_t>(12 * (k + 1));
      rgb[226 + k] = (v << 16) | (v << 8) | v;
    }
    rebuild();
  }
  void rebuild() {
    exact.clear();
    nearest.clear();
    for (int i = 255; i >= 0; --i) exact[rgb[i]] = static_cast<uint8_t>(i);  // lowest index wins
  }
};

SystemPalette &syspal() {
  static SystemPalette p;
  return p;
}

int distance(uint32_t a, uint32_t b) {
  int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// The system index of logical entry i of a palette.
uint8_t palette_system_index(Palette &pal, size_t i) {
  if (i >= pal.entries.size()) i = 0;
  if (pal.entries.empty()) return 0;
  if (pal.realized && i < pal.sysmap.size()) return pal.sysmap[i];
  const PALETTEENTRY &e = pal.entries[i];
  if (e.peFlags & PC_EXPLICIT) return static_cast<uint8_t>(e.peRed);
  return nearest_system(entry_rgb(e));
}

size_t nearest_entry(const Palette &pal, uint32_t rgb) {
  size_t best = 0;
  int best_d = 1 << 30;
  for (size_t i = 0; i < pal.entries.size(); ++i) {
    int d = distance(entry_rgb(pal.entries[i]), rgb);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

// Every drawing call asks which display it draws for: kept until a setting
// changes.
bool palette_display() {
  static std::atomic<uint64_t> kept{0};
  return kept_setting(kept, [] { return plat_setting_int("PALETTE_DISPLAY", 0) != 0 ? 1u : 0u; }) != 0;
}

Format display_format() { return palette_display() ? Format::Pal8 : Format::Rgb; }

SIZE screen_size() {
  // The screen's own size: asking for the desktop's drawing targets would
  // make the desktop's pixels (a whole screen of them) just to read their
  // size, before any window has been painted.
  SIZE best{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (best.cx <= 0 || best.cy <= 0)
    best = {static_cast<LONG>(plat_setting_int("SCREEN_WIDTH", 1024)),
            static_cast<LONG>(plat_setting_int("SCREEN_HEIGHT", 768))};
  return best;
}

const uint32_t *system_palette() { return syspal().rgb; }

uint8_t nearest_system(uint32_t rgb) {
  SystemPalette &p = syspal();
  auto hit = p.exact.find(rgb);
  if (hit != p.exact.end()) return hit->second;
  auto near = p.nearest.find(rgb);
  if (near != p.nearest.end()) return near->second;
  int best = 0, best_d = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    int d = distance(p.rgb[i], rgb);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  if (p.nearest.size() > 65536) p.nearest.clear();
  p.nearest[rgb] = static_cast<uint8_t>(best);
  return static_cast<uint8_t>(best);
}

uint8_t system_index_of(uint32_t rgb) { return nearest_system(rgb); }

uint8_t nearest_static(uint32_t rgb) {
  int best = 0, best_d = 1 << 30;
  for (int i = 0; i < 20; ++i) {
    int d = distance(kStaticColors[i], rgb);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best < 10 ? best : best + 236);
}

void set_system_entry(int index, uint32_t rgb) {
  SystemPalette &p = syspal();
  if (index < 0 || index > 255 || p.rgb[index] == rgb) return;
  p.rgb[index] = rgb;
  p.rebuild();
}

uint8_t mono_of(uint32_t rgb) {
  uint32_t sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
  return sum >= 384 ? 1 : 0;
}

uint32_t logical_rgb(DC *dc, COLORREF color) {
  if ((color >> 24) == 1) {
    Palette *pal = dc != nullptr ? dc_palette(*dc) : static_cast<Palette *>(lookup(stock(DEFAULT_PALETTE)));
    size_t i = color & 0xFFFF;
    if (pal == nullptr || pal->entries.empty()) return 0;
    if (i >= pal->entries.size()) i = 0;
    return entry_rgb(pal->entries[i]);
  }
  return rgb_of(color & 0xFFFFFF);
}

Pixel pixel_of(Format format, uint32_t rgb) {
  switch (format) {
    case Format::Rgb:
      return {rgb & 0xFFFFFF, 0};
    case Format::Mono: {
      uint8_t m = mono_of(rgb);
      return {m ? 0xFFFFFFu : 0u, m};
    }
    case Format::Pal8: {
      uint8_t i = nearest_system(rgb & 0xFFFFFF);
      return {syspal().rgb[i], i};
    }
  }
  return {};
}

Pixel resolve_color(DC *dc, Format format, COLORREF color) {
  if (format != Format::Pal8) return pixel_of(format, logical_rgb(dc, color));
  Palette *pal = dc != nullptr ? dc_palette(*dc) : static_cast<Palette *>(lookup(stock(DEFAULT_PALETTE)));
  uint8_t index;
  switch (color >> 24) {
    case 1:
      index = pal != nullptr ? palette_system_index(*pal, color & 0xFFFF) : 0;
      break;
    case 2:
      index = pal != nullptr ? palette_system_index(*pal, nearest_entry(*pal, rgb_of(color & 0xFFFFFF)))
                             : nearest_static(rgb_of(color & 0xFFFFFF));
      break;
    default:
      index = nearest_static(rgb_of(color & 0xFFFFFF));
      break;
  }
  return {syspal().rgb[index], index};
}

}  // namespace plat::gdi
