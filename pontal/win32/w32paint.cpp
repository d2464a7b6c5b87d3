// Owner-draw painting primitives: colours and shades, label placement and
// drawing, the sixteen frame styles and background brushes with patterns.
//
// Only two things are cached: whether the display is a palette device
// (asked once per process) and one 8x8 bitmap per pattern, shared by every
// window and rebuilt whenever a window asks for it in another colour pair.
// Every pen, brush and DC made here is deleted before the call returns;
// the font the label drawer selects into a caller's DC stays selected.
#include "pontal/win32/w32paint.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wininfo.h"

namespace {

int g_paletteDisplay = -1;  // -1 not yet asked, then 0 or 1

struct PatternRow {
  HBITMAP bitmap;
  COLORREF fg, bg;
  uint8_t bits[8];
};

PatternRow g_patterns[7] = {
    {nullptr, 0, 0, {0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}},
    {nullptr, 0, 0, {0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00}},
    {nullptr, 0, 0, {0x55, 0xff, 0x55, 0xff, 0x55, 0xff, 0x55, 0xff}},
    {nullptr, 0, 0, {0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00}},
    {nullptr, 0, 0, {0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa}},
    {nullptr, 0, 0, {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}},
    {nullptr, 0, 0, {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}},
};

bool new_shell_look() {
  const int32_t os = UIP_win32_GetOS();
  return os == 1 || os == 4;
}

// A text to paint: the caller's, or the window's own text read into a local
// buffer of 1025 bytes (a heap one only for longer texts).
class LabelText {
 public:
  LabelText(HWND window, const char *text) {
    if (text != nullptr) {
      text_ = text;
      return;
    }
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return;
    char *buffer = local_;
    if (static_cast<size_t>(length) + 1 > sizeof local_) {
      heap_.resize(static_cast<size_t>(length) + 1);
      buffer = heap_.data();
    }
    const int got = GetWindowTextA(window, buffer, length + 1);
    buffer[got > 0 ? got : 0] = '\0';
    text_ = buffer;
  }
  const char *get() const { return text_; }
  bool empty() const { return text_ == nullptr || text_[0] == '\0'; }

 private:
  const char *text_ = nullptr;
  char local_[1025];
  std::vector<char> heap_;
};

SIZE extent(HDC dc, const char *text, size_t length) {
  SIZE s{0, 0};
  if (length > 0) GetTextExtentPoint32A(dc, text, static_cast<int>(length), &s);
  return s;
}

int count_line_feeds(const char *text) { return static_cast<int>(std::count(text, text + std::strlen(text), '\n')); }

// Font a label of window is drawn in: its own, or for a property-page tab
// the font of its property sheet's window.
HFONT label_font(const WinInfo *info) {
  if (info->kind == UIP_WI_PTAB) {
    const int32_t env = static_cast<int32_t>(info->env);
    const WgtRecord *tab = DbRecord(env, static_cast<Entno>(info->slot));
    const WgtRecord *sheet = tab != nullptr ? DbRecord(env, tab->parent) : nullptr;
    const WinInfo *sheetInfo = sheet != nullptr ? UIP_win32_win_info(static_cast<HWND>(sheet->handle)) : nullptr;
    if (sheetInfo != nullptr) return sheetInfo->font;
  }
  return info->font;
}

void draw_image(HWND window, HDC dc, HANDLE image, int x, int y, int w, int h, bool isBitmap, bool enabled) {
  (void)window;
  if (isBitmap) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, image);
    BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  HICON icon = static_cast<HICON>(image);
  if (new_shell_look()) {
    if (enabled)
      DrawIconEx(dc, x, y, icon, w, w, 0, nullptr, DI_NORMAL);
    else
      DrawStateA(dc, nullptr, UIP_win32_DrawStateIconProc, reinterpret_cast<LPARAM>(icon), 0, x, y, w, w,
                 DST_COMPLEX | DSS_DISABLED);
  } else if (enabled) {
    DrawIcon(dc, x, y, icon);
  } else {
    GrayStringA(dc, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)), UIP_win32_GrayStringIconProc,
                reinterpret_cast<LPARAM>(icon), 4, x, y, w, w);
  }
}

// One polyline with GDI's rule: the last point of each segment is left out.
// One call draws it all: frames are drawn for every control, and each
// drawing call clips against the window's siblings.
void run(HDC dc, HPEN pen, std::initializer_list<POINT> points) {
  SelectObject(dc, pen);
  Polyline(dc, points.begin(), static_cast<int>(points.size()));
}

}  // namespace

COLORREF UIP_win32_MakeColor(uint8_t red, uint8_t green, uint8_t blue) {
  if (g_paletteDisplay < 0) {
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    g_paletteDisplay = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0 ? 1 : 0;
    ReleaseDC(desktop, dc);
  }
  const COLORREF rgb = red | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
  return g_paletteDisplay == 1 ? rgb | 0x02000000u : rgb;
}

void UIP_win32_Make3DColors(COLORREF colour, COLORREF *out) {
  if (out == nullptr) return;
  const uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  if (r == 255 && g == 255 && b == 255) {
    out[0] = out[1] = out[2] = UIP_win32_MakeColor(0, 0, 0);
    return;
  }
  auto third4 = [](uint32_t c) { return static_cast<uint8_t>(std::min<uint32_t>(4 * c / 3, 255)); };
  out[0] = UIP_win32_MakeColor(static_cast<uint8_t>(2 * r / 3), static_cast<uint8_t>(2 * g / 3),
                               static_cast<uint8_t>(2 * b / 3));
  out[1] = UIP_win32_MakeColor(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
  out[2] = UIP_win32_MakeColor(third4(r), third4(g), third4(b));
  out[3] = UIP_win32_MakeColor(static_cast<uint8_t>((7 * r) >> 3), static_cast<uint8_t>((7 * g) >> 3),
                               static_cast<uint8_t>((7 * b) >> 3));
}

int32_t UIP_win32_GetFrameWidth(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return 1;
  switch (info->frameStyle) {
    case 0: return 0;
    case 2: case 5: case 7: case 9: case 11: case 12: case 14: return 2;
    case 3: return 3;
    case 13: case 15: return 4;
    default: return 1;
  }
}

int32_t UIP_win32_GetIconWidth(HICON icon) {
  if (icon == nullptr) return 32;
  ICONINFO ii{};
  GetIconInfo(icon, &ii);
  if (ii.hbmMask == nullptr && ii.hbmColor == nullptr) return 0;
  int32_t width = 32;
  BITMAP bm{};
  if (ii.hbmColor != nullptr && GetObjectA(ii.hbmColor, sizeof bm, &bm) != 0) width = bm.bmWidth;
  if (ii.hbmColor != nullptr) DeleteObject(ii.hbmColor);
  if (ii.hbmMask != nullptr) DeleteObject(ii.hbmMask);
  return width;
}

int32_t UIP_win32_GetPanelTitleOffset(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr || info->kind != UIP_WI_PANEL) return 0;
  char title[255];
  if (GetWindowTextA(window, title, sizeof title) <= 0) return 0;
  if (info->font != nullptr) {
    LOGFONTA lf{};
    if (GetObjectA(info->font, sizeof lf, &lf) != 0) return lf.lfHeight / 2;
  }
  HDC dc = GetDC(window);
  const SIZE s = extent(dc, "Wy", 2);
  ReleaseDC(window, dc);
  return s.cy / 2;
}

void UIP_win32_PlaceIconAndLabel(HWND window, int32_t textHeight, int32_t imageHeight, const RECT *box,
                                 int32_t *imageTop, RECT *textRect) {
  if (box == nullptr) return;
  const int32_t f = UIP_win32_GetFrameWidth(window);
  const int32_t top = box->top + f;
  const int32_t bottom = box->bottom - f;
  const int32_t total = imageHeight + textHeight;
  const int32_t share =
      total != 0 ? static_cast<int32_t>(static_cast<double>(bottom - top) * imageHeight / total + 0.5) : 0;
  if (imageTop != nullptr) *imageTop = std::max(top + (share - imageHeight) / 2, top);
  if (textRect != nullptr) {
    textRect->top = (top + share + bottom) / 2 - textHeight / 2;
    textRect->bottom = bottom;
  }
}

void UIP_win32_CalcLabelRect(HWND window, HDC dc, const char *text, uint32_t flags, const RECT *box, RECT *out) {
  if (box == nullptr || out == nullptr) return;
  const LabelText label(window, text);
  if (label.empty()) return;
  const char *s = label.get();
  const SIZE whole = extent(dc, s, std::strlen(s));
  int32_t width = whole.cx;
  int32_t height = whole.cy;
  const int feeds = count_line_feeds(s);
  if (feeds > 0) {
    width = 0;
    for (const char *line = s;;) {
      const char *end = std::strchr(line, '\n');
      const size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
      if (end != nullptr || length > 0) width = std::max<int32_t>(width, extent(dc, line, length).cx);
      if (end == nullptr) break;
      line = end + 1;
    }
    height = whole.cy * (feeds + 1);
  }
  int32_t left = box->left;
  if ((flags & DT_CENTER) != 0)
    left = (box->left + box->right - width) / 2;
  else if ((flags & DT_RIGHT) != 0)
    left = box->right - width;
  int32_t top = box->top;
  if ((flags & DT_VCENTER) != 0)
    top = (box->top + box->bottom - height) / 2;
  else if ((flags & DT_BOTTOM) != 0)
    top = box->bottom - height;
  *out = RECT{left, top, left + width, top + height};
  const WinInfo *info = UIP_win32_win_info(window);
  if (info != nullptr && info->icon != nullptr && !(UIP_win32_IsTextButtonKind(info->kind) && info->inner != nullptr))
    UIP_win32_PlaceIconAndLabel(window, height, UIP_win32_GetIconWidth(info->icon), box, nullptr, out);
}

void UIP_win32_DrawLabel(HWND window, HDC dc, const char *text, HANDLE image, RECT *rect, COLORREF textColour,
                         COLORREF backColour, uint32_t flags, int32_t backMode, int32_t enableMode) {
  if (rect == nullptr) return;
  const LabelText label(window, text);
  const char *s = label.empty() ? "" : label.get();
  size_t trimmed = std::strlen(s);
  while (trimmed > 0 && s[trimmed - 1] == ' ') --trimmed;
  const bool hasText = trimmed > 0;
  const bool enabled =
      enableMode == UIP_LABEL_ENABLED || (enableMode != UIP_LABEL_DISABLED && IsWindowEnabled(window) != FALSE);
  const WinInfo *info = UIP_win32_win_info(window);

  RECT textRect = *rect;
  int32_t block = 0;
  if (hasText) {
    COLORREF back = backColour;
    if (backMode == OPAQUE) {
      if (const WinInfo *parent = UIP_win32_win_info(GetParent(window))) back = parent->bgColor;
    }
    SetBkColor(dc, back);
    SetBkMode(dc, backMode);
    SetTextColor(dc, enabled ? textColour : GetSysColor(COLOR_GRAYTEXT));
    if (info != nullptr) {
      if (HFONT font = label_font(info)) SelectObject(dc, font);
    }
    const int feeds = count_line_feeds(s);
    const SIZE whole = extent(dc, s, std::strlen(s));
    if (feeds > 0) {
      flags &= ~static_cast<uint32_t>(DT_SINGLELINE);
      block = whole.cy * (feeds + 1);
      if ((flags & DT_VCENTER) != 0) {
        textRect.top = (rect->top + rect->bottom) / 2 - block / 2;
        textRect.bottom = textRect.top + block;
      } else if ((flags & DT_BOTTOM) != 0) {
        textRect.top = rect->bottom - block;
        textRect.bottom = rect->bottom;
      }
    } else {
      flags |= DT_SINGLELINE;
      block = whole.cy;
    }
  }

  if (image != nullptr && info != nullptr) {
    int32_t w = UIP_win32_GetIconWidth(static_cast<HICON>(image));
    int32_t h = w;
    bool isBitmap = false;
    if (w == 0 && GetObjectType(image) == OBJ_BITMAP) {
      BITMAP bm{};
      GetObjectA(image, sizeof bm, &bm);
      w = bm.bmWidth;
      h = bm.bmHeight;
      isBitmap = true;
    }
    int32_t left, top;
    if (info->kind == UIP_WI_PTAB) {
      left = rect->left;
      top = (rect->top + rect->bottom - h) / 2;
      textRect.left += w + 3;
    } else {
      left = (rect->left + rect->right) / 2 - w / 2;
      if (hasText)
        UIP_win32_PlaceIconAndLabel(window, block, h, rect, &top, &textRect);
      else
        top = (rect->top + rect->bottom) / 2 - h / 2;
    }
    draw_image(window, dc, image, left, top, w, h, isBitmap, enabled);
  }

  if (!hasText) return;
  if (info != nullptr && !UIP_win32_IsTextButtonKind(info->kind) && enableMode != UIP_LABEL_ENABLED)
    flags |= DT_NOPREFIX;
  DrawTextA(dc, s, -1, &textRect, flags);
}

void UIP_win32_DrawFrame(HWND window, const char *label, uint32_t flags, RECT *rect, COLORREF backColour,
                         COLORREF foreColour, uint32_t style) {
  if (rect == nullptr) return;
  HDC dc = GetDC(window);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = GetCurrentObject(dc, OBJ_PEN);
  COLORREF base = backColour;
  if (const WinInfo *info = UIP_win32_win_info(window); info != nullptr && UIP_win32_IsEditKind(info->kind)) {
    if (const WinInfo *parent = UIP_win32_win_info(GetParent(window))) base = parent->bgColor;
  }
  COLORREF shade[4] = {0, 0, 0, 0};
  UIP_win32_Make3DColors(base, shade);
  const COLORREF shadow = shade[0], face = shade[1], highlight = shade[2];
  const COLORREF black = UIP_win32_MakeColor(0, 0, 0);

  const int32_t L = rect->left, R = rect->right - 1, B = rect->bottom - 1;
  int32_t T = rect->top;
  size_t length = 0;
  SIZE labelSize{0, 0};
  if (label != nullptr) {
    length = std::strlen(label);
    labelSize = extent(dc, label, length);
    T += UIP_win32_GetPanelTitleOffset(window);
  }

  std::vector<HPEN> pens;
  auto pen = [&pens](int penStyle, int width, COLORREF colour) {
    pens.push_back(CreatePen(penStyle, width, colour));
    return pens.back();
  };
  auto topLeft = [&](HPEN p, int i) { run(dc, p, {{L + i, B - i}, {L + i, T + i}, {R - i, T + i}}); };
  auto bottomRight = [&](HPEN p, int i) { run(dc, p, {{R - i, T + i}, {R - i, B - i}, {L + i, B - i}}); };
  const bool newShell = new_shell_look();

  switch (style) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
      static constexpr int kStyle[8] = {0, PS_SOLID, PS_SOLID, PS_SOLID, PS_DASH, PS_DASH, PS_DOT, PS_DOT};
      static constexpr int kWidth[8] = {0, 1, 2, 3, 1, 2, 1, 2};
      HPEN p = pen(kStyle[style], kWidth[style], foreColour);
      run(dc, p, {{L, T}, {R, T}, {R, B}});
      run(dc, p, {{R, B}, {L, B}, {L, T}});
      break;
    }
    case 8: case 10: {
      HPEN p1 = pen(PS_SOLID, 1, style == 8 ? highlight : shadow);
      HPEN p2 = pen(PS_SOLID, 1, style == 8 ? shadow : highlight);
      topLeft(p1, 0);
      bottomRight(p2, 0);
      break;
    }
    case 9: {
      HPEN p1 = pen(PS_SOLID, 1, highlight), p2 = pen(PS_SOLID, 1, shadow), p3 = pen(PS_SOLID, 1, black);
      if (newShell) {
        run(dc, p1, {{L, B - 1}, {L, T}, {R - 1, T}});
        run(dc, p2, {{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T + 1}});
        run(dc, p3, {{L, B}, {R, B}, {R, T}});
      } else {
        topLeft(p1, 0);
        topLeft(p1, 1);
        bottomRight(p2, 0);
        bottomRight(p2, 1);
      }
      break;
    }
    case 11: {
      HPEN p1 = pen(PS_SOLID, 1, shadow), p2 = pen(PS_SOLID, 1, highlight), p3 = pen(PS_SOLID, 1, face),
           p4 = pen(PS_SOLID, 1, black);
      if (newShell) {
        run(dc, p4, {{L, B - 1}, {L, T}, {R - 1, T}});
        run(dc, p1, {{L + 1, B - 2}, {L + 1, T + 1}, {R - 2, T + 1}});
        run(dc, p2, {{L, B}, {R, B}, {R, T}});
      } else {
        topLeft(p1, 0);
        topLeft(p4, 1);
        bottomRight(p2, 0);
        bottomRight(p3, 1);
      }
      break;
    }
    case 12: case 13: case 14: case 15: {
      const bool in = style == 12 || style == 13;
      HPEN p1 = pen(PS_SOLID, 1, in ? shadow : highlight), p2 = pen(PS_SOLID, 1, in ? highlight : shadow);
      const int depth = style == 12 || style == 14 ? 1 : 2;
      for (int i = 0; i < depth; ++i) topLeft(p1, i);
      for (int i = depth; i < 2 * depth; ++i) topLeft(p2, i);
      for (int i = 0; i < depth; ++i) bottomRight(p2, i);
      for (int i = depth; i < 2 * depth; ++i) bottomRight(p1, i);
      break;
    }
    default:
      break;
  }

  if (length > 0 && style != 0) {
    const int32_t mean = labelSize.cx / static_cast<int32_t>(length);
    rect->left += mean;
    rect->right -= mean;
    rect->bottom = rect->top + labelSize.cy;
    UIP_win32_DrawLabel(window, dc, label, nullptr, rect, foreColour, backColour, flags, OPAQUE,
                        UIP_LABEL_FOLLOW_WINDOW);
  }

  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  ReleaseDC(window, dc);
  for (HPEN p : pens) DeleteObject(p);
}

HBRUSH UIP_win32_CreateBackBrush(HDC dc, const WinInfo *info) {
  if (info == nullptr) return CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  if (info->pattern < 1 || info->pattern > 7) return CreateSolidBrush(info->bgColor);
  PatternRow &row = g_patterns[info->pattern - 1];
  if (row.bitmap != nullptr && (row.fg != info->fgColor || row.bg != info->bgColor)) {
    DeleteObject(row.bitmap);
    row.bitmap = nullptr;
  }
  if (row.bitmap == nullptr) {
    row.bitmap = CreateCompatibleBitmap(dc, 8, 8);
    if (row.bitmap != nullptr) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, row.bitmap);
      for (int i = 0; i < 64; ++i)
        SetPixel(mem, i % 8, i / 8, (row.bits[i / 8] & (1u << (i % 8))) != 0 ? info->fgColor : info->bgColor);
      SelectObject(mem, old);
      DeleteDC(mem);
      row.fg = info->fgColor;
      row.bg = info->bgColor;
    }
  }
  if (row.bitmap == nullptr) return CreateSolidBrush(info->bgColor);
  return CreatePatternBrush(row.bitmap);
}

BOOL CALLBACK UIP_win32_GrayStringIconProc(HDC dc, LPARAM data, int) {
  DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(data));
  return TRUE;
}

BOOL CALLBACK UIP_win32_DrawStateIconProc(HDC dc, LPARAM data, WPARAM, int width, int height) {
  DrawIconEx(dc, 0, 0, reinterpret_cast<HICON>(data), width, height, 0, nullptr, DI_NORMAL);
  return TRUE;
}

const uint8_t *UIP_win32_PatternBits(int32_t pattern) {
  return pattern >= 1 && pattern <= 7 ? g_patterns[pattern - 1].bits : nullptr;
}
