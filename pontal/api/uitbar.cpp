// The toolbar interface (pontal/uitbar.h): run-time toolbars from a
// description, their description read and changed, the button edits handed
// to the native toolbar, reset to the defined buttons, and the nested
// customisation mode, which disables every other usable control and
// menu-bar entry and takes the close parts off the other windows while it
// is on. The record owns its button tree; nothing here records an error.
#include "pontal/uitbar.h"

#include <cstring>
#include <vector>

#include "pontal/api/uihelp.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/statedb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/uihelp.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32dock.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32tbar.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr int32_t kEnv = 1;
constexpr uint32_t kHidden = 4, kLocked = 0x800, kCustomisable = 0x1000, kFlatten = 0x10000000;
constexpr uint32_t kDefined = 4, kInserted = 0x80;

// A button size word of the program's data as the record keeps it: sizes
// beyond the largest a toolbar takes are taken in as the largest (a
// negative one, read as 4 by the layout, stays as it is).
uint32_t ButtonWord(uint32_t size) {
  return static_cast<int32_t>(size) > UIP_TB_MAX_BUTTON_SIZE ? uint32_t{UIP_TB_MAX_BUTTON_SIZE} : size;
}

struct Saved {
  int32_t object;
  int32_t value;
  int32_t kind;  // 1 enabled flag, 0 window parts
};

struct EditModeState {
  int32_t depth = 0;
  // Help stays off while the user arranges toolbars: the activate callback
  // is taken away and both kinds are put back as they were.
  HelpActivateProc activate = nullptr;
  HelpValidateProc validators[UI_HELP_VALIDATE_SLOTS] = {};
  std::vector<Saved> saved;
};

EditModeState &EditMode() {
  static EditModeState s;
  return s;
}

WgtRecord *Live(int32_t id) {
  const EntDB *db = DbEnv(kEnv);
  if (db == nullptr || id < 1 || static_cast<uint32_t>(id) > db->highest) return nullptr;
  return DbRecord(kEnv, static_cast<Entno>(id));
}

ToolbarRec *Toolbar(int32_t id) {
  if (Live(id) == nullptr) return nullptr;
  return DbRecOfKind<ToolbarRec>(kEnv, static_cast<Entno>(id), KIND_TOOLBAR);
}

HWND Native(const ToolbarRec *rec) { return rec != nullptr ? static_cast<HWND>(rec->hd.handle) : nullptr; }

StringRecord *NameString(const char *name, uint32_t resFile) {
  return DbLogString(kEnv, name != nullptr ? name : "", 1, 0, "", resFile);
}

// Each top-level node with children is replaced by its children in place.
void Flatten(HMenuItem **tree) {
  HMenuItem *n = *tree;
  while (n != nullptr) {
    HMenuItem *next = n->next;
    HMenuItem *kids = n->firstChild;
    if (kids != nullptr) {
      HMenuItem *last = kids;
      for (HMenuItem *k = kids; k != nullptr; k = k->next) {
        k->parent = n->parent;
        last = k;
      }
      kids->previous = n->previous;
      last->next = n->next;
      if (n->previous != nullptr)
        n->previous->next = kids;
      else
        *tree = kids;
      if (n->next != nullptr) n->next->previous = last;
      n->firstChild = nullptr;
      n->currentChild = nullptr;
      n->previous = nullptr;
      n->next = nullptr;
      UI_uiapi_DestroyHMenuData(&n);
    }
    n = next;
  }
}

void MarkDefined(HMenuItem *tree, uint32_t style) {
  for (HMenuItem *n = tree; n != nullptr; n = n->next) {
    if ((style & kCustomisable) == 0)
      n->state &= ~kDefined;
    else if ((n->state & kInserted) == 0)
      n->state |= kDefined;
  }
}

// Releases and generates the toolbar anew, in the dock server that holds it.
void Rebuild(int32_t id, ToolbarRec *rec) {
  HWND window = Native(rec);
  if (window == nullptr) return;
  HWND parent = GetParent(window);
  if (UIP_win32_GetDockSide(parent) != 0) {
    if (const WinInfo *info = UIP_win32_win_info(parent)) rec->dockServer = info->slot & 0xFFFF;
  }
  ReleaseWidget(kEnv, static_cast<Entno>(id), 0);
  DbGenAny(kEnv, static_cast<Entno>(id));
}

HMenuItem *FindObject(HMenuItem *chain, uint32_t object) {
  for (HMenuItem *n = chain; n != nullptr; n = n->next) {
    if (n->object == object) return n;
    if (HMenuItem *in = FindObject(n->firstChild, object)) return in;
  }
  return nullptr;
}

}  // namespace

int32_t UI_uiapi_CreateToolbar(int32_t parent, int16_t x, int16_t y, int16_t width, int16_t height,
                               const ToolbarData *data) {
  if (parent == -1) return -1;
  int32_t dock = 0;
  if (const WgtRecord *p = Live(parent); p != nullptr && DbKind(kEnv, static_cast<Entno>(parent)) == KIND_DOCKSERVER) {
    dock = parent;
    parent = p->parent;
  }
  const WgtRecord *p = Live(parent);
  if (p == nullptr) return -1;
  StdEnv std = p->std;
  std.fg = 0;
  std.bg = 0;
  const Entno window = DbKind(kEnv, static_cast<Entno>(parent)) == KIND_WINDOW ? static_cast<Entno>(parent) : p->window;
  const ResBox box{x, y, width, height};
  const Entno slot = DbAddToolbar(kEnv, window, static_cast<Entno>(parent), &box, "TBAR", &std);
  ToolbarRec *rec = DbRecOfKind<ToolbarRec>(kEnv, slot, KIND_TOOLBAR);
  if (rec == nullptr) return -1;
  rec->hd.objectId = 0;
  if (data != nullptr) {
    rec->nameRec = NameString(data->name, rec->hd.resFileId);
    rec->style = data->style;
    rec->layout1 = ButtonWord(data->buttonHeight);
    rec->layout2 = ButtonWord(data->buttonWidth);
    rec->tree = UI_uiapi_CopyHMenuData(data->tree, nullptr);
    if ((rec->style & kFlatten) != 0) Flatten(&rec->tree);
    rec->hd.std.visibility = (rec->style & kHidden) != 0 ? 1 : 0;
    MarkDefined(rec->tree, rec->style);
  }
  rec->dockServer = static_cast<uint32_t>(dock);
  p = Live(parent);
  if (p != nullptr && p->handle != nullptr) DbGenAny(kEnv, slot);
  return slot;
}

int32_t UI_uiapi_GetToolbarData(int32_t toolbar, int16_t *x, int16_t *y, int16_t *width, int16_t *height,
                                ToolbarData *data) {
  const ToolbarRec *rec = Toolbar(toolbar);
  if (toolbar == -1 || rec == nullptr || data == nullptr) return -1;
  int32_t box[4] = {rec->hd.box.x, rec->hd.box.y, rec->hd.box.w, rec->hd.box.h};
  if (Native(rec) != nullptr) UIP_win32_GetToolbarRect(Native(rec), box);
  if (x != nullptr) *x = static_cast<int16_t>(box[0]);
  if (y != nullptr) *y = static_cast<int16_t>(box[1]);
  if (width != nullptr) *width = static_cast<int16_t>(box[2]);
  if (height != nullptr) *height = static_cast<int16_t>(box[3]);
  data->style = rec->style;
  data->name = rec->nameRec != nullptr ? rec->nameRec->text : nullptr;
  data->buttonHeight = rec->layout1;
  data->buttonWidth = rec->layout2;
  data->tree = rec->tree;
  return 0;
}

int32_t UI_uiapi_SetToolbarData(int32_t toolbar, int16_t x, int16_t y, int16_t width, int16_t height,
                                const ToolbarData *data, int32_t apply) {
  ToolbarRec *rec = Toolbar(toolbar);
  if (toolbar == -1 || rec == nullptr) return -1;
  rec->hd.box = ResBox{x, y, width, height};
  if (data == nullptr) return 0;
  if (data->name != nullptr) {
    StringRecord *old = rec->nameRec;
    rec->nameRec = NameString(data->name, rec->hd.resFileId);
    if (old != nullptr) DbUnlinkString(kEnv, old);
  }
  const uint32_t oldHeight = rec->layout1, oldWidth = rec->layout2;
  const uint32_t state1 = rec->layoutState1, state2 = rec->layoutState2;
  rec->style = data->style;
  rec->layout1 = ButtonWord(data->buttonHeight);
  rec->layout2 = ButtonWord(data->buttonWidth);
  if (data->tree != nullptr && apply != 0) {
    HMenuItem *copy = UI_uiapi_CopyHMenuData(data->tree, nullptr);
    UI_uiapi_DestroyHMenuData(&rec->tree);
    rec->tree = copy;
    if ((rec->style & kFlatten) != 0) Flatten(&rec->tree);
  }
  if (apply != 0 && Native(rec) != nullptr) {
    Rebuild(toolbar, rec);
    rec = Toolbar(toolbar);
    if (rec == nullptr) return 0;
    rec->layoutState1 = rec->layout2 == oldWidth ? state1 : 0;
    rec->layoutState2 = rec->layout1 == oldHeight ? state2 : 0;
  }
  return 0;
}

int32_t UI_uiapi_InsertToolbarItem(int32_t toolbar, int32_t x, int32_t y, const HMenuItem *item) {
  if (toolbar == -1 || item == nullptr) return -1;
  return UIP_win32_InsertToolbarItem(Native(Toolbar(toolbar)), x, y, item);
}

int32_t UI_uiapi_ReorderToolbarItem(int32_t toolbar, int32_t x, int32_t y, HMenuItem *item) {
  if (toolbar == -1 || item == nullptr) return -1;
  return UIP_win32_ReorderToolbarItem(Native(Toolbar(toolbar)), x, y, item);
}

int32_t UI_uiapi_GetToolbarItemRect(int32_t toolbar, HMenuItem *item, int32_t *rect) {
  if (toolbar == -1 || rect == nullptr) return -1;
  return UIP_win32_GetToolbarItemRect(Native(Toolbar(toolbar)), item, rect);
}

int32_t UI_uiapi_DeleteToolbarItem(int32_t toolbar, HMenuItem *item) {
  if (toolbar == -1 || item == nullptr) return -1;
  return UIP_win32_DeleteToolbarItem(Native(Toolbar(toolbar)), item);
}

int32_t UI_uiapi_ResetToolbar(int32_t toolbar) {
  ToolbarRec *rec = Toolbar(toolbar);
  if (toolbar == -1 || rec == nullptr) return -1;
  if ((rec->style & kCustomisable) == 0 || (rec->style & kLocked) != 0) return 0;
  bool changed = false;
  for (HMenuItem *n = rec->tree; n != nullptr;) {
    HMenuItem *next = n->next;
    if ((n->state & kDefined) == 0) {
      UI_uiapi_DeleteHMenuItem(&rec->tree, n);
      changed = true;
    }
    n = next;
  }
  HMenuItem *defining = nullptr;
  HMenuItem *menu = nullptr;
  for (HMenuItem *n = rec->tree; n != nullptr && defining == nullptr; n = n->next) {
    for (int32_t w = UI_uiapi_GetNextWin(0); w > 0 && defining == nullptr; w = UI_uiapi_GetNextWin(w)) {
      HMenuItem *tree = nullptr;
      UI_uiapi_GetHMenuData(w, &tree);
      HMenuItem *hit = tree != nullptr ? FindObject(tree, n->object) : nullptr;
      if (hit != nullptr) {
        defining = hit->parent != nullptr ? hit->parent->firstChild : tree;
        menu = tree;
      } else {
        UI_uiapi_DestroyHMenuData(&tree);
      }
    }
  }
  if (defining != nullptr) {
    HMenuItem *copy = UI_uiapi_CopyHMenuData(defining, nullptr);
    UI_uiapi_DestroyHMenuData(&menu);
    UI_uiapi_DestroyHMenuData(&rec->tree);
    rec->tree = copy;
    for (HMenuItem *n = rec->tree; n != nullptr; n = n->next) n->state |= kDefined;
    changed = true;
  }
  if (changed && Native(rec) != nullptr) {
    const uint32_t state1 = rec->layoutState1, state2 = rec->layoutState2;
    Rebuild(toolbar, rec);
    if ((rec = Toolbar(toolbar)) != nullptr) {
      rec->layoutState1 = state1;
      rec->layoutState2 = state2;
    }
  }
  return 0;
}

int32_t UI_uiapi_GetToolbarParent(int32_t toolbar) {
  const ToolbarRec *rec = Toolbar(toolbar);
  if (toolbar == -1 || rec == nullptr) return -1;
  if (HWND window = Native(rec)) {
    HWND parent = GetParent(window);
    if (UIP_win32_GetDockSide(parent) != 0) return static_cast<int32_t>(UIP_win32_win_info(parent)->slot & 0xFFFF);
  }
  return rec->hd.parent;
}

int32_t UI_uiapi_GetToolbarEditMode(void) { return UIP_win32_GetToolbarEditMode(); }

int32_t UI_uiapi_SetToolbarEditMode(int32_t window, int32_t on) {
  EditModeState &s = EditMode();
  if (on == 0) {
    const bool wasOn = s.depth > 0;
    if (s.depth > 0) --s.depth;
    if (s.depth > 0) return 0;
    // An exit without an entry has nothing saved to put back.
    if (wasOn) {
      UI_uiapi_SetHelpValidateCallbacks(UI_HELP_VALIDATE_SLOTS, s.validators);
      UIP_uiapi_ExchangeHelpActivateCallback(s.activate);
    }
  } else {
    ++s.depth;
    if (s.depth > 1) return 0;
    UI_uiapi_GetHelpValidateCallbacks(UI_HELP_VALIDATE_SLOTS, s.validators);
    s.activate = UIP_uiapi_ExchangeHelpActivateCallback(nullptr);
    // Counted first, then filled within the count.
    size_t count = 0;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) s.saved.reserve(count);
      for (int32_t o = UI_uiapi_GetNextObject(-1, 0); o > 0; o = UI_uiapi_GetNextObject(-1, o)) {
        const WgtRecord *rec = Live(o);
        if (rec == nullptr) continue;
        const EntType kind = DbKind(kEnv, static_cast<Entno>(o));
        const bool control = kind == 226 || (kind >= 228 && kind <= 233) || kind == 235 || kind == 236 ||
                             kind == 238 || kind == 239 || kind == 240;
        HWND native = static_cast<HWND>(rec->handle);
        int32_t savedKind;
        if (control) {
          if (rec->window == static_cast<Entno>(window)) continue;
          if (kind == KIND_MENUITEM ? (rec->flags & 4) == 0 : native == nullptr || !IsWindowVisible(native)) continue;
          savedKind = 1;
        } else if (kind == KIND_WINDOW) {
          if (o == window || native == nullptr || !IsWindowVisible(native)) continue;
          savedKind = 0;
        } else {
          continue;
        }
        if (pass == 0) {
          ++count;
          continue;
        }
        if (s.saved.size() >= count) break;
        int32_t value = 0;
        if (savedKind == 1) {
          UI_uiapi_VaGetValues(o, UI_ATTR_ENABLED, &value, 0);
          s.saved.push_back(Saved{o, value, 1});
          UI_uiapi_VaSetValues(o, UI_ATTR_ENABLED, 0, 0);
        } else {
          UI_uiapi_VaGetValues(o, UI_ATTR_WINDOW_PARTS, &value, 0);
          s.saved.push_back(Saved{o, value, 0});
          UI_uiapi_VaSetValues(o, UI_ATTR_WINDOW_PARTS, value & ~4, 0);
        }
      }
    }
    return UIP_win32_SetToolbarEditMode(1);
  }
  for (const Saved &e : s.saved)
    if (Live(e.object) != nullptr)
      UI_uiapi_VaSetValues(e.object, e.kind == 1 ? UI_ATTR_ENABLED : UI_ATTR_WINDOW_PARTS, e.value, 0);
  s.saved.clear();
  return UIP_win32_SetToolbarEditMode(0);
}
