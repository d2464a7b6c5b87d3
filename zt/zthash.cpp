// The hash table, the set and the identity set, and their iterator.
#include "zt/zthash.h"

#include <algorithm>

namespace {

ZTSlistCollectables **newBuckets(uint32_t n) {
  return new ZTSlistCollectables *[n]();
}

void countNull(ZTCollectable *member, void *user) {
  if (!member) ++*static_cast<uint32_t *>(user);
}

uint32_t nullMembers(const ZTHashTable &table) {
  uint32_t n = 0;
  table.apply(countNull, &n);
  return n;
}

void insertInto(ZTCollectable *member, void *user) {
  static_cast<ZTSet *>(user)->insert(member);
}

void deleteMember(ZTCollectable *member, void *user) {
  if (member && member != nilObject() && member != user) delete member;
}

}  // namespace

// ---- ZTHashTable ----

ZTHashTable::ZTHashTable(uint32_t n) : buckets{n ? n : 2, nullptr}, count(0) {
  buckets.array = newBuckets(buckets.length);
}

ZTHashTable::ZTHashTable(const ZTHashTable &other)
    : ZTCollectionBase(other), buckets{other.buckets.length, nullptr}, count(0) {
  buckets.array = newBuckets(buckets.length);
  try {
    for (uint32_t i = 0; i < buckets.length; ++i)
      if (other.buckets.array[i]) buckets.array[i] = new ZTSlistCollectables(*other.buckets.array[i]);
  } catch (...) {
    clear();
    delete[] buckets.array;
    throw;
  }
  count = other.count;
}

ZTHashTable::~ZTHashTable() {
  clear();
  delete[] buckets.array;
}

ZTCollectable *ZTHashTable::newInstance() const {
  return new ZTHashTable(64);
}
ZTCollectable *ZTHashTable::copy() const {
  return new ZTHashTable(*this);
}
uint16_t ZTHashTable::classId() const {
  return kClassId;
}
ZTCollectable *ZTHashTable::create() {
  return new ZTHashTable(64);
}

bool ZTHashTable::isEqual(const ZTCollectable *other) const {
  return equalsAs(kClassId, other);
}

bool ZTHashTable::equalsAs(uint16_t id, const ZTCollectable *other) const {
  if (other == this) return true;
  if (!other || other->classId() != id) return false;
  const auto *table = dynamic_cast<const ZTHashTable *>(other);
  return table && tableEquals(*table);
}

bool ZTHashTable::tableEquals(const ZTHashTable &other) const {
  if (count != other.count) return false;
  ZTPairComparison pair(this, &other);
  if (const auto known = pair.known()) return *known;
  ZTSet distinct(count / 2);
  apply(insertInto, &distinct);
  ZTSetIterator it(distinct);
  while (const ZTCollectable *member = it.next())
    if (occurrences(member) > other.occurrences(member)) return pair.answer(false);
  // The set above cannot hold null members; an identity set may.
  return pair.answer(nullMembers(*this) == nullMembers(other));
}

void ZTHashTable::apply(ZTApplyFunction function, void *user) const {
  for (uint32_t i = 0; i < buckets.length; ++i)
    if (buckets.array[i]) buckets.array[i]->apply(function, user);
}

void ZTHashTable::clear() {
  for (uint32_t i = 0; i < buckets.length; ++i) {
    delete buckets.array[i];
    buckets.array[i] = nullptr;
  }
  count = 0;
}

ZTSlistCollectables &ZTHashTable::listFor(uint32_t hash) {
  ZTSlistCollectables *&list = buckets.array[bucketIndex(hash)];
  if (!list) list = new ZTSlistCollectables;
  return *list;
}

ZTCollectable *ZTHashTable::find(const ZTCollectable *x) const {
  if (!x) return nullptr;
  const ZTSlistCollectables *list = bucketFor(x->hash());
  return list ? list->find(x) : nullptr;
}

ZTCollectable *ZTHashTable::insert(ZTCollectable *x) {
  if (!x) return nullptr;
  listFor(x->hash()).append(x);
  ++count;
  return x;
}

uint32_t ZTHashTable::occurrences(const ZTCollectable *x) const {
  if (!x) return 0;
  const ZTSlistCollectables *list = bucketFor(x->hash());
  return list ? list->occurrences(x) : 0;
}

ZTCollectable *ZTHashTable::remove(const ZTCollectable *x) {
  if (!x) return nullptr;
  ZTSlistCollectables *list = bucketFor(x->hash());
  ZTCollectable *member = list ? list->remove(x) : nullptr;
  if (member) --count;
  return member;
}

void ZTHashTable::resize(uint32_t n) {
  if (n == 0)
    n = count < 12 ? 16 : static_cast<uint32_t>(std::min<uint64_t>(uint64_t{count} * 3 / 2, UINT32_MAX));
  // The new vector is made first, so a failure leaves the table as it was.
  const ZTBucketVector old = buckets;
  buckets = {n, newBuckets(n)};
  count = 0;
  for (uint32_t i = 0; i < old.length; ++i) {
    ZTSlistCollectables *list = old.array[i];
    if (!list) continue;
    for (ZTSlink *l = list->engine.firstLink(); !list->engine.isTail(l); l = l->next) insert(l->member);
    delete list;
  }
  delete[] old.array;
}

// ---- ZTSet ----

ZTCollectable *ZTSet::newInstance() const {
  return new ZTSet(64);
}
ZTCollectable *ZTSet::copy() const {
  return new ZTSet(*this);
}
uint16_t ZTSet::classId() const {
  return kClassId;
}
ZTCollectable *ZTSet::create() {
  return new ZTSet(64);
}

bool ZTSet::isEqual(const ZTCollectable *other) const {
  return equalsAs(kClassId, other);
}

void ZTSet::clearAndDelete() {
  // Bucket by bucket, so each list's links are freed while still in cache.
  for (uint32_t i = 0; i < buckets.length; ++i) {
    ZTSlistCollectables *list = buckets.array[i];
    if (!list) continue;
    list->apply(deleteMember, this);
    buckets.array[i] = nullptr;
    delete list;
  }
  count = 0;
}

ZTCollectable *ZTSet::insert(ZTCollectable *x) {
  if (!x) return nullptr;
  const uint32_t hash = x->hash();
  if (const ZTSlistCollectables *list = bucketFor(hash))
    if (ZTCollectable *present = list->find(x)) return present;
  listFor(hash).append(x);
  ++count;
  return x;
}

uint32_t ZTSet::occurrences(const ZTCollectable *x) const {
  return contains(x) ? 1 : 0;
}

// ---- ZTIdentitySet ----

ZTCollectable *ZTIdentitySet::newInstance() const {
  return new ZTIdentitySet(64);
}
ZTCollectable *ZTIdentitySet::copy() const {
  return new ZTIdentitySet(*this);
}
uint16_t ZTIdentitySet::classId() const {
  return kClassId;
}
ZTCollectable *ZTIdentitySet::create() {
  return new ZTIdentitySet(64);
}

bool ZTIdentitySet::isEqual(const ZTCollectable *other) const {
  return equalsAs(kClassId, other);
}

ZTCollectable *ZTIdentitySet::find(const ZTCollectable *x) const {
  const ZTSlistCollectables *list = bucketFor(ztAddressHash(x));
  return list ? list->engine.findReference(x) : nullptr;
}

ZTCollectable *ZTIdentitySet::insert(ZTCollectable *x) {
  const uint32_t hash = ztAddressHash(x);
  // A null pointer is never found as present: each one is inserted.
  if (x)
    if (const ZTSlistCollectables *list = bucketFor(hash); list && list->engine.holdsReference(x)) return x;
  listFor(hash).append(x);
  ++count;
  return x;
}

uint32_t ZTIdentitySet::occurrences(const ZTCollectable *x) const {
  const ZTSlistCollectables *list = bucketFor(ztAddressHash(x));
  return list && list->engine.holdsReference(x) ? 1 : 0;
}

ZTCollectable *ZTIdentitySet::remove(const ZTCollectable *x) {
  ZTSlistCollectables *list = bucketFor(ztAddressHash(x));
  if (!list || !list->engine.holdsReference(x)) return nullptr;
  --count;
  return list->engine.removeReference(x);
}

// ---- ZTHashTableIterator ----

ZTHashTableIterator::ZTHashTableIterator(const ZTHashTable &table)
    : table(&table), index(0xFFFFFFFFu), bucketIterator(nullptr) {
  reset();
}

ZTHashTableIterator::~ZTHashTableIterator() {
  delete bucketIterator;
}

void ZTHashTableIterator::enterBucketFrom(uint32_t start) {
  delete bucketIterator;
  bucketIterator = nullptr;
  for (index = start; index < table->buckets.length; ++index) {
    if (const ZTSlistCollectables *list = table->buckets.array[index]) {
      bucketIterator = new ZTSlistCollectablesIterator(*list);
      return;
    }
  }
}

void ZTHashTableIterator::reset() {
  enterBucketFrom(0);
}

ZTCollectable *ZTHashTableIterator::next() {
  while (bucketIterator) {
    if (ZTCollectable *member = bucketIterator->next()) return member;
    if (!bucketIterator->atEnd()) continue;
    enterBucketFrom(index + 1);
  }
  return nullptr;
}

ZTCollectable *ZTHashTableIterator::findNext(const ZTCollectable *target) {
  while (bucketIterator) {
    if (ZTCollectable *member = bucketIterator->findNext(target)) return member;
    enterBucketFrom(index + 1);
  }
  return nullptr;
}

ZTCollectable *ZTHashTableIterator::key() const {
  return bucketIterator ? bucketIterator->key() : nullptr;
}

void ZTSetIterator::reserved() {}
