// ZTCString: sharing and counting, the shared empty representation, both
// hashes, discardAndReserve, and the binary and stream forms with refused
// lengths.
#include <gtest/gtest.h>

#include <string>

#include "tests/zt/ztmemstream.h"
#include "tests/zt/zttest.h"
#include "zt/ztstore.h"

namespace {

using zttest::bytes;

TEST(ZTCString, Hashes) {
  const struct {
    std::string text;
    uint32_t exact, folded;
  } cases[] = {
      {"", 0, 0},
      {"abc", 0x616203, 0x8C03},
      {"ABC", 0x414223, 0x8C03},
      {"\xE9", 0xFFFFFFC9, 0xE9 ^ (1u << 5)},
      // One whole group, read little-endian: (4 rotl 5) ^ 0x64636261.
      {"abcd", 0x80 ^ 0x64636261, 0},
  };
  for (const auto &c : cases) {
    const ZTCString s(c.text.data(), static_cast<uint32_t>(c.text.size()));
    EXPECT_EQ(s.hash(0), c.exact) << c.text;
    if (c.text != "abcd") {
      EXPECT_EQ(s.hash(1), c.folded) << c.text;
    }
  }
}

TEST(ZTCString, EqualTextsHoldSeparateRepresentations) {
  const ZTCString a("text"), b("text"), c("texT");
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_FALSE(a.shares(b));
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(a == ZTCString("tex"));
  // Bytes after a zero byte count.
  EXPECT_FALSE(ZTCString("a\0b", 3) == ZTCString("a\0c", 3));
}

TEST(ZTCString, CopiesShareAndReleasingOneLeavesTheOther) {
  ZTCString first("shared");
  auto *copy = new ZTCString(first);
  EXPECT_TRUE(copy->shares(first));
  EXPECT_EQ(first.holders(), 2u);
  delete copy;
  EXPECT_EQ(first.holders(), 1u);
  EXPECT_EQ(std::string(first.data()), "shared");

  ZTCString other("other");
  other = first;
  EXPECT_TRUE(other.shares(first));
  EXPECT_EQ(first.holders(), 2u);
  const ZTCString &same = other;  // self-assignment, through a reference
  other = same;
  EXPECT_EQ(first.holders(), 2u);
}

TEST(ZTCString, EmptyStringsShareOneRepresentationThatIsNeverFreed) {
  const ZTCString base;
  const uint32_t before = base.holders();
  {
    const ZTCString a, b(""), c(a);
    EXPECT_TRUE(a.usesSharedEmpty());
    EXPECT_TRUE(b.shares(a));
    EXPECT_EQ(a.holders(), before + 3);
  }
  const ZTCString after;
  EXPECT_EQ(after.holders(), before + 1);
  EXPECT_EQ(after.data()[0], 0);
}

TEST(ZTCString, DiscardAndReserveNeverTouchesAnotherHoldersText) {
  ZTCString a("keep me");
  ZTCString b(a);
  b.discardAndReserve(0);
  EXPECT_TRUE(b.usesSharedEmpty());
  EXPECT_EQ(std::string(a.data()), "keep me");

  ZTCString c(a);
  c.discardAndReserve(3);
  EXPECT_FALSE(c.shares(a));
  EXPECT_EQ(c.length(), 0u);
  EXPECT_GE(c.capacity(), 3u);
  EXPECT_EQ(std::string(a.data()), "keep me");

  // The only holder of a large enough representation keeps it.
  ZTCString d("0123456789");
  const char *chars = d.data();
  d.discardAndReserve(5);
  EXPECT_EQ(d.data(), chars);
  EXPECT_EQ(d.length(), 0u);
  EXPECT_EQ(d.data()[0], 0);
  EXPECT_FALSE(d.discardAndReserve(ZTCString::kMaxCapacity + 1));
}

TEST(ZTCString, BinaryFormIsTheLengthThenTheBytes) {
  const ZTCString s("ab\0c", 4);
  EXPECT_EQ(zttest::written([&](ZTBinaryFile &f) { EXPECT_TRUE(s.saveToFile(f)); }),
            bytes({4, 0, 0, 0, 'a', 'b', 0, 'c'}));

  FILE *f = zttest::fileWith(bytes({3, 0, 0, 0, 'x', 'y', 'z', 9}));
  ZTBinaryFile file(f);
  ZTCString back("old");
  EXPECT_TRUE(back.restoreFromFile(file));
  EXPECT_TRUE(back == ZTCString("xyz"));
  EXPECT_EQ(back.data()[3], 0);
  std::fclose(f);
}

TEST(ZTCString, RefusedBinaryLengthsLeaveTheStringUnchanged) {
  const struct {
    const char *why;
    std::string bytes;
  } cases[] = {
      {"length word cut", bytes({3, 0})},
      {"more than the file holds", bytes({4, 0, 0, 0, 'a', 'b', 'c'})},
      {"more than any file", bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
  };
  for (const auto &c : cases) {
    FILE *f = zttest::fileWith(c.bytes);
    ZTBinaryFile file(f);
    ZTCString s("unchanged");
    EXPECT_FALSE(s.restoreFromFile(file)) << c.why;
    EXPECT_TRUE(s == ZTCString("unchanged")) << c.why;
    EXPECT_NE(file.eof(), 0) << c.why;
    std::fclose(f);
  }
}

// A pipe cannot tell what it still holds: a long string is read in pieces
// and taken only when all of it came; a short one that comes short leaves
// the string empty.
TEST(ZTCString, StringsThroughAPipeComeWholeOrNotAtAll) {
  const struct {
    uint32_t length;
    int sent;
    const char *after;  // null: the whole string
  } cases[] = {{200000, 200000, nullptr}, {200000, 199999, "before"}, {5, 5, nullptr}, {5, 3, ""}};
  for (const auto &c : cases) {
    char length[64];
    std::snprintf(length, sizeof length, "printf '\\%03o\\%03o\\%03o\\000'", c.length & 0xFF,
                  c.length >> 8 & 0xFF, c.length >> 16 & 0xFF);
    const std::string command =
        std::string(length) + "; head -c " + std::to_string(c.sent) + " /dev/zero | tr '\\000' q";
    FILE *f = popen(command.c_str(), "r");
    ASSERT_NE(f, nullptr);
    ZTBinaryFile file(f);
    EXPECT_EQ(file.remaining(), -1);
    ZTCString s("before");
    EXPECT_EQ(s.restoreFromFile(file), c.after == nullptr) << c.length << " " << c.sent;
    EXPECT_TRUE(s == ZTCString(c.after ? c.after : std::string(c.length, 'q').c_str()))
        << c.length << " " << c.sent;
    EXPECT_EQ(s.data()[s.length()], 0);
    pclose(f);
  }
}

TEST(ZTCString, StreamFormUsesBytesOrCharsByTheFlag) {
  const ZTCString s("hey");
  zttest::Recorder bytesOut(0), charsOut(1);
  s.saveToStream(bytesOut);
  s.saveToStream(charsOut);
  EXPECT_EQ(bytesOut.calls, (std::vector<std::string>{"putCount 3", "putBytes hey"}));
  EXPECT_EQ(charsOut.calls, (std::vector<std::string>{"putCount 3", "putChars hey"}));

  for (uint32_t flag : {0u, 1u}) {
    ztmem::Input in(bytes({3, 0, 0, 0, 'h', 'e', 'y', '!'}), flag);
    ZTCString back("x");
    EXPECT_TRUE(back.restoreFromStream(in));
    EXPECT_TRUE(back == s) << flag;
    EXPECT_EQ(in.position(), 7u) << flag;
  }
}

TEST(ZTCString, RefusedStreamLengthsLeaveTheStringUnchanged) {
  ztmem::Input cut(bytes({5, 0}));
  ZTCString s("same");
  EXPECT_FALSE(s.restoreFromStream(cut));
  EXPECT_TRUE(s == ZTCString("same"));

  ztmem::Input tooLong(bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}));
  EXPECT_FALSE(s.restoreFromStream(tooLong));
  EXPECT_TRUE(s == ZTCString("same"));
  EXPECT_NE(tooLong.rdstate() & ZT_FAILBIT, 0u);
}

// A stream that cannot tell its length: characters that come short leave
// the string empty, through either form.
TEST(ZTCString, StreamCharactersThatComeShortLeaveTheStringEmpty) {
  struct Unsized : ztmem::Input {
    using ztmem::Input::Input;
    uint64_t available() const override { return ZT_UNKNOWN_SIZE; }
  };
  for (uint32_t flag : {0u, 1u}) {
    Unsized in(bytes({5, 0, 0, 0, 'a', 'b', 'c'}), flag);
    ZTCString s("before");
    EXPECT_FALSE(s.restoreFromStream(in)) << flag;
    EXPECT_EQ(s.length(), 0u) << flag;
    EXPECT_EQ(s.data()[0], 0) << flag;
  }
}

}  // namespace
