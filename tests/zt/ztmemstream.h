// Byte-backed streams for the container classes' virtual stream interfaces,
// as a caller of the library writes them: integers as little-endian bytes,
// counts as u32, characters as they are. The input knows how many bytes it
// still holds. Used by the tests and the fuzz target.
#ifndef TESTS_ZT_ZTMEMSTREAM_H
#define TESTS_ZT_ZTMEMSTREAM_H

#include <cstdint>
#include <cstring>
#include <string>

#include "zt/ztstream.h"

namespace ztmem {

constexpr uint32_t kEofBit = 1;

// The state bits both streams keep: good while none is set.
class State : public virtual ZTStreamState {
 public:
  int eof() const override { return (state_ & kEofBit) != 0; }
  int good() const override { return state_ == 0; }
  uint32_t rdstate() const override { return state_; }
  void clear(uint32_t state) override { state_ = state; }

 protected:
  uint32_t state_ = 0;
};

class Output : public ZTOutputStream, public State {
 public:
  explicit Output(uint32_t stringFlag = 0) : ZTOutputStream(stringFlag) {}
  int putChars(const char *chars, uint32_t count) override { return putBytes(chars, count); }
  ZTOutputStream &putU16(uint16_t value) override {
    little(value, 2);
    return *this;
  }
  void putCount(uint32_t count) override { little(count, 4); }
  int putU32(uint32_t value) override {
    little(value, 4);
    return 1;
  }
  ZTOutputStream &putChar(char c) override {
    bytes += c;
    return *this;
  }
  int putBytes(const char *data, uint32_t count) override {
    bytes.append(data, count);
    return 1;
  }
  std::string bytes;

 private:
  void little(uint32_t value, int n) {
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(value >> (8 * i));
  }
};

class Input : public ZTInputStream, public State {
 public:
  // Reads a copy of the bytes.
  Input(const void *data, size_t size, uint32_t stringFlag = 0)
      : ZTInputStream(stringFlag), data_(static_cast<const char *>(data), size) {}
  explicit Input(const std::string &bytes, uint32_t stringFlag = 0)
      : ZTInputStream(stringFlag), data_(bytes) {}

  void getBytes(char *buffer, uint32_t count) override { take(buffer, count); }
  void getChars(char *buffer, uint32_t size) override {
    if (size == 0) return;
    if (take(buffer, size - 1)) buffer[size - 1] = 0;
  }
  void getCount(uint32_t &count) override { count = little(4); }
  void getU16(uint16_t &value) override { value = static_cast<uint16_t>(little(2)); }
  void getU32(uint32_t &value) override { value = little(4); }
  void getChar(char &c) override { take(&c, 1); }
  uint64_t available() const override { return data_.size() - pos_; }
  size_t position() const { return pos_; }

 private:
  bool take(void *out, size_t n) {
    if (!good()) return false;
    if (n > data_.size() - pos_) {
      pos_ = data_.size();
      state_ |= kEofBit;
      return false;
    }
    if (n) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  uint32_t little(int n) {
    unsigned char b[4] = {};
    if (!take(b, static_cast<size_t>(n))) return 0;
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[i];
    return v;
  }

  std::string data_;
  size_t pos_ = 0;
};

}  // namespace ztmem

#endif
