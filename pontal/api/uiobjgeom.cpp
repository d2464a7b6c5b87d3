// Services on generated objects: re-applying resize flags, keyboard focus,
// mouse cursors, property pages, positions between objects and the screen,
// window states (maximise, minimise, restore, MDI arrangement, flash,
// raise), invalidation, clipboard and selection of text fields, display
// modes, and questions about the screen and the mouse. Every failure is
// local: nothing is changed before a check fails.
#include <cstring>

#include "platform/winuser.h"
#include "pontal/api/defprocs.h"
#include "pontal/api/uiobjutil.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/uifocus.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiapi.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32rsrc.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32cbox.h"
#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32lbox.h"
#include "pontal/win32/w32mdi.h"
#include "pontal/win32/w32modal.h"
#include "pontal/win32/w32ptab.h"
#include "pontal/win32/w32sbut.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

// Kinds whose cursor can be shown or stored.
bool TakesCursor(EntType kind) {
  return (kind >= KIND_WINDOW && kind <= KIND_QVMENUAREA) || kind == KIND_QVMENU || kind == KIND_PROPERTYSHEET ||
         kind == KIND_PROPERTYPAGE || (kind >= KIND_TEXTBUTTON && kind <= KIND_SCROLLBAR) ||
         (kind >= KIND_CHOICEBOX && kind <= KIND_DRAWAREA) || (kind >= KIND_PUMENU && kind <= KIND_TOOLBAR);
}

// Kinds that take the focus through the entity layer.
bool TakesFocus(EntType kind) {
  switch (kind) {
    case KIND_PANEL: case KIND_SPANL: case KIND_QVMENUAREA: case KIND_QVMENU: case KIND_TEXTBUTTON:
    case KIND_TEXTEDIT: case KIND_LISTBOX: case KIND_SCROLLBAR: case KIND_CHOICEBOX: case KIND_SLIDER:
      return true;
    default: return kind >= KIND_PUMENU && kind <= KIND_TOOLBAR;
  }
}

// Kinds that can be invalidated (the rectangle form also takes property
// sheets, pages, tabs and shift buttons).
bool Invalidates(EntType kind, bool withSheets) {
  if (withSheets && kind >= KIND_PROPERTYSHEET && kind <= KIND_PROPERTYPAGESHIFT) return true;
  return (kind >= KIND_WINDOW && kind <= KIND_QVMENUAREA) || (kind >= KIND_TEXTBUTTON && kind <= KIND_SCROLLBAR) ||
         (kind >= KIND_CHOICEBOX && kind <= KIND_DRAWAREA) || (kind >= KIND_PUMENU && kind <= KIND_TOOLBAR);
}

// Focuses a window: its first focusable entity, else the window itself.
void FocusWindow(int32_t env, Entno window, HWND native) {
  const Entno first = UIP_FindFirstFocusable(env, window);
  HWND control = ObjWindow(env, first);
  if (first != 0 && ObjInRange(env, first))
    UIP_win32_FocusWindow(native, control);
  else
    UIP_win32_GiveFocus(native);
}

int32_t Invalidate(int32_t env, int32_t object, const int32_t *rect, bool withSheets, int line) {
  const WgtRecord *rec = ObjEntity(env, object, line);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, static_cast<Entno>(object));
  if (!Invalidates(kind, withSheets)) {
    RecordError(env, 2, kObjSource, line, kind);
    return -1;
  }
  if (rec->handle == nullptr) {
    RecordError(env, 2, kObjSource, line, object);
    return -1;
  }
  if (rect != nullptr) {
    const RECT r{rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]};
    UIP_win32_InvalidateRect(static_cast<HWND>(rec->handle), &r);
  } else {
    UIP_win32_InvalidateRect(static_cast<HWND>(rec->handle), nullptr);
  }
  return 0;
}

// A generated object's record and window record; error 2 with the object id
// when either is missing.
WgtRecord *Generated(int32_t env, int32_t object, WinInfo **info, int line) {
  WgtRecord *rec = ObjEntity(env, object, line);
  if (rec == nullptr) return nullptr;
  *info = rec->handle != nullptr ? UIP_win32_win_info(static_cast<HWND>(rec->handle)) : nullptr;
  if (rec->handle == nullptr || *info == nullptr) {
    RecordError(env, 2, kObjSource, line, object);
    return nullptr;
  }
  return rec;
}

}  // namespace

int32_t UIP_ApplyResizeFlags(int32_t env, int32_t object) {
  if (!ObjInRange(env, object)) return -1;
  const auto slot = static_cast<Entno>(object);
  const WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr || DbKind(env, slot) == KIND_WINDOW || rec->handle == nullptr) return -1;
  const WgtRecord *reference = DbRecord(env, rec->parent);
  ResBox old{};
  if (DbKind(env, rec->parent) == KIND_QVMENU) {
    // Inside a QV menu the area that shows the object is the reference.
    Entno area = 0;
    if (const auto *item = DbRecOfKind<QVMenuItemRec>(env, slot, KIND_QVMENUITEM))
      area = static_cast<Entno>(item->areaLink);
    else if (DbKind(env, slot) == KIND_PANEL)
      area = static_cast<Entno>(KindRecord<QVMenuRec>(const_cast<WgtRecord *>(reference))->areaLink);
    const auto *shown = DbRecOfKind<QVMenuAreaRec>(env, area, KIND_QVMENUAREA);
    if (shown == nullptr) return -1;
    reference = &shown->hd;
    old = shown->layout != shown->layoutAtCreation ? shown->box2 : shown->hd.box;
  } else {
    if (reference == nullptr) return -1;
    old = reference->box;
  }
  if (reference->handle == nullptr) return -1;
  const int32_t box[4] = {old.x, old.y, old.w, old.h};
  UIP_win32_ApplyResizeFlags(static_cast<HWND>(rec->handle), static_cast<HWND>(reference->handle), box);
  return 0;
}

int32_t UI_uiapi_ApplyResizeFlags(int32_t object) { return UIP_ApplyResizeFlags(1, object); }

int32_t UIP_ObjectGainFocus(int32_t env, int32_t object) {
  if (!ObjInRange(env, object)) return -1;
  const auto slot = static_cast<Entno>(object);
  const WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, slot);
  if (kind == KIND_WINDOW) {
    HWND native = static_cast<HWND>(rec->handle);
    if (native != nullptr && UIP_win32_IsModalDisabled(native) != 0) return -1;
    FocusWindow(env, slot, native);
    return 0;
  }
  if (!TakesFocus(kind)) return -1;
  HWND window = ObjWindow(env, DbGetWgtWinId(env, slot));
  if (window != nullptr && UIP_win32_IsModalDisabled(window) != 0) return -1;
  if (rec->handle == nullptr) return -1;
  return UIP_SetFocus(env, slot);
}

int32_t UI_uiapi_ObjectGainFocus(int32_t object) { return UIP_ObjectGainFocus(1, object); }

int32_t UIP_ObjectUseCursor(int32_t env, int32_t object, const char *name) {
  const WgtRecord *rec = ObjEntity(env, object, __LINE__);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, static_cast<Entno>(object));
  if (!TakesCursor(kind)) {
    RecordError(env, 2, kObjSource, __LINE__, kind);
    return -1;
  }
  if (name == nullptr || name[0] == '\0') return 0;
  if (rec->handle == nullptr) {
    RecordError(env, 2, kObjSource, __LINE__, object);
    return -1;
  }
  HCURSOR cursor = UIP_load_cursor_by_name(name);
  if (cursor != nullptr) UIP_xcompat_SetCursor(cursor);
  return 0;
}

int32_t UI_uiapi_ObjectUseCursor(int32_t object, const char *name) { return UIP_ObjectUseCursor(1, object, name); }

int32_t UIP_ObjectSetCursor(int32_t env, int32_t object, const char *name) {
  WgtRecord *rec = ObjEntity(env, object, __LINE__);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, static_cast<Entno>(object));
  if (!TakesCursor(kind)) {
    RecordError(env, 2, kObjSource, __LINE__, kind);
    return -1;
  }
  if (rec->std.cursor != nullptr && name != nullptr && UI_uiapi_Strcmp(rec->std.cursor, name) == 0) return 0;
  DbReplaceText(rec->std.cursor, name != nullptr && name[0] != '\0' ? name : nullptr);
  SetCursorResource(env, static_cast<Entno>(object));
  return 0;
}

int32_t UI_uiapi_ObjectSetCursor(int32_t object, const char *name) { return UIP_ObjectSetCursor(1, object, name); }

// ---- Property pages ----

int32_t UIP_SetPropertyPage(int32_t env, int32_t page) {
  const WgtRecord *rec = ObjEntity(env, page, __LINE__);
  if (rec == nullptr) return -1;
  if (DbKind(env, static_cast<Entno>(page)) != KIND_PROPERTYPAGE) {
    RecordError(env, 2, kObjSource, __LINE__, page);
    return -1;
  }
  PropertyPageToggle(env, KindRecord<PropertyPageRec>(const_cast<WgtRecord *>(rec))->tab);
  return 0;
}

int32_t UI_uiapi_SetPropertyPage(int32_t page) { return UIP_SetPropertyPage(1, page); }

int32_t UIP_GetPropertyPageByIndex(int32_t env, int32_t sheet, int32_t index) {
  if (sheet == 0) {
    RecordError(env, 2, kObjSource, __LINE__, 0);
    return -1;
  }
  const auto *rec = ObjInRange(env, sheet) ? DbRecOfKind<PropertySheetRec>(env, static_cast<Entno>(sheet),
                                                                           KIND_PROPERTYSHEET)
                                           : nullptr;
  if (rec == nullptr) return -1;
  int32_t position = 1;
  uint32_t steps = 0;
  for (Entno at = rec->firstPage; at != 0 && steps <= DbEnv(env)->highest; ++steps, ++position) {
    if (position == index) return at;
    at = DbNextSibling(env, at);
  }
  return rec->activePage;
}

int32_t UI_uiapi_GetPropertyPageByIndex(int32_t sheet, int32_t index) {
  return UIP_GetPropertyPageByIndex(1, sheet, index);
}

int32_t UIP_GetActivePropertyPage(int32_t env, int32_t sheet) {
  if (sheet == 0) {
    RecordError(env, 2, kObjSource, __LINE__, 0);
    return -1;
  }
  const auto *rec = ObjInRange(env, sheet) ? DbRecOfKind<PropertySheetRec>(env, static_cast<Entno>(sheet),
                                                                           KIND_PROPERTYSHEET)
                                           : nullptr;
  return rec != nullptr ? rec->activePage : -1;
}

int32_t UI_uiapi_GetActivePropertyPage(int32_t sheet) { return UIP_GetActivePropertyPage(1, sheet); }

int32_t UIP_GetPropertyPageTab(int32_t env, int32_t page) {
  if (page == 0) {
    RecordError(env, 2, kObjSource, __LINE__, 0);
    return -1;
  }
  const auto *rec =
      ObjInRange(env, page) ? DbRecOfKind<PropertyPageRec>(env, static_cast<Entno>(page), KIND_PROPERTYPAGE) : nullptr;
  return rec != nullptr ? rec->tab : -1;
}

int32_t UI_uiapi_GetPropertyPageTab(int32_t page) { return UIP_GetPropertyPageTab(1, page); }

int32_t UI_uiapi_EditPropertyPageLabel(int32_t page, int32_t maxLength, const char *text) {
  if (!ObjInRange(1, page)) return -1;
  return UIP_PTabEditLabel(1, static_cast<Entno>(page), maxLength, text);
}

// ---- Positions ----

int32_t UIP_TranslatePosition(int32_t env, int32_t source, const int32_t *point, int32_t target, int32_t *result) {
  if (point == nullptr || result == nullptr) return -1;
  POINT p{point[0], point[1]};
  if (source != 0 && source != -1) {
    HWND window = ObjWindow(env, source);
    if (window == nullptr || !ClientToScreen(window, &p)) return -1;
  }
  if (target != 0 && target != -1) {
    HWND window = ObjWindow(env, target);
    if (window == nullptr || !ScreenToClient(window, &p)) return -1;
  }
  result[0] = p.x;
  result[1] = p.y;
  return 0;
}

int32_t UI_uiapi_TranslatePosition(int32_t source, const int32_t *point, int32_t target, int32_t *result) {
  return UIP_TranslatePosition(1, source, point, target, result);
}

int32_t UIP_GetObjectCursorPos(int32_t env, int32_t object, int32_t *result) {
  if (result == nullptr) return -1;
  POINT p{0, 0};
  if (!GetCursorPos(&p)) return -1;
  if (object != 0 && object != -1) {
    HWND window = ObjWindow(env, object);
    if (window == nullptr || !ScreenToClient(window, &p)) return -1;
  }
  result[0] = p.x;
  result[1] = p.y;
  return 0;
}

int32_t UI_uiapi_GetObjectCursorPos(int32_t object, int32_t *result) { return UIP_GetObjectCursorPos(1, object, result); }

// ---- Window states ----

int32_t UIP_WindowConfigure(int32_t env, int32_t window, int32_t operation) {
  if (window == 0) {
    RecordError(env, 2, kObjSource, __LINE__, 0);
    return -1;
  }
  const WgtRecord *rec = ObjInRange(env, window) ? DbRecord(env, static_cast<Entno>(window)) : nullptr;
  const EntType kind = DbKind(env, static_cast<Entno>(window));
  if (rec != nullptr && kind != KIND_WINDOW) {
    RecordError(env, 2, kObjSource, __LINE__, kind);
    return -1;
  }
  if (rec == nullptr || rec->handle == nullptr) {
    RecordError(env, 2, kObjSource, __LINE__, 0);
    return -1;
  }
  HWND native = static_cast<HWND>(rec->handle);
  WinInfo *info = UIP_win32_win_info(native);
  if (info == nullptr) return -1;
  const auto slot = static_cast<Entno>(window);
  const bool mdiChild = (KindRecord<WindowRec>(const_cast<WgtRecord *>(rec))->options & 2) != 0;
  const bool shown = DbIsVisible(env, slot, 1) != 0;
  switch (operation) {
    case 0:
    case 1:
      if (shown)
        ShowWindow(native, operation == 0 ? SW_SHOWMAXIMIZED : SW_SHOWMINIMIZED);
      else
        info->state |= operation == 0 ? UIP_WIS_MAXIMIZE : UIP_WIS_MINIMIZE;
      if (mdiChild) {
        // A placement waiting for the child becomes its restore rectangle.
        if ((info->state & UIP_WIS_PLACEMENT) != 0) info->state = (info->state & ~UIP_WIS_PLACEMENT) | UIP_WIS_RESTORE;
      } else if (operation == 0 && !shown && (info->state & UIP_WIS_PLACEMENT) != 0) {
        info->state &= ~(UIP_WIS_PLACEMENT | UIP_WIS_RELAYOUT);
      }
      return 0;
    case 2:
      if (mdiChild)
        SendMessageA(GetParent(native), WM_MDIRESTORE, reinterpret_cast<WPARAM>(native), 0);
      else
        ShowWindow(native, SW_RESTORE);
      return 0;
    case 3: UIP_win32_MDITile(native); return 0;
    case 4: UIP_win32_MDICascade(native); return 0;
    case 5: UIP_win32_MDIArrangeIcons(native); return 0;
    case 6: FocusWindow(env, slot, native); return 0;
    case 7: FlashWindow(native, TRUE); return 0;
    case 8: SetWindowPos(native, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW); return 0;
    default: RecordError(env, 2, kObjSource, __LINE__, operation); return -1;
  }
}

int32_t UI_uiapi_WindowConfigure(int32_t window, int32_t operation) { return UIP_WindowConfigure(1, window, operation); }

// ---- Invalidation, text fields, display modes ----

int32_t UIP_RectInval(int32_t env, int32_t object, const int32_t *rect) {
  return Invalidate(env, object, rect, true, __LINE__);
}

int32_t UI_uiapi_RectInval(int32_t object, const int32_t *rect) { return UIP_RectInval(1, object, rect); }

int32_t UI_uiapi_ObjectInval(int32_t object) { return Invalidate(1, object, nullptr, false, __LINE__); }

int32_t UIP_ObjectExtendedOpt(int32_t env, int32_t object, int32_t operation) {
  WinInfo *info = nullptr;
  const WgtRecord *rec = Generated(env, object, &info, __LINE__);
  if (rec == nullptr) return -1;
  HWND native = static_cast<HWND>(rec->handle);
  int32_t done = 0;
  switch (DbKind(env, static_cast<Entno>(object))) {
    case KIND_TEXTEDIT: done = UIP_win32_TEditExtendedOpt(native, operation); break;
    case KIND_CHOICEBOX:
      if (info->kind == UIP_WI_CBOX)
        done = UIP_win32_CBoxExtendedOpt(native, operation);
      else if (info->kind == UIP_WI_SBUT)
        done = UIP_win32_SButExtendedOpt(native, operation);
      break;
    default: break;
  }
  if (done == 0) {
    RecordError(env, 20, kObjSource, __LINE__, object);
    return -2;
  }
  return 0;
}

int32_t UI_uiapi_ObjectExtendedOpt(int32_t object, int32_t operation) {
  return UIP_ObjectExtendedOpt(1, object, operation);
}

int32_t UIP_ObjectDisplayMode(int32_t env, int32_t object, int32_t mode) {
  WinInfo *info = nullptr;
  WgtRecord *rec = Generated(env, object, &info, __LINE__);
  if (rec == nullptr) return -1;
  switch (DbKind(env, static_cast<Entno>(object))) {
    case KIND_LISTBOX: UIP_win32_LBoxSetRedraw(info, mode == 0 ? 1 : 0); return 0;
    case KIND_PUMENU: KindRecord<PUMenuRec>(rec)->deferredUpdate = static_cast<uint32_t>(mode); return 0;
    default: RecordError(env, 20, kObjSource, __LINE__, object); return -2;
  }
}

int32_t UI_uiapi_ObjectDisplayMode(int32_t object, int32_t mode) { return UIP_ObjectDisplayMode(1, object, mode); }

int32_t UI_uiapi_GetScrolledPanelPos(int32_t panel, int32_t *result) {
  HWND native = ObjWindow(1, panel);
  if (native == nullptr || DbKind(1, static_cast<Entno>(panel)) != KIND_SPANL) {
    RecordError(1, 2, kObjSource, __LINE__, panel);
    return -1;
  }
  int32_t hmin = 0, hmax = 0, hpos = 0, vmin = 0, vmax = 0, vpos = 0;
  const int32_t got = UIP_win32_GetScrolledPanelPos(native, &hmin, &hmax, &hpos, &vmin, &vmax, &vpos);
  if (got == 0 && result != nullptr) {
    result[0] = hpos;
    result[1] = vpos;
  }
  return got;
}

int32_t UI_uiapi_TextSelect(int32_t object, int32_t mode, int32_t start, int32_t end) {
  WinInfo *info = nullptr;
  const WgtRecord *rec = Generated(1, object, &info, __LINE__);
  if (rec == nullptr) return -1;
  HWND native = static_cast<HWND>(rec->handle);
  const EntType kind = DbKind(1, static_cast<Entno>(object));
  if (kind == KIND_TEXTEDIT) return UIP_win32_TEditTextSelect(native, mode, start, end);
  if (kind == KIND_CHOICEBOX) {
    if (info->kind == UIP_WI_SBUT) return UIP_win32_SButTextSelect(native, mode, start, end);
    return -1;
  }
  RecordError(1, 2, kObjSource, __LINE__, kind);
  return -1;
}

int32_t UI_uiapi_TextEnableMenu(int32_t object, int32_t on) {
  HWND native = ObjWindow(1, object);
  if (native == nullptr) {
    RecordError(1, 2, kObjSource, __LINE__, object);
    return -1;
  }
  const EntType kind = DbKind(1, static_cast<Entno>(object));
  if (kind != KIND_TEXTEDIT) {
    RecordError(1, 2, kObjSource, __LINE__, kind);
    return -1;
  }
  UIP_win32_TextEnableMenu(native, on);
  return 0;
}

// ---- Screen and mouse ----

int32_t UI_uiapi_GetNumMouseButtons(void) { return GetSystemMetrics(SM_CMOUSEBUTTONS); }

int32_t UI_uiapi_GetScreenResolution(int32_t *width, int32_t *height) {
  if (width == nullptr || height == nullptr) return -1;
  return UIP_win32_GetScreenSize(width, height);
}

int32_t UI_uiapi_Beep(void) {
  UIP_xcompat_Beep();
  return 0;
}
