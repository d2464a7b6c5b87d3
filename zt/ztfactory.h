// ZTFactory: the process-wide registry that creates objects by class id or
// by string id, for restoring stores. It is made on first use, filled by the
// library's registrations when the program starts, and destroyed when the
// last registration is removed at program end.
//
// Locks are taken in one order only: the factory-pointer lock, then the
// factory lock, then the string lock. Create functions run after the locks
// are left. Each process-wide operation holds the factory-pointer lock for
// its whole work, so no thread uses a factory that another destroys.
#ifndef ZT_ZTFACTORY_H
#define ZT_ZTFACTORY_H

#include <cstdint>

#include "zt/ztcstring.h"
#include "zt/zthash.h"
#include "zt/ztlock.h"

// A new heap object owned by the caller, or null.
using ZTCreateFunction = ZTCollectable *(*)();

// The fields both kinds of entry carry; id entries and string entries
// differ in their hash and equality only.
class ZTFactoryEntry : public ZTCollectable {
 public:
  ZTFactoryEntry(ZTCreateFunction create, uint16_t id, const ZTCString &stringId)
      : classIdField(id), create(create), stringId(stringId) {}
  ~ZTFactoryEntry() override;
  // The entry classes' own further operation; it does nothing.
  virtual void reserved();

  uint16_t classIdField;
  ZTCreateFunction create;  // null in lookup probes
  ZTCString stringId;
};

// Keyed by the class id: equal to an id entry with the same class id.
class ZTFactoryIdEntry final : public ZTFactoryEntry {
 public:
  using ZTFactoryEntry::ZTFactoryEntry;
  uint16_t classId() const override;
  uint32_t hash() const override;
  bool isEqual(const ZTCollectable *other) const override;
};

// Keyed by the string id: equal to a string entry with an equal string.
class ZTFactoryStringEntry final : public ZTFactoryEntry {
 public:
  using ZTFactoryEntry::ZTFactoryEntry;
  uint16_t classId() const override;
  uint32_t hash() const override;
  bool isEqual(const ZTCollectable *other) const override;
};

class ZTFactory : public ZTSet {
 public:
  ZTFactory() : ZTSet(64) {}
  // Destroys every entry while holding the factory lock.
  ~ZTFactory() override;

  // Registers both keys; the first registration of each key stays in force.
  void addCreator(ZTCreateFunction create, uint16_t id, const ZTCString &stringId);
  void removeCreator(uint16_t id);
  void removeCreator(const ZTCString &stringId);
  ZTCreateFunction creatorFor(uint16_t id) const;
  ZTCreateFunction creatorFor(const ZTCString &stringId) const;
  // The string id registered with the class id; false when none is.
  bool stringIdFor(uint16_t id, ZTCString &stringId) const;
};

// Guards the factory pointer, and the factory's contents.
extern ZTStaticLock ztFactoryPointerLock;
extern ZTStaticLock ztFactoryLock;

// The factory, made (64 buckets) when there is none; null when it cannot be
// allocated.
ZTFactory *theFactory();
// The factory if there is one, without making it.
ZTFactory *currentFactory();
void destroyFactory();
void addCreator(ZTCreateFunction create, uint16_t id, const ZTCString &stringId);
// Removes the key's entry; when the factory is then empty, destroys it.
void removeCreator(uint16_t id);
void removeCreator(const ZTCString &stringId);
// A new object from the registered create function; null when none is.
ZTCollectable *createById(uint16_t id);
// The creator registered for the class id, or null: a caller that creates
// many objects of a few classes asks once per class.
ZTCreateFunction creatorById(uint16_t id);
ZTCollectable *createByString(const ZTCString &stringId);
// The string id registered with the class id, or "NoID".
ZTCString stringIdOf(uint16_t id);

// Registers a class for the lifetime of the object: the class's own create
// function under its class id and its name.
template <class T>
class ZTClassRegistration {
 public:
  ZTClassRegistration() { addCreator(&T::create, T::kClassId, ZTCString(T::kClassName)); }
  ~ZTClassRegistration() {
    removeCreator(T::kClassId);
    removeCreator(ZTCString(T::kClassName));
  }
  ZTClassRegistration(const ZTClassRegistration &) = delete;
  ZTClassRegistration &operator=(const ZTClassRegistration &) = delete;
};

#endif
