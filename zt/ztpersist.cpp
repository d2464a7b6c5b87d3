// The graph operations over both media, the number and restore tables, the
// growth rule and the per-thread slots with their guards.
#include "zt/ztpersist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "zt/ztfactory.h"
#include "zt/ztmsg.h"
#include "zt/ztstream.h"

namespace {

constexpr uint32_t kRestoreTableCapacity = 30;
constexpr uint32_t kNumberTableSlots = 1024;
constexpr uint32_t kGrowthElementSize = 4;

// How deeply graph operations nest on this thread, restoring and saving
// (or sizing) apart.
thread_local uint32_t t_restoreDepth = 0;
thread_local uint32_t t_saveDepth = 0;

// One more level of nesting for a scope; past the bound it raises the
// message as ZTExternalErr.
class StoreDepth {
 public:
  StoreDepth(uint32_t &depth, const ZTMessageDescriptor &message) : depth_(depth) {
    if (depth_ >= ZT_MAX_RESTORE_DEPTH) ztRaise<ZTExternalErr>(message);
    ++depth_;
  }
  ~StoreDepth() { --depth_; }
  StoreDepth(const StoreDepth &) = delete;
  StoreDepth &operator=(const StoreDepth &) = delete;
  // Whether the scope is the thread's first level: no other operation of
  // its kind called it.
  bool first() const { return depth_ == 1; }

 private:
  uint32_t &depth_;
};

[[noreturn]] void raiseRef() {
  ztRaise<ZTInternalErr>(zttools_REF());
}

// A back reference: slot n must hold an object, and a pointer handed in
// must be that object. The nil object reads back as null.
ZTCollectable *backReference(const ZTRestoreTable &table, uint32_t n, ZTCollectable *handedIn) {
  ZTCollectable *object = table.objectAt(n);
  if (handedIn && handedIn != object) raiseRef();
  return object == nilObject() ? nullptr : object;
}

// A string id read from a store as a message names it: printable ASCII as
// it is, any other byte as \xNN, and no more than the first 64 bytes.
std::string shownStringId(const ZTCString &stringId) {
  constexpr uint32_t kShown = 64;
  std::string shown;
  const uint32_t n = stringId.length();
  for (uint32_t i = 0; i < n && i < kShown; ++i) {
    const auto byte = static_cast<unsigned char>(stringId.data()[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += static_cast<char>(byte);
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    shown += escaped;
  }
  if (n > kShown) shown += "...";
  return shown;
}

// No class to make: by class id the message names the id, by string id the
// string the store gave.
[[noreturn]] void raiseNoCreate(uint16_t tag, const ZTCString *stringId) {
  if (stringId) ztRaise<ZTInternalErr>(zttools_NOCREATES(), shownStringId(*stringId).c_str());
  ztRaise<ZTInternalErr>(zttools_NOCREATE(), static_cast<unsigned>(tag), static_cast<unsigned>(tag));
}

// Steps shared by both media once the record's tag and string id are known:
// create the object into p, then enter it (and a first-time string id's
// class id) in the restore table, whence a failing restore destroys it. An
// object the table cannot take is destroyed at once.
void createAndEnter(ZTRestoreTable &table, uint16_t tag, const ZTCString *stringId, ZTCollectable *&p) {
  ZTCollectable *object = nullptr;
  if (tag == ZT_TAG_STRING_ID) {
    object = createByString(*stringId);
  } else if (ZTCreateFunction create = table.creatorFor(tag)) {
    object = create();
  }
  if (!object) raiseNoCreate(tag, tag == ZT_TAG_STRING_ID ? stringId : nullptr);
  try {
    table.appendSlot(object);
  } catch (...) {
    delete object;
    throw;
  }
  p = object;
  if (tag == ZT_TAG_STRING_ID) table.appendSlot(object->classId());
}

void raiseFail(ZTInputStream &stream) {
  stream.clear(stream.rdstate() | ZT_FAILBIT);
}

// Whether the file holds nothing more to read (a read error counts as
// nothing); a byte looked at is put back.
bool nothingLeft(ZTBinaryFile &file) {
  if (!file.stream) return true;
  const int c = file.held ? getc_unlocked(file.stream) : std::getc(file.stream);
  if (c == EOF) return true;
  std::ungetc(c, file.stream);
  return false;
}

// The thread's first restore reads its record through read(), which sets
// p. When it raises, every object made since it began is destroyed and p is
// put back as it was handed in before the error goes on. (Restores nested in
// it leave p as they had it, the object made so far, for their collection
// to insert: it is destroyed here with the rest.)
template <class Read>
void restoreUndoneOnError(ZTRestoreTable &table, ZTCollectable *&p, Read read) {
  ZTCollectable *const handedIn = p;
  const uint32_t made = table.count;
  try {
    read();
  } catch (...) {
    table.destroyObjectsFrom(made);
    p = handedIn;
    throw;
  }
}

}  // namespace

// ---- numbering ----

ZTObjectNumberTable::ZTObjectNumberTable() : ZTSet(0), objects_(kNumberTableSlots) {
  slotFor(nilObject()) = {nilObject(), takeNumber()};
  ++objectCount_;
}

ZTObjectNumberTable::~ZTObjectNumberTable() = default;

ZTObjectNumberTable::ObjectSlot &ZTObjectNumberTable::slotFor(const ZTCollectable *object) {
  // Fibonacci hashing: the top bits of the address times 2^64 / phi, which
  // spreads aligned addresses over a power-of-two table.
  const size_t mask = objects_.size() - 1;
  size_t i = static_cast<size_t>((reinterpret_cast<uintptr_t>(object) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (objects_[i].key && objects_[i].key != object) i = (i + 1) & mask;
  return objects_[i];
}

uint32_t ZTObjectNumberTable::takeNumber() {
  if (count_ == 0xFFFFFFFFu)
    ztRaise<ZTBoundsErr>(ztcore_OVFLOW(), 33, "Buffer may not resize larger than", 0xFFFFFFFFu);
  return count_++;
}

ZTNumbering numberObject(ZTObjectNumberTable &table, const ZTCollectable *object) {
  ZTObjectNumberTable::ObjectSlot *slot = &table.slotFor(object);
  if (slot->key) return {false, slot->number};
  if (2 * (size_t{table.objectCount_} + 1) > table.objects_.size()) {
    std::vector<ZTObjectNumberTable::ObjectSlot> old(2 * table.objects_.size());
    old.swap(table.objects_);
    for (const ZTObjectNumberTable::ObjectSlot &moved : old)
      if (moved.key) table.slotFor(moved.key) = moved;
    slot = &table.slotFor(object);
  }
  *slot = {object, table.takeNumber()};
  ++table.objectCount_;
  return {true, slot->number};
}

ZTNumbering numberString(ZTObjectNumberTable &table, const ZTCString &stringId) {
  const std::string_view text(stringId.data(), stringId.length());
  if (auto known = table.strings_.find(text); known != table.strings_.end()) return {false, known->second};
  const uint32_t number = table.takeNumber();
  table.strings_.emplace(text, number);
  return {true, number};
}

uint32_t nextCapacity(uint32_t n, uint32_t elementSize) {
  if (n < 16) return 16;
  // The product is taken in 64 bits: in 32 it wraps and the last steps
  // either pass unnoticed or give no growth.
  const uint64_t bytes = uint64_t{n} * elementSize;
  if (bytes <= 0x7FFFFFFF) return 2 * n;
  if (bytes < 0xFFFFFFFD) {
    const uint64_t next = 0xFFFFFFFFull / (2ull * elementSize) + n / 2;
    if (next > n) return static_cast<uint32_t>(next);
  }
  ztRaise<ZTBoundsErr>(ztcore_OVFLOW(), 33, "Buffer may not resize larger than", 0xFFFFFFFFu);
}

// ---- restore table ----

ZTRestoreTable::ZTRestoreTable()
    : slots(static_cast<ZTRestoreSlot *>(std::calloc(kRestoreTableCapacity, sizeof(ZTRestoreSlot)))),
      count(0),
      capacity(kRestoreTableCapacity) {
  if (!slots) throw std::bad_alloc();
  appendSlot(nilObject());
}

ZTRestoreTable::~ZTRestoreTable() {
  std::free(slots);
}

void ZTRestoreTable::append(uintptr_t value, uint32_t kind) {
  if (count == capacity) {
    // Growth is computed for 4-byte elements, as the table's format of
    // numbers has it; slots are wider.
    const uint32_t larger = nextCapacity(capacity, kGrowthElementSize);
    auto *grown = static_cast<ZTRestoreSlot *>(std::calloc(larger, sizeof(ZTRestoreSlot)));
    // Dropping the value would bind every later number to a wrong object.
    if (!grown) ztRaise<ZTExternalErr>(ztcore_NOMEM());
    std::memcpy(grown, slots, sizeof(ZTRestoreSlot) * count);
    std::free(slots);
    slots = grown;
    capacity = larger;
  }
  slots[count++] = {value, kind};
}

void ZTRestoreTable::destroyObjectsFrom(uint32_t first) {
  for (uint32_t i = count; i > first; --i) {
    const ZTRestoreSlot &slot = slots[i - 1];
    auto *object = reinterpret_cast<ZTCollectable *>(slot.value);
    if (slot.kind == ZT_SLOT_OBJECT && object != nilObject()) delete object;
  }
  if (first < count) count = first;
}

ZTCreateFunction ZTRestoreTable::creatorFor(uint16_t id) {
  for (uint32_t i = 0; i < knownCount_; ++i)
    if (known_[i].id == id) return known_[i].create;
  ZTCreateFunction create = creatorById(id);
  if (create && knownCount_ < kKnownCreators) known_[knownCount_++] = {id, create};
  return create;
}

void ZTRestoreTable::appendSlot(ZTCollectable *object) {
  append(reinterpret_cast<uintptr_t>(object), ZT_SLOT_OBJECT);
}

void ZTRestoreTable::appendSlot(uint16_t classId) {
  append(classId, ZT_SLOT_CLASS_ID);
}

ZTCollectable *ZTRestoreTable::objectAt(uint32_t n) const {
  if (n >= count || slots[n].kind != ZT_SLOT_OBJECT) raiseRef();
  return reinterpret_cast<ZTCollectable *>(slots[n].value);
}

uint16_t ZTRestoreTable::classIdAt(uint32_t n) const {
  if (n >= count || slots[n].kind != ZT_SLOT_CLASS_ID) raiseRef();
  return static_cast<uint16_t>(slots[n].value);
}

// ---- per-thread slots ----

ZTThreadSlot::ZTThreadSlot() : key_(), allocated_(pthread_key_create(&key_, nullptr) == 0) {}

ZTThreadSlot::~ZTThreadSlot() {
  if (allocated_) pthread_key_delete(key_);
  allocated_ = false;
}

void *ZTThreadSlot::current() const {
  return allocated_ ? pthread_getspecific(key_) : nullptr;
}

void *ZTThreadSlot::install() {
  // Without an index (none could be had at program start) a nested graph
  // operation could not find the store it belongs to.
  if (!allocated_) throw std::bad_alloc();
  void *value = createValue();
  if (pthread_setspecific(key_, value) == 0) return value;
  destroyValue(value);
  throw std::bad_alloc();
}

void ZTThreadSlot::release() {
  void *value = current();
  if (!value) return;
  pthread_setspecific(key_, nullptr);
  destroyValue(value);
}

void *ZTNumberTableSlot::createValue() {
  return new ZTObjectNumberTable;
}
void ZTNumberTableSlot::destroyValue(void *value) {
  delete static_cast<ZTObjectNumberTable *>(value);
}
void *ZTRestoreTableSlot::createValue() {
  return new ZTRestoreTable;
}
void ZTRestoreTableSlot::destroyValue(void *value) {
  delete static_cast<ZTRestoreTable *>(value);
}

// ---- graph operations ----

namespace {

// What saving x writes in the current store, with every number it takes:
// the object's own, then (a user-range class) its string id's, both before
// the object's data and so before any object nested in it.
struct Record {
  ZTNumbering object;
  uint16_t tag;                       // 0xFFFF, 0x888F, 0x888E or the class id
  std::optional<ZTCString> stringId;  // for 0x888F and 0x888E
  uint32_t stringNumber;
};

Record numbered(ZTObjectNumberTable &table, const ZTCollectable *x) {
  Record record{numberObject(table, x), ZT_TAG_BACK_REFERENCE, std::nullopt, 0};
  if (!record.object.isNew) return record;
  record.tag = x->classId();
  if (!isUserClassId(record.tag)) return record;
  record.stringId = stringIdOf(record.tag);
  const ZTNumbering string = numberString(table, *record.stringId);
  record.tag = string.isNew ? ZT_TAG_STRING_ID : ZT_TAG_STRING_ID_NUMBER;
  record.stringNumber = string.number;
  return record;
}

}  // namespace

uint32_t objectGraphSize(const ZTCollectable *x) {
  if (!x) x = nilObject();
  const ZTStoreTableGuard guard;
  const StoreDepth depth(t_saveDepth, zttools_WRITEERR());
  const uint32_t magic = guard.owner ? 4 : 0;
  const Record record = numbered(*guard.table, x);
  if (!record.object.isNew) return magic + 6;
  uint32_t size = magic + 2;
  if (record.tag == ZT_TAG_STRING_ID) size += 4 + record.stringId->length();
  if (record.tag == ZT_TAG_STRING_ID_NUMBER) size += 4;
  return size + x->storeSize();
}

void saveObjectGraph(ZTBinaryFile &file, const ZTCollectable *x) {
  if (!x) x = nilObject();
  const ZTStoreTableGuard guard;
  const StoreDepth depth(t_saveDepth, zttools_WRITEERR());
  std::optional<ZTStreamHold> hold;
  if (guard.owner) {
    hold.emplace(file);
    file.writeU32(ZT_STORE_MAGIC);
  }
  const Record record = numbered(*guard.table, x);
  file.writeU16(record.tag);
  if (!record.object.isNew) {
    file.writeU32(record.object.number);
    return;
  }
  if (record.tag == ZT_TAG_STRING_ID) record.stringId->saveToFile(file);
  if (record.tag == ZT_TAG_STRING_ID_NUMBER) file.writeU32(record.stringNumber);
  x->saveToFile(file);
}

void saveObjectGraph(ZTOutputStream &stream, const ZTCollectable *x) {
  if (!x) x = nilObject();
  const ZTStoreTableGuard guard;
  const StoreDepth depth(t_saveDepth, zttools_WRITEERR());
  const Record record = numbered(*guard.table, x);
  if (!record.object.isNew) {
    stream.putChar('@').putU32(record.object.number);
    return;
  }
  ZTOutputStream &tagged = stream.putChar(':').putU16(record.tag);
  if (record.tag == ZT_TAG_STRING_ID) record.stringId->saveToStream(stream);
  if (record.tag == ZT_TAG_STRING_ID_NUMBER) tagged.putU32(record.stringNumber);
  stream.putChar('{');
  x->saveToStream(stream);
  stream.putChar('}');
}

void ztRaiseIncomplete(const ZTBinaryFile &file) {
  if (file.error()) ztRaise<ZTExternalErr>(zttools_READERR());
  ztRaise<ZTExternalErr>(ztcore_EOF());
}

void ztRaiseIncomplete(const ZTInputStream &stream) {
  if (stream.eof()) ztRaise<ZTExternalErr>(ztcore_EOF());
  ztRaise<ZTExternalErr>(zttools_STREAM());
}

namespace {

// The record of a binary file after the point where it may be missing: the
// magic number of an outermost store, the tag, and what follows.
void readRecord(ZTBinaryFile &file, ZTRestoreTable &table, bool outermost, ZTCollectable *&p) {
  if (outermost) {
    uint32_t magic = 0;
    if (!file.readU32(magic)) ztRaiseIncomplete(file);
    if (magic != ZT_STORE_MAGIC) ztRaise<ZTExternalErr>(zttools_MAGIC(), magic, ZT_STORE_MAGIC);
  }
  uint16_t tag;
  if (!file.readU16(tag)) ztRaiseIncomplete(file);
  if (tag == ZT_TAG_BACK_REFERENCE) {
    uint32_t n;
    if (!file.readU32(n)) ztRaiseIncomplete(file);
    p = backReference(table, n, p);
    return;
  }
  std::optional<ZTCString> stringId;
  if (tag == ZT_TAG_STRING_ID) {
    stringId.emplace("NoID");
    if (!stringId->restoreFromFile(file)) ztRaiseIncomplete(file);
  } else if (tag == ZT_TAG_STRING_ID_NUMBER) {
    uint32_t n;
    if (!file.readU32(n)) ztRaiseIncomplete(file);
    tag = table.classIdAt(n);
  }
  createAndEnter(table, tag, stringId ? &*stringId : nullptr, p);
  p->restoreFromFile(file);
  // The object's data ran past the end: a read of it came short.
  if (file.eof() || file.error()) ztRaiseIncomplete(file);
}

// The stream record after its first character c.
void readRecord(ZTInputStream &stream, ZTRestoreTable &table, char c, ZTCollectable *&p) {
  if (c == '@') {
    uint32_t n = 0;
    stream.getU32(n);
    if (!stream.good()) ztRaiseIncomplete(stream);
    p = backReference(table, n, p);
    return;
  }
  if (c != ':') return raiseFail(stream);
  uint16_t tag = 0;
  stream.getU16(tag);
  if (!stream.good()) ztRaiseIncomplete(stream);
  std::optional<ZTCString> stringId;
  if (tag == ZT_TAG_STRING_ID) {
    stringId.emplace("NoID");
    stringId->restoreFromStream(stream);
    if (!stream.good()) ztRaiseIncomplete(stream);
  } else if (tag == ZT_TAG_STRING_ID_NUMBER) {
    uint32_t n = 0;
    stream.getU32(n);
    if (!stream.good()) ztRaiseIncomplete(stream);
    tag = table.classIdAt(n);
  }
  stream.getChar(c);
  if (!stream.good()) ztRaiseIncomplete(stream);
  if (c != '{') return raiseFail(stream);
  createAndEnter(table, tag, stringId ? &*stringId : nullptr, p);
  p->restoreFromStream(stream);
  if (!stream.good()) ztRaiseIncomplete(stream);
  // The closing brace, taken as it is.
  stream.getChar(c);
  if (!stream.good()) ztRaiseIncomplete(stream);
}

}  // namespace

// Only the thread's first restore may find the medium at its end where its
// record would begin: a restore that another's reading of an object's data
// called is inside that object's record, and its missing tag raises.
void restoreObjectGraph(ZTBinaryFile &file, ZTCollectable *&p) {
  const ZTRestoreTableGuard guard;
  const StoreDepth depth(t_restoreDepth, zttools_STREAM());
  std::optional<ZTStreamHold> hold;
  if (guard.owner) hold.emplace(file);
  if (!depth.first()) return readRecord(file, *guard.table, false, p);
  if (nothingLeft(file)) return;
  restoreUndoneOnError(*guard.table, p, [&] { readRecord(file, *guard.table, guard.owner != 0, p); });
}

void restoreObjectGraph(ZTInputStream &stream, ZTCollectable *&p) {
  if (!stream.good()) {
    if (t_restoreDepth) ztRaiseIncomplete(stream);
    return;
  }
  const ZTRestoreTableGuard guard;
  const StoreDepth depth(t_restoreDepth, zttools_STREAM());
  char c = 0;
  stream.getChar(c);
  if (!stream.good() && !depth.first()) ztRaiseIncomplete(stream);
  if (stream.eof()) return;
  if (!stream.good()) return raiseFail(stream);
  if (!depth.first()) return readRecord(stream, *guard.table, c, p);
  restoreUndoneOnError(*guard.table, p, [&] { readRecord(stream, *guard.table, c, p); });
}
