// Fonts from FreeType through fontconfig: the substitution of the faces
// programs ask for ("Arial", "MS Sans Serif", "System" ...) by installed
// ones, the metrics of a font at a size, and its glyphs as one-bit images.
// Metrics come from the font file alone (its OS/2 and horizontal header
// tables, scaled to the size and rounded), so they are the same wherever
// the same file is installed.
#ifndef PLATFORM_GDI_FONT_H
#define PLATFORM_GDI_FONT_H

#include <string>
#include <unordered_map>

#include "platform/gdi/codepage.h"
#include "platform/gdi/gdi.h"

namespace plat::gdi {

struct Glyph {
  int32_t width = 0;  // bitmap size
  int32_t rows = 0;
  int32_t left = 0;   // bitmap origin relative to the pen position on the baseline
  int32_t top = 0;    // rows above the baseline
  int32_t advance = 0;
  std::vector<uint8_t> bits;  // width x rows, 1 = ink
};

struct FontInstance {
  void *face = nullptr;  // FT_Face
  std::string family;     // the installed family drawn with
  std::string file;
  int ppem_x = 0;
  int ppem_y = 0;
  bool synth_bold = false;
  bool synth_italic = false;
  bool fixed_pitch = false;
  TEXTMETRICA tm{};
  int underline_pos = 0;  // rows below the baseline
  int underline_thickness = 1;
  int strikeout_pos = 0;  // rows above the baseline
  int strikeout_thickness = 1;
  std::unordered_map<uint32_t, Glyph> glyphs;
};

// The glyph of a code point (the font's missing-glyph box when it has none).
const Glyph &glyph_of(FontInstance &inst, uint32_t code);

// The metrics a DC's font reports, with the LOGFONT's own flags.
void text_metrics(Font &font, TEXTMETRICA &tm);

// The face a LOGFONT face name is drawn with.
std::string substitute_face(const char *face, BYTE pitch_and_family);

// The characters of a byte string in the DC's font, with each character's
// advance (character extra included).
void layout_text(DC &dc, const char *text, size_t count, std::vector<CodeChar> &chars, std::vector<int> &advances);

// The families EnumFontFamiliesA reports: the system's face names first,
// then the installed families.
std::vector<std::string> font_families();

}  // namespace plat::gdi

#endif
