// The root's default operations, the nil object and the user range.
#include "zt/ztcollect.h"

namespace {
thread_local uint32_t t_compareDepth = 0;
}  // namespace

ZTCollectable *ZTCollectable::newInstance() const {
  return new ZTCollectable;
}
ZTCollectable *ZTCollectable::copy() const {
  return new ZTCollectable;
}
uint16_t ZTCollectable::classId() const {
  return ZT_ID_COLLECTABLE;
}
ZTCollectable::~ZTCollectable() = default;
uint32_t ZTCollectable::storeSize() const {
  return 0;
}

int32_t ZTCollectable::compare(const ZTCollectable *other) const {
  const auto a = reinterpret_cast<uintptr_t>(this), b = reinterpret_cast<uintptr_t>(other);
  if (a == b) return 0;
  return a > b ? 1 : -1;
}

uint32_t ZTCollectable::hash() const {
  return ztAddressHash(this);
}
bool ZTCollectable::isEqual(const ZTCollectable *other) const {
  return other == this;
}
void ZTCollectable::restoreFromStream(ZTInputStream &) {}
void ZTCollectable::restoreFromFile(ZTBinaryFile &) {}
void ZTCollectable::saveToStream(ZTOutputStream &) const {}
void ZTCollectable::saveToFile(ZTBinaryFile &) const {}

ZTCollectable *ZTCollectable::create() {
  return new ZTCollectable;
}

ZTCollectable *nilObject() {
  // A function-local static is created exactly once even when threads ask
  // for it together; the pointer keeps the object reachable to the end.
  static ZTCollectable *const nil = new ZTCollectable;
  return nil;
}

bool isUserClassId(uint16_t id) {
  return id >= userClassIdFirst && id <= userClassIdLast;
}

ZTCompareDepth::ZTCompareDepth() {
  ++t_compareDepth;
}
ZTCompareDepth::~ZTCompareDepth() {
  --t_compareDepth;
}
bool ZTCompareDepth::tooDeep() const {
  return t_compareDepth > ZT_MAX_COMPARE_DEPTH;
}
