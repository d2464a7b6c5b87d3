// ZTCString: the container classes' reference-counted byte string. A string
// is one pointer to the characters of a shared representation; copying
// shares it, and the last holder frees it. Every change of a reference count
// takes the one string lock; characters of a shared representation are
// never changed in place.
#ifndef ZT_ZTCSTRING_H
#define ZT_ZTCSTRING_H

#include <cstddef>
#include <cstdint>

#include "zt/ztlock.h"

class ZTBinaryFile;
class ZTInputStream;
class ZTOutputStream;

// The representation's header; the characters follow it directly, always
// with a zero byte at index length.
struct ZTCStringRep {
  uint32_t refs;      // further holders besides one: 0 while a single string holds it
  uint32_t capacity;  // characters that fit, not counting the terminating zero
  uint32_t length;    // characters in use
};

// The lock of every reference count of every string.
extern ZTStaticLock ztStringLock;

class ZTCString {
 public:
  // The largest capacity a representation can have: its header, the
  // characters and the terminating zero together stay within 32 bits.
  static constexpr uint32_t kMaxCapacity = 0xFFFFFFFFu - sizeof(ZTCStringRep) - 1;

  ZTCString();                  // the shared empty string
  ZTCString(const char *text);  // NOLINT: strings are made from literals everywhere
  ZTCString(const char *bytes, uint32_t length);
  ZTCString(const ZTCString &other);
  ZTCString &operator=(const ZTCString &other);
  ~ZTCString();

  uint32_t length() const { return rep()->length; }
  uint32_t capacity() const { return rep()->capacity; }
  const char *data() const { return chars_; }
  // Whether the two strings hold one representation.
  bool shares(const ZTCString &other) const { return chars_ == other.chars_; }
  bool usesSharedEmpty() const;
  // The number of holders of this string's representation (shared empty
  // one: every string holding it plus the library's own reference).
  uint32_t holders() const { return rep()->refs + 1; }

  // Exact hash (caseFlag 0) or case-insensitive hash (nonzero).
  uint32_t hash(int caseFlag = 0) const;
  // Same length and the same bytes within it.
  bool operator==(const ZTCString &other) const;
  bool operator!=(const ZTCString &other) const { return !(*this == other); }

  // Prepares the string to receive n characters: length 0, text lost. Reuses
  // the representation when this string is its only holder and it is large
  // enough; n above kMaxCapacity is refused (false, string unchanged).
  bool discardAndReserve(uint32_t n);

  // Binary form: u32 length, then the bytes. saveToFile gives the result of
  // the last write made. restoreFromFile gives false and leaves the string
  // unchanged when the length cannot be read, or when it is larger than a
  // representation can hold or than the file still holds (then the file is
  // left at its end with its end-of-file indicator set, as a short read
  // leaves it); it gives false and an empty string when the bytes come
  // short.
  bool saveToFile(ZTBinaryFile &file) const;
  bool restoreFromFile(ZTBinaryFile &file);
  // Stream form: putCount of the length, then the characters through
  // putChars or putBytes. restoreFromStream leaves the string unchanged when
  // the stream is not good after the count; a length the stream cannot
  // deliver is refused with the fail bit; it gives false and an empty
  // string when the stream is not good after the characters.
  void saveToStream(ZTOutputStream &stream) const;
  bool restoreFromStream(ZTInputStream &stream);

 private:
  ZTCStringRep *rep() const { return reinterpret_cast<ZTCStringRep *>(chars_ - sizeof(ZTCStringRep)); }
  static char *obtain(uint32_t capacity, uint32_t length);
  static void release(char *chars);
  void setLength(uint32_t length);

  char *chars_;
};

#endif
