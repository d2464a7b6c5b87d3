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

// The two colour selectors of SetColorResource and SetDefaultColor.
enum { UIP_APPLY_FG = 5006, UIP_APPLY_BG = 5007 };

PONTAL_BEGIN_DECLS
// Colours: which 5006 the foreground, 5007 the background; index 0 takes
// SetDefaultColor, which takes the kind's look-and-feel colour, else the
// kind's system colour. 0.
PONTAL_API int32_t SetColorResource(int32_t env, Entno slot, int32_t which);
PONTAL_API int32_t SetDefaultColor(int32_t env, Entno slot, int32_t which);
// The font description (face, style, size, charset), else the named font,
// else the kind's look-and-feel font, else named font 0: the font applied,
// or null. With force set the default font is handed on even without a
// native window (to the portability layer). A named font index of 12 or
// more is stored back as 0.
PONTAL_API HFONT SetFontResource(int32_t env, Entno slot, int32_t force);
PONTAL_API int32_t SetCursorResource(int32_t env, Entno slot);
PONTAL_API int32_t SetPatternResource(int32_t env, Entno slot);
// Pens 1 to 21 to frame styles; any other value unchanged.
PONTAL_API int32_t MapPenResource(int32_t pen);
PONTAL_API int32_t SetPenResource(int32_t env, Entno slot);
PONTAL_API int32_t SetCellPenResource(int32_t env, Entno slot);
PONTAL_API int32_t SetRzflagsResource(int32_t env, Entno slot);
// Centres a window over the window of its resource file whose object id is
// the window's centre-on id.
PONTAL_API int32_t SetCenterWindowResource(int32_t env, Entno slot);
// The minimum tracking size of a window: its minimum extent, but never more
// than its current size. 0, or -1 for a null record or a slot that is no
// window.
PONTAL_API int32_t UIP_win32_SetWinMinExtResource(int32_t env, Entno slot, MINMAXINFO *info);
// Decorations to window styles and the system menu's commands.
PONTAL_API int32_t SetWinPartsResource(int32_t env, Entno slot);
PONTAL_API int32_t SetHVFlagsResource(int32_t env, Entno slot);
PONTAL_API int32_t SetWorkAreaResource(int32_t env, Entno slot);
PONTAL_API int32_t SetJustifResource(int32_t env, Entno slot);
PONTAL_API int32_t SetOptFlagsResource(int32_t env, Entno slot);
PONTAL_API int32_t SetMaxlenResource(int32_t env, Entno slot);
PONTAL_API int32_t SetInitialTextResource(int32_t env, Entno slot);
PONTAL_API int32_t SetSBarInfoResource(int32_t env, Entno slot);
PONTAL_API int32_t SetScaleInfoResource(int32_t env, Entno slot);
PONTAL_API int32_t SetSelectionFlagsResource(int32_t env, Entno slot);
PONTAL_API int32_t SetSelectionStateResource(int32_t env, Entno slot);
PONTAL_API int32_t SetDefaultCancelResource(int32_t env, Entno slot);
// Shows (visibility word 0) or hides (1) the native window; a window of
// environment 1 is shown through DbShowWindow. The resource editor's
// environment keeps windows and controls as they are.
PONTAL_API int32_t SetVisibilityResource(int32_t env, Entno slot);
// Enables (enabled word 1) or disables (0) the native window; a button
// that holds the mouse capture is disabled only at its release. 0.
PONTAL_API int32_t SetEnabledResource(int32_t env, Entno slot);
// The label of the field that selector names (5100 window, 5200 panel,
// 5500, 5600 and 5800 text buttons and areas, 6500 QV menu item, 6800
// property-page tab, which is laid out again): 0, or -1 with error 2 for
// slot 0 or an entity without native window, error 4 for an unknown
// selector. 6402 (menu items) goes to the native menus.
PONTAL_API int32_t SetLabelResource(int32_t env, Entno slot, int32_t selector);
PONTAL_API int32_t SetIconResource(int32_t env, Entno slot);
// Appliers whose change needs a new native window: ReGenWidget.
PONTAL_API int32_t SetLBoxNumRowsResource(int32_t env, Entno slot);
PONTAL_API int32_t SetLBoxNumColsResource(int32_t env, Entno slot);
PONTAL_API int32_t SetLBoxColWidthResource(int32_t env, Entno slot);
PONTAL_API int32_t SetSubClassResource(int32_t env, Entno slot);
PONTAL_API int32_t SetMaxEltsResource(int32_t env, Entno slot);
// Appliers of values without native counterpart: nothing.
PONTAL_API int32_t SetHeadExtResource(int32_t env, Entno slot);
PONTAL_API int32_t SetHeaderSlackResource(int32_t env, Entno slot);
PONTAL_API int32_t SetActivityResource(int32_t env, Entno slot);
PONTAL_API int32_t SetStyleResource(int32_t env, Entno slot);
PONTAL_API int32_t UnsetAcceleratorResource(int32_t env, Entno slot);
PONTAL_END_DECLS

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
