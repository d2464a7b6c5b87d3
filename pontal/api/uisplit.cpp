// Splitters made at run time (see pontal/uisplit.h): the splitter record
// beside its panes with its two pane lists, and adding and removing panes,
// kept in step with the native splitter once it exists.
//
// A pane list is replaced as a whole: a list that cannot be allocated
// leaves that side as it was.
#include "pontal/uisplit.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "pontal/db/database.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32split.h"

namespace {

constexpr int32_t kEnv = 1;

WgtRecord *Object(int32_t id) {
  const EntDB *db = DbEnv(kEnv);
  if (db == nullptr || id <= 0 || id > db->highest) return nullptr;
  return DbRecord(kEnv, static_cast<Entno>(id));
}

SplitterRec *Splitter(int32_t id) {
  return Object(id) != nullptr ? DbRecOfKind<SplitterRec>(kEnv, static_cast<Entno>(id), KIND_SPLITTER) : nullptr;
}

HWND Native(const WgtRecord *rec) { return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr; }

// Replaces a side's list by one holding `panes`; false when out of memory.
bool Store(uint32_t *&list, uint32_t &count, const std::vector<uint32_t> &panes) {
  uint32_t *fresh = nullptr;
  if (!panes.empty()) {
    fresh = static_cast<uint32_t *>(UI_HeapAlloc(panes.size() * sizeof(uint32_t)));
    if (fresh == nullptr) return false;
    std::memcpy(fresh, panes.data(), panes.size() * sizeof(uint32_t));
  }
  UI_HeapFree(list);
  list = fresh;
  count = static_cast<uint32_t>(panes.size());
  return true;
}

std::vector<uint32_t> Listed(const uint32_t *list, uint32_t count) {
  return list != nullptr ? std::vector<uint32_t>(list, list + count) : std::vector<uint32_t>{};
}

void TakeOff(SplitterRec *rec, uint32_t pane) {
  for (int side = 0; side < 2; ++side) {
    uint32_t *&list = side == 0 ? rec->panes1 : rec->panes2;
    uint32_t &count = side == 0 ? rec->paneCount1 : rec->paneCount2;
    std::vector<uint32_t> panes = Listed(list, count);
    const auto kept = std::remove(panes.begin(), panes.end(), pane);
    if (kept == panes.end()) continue;
    panes.erase(kept, panes.end());
    Store(list, count, panes);
  }
}

}  // namespace

int32_t UI_uiapi_CreateSplitter(int32_t first, int32_t second, uint32_t thickness, uint32_t value, uint32_t flags) {
  const WgtRecord *one = Object(first);
  const WgtRecord *two = Object(second);
  if (one == nullptr || two == nullptr || one->parent != two->parent) return -1;
  try {
    // Adding a record may run the database's own code: take copies first.
    const std::string name = two->name != nullptr ? two->name : "";
    const ResBox box = two->box;
    const StdEnv look = two->std;
    const Entno made = DbAddSplitter(kEnv, two->window, two->parent, &box, name.c_str(), &look);
    SplitterRec *rec = Splitter(made);
    if (rec == nullptr) return -1;
    const bool stored = Store(rec->panes1, rec->paneCount1, {static_cast<uint32_t>(first)}) &&
                        Store(rec->panes2, rec->paneCount2, {static_cast<uint32_t>(second)});
    if (stored) {
      rec->thickness = thickness;
      rec->floatBits = value;
      rec->flags = flags;
    }
    rec->hd.objectId = 0;
    if (Native(Object(first)) != nullptr) DbGenAny(kEnv, made);
    return made;
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

int32_t UI_uiapi_SplitterRemove(int32_t splitter, int32_t pane) {
  SplitterRec *rec = Splitter(splitter);
  if (rec == nullptr) return -1;
  try {
    TakeOff(rec, static_cast<uint32_t>(pane));
  } catch (const std::bad_alloc &) {
  }
  if ((rec = Splitter(splitter)) != nullptr && Native(&rec->hd) != nullptr)
    UIP_win32_SplitterRemove(Native(&rec->hd), Native(Object(pane)));
  return 0;
}

int32_t UI_uiapi_SplitterAdd(int32_t splitter, int32_t pane, uint32_t flags) {
  SplitterRec *rec = Splitter(splitter);
  if (rec == nullptr) return -1;
  try {
    TakeOff(rec, static_cast<uint32_t>(pane));
    if (flags == 8 || flags == 16) {
      uint32_t *&list = flags == 8 ? rec->panes1 : rec->panes2;
      uint32_t &count = flags == 8 ? rec->paneCount1 : rec->paneCount2;
      std::vector<uint32_t> panes = Listed(list, count);
      panes.push_back(static_cast<uint32_t>(pane));
      Store(list, count, panes);
    }
  } catch (const std::bad_alloc &) {
  }
  if ((rec = Splitter(splitter)) != nullptr && Native(&rec->hd) != nullptr)
    UIP_win32_SplitterAdd(Native(&rec->hd), Native(Object(pane)), flags);
  return 0;
}
