// The pull-up menu interface (see pontal/uipullup.h): the record first,
// then the native bar and its refresh.
#include "pontal/uipullup.h"

#include <algorithm>
#include <cstring>

#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uihmenu.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32pumenu.h"

namespace {

constexpr int32_t kEnv = 1;
constexpr char kSource[] = "uipullup";
constexpr int32_t kMaxCount = PUMENU_ENTRIES - 1;

bool InRange(int32_t id) {
  const EntDB *db = DbEnv(kEnv);
  return db != nullptr && id >= 1 && id <= db->highest;
}

// The bar's record; false with error 2 for an id out of range, true with a
// null record for an id without one.
bool Bar(int32_t id, PUMenuRec **rec) {
  *rec = nullptr;
  if (!InRange(id)) {
    RecordError(kEnv, 2, kSource, __LINE__, id);
    return false;
  }
  *rec = DbRecOfKind<PUMenuRec>(kEnv, static_cast<Entno>(id), KIND_PUMENU);
  return true;
}

HWND Native(const PUMenuRec *rec) { return rec != nullptr ? static_cast<HWND>(rec->hd.handle) : nullptr; }

void Refresh(const PUMenuRec *rec) {
  if (HWND bar = Native(rec); bar != nullptr && rec->deferredUpdate == 0) UIP_win32_UpdatePullup(bar, nullptr);
}

int32_t ClampCount(int32_t count) { return std::clamp(count, 0, kMaxCount); }

void CopyItems(uint32_t (*to)[4], int32_t count, const uint32_t (*from)[4]) {
  if (from != nullptr && count > 0) std::memcpy(to, from, sizeof(uint32_t[4]) * static_cast<size_t>(count));
}

void SetLabel(char *&field, const char *label) {
  HeapFreeText(&field);
  field = label != nullptr ? HeapStrdup(label) : nullptr;
}

}  // namespace

int32_t UI_uiapi_CreatePullupMenu(int32_t placeholder, int32_t source, int32_t count1, const uint32_t (*items1)[4],
                                  int32_t count2, const uint32_t (*items2)[4]) {
  if (placeholder == -1 || !InRange(placeholder)) return -1;
  const auto slot = static_cast<Entno>(placeholder);
  const WgtRecord *old = DbRecord(kEnv, slot);
  if (old == nullptr) return -1;
  const bool generated = old->handle != nullptr;
  const uint32_t objectId = old->objectId;
  const ResBox box = old->box;
  // The new record copies the texts of the standard environment.
  const Entno bar = DbAddPUMenu(kEnv, old->window, old->parent, &box, old->name, &old->std);
  if (bar == 0) return -1;
  DbDelAny(kEnv, slot);
  if (source != -1) {
    if (source >= 1 && source <= 0xFFFF) {
      if (auto *menu = DbRecOfKind<MenuRootRec>(kEnv, static_cast<Entno>(source), KIND_MENUROOT)) menu->pullup = bar;
    }
    if (auto *rec = DbRecOfKind<PUMenuRec>(kEnv, bar, KIND_PUMENU)) {
      if (objectId != 0) rec->hd.objectId = objectId;
      rec->count1 = static_cast<uint32_t>(ClampCount(count1));
      rec->count2 = static_cast<uint32_t>(ClampCount(count2));
      rec->source = static_cast<uint16_t>(source);
      std::memset(rec->items1, 0, sizeof rec->items1);
      std::memset(rec->items2, 0, sizeof rec->items2);
      CopyItems(rec->items1, static_cast<int32_t>(rec->count1), items1);
      CopyItems(rec->items2, static_cast<int32_t>(rec->count2), items2);
      for (uint32_t i = 0; i < rec->count2; ++i) {
        rec->menuIds[i] = 0;
        rec->choices[i] = 0;
        HeapFreeText(&rec->labels[i]);
      }
    }
  }
  if (generated) DbGenAny(kEnv, bar);
  return bar;
}

int32_t UI_uiapi_SetPullupDimension(int32_t id, int32_t count1, const uint32_t (*items1)[4], int32_t count2,
                                    const uint32_t (*items2)[4]) {
  PUMenuRec *rec = nullptr;
  if (!Bar(id, &rec)) return -1;
  if (rec == nullptr) return 0;
  count1 = ClampCount(count1);
  count2 = ClampCount(count2);
  rec->count1 = static_cast<uint32_t>(count1);
  rec->count2 = static_cast<uint32_t>(count2);
  if (count1 != 0) CopyItems(rec->items1, count1, items1);
  if (count2 == 0 || items2 == nullptr) return 0;
  CopyItems(rec->items2, count2, items2);
  if (HWND bar = Native(rec)) {
    UIP_win32_SetPullupDimension(bar, count1, rec->items1, count2, rec->items2);
    Refresh(rec);
  }
  return 0;
}

int32_t UI_uiapi_GetPullupDimension(int32_t id, int32_t *count1, uint32_t (**items1)[4], int32_t *count2,
                                    uint32_t (**items2)[4]) {
  PUMenuRec *rec = nullptr;
  if (!Bar(id, &rec)) return -1;
  if (rec == nullptr) return 0;
  if (count1 != nullptr) *count1 = static_cast<int32_t>(rec->count1);
  if (items1 != nullptr) *items1 = rec->items1;
  if (count2 != nullptr) *count2 = static_cast<int32_t>(rec->count2);
  if (items2 != nullptr) *items2 = rec->items2;
  return 0;
}

int32_t UI_uiapi_PullupAddMenu(int32_t id, int32_t place, int32_t index, int32_t menu, int32_t choice,
                               const char *label) {
  PUMenuRec *rec = nullptr;
  if (!Bar(id, &rec)) return -1;
  if (rec == nullptr) return 0;
  const auto count2 = static_cast<int32_t>(std::min<uint32_t>(rec->count2, kMaxCount));
  if (index < 0 || index >= count2) return 0;
  const auto inUse = static_cast<int32_t>(std::min<uint32_t>(rec->entriesInUse, kMaxCount));
  if (place == 0) index = inUse;
  // Appending to a full bar would write past its list: nothing is written.
  if (index >= count2) return 0;
  if (index == inUse) rec->entriesInUse = static_cast<uint32_t>(std::min(inUse + 1, count2));
  rec->choices[index] = static_cast<uint32_t>(choice);
  SetLabel(rec->labels[index], label);
  rec->menuIds[index] = static_cast<uint32_t>(menu);
  if (HWND bar = Native(rec)) {
    UIP_win32_PullupSetMenu(bar, index, menu, choice, label);
    Refresh(rec);
  }
  return 0;
}

int32_t UI_uiapi_PullupDeleteMenu(int32_t id, int32_t place, int32_t index) {
  PUMenuRec *rec = nullptr;
  if (!Bar(id, &rec)) return -1;
  if (rec == nullptr) return 0;
  const auto inUse = static_cast<int32_t>(std::min<uint32_t>(rec->entriesInUse, kMaxCount));
  if (index < 0 || index >= inUse) return 0;
  if (place == 0) index = inUse - 1;
  if (index == inUse - 1) rec->entriesInUse = static_cast<uint32_t>(std::max(inUse - 1, 0));
  rec->menuIds[index] = static_cast<uint32_t>(-1);
  rec->choices[index] = static_cast<uint32_t>(-1);
  if (HWND bar = Native(rec)) {
    UIP_win32_PullupSetMenu(bar, index, -1, -1, nullptr);
    Refresh(rec);
  }
  return 0;
}

int32_t UI_uiapi_PullupGetMenu(int32_t id, int32_t index, int32_t *menu, int32_t *choice, char *buffer,
                               int32_t size) {
  PUMenuRec *rec = nullptr;
  if (!Bar(id, &rec)) return -1;
  if (rec == nullptr) return 0;
  if (index < 0 || index >= static_cast<int32_t>(std::min<uint32_t>(rec->count2, kMaxCount))) return 0;
  if (menu != nullptr) *menu = static_cast<int32_t>(rec->menuIds[index]);
  if (choice != nullptr) *choice = static_cast<int32_t>(rec->choices[index]);
  if (buffer != nullptr && size > 0 && rec->labels[index] != nullptr) {
    const size_t length = std::min(std::strlen(rec->labels[index]), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, rec->labels[index], length);
    buffer[length] = '\0';
  }
  return 0;
}

int32_t UI_uiapi_PullupSetActive(int32_t id, int32_t index, int32_t item, const char *label) {
  PUMenuRec *rec = nullptr;
  if (!Bar(id, &rec)) return -1;
  if (rec == nullptr) return 0;
  const auto inUse = static_cast<int32_t>(std::min<uint32_t>(rec->entriesInUse, kMaxCount));
  if (index >= 0 && index < inUse) {
    rec->choices[index] = static_cast<uint32_t>(item);
    SetLabel(rec->labels[index], label);
  } else if (index == -1) {
    rec->choiceNoIndex = item;
  }
  if (HWND bar = Native(rec)) {
    UIP_win32_PullupSetActive(bar, index, item, label);
    Refresh(rec);
  }
  return 0;
}

int32_t UI_uiapi_PullupGetCurrentChild(int32_t id, int32_t item) {
  PUMenuRec *rec = nullptr;
  if (!Bar(id, &rec)) return -1;
  if (rec == nullptr) {
    RecordError(kEnv, 2, kSource, __LINE__, id);
    return -1;
  }
  HWND bar = Native(rec);
  return bar != nullptr ? UIP_win32_PullupGetCurrentChild(bar, item) : -1;
}

int32_t UI_uiapi_SetPullupPullDownView(int32_t id, int32_t source) {
  PUMenuRec *rec = nullptr;
  if (!Bar(id, &rec)) return -1;
  if (rec == nullptr) return 0;
  rec->source = static_cast<uint16_t>(source);
  if (HWND bar = Native(rec)) {
    HMenuItem *tree = nullptr;
    UI_uiapi_GetHMenuData(source, &tree);
    UIP_win32_SetPullupPullDownView(bar, tree);
    // A bar that did not take the tree (none was read) leaves it here.
    if (UIP_win32_GetPullupPullDownView(bar) != tree) UI_uiapi_DestroyHMenuData(&tree);
    Refresh(rec);
  }
  return 0;
}

int32_t UI_uiapi_UpdatePullup(int32_t id) {
  PUMenuRec *rec = nullptr;
  if (!Bar(id, &rec)) return -1;
  if (HWND bar = Native(rec)) UIP_win32_UpdatePullup(bar, nullptr);
  return 0;
}
