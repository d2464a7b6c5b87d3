// The resource appliers: each carries one resource value of an entity over
// to its native window: colours, font, cursor, pattern, frame style,
// resize flags, decorations, centring, minimum size, visibility, enabled
// state, default and cancel buttons, labels, icons, the accelerators of
// text buttons, justification, options, text limits and texts, scroll-bar
// and slider settings. Generation calls them in a fixed order per kind
// right after the native window exists; the attribute setters call one of
// them right after they changed the entity's value.
//
// An applier reads the current value from the entity and knows nothing of
// the old one. Each takes (environment, slot) and does nothing (no error)
// for slot 0, a slot without record or an entity without native window;
// only SetLabelResource records errors. Native menu entries (menu roots,
// items, separators and sets) are handed to the native menus (w32menu.h):
// the appliers never treat their menu handles as windows.
#ifndef PONTAL_WIN32_WGTAPPLY_H
#define PONTAL_WIN32_WGTAPPLY_H

#include <cstdint>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

// The two colour selectors of SetColorResource and SetDefaultColor.
enum { UIP_APPLY_FG = 5006, UIP_APPLY_BG = 5007 };

// The look-and-feel font of the kind, else named font 0, set on the native
// window (with force and no window: handed to the portability layer).
HFONT SetDefaultFont(int32_t env, Entno slot, int32_t force);
// A text button's mnemonic and the accelerators of its key elements.
int32_t SetKeyEltResource(int32_t env, Entno slot);
// Enables or greys a command of the window's system menu, when it has one.
void EnableSysMenuCommand(HWND window, UINT command, int32_t on);

// The font description's fields as the font applier reads them: 1 with the
// face, style bits, height and charset of UIP_win32_GetFont, 0 for a
// description of fewer than four fields (nothing written then).
struct FontRequest {
  char face[1024];
  uint32_t style;
  int32_t height;
  uint32_t charset;
};
int32_t UIP_wgtgen_ParseFontDesc(const char *desc, FontRequest *out);
// The row of the look-and-feel record a kind reads, -1 for a kind without.
int32_t UIP_wgtgen_LookRow(EntType kind);

#endif
