// The object table behind every graphics handle, the stock objects, and the
// calls that work on any object: SelectObject, DeleteObject, GetObjectA,
// GetObjectType, GetStockObject, GetCurrentObject, UnrealizeObject.
//
// A handle is (generation << 22) | (slot << 6) | type tag: a small positive
// integer whose low six bits say the object type, so GetObjectType answers
// from the handle and a handle of the wrong type is refused without a
// lookup. A freed slot gets a new generation and goes to the back of the
// free queue, so a stale handle stays refused for as long as possible.
// Objects held by a device context (selected, or in a saved state) cannot
// be deleted: DeleteObject fails, as the toolkit's pen and brush caches
// expect.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/gdi/gdi.h"
#include "platform/gdi/font.h"
#include "platform/gdi/metafile.h"

namespace plat::gdi {

std::recursive_mutex &gdi_lock() {
  static std::recursive_mutex m;
  return m;
}

namespace {

constexpr uint32_t kMaxSlots = 0xFFFF;
constexpr uint16_t kMaxGeneration = 0x1FF;  // nine bits: handles stay below 2^31

struct Slot {
  std::unique_ptr<Object> object;
  uint16_t generation = 1;  // 1 .. kMaxGeneration
};

// Set once the table is being destroyed at exit: objects still alive then
// (class and window DCs) are destroyed in slot order, and their destructors
// must not look up objects whose slots are already gone.
bool g_table_gone = false;

struct Table {
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is never used
  std::deque<uint32_t> free;
  ~Table() { g_table_gone = true; }
};

Table &table() {
  static Table t;
  return t;
}

HGDIOBJ stock_objects[DC_PEN + 1];
HBITMAP stock_bitmap;
bool stock_made = false;

HGDIOBJ make_stock(std::unique_ptr<Object> o, uint8_t tag) {
  o->stock = true;
  return add_object(std::move(o), tag);
}

HGDIOBJ stock_pen(UINT style, COLORREF color) {
  auto p = std::make_unique<Pen>();
  p->style = style;
  p->width = 0;
  p->color = color;
  return make_stock(std::move(p), TAG_PEN);
}

HGDIOBJ stock_brush(UINT style, COLORREF color) {
  auto b = std::make_unique<Brush>();
  b->style = style;
  b->color = color;
  return make_stock(std::move(b), TAG_BRUSH);
}

HGDIOBJ stock_font(const char *face, LONG height, LONG weight, BYTE pitch_family) {
  auto f = std::make_unique<Font>();
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  f->lf.lfCharSet = GetACP() == 932 ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  f->lf.lfPitchAndFamily = pitch_family;
  std::snprintf(f->lf.lfFaceName, sizeof f->lf.lfFaceName, "%s", face);
  return make_stock(std::move(f), TAG_FONT);
}

void make_stock_objects() {
  if (stock_made) return;
  stock_made = true;
  stock_objects[WHITE_BRUSH] = stock_brush(BS_SOLID, RGB(255, 255, 255));
  stock_objects[LTGRAY_BRUSH] = stock_brush(BS_SOLID, RGB(192, 192, 192));
  stock_objects[GRAY_BRUSH] = stock_brush(BS_SOLID, RGB(128, 128, 128));
  stock_objects[DKGRAY_BRUSH] = stock_brush(BS_SOLID, RGB(64, 64, 64));
  stock_objects[BLACK_BRUSH] = stock_brush(BS_SOLID, RGB(0, 0, 0));
  stock_objects[NULL_BRUSH] = stock_brush(BS_NULL, 0);
  stock_objects[WHITE_PEN] = stock_pen(PS_SOLID, RGB(255, 255, 255));
  stock_objects[BLACK_PEN] = stock_pen(PS_SOLID, RGB(0, 0, 0));
  stock_objects[NULL_PEN] = stock_pen(PS_NULL, 0);
  stock_objects[OEM_FIXED_FONT] = stock_font("Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  stock_objects[ANSI_FIXED_FONT] = stock_font("Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  stock_objects[ANSI_VAR_FONT] = stock_font("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  stock_objects[SYSTEM_FONT] = stock_font("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
  stock_objects[DEVICE_DEFAULT_FONT] = stock_font("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
  stock_objects[SYSTEM_FIXED_FONT] = stock_font("Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  stock_objects[DEFAULT_GUI_FONT] = stock_font("MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  {
    auto p = std::make_unique<Palette>();
    for (uint32_t c : kStaticColors)
      p->entries.push_back({static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0});
    for (int i = 0; i < 20; ++i) p->sysmap.push_back(static_cast<uint8_t>(i < 10 ? i : 236 + i));
    p->realized = true;
    stock_objects[DEFAULT_PALETTE] = make_stock(std::move(p), TAG_PAL);
  }
  {
    auto b = std::make_unique<Brush>();
    b->dc_brush = true;
    stock_objects[DC_BRUSH] = make_stock(std::move(b), TAG_BRUSH);
    auto p = std::make_unique<Pen>();
    p->color = 0;
    stock_objects[DC_PEN] = make_stock(std::move(p), TAG_PEN);
  }
  {
    auto bm = std::make_unique<Bitmap>();
    bm->img.width = 1;
    bm->img.height = 1;
    bm->img.format = Format::Mono;
    bm->img.px.assign(1, 0);
    bm->bpp = 1;
    stock_bitmap = static_cast<HBITMAP>(make_stock(std::move(bm), TAG_BITMAP));
  }
}

}  // namespace

HGDIOBJ add_object(std::unique_ptr<Object> object, uint8_t tag) {
  Table &t = table();
  uint32_t slot;
  if (!t.free.empty()) {
    slot = t.free.front();
    t.free.pop_front();
  } else {
    if (t.slots.size() > kMaxSlots) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    slot = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  Slot &s = t.slots[slot];
  uintptr_t value = (static_cast<uintptr_t>(s.generation) << 22) | (static_cast<uintptr_t>(slot) << 6) | tag;
  object->tag = tag;
  object->handle = reinterpret_cast<HGDIOBJ>(value);
  s.object = std::move(object);
  return s.object->handle;
}

Object *lookup(HGDIOBJ handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value == 0 || value > 0x7FFFFFFF || g_table_gone) return nullptr;
  Table &t = table();
  uint32_t slot = static_cast<uint32_t>((value >> 6) & 0xFFFF);
  if (slot == 0 || slot >= t.slots.size()) return nullptr;
  Slot &s = t.slots[slot];
  if (!s.object || s.generation != (value >> 22) || s.object->tag != (value & 0x3F)) return nullptr;
  return s.object.get();
}

void remove_object(HGDIOBJ handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  Table &t = table();
  uint32_t slot = static_cast<uint32_t>((value >> 6) & 0xFFFF);
  if (lookup(handle) == nullptr) return;
  Slot &s = t.slots[slot];
  std::unique_ptr<Object> dying = std::move(s.object);
  s.generation = static_cast<uint16_t>(s.generation == kMaxGeneration ? 1 : s.generation + 1);
  t.free.push_back(slot);
  dying.reset();  // after the slot is free: a destructor may add or remove objects
}

DC *get_dc(HDC hdc) {
  Object *o = lookup(hdc);
  if (o == nullptr || (o->tag != TAG_DC && o->tag != TAG_MEMDC && o->tag != TAG_METADC && o->tag != TAG_ENHMETADC)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return static_cast<DC *>(o);
}

HGDIOBJ stock(int index) {
  make_stock_objects();
  if (index < 0 || index > DC_PEN) return nullptr;
  return stock_objects[index];
}

HBITMAP default_bitmap() {
  make_stock_objects();
  return stock_bitmap;
}

void hold(HGDIOBJ h, HDC owner) {
  Object *o = lookup(h);
  if (o == nullptr || o->stock) return;
  ++o->holds;
  if (o->tag == TAG_BITMAP) static_cast<Bitmap *>(o)->selected = owner;
}

void release(HGDIOBJ h) {
  Object *o = lookup(h);
  if (o == nullptr || o->stock) return;
  if (o->holds > 0) --o->holds;
  if (o->tag == TAG_BITMAP && o->holds == 0) static_cast<Bitmap *>(o)->selected = nullptr;
}

Pen *dc_pen(DC &dc) {
  Object *o = lookup(dc.s.pen);
  return o != nullptr ? static_cast<Pen *>(o) : static_cast<Pen *>(lookup(stock(BLACK_PEN)));
}
Brush *dc_brush(DC &dc) {
  Object *o = lookup(dc.s.brush);
  return o != nullptr ? static_cast<Brush *>(o) : static_cast<Brush *>(lookup(stock(WHITE_BRUSH)));
}
Font *dc_font(DC &dc) {
  Object *o = lookup(dc.s.font);
  return o != nullptr ? static_cast<Font *>(o) : static_cast<Font *>(lookup(stock(SYSTEM_FONT)));
}
Bitmap *dc_bitmap(DC &dc) {
  Object *o = lookup(dc.s.bitmap);
  return o != nullptr ? static_cast<Bitmap *>(o) : nullptr;
}
Palette *dc_palette(DC &dc) {
  Object *o = lookup(dc.s.palette);
  return o != nullptr ? static_cast<Palette *>(o) : static_cast<Palette *>(lookup(stock(DEFAULT_PALETTE)));
}

DibSection::~DibSection() { std::free(bits); }

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

HGDIOBJ GetStockObject(int index) {
  GDI_LOCK;
  return stock(index);
}

namespace {

// Swaps the object of one DC state slot, moving the hold.
HGDIOBJ swap_held(DC &dc, HGDIOBJ &slot, HGDIOBJ next) {
  HGDIOBJ old = slot;
  hold(next, static_cast<HDC>(dc.handle));
  release(old);
  slot = next;
  return old;
}

}  // namespace

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  Object *o = lookup(object);
  if (dc == nullptr || o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ old = nullptr;
  switch (o->tag) {
    case TAG_PEN:
    case TAG_EXTPEN: {
      HGDIOBJ s = dc->s.pen;
      old = swap_held(*dc, s, object);
      dc->s.pen = static_cast<HPEN>(s);
      break;
    }
    case TAG_BRUSH: {
      HGDIOBJ s = dc->s.brush;
      old = swap_held(*dc, s, object);
      dc->s.brush = static_cast<HBRUSH>(s);
      break;
    }
    case TAG_FONT: {
      HGDIOBJ s = dc->s.font;
      old = swap_held(*dc, s, object);
      dc->s.font = static_cast<HFONT>(s);
      break;
    }
    case TAG_BITMAP: {
      if (dc->kind != DcKind::Memory) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      auto *bm = static_cast<Bitmap *>(o);
      if (bm->selected != nullptr && bm->selected != hdc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      HGDIOBJ s = dc->s.bitmap;
      old = swap_held(*dc, s, object);
      dc->s.bitmap = static_cast<HBITMAP>(s);
      break;
    }
    case TAG_REGION:
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  if (dc->recorder) meta_select(*dc, object);
  return old;
}

BOOL DeleteObject(HGDIOBJ object) {
  GDI_LOCK;
  Object *o = lookup(object);
  if (o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  switch (o->tag) {
    case TAG_PEN:
    case TAG_EXTPEN:
    case TAG_BRUSH:
    case TAG_FONT:
    case TAG_BITMAP:
    case TAG_PAL:
    case TAG_REGION:
      break;
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
  }
  if (o->stock) return TRUE;
  if (o->holds > 0) return FALSE;
  meta_object_deleted(object);
  remove_object(object);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  GDI_LOCK;
  Object *o = lookup(object);
  if (o == nullptr || o->tag == TAG_ICON) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return o->tag;
}

namespace {

int copy_out(LPVOID buffer, int size, const void *record, int record_size, bool partial) {
  if (buffer == nullptr) return record_size;
  if (size < record_size && !partial) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  int n = size < record_size ? size : record_size;
  if (n <= 0) return 0;
  std::memcpy(buffer, record, static_cast<size_t>(n));
  return n;
}

int width_bytes(int width, int bpp) { return ((width * bpp + 15) / 16) * 2; }

}  // namespace

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  GDI_LOCK;
  Object *o = lookup(object);
  if (o == nullptr || size < 0) {
    SetLastError(o == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  switch (o->tag) {
    case TAG_PEN: {
      auto *p = static_cast<Pen *>(o);
      LOGPEN lp{};
      lp.lopnStyle = p->style;
      lp.lopnWidth.x = p->width;
      lp.lopnColor = p->color;
      return copy_out(buffer, size, &lp, sizeof lp, false);
    }
    case TAG_EXTPEN: {
      auto *p = static_cast<Pen *>(o);
      size_t need = offsetof(EXTLOGPEN, elpStyleEntry) + sizeof(DWORD) * p->user_style.size();
      if (need < sizeof(EXTLOGPEN)) need = sizeof(EXTLOGPEN);
      std::vector<uint8_t> raw(need, 0);
      auto *ep = reinterpret_cast<EXTLOGPEN *>(raw.data());
      ep->elpPenStyle = p->style;
      ep->elpWidth = static_cast<DWORD>(p->width);
      ep->elpBrushStyle = p->brush_style;
      ep->elpColor = p->color;
      ep->elpNumEntries = static_cast<DWORD>(p->user_style.size());
      if (!p->user_style.empty())
        std::memcpy(raw.data() + offsetof(EXTLOGPEN, elpStyleEntry), p->user_style.data(),
                    sizeof(DWORD) * p->user_style.size());
      return copy_out(buffer, size, raw.data(), static_cast<int>(need), false);
    }
    case TAG_BRUSH: {
      auto *b = static_cast<Brush *>(o);
      LOGBRUSH lb{};
      lb.lbStyle = b->style;
      lb.lbColor = b->color;
      lb.lbHatch = b->lb_hatch;
      return copy_out(buffer, size, &lb, sizeof lb, false);
    }
    case TAG_FONT:
      return copy_out(buffer, size, &static_cast<Font *>(o)->lf, sizeof(LOGFONTA), true);
    case TAG_PAL: {
      WORD n = static_cast<WORD>(static_cast<Palette *>(o)->entries.size());
      return copy_out(buffer, size, &n, sizeof n, false);
    }
    case TAG_BITMAP: {
      auto *bm = static_cast<Bitmap *>(o);
      DIBSECTION ds{};
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = bm->img.width;
      ds.dsBm.bmHeight = bm->img.height;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(bm->bpp);
      if (bm->dib) {
        ds.dsBm.bmWidthBytes = bm->dib->stride;
        ds.dsBm.bmBits = bm->dib->bits;
        ds.dsBmih = bm->dib->header;
        std::memcpy(ds.dsBitfields, bm->dib->masks, sizeof ds.dsBitfields);
        if (size >= static_cast<int>(sizeof(DIBSECTION)) || buffer == nullptr)
          return copy_out(buffer, size, &ds, sizeof ds, false);
      } else {
        ds.dsBm.bmWidthBytes = width_bytes(bm->img.width, bm->bpp);
      }
      return copy_out(buffer, size, &ds.dsBm, sizeof(BITMAP), false);
    }
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return nullptr;
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
      return dc->s.pen;
    case OBJ_BRUSH:
      return dc->s.brush;
    case OBJ_FONT:
      return dc->s.font;
    case OBJ_BITMAP:
      return dc->s.bitmap;
    case OBJ_PAL:
      return dc->s.palette;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

BOOL UnrealizeObject(HGDIOBJ object) {
  GDI_LOCK;
  Object *o = lookup(object);
  if (o == nullptr || (o->tag != TAG_BRUSH && o->tag != TAG_PAL)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A brush keeps no realized form; a palette is mapped afresh at its next
  // realization.
  if (o->tag == TAG_PAL && !o->stock) static_cast<Palette *>(o)->realized = false;
  return TRUE;
}

BOOL GdiFlush(void) { return TRUE; }
