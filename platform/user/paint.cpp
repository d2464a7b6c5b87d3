// The painting model: update regions, invalidation and validation with the
// RDW_ rules for children, the WM_NCPAINT / WM_ERASEBKGND / WM_PAINT
// protocol of BeginPaint and EndPaint, GetDC and ReleaseDC with own, class
// and common DCs, ScrollWindowEx, and the window layer's side of the bridge
// to the graphics layer (where a DC draws and what it may touch).
//
// Update regions are kept in window coordinates (origin at the window
// rectangle's top-left), so one region covers frame and client area; the
// part outside the client area is the pending non-client paint.
#include <algorithm>
#include <cstring>

#include "platform/internal/dcbridge.h"
#include "platform/user/user.h"

namespace plat::user {

namespace {

struct OpenDC {
  HDC hdc;
  HWND hwnd;  // null for a screen DC
};

std::vector<OpenDC> &open_dcs() {
  static std::vector<OpenDC> list;
  return list;
}

POINT client_offset(const Window *w) {
  return POINT{w->client_rect.left - w->window_rect.left, w->client_rect.top - w->window_rect.top};
}

RECT whole_local(const Window *w) {
  return RECT{0, 0, w->window_rect.right - w->window_rect.left, w->window_rect.bottom - w->window_rect.top};
}

RECT client_local(const Window *w) {
  POINT o = client_offset(w);
  return RECT{o.x, o.y, o.x + (w->client_rect.right - w->client_rect.left),
              o.y + (w->client_rect.bottom - w->client_rect.top)};
}

// Where w's window rectangle lies in its top-level window's coordinates.
POINT origin_in_top(const Window *w) {
  POINT p{0, 0};
  const Window *c = w;
  while (c != nullptr && c->parent != nullptr && !is_top_level(c)) {
    p.x += c->window_rect.left + (c->parent->client_rect.left - c->parent->window_rect.left);
    p.y += c->window_rect.top + (c->parent->client_rect.top - c->parent->window_rect.top);
    c = c->parent;
  }
  return p;
}

// Where the children of p place their window rectangles in p's top-level
// window's coordinates: child c covers c->window_rect moved by it.
POINT children_origin_in_top(const Window *p) {
  POINT o = origin_in_top(p);
  o.x += p->client_rect.left - p->window_rect.left;
  o.y += p->client_rect.top - p->window_rect.top;
  return o;
}

// Takes from vis the window rectangles of the visible windows among
// children (up to stop, when given) that overlap what is left of it: a
// window among many siblings tests their rectangles, not their regions.
void clip_children(Region &vis, const Window *p, const Window *stop) {
  if (vis.empty()) return;
  const POINT o = children_origin_in_top(p);
  const RECT left = vis.bounds();
  for (Window *c : p->children) {
    if (c == stop) break;
    if (!(c->style & WS_VISIBLE)) continue;
    RECT cut = c->window_rect, overlap;
    OffsetRect(&cut, o.x, o.y);
    if (IntersectRect(&overlap, &cut, &left)) vis -= Region(cut);
  }
}

Region nc_part(const Window *w) {
  Region r(whole_local(w));
  r -= Region(client_local(w));
  return w->update.empty() ? Region() : Region::combine(w->update, r, RegionOp::And);
}

HDC open_tracked(HWND hwnd, bool whole) {
  HDC hdc = hwnd != nullptr ? gdi_open_window_dc(hwnd, whole) : gdi_open_screen_dc();
  if (hdc != nullptr) open_dcs().push_back(OpenDC{hdc, hwnd});
  return hdc;
}

bool close_tracked(HDC hdc) {
  auto &l = open_dcs();
  auto it = std::find_if(l.begin(), l.end(), [&](const OpenDC &d) { return d.hdc == hdc; });
  if (it == l.end()) return false;
  l.erase(it);
  gdi_close_dc(hdc);
  return true;
}

// The client DC of a window as GetDC and BeginPaint hand it out.
HDC client_dc(Window *w, bool *kept) {
  *kept = false;
  if (w->cls->style & CS_OWNDC) {
    if (w->own_dc == nullptr) w->own_dc = gdi_open_window_dc(w->handle, false);
    *kept = true;
    return w->own_dc;
  }
  if (w->cls->style & CS_CLASSDC) {
    WndClass *c = w->cls;
    if (c->class_dc != nullptr && c->class_dc_owner != w->handle) {
      gdi_close_dc(c->class_dc);
      c->class_dc = nullptr;
    }
    if (c->class_dc == nullptr) {
      c->class_dc = gdi_open_window_dc(w->handle, false);
      c->class_dc_owner = w->handle;
    }
    *kept = true;
    return c->class_dc;
  }
  return open_tracked(w->handle, false);
}

// Own and class DCs stay with their window; ReleaseDC leaves them alone.
bool is_kept_dc(HDC hdc, HWND hwnd) {
  Window *w = win_from_handle(hwnd);
  if (w == nullptr) return false;
  return hdc == w->own_dc || (w->cls->class_dc == hdc && hdc != nullptr);
}

void move_pixels(Surface *s, const Region &dest, int dx, int dy) {
  if (s == nullptr || dest.empty()) return;
  std::vector<uint32_t> copy = s->pixels;
  for (const RECT &r : dest.rects()) {
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(s->height, static_cast<int>(r.bottom)); ++y) {
      int sy = y - dy;
      if (sy < 0 || sy >= s->height) continue;
      for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(s->width, static_cast<int>(r.right)); ++x) {
        int sx = x - dx;
        if (sx < 0 || sx >= s->width) continue;
        s->pixels[static_cast<size_t>(y) * s->width + x] = copy[static_cast<size_t>(sy) * s->width + sx];
      }
    }
    s->add_damage(r);
  }
}

}  // namespace

uint32_t pixel_of(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

uint32_t blank_pixel() { return pixel_of(GetSysColor(COLOR_BTNFACE)); }

void fit_surface(Window *top) {
  Surface *s = top->surface.get();
  if (s == nullptr) return;
  const int w = top->window_rect.right - top->window_rect.left, h = top->window_rect.bottom - top->window_rect.top;
  if (s->width != std::max(w, 0) || s->height != std::max(h, 0)) s->resize(w, h, blank_pixel());
}

void set_needs_paint(Window *w) {
  if (w->update.empty()) {
    w->erase_pending = false;
    set_erase_due(w, false);
  }
  bool need = !w->destroyed && (!w->update.empty() || w->internal_paint);
  if (need == w->needs_paint) return;
  w->needs_paint = need;
  w->queue->paint_count += need ? 1 : -1;
  count_paint_below(w, need ? 1 : -1);
}

void count_paint_below(Window *w, int delta) {
  for (Window *p = w->parent; p != nullptr; p = p->parent) p->paint_below += delta;
}

void count_erase_below(Window *w, int delta) {
  for (Window *p = w->parent; p != nullptr; p = p->parent) p->erase_below += delta;
}

void set_erase_due(Window *w, bool due) {
  if (w->destroyed) due = false;
  if (due == w->erase_due) return;
  w->erase_due = due;
  count_erase_below(w, due ? 1 : -1);
}

void redraw(Window *w, const Region *rgn_client, UINT flags) {
  if (w == nullptr || w->destroyed || w == desktop()) return;
  if (!is_visible(w)) return;
  POINT co = client_offset(w);
  Region area;
  if (rgn_client != nullptr) {
    area = *rgn_client;
    area.offset(co.x, co.y);
    area &= Region((flags & RDW_FRAME) ? whole_local(w) : client_local(w));
  } else {
    area = Region((flags & RDW_FRAME) ? whole_local(w) : client_local(w));
  }
  if (flags & RDW_INVALIDATE) {
    if (!area.empty()) {
      w->update |= area;
      if (flags & RDW_ERASE) w->erase_pending = true;
      set_erase_due(w, true);
    }
    if (flags & RDW_INTERNALPAINT) w->internal_paint = true;
  } else if (flags & RDW_VALIDATE) {
    if (!area.empty()) w->update -= area;
    if (flags & RDW_NOERASE) w->erase_pending = false;
    if (flags & RDW_NOINTERNALPAINT) w->internal_paint = false;
    if (flags & RDW_NOFRAME) {
      // Validating without the frame keeps the pending non-client paint.
    }
  }
  set_needs_paint(w);
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (children && (flags & (RDW_INVALIDATE | RDW_VALIDATE))) {
    Region in_client = area;
    in_client.offset(-co.x, -co.y);
    std::vector<Window *> kids = w->children;
    for (Window *c : kids) {
      if (!(c->style & WS_VISIBLE)) continue;
      Region part = Region::combine(in_client, Region(c->window_rect), RegionOp::And);
      if (part.empty()) continue;
      part.offset(-c->client_rect.left, -c->client_rect.top);
      redraw(c, &part, (flags & ~(RDW_UPDATENOW | RDW_ERASENOW | RDW_NOCHILDREN)) | RDW_FRAME);
    }
  }
  if (flags & RDW_UPDATENOW)
    update_now(w, children);
  else if (flags & RDW_ERASENOW)
    erase_now(w, children);
}

void invalidate(Window *w, const Region *rgn_client, UINT flags) { redraw(w, rgn_client, flags | RDW_INVALIDATE); }

Window *find_paint_window(Queue *q, HWND filter) {
  if (q->paint_count <= 0) return nullptr;
  Window *root = filter != nullptr ? win_from_handle(filter) : desktop();
  if (root == nullptr) return nullptr;
  // Parents paint before their children.
  std::vector<Window *> stack{root};
  while (!stack.empty()) {
    Window *w = stack.back();
    stack.pop_back();
    if (!(w->style & WS_VISIBLE)) continue;
    if (w->needs_paint && w->queue.get() == q && is_visible(w)) return w;
    if (w->paint_below <= 0) continue;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

// Brings frames and backgrounds up to date where they are due, in w and
// (with children) its subtree; subtrees without a due erase are passed over.
void erase_now(Window *w, bool children) {
  WindowPin pin(w);
  if (!is_visible(w)) return;
  if (w->erase_due) erase_window(w);
  if (!pin.alive() || !children || w->erase_below <= 0) return;
  std::vector<Window *> kids;
  for (Window *c : w->children)
    if ((c->erase_due || c->erase_below > 0) && (c->style & WS_VISIBLE)) kids.push_back(c);
  std::vector<std::unique_ptr<WindowPin>> pins;
  for (Window *c : kids) pins.push_back(std::make_unique<WindowPin>(c));
  for (Window *c : kids)
    if (!c->destroyed && (c->style & WS_VISIBLE)) erase_now(c, true);
}

void erase_window(Window *w) {
  WindowPin pin(w);
  set_erase_due(w, false);
  if (!nc_part(w).empty()) {
    w->update -= nc_part(w);
    set_needs_paint(w);
    send(w, WM_NCPAINT, 1, 0);
    if (!pin.alive()) return;
  }
  if (w->erase_pending && !w->update.empty()) {
    w->erase_pending = false;
    Region clip = Region::combine(w->update, Region(client_local(w)), RegionOp::And);
    POINT co = client_offset(w);
    clip.offset(-co.x, -co.y);
    bool kept = false;
    HDC hdc = client_dc(w, &kept);
    if (hdc != nullptr) gdi_set_system_clip(hdc, &clip);
    LRESULT erased = send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    if (hdc != nullptr) {
      if (kept)
        gdi_set_system_clip(hdc, nullptr);
      else
        close_tracked(hdc);
    }
    if (!pin.alive()) return;
    if (!erased) w->erase_pending = true;
  }
}

void update_now(Window *w, bool children) {
  WindowPin pin(w);
  if (!is_visible(w)) return;
  if (w->needs_paint) {
    send(w, WM_PAINT, 0, 0);
    if (!pin.alive()) return;
  }
  if (!children) return;
  // Painted (or with nothing to paint): a paint it needs from here on came
  // from its children's painting.
  bool clean = !w->needs_paint;
  std::vector<Window *> kids = w->children;
  std::vector<std::unique_ptr<WindowPin>> pins;
  for (Window *c : kids) pins.push_back(std::make_unique<WindowPin>(c));
  for (Window *c : kids) {
    if (c->destroyed || !(c->style & WS_VISIBLE)) continue;
    // A child's painting invalidated this window again (it read messages
    // that moved or sized it): parents still paint before their children,
    // or this window's background would cover what the next ones draw.
    if (clean && w->needs_paint) {
      send(w, WM_PAINT, 0, 0);
      if (!pin.alive()) return;
      clean = !w->needs_paint;
    }
    if (!c->destroyed && (c->style & WS_VISIBLE)) update_now(c, true);
  }
}

void release_window_dcs(Window *w) {
  if (w->own_dc != nullptr) {
    gdi_close_dc(w->own_dc);
    w->own_dc = nullptr;
  }
  if (w->cls->class_dc != nullptr && w->cls->class_dc_owner == w->handle) {
    gdi_close_dc(w->cls->class_dc);
    w->cls->class_dc = nullptr;
    w->cls->class_dc_owner = nullptr;
  }
  auto &l = open_dcs();
  for (auto it = l.begin(); it != l.end();) {
    if (it->hwnd == w->handle) {
      gdi_close_dc(it->hdc);
      it = l.erase(it);
    } else {
      ++it;
    }
  }
}

Region compute_visible_region(Window *w, bool whole);

// True when nothing that w's visible region depends on changed after
// generation `at`: w itself, its children when it clips them, and up to its
// top-level window each parent with its children (the siblings that clip).
bool clip_current(const Window *w, uint64_t at) {
  if (at == 0 || w->changed_at > at) return false;
  if ((w->style & WS_CLIPCHILDREN) && w->children_changed_at > at) return false;
  for (const Window *a = w; a->parent != nullptr && !is_top_level(a); a = a->parent)
    if (a->parent->changed_at > at || a->parent->children_changed_at > at) return false;
  return true;
}

// The visible part of w (whole window or client area) in its top-level
// window's coordinates.
const Region &visible_region(Window *w, bool whole) {
  // Every drawing call asks: the answer is kept until something it depends
  // on changes; a change elsewhere in the tree leaves it.
  const int slot = whole ? 1 : 0;
  if (clip_current(w, w->clip_generation[slot])) return w->clip_cache[slot];
  const uint64_t at = tree_generation();
  w->clip_cache[slot] = compute_visible_region(w, whole);
  w->clip_generation[slot] = at;
  return w->clip_cache[slot];
}

Region compute_visible_region(Window *w, bool whole) {
  if (!is_visible(w)) return Region();
  POINT o = origin_in_top(w);
  RECT r = whole ? whole_local(w) : client_local(w);
  OffsetRect(&r, o.x, o.y);
  Region vis(r);
  for (Window *a = w; a != nullptr && a->parent != nullptr && !is_top_level(a); a = a->parent) {
    Window *p = a->parent;
    RECT pc = client_local(p);
    POINT po = origin_in_top(p);
    OffsetRect(&pc, po.x, po.y);
    vis &= Region(pc);
    if (a->style & WS_CLIPSIBLINGS) clip_children(vis, p, a);
  }
  if (w->style & WS_CLIPCHILDREN) clip_children(vis, w, nullptr);
  return vis;
}

}  // namespace plat::user

namespace plat {

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

bool user_window_target(HWND hwnd, bool whole_window, DrawTarget *out) {
  Window *w = win_from_handle(hwnd);
  if (w == nullptr || out == nullptr) return false;
  if (w == desktop()) {
    out->surface = desktop_surface();
    out->origin = POINT{0, 0};
    Region clip(0, 0, out->surface->width, out->surface->height);
    for (Window *t : top_levels())
      if (t->style & WS_VISIBLE) clip -= Region(t->window_rect);
    out->clip = clip;
    return true;
  }
  Window *top = top_level_of(w);
  if (top->style & WS_VISIBLE) fit_surface(top);
  out->surface = top->surface.get();
  POINT o = origin_in_top(w);
  if (!whole_window) {
    POINT co{w->client_rect.left - w->window_rect.left, w->client_rect.top - w->window_rect.top};
    o.x += co.x;
    o.y += co.y;
  }
  out->origin = o;
  out->clip = visible_region(w, whole_window);
  return out->surface != nullptr;
}

uint64_t user_tree_generation() { return tree_generation(); }

void user_screen_targets(std::vector<DrawTarget> *out) {
  if (out == nullptr) return;
  out->clear();
  DrawTarget d;
  user_window_target(desktop()->handle, true, &d);
  out->push_back(d);
  Region above;
  for (Window *t : top_levels()) {
    if (!(t->style & WS_VISIBLE) || !t->surface) continue;
    DrawTarget tt;
    tt.surface = t->surface.get();
    tt.origin = POINT{-t->window_rect.left, -t->window_rect.top};
    Region clip(t->window_rect);
    clip -= above;
    clip.offset(-t->window_rect.left, -t->window_rect.top);
    tt.clip = clip;
    out->push_back(tt);
    above |= Region(t->window_rect);
  }
}

}  // namespace plat

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

BOOL RedrawWindow(HWND hwnd, const RECT *rect, HRGN region, UINT flags) {
  Window *w = hwnd != nullptr ? win_get(hwnd) : desktop();
  if (w == nullptr) return FALSE;
  Region r;
  const Region *area = nullptr;
  if (region != nullptr) {
    if (!plat::gdi_region_get(region, &r)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    area = &r;
  } else if (rect != nullptr) {
    r = Region(*rect);
    area = &r;
  }
  if (w == desktop()) {
    // The desktop stands for every top-level window.
    std::vector<HWND> list;
    for (Window *t : top_levels()) list.push_back(t->handle);
    for (HWND h : list)
      if (Window *t = win_from_handle(h)) redraw(t, nullptr, flags | RDW_FRAME);
    return TRUE;
  }
  redraw(w, area, flags);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT *rect) { return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE); }

BOOL ValidateRgn(HWND hwnd, HRGN region) { return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE); }

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  if (erase) erase_now(w, false);
  if (w->destroyed) return FALSE;
  Region client = Region::combine(w->update, Region(RECT{w->client_rect.left - w->window_rect.left,
                                                         w->client_rect.top - w->window_rect.top,
                                                         w->client_rect.right - w->window_rect.left,
                                                         w->client_rect.bottom - w->window_rect.top}),
                                  RegionOp::And);
  client.offset(w->window_rect.left - w->client_rect.left, w->window_rect.top - w->client_rect.top);
  if (rect != nullptr) *rect = client.bounds();
  return client.empty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  update_now(w, true);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window *w = win_get(hwnd);
  if (w == nullptr || ps == nullptr) return nullptr;
  WindowPin pin(w);
  caret_hide_for_paint(w, true);
  Region nc = Region::combine(w->update, [&] {
    Region r(RECT{0, 0, w->window_rect.right - w->window_rect.left, w->window_rect.bottom - w->window_rect.top});
    r -= Region(RECT{w->client_rect.left - w->window_rect.left, w->client_rect.top - w->window_rect.top,
                     w->client_rect.right - w->window_rect.left, w->client_rect.bottom - w->window_rect.top});
    return r;
  }(), RegionOp::And);
  if (!nc.empty()) {
    w->update -= nc;
    send(w, WM_NCPAINT, 1, 0);
    if (!pin.alive()) return nullptr;
  }
  POINT co{w->client_rect.left - w->window_rect.left, w->client_rect.top - w->window_rect.top};
  Region paint = w->update;
  paint.offset(-co.x, -co.y);
  paint &= Region(0, 0, w->client_rect.right - w->client_rect.left, w->client_rect.bottom - w->client_rect.top);
  bool erase = w->erase_pending;
  w->update.clear();
  w->erase_pending = false;
  w->internal_paint = false;
  set_needs_paint(w);
  bool kept = false;
  HDC hdc = client_dc(w, &kept);
  if (hdc != nullptr) plat::gdi_set_system_clip(hdc, &paint);
  *ps = PAINTSTRUCT{};
  ps->hdc = hdc;
  ps->rcPaint = paint.bounds();
  ps->fErase = FALSE;
  w->in_paint = true;
  if (erase) {
    LRESULT erased = send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    ps->fErase = erased ? FALSE : TRUE;
  }
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *ps) {
  Window *w = win_from_handle(hwnd);
  if (ps == nullptr) return FALSE;
  if (ps->hdc != nullptr) {
    bool kept = w != nullptr && (ps->hdc == w->own_dc || ps->hdc == w->cls->class_dc);
    if (kept)
      plat::gdi_set_system_clip(ps->hdc, nullptr);
    else
      close_tracked(ps->hdc);
  }
  if (w == nullptr) return TRUE;
  w->in_paint = false;
  caret_hide_for_paint(w, false);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (hwnd == nullptr) return open_tracked(nullptr, true);
  Window *w = win_get(hwnd);
  if (w == nullptr) return nullptr;
  bool kept = false;
  HDC hdc = client_dc(w, &kept);
  if (kept && hdc != nullptr) plat::gdi_set_system_clip(hdc, nullptr);
  return hdc;
}

HDC GetWindowDC(HWND hwnd) {
  if (hwnd == nullptr) return open_tracked(nullptr, true);
  Window *w = win_get(hwnd);
  if (w == nullptr) return nullptr;
  return open_tracked(hwnd, true);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  if (hdc == nullptr) return 0;
  if (hwnd != nullptr && is_kept_dc(hdc, hwnd)) return 1;
  return close_tracked(hdc) ? 1 : 0;
}

HWND WindowFromDC(HDC hdc) {
  for (const auto &d : open_dcs())
    if (d.hdc == hdc) return d.hwnd;
  for (Window *t : top_levels()) {
    std::vector<Window *> stack{t};
    while (!stack.empty()) {
      Window *w = stack.back();
      stack.pop_back();
      if (w->own_dc == hdc || (w->cls->class_dc == hdc && w->cls->class_dc_owner == w->handle)) return w->handle;
      for (Window *c : w->children) stack.push_back(c);
    }
  }
  return nullptr;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT *scroll, const RECT *clip, HRGN update_rgn,
                   LPRECT update_rect, UINT flags) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return 0;
  WindowPin pin(w);
  RECT client{0, 0, w->client_rect.right - w->client_rect.left, w->client_rect.bottom - w->client_rect.top};
  RECT s = client, c = client;
  if (scroll != nullptr) IntersectRect(&s, scroll, &client);
  if (clip != nullptr) IntersectRect(&c, clip, &client);
  Region area = Region::combine(Region(s), Region(c), RegionOp::And);
  caret_hide_for_paint(w, true);

  // Pixels that are on screen and not waiting for a repaint move; the rest
  // of the area is invalid afterwards.
  Region valid = visible_region(w, false);
  POINT o = origin_in_top(w);
  POINT co{w->client_rect.left - w->window_rect.left, w->client_rect.top - w->window_rect.top};
  valid.offset(-(o.x + co.x), -(o.y + co.y));  // now client coordinates
  Region pending = w->update;
  pending.offset(-co.x, -co.y);
  valid -= pending;
  valid &= Region(s);
  Region dest = valid;
  dest.offset(dx, dy);
  dest &= area;
  if (is_visible(w)) {
    Region dest_surface = dest;
    dest_surface.offset(o.x + co.x, o.y + co.y);
    move_pixels(top_level_of(w)->surface.get(), dest_surface, dx, dy);
  }
  // The pending update inside the area moves with the pixels.
  Region moved = Region::combine(pending, Region(s), RegionOp::And);
  Region kept = pending;
  kept -= Region(s);
  moved.offset(dx, dy);
  moved &= area;
  Region new_update = kept;
  new_update |= moved;
  new_update.offset(co.x, co.y);
  w->update = Region::combine(w->update, [&] {
    Region nc(RECT{0, 0, w->window_rect.right - w->window_rect.left, w->window_rect.bottom - w->window_rect.top});
    nc -= Region(RECT{co.x, co.y, co.x + client.right, co.y + client.bottom});
    return nc;
  }(), RegionOp::And);
  w->update |= new_update;
  set_needs_paint(w);

  Region invalid = area;
  invalid -= dest;
  if (flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> kids;
    for (Window *k : w->children)
      if (scroll == nullptr || Region(k->window_rect).intersects(s)) kids.push_back(k->handle);
    for (HWND h : kids) {
      Window *k = win_from_handle(h);
      if (k == nullptr) continue;
      set_window_pos(k, nullptr, k->window_rect.left + dx, k->window_rect.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      if (k->destroyed) continue;
      redraw(k, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    if (!pin.alive()) return 0;
  }
  if (flags & SW_INVALIDATE) redraw(w, &invalid, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0));
  if (update_rgn != nullptr) plat::gdi_region_set(update_rgn, invalid);
  if (update_rect != nullptr) *update_rect = invalid.bounds();
  caret_hide_for_paint(w, false);
  if (invalid.empty()) return 1;
  return invalid.rect_count() == 1 ? 2 : 3;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT *scroll, const RECT *clip) {
  UINT flags = SW_INVALIDATE | SW_ERASE | (scroll == nullptr ? SW_SCROLLCHILDREN : 0);
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != 0 ? TRUE : FALSE;
}
