// What every collection shares: the size of its members in the store,
// saving and restoring them, deleting each member once, and membership.
#include "zt/ztcollbase.h"

#include "zt/zthash.h"
#include "zt/ztpersist.h"
#include "zt/ztstream.h"

namespace {

const ZTCollectable *orNil(const ZTCollectable *member) {
  return member ? member : nilObject();
}

void addGraphSize(ZTCollectable *member, void *user) {
  *static_cast<uint32_t *>(user) += objectGraphSize(orNil(member));
}

void saveMemberToFile(ZTCollectable *member, void *user) {
  auto &file = *static_cast<ZTBinaryFile *>(user);
  if (!file.error()) saveObjectGraph(file, orNil(member));
}

void saveMemberToStream(ZTCollectable *member, void *user) {
  auto &stream = *static_cast<ZTOutputStream *>(user);
  if (stream.good()) saveObjectGraph(stream, orNil(member));
}

void collectMember(ZTCollectable *member, void *user) {
  static_cast<ZTIdentitySet *>(user)->insert(member);
}

// Restores one member and inserts it, also when restoring it raised and left
// it null or half read, before the error goes on (the graph restore that
// raises destroys what was made, the collection with it).
template <class Medium>
void restoreMember(ZTCollectionBase &collection, Medium &medium) {
  ZTCollectable *member = nullptr;
  try {
    restoreObjectGraph(medium, member);
  } catch (...) {
    collection.insert(member);
    throw;
  }
  collection.insert(member);
}

}  // namespace

uint16_t ZTCollectionBase::classId() const {
  return ZT_ID_COLLECTION_BASE;
}
ZTCollectionBase::~ZTCollectionBase() = default;

uint32_t ZTCollectionBase::storeSize() const {
  uint32_t size = 4;
  apply(addGraphSize, &size);
  return size;
}

void ZTCollectionBase::saveToFile(ZTBinaryFile &file) const {
  file.writeU32(entries());
  apply(saveMemberToFile, &file);
}

void ZTCollectionBase::saveToStream(ZTOutputStream &stream) const {
  stream.putCount(entries());
  if (stream.good()) apply(saveMemberToStream, &stream);
}

// The count announces the members that follow: a medium that ends before
// the last of them is a record cut short, and raises. (Restoring a member
// raises so itself inside a graph restore; called on its own, each member's
// restore is a first one, which returns quietly when nothing is left.)
void ZTCollectionBase::restoreFromFile(ZTBinaryFile &file) {
  clear();
  uint32_t count;
  if (!file.readU32(count)) ztRaiseIncomplete(file);
  for (uint32_t i = 0; i < count; ++i) {
    restoreMember(*this, file);
    if (file.error() || file.eof()) ztRaiseIncomplete(file);
  }
}

void ZTCollectionBase::restoreFromStream(ZTInputStream &stream) {
  clear();
  uint32_t count = 0;
  stream.getCount(count);
  if (!stream.good()) ztRaiseIncomplete(stream);
  for (uint32_t i = 0; i < count; ++i) {
    restoreMember(*this, stream);
    if (!stream.good()) ztRaiseIncomplete(stream);
  }
}

void ZTCollectionBase::clearAndDelete() {
  ZTIdentitySet distinct(entries() / 4);
  apply(collectMember, &distinct);
  // A collection may hold itself; it is not deleted under its own feet.
  distinct.remove(this);
  distinct.clearAndDelete();
  clear();
}

bool ZTCollectionBase::contains(const ZTCollectable *x) const {
  return find(x) != nullptr;
}

void ZTCollectionBase::removeAndDelete(const ZTCollectable *x) {
  // The nil object outlives every collection, whatever it was removed from.
  ZTCollectable *member = remove(x);
  if (member != nilObject()) delete member;
}

ZTIteratorBase::~ZTIteratorBase() = default;

void ztRaiseIndex(uint32_t index, uint32_t count) {
  if (index == ZT_NPOS) ztRaise<ZTBoundsErr>(zttools_NPOSINDEX());
  ztRaise<ZTBoundsErr>(zttools_INDEXERR(), index, count);
}
