// Object-graph persistence: writing any collectable with everything it
// refers to (shared members and cycles included) to a binary file or a
// virtual output stream, and reading it back; the per-thread tables that
// number objects while writing (ZTObjectNumberTable) and collect them while
// reading (ZTRestoreTable); their growth rule; the size a graph takes.
//
// Binary store: u32 magic 0x8888 at the start of an outermost store, then
// one object record: u16 tag 0xFFFF and a u32 back reference; 0x888F, the
// string id (u32 length and bytes) and the object's data; 0x888E, the u32
// number of a string id written before and the object's data; or the class
// id and the object's data. All little-endian. The stream store spells the
// same records with the stream operations: "@" number, or ":" tag ["{"
// data "}"].
//
// Restores read hostile input: every count, index and tag is checked before
// use, nesting is bounded, and every error is raised as an exception after
// the store's tables are released. A medium that ends inside a record is
// such an error; only a medium that holds nothing more where a record would
// begin ends a restore quietly. A restore that raises hands back nothing it
// made: the pointer stays as it was handed in, and every object the restore
// had created is destroyed.
#ifndef ZT_ZTPERSIST_H
#define ZT_ZTPERSIST_H

#include <pthread.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zt/ztcstring.h"
#include "zt/ztfactory.h"
#include "zt/zthash.h"

class ZTBinaryFile;
class ZTInputStream;
class ZTOutputStream;

constexpr uint32_t ZT_STORE_MAGIC = 0x8888;

// Objects nest at most this deep in a store. Restoring deeper records raises
// ZTExternalErr [STREAM], so a small hostile file cannot exhaust the stack.
// Saving or sizing a graph that nests deeper raises ZTExternalErr
// [WRITEERR]: its store could not be read back, and a graph can nest deeper
// than the file it came from (a file may chain shallow records through back
// references), so a restored graph cannot exhaust the stack when saved.
constexpr uint32_t ZT_MAX_RESTORE_DEPTH = 1000;

// ---- numbering (writer) ----

struct ZTNumbering {
  bool isNew;
  uint32_t number;
};

// The numbers of one store: objects by address and string ids by their
// bytes, in open-addressed tables of plain slots (no node per object), so
// that saving a large graph spends its time writing rather than allocating.
// It is a set in the class hierarchy but holds no members; the nil object
// has number 0 from the start.
class ZTObjectNumberTable : public ZTSet {
 public:
  ZTObjectNumberTable();
  ~ZTObjectNumberTable() override;
  // The numbers given so far, the nil object's included.
  uint32_t numbered() const { return count_; }

 private:
  friend ZTNumbering numberObject(ZTObjectNumberTable &table, const ZTCollectable *object);
  friend ZTNumbering numberString(ZTObjectNumberTable &table, const ZTCString &stringId);
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  struct ObjectSlot {
    const ZTCollectable *key;  // null: free
    uint32_t number;
  };
  // The slot of object, or the free slot where it belongs.
  ObjectSlot &slotFor(const ZTCollectable *object);
  // Takes the next number, which no table may pass.
  uint32_t takeNumber();
  std::vector<ObjectSlot> objects_;  // a power of two long, at most half full
  uint32_t objectCount_ = 0;
  std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>> strings_;
  uint32_t count_ = 0;
};

// The key's number; a key met for the first time gets the count of numbers
// given so far. Raises ZTBoundsErr [OVFLOW] when no number is left.
ZTNumbering numberObject(ZTObjectNumberTable &table, const ZTCollectable *object);
ZTNumbering numberString(ZTObjectNumberTable &table, const ZTCString &stringId);

// The next capacity of a table of n elements of the given size: 16 below
// 16; doubled while n * size stays within 0x7FFFFFFF; then the rest of the
// 32-bit range halved. Raises ZTBoundsErr [OVFLOW] when that would pass the
// 32-bit range or give no growth.
uint32_t nextCapacity(uint32_t n, uint32_t elementSize);

// ---- restore table (reader) ----

// Each slot records what it holds, so that a back reference can only ever
// give an object and a string-id index only a class id.
enum ZTSlotKind : uint32_t { ZT_SLOT_OBJECT = 0, ZT_SLOT_CLASS_ID = 1 };

struct ZTRestoreSlot {
  uintptr_t value;  // an object pointer or a class id
  uint32_t kind;
};

class ZTRestoreTable {
 public:
  // Capacity 30, the nil object as slot 0.
  ZTRestoreTable();
  ~ZTRestoreTable();
  ZTRestoreTable(const ZTRestoreTable &) = delete;
  ZTRestoreTable &operator=(const ZTRestoreTable &) = delete;

  // Appends a slot, growing by nextCapacity (element size 4) when full;
  // raises ZTExternalErr [NOMEM] when the larger array cannot be had, and
  // [OVFLOW] past the growth rule's limit.
  void appendSlot(ZTCollectable *object);
  void appendSlot(uint16_t classId);
  // The object of slot n; raises [REF] when n names no object slot.
  ZTCollectable *objectAt(uint32_t n) const;
  // The class id of slot n; raises [REF] when n names no class-id slot.
  uint16_t classIdAt(uint32_t n) const;

  // The creator of the class id, asked of the factory once per class in
  // this restore (null when none is registered).
  ZTCreateFunction creatorFor(uint16_t id);

  // Destroys the objects of slot first and every later slot through their
  // virtual destructors, the last made first, and forgets those slots: what
  // a restore that failed had created.
  void destroyObjectsFrom(uint32_t first);

  ZTRestoreSlot *slots;
  uint32_t count;
  uint32_t capacity;

 private:
  void append(uintptr_t value, uint32_t kind);
  struct KnownCreator {
    uint16_t id;
    ZTCreateFunction create;
  };
  // A store holds objects of a few classes; past this many the factory is
  // asked each time.
  static constexpr uint32_t kKnownCreators = 16;
  KnownCreator known_[kKnownCreators];
  uint32_t knownCount_ = 0;
};

// ---- per-thread tables ----

// A thread-local storage index allocated when the program starts and freed
// at its end, with the value each thread keeps under it.
class ZTThreadSlot {
 public:
  ZTThreadSlot();
  virtual void *createValue() = 0;
  virtual void destroyValue(void *value) = 0;
  virtual ~ZTThreadSlot();
  ZTThreadSlot(const ZTThreadSlot &) = delete;
  ZTThreadSlot &operator=(const ZTThreadSlot &) = delete;

  // The calling thread's value, or null.
  void *current() const;
  // Creates a value and makes it the calling thread's.
  void *install();
  // Destroys the calling thread's value and leaves none.
  void release();
  // Whether the index is held (between program start and end).
  bool allocated() const { return allocated_; }

 private:
  pthread_key_t key_;
  bool allocated_;
};

class ZTNumberTableSlot final : public ZTThreadSlot {
 public:
  void *createValue() override;
  void destroyValue(void *value) override;
};

class ZTRestoreTableSlot final : public ZTThreadSlot {
 public:
  void *createValue() override;
  void destroyValue(void *value) override;
};

// The library's two slots (among its static objects).
ZTThreadSlot &ztNumberTableSlot();
ZTThreadSlot &ztRestoreTableSlot();

// Scope objects that take the thread's table, or install one and own it:
// the owner is the outermost graph operation, and releases the table when
// it ends, also by an exception.
template <class Table, ZTThreadSlot &(*Slot)()>
class ZTTableGuard {
 public:
  ZTTableGuard() : owner(0), table(static_cast<Table *>(Slot().current())) {
    if (table) return;
    table = static_cast<Table *>(Slot().install());
    owner = 1;
  }
  ~ZTTableGuard() {
    if (owner) Slot().release();
  }
  ZTTableGuard(const ZTTableGuard &) = delete;
  ZTTableGuard &operator=(const ZTTableGuard &) = delete;
  uint32_t owner;
  Table *table;
};

class ZTStoreTableGuard : public ZTTableGuard<ZTObjectNumberTable, ztNumberTableSlot> {};
class ZTRestoreTableGuard : public ZTTableGuard<ZTRestoreTable, ztRestoreTableSlot> {};

// ---- graph operations ----

// The bytes saving x to a binary file would write in the current store (a
// null x counts as the nil object). Raises [WRITEERR] where saving would.
uint32_t objectGraphSize(const ZTCollectable *x);
// Writes x and everything it refers to; a null x is written as the nil
// object. Write failures show in the medium's state; a graph nesting deeper
// than ZT_MAX_RESTORE_DEPTH raises ZTExternalErr [WRITEERR].
void saveObjectGraph(ZTBinaryFile &file, const ZTCollectable *x);
void saveObjectGraph(ZTOutputStream &stream, const ZTCollectable *x);
// Reads one object record into p: the restored object, or null for the nil
// object. A non-null p handed in must be the object a back reference names.
//
// When the medium holds nothing more where the record would begin, the
// restore returns quietly and leaves p as it was; for the outermost restore
// of a binary file the record begins with the store's magic number, so a
// file holding the magic number alone was cut and raises. A restore called
// while an object's data is read (a collection's member) is inside that
// object's record: the medium may not end before it. A medium that ends
// inside the record (or inside the data of an object nested in it) raises
// ZTExternalErr: [EOF] at its end, [READERR] after a read error of a
// file, [STREAM] when a stream stopped being good otherwise. A stream
// record whose punctuation is wrong raises the stream's fail bit
// (ZT_FAILBIT) and leaves p as it was, as the stream is then no longer
// good; the record holding it raises [STREAM].
//
// The thread's first restore (the one no other restore's data reading
// called), when it raises, destroys every object it created, each once,
// through its virtual destructor, the last made first, and leaves p as it
// was handed in. So an object's destructor must not destroy the objects it
// refers to; the library's collections do not. A restore nested in it that
// raises leaves p as it had it (null, or the object made so far, which a
// collection inserts before the error goes on); that object goes with the
// rest.
void restoreObjectGraph(ZTBinaryFile &file, ZTCollectable *&p);
void restoreObjectGraph(ZTInputStream &stream, ZTCollectable *&p);

// Raise the error of a record its medium cannot complete, for the restore
// operations of an object's own data (the graph restore raises it too when
// the medium gave out while the object's data was read): ZTExternalErr
// [READERR] after a read error of the file, else [EOF]; for a stream [EOF]
// at the end of its input, else [STREAM].
[[noreturn]] void ztRaiseIncomplete(const ZTBinaryFile &file);
[[noreturn]] void ztRaiseIncomplete(const ZTInputStream &stream);

#endif
