// Image lists: images of one size kept as a colour bitmap and a
// monochrome mask each (the mask made from the image's mask, from a
// transparent colour, or from an icon), drawn transparently (mask, then
// image) or on the list's background colour; and the drag image: one
// image list at a time shown in a pop-up above every window that follows
// DragMove, with an optional cursor image beside the dragged one. Handles
// are entries of a table of their own, so a destroyed list is refused.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/ctl/ctl.h"
#include "platform/user/user.h"

namespace plat::ctl {

namespace {

struct Image {
  HBITMAP color = nullptr;  // black where the mask is set
  HBITMAP mask = nullptr;   // monochrome: 1 (white) transparent, 0 (black) opaque
  ~Image() {
    if (color != nullptr) DeleteObject(color);
    if (mask != nullptr) DeleteObject(mask);
  }
};

struct List {
  int cx = 16, cy = 16;
  UINT flags = 0;
  COLORREF bk = CLR_NONE;
  std::vector<std::unique_ptr<Image>> images;
};

struct Lists {
  std::map<uintptr_t, std::unique_ptr<List>> by_handle;
  uintptr_t next = 1;
};

Lists &lists() {
  static Lists l;
  return l;
}

List *get(HIMAGELIST h) {
  auto it = lists().by_handle.find(reinterpret_cast<uintptr_t>(h));
  return it != lists().by_handle.end() ? it->second.get() : nullptr;
}

// The pixels of a bitmap at the list's size, top-down 0x00RRGGBB.
std::vector<uint32_t> pixels_of(HBITMAP bm, int x0, int cx, int cy) {
  std::vector<uint32_t> out(static_cast<size_t>(cx) * cy, 0);
  BITMAP info{};
  if (bm == nullptr || GetObjectA(bm, sizeof info, &info) == 0) return out;
  HDC screen = GetDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = info.bmWidth;
  bi.bmiHeader.biHeight = -info.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> all(static_cast<size_t>(info.bmWidth) * info.bmHeight, 0);
  GetDIBits(screen, bm, 0, static_cast<UINT>(info.bmHeight), all.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  for (int y = 0; y < cy && y < info.bmHeight; ++y)
    for (int x = 0; x < cx && x0 + x < info.bmWidth; ++x)
      out[static_cast<size_t>(y) * cx + x] = all[static_cast<size_t>(y) * info.bmWidth + x0 + x] & 0xFFFFFF;
  return out;
}

HBITMAP make_color(const std::vector<uint32_t> &px, int cx, int cy) {
  HDC screen = GetDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(screen, cx, cy);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = cx;
  bi.bmiHeader.biHeight = -cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetDIBits(screen, bm, 0, static_cast<UINT>(cy), px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bm;
}

HBITMAP make_mask(const std::vector<bool> &transparent, int cx, int cy) {
  int stride = ((cx + 15) / 16) * 2;  // monochrome rows are word aligned
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * cy, 0);
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x)
      if (transparent[static_cast<size_t>(y) * cx + x]) bits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return CreateBitmap(cx, cy, 1, 1, bits.data());
}

std::unique_ptr<Image> make_image(const List &l, std::vector<uint32_t> px, const std::vector<bool> &transparent) {
  auto img = std::make_unique<Image>();
  for (size_t i = 0; i < px.size(); ++i)
    if (transparent[i]) px[i] = 0;
  img->color = make_color(px, l.cx, l.cy);
  img->mask = make_mask(transparent, l.cx, l.cy);
  return img;
}

// Adds the images a bitmap holds side by side; the index of the first.
int add_strip(List &l, HBITMAP image, const std::vector<uint32_t> *mask_px, bool by_color, COLORREF key) {
  BITMAP info{};
  if (image == nullptr || GetObjectA(image, sizeof info, &info) == 0 || info.bmWidth < l.cx) return -1;
  int first = static_cast<int>(l.images.size());
  for (int x0 = 0; x0 + l.cx <= info.bmWidth; x0 += l.cx) {
    std::vector<uint32_t> px = pixels_of(image, x0, l.cx, l.cy);
    std::vector<bool> transparent(px.size(), false);
    if (by_color) {
      uint32_t k = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
      for (size_t i = 0; i < px.size(); ++i) transparent[i] = px[i] == k;
    } else if (mask_px != nullptr) {
      for (size_t i = 0; i < px.size(); ++i) {
        int x = static_cast<int>(i) % l.cx, y = static_cast<int>(i) / l.cx;
        size_t at = static_cast<size_t>(y) * static_cast<size_t>(info.bmWidth) + static_cast<size_t>(x0 + x);
        transparent[i] = at < mask_px->size() && ((*mask_px)[at] & 0xFFFFFF) != 0;
      }
    }
    l.images.push_back(make_image(l, px, transparent));
  }
  return first;
}

void draw(const List &l, int index, HDC hdc, int x, int y, UINT style, COLORREF bk) {
  const Image &img = *l.images[static_cast<size_t>(index)];
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, img.mask);
  COLORREF text = SetTextColor(hdc, RGB(0, 0, 0));
  COLORREF back = SetBkColor(hdc, RGB(255, 255, 255));
  if (style & ILD_MASK) {
    BitBlt(hdc, x, y, l.cx, l.cy, mem, 0, 0, SRCCOPY);
  } else {
    if (bk != CLR_NONE && !(style & ILD_TRANSPARENT)) {
      HBRUSH b = CreateSolidBrush(bk);
      RECT r{x, y, x + l.cx, y + l.cy};
      FillRect(hdc, &r, b);
      DeleteObject(b);
    }
    BitBlt(hdc, x, y, l.cx, l.cy, mem, 0, 0, SRCAND);
    SelectObject(mem, img.color);
    BitBlt(hdc, x, y, l.cx, l.cy, mem, 0, 0, SRCPAINT);
    if (style & (ILD_BLEND25 | ILD_BLEND50)) {
      // Selected: the highlight colour over every other opaque pixel.
      HBRUSH h = GetSysColorBrush(COLOR_HIGHLIGHT);
      for (int yy = 0; yy < l.cy; ++yy)
        for (int xx = (yy & 1); xx < l.cx; xx += 2) {
          SelectObject(mem, img.mask);
          if (GetPixel(mem, xx, yy) == RGB(0, 0, 0)) {
            RECT p{x + xx, y + yy, x + xx + 1, y + yy + 1};
            FillRect(hdc, &p, h);
          }
        }
    }
  }
  SetTextColor(hdc, text);
  SetBkColor(hdc, back);
  SelectObject(mem, old);
  DeleteDC(mem);
}

// ---- the drag image ----

struct Drag {
  HIMAGELIST list = nullptr;  // a copy of the dragged image, owned here
  POINT hotspot{0, 0};
  HIMAGELIST cursor = nullptr;  // owned here
  POINT cursor_hot{0, 0};
  HWND window = nullptr;   // the pop-up that shows it
  HWND lock = nullptr;     // positions are relative to this window
  POINT at{0, 0};          // screen position of the pointer
  bool shown = false;
};

Drag g_drag;

LRESULT CALLBACK drag_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
      if (List *l = get(g_drag.list); l != nullptr && !l->images.empty()) draw(*l, 0, hdc, 0, 0, ILD_TRANSPARENT, CLR_NONE);
      if (List *c = get(g_drag.cursor); c != nullptr && !c->images.empty())
        draw(*c, 0, hdc, g_drag.hotspot.x - g_drag.cursor_hot.x, g_drag.hotspot.y - g_drag.cursor_hot.y, ILD_TRANSPARENT, CLR_NONE);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

void place_drag() {
  List *l = get(g_drag.list);
  if (l == nullptr || g_drag.window == nullptr) return;
  int w = l->cx, h = l->cy;
  if (List *c = get(g_drag.cursor)) {
    w = std::max(w, g_drag.hotspot.x - g_drag.cursor_hot.x + c->cx);
    h = std::max(h, g_drag.hotspot.y - g_drag.cursor_hot.y + c->cy);
  }
  SetWindowPos(g_drag.window, HWND_TOPMOST, g_drag.at.x - g_drag.hotspot.x, g_drag.at.y - g_drag.hotspot.y, w, h,
               SWP_NOACTIVATE | (g_drag.shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if (g_drag.shown) {
    InvalidateRect(g_drag.window, nullptr, FALSE);
    UpdateWindow(g_drag.window);
  }
}

HIMAGELIST copy_one(HIMAGELIST from, int index) {
  List *l = get(from);
  if (l == nullptr || index < 0 || static_cast<size_t>(index) >= l->images.size()) return nullptr;
  HIMAGELIST h = ImageList_Create(l->cx, l->cy, ILC_MASK | ILC_COLOR32, 1, 1);
  HICON icon = ImageList_GetIcon(from, index, 0);
  ImageList_ReplaceIcon(h, -1, icon);
  DestroyIcon(icon);
  return h;
}

}  // namespace

}  // namespace plat::ctl

using namespace plat::ctl;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0 || cx > 1024 || cy > 1024) return nullptr;
  auto l = std::make_unique<List>();
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  uintptr_t h = (lists().next++ << 4) | 0xC;
  lists().by_handle[h] = std::move(l);
  return reinterpret_cast<HIMAGELIST>(h);
}

BOOL ImageList_Destroy(HIMAGELIST list) { return lists().by_handle.erase(reinterpret_cast<uintptr_t>(list)) != 0; }

int ImageList_GetImageCount(HIMAGELIST list) {
  List *l = get(list);
  return l != nullptr ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count) {
  List *l = get(list);
  if (l == nullptr || count > 65536) return FALSE;
  while (l->images.size() > count) l->images.pop_back();
  while (l->images.size() < count)
    l->images.push_back(make_image(*l, std::vector<uint32_t>(static_cast<size_t>(l->cx) * l->cy, 0),
                                   std::vector<bool>(static_cast<size_t>(l->cx) * l->cy, false)));
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  List *l = get(list);
  if (l == nullptr) return -1;
  if (mask == nullptr || !(l->flags & ILC_MASK)) return add_strip(*l, image, nullptr, false, 0);
  BITMAP info{};
  GetObjectA(mask, sizeof info, &info);
  std::vector<uint32_t> mask_px = pixels_of(mask, 0, info.bmWidth, info.bmHeight);
  return add_strip(*l, image, &mask_px, false, 0);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_color) {
  List *l = get(list);
  if (l == nullptr) return -1;
  return add_strip(*l, image, nullptr, (l->flags & ILC_MASK) != 0, mask_color);
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  List *l = get(list);
  ICONINFO ii{};
  if (l == nullptr || icon == nullptr || !GetIconInfo(icon, &ii)) return -1;
  if (index < -1 || (index >= 0 && static_cast<size_t>(index) >= l->images.size())) {
    if (ii.hbmColor != nullptr) DeleteObject(ii.hbmColor);
    if (ii.hbmMask != nullptr) DeleteObject(ii.hbmMask);
    return -1;
  }
  std::vector<uint32_t> px, mask;
  if (ii.hbmColor != nullptr) {
    px = pixels_of(ii.hbmColor, 0, l->cx, l->cy);
    mask = pixels_of(ii.hbmMask, 0, l->cx, l->cy);
  } else {
    // A monochrome icon: the mask's top half is the mask, the bottom the image.
    BITMAP info{};
    GetObjectA(ii.hbmMask, sizeof info, &info);
    std::vector<uint32_t> both = pixels_of(ii.hbmMask, 0, info.bmWidth, info.bmHeight);
    int half = info.bmHeight / 2;
    px.assign(static_cast<size_t>(l->cx) * l->cy, 0);
    mask.assign(px.size(), 0xFFFFFF);
    for (int y = 0; y < l->cy && y < half; ++y)
      for (int x = 0; x < l->cx && x < info.bmWidth; ++x) {
        mask[static_cast<size_t>(y) * l->cx + x] = both[static_cast<size_t>(y) * info.bmWidth + x];
        px[static_cast<size_t>(y) * l->cx + x] = both[static_cast<size_t>(y + half) * info.bmWidth + x];
      }
  }
  if (ii.hbmColor != nullptr) DeleteObject(ii.hbmColor);
  if (ii.hbmMask != nullptr) DeleteObject(ii.hbmMask);
  std::vector<bool> transparent(px.size());
  for (size_t i = 0; i < px.size(); ++i) transparent[i] = (mask[i] & 0xFFFFFF) != 0;
  auto img = make_image(*l, px, transparent);
  if (index == -1) {
    l->images.push_back(std::move(img));
    return static_cast<int>(l->images.size()) - 1;
  }
  l->images[static_cast<size_t>(index)] = std::move(img);
  return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  List *l = get(list);
  if (l == nullptr) return FALSE;
  if (index == -1) {
    l->images.clear();
    return TRUE;
  }
  if (index < 0 || static_cast<size_t>(index) >= l->images.size()) return FALSE;
  l->images.erase(l->images.begin() + index);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  List *l = get(list);
  if (l == nullptr) return CLR_NONE;
  COLORREF old = l->bk;
  l->bk = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
  List *l = get(list);
  return l != nullptr ? l->bk : CLR_NONE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int *cx, int *cy) {
  List *l = get(list);
  if (l == nullptr || cx == nullptr || cy == nullptr) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
  List *l = get(list);
  if (l == nullptr || index < 0 || static_cast<size_t>(index) >= l->images.size()) return nullptr;
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = l->images[static_cast<size_t>(index)]->color;
  ii.hbmMask = l->images[static_cast<size_t>(index)]->mask;
  return CreateIconIndirect(&ii);
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) {
  List *l = get(list);
  if (l == nullptr || hdc == nullptr || index < 0 || static_cast<size_t>(index) >= l->images.size()) return FALSE;
  draw(*l, index, hdc, x, y, style, l->bk);
  return TRUE;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC hdc, int x, int y, int, int, COLORREF background, COLORREF,
                      UINT style) {
  List *l = get(list);
  if (l == nullptr || hdc == nullptr || index < 0 || static_cast<size_t>(index) >= l->images.size()) return FALSE;
  draw(*l, index, hdc, x, y, style, background == CLR_DEFAULT ? l->bk : background);
  return TRUE;
}

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int hotspot_x, int hotspot_y) {
  ImageList_EndDrag();
  HIMAGELIST copy = copy_one(list, index);
  if (copy == nullptr) return FALSE;
  g_drag.list = copy;
  g_drag.hotspot = POINT{hotspot_x, hotspot_y};
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = drag_proc;
    wc.lpszClassName = "#DragImage";
    plat::user::register_system_class(wc);
  }
  g_drag.window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "#DragImage", "", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, nullptr, nullptr);
  return TRUE;
}

VOID ImageList_EndDrag(void) {
  if (g_drag.window != nullptr) DestroyWindow(g_drag.window);
  if (g_drag.list != nullptr) ImageList_Destroy(g_drag.list);
  if (g_drag.cursor != nullptr) ImageList_Destroy(g_drag.cursor);
  g_drag = Drag{};
}

BOOL ImageList_DragEnter(HWND lock, int x, int y) {
  if (g_drag.list == nullptr) return FALSE;
  g_drag.lock = lock;
  RECT wr{0, 0, 0, 0};
  if (lock != nullptr) GetWindowRect(lock, &wr);
  g_drag.at = POINT{wr.left + x, wr.top + y};
  g_drag.shown = true;
  place_drag();
  return TRUE;
}

BOOL ImageList_DragLeave(HWND) {
  if (g_drag.list == nullptr) return FALSE;
  g_drag.shown = false;
  place_drag();
  return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
  if (g_drag.list == nullptr) return FALSE;
  RECT wr{0, 0, 0, 0};
  if (g_drag.lock != nullptr) GetWindowRect(g_drag.lock, &wr);
  g_drag.at = POINT{wr.left + x, wr.top + y};
  place_drag();
  return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show) {
  if (g_drag.list == nullptr) return FALSE;
  g_drag.shown = show != FALSE;
  place_drag();
  return TRUE;
}

BOOL ImageList_SetDragCursorImage(HIMAGELIST list, int index, int hotspot_x, int hotspot_y) {
  if (g_drag.list == nullptr) return FALSE;
  HIMAGELIST copy = copy_one(list, index);
  if (copy == nullptr) return FALSE;
  if (g_drag.cursor != nullptr) ImageList_Destroy(g_drag.cursor);
  g_drag.cursor = copy;
  g_drag.cursor_hot = POINT{hotspot_x, hotspot_y};
  place_drag();
  return TRUE;
}

HIMAGELIST ImageList_GetDragImage(POINT *pt, POINT *hotspot) {
  if (g_drag.list == nullptr) return nullptr;
  if (pt != nullptr) *pt = g_drag.at;
  if (hotspot != nullptr) *hotspot = g_drag.hotspot;
  return g_drag.list;
}
