// The doubly and singly linked list engines.
#include "zt/ztlistengine.h"

#include "zt/ztcollbase.h"

// ---- ZTDlist ----

ZTDlist::ZTDlist() : head{&tail, &head, nullptr}, tail{&tail, &head, nullptr}, count(0) {}

ZTDlist::ZTDlist(const ZTDlist &other) : ZTDlist() {
  for (ZTDlink *l = other.head.next; l != &other.tail; l = l->next) append(l->member);
}

ZTDlist::~ZTDlist() {
  clear();
}

ZTDlink *ZTDlist::linkAfter(ZTDlink *link, ZTCollectable *member) {
  auto *fresh = new ZTDlink{link->next, link, member};
  link->next->previous = fresh;
  link->next = fresh;
  ++count;
  return fresh;
}

ZTCollectable *ZTDlist::unlink(ZTDlink *link) {
  link->previous->next = link->next;
  link->next->previous = link->previous;
  ZTCollectable *member = link->member;
  delete link;
  --count;
  return member;
}

ZTDlink *ZTDlist::linkAt(uint32_t index) const {
  if (index >= count) ztRaiseIndex(index, count);
  ZTDlink *l = head.next;
  while (index--) l = l->next;
  return l;
}

void ZTDlist::insertAt(uint32_t index, ZTCollectable *member) {
  if (index > count) ztRaiseIndex(index, count);
  linkAfter(index == 0 ? &head : linkAt(index - 1), member);
}

void ZTDlist::insertAfter(uint32_t index, ZTCollectable *member) {
  linkAfter(linkAt(index), member);
}

void ZTDlist::apply(ZTEngineApply function, void *user) const {
  for (ZTDlink *l = head.next; l != &tail; l = l->next) function(l->member, user);
}

void ZTDlist::clear() {
  for (ZTDlink *l = head.next; l != &tail;) {
    ZTDlink *next = l->next;
    delete l;
    l = next;
  }
  head.next = &tail;
  tail.previous = &head;
  count = 0;
}

ZTDlink *ZTDlist::acceptedLink(ZTTester tester, const void *user, uint32_t *position) const {
  uint32_t i = 0;
  for (ZTDlink *l = head.next; l != &tail; l = l->next, ++i) {
    if (tester(l->member, user)) {
      if (position) *position = i;
      return l;
    }
  }
  return nullptr;
}

ZTCollectable *ZTDlist::find(ZTTester tester, const void *user) const {
  ZTDlink *l = acceptedLink(tester, user, nullptr);
  return l ? l->member : nullptr;
}

uint32_t ZTDlist::index(ZTTester tester, const void *user) const {
  uint32_t position = ZT_NPOS;
  acceptedLink(tester, user, &position);
  return position;
}

uint32_t ZTDlist::occurrences(ZTTester tester, const void *user) const {
  uint32_t n = 0;
  for (ZTDlink *l = head.next; l != &tail; l = l->next) n += tester(l->member, user) ? 1 : 0;
  return n;
}

ZTCollectable *ZTDlist::remove(ZTTester tester, const void *user) {
  ZTDlink *l = acceptedLink(tester, user, nullptr);
  return l ? unlink(l) : nullptr;
}

// ---- ZTSlist ----

ZTSlist::ZTSlist() : head{&tail, nullptr}, tail{&tail, nullptr}, last(&head), count(0) {}

ZTSlist::ZTSlist(const ZTSlist &other) : ZTSlist() {
  for (ZTSlink *l = other.head.next; l != &other.tail; l = l->next) append(l->member);
}

ZTSlist::~ZTSlist() {
  clear();
}

ZTSlink *ZTSlist::linkAfter(ZTSlink *link, ZTCollectable *member) {
  auto *fresh = new ZTSlink{link->next, member};
  link->next = fresh;
  if (link == last) last = fresh;
  ++count;
  return fresh;
}

ZTCollectable *ZTSlist::unlinkAfter(ZTSlink *link) {
  ZTSlink *victim = link->next;
  link->next = victim->next;
  if (victim == last) last = link;
  ZTCollectable *member = victim->member;
  delete victim;
  --count;
  return member;
}

ZTSlink *ZTSlist::linkAt(uint32_t index) const {
  if (index >= count) ztRaiseIndex(index, count);
  ZTSlink *l = head.next;
  while (index--) l = l->next;
  return l;
}

void ZTSlist::insertAt(uint32_t index, ZTCollectable *member) {
  if (index > count) ztRaiseIndex(index, count);
  linkAfter(index == 0 ? const_cast<ZTSlink *>(&head) : linkAt(index - 1), member);
}

void ZTSlist::insertAfter(uint32_t index, ZTCollectable *member) {
  linkAfter(linkAt(index), member);
}

void ZTSlist::apply(ZTEngineApply function, void *user) const {
  for (ZTSlink *l = head.next; l != &tail; l = l->next) function(l->member, user);
}

void ZTSlist::clear() {
  for (ZTSlink *l = head.next; l != &tail;) {
    ZTSlink *next = l->next;
    delete l;
    l = next;
  }
  head.next = &tail;
  last = &head;
  count = 0;
}

ZTSlink *ZTSlist::linkBeforeAccepted(ZTTester tester, const void *user) const {
  for (ZTSlink *before = const_cast<ZTSlink *>(&head); before->next != &tail; before = before->next)
    if (tester(before->next->member, user)) return before;
  return nullptr;
}

ZTCollectable *ZTSlist::find(ZTTester tester, const void *user) const {
  ZTSlink *before = linkBeforeAccepted(tester, user);
  return before ? before->next->member : nullptr;
}

uint32_t ZTSlist::index(ZTTester tester, const void *user) const {
  uint32_t i = 0;
  for (ZTSlink *l = head.next; l != &tail; l = l->next, ++i)
    if (tester(l->member, user)) return i;
  return ZT_NPOS;
}

uint32_t ZTSlist::occurrences(ZTTester tester, const void *user) const {
  uint32_t n = 0;
  for (ZTSlink *l = head.next; l != &tail; l = l->next) n += tester(l->member, user) ? 1 : 0;
  return n;
}

ZTCollectable *ZTSlist::remove(ZTTester tester, const void *user) {
  ZTSlink *before = linkBeforeAccepted(tester, user);
  return before ? unlinkAfter(before) : nullptr;
}

namespace {
bool sameAddress(const ZTCollectable *member, const void *user) {
  return member == user;
}
}  // namespace

ZTCollectable *ZTSlist::findReference(const ZTCollectable *member) const {
  return find(sameAddress, member);
}

ZTCollectable *ZTSlist::removeReference(const ZTCollectable *member) {
  return remove(sameAddress, member);
}

bool ZTSlist::holdsReference(const ZTCollectable *member) const {
  return linkBeforeAccepted(sameAddress, member) != nullptr;
}

ZTDlistIterator::~ZTDlistIterator() = default;
ZTSlistIterator::~ZTSlistIterator() = default;
