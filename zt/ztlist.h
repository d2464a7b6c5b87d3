// The two positional collections, ZTDlistCollectables (doubly linked) and
// ZTSlistCollectables (singly linked, also the bucket list of every hash
// table), each a thin class over its engine, with their iterators. The
// classes differ only in their engine and class id, so one template holds
// their operations.
#ifndef ZT_ZTLIST_H
#define ZT_ZTLIST_H

#include <cstdint>

#include "zt/ztcollbase.h"
#include "zt/ztlistengine.h"

// A member is accepted when it equals the argument passed as user pointer.
bool ztEqualsArgument(const ZTCollectable *member, const void *argument);

template <class Derived, class Engine, uint16_t Id>
class ZTListCollectables : public ZTSequenceBase {
 public:
  static constexpr uint16_t kClassId = Id;

  ZTCollectable *newInstance() const override { return new Derived; }
  ZTCollectable *copy() const override { return new Derived(static_cast<const Derived &>(*this)); }
  uint16_t classId() const override { return Id; }
  // Same class id, same number of members, and each member equal to the
  // other's member at the same position.
  bool isEqual(const ZTCollectable *other) const override;

  void apply(ZTApplyFunction function, void *user) const override { engine.apply(function, user); }
  void clear() override { engine.clear(); }
  uint32_t entries() const override { return engine.count; }
  ZTCollectable *find(const ZTCollectable *x) const override { return engine.find(ztEqualsArgument, x); }
  ZTCollectable *insert(ZTCollectable *x) override { return append(x); }
  bool isEmpty() const override { return engine.count == 0; }
  uint32_t occurrences(const ZTCollectable *x) const override {
    return engine.occurrences(ztEqualsArgument, x);
  }
  ZTCollectable *remove(const ZTCollectable *x) override { return engine.remove(ztEqualsArgument, x); }

  ZTCollectable *append(ZTCollectable *x) override {
    engine.append(x);
    return x;
  }
  ZTCollectable *at(uint32_t index) const override { return engine.linkAt(index)->member; }
  ZTCollectable *&slotAt(uint32_t index) override { return engine.linkAt(index)->member; }
  ZTCollectable *first() const override { return engine.count ? engine.firstLink()->member : nullptr; }
  uint32_t index(const ZTCollectable *x) const override { return engine.index(ztEqualsArgument, x); }
  ZTCollectable *insertAt(uint32_t index, ZTCollectable *x) override {
    engine.insertAt(index, x);
    return x;
  }
  ZTCollectable *last() const override;
  ZTCollectable *prepend(ZTCollectable *x) override {
    engine.prepend(x);
    return x;
  }
  ZTCollectable *insertAfter(uint32_t index, ZTCollectable *x) override {
    engine.insertAfter(index, x);
    return x;
  }

  static ZTCollectable *create() { return new Derived; }

  Engine engine;

 protected:
  ZTListCollectables() = default;
  ZTListCollectables(const ZTListCollectables &other) : ZTSequenceBase(other), engine(other.engine) {}
};

class ZTDlistCollectables final : public ZTListCollectables<ZTDlistCollectables, ZTDlist, ZT_ID_DLIST> {
 public:
  static constexpr const char *kClassName = "ZTDlistCollectables";
  ZTDlistCollectables() = default;
  ZTDlistCollectables(const ZTDlistCollectables &) = default;
};

class ZTSlistCollectables final : public ZTListCollectables<ZTSlistCollectables, ZTSlist, ZT_ID_SLIST> {
 public:
  static constexpr const char *kClassName = "ZTSlistCollectables";
  ZTSlistCollectables() = default;
  ZTSlistCollectables(const ZTSlistCollectables &) = default;
};

extern template class ZTListCollectables<ZTDlistCollectables, ZTDlist, ZT_ID_DLIST>;
extern template class ZTListCollectables<ZTSlistCollectables, ZTSlist, ZT_ID_SLIST>;

// The list iterators walk the engine's links from the head. findNext passes
// over null members instead of taking them for the end.
template <class List, class EngineIterator>
class ZTListIterator : public ZTIteratorBase, public EngineIterator {
 public:
  explicit ZTListIterator(const List &list) : EngineIterator(list.engine) {}
  ZTCollectable *findNext(const ZTCollectable *target) override;
  ZTCollectable *key() const override;
  ZTCollectable *next() override;
  void reset() override { this->current = const_cast<decltype(this->current)>(&this->list->head); }
  // Whether the walk has reached the end.
  bool atEnd() const { return this->list->isTail(this->current); }
};

class ZTDlistCollectablesIterator final : public ZTListIterator<ZTDlistCollectables, ZTDlistIterator> {
 public:
  using ZTListIterator::ZTListIterator;
};

class ZTSlistCollectablesIterator final : public ZTListIterator<ZTSlistCollectables, ZTSlistIterator> {
 public:
  using ZTListIterator::ZTListIterator;
};

extern template class ZTListIterator<ZTDlistCollectables, ZTDlistIterator>;
extern template class ZTListIterator<ZTSlistCollectables, ZTSlistIterator>;

#endif
