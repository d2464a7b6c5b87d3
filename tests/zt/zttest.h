// What the container-class tests share: binary files in memory, a
// user-range class carrying a string, and a stream that records every call
// the library makes.
#ifndef TESTS_ZT_ZTTEST_H
#define TESTS_ZT_ZTTEST_H

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/zt/ztwidget.h"
#include "zt/ztstore.h"

namespace zttest {

// The bytes a writer puts into a fresh binary file.
inline std::string written(const std::function<void(ZTBinaryFile &)> &write) {
  FILE *f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  {
    ZTBinaryFile file(f);
    write(file);
  }
  std::string bytes;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(f);
  return bytes;
}

// A file holding the bytes, positioned at its start; the caller closes it.
inline FILE *fileWith(const std::string &bytes) {
  FILE *f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Bytes spelled as a list of values, each taken as one byte.
inline std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Restores one graph from the bytes as a binary file; an error goes on to
// the caller (a restore that raises hands nothing back).
inline ZTCollectable *restoredFrom(const std::string &bytes) {
  FILE *f = fileWith(bytes);
  ZTBinaryFile file(f);
  ZTCollectable *p = nullptr;
  try {
    restoreObjectGraph(file, p);
  } catch (...) {
    std::fclose(f);
    throw;
  }
  std::fclose(f);
  return p;
}

// A root object equal to every other object of its class, counting how often
// it is asked.
class EqualLeaf : public ZTCollectable {
 public:
  bool isEqual(const ZTCollectable *other) const override {
    ++asked;
    return dynamic_cast<const EqualLeaf *>(other) != nullptr;
  }
  static inline uint64_t asked = 0;
};

// Two collections of the given class, `levels` deep, each level holding the
// level below twice, over two distinct but equal leaves (or, unequal, over a
// leaf and a plain root object). Compared member by member without memory,
// the leaves would meet 2^levels times. The owner keeps every level.
template <class Collection, class Make>
std::pair<ZTCollectable *, ZTCollectable *> doublingPair(std::vector<std::unique_ptr<ZTCollectable>> &owner,
                                                         int levels, ZTCollectable *leftLeaf,
                                                         ZTCollectable *rightLeaf, Make make) {
  ZTCollectable *tops[2] = {leftLeaf, rightLeaf};
  for (int level = 0; level < levels; ++level) {
    for (ZTCollectable *&top : tops) {
      std::unique_ptr<Collection> next(make());
      next->insert(top);
      next->insert(top);
      top = next.get();
      owner.push_back(std::move(next));
    }
  }
  return {tops[0], tops[1]};
}

// Registers Widget for a test's lifetime.
struct WidgetRegistered {
  ZTClassRegistration<Widget> registration;
};

// An output stream that records each call as one line.
class Recorder : public ZTOutputStream {
 public:
  explicit Recorder(uint32_t stringFlag = 0) : ZTOutputStream(stringFlag) {}
  int eof() const override { return 0; }
  int good() const override { return state == 0; }
  uint32_t rdstate() const override { return state; }
  void clear(uint32_t s) override { state = s; }
  int putChars(const char *chars, uint32_t count) override {
    calls.push_back("putChars " + std::string(chars, count));
    return 1;
  }
  ZTOutputStream &putU16(uint16_t value) override {
    calls.push_back("putU16 " + hex(value));
    return *this;
  }
  void putCount(uint32_t count) override { calls.push_back("putCount " + std::to_string(count)); }
  int putU32(uint32_t value) override {
    calls.push_back("putU32 " + std::to_string(value));
    return 1;
  }
  ZTOutputStream &putChar(char c) override {
    calls.push_back(std::string("putChar ") + c);
    return *this;
  }
  int putBytes(const char *bytes, uint32_t count) override {
    calls.push_back("putBytes " + std::string(bytes, count));
    return 1;
  }

  std::vector<std::string> calls;
  uint32_t state = 0;

 private:
  static std::string hex(unsigned v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
  }
};

// Deletes the objects of a restored graph: every object reachable through
// collections, each once.
inline void deleteGraph(ZTCollectable *root) {
  if (!root) return;
  ZTIdentitySet seen(64);
  std::vector<ZTCollectable *> todo{root};
  while (!todo.empty()) {
    ZTCollectable *x = todo.back();
    todo.pop_back();
    if (!x || x == nilObject() || seen.contains(x)) continue;
    seen.insert(x);
    if (auto *c = dynamic_cast<ZTCollectionBase *>(x))
      c->apply(
          [](ZTCollectable *m, void *u) { static_cast<std::vector<ZTCollectable *> *>(u)->push_back(m); },
          &todo);
  }
  seen.clearAndDelete();
}

}  // namespace zttest

#endif
