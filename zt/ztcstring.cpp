// ZTCString's representations, the shared empty one, the string lock, both
// hashes and the binary and stream forms.
#include "zt/ztcstring.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "zt/ztstream.h"

ZTStaticLock ztStringLock;

namespace {

// The shared empty representation: its refs count every string holding it,
// besides the library's own reference, so releasing it never frees it.
struct EmptyRep {
  ZTCStringRep header;
  char zero;
};
EmptyRep g_empty = {{0, 0, 0}, 0};

char *emptyChars() {
  return &g_empty.zero;
}

// Reads of lengths no stream has told us it holds go in pieces of this size,
// so a hostile length costs no more memory than the data actually read.
constexpr uint32_t kPiece = 64 * 1024;

uint32_t rotl5(uint32_t h) {
  return h << 5 | h >> 27;
}

}  // namespace

static_assert(offsetof(EmptyRep, zero) == sizeof(ZTCStringRep), "characters follow the header directly");

char *ZTCString::obtain(uint32_t capacity, uint32_t length) {
  if (capacity == 0 && length == 0) {
    ztLockedIncrement(g_empty.header.refs, ztStringLock);
    return emptyChars();
  }
  void *block = std::malloc(sizeof(ZTCStringRep) + static_cast<size_t>(capacity) + 1);
  if (!block) throw std::bad_alloc();
  auto *rep = static_cast<ZTCStringRep *>(block);
  rep->refs = 0;
  rep->capacity = capacity;
  rep->length = length;
  char *chars = reinterpret_cast<char *>(rep + 1);
  chars[length] = 0;
  return chars;
}

void ZTCString::release(char *chars) {
  auto *rep = reinterpret_cast<ZTCStringRep *>(chars - sizeof(ZTCStringRep));
  if (ztLockedDecrement(rep->refs, ztStringLock) == 0 && chars != emptyChars()) std::free(rep);
}

ZTCString::ZTCString() : chars_(obtain(0, 0)) {}

ZTCString::ZTCString(const char *text) : ZTCString(text, static_cast<uint32_t>(std::strlen(text))) {}

ZTCString::ZTCString(const char *bytes, uint32_t length) : chars_(obtain(length, length)) {
  if (length) std::memcpy(chars_, bytes, length);
}

ZTCString::ZTCString(const ZTCString &other) : chars_(other.chars_) {
  ztLockedIncrement(rep()->refs, ztStringLock);
}

ZTCString &ZTCString::operator=(const ZTCString &other) {
  if (chars_ == other.chars_) return *this;
  ztLockedIncrement(other.rep()->refs, ztStringLock);
  release(chars_);
  chars_ = other.chars_;
  return *this;
}

ZTCString::~ZTCString() {
  release(chars_);
}

bool ZTCString::usesSharedEmpty() const {
  return chars_ == emptyChars();
}

uint32_t ZTCString::hash(int caseFlag) const {
  const uint32_t n = length();
  const auto *bytes = reinterpret_cast<const unsigned char *>(chars_);
  uint32_t h = n;
  if (caseFlag) {
    // toupper as the C locale has it: only ASCII letters change.
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t b = bytes[i] >= 'a' && bytes[i] <= 'z' ? bytes[i] - 0x20u : bytes[i];
      h = b ^ rotl5(h);
    }
    return h;
  }
  uint32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint32_t w =
        bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24;
    h = rotl5(h) ^ w;
  }
  if (i < n) {
    uint32_t v = 0;
    for (; i < n; ++i)
      v = v << 8 | static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[i])));
    h = rotl5(h) ^ v;
  }
  return h;
}

bool ZTCString::operator==(const ZTCString &other) const {
  return length() == other.length() && std::memcmp(chars_, other.chars_, length()) == 0;
}

bool ZTCString::discardAndReserve(uint32_t n) {
  if (n > kMaxCapacity) return false;
  ZTCStringRep *r = rep();
  if (r->refs == 0 && r->capacity >= n && chars_ != emptyChars()) {
    r->length = 0;
    chars_[0] = 0;
    return true;
  }
  char *fresh = obtain(n, 0);
  release(chars_);
  chars_ = fresh;
  return true;
}

void ZTCString::setLength(uint32_t length) {
  // Zero characters leave the string on the shared empty representation,
  // which is never written.
  if (length == 0) return;
  rep()->length = length;
  chars_[length] = 0;
}

bool ZTCString::saveToFile(ZTBinaryFile &file) const {
  if (!file.writeU32(length())) return false;
  return file.writeBytes(chars_, length());
}

bool ZTCString::restoreFromFile(ZTBinaryFile &file) {
  uint32_t n;
  if (!file.readU32(n)) return false;
  const int64_t left = file.remaining();
  if (n > kMaxCapacity || (left >= 0 && n > left)) {
    file.skipToEnd();
    return false;
  }
  if (left < 0 && n > kPiece) {
    // A pipe cannot say how much it holds: read in pieces, and take a
    // representation only when all n bytes came.
    std::vector<char> got;
    while (got.size() < n) {
      const size_t want = std::min<size_t>(kPiece, n - got.size());
      const size_t at = got.size();
      got.resize(at + want);
      if (!file.readBytes(got.data() + at, static_cast<uint32_t>(want))) return false;
    }
    discardAndReserve(n);
    std::memcpy(chars_, got.data(), n);
    setLength(n);
    return true;
  }
  discardAndReserve(n);
  // A short read (a pipe that ends early) leaves the string empty.
  if (!file.readBytes(chars_, n)) {
    chars_[0] = 0;
    return false;
  }
  setLength(n);
  return true;
}

void ZTCString::saveToStream(ZTOutputStream &stream) const {
  stream.putCount(length());
  if (stream.stringFlag)
    stream.putChars(chars_, length());
  else
    stream.putBytes(chars_, length());
}

bool ZTCString::restoreFromStream(ZTInputStream &stream) {
  uint32_t n = 0;
  stream.getCount(n);
  if (!stream.good()) return false;
  const uint64_t left = stream.available();
  if (n > kMaxCapacity || (left != ZTInputStream::ZT_UNKNOWN_SIZE && n > left)) {
    stream.clear(stream.rdstate() | ZT_FAILBIT);
    return false;
  }
  if (left == ZTInputStream::ZT_UNKNOWN_SIZE && n > kPiece) {
    std::vector<char> got;
    while (got.size() < n) {
      const uint32_t want = static_cast<uint32_t>(std::min<size_t>(kPiece, n - got.size()));
      const size_t at = got.size();
      got.resize(at + want + 1);
      if (stream.stringFlag)
        stream.getChars(got.data() + at, want + 1);
      else
        stream.getBytes(got.data() + at, want);
      got.resize(at + want);
      if (!stream.good()) return false;
    }
    discardAndReserve(n);
    std::memcpy(chars_, got.data(), n);
    setLength(n);
    return true;
  }
  discardAndReserve(n);
  if (stream.stringFlag)
    stream.getChars(chars_, n + 1);
  else
    stream.getBytes(chars_, n);
  // A stream that could not deliver them leaves the string empty.
  if (!stream.good()) {
    if (n) chars_[0] = 0;
    return false;
  }
  setLength(n);
  return true;
}
