// ZTCollectable, the root of every object the container classes store,
// hash, compare or persist; the class ids that name storable classes; the
// user range of class ids that are persisted by string id; and the nil
// object that stands for a null pointer in collections and stores.
//
// Collections never own their members: only the operations named "delete"
// destroy them.
#ifndef ZT_ZTCOLLECT_H
#define ZT_ZTCOLLECT_H

#include <cstdint>
#include <optional>

class ZTBinaryFile;
class ZTInputStream;
class ZTOutputStream;

// The library's class ids.
constexpr uint16_t ZT_ID_COLLECTABLE = 0x8007;
constexpr uint16_t ZT_ID_DLIST = 0x8010;
constexpr uint16_t ZT_ID_COLLECTION_BASE = 0x801D;
constexpr uint16_t ZT_ID_IDENTITY_SET = 0x8025;
constexpr uint16_t ZT_ID_SET = 0x802B;
constexpr uint16_t ZT_ID_SLIST = 0x8033;
constexpr uint16_t ZT_ID_HASH_TABLE = 0x805E;
constexpr uint16_t ZT_ID_FACTORY_ID_ENTRY = 0x8062;
constexpr uint16_t ZT_ID_FACTORY_STRING_ENTRY = 0x8063;

// The user range: objects of these classes are stored under the string id
// the factory holds for their class id.
constexpr uint16_t userClassIdFirst = 0x9000;
constexpr uint16_t userClassIdLast = 0xF000;

// Tags of the store format; no persisted class may use them as its id.
constexpr uint16_t ZT_TAG_BACK_REFERENCE = 0xFFFF;
constexpr uint16_t ZT_TAG_STRING_ID_NUMBER = 0x888E;
constexpr uint16_t ZT_TAG_STRING_ID = 0x888F;

class ZTCollectable {
 public:
  static constexpr uint16_t kClassId = ZT_ID_COLLECTABLE;
  static constexpr const char *kClassName = "ZTCollectable";

  ZTCollectable() = default;

  // A new default object of the receiver's class, owned by the caller.
  virtual ZTCollectable *newInstance() const;
  // A new object copying the receiver, owned by the caller.
  virtual ZTCollectable *copy() const;
  virtual uint16_t classId() const;
  virtual ~ZTCollectable();
  // Bytes the object's own data takes in a binary store, without tags.
  virtual uint32_t storeSize() const;
  // -1, 0 or 1; the root compares addresses as unsigned numbers.
  virtual int32_t compare(const ZTCollectable *other) const;
  // The root hashes the address a: (a >> 3) ^ a, low 32 bits.
  virtual uint32_t hash() const;
  // The root answers identity.
  virtual bool isEqual(const ZTCollectable *other) const;
  // The object's own data only; the graph operations write the tags.
  virtual void restoreFromStream(ZTInputStream &stream);
  virtual void restoreFromFile(ZTBinaryFile &file);
  virtual void saveToStream(ZTOutputStream &stream) const;
  virtual void saveToFile(ZTBinaryFile &file) const;

  // The factory's create function of the class.
  static ZTCollectable *create();
};

// The address hash of a pointer: (a >> 3) ^ a, low 32 bits.
inline uint32_t ztAddressHash(const void *p) {
  const auto a = reinterpret_cast<uintptr_t>(p);
  return static_cast<uint32_t>((a >> 3) ^ a);
}

// Whether a member equals x: a pointer equals itself at once (null too, and
// an object compared with itself never reaches its isEqual); otherwise the
// member's isEqual, and a null pointer equals nothing else.
inline bool ztMemberEquals(const ZTCollectable *member, const ZTCollectable *x) {
  if (member == x) return true;
  if (!member || !x) return false;
  return member->isEqual(x);
}

// The one nil object, created on the first call (also under concurrent
// first calls) and never destroyed.
ZTCollectable *nilObject();

// True for userClassIdFirst <= id <= userClassIdLast.
bool isUserClassId(uint16_t id);

// Comparing collections walks their members, and members may be
// collections again, shared by several paths or holding each other (a
// restored graph can hold anything). Within one outermost comparison each
// ordered pair of collections is therefore compared once: a pair met again
// takes the answer found before, so shared members cost nothing more than
// their first meeting; a pair met again while it is still being compared
// (a cycle) answers "not equal"; and past ZT_MAX_COMPARE_DEPTH nested
// comparisons the answer is "not equal" too, so the stack stays bounded.
constexpr uint32_t ZT_MAX_COMPARE_DEPTH = 1000;

// The comparison of one ordered pair of collections, for a scope:
//   ZTPairComparison pair(this, other);
//   if (const auto known = pair.known()) return *known;
//   return pair.answer(<compare the members>);
class ZTPairComparison {
 public:
  ZTPairComparison(const ZTCollectable *a, const ZTCollectable *b);
  ~ZTPairComparison();
  ZTPairComparison(const ZTPairComparison &) = delete;
  ZTPairComparison &operator=(const ZTPairComparison &) = delete;
  // The answer when it needs no comparing: the one found before in this
  // outermost comparison, or "not equal" for a pair being compared already
  // or past the depth bound. Empty when the members must be compared; the
  // pair then counts as being compared until answer().
  std::optional<bool> known();
  // Keeps the answer found for the pair and gives it back.
  bool answer(bool equal);

 private:
  const ZTCollectable *a_;
  const ZTCollectable *b_;
  uint8_t *state_;  // the pair's entry once known() found it new
};

#endif
