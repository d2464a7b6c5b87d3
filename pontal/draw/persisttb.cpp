// The toolbar layout record (-4) of the persistence store: a count of
// toolbars, then per toolbar a 288-byte record, the byte count of its item
// entries and the 24-byte item entries of its button tree in depth-first
// order (a node, its children, its next node). Reading it back gives a new
// PersistToolbarEntry array each time; the record keeps every array it gave
// (its decoded forms), so a caller's earlier array stays valid until the
// record is replaced or freed with the store.
//
// Putting stores every toolbar of environment 1 in slot order but palettes
// and the kinds marked 0x2000 and 0x4000. A docked toolbar is kept by its
// dock server's owner and side, so that it finds the server again in a
// later run, where slots differ. A toolbar without buttons is left out: an
// entry without a button tree ends the array a get gives back, and a
// toolbar record with no item entries would make the whole layout
// unreadable.
//
// The payload is checked whole before anything is built: a count of 0 or
// of 256 and more, a toolbar record or an item list reaching past the
// payload, or an item list that is not whole entries gives nothing.
//
// A button tree is rebuilt with a stack holding, per level, the node last
// added there, whether it announced children not yet added and whether it
// was the last of its siblings; a level is left only once its last sibling
// is done. So every stored shape comes back, an only child and a return
// over several levels at once included.
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/draw/persistint.h"
#include "pontal/uiattr.h"
#include "pontal/uidock.h"
#include "pontal/uiheap.h"
#include "pontal/uiobject.h"
#include "pontal/uitbar.h"

namespace {

constexpr uint32_t kMaxToolbars = 256;
constexpr size_t kToolbarBytes = 288;
constexpr size_t kItemBytes = 24;
constexpr size_t kNameBytes = 200;
constexpr uint32_t kSeparatorOid = static_cast<uint32_t>(-3);
constexpr uint32_t kSeparatorType = 3;
constexpr uint32_t kVersion2 = 0x00020000;
constexpr uint32_t kFloating = 4;
constexpr uint32_t kNotStored = 0x10000000u | 0x2000u | 0x4000u;
constexpr int32_t kEnv = 1;

// One array handed out by a get, chained to those handed out before.
struct DecodedLayout {
  PersistToolbarEntry *entries;
  DecodedLayout *next;
};

void FreeEntries(PersistToolbarEntry *entries) {
  for (PersistToolbarEntry *e = entries; e->tree != nullptr || e->name != nullptr; ++e) {
    UI_HeapFree(e->name);
    UI_uiapi_DestroyHMenuData(&e->tree);
  }
  UI_HeapFree(entries);
}

struct Search {
  uint32_t oid;
  const HMenuItem *found;
};

int32_t MatchOid(HMenuItem *node, void *data) {
  auto *search = static_cast<Search *>(data);
  if (search->found == nullptr && node->objectId == search->oid) search->found = node;
  return 0;
}

// The item a stored entry stands for: the first node of the reference tree
// with its oid (links dropped), else an empty item (a separator for -3).
HMenuItem Template(const HMenuItem *reference, uint32_t oid, uint32_t extraFlags) {
  HMenuItem item{};
  Search search{oid, nullptr};
  if (reference != nullptr) UI_uiapi_IterateHMenu(const_cast<HMenuItem *>(reference), MatchOid, &search);
  if (search.found != nullptr) {
    item = *search.found;
    item.currentChild = item.firstChild = item.parent = item.previous = item.next = nullptr;
  } else {
    item.object = static_cast<uint32_t>(-1);
    item.objectId = oid;
    if (oid == kSeparatorOid) item.type = kSeparatorType;
  }
  if (extraFlags != 0) item.state = extraFlags;
  return item;
}

struct Level {
  HMenuItem *node;
  bool childrenToCome;
  bool last;
};

// The tree of count item entries at items; null when no node can be made or
// the entries go on past their tree's end.
HMenuItem *RebuildTree(const uint8_t *items, size_t count, const HMenuItem *reference) {
  HMenuItem *tree = nullptr;
  std::vector<Level> stack;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t *e = items + i * kItemBytes;
    const HMenuItem item = Template(reference, UIP_PersistLe32(e + 4), UIP_PersistLe32(e + 8));
    HMenuItem *node = nullptr;
    if (stack.empty()) {
      node = UI_uiapi_AddHMenuItem(nullptr, &item, 0);
      tree = node;
    } else if (stack.back().childrenToCome) {
      HMenuItem *anchor = stack.back().node;
      stack.back().childrenToCome = false;
      node = UI_uiapi_AddHMenuItem(&anchor, &item, -2);
      if (node != nullptr) stack.push_back({node, false, false});
    } else {
      while (stack.size() > 1 && stack.back().last) stack.pop_back();
      if (stack.back().last) break;  // past the last top-level button
      HMenuItem *anchor = stack.back().node;
      node = UI_uiapi_AddHMenuItem(&anchor, &item, -3);
    }
    if (node == nullptr) {
      UI_uiapi_DestroyHMenuData(&tree);
      return nullptr;
    }
    if (stack.empty()) stack.push_back({node, false, false});
    stack.back() = {node, e[0] != 0, e[3] != 0};
    if (e[3] == 2) break;  // the tree's last entry
  }
  return tree;
}

// The object whose oid is oid, over every loaded resource file; 0 for none.
int32_t ObjectWithOid(uint32_t oid) {
  for (int32_t object = UI_uiapi_GetNextObject(-1, 0); object > 0; object = UI_uiapi_GetNextObject(-1, object)) {
    if (DbRecord(kEnv, static_cast<Entno>(object)) == nullptr) continue;
    uint32_t got = 0;
    if (UI_uiapi_VaGetValues(object, UI_ATTR_OID, &got, 0) == 0 && got == oid) return object;
  }
  return 0;
}

}  // namespace

void UIP_PersistScreenSize(int32_t *width, int32_t *height) {
  HDC dc = GetDC(GetDesktopWindow());
  *width = GetDeviceCaps(dc, HORZRES);
  *height = GetDeviceCaps(dc, VERTRES);
  ReleaseDC(GetDesktopWindow(), dc);
}

namespace {

// Checks the payload's structure: true with the toolbar count when every
// toolbar record and item list lies inside it.
bool CheckPayload(const uint8_t *data, size_t length, uint32_t *count) {
  if (length < 4) return false;
  *count = UIP_PersistLe32(data);
  if (*count == 0 || *count >= kMaxToolbars) return false;
  size_t pos = 4;
  for (uint32_t t = 0; t < *count; ++t) {
    if (length - pos < kToolbarBytes + 4) return false;
    const uint32_t itemBytes = UIP_PersistLe32(data + pos + kToolbarBytes);
    pos += kToolbarBytes + 4;
    if (itemBytes == 0 || itemBytes % kItemBytes != 0 || itemBytes > length - pos) return false;
    pos += itemBytes;
  }
  return true;
}

int32_t Signed(const uint8_t *p) { return static_cast<int32_t>(UIP_PersistLe32(p)); }

void Put32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

WgtRecord *Live(int32_t id) {
  const EntDB *db = DbEnv(kEnv);
  if (db == nullptr || id < 1 || static_cast<uint32_t>(id) > db->highest) return nullptr;
  return DbRecord(kEnv, static_cast<Entno>(id));
}

int32_t CountNode(HMenuItem *, void *data) {
  ++*static_cast<size_t *>(data);
  return 0;
}

struct ItemWriter {
  uint8_t *at;
  uint8_t *last;
};

int32_t WriteItem(HMenuItem *node, void *data) {
  auto *w = static_cast<ItemWriter *>(data);
  uint8_t *e = w->at;
  e[0] = node->firstChild != nullptr ? 1 : 0;
  e[1] = node->parent != nullptr ? 1 : 0;
  e[2] = node->previous == nullptr ? 1 : 0;
  e[3] = node->next == nullptr ? 1 : 0;
  Put32(e + 4, node->type == kSeparatorType ? kSeparatorOid : node->objectId);
  Put32(e + 8, node->state);
  w->last = e;
  w->at += kItemBytes;
  return 0;
}

uint32_t OidOf(int32_t object) {
  uint32_t oid = 0;
  if (object > 0) UI_uiapi_VaGetValues(object, UI_ATTR_OID, &oid, 0);
  return oid;
}

// Writes toolbar's record and item entries at out (zero-filled, sized by
// the counting pass); the bytes written.
size_t PutToolbar(int32_t toolbar, uint8_t *out) {
  int16_t x = 0, y = 0, width = 0, height = 0;
  ToolbarData data{};
  UI_uiapi_GetToolbarData(toolbar, &x, &y, &width, &height, &data);
  int32_t parent = UI_uiapi_GetToolbarParent(toolbar);
  uint32_t owner = 0, side = 0;
  if (parent > 0 && DbKind(kEnv, static_cast<Entno>(parent)) == KIND_DOCKSERVER &&
      UI_uiapi_GetDockingServerInfo(parent, &owner, &side) == 0)
    parent = static_cast<int32_t>(owner);
  else
    side = 0;
  int32_t hidden = 0;
  UI_uiapi_VaGetValues(toolbar, UI_ATTR_VISIBILITY, &hidden, 0);
  const auto *rec = DbRecOfKind<ToolbarRec>(kEnv, static_cast<Entno>(toolbar), KIND_TOOLBAR);
  Put32(out, data.style);
  Put32(out + 4, OidOf(parent));
  Put32(out + 8, side);
  Put32(out + 12, static_cast<uint32_t>(hidden));
  Put32(out + 16, static_cast<uint32_t>(int32_t{x}));
  Put32(out + 20, static_cast<uint32_t>(int32_t{y}));
  Put32(out + 24, static_cast<uint32_t>(int32_t{width}));
  Put32(out + 28, static_cast<uint32_t>(int32_t{height}));
  if (data.name != nullptr) std::memcpy(out + 32, data.name, strnlen(data.name, kNameBytes - 1));
  // The colour counts only when its flag byte says it was set.
  if (rec->fgRgb[3] != 0) std::memcpy(out + 232, rec->fgRgb, 4);
  ItemWriter writer{out + kToolbarBytes + 4, nullptr};
  UI_uiapi_IterateHMenu(data.tree, WriteItem, &writer);
  writer.last[3] = 2;
  const size_t itemBytes = static_cast<size_t>(writer.at - (out + kToolbarBytes + 4));
  Put32(out + kToolbarBytes, static_cast<uint32_t>(itemBytes));
  return kToolbarBytes + 4 + itemBytes;
}

}  // namespace

void UIP_PersistFreeDecoded(PersistRecord *record) {
  for (auto *d = static_cast<DecodedLayout *>(record->decoded); d != nullptr;) {
    DecodedLayout *next = d->next;
    FreeEntries(d->entries);
    UI_HeapFree(d);
    d = next;
  }
  record->decoded = nullptr;
}

int32_t UIP_PersistPutToolbars() {
  std::vector<int32_t> toolbars;
  size_t size = 4;
  try {
    for (int32_t o = UI_uiapi_GetNextObject(-1, 0); o > 0; o = UI_uiapi_GetNextObject(-1, o)) {
      const ToolbarRec *rec = Live(o) != nullptr ? DbRecOfKind<ToolbarRec>(kEnv, static_cast<Entno>(o), KIND_TOOLBAR)
                                                 : nullptr;
      if (rec == nullptr || (rec->style & kNotStored) != 0 || rec->tree == nullptr) continue;
      size_t nodes = 0;
      UI_uiapi_IterateHMenu(rec->tree, CountNode, &nodes);
      toolbars.push_back(o);
      size += kToolbarBytes + 4 + kItemBytes * nodes;
    }
  } catch (const std::bad_alloc &) {
    return -1;
  }
  // More than the reader takes would make the whole layout unreadable.
  if (toolbars.size() >= kMaxToolbars || size > UINT32_MAX) return -1;
  auto *data = static_cast<uint8_t *>(UI_HeapAlloc(size));
  if (data == nullptr) return -1;
  Put32(data, static_cast<uint32_t>(toolbars.size()));
  size_t pos = 4;
  for (int32_t t : toolbars) pos += PutToolbar(t, data + pos);
  PersistRecord **list = UIP_PersistRecordList();
  if (list == nullptr || !UIP_PersistAdopt(list, UIP_PersistFirstRecord(UI_PERSIST_TOOLBARS), UI_PERSIST_TOOLBARS,
                                           data, static_cast<uint32_t>(size))) {
    UI_HeapFree(data);
    return -1;
  }
  return 0;
}

void *UIP_PersistGetToolbars(const HMenuItem *reference) {
  PersistRecord *record = nullptr;
  PersistRecord **list = UIP_PersistRecordList();
  for (PersistRecord *r = list != nullptr ? *list : nullptr; r != nullptr && record == nullptr; r = r->next)
    if (r->id == UI_PERSIST_TOOLBARS && r->data != nullptr) record = r;
  uint32_t count = 0;
  if (record == nullptr || !CheckPayload(record->data, record->length, &count)) return nullptr;
  auto *decoded = static_cast<DecodedLayout *>(UI_HeapAlloc(sizeof(DecodedLayout)));
  auto *entries = decoded != nullptr ? static_cast<PersistToolbarEntry *>(
                                           UI_HeapAlloc((count + 1) * sizeof(PersistToolbarEntry)))
                                     : nullptr;
  if (entries == nullptr) {
    UI_HeapFree(decoded);
    return nullptr;
  }
  int32_t screenWidth = 0, screenHeight = 0;
  UIP_PersistScreenSize(&screenWidth, &screenHeight);
  const bool hasColour = UIP_PersistVersion() >= kVersion2;
  size_t pos = 4;
  for (uint32_t t = 0; t < count; ++t) {
    const uint8_t *rec = record->data + pos;
    const uint32_t itemBytes = UIP_PersistLe32(rec + kToolbarBytes);
    PersistToolbarEntry &e = entries[t];
    e.flags = static_cast<intptr_t>(UIP_PersistLe32(rec));
    e.hidden = Signed(rec + 12);
    int32_t x = Signed(rec + 16), y = Signed(rec + 20);
    // A toolbar stored off this screen comes back at its edge.
    if (x < 0 || x > screenWidth) x = 0;
    if (y < 0 || y > screenHeight) y = 0;
    e.x = x;
    e.y = y;
    e.width = Signed(rec + 24);
    e.height = Signed(rec + 28);
    e.name = static_cast<char *>(UI_HeapAlloc(kNameBytes));
    if (e.name != nullptr) std::memcpy(e.name, rec + 32, kNameBytes - 1);  // the last byte stays NUL
    if (hasColour) {
      uint32_t colour = UIP_PersistLe32(rec + 232);
      if ((colour >> 24) != 1) colour &= 0x00FFFFFFu;
      e.colour = colour;
    }
    // A docked toolbar goes back into its owner's server on the stored
    // side; a floating one never into a server, not even a bottom one,
    // whose side flags are 0 like a toolbar's that is not docked.
    const int32_t parent = ObjectWithOid(UIP_PersistLe32(rec + 4));
    const int32_t server = parent != 0 && (e.flags & kFloating) == 0
                               ? UI_uiapi_GetDockingServer(parent, UIP_PersistLe32(rec + 8))
                               : -1;
    e.parent = server != -1 ? server : parent;
    e.tree = RebuildTree(rec + kToolbarBytes + 4, itemBytes / kItemBytes, reference);
    if (e.name == nullptr || e.tree == nullptr) {
      FreeEntries(entries);
      UI_HeapFree(decoded);
      return nullptr;
    }
    pos += kToolbarBytes + 4 + itemBytes;
  }
  // Arrays given out before stay with the record: their callers may still
  // read them.
  *decoded = DecodedLayout{entries, static_cast<DecodedLayout *>(record->decoded)};
  record->decoded = decoded;
  return entries;
}
