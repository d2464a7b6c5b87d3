// The font cache. Every font the toolkit uses comes from here, so a face,
// style, height and charset asked for twice is made once. A font that cannot
// be made as asked is made with fewer attributes, then with no face at all,
// and at last the stock system font stands in; whatever stands in is cached
// under the request, so the fallbacks run once per request.
#include "pontal/win32/w32font.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "platform/wingdi.h"
#include "pontal/uiapi.h"

namespace {

FontCacheEntry *g_fonts;  // newest first
UIP_FontMaker g_maker = CreateFontA;

struct Attempt {
  int weight;
  bool italic;
  bool pitch;
  bool all;  // false: height and face only (charset 0)
};

constexpr Attempt kAttempts[] = {
    {-1, true, true, true}, {0, true, true, true}, {0, false, true, true}, {0, false, false, true},
    {0, false, false, false},
};

HFONT make(const char *face, uint32_t style, int32_t height, uint32_t charset) {
  const int weight = (style & UIP_FONT_BOLD) != 0 ? FW_BOLD : FW_NORMAL;
  const DWORD italic = (style & UIP_FONT_ITALIC) != 0 ? TRUE : FALSE;
  const DWORD pitch = (style & UIP_FONT_FIXED) != 0 ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
  for (const char *name : {face, ""}) {
    for (const Attempt &a : kAttempts) {
      HFONT f = a.all ? g_maker(height, 0, 0, 0, a.weight < 0 ? weight : a.weight, a.italic ? italic : FALSE, FALSE,
                                FALSE, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                a.pitch ? pitch : 0, name)
                      : g_maker(height, 0, 0, 0, 0, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, name);
      if (f != nullptr) return f;
    }
  }
  return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

}  // namespace

HFONT UIP_win32_CreateFont(const char *face, uint32_t style, int32_t height, uint32_t charset) {
  if (face == nullptr) face = "";
  for (const FontCacheEntry *e = g_fonts; e != nullptr; e = e->next)
    if (e->style == style && e->height == height && e->charset == charset && UI_uiapi_Stricmp(e->face, face) == 0)
      return e->font;
  HFONT font = make(face, style, height, charset);
  auto *entry = static_cast<FontCacheEntry *>(std::malloc(sizeof(FontCacheEntry)));
  char *copy = strdup(face);
  if (entry == nullptr || copy == nullptr) {
    std::free(entry);
    std::free(copy);
    return font;
  }
  *entry = FontCacheEntry{copy, style, height, charset, font, g_fonts};
  g_fonts = entry;
  return font;
}

HFONT UIP_win32_GetFont(const char *face, uint32_t style, int32_t height, uint32_t charset, int32_t) {
  return UIP_win32_CreateFont(face, style, height, charset);
}

HFONT UIP_win32_GetDefaultFont(char *name, uint32_t *style, int32_t *height, uint32_t *charset) {
  const FontCacheEntry *first = g_fonts;
  if (first == nullptr) return nullptr;
  while (first->next != nullptr) first = first->next;
  if (name != nullptr) {
    std::strncpy(name, first->face, 31);
    name[31] = '\0';
  }
  if (style != nullptr) *style = first->style;
  if (height != nullptr) *height = first->height;
  if (charset != nullptr) *charset = first->charset;
  return first->font;
}

UIP_FontMaker UIP_win32_SetFontMaker(UIP_FontMaker maker) {
  UIP_FontMaker previous = g_maker;
  g_maker = maker != nullptr ? maker : CreateFontA;
  return previous;
}
