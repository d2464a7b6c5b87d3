// The abstract bases of the collections and their iterators:
// ZTCollectionBase (membership, size in the store, saving and restoring the
// members, deleting every member once), ZTSequenceBase (positions) and
// ZTIteratorBase.
//
// Members are non-owning pointers; in the lists and the identity set a
// member may be null. Equality in a collection operation means the member's
// isEqual with the argument (ztMemberEquals), except in the identity set.
#ifndef ZT_ZTCOLLBASE_H
#define ZT_ZTCOLLBASE_H

#include <cstdint>

#include "zt/ztcollect.h"
#include "zt/ztmsg.h"

// apply's function: called with each member and the caller's pointer.
using ZTApplyFunction = void (*)(ZTCollectable *member, void *user);

class ZTCollectionBase : public ZTCollectable {
 public:
  uint16_t classId() const override;
  ~ZTCollectionBase() override;
  // 4 for the count plus every member's graph size in the current store (a
  // null member counts as the nil object).
  uint32_t storeSize() const override;
  // Count, then each member as a graph (a null member as the nil object).
  // Restoring raises as ztRaiseIncomplete does when the medium ends before
  // the count or the last member it announces.
  void restoreFromStream(ZTInputStream &stream) override;
  void restoreFromFile(ZTBinaryFile &file) override;
  void saveToStream(ZTOutputStream &stream) const override;
  void saveToFile(ZTBinaryFile &file) const override;

  virtual void apply(ZTApplyFunction function, void *user) const = 0;
  // Removes every member, deleting none.
  virtual void clear() = 0;
  // Deletes every distinct member once (never the nil object, a null
  // pointer or the collection itself), then clears.
  virtual void clearAndDelete();
  virtual bool contains(const ZTCollectable *x) const;
  virtual uint32_t entries() const = 0;
  // The first member equal to x, or null.
  virtual ZTCollectable *find(const ZTCollectable *x) const = 0;
  // Adds x; the added object, or for a set the equal member already there.
  virtual ZTCollectable *insert(ZTCollectable *x) = 0;
  virtual bool isEmpty() const = 0;
  virtual uint32_t occurrences(const ZTCollectable *x) const = 0;
  // Takes out the first member equal to x and returns it, or null.
  virtual ZTCollectable *remove(const ZTCollectable *x) = 0;
  // remove, then delete what it gave.
  virtual void removeAndDelete(const ZTCollectable *x);

 protected:
  ZTCollectionBase() = default;
  ZTCollectionBase(const ZTCollectionBase &) = default;
  ZTCollectionBase &operator=(const ZTCollectionBase &) = default;
};

class ZTSequenceBase : public ZTCollectionBase {
 public:
  virtual ZTCollectable *append(ZTCollectable *x) = 0;
  // The member at a 0-based index below entries; else ZTBoundsErr.
  virtual ZTCollectable *at(uint32_t index) const = 0;
  virtual ZTCollectable *&slotAt(uint32_t index) = 0;
  virtual ZTCollectable *first() const = 0;
  // The index of the first member equal to x, or ZT_NPOS.
  virtual uint32_t index(const ZTCollectable *x) const = 0;
  // Inserts x so that it gets the index (0 to entries); else ZTBoundsErr.
  virtual ZTCollectable *insertAt(uint32_t index, ZTCollectable *x) = 0;
  virtual ZTCollectable *last() const = 0;
  virtual ZTCollectable *prepend(ZTCollectable *x) = 0;
  // Inserts x behind the member at the index (below entries); else ZTBoundsErr.
  virtual ZTCollectable *insertAfter(uint32_t index, ZTCollectable *x) = 0;

 protected:
  ZTSequenceBase() = default;
  ZTSequenceBase(const ZTSequenceBase &) = default;
  ZTSequenceBase &operator=(const ZTSequenceBase &) = default;
};

// An iterator refers to its collection and position without owning either;
// it must not outlive the collection, nor be used after the collection is
// cleared or resized or its current member removed. next and key give null
// at the end, so a null member cannot be told from the end by them.
class ZTIteratorBase {
 public:
  virtual ~ZTIteratorBase();
  // Advances to the next member equal to the target; null at the end.
  virtual ZTCollectable *findNext(const ZTCollectable *target) = 0;
  // The current member; null before the first next and after the end.
  virtual ZTCollectable *key() const = 0;
  // Advances; null at the end, and it stays at the end.
  virtual ZTCollectable *next() = 0;
  // Back to before the first member.
  virtual void reset() = 0;
};

// Raises ZTBoundsErr for a bad index: [NPOSINDEX] for ZT_NPOS, else
// [INDEXERR] with the index and the number of members.
[[noreturn]] void ztRaiseIndex(uint32_t index, uint32_t count);

#endif
