// Builders shared by the NDR tests and fuzz targets: a type vector (header,
// parameter lists, definitions at chosen offsets, words in either byte
// order) and an NDR stream writer (values and zero padding by stream
// position, either byte order).
#ifndef TESTS_RPC_NDR_NDR_BUILD_H
#define TESTS_RPC_NDR_NDR_BUILD_H

#include <string.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "rpc/ndr/ndrmarsh.h"

namespace ndrtest {

// A type vector. Words go in the chosen order; the header's two versions are
// always little-endian, as stored vectors carry them.
class TypeVector {
 public:
  explicit TypeVector(bool big_endian = false, unsigned16 minor = 1) : big_(big_endian) {
    word(0xFFFFFFFFu);
    byte(big_endian ? 0 : 1);
    byte(0);
    byte(0xFF);
    byte(0xFF);
    byte(3);
    byte(0);
    byte(static_cast<unsigned8>(minor));
    byte(static_cast<unsigned8>(minor >> 8));
    word(0x00000001);  // interface version
    for (int i = 0; i < 16; i++) byte(static_cast<unsigned8>(0x40 + i));
    word(0);
    word(4);
    flags_at_ = here();
    word(0);
    for (int i = 0; i < 16; i++) byte(0xFF);
    word(0);  // no operation table: stubs name their lists directly
  }

  size_t here() const { return bytes_.size(); }
  TypeVector &byte(unsigned8 b) {
    bytes_.push_back(b);
    return *this;
  }
  TypeVector &bytes(std::initializer_list<unsigned8> list) {
    for (unsigned8 b : list) byte(b);
    return *this;
  }
  TypeVector &align(size_t n) {
    while (here() % n) byte(0);
    return *this;
  }
  TypeVector &word(unsigned32 w) {
    align(4);
    for (int i = 0; i < 4; i++) byte(static_cast<unsigned8>(big_ ? w >> (24 - 8 * i) : w >> (8 * i)));
    return *this;
  }
  // Pads up to an exact offset (definitions placed where a stub has them);
  // overran() tells whether an offset was already passed.
  TypeVector &at(size_t offset) {
    overran_ = overran_ || here() > offset;
    while (here() < offset) byte(0);
    return *this;
  }
  bool overran() const { return overran_; }
  // An array definition: its dimension byte placed so that what follows
  // is 4-aligned. Returns the definition's offset.
  size_t array_def(unsigned8 dims) {
    while ((here() + 1) % 4) byte(0);
    size_t offset = here();
    byte(dims);
    return offset;
  }
  // A bound or limit descriptor.
  TypeVector &desc(unsigned8 kind, unsigned8 type, unsigned32 value) {
    align(4);
    bytes({kind, type, 0, 0});
    return word(value);
  }
  TypeVector &bounds(signed32 lower, signed32 upper) {
    word(static_cast<unsigned32>(lower));
    return word(static_cast<unsigned32>(upper));
  }
  // code, flags, then words.
  TypeVector &entry(unsigned8 code, unsigned8 flags, std::initializer_list<unsigned32> words) {
    byte(code);
    byte(flags);
    for (unsigned32 w : words) word(w);
    return *this;
  }
  // A union arm: case value and its 12-byte type entry.
  TypeVector &arm(unsigned32 value, unsigned8 code, unsigned8 flags = 0, unsigned32 first = 0, unsigned32 second = 0) {
    word(value);
    return default_arm(code, flags, first, second);
  }
  TypeVector &default_arm(unsigned8 code, unsigned8 flags = 0, unsigned32 first = 0, unsigned32 second = 0) {
    align(4);
    bytes({code, flags, 0, 0});
    word(first);
    return word(second);
  }
  // The interface flags word, last in the vector.
  const unsigned8 *finish(unsigned32 if_flags = 16) {
    align(4);
    unsigned32 offset = static_cast<unsigned32>(here());
    word(if_flags);
    bool big = big_;
    for (int i = 0; i < 4; i++)
      bytes_[flags_at_ + i] = static_cast<unsigned8>(big ? offset >> (24 - 8 * i) : offset >> (8 * i));
    return bytes_.data();
  }
  const unsigned8 *data() const { return bytes_.data(); }

 private:
  std::vector<unsigned8> bytes_;
  bool big_;
  size_t flags_at_ = 0;
  bool overran_ = false;
};

// A conformant varying array of longs in nine dimensions (work vectors
// beyond the frame's): the first eight of one element each, sent whole;
// the last sized by the attribute size and sent from its second element
// for the attribute length's count. Returns the definition's offset.
inline size_t nine_dims_open(TypeVector &tv, unsigned32 size, unsigned32 length) {
  size_t def = tv.array_def(9);
  for (int i = 0; i < 8; i++) tv.desc(0, 0, 0).desc(0, 0, 0);
  tv.desc(0, 0, 0).desc(3, 13, size);
  for (int i = 0; i < 8; i++) tv.desc(0, 0, 0).desc(5, 0, 0);
  tv.desc(0, 0, 1).desc(3, 13, length).byte(9);
  return def;
}

// An NDR stream as a receiver expects it: each value aligned to its size by
// its position in the stream, pad bytes zero.
class Ndr {
 public:
  explicit Ndr(bool big_endian = false) : big_(big_endian) {}
  Ndr &align(size_t n) {
    while (b_.size() % n) b_.push_back(0);
    return *this;
  }
  Ndr &value(uint64_t v, size_t n) {
    align(n);
    for (size_t i = 0; i < n; i++) b_.push_back(static_cast<unsigned8>(big_ ? v >> (8 * (n - 1 - i)) : v >> (8 * i)));
    return *this;
  }
  Ndr &u8(unsigned8 v) { return value(v, 1); }
  Ndr &u16(unsigned16 v) { return value(v, 2); }
  Ndr &u32(unsigned32 v) { return value(v, 4); }
  Ndr &u64(uint64_t v) { return value(v, 8); }
  Ndr &f64(double d) {
    uint64_t v;
    memcpy(&v, &d, 8);
    return u64(v);
  }
  Ndr &raw(const void *p, size_t n) {
    const unsigned8 *s = static_cast<const unsigned8 *>(p);
    b_.insert(b_.end(), s, s + n);
    return *this;
  }
  Ndr &text(const char *s) { return raw(s, strlen(s) + 1); }
  const std::vector<unsigned8> &bytes() const { return b_; }

 private:
  std::vector<unsigned8> b_;
  bool big_;
};

}  // namespace ndrtest

#endif
