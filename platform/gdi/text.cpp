// Text output and measurement: TextOutA, ExtTextOutA, the text extent
// calls, GetTextMetricsA, GetTextFaceA and the character width calls.
//
// A string is laid out by the advances of its glyphs (plus the DC's
// character extra), placed by the DC's text alignment, and painted in the
// text colour; an opaque background fills the text's cell in the
// background colour first. Text ignores the DC's drawing mode, as the
// system's does. Escapement is not supported: text is always horizontal.
#include <algorithm>
#include <cstring>

#include "platform/gdi/draw.h"
#include "platform/gdi/font.h"
#include "platform/gdi/metafile.h"

using namespace plat;
using namespace plat::gdi;

namespace {

struct Layout {
  std::vector<CodeChar> chars;
  std::vector<int> advances;
  int width = 0;
};

// Lays the text out; dx (one entry per byte) replaces the font's advances.
Layout lay_out(DC &dc, const char *text, size_t count, const INT *dx) {
  Layout l;
  layout_text(dc, text, count, l.chars, l.advances);
  if (dx != nullptr) {
    size_t byte = 0;
    for (size_t i = 0; i < l.chars.size(); ++i) {
      int a = 0;
      for (int k = 0; k < l.chars[i].bytes && byte < count; ++k) a += dx[byte++];
      l.advances[i] = a;
    }
  }
  for (int a : l.advances) l.width += a;
  return l;
}

void glyph_runs(const Glyph &g, int32_t pen_x, int32_t baseline, const RECT &limit, std::vector<Run> &out) {
  for (int32_t r = 0; r < g.rows; ++r) {
    int32_t y = baseline - g.top + r;
    if (y < limit.top || y >= limit.bottom) continue;
    const uint8_t *bits = g.bits.data() + static_cast<size_t>(r) * g.width;
    int32_t c = 0;
    while (c < g.width) {
      while (c < g.width && !bits[c]) ++c;
      int32_t start = c;
      while (c < g.width && bits[c]) ++c;
      if (c > start) {
        int32_t x0 = std::max(pen_x + g.left + start, limit.left);
        int32_t x1 = std::min(pen_x + g.left + c, limit.right);
        if (x0 < x1) out.push_back({y, x0, x1});
      }
    }
  }
}

void clip_to(std::vector<Run> &runs, const RECT &r) {
  std::vector<Run> out;
  for (Run run : runs) {
    if (run.y < r.top || run.y >= r.bottom) continue;
    run.x0 = std::max(run.x0, r.left);
    run.x1 = std::min(run.x1, r.right);
    if (run.x0 < run.x1) out.push_back(run);
  }
  runs.swap(out);
}

void rect_runs(const RECT &r, const RECT &limit, std::vector<Run> &out) {
  int32_t l = std::max(r.left, limit.left), rr = std::min(r.right, limit.right);
  if (l >= rr) return;
  for (int32_t y = std::max(r.top, limit.top); y < std::min(r.bottom, limit.bottom); ++y) out.push_back({y, l, rr});
}

BOOL text_out(HDC hdc, int x, int y, UINT options, const RECT *rect, LPCSTR text, int count, const INT *dx) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (count < 0 || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dc->recorder) {
    meta_text(*dc, x, y, options, rect, text, count, dx);
    return TRUE;
  }
  Font *font = dc_font(*dc);
  FontInstance *inst = font_instance(*font);
  TEXTMETRICA tm{};
  text_metrics(*font, tm);
  Layout l = lay_out(*dc, text != nullptr ? text : "", static_cast<size_t>(count), dx);
  UINT align = dc->s.text_align;
  if (align & TA_UPDATECP) {
    x = dc->s.pos.x;
    y = dc->s.pos.y;
  }
  int x0 = x;
  switch (align & TA_CENTER) {
    case TA_RIGHT: x0 = x - l.width; break;
    case TA_CENTER: x0 = x - l.width / 2; break;
    default: break;
  }
  int baseline = y + tm.tmAscent;
  if ((align & TA_BASELINE) == TA_BASELINE)
    baseline = y;
  else if (align & TA_BOTTOM)
    baseline = y - tm.tmDescent;
  if (align & TA_UPDATECP) {
    if ((align & TA_CENTER) == TA_LEFT) dc->s.pos.x = x + l.width;
    else if ((align & TA_CENTER) == TA_RIGHT) dc->s.pos.x = x - l.width;
  }
  POINT o = to_device(*dc, x0, baseline);
  std::optional<RECT> rect_dev;
  if (rect != nullptr) {
    RECT r = to_device(*dc, *rect);
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    rect_dev = r;
  }
  Drawing d(*dc);
  RECT limit = limit_of(d);
  if (empty_rect(limit)) return TRUE;
  if (rect_dev && (options & ETO_CLIPPED)) {
    limit = {std::max(limit.left, rect_dev->left), std::max(limit.top, rect_dev->top),
             std::min(limit.right, rect_dev->right), std::min(limit.bottom, rect_dev->bottom)};
    if (empty_rect(limit)) return TRUE;
  }
  std::vector<Run> background;
  if (rect_dev && (options & ETO_OPAQUE)) {
    RECT full = limit_of(d);
    rect_runs(*rect_dev, full, background);
  }
  if (dc->s.bk_mode == OPAQUE && count > 0)
    rect_runs({o.x, o.y - tm.tmAscent, o.x + l.width, o.y + tm.tmDescent}, limit, background);
  normalize_runs(background);
  std::vector<Run> ink;
  if (inst != nullptr) {
    int32_t pen = o.x;
    for (size_t i = 0; i < l.chars.size(); ++i) {
      glyph_runs(glyph_of(*inst, l.chars[i].code), pen, o.y, limit, ink);
      pen += l.advances[i];
    }
    if (font->lf.lfUnderline)
      rect_runs({o.x, o.y + inst->underline_pos - inst->underline_thickness / 2, o.x + l.width,
                 o.y + inst->underline_pos - inst->underline_thickness / 2 + inst->underline_thickness},
                limit, ink);
    if (font->lf.lfStrikeOut)
      rect_runs({o.x, o.y - inst->strikeout_pos, o.x + l.width, o.y - inst->strikeout_pos + inst->strikeout_thickness},
                limit, ink);
  }
  // Ink is copied in one colour, so glyphs that overlap need no merging.
  if (rect_dev && (options & ETO_CLIPPED)) clip_to(ink, *rect_dev);
  for (Canvas &c : d.canvases()) {
    if (!background.empty()) paint_runs(c, solid_paint(*dc, c, dc->s.bk_color, R2_COPYPEN), background);
    if (!ink.empty()) paint_runs(c, solid_paint(*dc, c, dc->s.text_color, R2_COPYPEN), ink);
  }
  return TRUE;
}

}  // namespace

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) { return text_out(hdc, x, y, 0, nullptr, text, count, nullptr); }

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT *rect, LPCSTR text, UINT count, const INT *dx) {
  if (count > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return text_out(hdc, x, y, options, rect, text, static_cast<int>(count), dx);
}

// The extent alone is the extended call without a limit or positions.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentExPointA(hdc, text, count, -1, nullptr, nullptr, size);
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentPoint32A(hdc, text, count, size);
}

BOOL GetTextExtentExPointA(HDC hdc, LPCSTR text, int count, int max_extent, LPINT fit, LPINT dx, LPSIZE size) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (size == nullptr || count < 0 || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TEXTMETRICA tm{};
  text_metrics(*dc_font(*dc), tm);
  Layout l = lay_out(*dc, text != nullptr ? text : "", static_cast<size_t>(count), nullptr);
  int total = 0, fitted = 0;
  size_t byte = 0;
  bool fitting = true;
  for (size_t i = 0; i < l.chars.size(); ++i) {
    total += l.advances[i];
    if (fitting && max_extent >= 0 && total > max_extent) fitting = false;
    for (int k = 0; k < l.chars[i].bytes; ++k, ++byte) {
      if (dx != nullptr) dx[byte] = total;
      if (fitting) ++fitted;
    }
  }
  if (fit != nullptr) *fit = fitted;
  size->cx = l.width;
  size->cy = tm.tmHeight;
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (metrics == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  text_metrics(*dc_font(*dc), *metrics);
  return TRUE;
}

int GetTextFaceA(HDC hdc, int count, LPSTR face) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return 0;
  Font *font = dc_font(*dc);
  std::string name = font->lf.lfFaceName;
  if (name.empty()) name = substitute_face("", font->lf.lfPitchAndFamily);
  if (face == nullptr) return static_cast<int>(name.size() + 1);
  if (count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
  std::memcpy(face, name.data(), n);
  face[n] = '\0';
  return static_cast<int>(n + 1);
}

namespace {

// The glyph of a character code as the A calls take it: a byte, or a
// double-byte character as (lead << 8) | trail.
const Glyph *glyph_of_code(DC &dc, UINT code) {
  FontInstance *inst = font_instance(*dc_font(dc));
  if (inst == nullptr) return nullptr;
  char bytes[2];
  size_t n = 1;
  if (code > 0xFF) {
    bytes[0] = static_cast<char>(code >> 8);
    bytes[1] = static_cast<char>(code & 0xFF);
    n = 2;
  } else {
    bytes[0] = static_cast<char>(code);
  }
  std::vector<CodeChar> chars = decode_ansi(bytes, n);
  return &glyph_of(*inst, chars.empty() ? 0 : chars[0].code);
}

bool valid_range(UINT first, UINT last) { return last >= first && last - first < 0x10000; }

}  // namespace

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, LPINT widths) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (widths == nullptr || !valid_range(first, last)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (UINT c = first; c <= last; ++c) {
    const Glyph *g = glyph_of_code(*dc, c);
    widths[c - first] = g != nullptr ? g->advance : 0;
  }
  return TRUE;
}

BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, LPINT widths) { return GetCharWidth32A(hdc, first, last, widths); }

BOOL GetCharABCWidthsA(HDC hdc, UINT first, UINT last, LPABC widths) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (widths == nullptr || !valid_range(first, last)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (UINT c = first; c <= last; ++c) {
    const Glyph *g = glyph_of_code(*dc, c);
    ABC &abc = widths[c - first];
    abc = {0, 0, 0};
    if (g == nullptr) continue;
    abc.abcA = g->left;
    abc.abcB = static_cast<UINT>(g->width);
    abc.abcC = g->advance - g->left - g->width;
  }
  return TRUE;
}
