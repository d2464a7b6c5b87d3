// The root's default operations, the nil object, the user range, and what
// nested comparisons of collections remember of the pairs they met.
#include "zt/ztcollect.h"

#include <cstddef>
#include <functional>
#include <unordered_map>

namespace {

struct Pair {
  const ZTCollectable *a;
  const ZTCollectable *b;
  bool operator==(const Pair &) const = default;
};

struct PairHash {
  size_t operator()(const Pair &p) const {
    return std::hash<const void *>()(p.a) * 31 + std::hash<const void *>()(p.b);
  }
};

// What is known of a pair.
constexpr uint8_t kBeingCompared = 0, kUnequal = 1, kEqual = 2;

using PairAnswers = std::unordered_map<Pair, uint8_t, PairHash>;

// The calling thread's comparisons: how deeply they nest, the outermost
// pair, and what is known of the pairs met inside it. The table is made by
// the first nested comparison and freed when the outermost one ends, so a
// comparison of plain members allocates nothing, and nothing outlives it
// (the record itself needs no destructor, so a comparison made while the
// program ends finds it intact).
struct Comparisons {
  uint32_t depth;
  Pair outermost;
  PairAnswers *pairs;
};
thread_local Comparisons t_comparisons = {0, {nullptr, nullptr}, nullptr};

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

ZTPairComparison::ZTPairComparison(const ZTCollectable *a, const ZTCollectable *b)
    : a_(a), b_(b), state_(nullptr) {
  if (t_comparisons.depth++ == 0) t_comparisons.outermost = {a, b};
}

ZTPairComparison::~ZTPairComparison() {
  if (--t_comparisons.depth != 0) return;
  delete t_comparisons.pairs;
  t_comparisons.pairs = nullptr;
}

std::optional<bool> ZTPairComparison::known() {
  Comparisons &c = t_comparisons;
  if (c.depth > ZT_MAX_COMPARE_DEPTH) return false;
  // The outermost pair is new; its answer is needed by nobody after it.
  if (c.depth == 1) return std::nullopt;
  if (!c.pairs) c.pairs = new PairAnswers{{c.outermost, kBeingCompared}};
  const auto [at, added] = c.pairs->try_emplace(Pair{a_, b_}, kBeingCompared);
  if (!added) return at->second == kEqual;
  // The entry stays where it is until the outermost comparison ends.
  state_ = &at->second;
  return std::nullopt;
}

bool ZTPairComparison::answer(bool equal) {
  if (state_) *state_ = equal ? kEqual : kUnequal;
  return equal;
}
