// Recording device contexts and the metafiles they make: CreateMetaFileA
// writes Windows metafiles (16-bit records), CreateEnhMetaFileA enhanced
// metafiles (32-bit records), each with the standard header and the
// standard record for every call a recording DC receives. Objects are
// written into the metafile's own object table the first time they are
// selected, and deleted from it when the program deletes them.
//
// The files are checked on the way in: SetMetaFileBitsEx, GetMetaFileA,
// SetEnhMetaFileBits and GetEnhMetaFileA refuse data whose stated sizes
// disagree with what is there.
#include "platform/gdi/metafile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/gdi/codepage.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/font.h"
#include "platform/internal/lebytes.h"

namespace plat::gdi {

struct Recorder {
  bool enhanced = false;
  std::string path;
  std::vector<uint8_t> records;
  uint32_t record_count = 0;
  uint32_t max_record_words = 0;
  std::vector<HGDIOBJ> table;  // object table: index -> handle (WMF from 0, EMF from 1)
  // Enhanced metafiles.
  RECT frame{0, 0, 0, 0};
  bool has_frame = false;
  std::vector<uint16_t> description;
  RECT bounds{0, 0, -1, -1};
  SIZE device{0, 0};
  SIZE millimeters{0, 0};
  ~Recorder();
};

namespace {

std::set<Recorder *> &open_recorders() {
  static std::set<Recorder *> s;
  return s;
}

// --- Windows metafile records ---

void wmf_record(Recorder &r, uint16_t function, const std::vector<uint8_t> &params) {
  std::vector<uint8_t> p = params;
  if (p.size() % 2) p.push_back(0);
  uint32_t words = static_cast<uint32_t>(3 + p.size() / 2);
  put32(r.records, words);
  put16(r.records, function);
  r.records.insert(r.records.end(), p.begin(), p.end());
  r.max_record_words = std::max(r.max_record_words, words);
  ++r.record_count;
}

void wmf_words(Recorder &r, uint16_t function, std::initializer_list<int32_t> words) {
  std::vector<uint8_t> p;
  for (int32_t w : words) put16(p, static_cast<uint32_t>(w) & 0xFFFF);
  wmf_record(r, function, p);
}

// --- Enhanced metafile records ---

void emf_record(Recorder &r, uint32_t type, const std::vector<uint8_t> &params) {
  std::vector<uint8_t> p = params;
  while (p.size() % 4) p.push_back(0);
  put32(r.records, type);
  put32(r.records, static_cast<uint32_t>(8 + p.size()));
  r.records.insert(r.records.end(), p.begin(), p.end());
  ++r.record_count;
}

void emf_dwords(Recorder &r, uint32_t type, std::initializer_list<int32_t> values) {
  std::vector<uint8_t> p;
  for (int32_t v : values) put32(p, static_cast<uint32_t>(v));
  emf_record(r, type, p);
}

void add_bounds(Recorder &r, RECT b) {
  if (b.left > b.right) std::swap(b.left, b.right);
  if (b.top > b.bottom) std::swap(b.top, b.bottom);
  if (r.bounds.left > r.bounds.right) {
    r.bounds = b;
    return;
  }
  r.bounds.left = std::min(r.bounds.left, b.left);
  r.bounds.top = std::min(r.bounds.top, b.top);
  r.bounds.right = std::max(r.bounds.right, b.right);
  r.bounds.bottom = std::max(r.bounds.bottom, b.bottom);
}

void put_rect(std::vector<uint8_t> &p, const RECT &r) {
  put32(p, static_cast<uint32_t>(r.left));
  put32(p, static_cast<uint32_t>(r.top));
  put32(p, static_cast<uint32_t>(r.right));
  put32(p, static_cast<uint32_t>(r.bottom));
}

RECT inclusive(DC &dc, int l, int t, int r, int b) {
  RECT d = to_device(dc, RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
  return {d.left, d.top, d.right - 1, d.bottom - 1};
}

// --- Object table ---

int find_slot(Recorder &r, HGDIOBJ h) {
  for (size_t i = 0; i < r.table.size(); ++i)
    if (r.table[i] == h) return static_cast<int>(i);
  return -1;
}

int free_slot(Recorder &r) {
  size_t first = r.enhanced ? 1 : 0;
  if (r.table.size() < first) r.table.resize(first);
  for (size_t i = first; i < r.table.size(); ++i)
    if (r.table[i] == nullptr) return static_cast<int>(i);
  r.table.push_back(nullptr);
  return static_cast<int>(r.table.size() - 1);
}

int stock_index(HGDIOBJ h) {
  for (int i = 0; i <= DC_PEN; ++i)
    if (stock(i) == h) return i;
  return -1;
}

std::vector<uint8_t> logfont16(const LOGFONTA &lf) {
  std::vector<uint8_t> p;
  for (LONG v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight}) put16(p, static_cast<uint32_t>(v) & 0xFFFF);
  for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
                 lf.lfQuality, lf.lfPitchAndFamily})
    p.push_back(b);
  for (int i = 0; i < LF_FACESIZE; ++i) p.push_back(static_cast<uint8_t>(lf.lfFaceName[i]));
  p.back() = 0;
  return p;
}

// A brush pattern as a packed DIB: 1 bit for monochrome patterns, 24 bits
// otherwise.
std::vector<uint8_t> pattern_dib(const Image &img) {
  bool mono = img.format == Format::Mono;
  int bpp = mono ? 1 : 24;
  size_t stride = ((static_cast<size_t>(img.width) * bpp + 31) / 32) * 4;
  std::vector<uint8_t> out;
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = img.width;
  h.biHeight = img.height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biSizeImage = static_cast<DWORD>(stride * img.height);
  h.biClrUsed = mono ? 2 : 0;
  out.resize(sizeof h);
  std::memcpy(out.data(), &h, sizeof h);
  if (mono) {
    put32(out, 0x000000);
    put32(out, 0xFFFFFF);
  }
  size_t base = out.size();
  out.resize(base + stride * img.height, 0);
  for (int32_t y = 0; y < img.height; ++y) {
    uint8_t *row = out.data() + base + static_cast<size_t>(img.height - 1 - y) * stride;
    const uint32_t *in = img.row(y);
    for (int32_t x = 0; x < img.width; ++x) {
      if (mono) {
        if (in[x]) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      } else {
        row[3 * x] = static_cast<uint8_t>(in[x]);
        row[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(in[x] >> 16);
      }
    }
  }
  return out;
}

const std::vector<uint8_t> *brush_dib(const Brush &b, std::vector<uint8_t> &scratch) {
  if (b.style == BS_DIBPATTERNPT || b.style == BS_DIBPATTERN) return &b.dib;
  scratch = pattern_dib(b.pattern);
  return &scratch;
}

std::vector<uint8_t> region16(const Region &rgn) {
  // A region object: header, then one scan per band with its x pairs.
  std::vector<uint8_t> scans;
  uint32_t max_scan = 0;
  for (const Band &band : rgn.bands()) {
    uint32_t count = static_cast<uint32_t>(band.spans.size() * 2);
    max_scan = std::max(max_scan, count / 2);
    put16(scans, count);
    put16(scans, static_cast<uint32_t>(band.top) & 0xFFFF);
    put16(scans, static_cast<uint32_t>(band.bottom) & 0xFFFF);
    for (const Span &s : band.spans) {
      put16(scans, static_cast<uint32_t>(s.left) & 0xFFFF);
      put16(scans, static_cast<uint32_t>(s.right) & 0xFFFF);
    }
    put16(scans, count);
  }
  RECT b = rgn.bounds();
  std::vector<uint8_t> p;
  put16(p, 0);       // next in chain
  put16(p, 0x0006);  // object type
  put32(p, 0);       // object count
  put16(p, static_cast<uint32_t>(22 + scans.size()));
  put16(p, static_cast<uint32_t>(rgn.bands().size()));
  put16(p, max_scan);
  put16(p, static_cast<uint32_t>(b.left) & 0xFFFF);
  put16(p, static_cast<uint32_t>(b.top) & 0xFFFF);
  put16(p, static_cast<uint32_t>(b.right) & 0xFFFF);
  put16(p, static_cast<uint32_t>(b.bottom) & 0xFFFF);
  p.insert(p.end(), scans.begin(), scans.end());
  return p;
}

std::vector<uint8_t> rgndata(const Region &rgn) {
  std::vector<uint8_t> p;
  std::vector<RECT> rects = rgn.rects();
  put32(p, sizeof(RGNDATAHEADER));
  put32(p, RDH_RECTANGLES);
  put32(p, static_cast<uint32_t>(rects.size()));
  put32(p, static_cast<uint32_t>(rects.size() * sizeof(RECT)));
  put_rect(p, rgn.bounds());
  for (const RECT &r : rects) put_rect(p, r);
  return p;
}

// Writes the record that creates object h in the table; its index.
int create_object(Recorder &r, HGDIOBJ h) {
  Object *o = lookup(h);
  if (o == nullptr) return -1;
  int slot = free_slot(r);
  std::vector<uint8_t> p;
  switch (o->tag) {
    case TAG_PEN:
    case TAG_EXTPEN: {
      auto *pen = static_cast<Pen *>(o);
      UINT style = pen->style & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK);
      if (r.enhanced) {
        put32(p, static_cast<uint32_t>(slot));
        put32(p, style);
        put32(p, static_cast<uint32_t>(pen->width));
        put32(p, 0);
        put32(p, pen->color);
        emf_record(r, EMR_CREATEPEN, p);
      } else {
        put16(p, style);
        put16(p, static_cast<uint32_t>(pen->width));
        put16(p, 0);
        put32(p, pen->color);
        wmf_record(r, META_CREATEPENINDIRECT, p);
      }
      break;
    }
    case TAG_BRUSH: {
      auto *b = static_cast<Brush *>(o);
      if (b->style == BS_PATTERN || b->style == BS_DIBPATTERNPT || b->style == BS_DIBPATTERN) {
        std::vector<uint8_t> scratch;
        const std::vector<uint8_t> &dib = *brush_dib(*b, scratch);
        DibInfo d;
        dib_parse(reinterpret_cast<const BITMAPINFO *>(dib.data()), DIB_RGB_COLORS, nullptr, d);
        if (r.enhanced) {
          put32(p, static_cast<uint32_t>(slot));
          put32(p, DIB_RGB_COLORS);
          put32(p, 32);  // offBmi
          put32(p, static_cast<uint32_t>(d.header_size));
          put32(p, static_cast<uint32_t>(32 + d.header_size));
          put32(p, static_cast<uint32_t>(dib.size() - d.header_size));
          p.insert(p.end(), dib.begin(), dib.end());
          emf_record(r, EMR_CREATEDIBPATTERNBRUSHPT, p);
        } else {
          put16(p, BS_DIBPATTERN);
          put16(p, DIB_RGB_COLORS);
          p.insert(p.end(), dib.begin(), dib.end());
          wmf_record(r, META_DIBCREATEPATTERNBRUSH, p);
        }
        break;
      }
      COLORREF color = b->dc_brush ? 0 : b->color;
      if (r.enhanced) {
        put32(p, static_cast<uint32_t>(slot));
        put32(p, b->style);
        put32(p, color);
        put32(p, static_cast<uint32_t>(b->hatch));
        emf_record(r, EMR_CREATEBRUSHINDIRECT, p);
      } else {
        put16(p, b->style);
        put32(p, color);
        put16(p, static_cast<uint32_t>(b->hatch));
        wmf_record(r, META_CREATEBRUSHINDIRECT, p);
      }
      break;
    }
    case TAG_FONT: {
      const LOGFONTA &lf = static_cast<Font *>(o)->lf;
      if (r.enhanced) {
        put32(p, static_cast<uint32_t>(slot));
        for (LONG v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight}) put32(p, static_cast<uint32_t>(v));
        for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                       lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
          p.push_back(b);
        size_t n = strnlen(lf.lfFaceName, LF_FACESIZE);
        std::vector<uint16_t> wide;
        for (const CodeChar &c : decode_ansi(lf.lfFaceName, n)) append_utf16(c.code, wide);
        wide.resize(LF_FACESIZE, 0);
        wide.back() = 0;
        for (uint16_t u : wide) put16(p, u);
        emf_record(r, EMR_EXTCREATEFONTINDIRECTW, p);
      } else {
        wmf_record(r, META_CREATEFONTINDIRECT, logfont16(lf));
      }
      break;
    }
    case TAG_PAL: {
      auto *pal = static_cast<Palette *>(o);
      if (r.enhanced) put32(p, static_cast<uint32_t>(slot));
      put16(p, 0x300);
      put16(p, static_cast<uint32_t>(pal->entries.size()));
      for (const PALETTEENTRY &e : pal->entries) {
        p.push_back(e.peRed);
        p.push_back(e.peGreen);
        p.push_back(e.peBlue);
        p.push_back(e.peFlags);
      }
      if (r.enhanced)
        emf_record(r, EMR_CREATEPALETTE, p);
      else
        wmf_record(r, META_CREATEPALETTE, p);
      break;
    }
    case TAG_REGION:
      wmf_record(r, META_CREATEREGION, region16(static_cast<RegionObj *>(o)->rgn));
      break;
    default:
      return -1;
  }
  r.table[static_cast<size_t>(slot)] = h;
  return slot;
}

void delete_slot(Recorder &r, int slot) {
  if (r.enhanced)
    emf_dwords(r, EMR_DELETEOBJECT, {slot});
  else
    wmf_words(r, META_DELETEOBJECT, {slot});
  r.table[static_cast<size_t>(slot)] = nullptr;
}

// Index of an object for a select record, creating it when needed.
int object_index(Recorder &r, HGDIOBJ h) {
  int slot = find_slot(r, h);
  return slot >= 0 ? slot : create_object(r, h);
}

uint32_t colorref_of_arg(int32_t v) { return static_cast<uint32_t>(v); }

}  // namespace

Recorder::~Recorder() { open_recorders().erase(this); }

void RecorderDeleter::operator()(Recorder *r) const { delete r; }

bool is_recording(DC &dc) { return dc.recorder != nullptr; }

void meta_record(DC &dc, MetaOp op, std::initializer_list<int32_t> args) {
  if (!dc.recorder) return;
  Recorder &r = *dc.recorder;
  std::vector<int32_t> a(args);
  auto at = [&](size_t i) { return i < a.size() ? a[i] : 0; };
  if (!r.enhanced) {
    switch (op) {
      case MetaOp::SetBkColor: wmf_words(r, META_SETBKCOLOR, {at(0) & 0xFFFF, (at(0) >> 16) & 0xFFFF}); break;
      case MetaOp::SetTextColor: wmf_words(r, META_SETTEXTCOLOR, {at(0) & 0xFFFF, (at(0) >> 16) & 0xFFFF}); break;
      case MetaOp::SetBkMode: wmf_words(r, META_SETBKMODE, {at(0)}); break;
      case MetaOp::SetMapMode: wmf_words(r, META_SETMAPMODE, {at(0)}); break;
      case MetaOp::SetROP2: wmf_words(r, META_SETROP2, {at(0)}); break;
      case MetaOp::SetPolyFillMode: wmf_words(r, META_SETPOLYFILLMODE, {at(0)}); break;
      case MetaOp::SetStretchBltMode: wmf_words(r, META_SETSTRETCHBLTMODE, {at(0)}); break;
      case MetaOp::SetTextAlign: wmf_words(r, META_SETTEXTALIGN, {at(0)}); break;
      case MetaOp::SetTextCharExtra: wmf_words(r, META_SETTEXTCHAREXTRA, {at(0)}); break;
      case MetaOp::SetWindowOrg: wmf_words(r, META_SETWINDOWORG, {at(1), at(0)}); break;
      case MetaOp::SetViewportOrg: wmf_words(r, META_SETVIEWPORTORG, {at(1), at(0)}); break;
      case MetaOp::SetBrushOrg: break;  // the 16-bit format has no such record
      case MetaOp::MoveTo: wmf_words(r, META_MOVETO, {at(1), at(0)}); break;
      case MetaOp::LineTo: wmf_words(r, META_LINETO, {at(1), at(0)}); break;
      case MetaOp::Rectangle: wmf_words(r, META_RECTANGLE, {at(3), at(2), at(1), at(0)}); break;
      case MetaOp::Ellipse: wmf_words(r, META_ELLIPSE, {at(3), at(2), at(1), at(0)}); break;
      case MetaOp::RoundRect: wmf_words(r, META_ROUNDRECT, {at(5), at(4), at(3), at(2), at(1), at(0)}); break;
      case MetaOp::Arc:
      case MetaOp::Pie:
      case MetaOp::Chord: {
        uint16_t f = op == MetaOp::Arc ? META_ARC : (op == MetaOp::Pie ? META_PIE : META_CHORD);
        wmf_words(r, f, {at(7), at(6), at(5), at(4), at(3), at(2), at(1), at(0)});
        break;
      }
      case MetaOp::SetPixel: wmf_words(r, META_SETPIXEL, {at(2) & 0xFFFF, (at(2) >> 16) & 0xFFFF, at(1), at(0)}); break;
      case MetaOp::SaveDC: wmf_words(r, META_SAVEDC, {}); break;
      case MetaOp::RestoreDC: wmf_words(r, META_RESTOREDC, {at(0)}); break;
      case MetaOp::IntersectClipRect: wmf_words(r, META_INTERSECTCLIPRECT, {at(3), at(2), at(1), at(0)}); break;
      case MetaOp::ExcludeClipRect: wmf_words(r, META_EXCLUDECLIPRECT, {at(3), at(2), at(1), at(0)}); break;
      case MetaOp::OffsetClipRgn: wmf_words(r, META_OFFSETCLIPRGN, {at(1), at(0)}); break;
      case MetaOp::RealizePalette: wmf_words(r, META_REALIZEPALETTE, {}); break;
      default: break;
    }
    return;
  }
  switch (op) {
    case MetaOp::SetBkColor: emf_dwords(r, EMR_SETBKCOLOR, {at(0)}); break;
    case MetaOp::SetTextColor: emf_dwords(r, EMR_SETTEXTCOLOR, {at(0)}); break;
    case MetaOp::SetBkMode: emf_dwords(r, EMR_SETBKMODE, {at(0)}); break;
    case MetaOp::SetMapMode: emf_dwords(r, EMR_SETMAPMODE, {at(0)}); break;
    case MetaOp::SetROP2: emf_dwords(r, EMR_SETROP2, {at(0)}); break;
    case MetaOp::SetPolyFillMode: emf_dwords(r, EMR_SETPOLYFILLMODE, {at(0)}); break;
    case MetaOp::SetStretchBltMode: emf_dwords(r, EMR_SETSTRETCHBLTMODE, {at(0)}); break;
    case MetaOp::SetTextAlign: emf_dwords(r, EMR_SETTEXTALIGN, {at(0)}); break;
    case MetaOp::SetTextCharExtra: break;  // no enhanced record; the extra shows in the text's advances
    case MetaOp::SetWindowOrg: emf_dwords(r, EMR_SETWINDOWORGEX, {at(0), at(1)}); break;
    case MetaOp::SetViewportOrg: emf_dwords(r, EMR_SETVIEWPORTORGEX, {at(0), at(1)}); break;
    case MetaOp::SetBrushOrg: emf_dwords(r, EMR_SETBRUSHORGEX, {at(0), at(1)}); break;
    case MetaOp::MoveTo: emf_dwords(r, EMR_MOVETOEX, {at(0), at(1)}); break;
    case MetaOp::LineTo: {
      emf_dwords(r, EMR_LINETO, {at(0), at(1)});
      POINT p = to_device(dc, at(0), at(1)), q = to_device(dc, dc.s.pos.x, dc.s.pos.y);
      add_bounds(r, {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)});
      break;
    }
    case MetaOp::Rectangle:
    case MetaOp::Ellipse:
      emf_dwords(r, op == MetaOp::Rectangle ? EMR_RECTANGLE : EMR_ELLIPSE, {at(0), at(1), at(2), at(3)});
      add_bounds(r, inclusive(dc, at(0), at(1), at(2), at(3)));
      break;
    case MetaOp::RoundRect:
      emf_dwords(r, EMR_ROUNDRECT, {at(0), at(1), at(2), at(3), at(4), at(5)});
      add_bounds(r, inclusive(dc, at(0), at(1), at(2), at(3)));
      break;
    case MetaOp::Arc:
    case MetaOp::Pie:
    case MetaOp::Chord: {
      uint32_t t = op == MetaOp::Arc ? EMR_ARC : (op == MetaOp::Pie ? EMR_PIE : EMR_CHORD);
      emf_dwords(r, t, {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)});
      add_bounds(r, inclusive(dc, at(0), at(1), at(2), at(3)));
      break;
    }
    case MetaOp::SetPixel: {
      emf_dwords(r, EMR_SETPIXELV, {at(0), at(1), static_cast<int32_t>(colorref_of_arg(at(2)))});
      POINT p = to_device(dc, at(0), at(1));
      add_bounds(r, {p.x, p.y, p.x, p.y});
      break;
    }
    case MetaOp::SaveDC: emf_dwords(r, EMR_SAVEDC, {}); break;
    case MetaOp::RestoreDC: emf_dwords(r, EMR_RESTOREDC, {at(0)}); break;
    case MetaOp::IntersectClipRect: emf_dwords(r, EMR_INTERSECTCLIPRECT, {at(0), at(1), at(2), at(3)}); break;
    case MetaOp::ExcludeClipRect: emf_dwords(r, EMR_EXCLUDECLIPRECT, {at(0), at(1), at(2), at(3)}); break;
    case MetaOp::OffsetClipRgn: emf_dwords(r, EMR_OFFSETCLIPRGN, {at(0), at(1)}); break;
    case MetaOp::RealizePalette: emf_dwords(r, EMR_REALIZEPALETTE, {}); break;
    default: break;
  }
}

void meta_poly(DC &dc, MetaOp op, const POINT *points, const INT *counts, int figures, int total) {
  if (!dc.recorder || total < 0) return;
  Recorder &r = *dc.recorder;
  if (!r.enhanced) {
    if (op == MetaOp::PolyPolygon) {
      std::vector<uint8_t> p;
      put16(p, static_cast<uint32_t>(figures));
      for (int i = 0; i < figures; ++i) put16(p, static_cast<uint32_t>(counts[i]));
      for (int i = 0; i < total; ++i) {
        put16(p, static_cast<uint32_t>(points[i].x) & 0xFFFF);
        put16(p, static_cast<uint32_t>(points[i].y) & 0xFFFF);
      }
      wmf_record(r, META_POLYPOLYGON, p);
      return;
    }
    // The 16-bit format has no set of polylines: each becomes its own.
    const POINT *at = points;
    for (int f = 0; f < figures; ++f) {
      int n = counts != nullptr ? counts[f] : total;
      std::vector<uint8_t> p;
      put16(p, static_cast<uint32_t>(n));
      for (int i = 0; i < n; ++i) {
        put16(p, static_cast<uint32_t>(at[i].x) & 0xFFFF);
        put16(p, static_cast<uint32_t>(at[i].y) & 0xFFFF);
      }
      wmf_record(r, op == MetaOp::Polygon ? META_POLYGON : META_POLYLINE, p);
      at += n;
    }
    return;
  }
  RECT b{0, 0, -1, -1};
  bool small = true;
  for (int i = 0; i < total; ++i) {
    POINT d = to_device(dc, points[i].x, points[i].y);
    if (i == 0) b = {d.x, d.y, d.x, d.y};
    b = {std::min(b.left, d.x), std::min(b.top, d.y), std::max(b.right, d.x), std::max(b.bottom, d.y)};
    if (points[i].x < -32768 || points[i].x > 32767 || points[i].y < -32768 || points[i].y > 32767) small = false;
  }
  add_bounds(r, b);
  std::vector<uint8_t> p;
  put_rect(p, b);
  bool multi = op == MetaOp::PolyPolygon || op == MetaOp::PolyPolyline;
  if (multi) {
    put32(p, static_cast<uint32_t>(figures));
    put32(p, static_cast<uint32_t>(total));
    for (int i = 0; i < figures; ++i) put32(p, static_cast<uint32_t>(counts[i]));
  } else {
    put32(p, static_cast<uint32_t>(total));
  }
  for (int i = 0; i < total; ++i) {
    if (small) {
      put16(p, static_cast<uint32_t>(points[i].x) & 0xFFFF);
      put16(p, static_cast<uint32_t>(points[i].y) & 0xFFFF);
    } else {
      put32(p, static_cast<uint32_t>(points[i].x));
      put32(p, static_cast<uint32_t>(points[i].y));
    }
  }
  uint32_t type;
  switch (op) {
    case MetaOp::Polygon: type = small ? EMR_POLYGON16 : EMR_POLYGON; break;
    case MetaOp::PolyPolygon: type = small ? EMR_POLYPOLYGON16 : EMR_POLYPOLYGON; break;
    case MetaOp::PolyPolyline: type = small ? EMR_POLYPOLYLINE16 : EMR_POLYPOLYLINE; break;
    default: type = small ? EMR_POLYLINE16 : EMR_POLYLINE; break;
  }
  emf_record(r, type, p);
}

void meta_patblt(DC &dc, int x, int y, int width, int height, DWORD rop) {
  if (!dc.recorder) return;
  Recorder &r = *dc.recorder;
  if (!r.enhanced) {
    wmf_words(r, META_PATBLT, {static_cast<int32_t>(rop & 0xFFFF), static_cast<int32_t>(rop >> 16), height, width, y, x});
    return;
  }
  RECT b = inclusive(dc, x, y, x + width, y + height);
  add_bounds(r, b);
  std::vector<uint8_t> p;
  put_rect(p, b);
  for (int32_t v : {x, y, width, height}) put32(p, static_cast<uint32_t>(v));
  put32(p, rop);
  put32(p, 0);  // source x, y
  put32(p, 0);
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  for (float f : identity) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(p, bits);
  }
  for (int i = 0; i < 6; ++i) put32(p, 0);  // source colour, usage, bitmap offsets and sizes
  emf_record(r, EMR_BITBLT, p);
}

void meta_text(DC &dc, int x, int y, UINT options, const RECT *rect, const char *text, int count, const INT *dx) {
  if (!dc.recorder || count < 0) return;
  Recorder &r = *dc.recorder;
  std::vector<int> advances;
  if (dx == nullptr) {
    std::vector<CodeChar> chars;
    std::vector<int> per_char;
    layout_text(dc, text, static_cast<size_t>(count), chars, per_char);
    // One advance per byte: the second byte of a double-byte character gets 0.
    for (size_t i = 0; i < chars.size(); ++i) {
      advances.push_back(per_char[i]);
      if (chars[i].bytes == 2) advances.push_back(0);
    }
    advances.resize(static_cast<size_t>(count), 0);
  } else {
    advances.assign(dx, dx + count);
  }
  if (!r.enhanced) {
    std::vector<uint8_t> p;
    bool ext = options != 0 || rect != nullptr || dx != nullptr;
    if (!ext) {
      put16(p, static_cast<uint32_t>(count));
      p.insert(p.end(), text, text + count);
      if (p.size() % 2) p.push_back(0);
      put16(p, static_cast<uint32_t>(y) & 0xFFFF);
      put16(p, static_cast<uint32_t>(x) & 0xFFFF);
      wmf_record(r, META_TEXTOUT, p);
      return;
    }
    put16(p, static_cast<uint32_t>(y) & 0xFFFF);
    put16(p, static_cast<uint32_t>(x) & 0xFFFF);
    put16(p, static_cast<uint32_t>(count));
    put16(p, options);
    if (rect != nullptr && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
      for (LONG v : {rect->left, rect->top, rect->right, rect->bottom}) put16(p, static_cast<uint32_t>(v) & 0xFFFF);
    }
    p.insert(p.end(), text, text + count);
    if (p.size() % 2) p.push_back(0);
    if (dx != nullptr)
      for (int i = 0; i < count; ++i) put16(p, static_cast<uint32_t>(advances[i]) & 0xFFFF);
    wmf_record(r, META_EXTTEXTOUT, p);
    return;
  }
  TEXTMETRICA tm{};
  text_metrics(*dc_font(dc), tm);
  int width = 0;
  for (int a : advances) width += a;
  POINT o = to_device(dc, x, y);
  add_bounds(r, {o.x, o.y, o.x + std::max(width, 1) - 1, o.y + tm.tmHeight - 1});
  std::vector<uint8_t> p;
  put_rect(p, {o.x, o.y, o.x + std::max(width, 1) - 1, o.y + tm.tmHeight - 1});
  put32(p, 1);  // GM_COMPATIBLE
  const float scale = 0;
  uint32_t bits;
  std::memcpy(&bits, &scale, 4);
  put32(p, bits);
  put32(p, bits);
  // EMRTEXT
  const uint32_t head = 8 + 16 + 12 + 40;  // record head, bounds, mode and scales, EMRTEXT
  uint32_t string_off = head;
  uint32_t string_bytes = (static_cast<uint32_t>(count) + 3) & ~3u;
  put32(p, static_cast<uint32_t>(x));
  put32(p, static_cast<uint32_t>(y));
  put32(p, static_cast<uint32_t>(count));
  put32(p, string_off);
  put32(p, options);
  put_rect(p, rect != nullptr ? *rect : RECT{0, 0, -1, -1});
  put32(p, string_off + string_bytes);
  p.insert(p.end(), text, text + count);
  while ((p.size() + 8) % 4) p.push_back(0);
  for (int a : advances) put32(p, static_cast<uint32_t>(a));
  emf_record(r, EMR_EXTTEXTOUTA, p);
}

void meta_dib(DC &dc, int x, int y, int width, int height, int src_x, int src_y, int src_width, int src_height,
              const BITMAPINFO *info, const void *bits, DWORD rop) {
  if (!dc.recorder) return;
  Recorder &r = *dc.recorder;
  DibInfo d;
  if (!dib_parse(info, DIB_RGB_COLORS, nullptr, d) || bits == nullptr) return;
  const uint8_t *bmi = reinterpret_cast<const uint8_t *>(info);
  const uint8_t *data = static_cast<const uint8_t *>(bits);
  if (!r.enhanced) {
    std::vector<uint8_t> p;
    put32(p, rop);
    put16(p, DIB_RGB_COLORS);
    for (int v : {src_height, src_width, src_y, src_x, height, width, y, x}) put16(p, static_cast<uint32_t>(v) & 0xFFFF);
    p.insert(p.end(), bmi, bmi + d.header_size);
    p.insert(p.end(), data, data + d.image_size);
    wmf_record(r, META_STRETCHDIB, p);
    return;
  }
  RECT b = inclusive(dc, x, y, x + width, y + height);
  add_bounds(r, b);
  std::vector<uint8_t> p;
  put_rect(p, b);
  const uint32_t head = 80;
  for (int v : {x, y, src_x, src_y, src_width, src_height}) put32(p, static_cast<uint32_t>(v));
  put32(p, head);
  put32(p, static_cast<uint32_t>(d.header_size));
  put32(p, static_cast<uint32_t>(head + d.header_size));
  put32(p, static_cast<uint32_t>(d.image_size));
  put32(p, DIB_RGB_COLORS);
  put32(p, rop);
  put32(p, static_cast<uint32_t>(width));
  put32(p, static_cast<uint32_t>(height));
  p.insert(p.end(), bmi, bmi + d.header_size);
  p.insert(p.end(), data, data + d.image_size);
  emf_record(r, EMR_STRETCHDIBITS, p);
}

void meta_select(DC &dc, HGDIOBJ object) {
  if (!dc.recorder) return;
  Recorder &r = *dc.recorder;
  if (r.enhanced) {
    int si = stock_index(object);
    if (si >= 0) {
      emf_dwords(r, EMR_SELECTOBJECT, {static_cast<int32_t>(ENHMETA_STOCK_OBJECT | static_cast<uint32_t>(si))});
      return;
    }
  }
  int slot = object_index(r, object);
  if (slot < 0) return;
  if (r.enhanced)
    emf_dwords(r, EMR_SELECTOBJECT, {slot});
  else
    wmf_words(r, META_SELECTOBJECT, {slot});
}

void meta_select_palette(DC &dc, HPALETTE palette) {
  if (!dc.recorder) return;
  Recorder &r = *dc.recorder;
  if (r.enhanced && palette == stock(DEFAULT_PALETTE)) {
    emf_dwords(r, EMR_SELECTPALETTE, {static_cast<int32_t>(ENHMETA_STOCK_OBJECT | DEFAULT_PALETTE)});
    return;
  }
  int slot = object_index(r, palette);
  if (slot < 0) return;
  if (r.enhanced)
    emf_dwords(r, EMR_SELECTPALETTE, {slot});
  else
    wmf_words(r, META_SELECTPALETTE, {slot});
}

void meta_clip_region(DC &dc, const Region *region) {
  if (!dc.recorder) return;
  Recorder &r = *dc.recorder;
  if (r.enhanced) {
    std::vector<uint8_t> p;
    if (region == nullptr) {
      put32(p, 0);
      put32(p, RGN_COPY);
    } else {
      std::vector<uint8_t> data = rgndata(*region);
      put32(p, static_cast<uint32_t>(data.size()));
      put32(p, RGN_COPY);
      p.insert(p.end(), data.begin(), data.end());
    }
    emf_record(r, EMR_EXTSELECTCLIPRGN, p);
    return;
  }
  // The 16-bit format selects a region object; no clip is the largest one.
  Region rgn = region != nullptr ? *region : Region(-32768, -32768, 32767, 32767);
  int slot = free_slot(r);
  wmf_record(r, META_CREATEREGION, region16(rgn));
  wmf_words(r, META_SELECTCLIPREGION, {slot});
  wmf_words(r, META_DELETEOBJECT, {slot});
  r.table[static_cast<size_t>(slot)] = nullptr;
}

void meta_fill_region(DC &dc, HRGN region, HBRUSH brush) {
  if (!dc.recorder) return;
  Recorder &r = *dc.recorder;
  RegionObj *rgn = get_region(region);
  if (rgn == nullptr) return;
  HBRUSH use = brush != nullptr ? brush : dc.s.brush;
  int bslot = object_index(r, use);
  if (bslot < 0) return;
  if (r.enhanced) {
    std::vector<uint8_t> data = rgndata(rgn->rgn);
    std::vector<uint8_t> p;
    RECT b = rgn->rgn.bounds();
    add_bounds(r, {b.left, b.top, b.right - 1, b.bottom - 1});
    put_rect(p, {b.left, b.top, b.right - 1, b.bottom - 1});
    put32(p, static_cast<uint32_t>(data.size()));
    put32(p, static_cast<uint32_t>(bslot));
    p.insert(p.end(), data.begin(), data.end());
    emf_record(r, EMR_FILLRGN, p);
    return;
  }
  int slot = free_slot(r);
  wmf_record(r, META_CREATEREGION, region16(rgn->rgn));
  wmf_words(r, META_FILLREGION, {slot, bslot});
  wmf_words(r, META_DELETEOBJECT, {slot});
  r.table[static_cast<size_t>(slot)] = nullptr;
}

void meta_object_deleted(HGDIOBJ object) {
  for (Recorder *r : open_recorders()) {
    int slot = find_slot(*r, object);
    if (slot >= 0) delete_slot(*r, slot);
  }
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

namespace {

HDC new_recording(bool enhanced, LPCSTR file) {
  HDC h = new_dc(enhanced ? DcKind::EnhMeta : DcKind::Meta, nullptr, false, false);
  DC *dc = get_dc(h);
  if (dc == nullptr) return nullptr;
  std::unique_ptr<Recorder, RecorderDeleter> rec(new Recorder);
  rec->enhanced = enhanced;
  if (file != nullptr) rec->path = file;
  open_recorders().insert(rec.get());
  dc->recorder = std::move(rec);
  return h;
}

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool read_file(LPCSTR path, std::vector<uint8_t> &out) {
  if (path == nullptr) return false;
  std::FILE *f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    out.insert(out.end(), buf, buf + n);
    if (out.size() > (size_t{1} << 30)) break;
  }
  std::fclose(f);
  return true;
}

HANDLE add_metafile(std::vector<uint8_t> bytes, uint8_t tag) {
  auto m = std::make_unique<MetaFile>();
  m->bytes = std::move(bytes);
  return add_object(std::move(m), tag);
}

// True when bytes hold one whole Windows metafile: a header whose sizes
// agree with the data, and records that stay inside it up to the end record.
bool valid_wmf(const std::vector<uint8_t> &b) {
  if (b.size() < 18) return false;
  uint16_t type = get16(b.data()), header = get16(b.data() + 2);
  uint32_t words = get32(b.data() + 6);
  if ((type != 1 && type != 2) || header != 9 || static_cast<uint64_t>(words) * 2 != b.size()) return false;
  size_t at = 18;
  while (at + 6 <= b.size()) {
    uint32_t size = get32(b.data() + at);
    uint16_t fn = get16(b.data() + at + 4);
    if (size < 3 || at + static_cast<uint64_t>(size) * 2 > b.size()) return false;
    at += static_cast<size_t>(size) * 2;
    if (fn == 0) return at == b.size();
  }
  return false;
}

bool valid_emf(const std::vector<uint8_t> &b) {
  if (b.size() < 88) return false;
  uint32_t type = get32(b.data()), size = get32(b.data() + 4), sig = get32(b.data() + 40), total = get32(b.data() + 48);
  if (type != EMR_HEADER || sig != ENHMETA_SIGNATURE || size < 88 || size > b.size() || total != b.size()) return false;
  size_t at = 0;
  while (at + 8 <= b.size()) {
    uint32_t t = get32(b.data() + at), n = get32(b.data() + at + 4);
    if (n < 8 || n % 4 || at + n > b.size()) return false;
    at += n;
    if (t == EMR_EOF) return at == b.size();
  }
  return false;
}

// The two kinds of metafile share their handling once made; they differ in
// the handle tag, the recording DC kind and the check of their bytes.
struct MetaKind {
  uint8_t tag;
  DcKind dc;
  bool (*valid)(const std::vector<uint8_t> &);
};
constexpr MetaKind kWmf{TAG_METAFILE, DcKind::Meta, valid_wmf};
constexpr MetaKind kEmf{TAG_ENHMETAFILE, DcKind::EnhMeta, valid_emf};

// The recorder of a recording DC of kind about to be closed; null (invalid
// handle) for any other DC.
Recorder *closing_recorder(HDC hdc, const MetaKind &kind) {
  DC *dc = get_dc(hdc);
  if (dc == nullptr || dc->kind != kind.dc || !dc->recorder) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc->recorder.get();
}

// Ends a recording: writes the bytes to the recorder's file when it has one,
// deletes the DC and makes the metafile; null when the file is not written.
HANDLE finish_recording(HDC hdc, Recorder &r, std::vector<uint8_t> bytes, const MetaKind &kind) {
  const bool ok = r.path.empty() || write_file(r.path, bytes);
  remove_object(hdc);
  if (!ok) return nullptr;
  return add_metafile(std::move(bytes), kind.tag);
}

BOOL delete_metafile(HANDLE metafile, const MetaKind &kind) {
  if (get_as<MetaFile>(metafile, kind.tag) == nullptr) return FALSE;
  remove_object(metafile);
  return TRUE;
}

// The bytes of a metafile: their size without a buffer, else copied into a
// buffer of size bytes that must hold them all.
UINT metafile_bits(HANDLE metafile, UINT size, void *buffer, const MetaKind &kind) {
  MetaFile *m = get_as<MetaFile>(metafile, kind.tag);
  if (m == nullptr) return 0;
  if (buffer == nullptr) return static_cast<UINT>(m->bytes.size());
  if (size < m->bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, m->bytes.data(), m->bytes.size());
  return static_cast<UINT>(m->bytes.size());
}

HANDLE metafile_from_bytes(std::vector<uint8_t> bytes, const MetaKind &kind) {
  if (!kind.valid(bytes)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return add_metafile(std::move(bytes), kind.tag);
}

HANDLE metafile_from_data(UINT size, const BYTE *data, const MetaKind &kind) {
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return metafile_from_bytes(std::vector<uint8_t>(data, data + size), kind);
}

HANDLE metafile_from_file(LPCSTR file, const MetaKind &kind) {
  std::vector<uint8_t> bytes;
  if (!read_file(file, bytes)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return metafile_from_bytes(std::move(bytes), kind);
}

}  // namespace

HDC CreateMetaFileA(LPCSTR file) {
  GDI_LOCK;
  return new_recording(false, file);
}

HMETAFILE CloseMetaFile(HDC hdc) {
  GDI_LOCK;
  Recorder *recorder = closing_recorder(hdc, kWmf);
  if (recorder == nullptr) return nullptr;
  Recorder &r = *recorder;
  wmf_words(r, 0, {});  // end of file
  std::vector<uint8_t> out;
  put16(out, r.path.empty() ? 1 : 2);
  put16(out, 9);
  put16(out, 0x0300);
  put32(out, static_cast<uint32_t>((18 + r.records.size()) / 2));
  put16(out, static_cast<uint32_t>(r.table.size()));
  put32(out, r.max_record_words);
  put16(out, 0);
  out.insert(out.end(), r.records.begin(), r.records.end());
  return static_cast<HMETAFILE>(finish_recording(hdc, r, std::move(out), kWmf));
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
  GDI_LOCK;
  return delete_metafile(metafile, kWmf);
}

UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID buffer) {
  GDI_LOCK;
  return metafile_bits(metafile, size, buffer, kWmf);
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE *data) {
  GDI_LOCK;
  return static_cast<HMETAFILE>(metafile_from_data(size, data, kWmf));
}

HMETAFILE GetMetaFileA(LPCSTR file) {
  GDI_LOCK;
  return static_cast<HMETAFILE>(metafile_from_file(file, kWmf));
}

HDC CreateEnhMetaFileA(HDC reference, LPCSTR file, const RECT *frame, LPCSTR description) {
  GDI_LOCK;
  if (reference != nullptr && get_dc(reference) == nullptr) return nullptr;
  HDC h = new_recording(true, file);
  DC *dc = get_dc(h);
  if (dc == nullptr) return nullptr;
  Recorder &r = *dc->recorder;
  HDC screen = new_dc(DcKind::Screen, nullptr, false, true);
  HDC ref = reference != nullptr ? reference : screen;
  r.device = {GetDeviceCaps(ref, HORZRES), GetDeviceCaps(ref, VERTRES)};
  r.millimeters = {GetDeviceCaps(ref, HORZSIZE), GetDeviceCaps(ref, VERTSIZE)};
  remove_object(screen);
  if (frame != nullptr) {
    r.frame = *frame;
    r.has_frame = true;
  }
  if (description != nullptr) {
    // The description is read up to its first terminator only: by the
    // system's convention a second string (the picture's name) follows it,
    // ended by a second terminator, but callers also pass a plain string,
    // and nothing says how far the memory behind it may be read. The stored
    // text ends with both terminators.
    size_t first = std::strlen(description);
    for (const CodeChar &c : decode_ansi(description, first)) append_utf16(c.code, r.description);
    r.description.push_back(0);
    r.description.push_back(0);
  }
  return h;
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc) {
  GDI_LOCK;
  Recorder *recorder = closing_recorder(hdc, kEmf);
  if (recorder == nullptr) return nullptr;
  Recorder &r = *recorder;
  emf_dwords(r, EMR_EOF, {0, 16, 20});
  const uint32_t header_size = 108;
  uint32_t desc_bytes = static_cast<uint32_t>(r.description.size() * 2);
  uint32_t header_record = header_size + ((desc_bytes + 3) & ~3u);
  std::vector<uint8_t> out;
  put32(out, EMR_HEADER);
  put32(out, header_record);
  RECT bounds = r.bounds;
  put_rect(out, bounds);
  RECT frame = r.frame;
  if (!r.has_frame) {
    // The picture's extent in 0.01 mm, from its bounds on the reference device.
    auto scale = [](LONG v, LONG mm, LONG px) { return px > 0 ? static_cast<LONG>(int64_t{v} * mm * 100 / px) : 0; };
    if (bounds.left <= bounds.right)
      frame = {scale(bounds.left, r.millimeters.cx, r.device.cx), scale(bounds.top, r.millimeters.cy, r.device.cy),
               scale(bounds.right, r.millimeters.cx, r.device.cx), scale(bounds.bottom, r.millimeters.cy, r.device.cy)};
    else
      frame = {0, 0, -1, -1};
  }
  put_rect(out, frame);
  put32(out, ENHMETA_SIGNATURE);
  put32(out, 0x10000);
  size_t bytes_at = out.size();
  put32(out, 0);  // nBytes, below
  put32(out, r.record_count + 1);
  put16(out, static_cast<uint32_t>(std::max<size_t>(r.table.size(), 1)));
  put16(out, 0);
  put32(out, static_cast<uint32_t>(r.description.size()));
  put32(out, r.description.empty() ? 0 : header_size);
  put32(out, 0);  // palette entries
  put32(out, static_cast<uint32_t>(r.device.cx));
  put32(out, static_cast<uint32_t>(r.device.cy));
  put32(out, static_cast<uint32_t>(r.millimeters.cx));
  put32(out, static_cast<uint32_t>(r.millimeters.cy));
  put32(out, 0);  // pixel format
  put32(out, 0);
  put32(out, 0);  // OpenGL
  put32(out, static_cast<uint32_t>(r.millimeters.cx * 1000));
  put32(out, static_cast<uint32_t>(r.millimeters.cy * 1000));
  for (uint16_t u : r.description) put16(out, u);
  while (out.size() % 4) out.push_back(0);
  out.insert(out.end(), r.records.begin(), r.records.end());
  set32(out, bytes_at, static_cast<uint32_t>(out.size()));
  return static_cast<HENHMETAFILE>(finish_recording(hdc, r, std::move(out), kEmf));
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  GDI_LOCK;
  return delete_metafile(metafile, kEmf);
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE buffer) {
  GDI_LOCK;
  return metafile_bits(metafile, size, buffer, kEmf);
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, LPENHMETAHEADER header) {
  GDI_LOCK;
  MetaFile *m = get_as<MetaFile>(metafile, TAG_ENHMETAFILE);
  if (m == nullptr) return 0;
  uint32_t n = std::min<uint32_t>(get32(m->bytes.data() + 4), sizeof(ENHMETAHEADER));
  if (header == nullptr) return n;
  n = std::min<uint32_t>(n, size);
  std::memcpy(header, m->bytes.data(), n);
  return n;
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE *data) {
  GDI_LOCK;
  return static_cast<HENHMETAFILE>(metafile_from_data(size, data, kEmf));
}

HENHMETAFILE GetEnhMetaFileA(LPCSTR file) {
  GDI_LOCK;
  return static_cast<HENHMETAFILE>(metafile_from_file(file, kEmf));
}
