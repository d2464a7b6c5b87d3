/* The font cache through which every font of the toolkit is made. The
 * first font ever made is the toolkit's default font. Fonts and cache
 * entries live until the process ends. */
#ifndef PONTAL_WIN32_W32FONT_H
#define PONTAL_WIN32_W32FONT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

/* Style bits of a cached font. */
enum { UIP_FONT_BOLD = 2, UIP_FONT_ITALIC = 4, UIP_FONT_FIXED = 8 };

/* One cached font, newest first. */
struct FontCacheEntry {
  char *face;        /* own copy of the face asked for */
  uint32_t style;    /* UIP_FONT_* */
  int32_t height;    /* as passed to CreateFontA */
  uint32_t charset;
  HFONT font;
  FontCacheEntry *next;
};

/* The font maker the cache calls (CreateFontA unless a test puts its own
 * in place); returns the previous one. Null restores CreateFontA. */
using UIP_FontMaker = HFONT (*)(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision,
                                DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
UIP_FontMaker UIP_win32_SetFontMaker(UIP_FontMaker maker);

#endif
