// The list engines under the two list classes: ZTDlist (doubly linked) and
// ZTSlist (singly linked) link member pointers between a dummy head and a
// dummy tail and walk them with tester functions. They never look at a
// member: whatever equality means is the tester's business.
//
// The tail's next is the tail itself, so walking past the end stays there.
// Index errors raise ZTBoundsErr before anything changes.
#ifndef ZT_ZTLISTENGINE_H
#define ZT_ZTLISTENGINE_H

#include <cstdint>

class ZTCollectable;

// Accepts a member or not, with the caller's pointer.
using ZTTester = bool (*)(const ZTCollectable *member, const void *user);
using ZTEngineApply = void (*)(ZTCollectable *member, void *user);

struct ZTDlink {
  ZTDlink *next;
  ZTDlink *previous;
  ZTCollectable *member;
};

class ZTDlist {
 public:
  ZTDlist();
  // An empty engine, then every member of the other appended in order.
  ZTDlist(const ZTDlist &other);
  ZTDlist &operator=(const ZTDlist &) = delete;
  ~ZTDlist();

  ZTDlink *linkAfter(ZTDlink *link, ZTCollectable *member);
  // Takes a member link out and frees it; its member.
  ZTCollectable *unlink(ZTDlink *link);
  ZTDlink *linkAt(uint32_t index) const;
  void append(ZTCollectable *member) { linkAfter(tail.previous, member); }
  void prepend(ZTCollectable *member) { linkAfter(&head, member); }
  void insertAt(uint32_t index, ZTCollectable *member);
  void insertAfter(uint32_t index, ZTCollectable *member);
  void apply(ZTEngineApply function, void *user) const;
  void clear();
  ZTCollectable *find(ZTTester tester, const void *user) const;
  uint32_t index(ZTTester tester, const void *user) const;
  uint32_t occurrences(ZTTester tester, const void *user) const;
  // Unlinks the first accepted member; it, or null.
  ZTCollectable *remove(ZTTester tester, const void *user);
  ZTDlink *firstLink() const { return head.next; }
  bool isTail(const ZTDlink *link) const { return link == &tail; }
  bool isHead(const ZTDlink *link) const { return link == &head; }

  ZTDlink head;
  ZTDlink tail;
  uint32_t count;

 private:
  ZTDlink *acceptedLink(ZTTester tester, const void *user, uint32_t *position) const;
};

struct ZTSlink {
  ZTSlink *next;
  ZTCollectable *member;
};

class ZTSlist {
 public:
  ZTSlist();
  ZTSlist(const ZTSlist &other);
  ZTSlist &operator=(const ZTSlist &) = delete;
  ~ZTSlist();

  // On the link `last`, the new link becomes `last`.
  ZTSlink *linkAfter(ZTSlink *link, ZTCollectable *member);
  // Takes out and frees the member link behind the given one; its member.
  ZTCollectable *unlinkAfter(ZTSlink *link);
  ZTSlink *linkAt(uint32_t index) const;
  void append(ZTCollectable *member) { linkAfter(last, member); }
  void prepend(ZTCollectable *member) { linkAfter(&head, member); }
  void insertAt(uint32_t index, ZTCollectable *member);
  void insertAfter(uint32_t index, ZTCollectable *member);
  void apply(ZTEngineApply function, void *user) const;
  void clear();
  ZTCollectable *find(ZTTester tester, const void *user) const;
  uint32_t index(ZTTester tester, const void *user) const;
  uint32_t occurrences(ZTTester tester, const void *user) const;
  ZTCollectable *remove(ZTTester tester, const void *user);
  // As find and remove, accepting the member at the given address.
  ZTCollectable *findReference(const ZTCollectable *member) const;
  ZTCollectable *removeReference(const ZTCollectable *member);
  // Whether a link holds that address (null included).
  bool holdsReference(const ZTCollectable *member) const;
  ZTSlink *firstLink() const { return head.next; }
  bool isTail(const ZTSlink *link) const { return link == &tail; }
  bool isHead(const ZTSlink *link) const { return link == &head; }

  ZTSlink head;
  ZTSlink tail;
  ZTSlink *last;
  uint32_t count;

 private:
  // The link before the first accepted one, or null.
  ZTSlink *linkBeforeAccepted(ZTTester tester, const void *user) const;
};

// The engine-level iterators: the engine walked and the current link.
class ZTDlistIterator {
 public:
  explicit ZTDlistIterator(const ZTDlist &list) : list(&list), current(const_cast<ZTDlink *>(&list.head)) {}
  virtual ~ZTDlistIterator();
  const ZTDlist *list;
  ZTDlink *current;
};

class ZTSlistIterator {
 public:
  explicit ZTSlistIterator(const ZTSlist &list) : list(&list), current(const_cast<ZTSlink *>(&list.head)) {}
  virtual ~ZTSlistIterator();
  const ZTSlist *list;
  ZTSlink *current;
};

#endif
