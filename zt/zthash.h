// The unordered collections over one hashing engine: ZTHashTable keeps
// every member inserted, duplicates included; ZTSet refuses a member equal
// to one present; ZTIdentitySet goes by address instead of the members' own
// hash and equality. Bucket lists are ZTSlistCollectables made when a
// member first lands in the bucket. Tables never resize by themselves.
//
// A ZTHashTable or ZTSet hashes its members, so it cannot hold a null
// pointer: insert skips one and gives null (a restore hands them nulls for
// nil members and for members whose restore failed). The identity set
// holds null pointers, as many as it is given.
#ifndef ZT_ZTHASH_H
#define ZT_ZTHASH_H

#include <cstdint>

#include "zt/ztcollbase.h"
#include "zt/ztlist.h"

// The bucket vector: its length is the bucket count; a bucket is null
// until a member first lands in it.
struct ZTBucketVector {
  uint32_t length;
  ZTSlistCollectables **array;
};

class ZTHashTable : public ZTCollectionBase {
 public:
  static constexpr uint16_t kClassId = ZT_ID_HASH_TABLE;
  static constexpr const char *kClassName = "ZTHashTable";

  // n buckets, or 2 when n is 0.
  explicit ZTHashTable(uint32_t buckets);
  // The same bucket count and member order; on an exception what was
  // copied is cleared and the exception goes on.
  ZTHashTable(const ZTHashTable &other);
  ZTHashTable &operator=(const ZTHashTable &) = delete;
  ~ZTHashTable() override;

  ZTCollectable *newInstance() const override;  // 64 buckets
  ZTCollectable *copy() const override;
  uint16_t classId() const override;
  bool isEqual(const ZTCollectable *other) const override;
  void apply(ZTApplyFunction function, void *user) const override;
  void clear() override;
  uint32_t entries() const override { return count; }
  ZTCollectable *find(const ZTCollectable *x) const override;
  ZTCollectable *insert(ZTCollectable *x) override;
  bool isEmpty() const override { return count == 0; }
  uint32_t occurrences(const ZTCollectable *x) const override;
  ZTCollectable *remove(const ZTCollectable *x) override;
  // Re-spreads the members over n buckets through the class's own insert;
  // n = 0 takes 16 below 12 members, else count * 3 / 2.
  virtual void resize(uint32_t n);

  static ZTCollectable *create();

  uint32_t bucketCount() const { return buckets.length; }

  ZTBucketVector buckets;
  uint32_t count;

 protected:
  // The bucket a hash falls in, and its list (null when it has none).
  uint32_t bucketIndex(uint32_t hash) const { return hash % buckets.length; }
  ZTSlistCollectables *bucketFor(uint32_t hash) const { return buckets.array[bucketIndex(hash)]; }
  // The list of the hash's bucket, made when absent.
  ZTSlistCollectables &listFor(uint32_t hash);
  // False unless the other reports the class id id; then table equality.
  bool equalsAs(uint16_t id, const ZTCollectable *other) const;
  // Same number of members, and no member occurring more often here than
  // in the other (null members counted apart).
  bool tableEquals(const ZTHashTable &other) const;
};

class ZTSet : public ZTHashTable {
 public:
  static constexpr uint16_t kClassId = ZT_ID_SET;
  static constexpr const char *kClassName = "ZTSet";

  explicit ZTSet(uint32_t buckets) : ZTHashTable(buckets) {}
  ZTSet(const ZTSet &other) = default;

  ZTCollectable *newInstance() const override;
  ZTCollectable *copy() const override;
  uint16_t classId() const override;
  bool isEqual(const ZTCollectable *other) const override;
  // Deletes each member unless it is null, the nil object or the set
  // itself, then clears.
  void clearAndDelete() override;
  // An equal member present is the result, and x is not inserted.
  ZTCollectable *insert(ZTCollectable *x) override;
  uint32_t occurrences(const ZTCollectable *x) const override;

  static ZTCollectable *create();
};

class ZTIdentitySet : public ZTSet {
 public:
  static constexpr uint16_t kClassId = ZT_ID_IDENTITY_SET;
  static constexpr const char *kClassName = "ZTIdentitySet";

  explicit ZTIdentitySet(uint32_t buckets) : ZTSet(buckets) {}
  ZTIdentitySet(const ZTIdentitySet &other) = default;

  ZTCollectable *newInstance() const override;
  ZTCollectable *copy() const override;
  uint16_t classId() const override;
  bool isEqual(const ZTCollectable *other) const override;
  ZTCollectable *find(const ZTCollectable *x) const override;
  // x itself present: the result is x and nothing is inserted.
  ZTCollectable *insert(ZTCollectable *x) override;
  uint32_t occurrences(const ZTCollectable *x) const override;
  ZTCollectable *remove(const ZTCollectable *x) override;

  static ZTCollectable *create();
};

// Walks a table bucket by bucket, each bucket's list in order. A null member
// of an identity set is passed over, not taken for the end.
class ZTHashTableIterator : public ZTIteratorBase {
 public:
  explicit ZTHashTableIterator(const ZTHashTable &table);
  ~ZTHashTableIterator() override;
  ZTHashTableIterator(const ZTHashTableIterator &) = delete;
  ZTHashTableIterator &operator=(const ZTHashTableIterator &) = delete;

  ZTCollectable *findNext(const ZTCollectable *target) override;
  ZTCollectable *key() const override;
  ZTCollectable *next() override;
  void reset() override;

  const ZTHashTable *table;
  uint32_t index;
  ZTSlistCollectablesIterator *bucketIterator;

 private:
  // From the bucket at index on, the first that has a list.
  void enterBucketFrom(uint32_t start);
};

class ZTSetIterator : public ZTHashTableIterator {
 public:
  explicit ZTSetIterator(const ZTSet &set) : ZTHashTableIterator(set) {}
  // The set iterator's own further operation; it does nothing.
  virtual void reserved();
};

#endif
