// The factory, its entries, its two locks and the process-wide operations
// over the one factory.
#include "zt/ztfactory.h"

#include <new>
#include <typeinfo>

ZTStaticLock ztFactoryPointerLock;
ZTStaticLock ztFactoryLock;

namespace {

ZTFactory *g_factory = nullptr;

// The factory, made when absent; the caller holds the factory-pointer lock.
// An allocation failure gives null, and the operations then do nothing.
ZTFactory *factoryLocked() {
  if (!g_factory) {
    try {
      g_factory = new ZTFactory;
    } catch (const std::bad_alloc &) {
      g_factory = nullptr;
    }
  }
  return g_factory;
}

// Destroys the factory when it holds nothing; the caller holds the
// factory-pointer lock. Emptiness is asked under the factory lock, so a
// registration made meanwhile keeps the factory alive.
void destroyIfEmptyLocked() {
  if (!g_factory) return;
  bool empty;
  {
    const ZTLockHold hold(ztFactoryLock);
    empty = g_factory->isEmpty();
  }
  if (!empty) return;
  delete g_factory;
  g_factory = nullptr;
}

// Inserts a new entry unless an equal one is present; an entry that cannot
// be allocated drops this key's registration.
template <class Entry>
void addEntry(ZTFactory &factory, ZTCreateFunction create, uint16_t id, const ZTCString &stringId) {
  Entry *entry = new (std::nothrow) Entry(create, id, stringId);
  if (!entry) return;
  try {
    if (factory.insert(entry) == entry) return;
  } catch (const std::bad_alloc &) {
  }
  delete entry;
}

// The probe entries of look-ups: a string entry's class id does not take
// part in its equality.
constexpr uint16_t kProbeClassId = 0x8000;

}  // namespace

// ---- entries ----

ZTFactoryEntry::~ZTFactoryEntry() = default;
void ZTFactoryEntry::reserved() {}

uint16_t ZTFactoryIdEntry::classId() const {
  return ZT_ID_FACTORY_ID_ENTRY;
}
uint32_t ZTFactoryIdEntry::hash() const {
  return classIdField;
}
// Both entry classes are final: an entry of the same dynamic type is one of
// this class, which is cheaper to ask than a cast on every look-up.
bool ZTFactoryIdEntry::isEqual(const ZTCollectable *other) const {
  if (!other || other->classId() != classId() || typeid(*other) != typeid(ZTFactoryIdEntry)) return false;
  return static_cast<const ZTFactoryIdEntry *>(other)->classIdField == classIdField;
}

uint16_t ZTFactoryStringEntry::classId() const {
  return ZT_ID_FACTORY_STRING_ENTRY;
}
uint32_t ZTFactoryStringEntry::hash() const {
  return stringId.hash(0);
}
bool ZTFactoryStringEntry::isEqual(const ZTCollectable *other) const {
  if (!other || other->classId() != classId() || typeid(*other) != typeid(ZTFactoryStringEntry)) return false;
  return static_cast<const ZTFactoryStringEntry *>(other)->stringId == stringId;
}

// ---- ZTFactory ----

ZTFactory::~ZTFactory() {
  const ZTLockHold hold(ztFactoryLock);
  clearAndDelete();
}

void ZTFactory::addCreator(ZTCreateFunction create, uint16_t id, const ZTCString &stringId) {
  const ZTLockHold hold(ztFactoryLock);
  addEntry<ZTFactoryIdEntry>(*this, create, id, stringId);
  addEntry<ZTFactoryStringEntry>(*this, create, id, stringId);
}

void ZTFactory::removeCreator(uint16_t id) {
  const ZTLockHold hold(ztFactoryLock);
  const ZTFactoryIdEntry probe(nullptr, id, ZTCString());
  removeAndDelete(&probe);
}

void ZTFactory::removeCreator(const ZTCString &stringId) {
  const ZTLockHold hold(ztFactoryLock);
  const ZTFactoryStringEntry probe(nullptr, kProbeClassId, stringId);
  removeAndDelete(&probe);
}

ZTCreateFunction ZTFactory::creatorFor(uint16_t id) const {
  const ZTLockHold hold(ztFactoryLock);
  const ZTFactoryIdEntry probe(nullptr, id, ZTCString());
  const auto *entry = static_cast<const ZTFactoryEntry *>(find(&probe));
  return entry ? entry->create : nullptr;
}

ZTCreateFunction ZTFactory::creatorFor(const ZTCString &stringId) const {
  const ZTLockHold hold(ztFactoryLock);
  const ZTFactoryStringEntry probe(nullptr, kProbeClassId, stringId);
  const auto *entry = static_cast<const ZTFactoryEntry *>(find(&probe));
  return entry ? entry->create : nullptr;
}

bool ZTFactory::stringIdFor(uint16_t id, ZTCString &stringId) const {
  const ZTLockHold hold(ztFactoryLock);
  const ZTFactoryIdEntry probe(nullptr, id, ZTCString());
  const auto *entry = static_cast<const ZTFactoryEntry *>(find(&probe));
  if (!entry) return false;
  stringId = entry->stringId;
  return true;
}

// ---- process-wide operations ----

ZTFactory *theFactory() {
  const ZTLockHold hold(ztFactoryPointerLock);
  return factoryLocked();
}

ZTFactory *currentFactory() {
  const ZTLockHold hold(ztFactoryPointerLock);
  return g_factory;
}

void destroyFactory() {
  const ZTLockHold hold(ztFactoryPointerLock);
  delete g_factory;
  g_factory = nullptr;
}

void addCreator(ZTCreateFunction create, uint16_t id, const ZTCString &stringId) {
  const ZTLockHold hold(ztFactoryPointerLock);
  if (ZTFactory *factory = factoryLocked()) factory->addCreator(create, id, stringId);
}

void removeCreator(uint16_t id) {
  const ZTLockHold hold(ztFactoryPointerLock);
  if (ZTFactory *factory = factoryLocked()) factory->removeCreator(id);
  destroyIfEmptyLocked();
}

void removeCreator(const ZTCString &stringId) {
  const ZTLockHold hold(ztFactoryPointerLock);
  if (ZTFactory *factory = factoryLocked()) factory->removeCreator(stringId);
  destroyIfEmptyLocked();
}

ZTCreateFunction creatorById(uint16_t id) {
  const ZTLockHold hold(ztFactoryPointerLock);
  ZTFactory *factory = factoryLocked();
  return factory ? factory->creatorFor(id) : nullptr;
}

ZTCollectable *createById(uint16_t id) {
  ZTCreateFunction create = creatorById(id);
  return create ? create() : nullptr;
}

ZTCollectable *createByString(const ZTCString &stringId) {
  ZTCreateFunction create = nullptr;
  {
    const ZTLockHold hold(ztFactoryPointerLock);
    if (ZTFactory *factory = factoryLocked()) create = factory->creatorFor(stringId);
  }
  return create ? create() : nullptr;
}

ZTCString stringIdOf(uint16_t id) {
  ZTCString stringId("NoID");
  const ZTLockHold hold(ztFactoryPointerLock);
  if (ZTFactory *factory = factoryLocked()) factory->stringIdFor(id, stringId);
  return stringId;
}
