// Fonts: CreateFontA, CreateFontIndirectA, EnumFontFamiliesA, EnumFontsA,
// the substitution of face names by installed fonts (fontconfig), font
// instances at a size with their metrics (FreeType), and one-bit glyphs.
//
// Faces the system's programs name are drawn with DejaVu: sans-serif faces
// ("Arial", "MS Sans Serif", "System" ...) with DejaVu Sans, serif faces
// ("Times New Roman", "MS Serif" ...) with DejaVu Serif, fixed faces
// ("Courier New", "Fixedsys", "Terminal" ...) with DejaVu Sans Mono; other
// faces are drawn with the installed family of that name, else by their
// pitch and family. A character the face lacks (kana and kanji under code
// page 932) is drawn from the installed face fontconfig offers for it. Glyphs are rendered without anti-aliasing, as the
// system draws text on its classic displays, so text colours stay exact.
#include "platform/gdi/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <map>
#include <tuple>
#include <strings.h>

namespace plat::gdi {

namespace {

struct Substitute {
  const char *face;
  const char *family;
  BYTE pitch_family;
};

// The system's face names; the first rows are what EnumFontFamiliesA lists
// before the installed families.
const Substitute kSubstitutes[] = {
    {"Arial", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"Courier New", "DejaVu Sans Mono", FIXED_PITCH | FF_MODERN},
    {"MS Sans Serif", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"MS Serif", "DejaVu Serif", VARIABLE_PITCH | FF_ROMAN},
    {"System", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"Times New Roman", "DejaVu Serif", VARIABLE_PITCH | FF_ROMAN},
    {"Courier", "DejaVu Sans Mono", FIXED_PITCH | FF_MODERN},
    {"Fixedsys", "DejaVu Sans Mono", FIXED_PITCH | FF_MODERN},
    {"Terminal", "DejaVu Sans Mono", FIXED_PITCH | FF_MODERN},
    {"Helvetica", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"MS Shell Dlg", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"MS Shell Dlg 2", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"Microsoft Sans Serif", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"Small Fonts", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"Tahoma", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"Verdana", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"Times", "DejaVu Serif", VARIABLE_PITCH | FF_ROMAN},
    {"Roman", "DejaVu Serif", VARIABLE_PITCH | FF_ROMAN},
    {"Georgia", "DejaVu Serif", VARIABLE_PITCH | FF_ROMAN},
    {"Lucida Console", "DejaVu Sans Mono", FIXED_PITCH | FF_MODERN},
    {"Consolas", "DejaVu Sans Mono", FIXED_PITCH | FF_MODERN},
    {"MS Gothic", "DejaVu Sans Mono", FIXED_PITCH | FF_MODERN},
    {"MS PGothic", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"MS UI Gothic", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"MS Mincho", "DejaVu Serif", FIXED_PITCH | FF_ROMAN},
};
constexpr size_t kListedSubstitutes = 6;

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

FcConfig *fc() {
  static FcConfig *config = FcInitLoadConfigAndFonts();
  return config;
}

const Substitute *find_substitute(const char *face) {
  for (const Substitute &s : kSubstitutes)
    if (strcasecmp(s.face, face) == 0) return &s;
  return nullptr;
}

bool installed_family(const char *face) {
  if (fc() == nullptr || face == nullptr || *face == '\0') return false;
  FcPattern *pat = FcPatternCreate();
  FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(face));
  FcFontSet *set = FcFontList(fc(), pat, os);
  bool found = set != nullptr && set->nfont > 0;
  if (set != nullptr) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return found;
}

struct Match {
  std::string file;
  int index = 0;
  std::string family;
  bool bold = false;
  bool italic = false;
  bool mono = false;
};

// The installed scalable font fontconfig ranks first for a pattern (null
// when none); the caller destroys it.
FcPattern *best_scalable_match(FcPattern *pat) {
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(fc(), pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  return FcFontMatch(fc(), pat, &result);
}

Match match_font(const std::string &family, bool bold, bool italic) {
  Match m;
  if (fc() == nullptr) return m;
  FcPattern *pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(pat, FC_WIDTH, FC_WIDTH_NORMAL);
  FcPattern *found = best_scalable_match(pat);
  if (found != nullptr) {
    FcChar8 *file = nullptr, *fam = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) m.file = reinterpret_cast<char *>(file);
    if (FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch) m.family = reinterpret_cast<char *>(fam);
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &slant);
    FcPatternGetInteger(found, FC_SPACING, 0, &spacing);
    m.index = index;
    m.bold = weight >= FC_WEIGHT_DEMIBOLD;
    m.italic = slant != FC_SLANT_ROMAN;
    m.mono = spacing == FC_MONO;
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pat);
  return m;
}

long scale(long v, long ppem, long upem) {
  if (upem <= 0) return 0;
  long n = v * ppem;
  return n >= 0 ? (n + upem / 2) / upem : -((-n + upem / 2) / upem);
}

struct Key {
  std::string file;
  int index;
  int ppem_x, ppem_y;
  bool bold, italic;
  bool operator<(const Key &o) const {
    return std::tie(file, index, ppem_x, ppem_y, bold, italic) <
           std::tie(o.file, o.index, o.ppem_x, o.ppem_y, o.bold, o.italic);
  }
};

std::map<Key, std::unique_ptr<FontInstance>> &instances() {
  static std::map<Key, std::unique_ptr<FontInstance>> m;
  return m;
}

constexpr int kMaxPpem = 1024;
constexpr int kDefaultCell = 16;

void fill_metrics(FontInstance &inst, FT_Face face, BYTE family_bits) {
  TT_OS2 *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  TT_HoriHeader *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  TT_Postscript *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  long upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  long win_asc = os2 != nullptr ? os2->usWinAscent : face->ascender;
  long win_desc = os2 != nullptr ? os2->usWinDescent : -face->descender;
  TEXTMETRICA &tm = inst.tm;
  tm.tmAscent = scale(win_asc, inst.ppem_y, upem);
  tm.tmDescent = scale(win_desc, inst.ppem_y, upem);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - inst.ppem_y);
  long gap = 0;
  if (hhea != nullptr) gap = hhea->Line_Gap - ((win_asc + win_desc) - (hhea->Ascender - hhea->Descender));
  tm.tmExternalLeading = std::max<LONG>(0, scale(gap, inst.ppem_y, upem));
  long avg = os2 != nullptr && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
  tm.tmAveCharWidth = std::max<LONG>(1, scale(avg, inst.ppem_x, upem));
  tm.tmMaxCharWidth = std::max<LONG>(1, scale(face->bbox.xMax - face->bbox.xMin, inst.ppem_x, upem));
  tm.tmWeight = inst.synth_bold ? FW_BOLD : (os2 != nullptr && os2->usWeightClass >= 600 ? FW_BOLD : FW_NORMAL);
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmPitchAndFamily = static_cast<BYTE>((inst.fixed_pitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                          (family_bits & 0xF0));
  long ul_pos = post != nullptr ? -post->underlinePosition : upem / 10;
  long ul_th = post != nullptr ? post->underlineThickness : upem / 20;
  inst.underline_pos = std::max<int>(1, static_cast<int>(scale(ul_pos, inst.ppem_y, upem)));
  inst.underline_thickness = std::max<int>(1, static_cast<int>(scale(ul_th, inst.ppem_y, upem)));
  long so_pos = os2 != nullptr ? os2->yStrikeoutPosition : upem / 4;
  long so_th = os2 != nullptr ? os2->yStrikeoutSize : ul_th;
  inst.strikeout_pos = std::max<int>(1, static_cast<int>(scale(so_pos, inst.ppem_y, upem)));
  inst.strikeout_thickness = std::max<int>(1, static_cast<int>(scale(so_th, inst.ppem_y, upem)));
}

FontInstance *make_instance(const LOGFONTA &lf) {
  BYTE pitch_family = lf.lfPitchAndFamily;
  std::string family = substitute_face(lf.lfFaceName, pitch_family);
  const Substitute *sub = find_substitute(lf.lfFaceName);
  if (sub != nullptr) pitch_family = sub->pitch_family;
  bool want_bold = lf.lfWeight >= FW_SEMIBOLD;
  bool want_italic = lf.lfItalic != 0;
  Match m = match_font(family, want_bold, want_italic);
  if (m.file.empty() || library() == nullptr) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library(), m.file.c_str(), m.index, &face) != 0) return nullptr;
  long upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  TT_OS2 *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  long cell = os2 != nullptr ? os2->usWinAscent + os2->usWinDescent : face->height;
  if (cell <= 0) cell = upem;
  long height = lf.lfHeight == 0 ? kDefaultCell : lf.lfHeight;
  long ppem_y = height < 0 ? -static_cast<long>(height) : (height * upem + cell / 2) / cell;
  ppem_y = std::clamp<long>(ppem_y, 1, kMaxPpem);
  long ppem_x = ppem_y;
  if (lf.lfWidth != 0) {
    long avg = os2 != nullptr && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    long w = lf.lfWidth < 0 ? -static_cast<long>(lf.lfWidth) : lf.lfWidth;
    ppem_x = std::clamp<long>((w * upem + avg / 2) / avg, 1, kMaxPpem);
  }
  Key key{m.file, m.index, static_cast<int>(ppem_x), static_cast<int>(ppem_y), want_bold && !m.bold,
          want_italic && !m.italic};
  auto &cache = instances();
  auto hit = cache.find(key);
  if (hit != cache.end()) {
    FT_Done_Face(face);
    return hit->second.get();
  }
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(ppem_x), static_cast<FT_UInt>(ppem_y)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  auto inst = std::make_unique<FontInstance>();
  inst->face = face;
  inst->family = m.family;
  inst->file = m.file;
  inst->ppem_x = static_cast<int>(ppem_x);
  inst->ppem_y = static_cast<int>(ppem_y);
  inst->synth_bold = key.bold;
  inst->synth_italic = key.italic;
  inst->fixed_pitch = m.mono || FT_IS_FIXED_WIDTH(face);
  BYTE family_bits = inst->fixed_pitch ? FF_MODERN : (pitch_family & 0xF0 ? pitch_family & 0xF0 : FF_SWISS);
  if (sub != nullptr) family_bits = sub->pitch_family & 0xF0;
  fill_metrics(*inst, face, family_bits);
  FontInstance *raw = inst.get();
  cache.emplace(key, std::move(inst));
  return raw;
}

void fix_face_name(LOGFONTA &lf) { lf.lfFaceName[LF_FACESIZE - 1] = '\0'; }

}  // namespace

std::string substitute_face(const char *face, BYTE pitch_and_family) {
  if (face != nullptr && *face != '\0') {
    if (const Substitute *s = find_substitute(face)) return s->family;
    if (installed_family(face)) return face;
  }
  if ((pitch_and_family & 0x03) == FIXED_PITCH || (pitch_and_family & 0xF0) == FF_MODERN) return "DejaVu Sans Mono";
  if ((pitch_and_family & 0xF0) == FF_ROMAN) return "DejaVu Serif";
  return "DejaVu Sans";
}

FontInstance *font_instance(Font &font) {
  if (font.inst == nullptr) font.inst = make_instance(font.lf);
  return font.inst;
}

namespace {

// The installed face that has a character the instance's own face lacks
// (kana and kanji under code page 932 with the Latin faces), opened once
// per file and size and kept, like the instances.
FT_Face fallback_face(const FontInstance &inst, uint32_t code) {
  if (fc() == nullptr || library() == nullptr) return nullptr;
  FcCharSet *chars = FcCharSetCreate();
  FcCharSetAddChar(chars, code);
  FcPattern *pat = FcPatternCreate();
  FcPatternAddCharSet(pat, FC_CHARSET, chars);
  FcPattern *found = best_scalable_match(pat);
  std::string file;
  int index = 0;
  if (found != nullptr) {
    FcCharSet *has = nullptr;
    FcChar8 *path = nullptr;
    if (FcPatternGetCharSet(found, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, code) &&
        FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch) {
      file = reinterpret_cast<char *>(path);
      FcPatternGetInteger(found, FC_INDEX, 0, &index);
    }
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pat);
  FcCharSetDestroy(chars);
  if (file.empty() || file == inst.file) return nullptr;
  static std::map<Key, FT_Face> faces;
  Key key{file, index, inst.ppem_x, inst.ppem_y, false, false};
  auto hit = faces.find(key);
  if (hit != faces.end()) return hit->second;
  FT_Face face = nullptr;
  if (FT_New_Face(library(), file.c_str(), index, &face) != 0) face = nullptr;
  if (face != nullptr &&
      FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(inst.ppem_x), static_cast<FT_UInt>(inst.ppem_y)) != 0) {
    FT_Done_Face(face);
    face = nullptr;
  }
  faces.emplace(key, face);
  return face;
}

}  // namespace

const Glyph &glyph_of(FontInstance &inst, uint32_t code) {
  auto hit = inst.glyphs.find(code);
  if (hit != inst.glyphs.end()) return hit->second;
  Glyph g;
  FT_Face face = static_cast<FT_Face>(inst.face);
  FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0 && code > 0x7F) {
    if (FT_Face other = fallback_face(inst, code)) {
      face = other;
      index = FT_Get_Char_Index(face, code);
    }
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) == 0) {
    FT_GlyphSlot slot = face->glyph;
    if (inst.synth_bold) FT_GlyphSlot_Embolden(slot);
    if (inst.synth_italic) FT_GlyphSlot_Oblique(slot);
    g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
      const FT_Bitmap &bm = slot->bitmap;
      g.width = static_cast<int32_t>(bm.width);
      g.rows = static_cast<int32_t>(bm.rows);
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.bits.assign(static_cast<size_t>(g.width) * g.rows, 0);
      for (int32_t y = 0; y < g.rows; ++y) {
        const unsigned char *row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int32_t x = 0; x < g.width; ++x)
          g.bits[static_cast<size_t>(y) * g.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
      }
    }
  }
  if (inst.glyphs.size() > 4096) inst.glyphs.clear();
  return inst.glyphs.emplace(code, std::move(g)).first->second;
}

void text_metrics(Font &font, TEXTMETRICA &tm) {
  FontInstance *inst = font_instance(font);
  if (inst == nullptr) {
    tm = TEXTMETRICA{};
    tm.tmHeight = 16;
    tm.tmAscent = 13;
    tm.tmDescent = 3;
    tm.tmAveCharWidth = 7;
    tm.tmMaxCharWidth = 14;
    tm.tmWeight = FW_NORMAL;
    return;
  }
  tm = inst->tm;
  if (font.lf.lfWeight != FW_DONTCARE) tm.tmWeight = font.lf.lfWeight;
  tm.tmItalic = font.lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = font.lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = font.lf.lfStrikeOut ? 1 : 0;
  BYTE cs = font.lf.lfCharSet;
  tm.tmCharSet = cs == DEFAULT_CHARSET ? static_cast<BYTE>(GetACP() == 932 ? SHIFTJIS_CHARSET : ANSI_CHARSET) : cs;
}

void layout_text(DC &dc, const char *text, size_t count, std::vector<CodeChar> &chars, std::vector<int> &advances) {
  chars = decode_ansi(text, count);
  advances.clear();
  advances.reserve(chars.size());
  FontInstance *inst = font_instance(*dc_font(dc));
  for (const CodeChar &c : chars) {
    int a = inst != nullptr ? glyph_of(*inst, c.code).advance : 8;
    advances.push_back(a + dc.s.char_extra);
  }
}

std::vector<std::string> font_families() {
  std::vector<std::string> out;
  for (size_t i = 0; i < kListedSubstitutes; ++i) out.push_back(kSubstitutes[i].face);
  if (fc() == nullptr) return out;
  FcPattern *pat = FcPatternCreate();
  FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, nullptr);
  FcFontSet *set = FcFontList(fc(), pat, os);
  std::vector<std::string> installed;
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcChar8 *fam = nullptr;
    FcBool scalable = FcFalse;
    FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
    if (scalable && FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch) {
      std::string f = reinterpret_cast<char *>(fam);
      if (f.size() < LF_FACESIZE) installed.push_back(f);
    }
  }
  if (set != nullptr) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  std::sort(installed.begin(), installed.end());
  installed.erase(std::unique(installed.begin(), installed.end()), installed.end());
  out.insert(out.end(), installed.begin(), installed.end());
  return out;
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

HFONT CreateFontIndirectA(const LOGFONTA *lf) {
  GDI_LOCK;
  if (lf == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto f = std::make_unique<Font>();
  f->lf = *lf;
  fix_face_name(f->lf);
  return static_cast<HFONT>(add_object(std::move(f), TAG_FONT));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strike_out);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  if (face != nullptr) std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  return CreateFontIndirectA(&lf);
}

namespace {

// Describes one font of a family for the enumeration callbacks.
struct Described {
  ENUMLOGFONTA elf{};
  NEWTEXTMETRICA ntm{};
};

Described describe(const std::string &family, bool bold, bool italic) {
  Described d;
  LOGFONTA &lf = d.elf.elfLogFont;
  lf.lfHeight = kDefaultCell;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = GetACP() == 932 ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  lf.lfOutPrecision = OUT_STROKE_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = DRAFT_QUALITY;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", family.c_str());
  Font probe;
  probe.lf = lf;
  TEXTMETRICA tm{};
  text_metrics(probe, tm);
  FontInstance *inst = probe.inst;
  bool fixed = inst != nullptr && inst->fixed_pitch;
  BYTE fam = static_cast<BYTE>(tm.tmPitchAndFamily & 0xF0);
  lf.lfPitchAndFamily = static_cast<BYTE>((fixed ? FIXED_PITCH : VARIABLE_PITCH) | fam);
  std::memcpy(&d.ntm, &tm, sizeof tm);
  d.ntm.ntmFlags = (bold ? NTM_BOLD : 0) | (italic ? NTM_ITALIC : 0) | (!bold && !italic ? NTM_REGULAR : 0);
  d.ntm.ntmSizeEM = 2048;
  d.ntm.ntmCellHeight = static_cast<UINT>(tm.tmHeight);
  d.ntm.ntmAvgWidth = static_cast<UINT>(tm.tmAveCharWidth);
  const char *style = bold ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular");
  std::snprintf(reinterpret_cast<char *>(d.elf.elfFullName), sizeof d.elf.elfFullName, "%s%s%s", family.c_str(),
                bold || italic ? " " : "", bold || italic ? style : "");
  std::snprintf(reinterpret_cast<char *>(d.elf.elfStyle), sizeof d.elf.elfStyle, "%s", style);
  return d;
}

bool known_family(const char *family) {
  for (const std::string &f : font_families())
    if (strcasecmp(f.c_str(), family) == 0) return true;
  return find_substitute(family) != nullptr;
}

int enumerate(HDC hdc, LPCSTR family, FONTENUMPROCA proc, LPARAM data, bool all_styles) {
  GDI_LOCK;
  if (get_dc(hdc) == nullptr || proc == nullptr) return 0;
  int result = 1;
  if (family == nullptr) {
    for (const std::string &f : font_families()) {
      Described d = describe(f, false, false);
      result = proc(&d.elf.elfLogFont, reinterpret_cast<const TEXTMETRICA *>(&d.ntm), TRUETYPE_FONTTYPE, data);
      if (result == 0) break;
    }
    return result;
  }
  if (!known_family(family)) return result;
  for (int style = 0; style < (all_styles ? 4 : 1); ++style) {
    Described d = describe(family, style & 1, style & 2);
    result = proc(&d.elf.elfLogFont, reinterpret_cast<const TEXTMETRICA *>(&d.ntm), TRUETYPE_FONTTYPE, data);
    if (result == 0) break;
  }
  return result;
}

}  // namespace

int EnumFontFamiliesA(HDC hdc, LPCSTR family, FONTENUMPROCA proc, LPARAM data) {
  return enumerate(hdc, family, proc, data, true);
}

int EnumFontsA(HDC hdc, LPCSTR face, FONTENUMPROCA proc, LPARAM data) { return enumerate(hdc, face, proc, data, true); }
