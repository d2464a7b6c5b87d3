// The persistence store: one image of records kept in a file or a binary
// registry value, read whole by the open, edited in memory, and written
// whole by the close. The image is a 16-byte little-endian header (magic
// 0xFEEDFEED, flags: low byte 0xFF for a run-length coded body, version in
// the high 16 bits; the decoded body's size; the stored size) and the body:
// records back to back, each a signed 16-bit id, a 32-bit length and the
// data. The store's own records are the window placements (-1), the toolbar
// layout (-4, in persisttb.cpp) and the toolbar manager's settings (-5).
//
// Images come from outside: every size is checked against the bytes that
// are there before it is used, and an image that is not exactly what its
// header says (a coded body not decoding to exactly its size, a record
// reaching past the body) is refused whole. New records go to the head of
// the list, so an image's records are written back in the reverse of the
// order they were read in, as every writer of the format does.
#include "pontal/uipersist.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/plat.h"
#include "platform/winbase.h"
#include "platform/winreg.h"
#include "platform/winuser.h"
#include "pontal/draw/persist.h"
#include "pontal/draw/persistint.h"
#include "pontal/draw/persistrle.h"
#include "pontal/draw/uifilesave.h"
#include "pontal/draw/uitbmopt.h"
#include "pontal/uiattr.h"
#include "pontal/uiheap.h"
#include "pontal/uiobject.h"

namespace {

constexpr uint32_t kImageMagic = 0xFEEDFEEDu;
constexpr uint32_t kCodedFlags = 0x000200FFu;
constexpr uint32_t kPlainFlags = 0x00020000u;  // no memory to code: the body as it is
constexpr size_t kImageHeaderBytes = 16;
constexpr size_t kRecordHeaderBytes = 6;
constexpr int32_t kStoreCount = 16;
constexpr uint32_t kPlacementBytes = 36;
constexpr uint32_t kManagerBytes = 8;
constexpr int32_t kStateIconic = 4;
constexpr int32_t kStateMaximised = 5;
constexpr char kRegistryClass[] = "Application Global Data";

struct PersistStore {
  FILE *file;
  uint32_t kind;
  char *name;
  int32_t size;
  int32_t parseOffset;
  uint8_t *body;
  PersistRecord *records;
  uint32_t version;
};

struct PersistState {
  PersistStore *stores = nullptr;  // kStoreCount records, made by the first open
  // The first record of each application id in the first store's list, so
  // that a put or get of one id does not walk every record.
  std::unordered_map<int32_t, PersistRecord *> firstById;
};

PersistState &State() {
  static PersistState state;
  return state;
}

void Put16(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t> &out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void FreeRecord(PersistRecord *r) {
  if (r->owned != 0) UI_HeapFree(r->data);
  UIP_PersistFreeDecoded(r);
  UI_HeapFree(r);
}

void FreeRecords(PersistRecord *r) {
  while (r != nullptr) {
    PersistRecord *next = r->next;
    FreeRecord(r);
    r = next;
  }
}

bool EnsureTable() {
  PersistState &st = State();
  if (st.stores == nullptr)
    st.stores = static_cast<PersistStore *>(UI_HeapAlloc(kStoreCount * sizeof(PersistStore)));
  return st.stores != nullptr;
}

PersistStore *FirstStore() { return State().stores; }

void Empty(PersistStore &s) {
  if (&s == State().stores) State().firstById.clear();
  FreeRecords(s.records);
  UI_HeapFree(s.body);
  s.file = nullptr;
  s.records = nullptr;
  s.body = nullptr;
  s.size = 0;
  s.parseOffset = 0;
}

// The records of a body, head first (so in the reverse of the body's
// order); false (nothing kept) when a record does not fit the body.
bool ParseRecords(const uint8_t *body, size_t size, PersistRecord **head) {
  PersistRecord *list = nullptr;
  size_t pos = 0;
  while (pos < size) {
    const size_t left = size - pos;
    const uint32_t length = left >= kRecordHeaderBytes ? UIP_PersistLe32(body + pos + 2) : 0;
    auto *r = left >= kRecordHeaderBytes && length <= left - kRecordHeaderBytes
                  ? static_cast<PersistRecord *>(UI_HeapAlloc(sizeof(PersistRecord)))
                  : nullptr;
    if (r == nullptr) {
      FreeRecords(list);
      return false;
    }
    r->id = static_cast<int16_t>(UIP_PersistLe16(body + pos));
    r->length = length;
    r->data = const_cast<uint8_t *>(body + pos + kRecordHeaderBytes);
    r->next = list;
    list = r;
    pos += kRecordHeaderBytes + length;
  }
  *head = list;
  return true;
}

// The decoded body of an image's stored bytes, or null for a body that is
// not exactly what the header announces.
uint8_t *DecodeBody(uint32_t flags, uint32_t bodySize, const uint8_t *stored, size_t storedSize) {
  if (bodySize > INT32_MAX) return nullptr;
  if ((flags & 0xFF) != 0xFF) {
    if (bodySize != storedSize) return nullptr;
    auto *body = static_cast<uint8_t *>(UI_HeapAlloc(storedSize));
    if (body != nullptr) std::memcpy(body, stored, storedSize);
    return body;
  }
  // A two-byte repeat piece yields at most 129 bytes: a larger announced
  // size cannot be right and is not allocated.
  if (bodySize == 0 || bodySize / 129 > storedSize / 2) return nullptr;
  auto *body = static_cast<uint8_t *>(UI_HeapAlloc(bodySize));
  if (body != nullptr && UIP_PersistDecode(stored, storedSize, body, bodySize) != static_cast<int64_t>(bodySize)) {
    UI_HeapFree(body);
    body = nullptr;
  }
  return body;
}

bool ReadImageFile(const char *name, std::vector<uint8_t> &image) {
  FILE *f = plat_fopen(name, "rb");
  if (f == nullptr) return false;
  struct stat st {};
  bool ok = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= INT32_MAX;
  if (ok) {
    image.resize(static_cast<size_t>(st.st_size));
    ok = std::fread(image.data(), 1, image.size(), f) == image.size();
  }
  std::fclose(f);
  return ok;
}

// Splits a registry name into its root, key path and value name.
bool SplitRegistryName(const char *name, HKEY *root, std::string *key, std::string *value) {
  const std::string_view all(name);
  const size_t last = all.rfind('\\');
  if (last == std::string_view::npos) return false;
  std::string_view path = all.substr(0, last);
  *value = std::string(all.substr(last + 1));
  static const struct {
    const char *prefix;
    HKEY key;
  } kRoots[] = {{"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}};
  *root = HKEY_CURRENT_USER;
  for (const auto &r : kRoots) {
    const std::string_view prefix(r.prefix);
    // Only a whole first component names a root: "HKEY_CURRENT_USERS\x"
    // is a key below HKEY_CURRENT_USER, not the key "S\x".
    if (path.substr(0, prefix.size()) != prefix || (path.size() > prefix.size() && path[prefix.size()] != '\\'))
      continue;
    *root = r.key;
    path.remove_prefix(std::min(path.size(), prefix.size() + 1));
    break;
  }
  *key = std::string(path);
  return true;
}

bool ReadImageValue(const char *name, std::vector<uint8_t> &image) {
  HKEY root, key;
  std::string path, value;
  if (!SplitRegistryName(name, &root, &path, &value)) return false;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  bool ok = RegQueryValueExA(key, value.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
  if (ok) {
    image.resize(size);
    ok = RegQueryValueExA(key, value.c_str(), nullptr, nullptr, image.data(), &size) == ERROR_SUCCESS;
    image.resize(size);
  }
  RegCloseKey(key);
  return ok;
}

bool WriteImageValue(const char *name, const std::vector<uint8_t> &image) {
  HKEY root, key;
  std::string path, value;
  if (!SplitRegistryName(name, &root, &path, &value)) return false;
  char keyClass[sizeof kRegistryClass];
  std::memcpy(keyClass, kRegistryClass, sizeof keyClass);
  if (RegCreateKeyExA(root, path.c_str(), 0, keyClass, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const bool ok = RegSetValueExA(key, value.c_str(), 0, REG_BINARY, image.data(),
                                 static_cast<DWORD>(image.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// The first record of id whose data matches, or null.
template <typename Match>
PersistRecord *Find(PersistStore &s, int32_t id, Match match) {
  for (PersistRecord *r = s.records; r != nullptr; r = r->next)
    if (r->id == id && match(*r)) return r;
  return nullptr;
}

bool AnyRecord(const PersistRecord &) { return true; }

// The first record of an application id (the first store's index).
PersistRecord *FindApplication(int32_t id) {
  const auto &index = State().firstById;
  const auto it = index.find(id);
  return it == index.end() ? nullptr : it->second;
}

// Indexes the first record of each application id of the first store.
bool IndexRecords(PersistStore &s) {
  auto &index = State().firstById;
  index.clear();
  try {
    for (PersistRecord *r = s.records; r != nullptr; r = r->next)
      if (r->id >= 1) index.emplace(r->id, r);
    return true;
  } catch (const std::bad_alloc &) {
    index.clear();
    return false;
  }
}

// Gives record (or a new one at the head when null) an owned copy of the
// bytes, freeing what it held: false, and nothing changed, without memory.
bool StoreCopy(PersistStore &s, PersistRecord *record, int32_t id, const void *bytes, size_t size) {
  auto *copy = static_cast<uint8_t *>(UI_HeapAlloc(size > 0 ? size : 1));
  if (copy == nullptr) return false;
  if (size > 0) std::memcpy(copy, bytes, size);
  if (!UIP_PersistAdopt(&s.records, record, id, copy, static_cast<uint32_t>(size))) {
    UI_HeapFree(copy);
    return false;
  }
  return true;
}

int32_t ObjectOf(const void *word) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(word)); }

// A placement payload (length checked by the caller) of the window's oid.
bool IsPlacementOf(const PersistRecord &r, uint32_t oid) {
  return r.length == kPlacementBytes && UIP_PersistLe32(r.data) == oid;
}

// A window stored on a larger screen, or with a monitor since unplugged,
// comes back within reach, by the rule SetWindowPlacement keeps for the
// restore box of the other states: the box of a top-level window that lies
// wholly off this screen (not one pixel on it) moves, keeping its size, just
// far enough to lie wholly on it; on an axis where it is larger than the
// screen, its left or top edge goes to the screen's. A box partly on the
// screen stays. The box of a child window (an MDI child, an embedded
// window) is in its parent's coordinates, and the parent can scroll to it.
// The box is in 16-bit range, so no sum overflows.
void KeepOnScreen(int32_t window, int32_t box[4]) {
  uintptr_t handle = 0;
  if (UI_uiapi_VaGetValues(window, UI_ATTR_NATIVE_HANDLE, &handle, 0) != 0 || handle == 0) return;
  if ((GetWindowLongPtrA(reinterpret_cast<HWND>(handle), GWL_STYLE) & WS_CHILD) != 0) return;
  int32_t width = 0, height = 0;
  UIP_PersistScreenSize(&width, &height);
  const int32_t cx = std::max(box[2], 0), cy = std::max(box[3], 0);
  if (box[0] < width && box[0] + cx > 0 && box[1] < height && box[1] + cy > 0) return;
  box[0] = std::clamp(box[0], 0, std::max(0, width - cx));
  box[1] = std::clamp(box[1], 0, std::max(0, height - cy));
}

void *GetPlacement(PersistStore &s, int32_t window) {
  uint32_t oid = 0;
  if (UI_uiapi_VaGetValues(window, UI_ATTR_OID, &oid, 0) != 0) return nullptr;
  PersistRecord *r = Find(s, UI_PERSIST_WINDOW, [oid](const PersistRecord &c) { return IsPlacementOf(c, oid); });
  if (r == nullptr) return nullptr;
  // A stored box is brought into the signed 16 bits the toolkit keeps boxes
  // in before it is applied, so no sum of its coordinates can overflow on
  // the way to the window.
  int32_t box[4];
  for (int i = 0; i < 4; ++i)
    box[i] = std::clamp(static_cast<int32_t>(UIP_PersistLe32(r->data + 4 + 4 * i)), int32_t{INT16_MIN},
                        int32_t{INT16_MAX});
  KeepOnScreen(window, box);
  const int32_t state = static_cast<int32_t>(UIP_PersistLe32(r->data + 20));
  // The box is set before the state: moving a maximised or iconic window
  // would bring it back to its normal state.
  UI_uiapi_VaSetValues(window, UI_ATTR_GEOMETRY, box, 0);
  if (state == kStateIconic || state == kStateMaximised) {
    UI_uiapi_VaSetValues(window, UI_ATTR_RESTORE_RECT, box, 0);
    UI_uiapi_WindowConfigure(window, state == kStateIconic ? 1 : 0);
  }
  return r->data;
}

int32_t PutPlacement(PersistStore &s, int32_t window) {
  uint32_t oid = 0;
  int32_t state = 0;
  int32_t box[4] = {};
  if (UI_uiapi_VaGetValues(window, UI_ATTR_OID, &oid, UI_ATTR_WINDOW_STATE, &state, 0) != 0) return -1;
  // A maximised or iconic window is kept at the box it comes back to, not
  // at the screen's or its icon's.
  const bool restorable = state == kStateMaximised || state == kStateIconic;
  if (UI_uiapi_VaGetValues(window, restorable ? UI_ATTR_RESTORE_RECT : UI_ATTR_GEOMETRY, box, 0) != 0)
    return -1;
  try {
    std::vector<uint8_t> payload;
    Put32(payload, oid);
    for (int32_t v : box) Put32(payload, static_cast<uint32_t>(v));
    Put32(payload, static_cast<uint32_t>(state));
    payload.resize(kPlacementBytes, 0);
    PersistRecord *r = Find(s, UI_PERSIST_WINDOW, [oid](const PersistRecord &c) { return IsPlacementOf(c, oid); });
    return StoreCopy(s, r, UI_PERSIST_WINDOW, payload.data(), payload.size()) ? 0 : -1;
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

bool BuildImage(const PersistStore &s, std::vector<uint8_t> &image) {
  std::vector<uint8_t> body;
  for (const PersistRecord *r = s.records; r != nullptr; r = r->next) {
    Put16(body, static_cast<uint32_t>(r->id));
    Put32(body, r->length);
    body.insert(body.end(), r->data, r->data + r->length);
    if (body.size() > INT32_MAX) return false;
  }
  image.assign(kImageHeaderBytes, 0);
  uint32_t flags = kCodedFlags;
  int64_t coded = -1;
  try {
    image.resize(kImageHeaderBytes + 2 * body.size());
    coded = UIP_PersistEncode(body.data(), body.size(), image.data() + kImageHeaderBytes, 2 * body.size());
  } catch (const std::bad_alloc &) {
    coded = -1;
  }
  if (coded < 0) {
    // Without room to code, the body is written as it is and the flags say so.
    flags = kPlainFlags;
    image.resize(kImageHeaderBytes);
    image.insert(image.end(), body.begin(), body.end());
    coded = static_cast<int64_t>(body.size());
  }
  image.resize(kImageHeaderBytes + static_cast<size_t>(coded));
  std::vector<uint8_t> header;
  Put32(header, kImageMagic);
  Put32(header, flags);
  Put32(header, static_cast<uint32_t>(body.size()));
  Put32(header, static_cast<uint32_t>(coded));
  std::memcpy(image.data(), header.data(), kImageHeaderBytes);
  return true;
}

}  // namespace

uint32_t UIP_PersistLe16(const uint8_t *p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }

uint32_t UIP_PersistLe32(const uint8_t *p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

bool UIP_PersistAdopt(PersistRecord **list, PersistRecord *record, int32_t id, uint8_t *data, uint32_t length) {
  if (record == nullptr) {
    record = static_cast<PersistRecord *>(UI_HeapAlloc(sizeof(PersistRecord)));
    if (record == nullptr) return false;
    if (id >= 1 && State().stores != nullptr && list == &State().stores[0].records) {
      try {
        State().firstById[id] = record;  // at the head, it is now the first of its id
      } catch (const std::bad_alloc &) {
        UI_HeapFree(record);
        return false;
      }
    }
    record->id = id;
    record->next = *list;
    *list = record;
  }
  if (record->owned != 0) UI_HeapFree(record->data);
  UIP_PersistFreeDecoded(record);
  record->owned = 1;
  record->data = data;
  record->length = length;
  return true;
}

PersistRecord *UIP_PersistFirstRecord(int32_t id) {
  PersistStore *s = FirstStore();
  return s == nullptr ? nullptr : Find(*s, id, AnyRecord);
}

PersistRecord **UIP_PersistRecordList() {
  PersistStore *s = FirstStore();
  return s == nullptr ? nullptr : &s->records;
}

uint32_t UIP_PersistVersion() {
  PersistStore *s = FirstStore();
  return s == nullptr ? 0 : s->version;
}

int32_t UIP_PersistOpenImage(int32_t kind, const char *name, const uint8_t *image, size_t size) {
  if (name == nullptr || (kind != UI_PERSIST_FILE && kind != UI_PERSIST_REGISTRY) || !EnsureTable()) return -1;
  PersistStore &s = *FirstStore();
  if (s.body != nullptr) return -1;
  // The name is kept whatever the image holds: a store whose name holds no
  // image yet is filled by puts and written by the close.
  char *nameCopy = HeapStrdup(name);
  if (nameCopy == nullptr) return -1;
  UI_HeapFree(s.name);
  s.name = nameCopy;
  s.kind = static_cast<uint32_t>(kind);
  // The magic is checked first, so a file that is no image is not taken
  // for an empty store.
  if (image == nullptr || size < kImageHeaderBytes || UIP_PersistLe32(image) != kImageMagic) return -1;
  const uint32_t flags = UIP_PersistLe32(image + 4), bodySize = UIP_PersistLe32(image + 8);
  const uint32_t storedSize = UIP_PersistLe32(image + 12);
  // Fewer than 4 stored bytes stand for an empty store, unless they make
  // the body the header announces: the writer codes a body of up to 21
  // records of id 0 and length 0 (six zero bytes each) into one 2-byte piece.
  const bool shortStored = storedSize < 4;
  if (shortStored && (bodySize == 0 || storedSize > size - kImageHeaderBytes)) return 0;
  if (storedSize > size - kImageHeaderBytes) return -1;
  uint8_t *body = DecodeBody(flags, bodySize, image + kImageHeaderBytes, storedSize);
  PersistRecord *records = nullptr;
  if (body != nullptr && !ParseRecords(body, bodySize, &records)) {
    UI_HeapFree(body);
    body = nullptr;
  }
  if (body == nullptr) return shortStored ? 0 : -1;
  // Records put before this open stay behind the image's.
  PersistRecord *const before = s.records;
  if (records != nullptr) {
    PersistRecord *tail = records;
    while (tail->next != nullptr) tail = tail->next;
    tail->next = s.records;
    s.records = records;
  }
  if (!IndexRecords(s)) {
    for (PersistRecord *r = s.records; r != before;) {
      PersistRecord *next = r->next;
      UI_HeapFree(r);
      r = next;
    }
    s.records = before;
    IndexRecords(s);
    UI_HeapFree(body);
    return -1;
  }
  s.body = body;
  s.size = static_cast<int32_t>(bodySize);
  s.parseOffset = s.size;
  s.version = flags & 0xFFFF0000u;
  return 0;
}

bool UIP_PersistBuildImage(std::vector<uint8_t> &image) {
  PersistStore *s = FirstStore();
  if (s == nullptr) return false;
  try {
    return BuildImage(*s, image);
  } catch (const std::bad_alloc &) {
    return false;
  }
}

void UIP_PersistReset() {
  PersistState &st = State();
  if (st.stores == nullptr) return;
  for (int32_t i = 0; i < kStoreCount; ++i) {
    Empty(st.stores[i]);
    UI_HeapFree(st.stores[i].name);
  }
  UI_HeapFree(st.stores);
  st.stores = nullptr;
}

int32_t UI_uiapi_PersistOpen(int32_t kind, const char *name) {
  if (name == nullptr) return -1;
  try {
    std::vector<uint8_t> image;
    const bool read = kind == UI_PERSIST_FILE       ? ReadImageFile(name, image)
                      : kind == UI_PERSIST_REGISTRY ? ReadImageValue(name, image)
                                                    : false;
    return UIP_PersistOpenImage(kind, name, read ? image.data() : nullptr, image.size());
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

void *UI_uiapi_PersistGet(int32_t id, void *argument) {
  PersistStore *s = FirstStore();
  if (s == nullptr) return nullptr;
  if (id >= 1) {
    PersistRecord *r = FindApplication(id);
    return r != nullptr ? r->data : nullptr;
  }
  switch (id) {
    case UI_PERSIST_WINDOW:
      return GetPlacement(*s, ObjectOf(argument));
    case UI_PERSIST_TOOLBARS:
      return UIP_PersistGetToolbars(static_cast<const HMenuItem *>(argument));
    case UI_PERSIST_TOOLBAR_MANAGER: {
      PersistRecord *r = Find(*s, id, [](const PersistRecord &c) { return c.length == kManagerBytes; });
      return r != nullptr ? r->data : nullptr;
    }
    default:
      return nullptr;
  }
}

int32_t UI_uiapi_PersistPut(int32_t id, int32_t size, const void *data) {
  if (FirstStore() == nullptr) return -1;
  PersistStore &s = *FirstStore();
  if (id >= 1) {
    // Ids are stored in 16 bits: a larger one would come back as another.
    if (id > UI_PERSIST_MAX_ID || size < 0 || (data == nullptr && size > 0)) return -1;
    return StoreCopy(s, FindApplication(id), id, data, static_cast<size_t>(size)) ? 0 : -1;
  }
  switch (id) {
    case UI_PERSIST_WINDOW:
      return PutPlacement(s, ObjectOf(data));
    case UI_PERSIST_TOOLBARS:
      return UIP_PersistPutToolbars();
    case UI_PERSIST_TOOLBAR_MANAGER: {
      int32_t tips = 0, buttonSize = 0;
      UIP_GetToolbarManagerOptions(&tips, &buttonSize);
      uint8_t payload[kManagerBytes];
      for (int i = 0; i < 4; ++i) {
        payload[i] = static_cast<uint8_t>(static_cast<uint32_t>(tips) >> (8 * i));
        payload[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(buttonSize) >> (8 * i));
      }
      return StoreCopy(s, Find(s, id, AnyRecord), id, payload, sizeof payload) ? 0 : -1;
    }
    default:
      return -1;
  }
}

int32_t UI_uiapi_PersistClose(int32_t write) {
  PersistStore *s = FirstStore();
  if (s == nullptr) return -1;
  int32_t result = 0;
  if (s->name != nullptr) {
    if (write != 0) {
      try {
        std::vector<uint8_t> image;
        const bool ok = BuildImage(*s, image) &&
                        (s->kind == UI_PERSIST_FILE ? UIP_ReplaceFileWhole(s->name, image.data(), image.size())
                                                    : WriteImageValue(s->name, image));
        result = ok ? 0 : -1;
      } catch (const std::bad_alloc &) {
        result = -1;
      }
    }
    UI_HeapFree(s->name);
    s->name = nullptr;
  }
  Empty(*s);
  return result;
}
