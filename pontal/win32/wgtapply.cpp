// The resource appliers (see wgtapply.h): the enabled state.
#include "pontal/win32/wgtapply.h"

#include "pontal/db/errordb.h"
#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/wininfo.h"

namespace {

// Kinds whose native window follows the enabled word.
bool FollowsEnabled(EntType kind) {
  return (kind >= KIND_WINDOW && kind <= KIND_QVMENUAREA) || kind == KIND_QVMENUITEM ||
         kind == KIND_PROPERTYSHEET || kind == KIND_PROPERTYPAGE || (kind >= KIND_PROPERTYPAGESHIFT &&
         kind <= KIND_SCROLLBAR) || (kind >= KIND_CHOICEBOX && kind <= KIND_DRAWAREA) ||
         (kind >= KIND_PUMENU && kind <= KIND_TOOLBAR);
}

// Buttons that may hold the mouse capture from press to release.
bool Captures(EntType kind) {
  return kind == KIND_TEXTBUTTON || kind == KIND_QVMENUITEM || kind == KIND_PROPERTYPAGESHIFT;
}

}  // namespace

int32_t SetEnabledResource(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr || rec->handle == nullptr) return 0;
  HWND window = static_cast<HWND>(rec->handle);
  const EntType kind = DbKind(env, slot);
  const uint16_t enabled = rec->std.enabled;
  if (Captures(kind) && enabled == 0) {
    WinInfo *info = UIP_win32_win_info(window);
    if (info != nullptr && (info->flags & UIP_WIF_CAPTURED) != 0) {
      // Disabling a held button would swallow its release: wait for it.
      info->flags |= UIP_WIF_DISABLEPENDING;
      return 0;
    }
  }
  if (!FollowsEnabled(kind) || enabled > 1) return 0;
  UIP_win32_SetEnabled(window, enabled);
  return 0;
}

// The appliers generation will bring: until then no entity has a native
// window they would have to bring up to date.
int32_t SetVisibilityResource(int32_t, Entno) { return 0; }
int32_t SetPenResource(int32_t, Entno) { return 0; }
int32_t SetColorResource(int32_t, Entno, int32_t) { return 0; }
int32_t SetDefaultColor(int32_t, Entno, int32_t) { return 0; }
int32_t SetRzflagsResource(int32_t, Entno) { return 0; }
HFONT SetFontResource(int32_t, Entno, int32_t) { return nullptr; }
int32_t SetCursorResource(int32_t, Entno) { return 0; }
int32_t SetWinPartsResource(int32_t, Entno) { return 0; }
int32_t SetWorkAreaResource(int32_t, Entno) { return 0; }
int32_t SetJustifResource(int32_t, Entno) { return 0; }
int32_t SetOptFlagsResource(int32_t, Entno) { return 0; }
int32_t SetMaxlenResource(int32_t, Entno) { return 0; }
int32_t SetSelectionFlagsResource(int32_t, Entno) { return 0; }
int32_t SetSelectionStateResource(int32_t, Entno) { return 0; }
int32_t SetDefaultCancelResource(int32_t, Entno) { return 0; }
int32_t SetLabelResource(int32_t env, Entno slot, int32_t) {
  const WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr || rec->handle == nullptr) {
    RecordError(env, 2, "wgtres", __LINE__, slot);
    return -1;
  }
  return 0;
}
int32_t SetIconResource(int32_t, Entno) { return 0; }
int32_t SetLBoxNumColsResource(int32_t, Entno) { return 0; }
int32_t SetLBoxColWidthResource(int32_t, Entno) { return 0; }
