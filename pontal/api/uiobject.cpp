// The life cycle of windows and objects: generate (InitWindow), show
// (MapObject, with the nested loop of a blocking modal window), hide
// (UnmapObject), destroy the native window again (UninitWindow, through the
// window's close procedure), reparent before generation, centre, copy,
// delete, repaint and raise. Look-ups are in uifind.cpp, geometry, focus and
// property pages in uiobjgeom.cpp.
//
// A window entity is in turn loaded, generated, shown, hidden and
// un-initialised (loaded again); deletion ends it together with the windows
// that belong to it.
#include <vector>

#include "platform/winuser.h"
#include "pontal/api/defprocs.h"
#include "pontal/api/uievent.h"
#include "pontal/api/uiobjutil.h"
#include "pontal/api/uivoice.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/travers.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/uievent.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32modal.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32ptab.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wgtgen.h"
#include "pontal/win32/xcompat.h"

namespace {

// Kinds shown and hidden through their visibility alone.
bool MapsByVisibility(EntType kind) {
  return kind == KIND_PANEL || kind == KIND_SPANL || kind == KIND_QVMENUAREA || kind == KIND_QVMENU ||
         (kind >= KIND_TEXTBUTTON && kind <= KIND_SCROLLBAR) || (kind >= KIND_CHOICEBOX && kind <= KIND_DRAWAREA) ||
         (kind >= KIND_PUMENU && kind <= KIND_TOOLBAR);
}

// Rebuilds the flat tab order of a window, when window is one.
void RebuildTabs(int32_t env, Entno window) {
  if (DbRecordOf(env, window, KIND_WINDOW) != nullptr) BuildLinearTabList(env, window);
}

// Checks of a menu root being mapped or unmapped as a menu bar: its parent
// a generated window and (when mapping) the root generated; 0 or -1.
int32_t MenuBarChecks(int32_t env, Entno root, bool needRoot, int line) {
  const WgtRecord *rec = DbRecord(env, root);
  const WgtRecord *parent = DbRecordOf(env, rec->parent, KIND_WINDOW);
  if (parent == nullptr || parent->handle == nullptr || (needRoot && rec->handle == nullptr)) {
    RecordError(env, 2, kObjSource, line, root);
    return -1;
  }
  return 0;
}

// The windows of the top-level list that belong to window, directly or
// through windows that belong to it, deepest last.
std::vector<Entno> OwnedWindows(int32_t env, Entno window) {
  std::vector<Entno> owned{window};
  const EntDB *db = DbEnv(env);
  for (size_t i = 0; i < owned.size() && owned.size() <= db->highest; ++i) {
    for (Entno at = db->firstWindow; at != 0; at = DbNextSibling(env, at)) {
      const WgtRecord *rec = DbRecord(env, at);
      if (rec != nullptr && rec->parent == owned[i] && at != window) owned.push_back(at);
    }
  }
  owned.erase(owned.begin());
  return owned;
}

}  // namespace

// ---- Shared checks (uiobjutil.h) ----

WgtRecord *ObjEntity(int32_t env, int32_t object, int line) {
  const EntDB *db = DbEnv(env);
  WgtRecord *rec = nullptr;
  if (object > 0 && db != nullptr && static_cast<uint32_t>(object) <= db->highest)
    rec = DbRecord(env, static_cast<Entno>(object));
  if (rec == nullptr) RecordError(env, 2, kObjSource, line, object);
  return rec;
}

bool ObjInRange(int32_t env, int32_t object) {
  const EntDB *db = DbEnv(env);
  return object > 0 && db != nullptr && static_cast<uint32_t>(object) <= db->highest;
}

// ---- Life cycle ----

int32_t UIP_InitWindow(int32_t env, int32_t window) {
  WgtRecord *rec = ObjEntity(env, window, __LINE__);
  if (rec == nullptr) return -1;
  const auto slot = static_cast<Entno>(window);
  if (DbKind(env, slot) != KIND_WINDOW) return 0;
  if (rec->handle != nullptr) {
    RecordError(env, 2, kObjSource, __LINE__, reinterpret_cast<intptr_t>(rec->handle));
    return -1;
  }
  DbGenWindow(env, slot);
  return 0;
}

int32_t UI_uiapi_InitWindow(int32_t window) {
  const int32_t result = UIP_InitWindow(1, window);
  if (result == 0) UIP_uiapi_AddVoiceCommands(static_cast<uint16_t>(window));
  return result;
}

int32_t UIP_CenterWindow(int32_t env, int32_t window, int32_t reference) {
  if (!ObjInRange(env, window)) {
    RecordError(env, 2, kObjSource, __LINE__, window);
    return -1;
  }
  if (!ObjInRange(env, reference)) {
    RecordError(env, 2, kObjSource, __LINE__, reference);
    return -1;
  }
  HWND own = ObjWindow(env, window);
  HWND ref = ObjWindow(env, reference);
  if (own == nullptr) {
    RecordError(env, 2, kObjSource, __LINE__, window);
    return -1;
  }
  if (ref == nullptr) {
    RecordError(env, 2, kObjSource, __LINE__, reference);
    return -1;
  }
  int32_t box[4], refBox[4];
  if (UIP_win32_GetResBox(own, box) != 0 || UIP_win32_GetResBox(ref, refBox) != 0) {
    RecordError(env, 2, kObjSource, __LINE__, window);
    return -1;
  }
  int32_t x = refBox[0] + (refBox[2] - box[2]) / 2;
  int32_t y = refBox[1] + (refBox[3] - box[3]) / 2;
  int32_t screenW = 0, screenH = 0;
  UIP_win32_GetScreenSize(&screenW, &screenH);
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x + box[2] > screenW) x = screenW - box[2] > 0 ? screenW - box[2] : 0;
  if (y + box[3] > screenH) y = screenH - box[3] > 0 ? screenH - box[3] : 0;
  const int32_t placed[4] = {x, y, box[2], box[3]};
  UIP_win32_SetResBox(own, placed);
  return 0;
}

int32_t UI_uiapi_CenterWindow(int32_t window, int32_t reference) { return UIP_CenterWindow(1, window, reference); }

int32_t UIP_MapObject(int32_t env, int32_t object) {
  WgtRecord *rec = ObjEntity(env, object, __LINE__);
  if (rec == nullptr) return -1;
  const auto slot = static_cast<Entno>(object);
  const EntType kind = DbKind(env, slot);
  if (kind == KIND_WINDOW) {
    HWND window = static_cast<HWND>(rec->handle);
    if (window == nullptr) {
      RecordError(env, 2, kObjSource, __LINE__, object);
      return -1;
    }
    const int32_t result = SetVisibility(env, slot, 0);
    if (UIP_win32_IsModalWindow(window) != 0) {
      UIP_win32_ReleaseButtonCapture();
      UIP_win32_PushModal(window, ObjWindow(env, rec->parent));
    }
    // The blocking modal window keeps the caller here until it is hidden or
    // destroyed (or the program quits).
    // Handlers run while the window is shown may have deleted or rebuilt it.
    const auto *own = DbRecOfKind<WindowRec>(env, slot, KIND_WINDOW);
    if (own != nullptr && own->mode == 1 && own->hd.handle == window && UIP_win32_IsModalWindow(window) != 0)
      UIP_win32_modal_event_loop(env, slot);
    return result;
  }
  if (MapsByVisibility(kind)) return SetVisibility(env, slot, 0);
  if (kind == KIND_MENUROOT) {
    const auto *root = KindRecord<MenuRootRec>(rec);
    if (root->type == 0) return MenuBarChecks(env, slot, true, __LINE__);
    if (root->type == 1) return MenuOpenProcess(env, slot);
    RecordError(env, 2, kObjSource, __LINE__, object);
    return -1;
  }
  return 0;
}

int32_t UI_uiapi_MapObject(int32_t object) { return UIP_MapObject(1, object); }

int32_t UIP_UnmapObject(int32_t env, int32_t object) {
  WgtRecord *rec = ObjEntity(env, object, __LINE__);
  if (rec == nullptr) return -1;
  const auto slot = static_cast<Entno>(object);
  const EntType kind = DbKind(env, slot);
  if (kind == KIND_WINDOW) {
    HWND window = static_cast<HWND>(rec->handle);
    if (window == nullptr) return 0;
    if (UIP_win32_IsModalWindow(window) != 0) UIP_win32_PopModal(window);
    const auto *own = KindRecord<WindowRec>(rec);
    if ((own->options & 1) != 0 && own->mode == 0 && rec->parent != 0) {
      HWND parent = ObjWindow(env, rec->parent);
      if (parent != nullptr) UIP_win32_ActivateWindow(parent);
    }
    SetVisibility(env, slot, 1);
    UI_uiapi_EventUpdate();
    UIP_win32_ClearSavedFocus(window);
    UIP_xcompat_Sync();
    return 0;
  }
  if (MapsByVisibility(kind) || kind == KIND_PROPERTYSHEET) return SetVisibility(env, slot, 1);
  if (kind == KIND_MENUROOT) {
    if (KindRecord<MenuRootRec>(rec)->type != 0) {
      RecordError(env, 2, kObjSource, __LINE__, object);
      return -1;
    }
    return MenuBarChecks(env, slot, false, __LINE__);
  }
  return 0;
}

int32_t UI_uiapi_UnmapObject(int32_t object) { return UIP_UnmapObject(1, object); }

int32_t UIP_UninitWindow(int32_t env, int32_t window) {
  if (!ObjInRange(env, window)) {
    RecordError(env, 2, kObjSource, __LINE__, window);
    return -1;
  }
  const WgtRecord *rec = DbRecordOf(env, static_cast<Entno>(window), KIND_WINDOW);
  if (rec == nullptr || rec->handle == nullptr) {
    RecordError(env, 2, kObjSource, __LINE__, window);
    return -1;
  }
  // The window's close procedure takes it as a close request: its close
  // handler may keep the window; otherwise only the native windows go.
  SendMessageA(static_cast<HWND>(rec->handle), UIP_WM_UNINIT_WINDOW, 0, 0);
  UIP_xcompat_Sync();
  return 0;
}

int32_t UI_uiapi_UninitWindow(int32_t window) { return UIP_UninitWindow(1, window); }

int32_t UIP_WinSetParent(int32_t env, int32_t parent, int32_t window) {
  if (!ObjInRange(env, window) || !ObjInRange(env, parent)) return -1;
  auto *own = DbRecOfKind<WindowRec>(env, static_cast<Entno>(window), KIND_WINDOW);
  const WgtRecord *up = DbRecord(env, static_cast<Entno>(parent));
  if (own == nullptr || up == nullptr) return -1;
  const EntType parentKind = DbKind(env, static_cast<Entno>(parent));
  const bool mdiChild = (own->options & 2) != 0;
  if (parentKind != (mdiChild ? KIND_SPANL : KIND_WINDOW)) return -1;
  // A window cannot belong to one that belongs to it: deleting either would
  // then take the other along in a circle.
  const Entno parentWindow = parentKind == KIND_WINDOW ? static_cast<Entno>(parent) : up->window;
  if (parentWindow == window || UIP_IsDescendant(env, static_cast<Entno>(window), parentWindow) != 0) return -1;
  own->hd.parent = static_cast<Entno>(parent);
  if (!mdiChild) own->options = 1;
  return 0;
}

int32_t UI_uiapi_WinSetParent(int32_t parent, int32_t window) { return UIP_WinSetParent(1, parent, window); }

int32_t UIP_DupObject(int32_t env, int32_t object) {
  WgtRecord *rec = ObjEntity(env, object, __LINE__);
  if (rec == nullptr) return -1;
  const auto slot = static_cast<Entno>(object);
  DbSetInternalCopy(1);
  const Entno copy = DbCopyAny(env, slot, rec->parent);
  DbSetInternalCopy(0);
  if (copy == 0) {
    RecordError(env, 2, kObjSource, __LINE__, object);
    return -1;
  }
  rec = DbRecord(env, slot);
  if (rec->handle == nullptr) return copy;
  const EntType kind = DbKind(env, slot);
  if (kind == KIND_WINDOW) return copy;
  const bool generates = kind == KIND_PANEL || kind == KIND_SPANL || kind == KIND_QVMENUAREA || kind == KIND_QVMENU ||
                         kind == KIND_PROPERTYSHEET || kind == KIND_PROPERTYPAGE ||
                         (kind >= KIND_TEXTBUTTON && kind <= KIND_DRAWAREA) || (kind >= KIND_PUMENU && kind <= KIND_TOOLBAR);
  if (!generates) {
    // The copy could not be handed back: it goes again, so that nothing is
    // left in the window that the caller does not know of.
    DeleteEnt(env, copy);
    RecordError(env, 2, kObjSource, __LINE__, kind);
    return -1;
  }
  DbGenAny(env, copy);
  RebuildTabs(env, rec->window);
  if (kind == KIND_PROPERTYPAGE) UIP_PTabRePosition(env, rec->parent);
  return copy;
}

int32_t UI_uiapi_DupObject(int32_t object) { return UIP_DupObject(1, object); }

int32_t UIP_DeletePropertyPage(int32_t env, int32_t page) {
  const auto slot = static_cast<Entno>(page);
  const WgtRecord *rec = DbRecordOf(env, slot, KIND_PROPERTYPAGE);
  if (rec == nullptr) return -1;
  const Entno sheetSlot = rec->parent;
  auto *sheet = DbRecOfKind<PropertySheetRec>(env, sheetSlot, KIND_PROPERTYSHEET);
  if (sheet == nullptr) {
    DeleteEnt(env, slot);
    return 0;
  }
  Entno previous = 0;
  for (Entno at = sheet->firstPage; at != 0 && at != slot; at = DbNextSibling(env, at)) previous = at;
  const Entno successor = previous != 0 ? previous : (sheet->firstPage == slot ? rec->next : 0);
  sheet->activePage = 0;
  if (successor != 0) {
    if (sheet->firstShownPage == slot) sheet->firstShownPage = successor;
  } else {
    sheet->firstShownPage = 0;
    sheet->lastShownPage = 0;
  }
  DeleteEnt(env, slot);
  sheet = DbRecOfKind<PropertySheetRec>(env, sheetSlot, KIND_PROPERTYSHEET);
  if (sheet == nullptr) return 0;
  if (successor != 0) {
    if (sheet->tabMode != 1) UIP_PTabRePosition(env, sheetSlot);
    UIP_SetPropertyPage(env, successor);
    sheet->activePage = successor;
  } else if (sheet->tabMode != 1 && sheet->seamWindow != nullptr) {
    const int32_t seam[4] = {0, 0, 1, 1};
    UIP_win32_SetResBox(sheet->seamWindow, seam);
  }
  return 0;
}

int32_t UIP_DeleteObject(int32_t env, int32_t object) {
  WgtRecord *rec = ObjEntity(env, object, __LINE__);
  if (rec == nullptr) return -1;
  const auto slot = static_cast<Entno>(object);
  const EntType kind = DbKind(env, slot);
  const Entno window = rec->window;
  switch (kind) {
    case KIND_WINDOW:
      if (rec->parent == 0) {
        // Reparented windows stay in the top-level list: they go with the
        // window they belong to, and so do the windows that belong to them.
        const std::vector<Entno> owned = OwnedWindows(env, slot);
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
          if (DbRecordOf(env, *it, KIND_WINDOW) != nullptr) DeleteEnt(env, *it);
      }
      DeleteEnt(env, slot);
      return 0;
    case KIND_SPANL: {
      std::vector<Entno> children;
      for (Entno at = DbEnv(env)->firstWindow; at != 0; at = DbNextSibling(env, at))
        if (DbRecord(env, at)->parent == slot) children.push_back(at);
      for (Entno child : children)
        if (DbRecordOf(env, child, KIND_WINDOW) != nullptr) DeleteEnt(env, child);
      DeleteEnt(env, slot);
      RebuildTabs(env, window);
      return 0;
    }
    case KIND_PROPERTYPAGE:
      UIP_DeletePropertyPage(env, slot);
      RebuildTabs(env, window);
      return 0;
    case KIND_PANEL:
    case KIND_QVMENUAREA:
    case KIND_QVMENUGROUP:
    case KIND_PROPERTYSHEET:
      DeleteEnt(env, slot);
      RebuildTabs(env, window);
      return 0;
    default:
      if (kind >= KIND_TEXTBUTTON && kind <= KIND_TOOLBAR) {
        DeleteEnt(env, slot);
        RebuildTabs(env, window);
        return 0;
      }
      RecordError(env, 2, kObjSource, __LINE__, kind);
      return -1;
  }
}

int32_t UI_uiapi_DeleteObject(int32_t object) { return UIP_DeleteObject(1, object); }

int32_t UI_uiapi_UpdateObject(int32_t object) {
  WgtRecord *rec = ObjEntity(1, object, __LINE__);
  if (rec == nullptr) return -1;
  const int32_t result = UIP_win32_UpdateObject(static_cast<HWND>(rec->handle));
  if (result == -1) RecordError(1, 2, kObjSource, __LINE__, object);
  return result;
}

int32_t UIP_ObjectBringToFront(int32_t env, int32_t object) {
  if (!ObjInRange(env, object)) return -1;
  const WgtRecord *rec = DbRecord(env, static_cast<Entno>(object));
  if (rec == nullptr) return -1;
  UIP_win32_BringChildToTop(static_cast<HWND>(rec->handle));
  return 0;
}

int32_t UI_uiapi_ObjectBringToFront(int32_t object) { return UIP_ObjectBringToFront(1, object); }
