// The operations both list classes share: equality and the last member,
// and their iterators.
#include "zt/ztlist.h"

bool ztEqualsArgument(const ZTCollectable *member, const void *argument) {
  return ztMemberEquals(member, static_cast<const ZTCollectable *>(argument));
}

namespace {
ZTDlink *lastLink(const ZTDlist &engine) {
  return engine.tail.previous;
}
ZTSlink *lastLink(const ZTSlist &engine) {
  return engine.last;
}
}  // namespace

template <class Derived, class Engine, uint16_t Id>
bool ZTListCollectables<Derived, Engine, Id>::isEqual(const ZTCollectable *other) const {
  if (other == this) return true;
  if (!other || other->classId() != Id) return false;
  const auto *list = dynamic_cast<const ZTListCollectables *>(other);
  if (!list || list->engine.count != engine.count) return false;
  ZTPairComparison pair(this, other);
  if (const auto known = pair.known()) return *known;
  // Walk the links, not iterators: an iterator's null would end the walk
  // at a null member.
  auto a = engine.firstLink();
  auto b = list->engine.firstLink();
  for (; !engine.isTail(a); a = a->next, b = b->next)
    if (!ztMemberEquals(a->member, b->member)) return pair.answer(false);
  return pair.answer(true);
}

template <class Derived, class Engine, uint16_t Id>
ZTCollectable *ZTListCollectables<Derived, Engine, Id>::last() const {
  return engine.count ? lastLink(engine)->member : nullptr;
}

template class ZTListCollectables<ZTDlistCollectables, ZTDlist, ZT_ID_DLIST>;
template class ZTListCollectables<ZTSlistCollectables, ZTSlist, ZT_ID_SLIST>;

template <class List, class EngineIterator>
ZTCollectable *ZTListIterator<List, EngineIterator>::next() {
  this->current = this->current->next;
  return atEnd() ? nullptr : this->current->member;
}

template <class List, class EngineIterator>
ZTCollectable *ZTListIterator<List, EngineIterator>::key() const {
  if (atEnd() || this->list->isHead(this->current)) return nullptr;
  return this->current->member;
}

template <class List, class EngineIterator>
ZTCollectable *ZTListIterator<List, EngineIterator>::findNext(const ZTCollectable *target) {
  for (;;) {
    this->current = this->current->next;
    if (atEnd()) return nullptr;
    ZTCollectable *member = this->current->member;
    if (member && ztMemberEquals(member, target)) return member;
  }
}

template class ZTListIterator<ZTDlistCollectables, ZTDlistIterator>;
template class ZTListIterator<ZTSlistCollectables, ZTSlistIterator>;
